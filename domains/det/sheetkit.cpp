/*
 * Lays out and paints the text, outlines, fills, arrowheads and numbered balloons of a sheet
 * through a painter whose unit is one millimetre. Text is both measured and drawn with one shared
 * pair of fonts at a 200-pixel size and scaled by size / 200, so a computed width agrees with what
 * is painted. Arrowheads and balloons build a path and hand it to strokeAndFill, which fills
 * before it strokes. The fonts are built on first use, so a QGuiApplication must exist by then.
 */
#include "domains/det/sheetkit.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace det {

namespace {

// QFont takes whole pixel sizes only, so text is set large and scaled down: a 3.5 mm text is
// painted at 3.5 / 200 = 0.0175.
constexpr double kRefSize = 200.0;

QString chooseFamily()
{
    const QString onest = QStringLiteral("Onest");
    if (QFontDatabase::families().contains(onest))
        return onest;
    bool registered = false;
    // Both files are tried even when one fails; a single registered file is enough to look the
    // family up again.
    for (const char *file : {"Onest-Regular.ttf", "Onest-Bold.ttf"}) {
        const QString path = QStringLiteral(":/qt/qml/ZMOffice/fonts/") + QLatin1String(file);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
            registered = true;
    }
    if (registered && QFontDatabase::families().contains(onest))
        return onest;
    const QStringList listed = QFontDatabase::families();
    const QString app = QGuiApplication::font().family();
    // The application's font may name a family that is not installed, so it counts only when the
    // database lists it.
    if (!app.isEmpty() && listed.contains(app))
        return app;
    for (const char *name : {"Helvetica Neue", "Arial", "Segoe UI", "DejaVu Sans"}) {
        if (listed.contains(QLatin1String(name)))
            return QLatin1String(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

SheetFonts buildFonts()
{
    const QString family = chooseFamily();
    QFont regular(family);
    regular.setPixelSize(int(kRefSize));
    // Kerning, hinting and shaping would make advances depend on neighbouring glyphs or the pixel
    // grid; without them widths scale linearly with the size.
    regular.setKerning(false);
    regular.setHintingPreference(QFont::PreferNoHinting);
    regular.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    regular.setWeight(QFont::Normal);
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    return SheetFonts{family, regular, bold, QFontMetricsF(regular), QFontMetricsF(bold)};
}

} // namespace

const SheetFonts &sheetFonts()
{
    static const SheetFonts fonts = buildFonts();
    return fonts;
}

QColor sheetColor(const QString &text)
{
    const QColor c = QColor::fromString(text);
    return c.isValid() ? c : QColor::fromString(kInk);
}

// The origin is the left end of the baseline. The angle is in degrees counterclockwise, negated
// because QPainter turns clockwise for positive angles.
void drawSheetText(PaintContext &ctx, const QString &text, QPointF origin, bool bold,
                   const QString &color, double size, double angle)
{
    if (!(size > 0) || text.isEmpty())
        return;
    const SheetFonts &fonts = sheetFonts();
    QPainter &p = ctx.painter;
    p.save();
    // Moving first keeps the origin in sheet millimetres; the turn and the scale then act around
    // it.
    p.translate(origin);
    if (angle != 0)
        p.rotate(-angle);
    p.scale(size / kRefSize, size / kRefSize);
    p.setFont(bold ? fonts.bold : fonts.regular);
    p.setPen(QPen(sheetColor(color)));
    p.drawText(QPointF(0, 0), text);
    p.restore();
}

double textWidth(const QString &text, bool bold, double size)
{
    if (text.isEmpty())
        return 0;
    const SheetFonts &fonts = sheetFonts();
    return (bold ? fonts.boldMetrics : fonts.regularMetrics).horizontalAdvance(text) * size / kRefSize;
}

// Breaks at line breaks first, then greedily at spaces. A single word wider than maxWidth stays
// whole and overhangs; a maxWidth of zero or less leaves only the line breaks.
QList<QString> wrapText(const QString &text, bool bold, double size, double maxWidth)
{
    const QList<QString> lines = text.split(QLatin1Char('\n'));
    if (!(maxWidth > 0))
        return lines;
    QList<QString> out;
    for (const QString &line : lines) {
        if (!(textWidth(line, bold, size) > maxWidth)) {
            out.append(line);
            continue;
        }
        QString current;
        for (const QString &piece : line.split(QLatin1Char(' '))) {
            const QString candidate = current.isEmpty() ? piece : current + QLatin1Char(' ') + piece;
            // The first piece is taken whatever its width, so an overlong word does not push an
            // empty line out before it.
            if (!current.isEmpty() && textWidth(candidate, bold, size) > maxWidth) {
                out.append(current);
                current = piece;
            } else {
                current = candidate;
            }
        }
        out.append(current);
    }
    return out;
}

QList<qreal> dashPattern(const QString &dash, double width)
{
    if (!(width > 0))
        return {};
    // Dash lengths follow the width but not below 0.25 mm, so hairlines keep visible dashes. Width
    // 0.1 with "Dashed" gives 2 mm and 1 mm, returned as 20 and 10 pen widths, the unit QPen
    // expects.
    const double u = std::max(width, 0.25);
    QList<qreal> mm;
    if (dash == QLatin1String("Dashed"))
        mm = {8 * u, 4 * u};
    else if (dash == QLatin1String("Dotted"))
        mm = {1.2 * u, 3 * u};
    else if (dash == QLatin1String("DashDot"))
        mm = {10 * u, 3 * u, 1.2 * u, 3 * u};
    for (qreal &v : mm)
        v /= width;
    return mm;
}

void strokeAndFill(PaintContext &ctx, const QPainterPath &path, const QString &stroke,
                   const QString &dash, const QString &fill, double width)
{
    if (path.isEmpty())
        return;
    QPainter &p = ctx.painter;
    if (!fill.isEmpty()) {
        QPainterPath filled = path;
        // With the odd-even rule a subpath nested inside another becomes a hole.
        filled.setFillRule(Qt::OddEvenFill);
        p.fillPath(filled, QBrush(sheetColor(fill)));
    }
    if (width > 0 && !stroke.isEmpty()) {
        // Flat caps keep each dash at its computed length; square or round ones would eat into the
        // gaps.
        QPen pen(sheetColor(stroke), width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        const QList<qreal> pattern = dashPattern(dash, width);
        if (!pattern.isEmpty())
            pen.setDashPattern(pattern);
        p.strokePath(path, pen);
    }
}

QPainterPath rectPath(double x1, double y1, double x2, double y2)
{
    QPainterPath path;
    path.moveTo(x1, y1);
    path.lineTo(x2, y1);
    path.lineTo(x2, y2);
    path.lineTo(x1, y2);
    path.closeSubpath();
    return path;
}

void ellipsePath(QPainterPath &path, QPointF c, double rx, double ry)
{
    // The usual 4/3 · (√2 − 1) factor, with which one cubic curve closely follows a quarter of an
    // ellipse.
    constexpr double k = 0.5522847498307936;
    const double x = c.x(), y = c.y();
    path.moveTo(x + rx, y);
    path.cubicTo(x + rx, y + k * ry, x + k * rx, y + ry, x, y + ry);
    path.cubicTo(x - k * rx, y + ry, x - rx, y + k * ry, x - rx, y);
    path.cubicTo(x - rx, y - k * ry, x - k * rx, y - ry, x, y - ry);
    path.cubicTo(x + k * rx, y - ry, x + rx, y - k * ry, x + rx, y);
    path.closeSubpath();
}

QPolygonF arrowHeadPolygon(QPointF tip, QPointF from, double weight)
{
    const QPointF v = tip - from;
    const double len = std::hypot(v.x(), v.y());
    if (len < 1e-6)
        return {};
    // The length is seven line weights but at least 2.2 mm: weight 0.25 gives 2.2, weight 0.5
    // gives 3.5 with a half width of 0.98.
    const double L = std::max(7 * weight, 2.2);
    const QPointF d = v / len;
    const QPointF b = tip - L * d;
    const QPointF n(-d.y(), d.x());
    const double h = 0.28 * L;
    return QPolygonF({tip, b + h * n, b - h * n});
}

void arrowHead(PaintContext &ctx, QPointF tip, QPointF from, const QString &color, double weight)
{
    const QPolygonF tri = arrowHeadPolygon(tip, from, weight);
    if (tri.isEmpty())
        return;
    QPainterPath path;
    path.addPolygon(tri);
    path.closeSubpath();
    strokeAndFill(ctx, path, QString(), kSolid, color.isEmpty() ? kInk : color, 0);
}

void numberBalloon(PaintContext &ctx, QPointF centre, const QString &text, const QString &color,
                   double radius, double textSize, double lineWidth)
{
    QPainterPath circle;
    ellipsePath(circle, centre, radius, radius);
    strokeAndFill(ctx, circle, color, kSolid, kPaper, lineWidth);
    if (text.isEmpty())
        return;
    // The baseline lies textSize / 2 below the centre, which centres digits about textSize high.
    // For textSize 2.5 the font size is 3.5 and the baseline 1.25 below.
    const double f = 1.4 * textSize;
    drawSheetText(ctx, text, QPointF(centre.x() - textWidth(text, true, f) / 2, centre.y() + textSize / 2),
                  true, color, f, 0);
}

} // namespace det
