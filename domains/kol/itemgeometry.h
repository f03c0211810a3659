#pragma once
// The geometry of one item of a quantity tool's input: its sheet's drawing
// page, an outline from a region of detect_region or from points snapped to
// the ends of the drawn lines, and its openings; with the limits every
// outlining tool puts on one call.
#include "agent/tools/tool.h"
#include "domains/kol/books.h"
#include "domains/kol/drawingpages.h"
#include "formats/pdfdocument.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPolygonF>
#include <QString>

namespace kol {

// Bounds of one call, checked in run() since the executor does not check
// "maxItems".
inline constexpr int kMaxOutlinePoints = 5000;
inline constexpr int kMaxOpenings = 200;
inline constexpr int kMaxCallEntries = 500;
// Points closer than this (pt) to a line end are moved onto it.
inline constexpr double kSnapTolerance = 1.5;

// "Твърде много записи наведнъж …", for a call over kMaxCallEntries.
QString tooManyEntriesMessage();
// Whether a designation, level or sheet holds what would split a cell of the
// book's tables ("|" or a line break); the refusal after "label: ".
bool breaksCell(const QString &text);
QString cellBreakMessage();

// What readItemPoints needs while one item is read: the item's page, whether
// its points snap and, fetched on first use, the page's segments.
struct ItemReading
{
    DrawingPage page;
    bool snap = true;
    bool lineMode = false;
    bool haveSegments = false;
    QList<Segment> segments;
};

// Reads "region_id" or "points", then "holes" and "hole_region_ids" of the
// item against the sheet of `sheets` that `sheetText` names. The outline and
// openings change only for the keys the item has; *given tells whether it
// had any. Every item needs its sheet's drawing attached and readable. False
// with *error on the first fault.
[[nodiscard]] bool readItemGeometry(const QJsonObject &item, const ToolContext &context,
                                    const QList<Sheet> &sheets, const QString &sheetText,
                                    QPolygonF *outline, QList<QPolygonF> *openings, bool *given,
                                    QString *error, bool lineMode);
// The polygon of a stored region found on that sheet's page of this order.
[[nodiscard]] bool regionOutline(const QString &id, const ToolContext &context,
                                 const Sheet &sheet, QPolygonF *outline, QString *error);
// A point list, snapped to the page's line ends when the reading says so.
[[nodiscard]] bool readItemPoints(const QJsonValue &value, ItemReading &reading,
                                  QPolygonF *polygon, QString *error);

} // namespace kol
