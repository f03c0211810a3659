/*
 * Answers a request for the vector lines in a region of a drawing page as plain text. run resolves
 * the page first, because the region is clipped to that page's size, then takes the page's
 * segments through the process-wide cache. selectSegments filters and sorts them, and segmentLine
 * prints the leading ones up to the limit. The count in the answer covers the whole selection, so
 * a shortened list can be told from a complete one.
 */
#include "domains/kol/drawingcache.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/num.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace {

constexpr double kDefaultMinLength = 2;
constexpr int kLinesDefault = 300;
constexpr int kLinesMax = 1500;
// A line's box grows by this on every side, so that horizontal and vertical
// lines (boxes without area) inside the region or on its edge are selected.
constexpr double kBoxMargin = 0.01;

// Descriptions hold Cyrillic text and are decoded as UTF-8; the type is a plain ASCII schema word.
QJsonObject lineProperty(const char *type, const char *description)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                       {QStringLiteral("description"), QString::fromUtf8(description)}};
}

// Both comparisons are strict, so boxes that merely share an edge do not overlap, and neither does
// a box without width or height.
bool boxesOverlap(const QRectF &a, const QRectF &b)
{
    return std::min(a.right(), b.right()) > std::max(a.left(), b.left())
        && std::min(a.bottom(), b.bottom()) > std::max(a.top(), b.top());
}

// mpp is metres per point, hence the factor 100: a line of 150 pt at mpp 0.02 is 3 m and prints as
// 300 cm. A page without a scale has mpp 0 and gets no centimetre part.
QString segmentLine(const kol::Segment &s, double mpp)
{
    const double length = s.length();
    const QString cm = mpp > 0 ? QStringLiteral(" (%1 cm)").arg(kol::num(length * mpp * 100, 1))
                               : QString();
    const QString dashed = s.dashed ? QStringLiteral(" · прекъсната") : QString();
    return QStringLiteral("%1 %2 → %3 %4 · L %5 pt%6 · w %7%8")
        .arg(kol::num(s.a.x(), 2), kol::num(s.a.y(), 2), kol::num(s.b.x(), 2),
             kol::num(s.b.y(), 2), kol::num(length, 2), cm, kol::num(s.width, 2), dashed);
}

// The segments of the region that pass the filters, longest first; equal
// lengths keep the page's drawing order.
QList<kol::Segment> selectSegments(const QList<kol::Segment> &segments, const QRectF &region,
                                   double minWidth, double minLength)
{
    QList<kol::Segment> selected;
    for (const kol::Segment &s : segments) {
        // The width and length tests come first because they are cheaper than building a box. Both
        // limits are inclusive: a line exactly 2 pt long passes a minimum of 2.
        if (s.width < minWidth || s.length() < minLength)
            continue;
        // The ends may run right to left or upwards, which would give a negative size, so the box
        // is normalized before it grows. A horizontal line at y 50 becomes 49.99 to 50.01 and can
        // then overlap. Only the box is compared, so a slanted line is selected when its box
        // reaches the region, even if the line itself passes beside it.
        const QRectF box = QRectF(s.a, s.b).normalized().adjusted(-kBoxMargin, -kBoxMargin,
                                                                  kBoxMargin, kBoxMargin);
        if (boxesOverlap(box, region))
            selected << s;
    }
    std::stable_sort(selected.begin(), selected.end(),
                     [](const kol::Segment &x, const kol::Segment &y) {
                         // The comparison has to stay strict: with >= two equal lengths would each
                         // come before the other, which the sort does not allow.
                         return x.length() > y.length();
                     });
    return selected;
}

} // namespace

QString DrawingLinesTool::name() const
{
    return QStringLiteral("drawing_lines");
}

QString DrawingLinesTool::description() const
{
    return QStringLiteral(
        "Векторните линии на чертежа в участък — точните координати (pt) на контурите на "
        "елементите. Дебелината (w) отличава контурите (по-дебели) от котите, осите и щриховките "
        "(тънки). Подредени по дължина.");
}

QJsonObject DrawingLinesTool::schema() const
{
    QJsonObject props = kol::addRegionProperties(kol::addPageProperties());
    props.insert(QStringLiteral("min_width"),
                 lineProperty("number", "Само линии с дебелина поне толкова (pt), напр. 0.5 — без "
                                        "котите и щриховките"));
    props.insert(QStringLiteral("min_length"),
                 lineProperty("number", "Минимална дължина (pt), по подразбиране 2"));
    QJsonObject max = lineProperty("integer", "По подразбиране 300");
    max.insert(QStringLiteral("minimum"), 1);
    max.insert(QStringLiteral("maximum"), kLinesMax);
    props.insert(QStringLiteral("max_results"), max);
    // The region is required here, unlike in drawing_text, and run passes the same demand to
    // readRegion.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), props},
                       {QStringLiteral("required"),
                        QJsonArray{QStringLiteral("x"), QStringLiteral("y"),
                                   QStringLiteral("width"), QStringLiteral("height")}},
                       {QStringLiteral("additionalProperties"), false}};
}

QString DrawingLinesTool::icon() const
{
    return kol::familyIcon(name());
}

QString DrawingLinesTool::title(const QJsonObject &) const
{
    return kol::familyTitle(name());
}

ToolResult DrawingLinesTool::run(const QJsonObject &input, const ToolContext &context)
{
    kol::OrderBooks books;
    kol::DrawingPage page;
    QString error;
    if (!kol::openDrawingPage(input, context, &books, &page, &error))
        return ToolResult::error(error);
    // readRegion reports failure through the error text, not through its rectangle, so the text is
    // what gets checked.
    const QRectF region = kol::readRegion(input, page, true, &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    const double minWidth = input.value(QStringLiteral("min_width")).toDouble(0);
    const double minLength = input.value(QStringLiteral("min_length")).toDouble(kDefaultMinLength);
    // A missing or non-integer value gives the default, and others are pulled into range: 0
    // becomes 1 and 5000 becomes 1500.
    const int limit =
        std::clamp(input.value(QStringLiteral("max_results")).toInt(kLinesDefault), 1, kLinesMax);

    const QList<kol::Segment> selected =
        selectSegments(kol::cachedSegments(page.path, page.page), region, minWidth, minLength);
    QStringList lines;
    // The selection is already sorted, so stopping at the limit drops the shortest lines.
    for (qsizetype i = 0; i < selected.size() && i < limit; ++i)
        lines << segmentLine(selected.at(i), page.mpp);
    // With 900 selected lines and the default limit, the answer counts 900 and notes that the
    // longest 300 are shown.
    const QString shown = lines.size() < selected.size()
        ? QStringLiteral(" (показани най-дългите %1)").arg(lines.size())
        : QString();
    ToolResult r;
    r.text = QStringLiteral("%1, участък x %2…%3, y %4…%5: %6 линии%7\n")
                 .arg(kol::drawingPageLabel(page), kol::num(region.left(), 1),
                      kol::num(region.left() + region.width(), 1), kol::num(region.top(), 1),
                      kol::num(region.top() + region.height(), 1),
                      QString::number(selected.size()), shown)
        + lines.join(QLatin1Char('\n'));
    r.detail = QStringLiteral("%1 линии").arg(selected.size());
    return r;
}
