#pragma once
// The material list of the steel of one book, rebuilt from its markups at
// every call: by assembly mark, by profile, by family, by grade, plates,
// bolts and anchors, totals, and the markups whose quantity fails, each row
// with the viewer pages and keys of the markups it sums.
#include "domains/kol/books.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kol {

enum class SteelSection {
    ByMark = 0,
    ByProfile = 1,
    ByFamily = 2,
    ByGrade = 3,
    Plates = 4,
    Fasteners = 5,
    Totals = 6,
    Unrecognised = 7,
};

struct SteelScheduleRow
{
    SteelSection section = SteelSection::ByMark;
    int number = 0;      // running number in the whole schedule, from 1
    QString mark;        // sections 1 and 8
    int markCount = 0;   // section 1
    QString label;
    QString family;
    QString grade;
    int count = 0;
    double pieceLength = 0; // m, section 1 profile rows
    double length = 0;      // m
    double area = 0;        // m²
    double unitMass = 0;    // in `unit`; in a mark's total row one built mark
    QString unit;
    double weight = 0;      // kg
    double surface = 0;     // m²
    bool total = false;
    QString pages;          // viewer page numbers, ", " between
    QString notes;
    QString key;            // "S|<no>" of the row's first markup
    QList<QString> keys;    // "S|<no>" of every markup the row sums
};

struct SteelSchedule
{
    QList<SteelScheduleRow> rows;
    double weight = 0;  // kg of all recognised steel
    double surface = 0; // m²
};

SteelSchedule steelSchedule(const SteelBook &book);
// "1. По марка" … "8. Неразпознати"; empty outside the eight.
QString steelSectionTitle(SteelSection section);

// The lines of the steel text's "## Общо" block: weight and surface per
// group and kind with the profiles used, and the book's total; none when the
// book has no items (steelform.cpp).
QStringList steelTotalsTable(const SteelBook &book);
// The lines of the "## Спецификация" block; none when the schedule has no
// rows.
QStringList steelScheduleTable(const SteelSchedule &schedule);

} // namespace kol
