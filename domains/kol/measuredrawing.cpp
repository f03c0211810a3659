/*
 * Measures an outline given as points in pt on one drawing page, without writing anything: the
 * length of its edges, their sum and, for a closed outline, its area. The tool opens the page
 * first, since both the bounds for the points and the scale come from it, then reads the points
 * and checks them against the page, and it returns at the first refusal. All geometry stays in pt;
 * the page's mpp (metres per pt) is applied only when the texts are written. The helpers in
 * namespace kol refuse by returning a message, an empty string meaning that the value is accepted.
 */
#include "domains/kol/drawingpages.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/geometry.h"
#include "domains/kol/measuring.h"
#include "domains/kol/num.h"
#include "domains/kol/regionstore.h"

#include "core/bgnum.h"

#include <QJsonArray>
#include <QLineF>
#include <QStringList>

#include <cmath>

namespace kol {

bool parsePolygonPoints(const QJsonValue &value, QPolygonF *points)
{
    // The pairs gather in a local polygon, so a bad pair halfway through cannot leave the caller
    // with half a list.
    QPolygonF read;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonArray pair = item.toArray();
        // A number sent as a string fails isDouble() and refuses the whole list; nothing is
        // converted or skipped.
        if (!item.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble()
            || !std::isfinite(pair.at(0).toDouble()) || !std::isfinite(pair.at(1).toDouble()))
            return false;
        // An outline closed by hand loses its repeated end: [0,0], [10,0], [10,10], [0,0] is
        // stored as three points. Two equal points shrink to one.
        read << QPointF(pair.at(0).toDouble(), pair.at(1).toDouble());
    }
    // QPointF's equality is fuzzy: relative 1e-12, absolute 1e-12 beside zero.
    if (read.size() >= 2 && read.constLast() == read.constFirst())
        read.removeLast();
    *points = read;
    // A value that is not an array reads as an empty list, so it ends here with false and an
    // emptied *points.
    return !read.isEmpty();
}

QString pointsOffPage(const QPolygonF &points, const QSizeF &page)
{
    // Both sides must be positive for the size to count; otherwise the bound is a square of
    // kMaxPagePt.
    const bool known = page.width() > 0 && page.height() > 0;
    const double width = known ? page.width() : kMaxPagePt;
    const double height = known ? page.height() : kMaxPagePt;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p = points.at(i);
        // The slack applies on all four sides and the limits are inclusive: on a page 595 pt wide
        // x may run from -1 to 596. The loop goes on to the next point here, so what follows
        // handles the first point outside.
        if (p.x() >= -kPageSlackPt && p.x() <= width + kPageSlackPt && p.y() >= -kPageSlackPt
            && p.y() <= height + kPageSlackPt)
            continue;
        // Fixed notation would print a huge coordinate with all its digits, so from 1e9 on six
        // significant digits are shown: 1234567890 becomes 1,23457e+09.
        const auto shown = [](double v) {
            return std::fabs(v) < 1e9 ? num(v, 2) : QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
        };
        // Points are counted from 1 in the message, and the numbering is that of the list after a
        // repeated last point was dropped.
        return QStringLiteral("Точка %1 [%2, %3] е извън листа (%4 × %5 pt).")
            .arg(QString::number(i + 1), shown(p.x()), shown(p.y()), num(width, 0), num(height, 0));
    }
    return QString();
}

QString metersProblem(const QString &field, double meters)
{
    // The upper limit itself is accepted, zero is not.
    if (std::isfinite(meters) && meters > 0 && meters <= kMaxMeters)
        return QString();
    return QStringLiteral("„%1“ трябва да е разстояние над 0 и до %2 m.").arg(field, bgnum::fixed(kMaxMeters, 0));
}

} // namespace kol

