#pragma once
// The small kit every picture of a drawing sheet is painted with: the sheet
// fonts, text on its baseline at a size in millimetres, widths and wrapping,
// stroking and filling with colour texts and dash names, arrowheads and
// numbered balloons. All coordinates are sheet millimetres; the caller has
// scaled the painter so that one unit is one millimetre of paper.
#include "domains/det/document.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QString>

class QPainter;

namespace det {

inline const QString kInk = QStringLiteral("#111111");
inline const QString kLabelGrey = QStringLiteral("#555555");
inline const QString kAccent = QStringLiteral("#C0392B");
inline const QString kPaper = QStringLiteral("#FFFFFF");
inline const QString kSolid = QStringLiteral("Solid");

struct PaintContext
{
    QPainter &painter;
    const Document &document;
};

// The process-wide fonts, laid out at a 200-pixel reference size.
struct SheetFonts
{
    QString family;
    QFont regular;
    QFont bold;
    QFontMetricsF regularMetrics;
    QFontMetricsF boldMetrics;
};
const SheetFonts &sheetFonts();

// The colour of a colour text; a text that does not parse is ink.
QColor sheetColor(const QString &text);

void drawSheetText(PaintContext &ctx, const QString &text, QPointF origin, bool bold,
                   const QString &color, double size, double angle);
double textWidth(const QString &text, bool bold, double size);
QList<QString> wrapText(const QString &text, bool bold, double size, double maxWidth);

// The dash pattern of a dash name for a pen of that width, in pen widths;
// empty for a solid line.
QList<qreal> dashPattern(const QString &dash, double width);
void strokeAndFill(PaintContext &ctx, const QPainterPath &path, const QString &stroke,
                   const QString &dash, const QString &fill, double width);

QPainterPath rectPath(double x1, double y1, double x2, double y2);
void ellipsePath(QPainterPath &path, QPointF centre, double rx, double ry);

// The triangle of an arrowhead; empty when tip and source coincide.
QPolygonF arrowHeadPolygon(QPointF tip, QPointF from, double weight);
void arrowHead(PaintContext &ctx, QPointF tip, QPointF from, const QString &color, double weight);
void numberBalloon(PaintContext &ctx, QPointF centre, const QString &text, const QString &color,
                   double radius, double textSize, double lineWidth);

} // namespace det
