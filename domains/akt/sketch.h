#pragma once
#include "formats/pdfdocument.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A region of a PDF drawing page as a vector sketch in millimetres: the lines
// inside the region clipped at its border and joined into polylines, the
// words as text shapes, the region's top-left corner as origin, y downwards.
namespace akt {

struct SketchShape
{
    enum Kind : int {
        Line = 0,     // two points
        Polyline = 1, // three or more
        Text = 2,     // one point, the left end of the baseline
    };
    Kind kind = Line;
    QList<QPointF> points;
    QString stroke = QStringLiteral("#000000");
    double weight = 0.35;
    bool dashed = false;
    bool closed = false;
    QString fill; // empty for none
    QString text;
    double size = 2.5;
    double angle = 0;
};

struct Sketch
{
    QString key;
    QString caption;
    double width = 0;
    double height = 0;
    double scale = 0; // 0: unknown
    QList<SketchShape> shapes;
    // More shapes than kMaxSketchShapes: the rest were dropped.
    bool simplified = false;
};

// The most shapes one sketch keeps; a drawing with more is cut short.
inline constexpr int kMaxSketchShapes = 50000;

// The sketch of region (page coordinates, points; empty: the whole page of
// pageSize). Pieces shorter than 0.1 pt are left out; after
// kMaxSketchShapes shapes the rest are dropped and the sketch is marked
// simplified.
Sketch sketchFromPdf(const QList<kol::Segment> &segments, const QList<kol::Word> &words,
                     const QRectF &region, const QSizeF &pageSize);

// "#RRGGBB" of the low 24 bits, upper case.
QString colourText(quint32 rgb);

} // namespace akt
