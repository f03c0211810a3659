#pragma once
// The calculator tables made from every quantity book: one МАРКИРОВКИ row per
// element, note or item on a page of the book (rows in the page order of the
// quantities file, each with its page's name and number) and, for the
// structural book, one АРМИРОВКА row per rebar position.
#include "domains/kol/books.h"
#include "domains/kol/ks/tables.h"
#include "domains/kol/plainbook.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kol {
struct ArhQ;
}

namespace kol::ks {

// What one МАРКИРОВКИ row measures: ВИД and the fields МЯРКА … ЗАПИС.
struct Measure
{
    QString kind;         // ВИД
    QString unit;         // МЯРКА
    double quantity = 0;  // КОЛИЧЕСТВО
    double length = 0;    // ДЪЛЖИНА
    double perimeter = 0; // ПЕРИМЕТЪР
    double area = 0;      // ПЛОЩ
    double volume = 0;    // ОБЕМ
    double edgeArea = 0;  // ОБРАМЧВАНЕ
    double count = 0;     // БРОЙ
    double weight = 0;    // ТЕГЛО
    double height = 0;    // ВИСОЧИНА
    double width = 0;     // ШИРИНА
    QString slope;        // НАКЛОН
    double slopeFactor = 1; // К_НАКЛОН
    QString material;     // МАТЕРИАЛ
    double step = 0;      // СТЪПКА
    QString profile;      // ПРОФИЛ
    QString family;       // СЕМЕЙСТВО
    QString grade;        // КЛАС
    QString mark;         // МАРКА
    double markCount = 1; // БРОЙ_МАРКИ
    double unitMass = 0;  // КГ_М
    double surface = 0;   // ПОВЪРХНОСТ
    double thickness = 0; // ДЕБЕЛИНА
    double density = 0;   // ПЛЪТНОСТ
    QString record;       // ЗАПИС
};

using Columns = QList<QPair<QString, Value>>;

// One МАРКИРОВКИ row with all 35 fields; its label is "стр. N", the page
// name and the subject, the empty ones left out.
Row markupRow(const QString &subject, const Measure &measure, const QString &pageName,
              int pageNo, const QString &note, const Columns &columns, const QString &id);

// Pure functions of the book; a book without sheets gives both tables
// without rows.
Tables tablesFor(const Book &book);
Tables tablesFor(const ArhBook &book);
Tables tablesFor(const WoodBook &book);
Tables tablesFor(const SteelBook &book);
Tables tablesFor(const PlainBook &book);

// The parts that are not empty, joined with " — ".
QString joinedNotes(const QStringList &parts);

// How a markup's sheet matches a page's: the structural and plain books as
// their page lists do, the layered books trimmed, as their layers do.
bool samePageSheet(const QString &a, const QString &b);
bool onLayeredSheet(const QString &a, const QString &b);

// The БЕЛЕЖКА of a rebar note: its text on the drawing and its note.
QString rebarNotes(const Rebar &rebar);
// The БЕЛЕЖКА of a structural element: its name, step and note.
QString elementNotes(const Element &element);
// The Елемент column of a structural element: its name with its step.
QString elementName(const Element &element);
// The БЕЛЕЖКА of an architecture markup measured as `q`.
QString arhNotes(const ArhItem &item, const ArhQ &q);
// The БЕЛЕЖКА of piece `piece` (from 0) of a timber markup.
QString woodNotes(const WoodItem &item, int piece);
// The БЕЛЕЖКА of a steel markup.
QString steelNotes(const SteelItem &item, const SteelBook &book);

} // namespace kol::ks
