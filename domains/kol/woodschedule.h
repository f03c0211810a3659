#pragma once
// The timber schedule: the pieces of every markup (member segments, the
// members of series, boardings) grouped by kind, section and piece length
// into numbered rows, with the viewer pages and markups behind each row and
// the totals by section.
#include "domains/kol/books.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kol {

struct TimberScheduleRow
{
    int number = 0;    // from 1 through members and boards
    bool board = false;
    QString subject;   // the kind, trimmed, as first met
    QString pages;     // viewer pages, ascending, "1, 3"
    double b = 0;      // m, rounded to 0,1 mm; 0 for a board
    double h = 0;      // m: section height or board thickness
    QString section;   // "8×14" or "δ 2,5"
    double pieceLength = 0; // m, to 1 cm; 0 for a board
    int count = 0;          // pieces; for a board the markups
    double totalLength = 0; // m
    double area = 0;        // m², boards only
    double volume = 0;      // m³
    QStringList keys;       // "W|no" of the markups, first use first
};

struct TimberSectionTotal
{
    bool board = false;
    QString section;
    int count = 0;
    double totalLength = 0;
    double area = 0;
    double volume = 0;
};

struct TimberSchedule
{
    QList<TimberScheduleRow> rows; // members, then boards
    QList<TimberSectionTotal> totals; // members first, larger volume first

    // The volume of all rows, m³.
    double totalVolume() const;
};

// Rows ordered by kind (Bulgarian collation, case ignored), then the larger
// cross-section and the longer piece first; boards by kind only.
TimberSchedule timberSchedule(const WoodBook &book);

} // namespace kol