namespace {

// A length as the answers write it: metres on a calibrated page, else pt.
QString lengthText(double pt, double mpp)
{
    // At 0.05 m per pt, 100 pt is written as "5 m", since num cuts the trailing zeros.
    return mpp > 0 ? kol::num(pt * mpp, 3) + QStringLiteral(" m")
                   : kol::num(pt, 2) + QStringLiteral(" pt");
}

// The lengths of the outline's edges (pt); a closed outline adds the edge
// from the last point back to the first.
QList<double> edgeLengths(const QPolygonF &points, bool closed)
{
    QList<double> lengths;
    // Four points give four edges when closed and three when open; the modulo below matters only
    // for the closing edge. An open outline without points gives -1, and the loop does not run.
    const int edges = closed ? int(points.size()) : int(points.size()) - 1;
    for (int i = 0; i < edges; ++i)
        lengths << QLineF(points.at(i), points.at((i + 1) % points.size())).length();
    return lengths;
}

QString measureText(const kol::DrawingPage &page, const QPolygonF &points, bool closed)
{
    const double mpp = page.mpp;
    QStringList parts;
    double total = 0;
    // The total adds the unrounded lengths, so it may differ in the last digit from the sum of the
    // edges as printed.
    for (const double l : edgeLengths(points, closed)) {
        parts << lengthText(l, mpp);
        total += l;
    }
    const QString totalText = mpp > 0 ? QStringLiteral("%1 m (%2 pt)").arg(kol::num(total * mpp, 3),
                                                                          kol::num(total, 2))
                                      : kol::num(total, 2) + QStringLiteral(" pt");
    // All three texts are filled in by one arg call, so a "%2" inside the page label would stay as
    // it is.
    QString text = QStringLiteral("%1: отсечки %2; общо %3")
                       .arg(kol::drawingPageLabel(page), parts.join(QStringLiteral(", ")), totalText);
    if (closed) {
        // The area takes the scale twice: 1000 pt² at 0.05 m per pt is 1000 × 0.05 × 0.05 = 2.5
        // m².
        const double area = kol::polygonArea(points);
        text += QStringLiteral("; площ ")
            + (mpp > 0 ? kol::num(area * mpp * mpp, 4) + QStringLiteral(" m²")
                       : kol::num(area, 1) + QStringLiteral(" pt²"));
    }
    if (mpp <= 0)
        text += QStringLiteral(" — листът не е калибриран");
    return text;
}

} // namespace

QString MeasureDrawingTool::name() const
{
    return QStringLiteral("measure_drawing");
}

QString MeasureDrawingTool::description() const
{
    return QStringLiteral("Мери по точки, без да записва: дължините на отсечките и общо, а при "
                          "closed — и площта. За проверка на калибрацията (по кота) и на размерите "
                          "на елемент.");
}

QJsonObject MeasureDrawingTool::schema() const
{
    // The properties that choose the page come from the shared helper; this tool adds its own two
    // to them and requires only the points.
    QJsonObject props = kol::addPageProperties();
    props.insert(QStringLiteral("points"), kol::pointsSchema(QStringLiteral("Точки [[x, y], …] в pt")));
    props.insert(QStringLiteral("closed"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}});
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), props},
                       {QStringLiteral("required"), QJsonArray{QStringLiteral("points")}},
                       {QStringLiteral("additionalProperties"), false}};
}

QString MeasureDrawingTool::icon() const
{
    return kol::familyIcon(name());
}

QString MeasureDrawingTool::title(const QJsonObject &) const
{
    return kol::familyTitle(name());
}

ToolResult MeasureDrawingTool::run(const QJsonObject &input, const ToolContext &context)
{
    kol::OrderBooks books;
    kol::DrawingPage page;
    QString error;
    if (!kol::openDrawingPage(input, context, &books, &page, &error))
        return ToolResult::error(error);
    QPolygonF points;
    // The count is tested after parsing, so a point given twice is refused here as a single point.
    if (!kol::parsePolygonPoints(input.value(QStringLiteral("points")), &points) || points.size() < 2)
        return ToolResult::error(QStringLiteral("Нужни са поне 2 точки [[x, y], …]."));
    error = kol::pointsOffPage(points, page.box.size);
    if (!error.isEmpty())
        return ToolResult::error(error);
    // Two points stay an open line even with "closed": the way back would double the total, 20 for
    // points 10 pt apart, and add a zero area. Repeating the first point does not close the
    // outline, as the parser drops it; only this flag adds the closing edge.
    const bool closed = input.value(QStringLiteral("closed")).toBool(false) && points.size() > 2;
    ToolResult r;
    r.text = measureText(page, points, closed);
    double total = 0;
    for (const double l : edgeLengths(points, closed))
        total += l;
    // The short detail carries just the total, with the same choice of unit as the full text.
    r.detail = page.mpp > 0 ? kol::num(total * page.mpp, 3) + QStringLiteral(" m")
                            : kol::num(total, 1) + QStringLiteral(" pt");
    return r;
}
