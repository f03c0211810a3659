#pragma once
// A book of drawn markups in a neutral shape: calibrated sheets, markups
// (polylines or counted points with a title, notes and extra column values)
// and an estimate. Producers fill one from their own books; readers that need
// only sheets, markups and lengths page and measure it here.
#include "domains/kol/kstypes.h"
#include "domains/kol/layers.h"
#include "domains/kol/markdown.h"

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QString>

namespace kol {

struct PlainColumn
{
    QString title;
    bool numeric = false;
};

struct PlainMarkup
{
    QString id;
    QString sheet;           // matched to Sheet::id ignoring case
    QString part;            // one page per distinct part of a sheet
    bool counted = false;    // counts its points; its length is 0
    QString title;
    QPolygonF points;        // pt, y downward
    QString notes;
    QList<ks::Value> values; // one per column; missing ones read as empty
    QColor color;            // invalid: the reader's own default
};

struct PlainBook
{
    QList<Sheet> sheets;
    QList<PlainColumn> columns;
    QList<PlainMarkup> markups;
    ks::Estimate estimate;

    // The first sheet whose id equals the trimmed id ignoring case; null when none.
    const Sheet *sheet(const QString &id) const;
    // The metres per point of that sheet; 0 when the book has no such sheet.
    double mpp(const QString &id) const;
};

// One page per sheet without markups, else one per distinct part of its
// markups in order of first appearance; named by the drawing title, else the
// file name without folders and its last extension, then " — " and the part.
QList<ZmqPage> plainPages(const PlainBook &book);
// The sum of the distances between consecutive points, not closed.
double plainPolylineLength(const QPolygonF &points);
// 0 for a counted markup; otherwise its polyline's length times mpp.
double plainLength(const PlainMarkup &markup, double mpp);

} // namespace kol
