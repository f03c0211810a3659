/*
 * Finds the closed contour around a point on a drawing page and reports it under a region id. The
 * tool's run() opens the page and the order's books, then detectRegionOnPage() turns the JSON
 * input into search options, adds barrier lines and searches the page's cached segments. A found
 * polygon goes into RegionStore before any output is built, since the text, the detail and the
 * optional picture all carry the id it returns. Coordinates stay in page points; page.mpp brings
 * in metres for the sizes and areas reported.
 */
#include "domains/kol/drawingcache.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"
#include "domains/kol/openings.h"
#include "domains/kol/overlay.h"
#include "domains/kol/region.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/regiontools.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Added on each side, so a contour 220 pt wide asks for a 300 pt crop and the lines around it stay
// visible.
constexpr double kPictureMargin = 40;  // pt around the contour in the picture
constexpr int kContourPx = 900;
constexpr double kContourPxPerPt = 12;

QJsonObject regionProperty(const char *type, const char *description)
{
    QJsonObject p{{QStringLiteral("type"), QString::fromLatin1(type)}};
    // A null description leaves the key out instead of writing an empty text. Descriptions are
    // decoded as UTF-8 because they hold Cyrillic, while the type names are plain ASCII.
    if (description)
        p.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return p;
}

// The region options of the input; the openings closed are counted.
struct Detection
{
    kol::RegionOptions options;
    QPointF point;
    // Counts openings, not barrier lines: an opening adds two lines but raises this by one.
    int closedOpenings = 0;
};

Detection readDetection(const QJsonObject &input, const QList<kol::Segment> &segments)
{
    Detection d;
    // Presence is tested apart from the value because an explicit 0 is a real choice, for drawings
    // with thin lines only, and must not be replaced by the default. A value that is not a number
    // also reads as 0.
    d.options.minWidth = input.contains(QStringLiteral("min_width"))
        ? input.value(QStringLiteral("min_width")).toDouble(0)
        : kol::defaultMinWidth(segments);
    // Both are in points and fall back when missing or not numeric. The schema texts quote the
    // same 3 and 1200, so change them together.
    d.options.gapClose = input.value(QStringLiteral("gap_close")).toDouble(3);
    d.options.maxExtent = input.value(QStringLiteral("max_extent")).toDouble(1200);
    d.point = QPointF(input.value(QStringLiteral("x")).toDouble(0),
                      input.value(QStringLiteral("y")).toDouble(0));
    return d;
}

void addBarriers(Detection &d, const QJsonObject &input, const kol::OrderBooks &books,
                 const kol::DrawingPage &page, const QList<kol::Segment> &segments)
{
    // Recorded openings act as barriers whatever the input says, so they are added ahead of the
    // early return below.
    d.options.barriers << kol::recordedOpenings(books.arh, page);
    for (const QJsonValue &item : input.value(QStringLiteral("barriers")).toArray()) {
        QPolygonF line;
        // Two points are the least that make a line; a shorter or unreadable barrier is skipped
        // and the search goes on without it.
        if (kol::parsePoints(item, &line) && line.size() >= 2)
            d.options.barriers << line;
    }
    if (!input.value(QStringLiteral("close_openings")).toBool(false))
        return;
    // Openings are looked for just where the search can reach, cut to the page. With an extent of
    // 1200 and the point (500, 400) on a 2000 × 1500 page, the square from (-700, -800) to (1700,
    // 1600) becomes (0, 0) to (1700, 1500).
    const double e = d.options.maxExtent;
    const QRectF window = QRectF(d.point.x() - e, d.point.y() - e, 2 * e, 2 * e)
                              .intersected(QRectF(QPointF(0, 0), page.box.size));
    const QList<kol::Opening> openings =
        kol::findOpenings(segments, window, d.options.minWidth, page.mpp);
    for (const kol::Opening &o : openings) {
        // Both wall faces are closed, so the contour can run straight along the face on whichever
        // side the point lies. Three openings give six barriers and a count of 3.
        d.options.barriers << QPolygonF({o.face1.p1(), o.face1.p2()})
                           << QPolygonF({o.face2.p1(), o.face2.p2()});
        ++d.closedOpenings;
    }
}

QString failureText(const kol::RegionResult &result, const Detection &d)
{
    // With 2 openings closed the message reports the 2; with none it points to close_openings
    // instead. The minimum width is printed too, because it may come from defaultMinWidth() and
    // not from the caller.
    const QString closed = d.closedOpenings > 0
        ? QStringLiteral(", затворени отвори %1").arg(d.closedOpenings)
        : QStringLiteral("; за помещение — close_openings: true");
    return result.error
        + QStringLiteral(" (линии ≥ %1 pt%2)").arg(kol::num(d.options.minWidth, 2), closed);
}

// Whether a word starting with the unit of square metres stands just right
// of the number on its line. Bulgarian drawings also write the Cyrillic "м".
bool unitFollows(const kol::Word &number, const QList<kol::Word> &words)
{
    const QRectF n = number.box;
    for (const kol::Word &w : words) {
        if (!w.text.startsWith(QLatin1Char('m')) && !w.text.startsWith(QChar(0x043C)))
            continue;
        // The limits scale with the height of the number. For a number 10 pt high that ends at x =
        // 100, the unit must start from 99 up to, but not including, 112, with its centre less
        // than 10 pt higher or lower. The 1 pt of slack allows boxes that slightly overlap.
        if (std::abs(w.box.center().y() - n.center().y()) < n.height()
            && w.box.left() >= n.right() - 1 && w.box.left() - n.right() < 1.2 * n.height())
            return true;
    }
    return false;
}

// The area labels written inside the contour compared with its area.
QString areaLabelLines(const kol::DrawingPage &page, const QPolygonF &polygon)
{
    // Decimals are required, so 12,5 and 12.50 match while 12 and 12,345 do not; this keeps
    // whole-number dimensions out.
    static const QRegularExpression number(QStringLiteral("^\\d{1,4}[,.]\\d{1,2}$"));
    // The scale is applied twice because this is an area: 8000 pt² at 0.05 m per pt gives 8000 ×
    // 0.0025 = 20 m².
    const double area = kol::polygonArea(polygon) * page.mpp * page.mpp;
    const QList<kol::Word> words = kol::cachedWords(page.path, page.page);
    QString text;
    for (const kol::Word &w : words) {
        // The scan over the page's words comes last, so it runs just for numbers that lie inside
        // the contour.
        if (!number.match(w.text).hasMatch() || !kol::polygonContains(polygon, w.box.center())
            || !unitFollows(w, words))
            continue;
        double value = 0;
        // The pattern lets 0,00 through, and value is the divisor of the percentage below.
        if (!kol::parseNum(w.text, &value) || value <= 0)
            continue;
        // The label is the base of the percentage: a label of 20,00 and a contour of 20.5 m²
        // differ by 0.5 / 20 × 100 = 2.5, shown with a plus.
        text += QStringLiteral("\nНадпис вътре: %1 m² — контурът %2 m² (%3%4 %)")
                    .arg(w.text, kol::num(area, 3), area >= value ? QStringLiteral("+") : QString(),
                         kol::num((area - value) / value * 100, 1));
    }
    return text;
}

QByteArray contourPicture(const kol::OrderBooks &books, const kol::DrawingPage &page,
                          const QString &id, const QPolygonF &polygon)
{
    const QRectF crop = polygon.boundingRect()
                            .adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin,
                                      kPictureMargin)
                            .intersected(QRectF(QPointF(0, 0), page.box.size));
    QList<kol::OverlayShape> shapes = kol::sheetOverlay(books, page);
    shapes << kol::OverlayShape{id, polygon, {}, QColor(0, 160, 70), true};
    // The longer side of the crop is fitted to kContourPx: 300 pt gives 900 / 300 = 3 px per pt.
    // The cap takes over below 75 pt, which the margins allow only when the page edge cuts the
    // crop.
    const double scale = std::min(kContourPx / std::max(crop.width(), crop.height()), kContourPxPerPt);
    // DrawingPage counts pages from 1 and the document from 0. page.doc is used unchecked, so the
    // page must already be open.
    const QImage image = page.doc->render(page.page - 1, crop, scale, kContourPx);
    // Empty bytes mean no picture; the caller then still returns the contour as a success.
    if (image.isNull())
        return {};
    return kol::imagePng(kol::annotate(image, crop, shapes, true));
}

} // namespace

namespace kol {

QList<QPolygonF> recordedOpenings(const ArhBook &arh, const DrawingPage &page)
{
    QList<QPolygonF> barriers;
    for (const ArhItem &item : arh.items) {
        if (item.method != ArhMethod::Opening)
            continue;
        // File and page must both match, since a page number repeats across files. An item whose
        // sheet is not found in the book is skipped.
        const Sheet *sheet = arh.sheet(item.sheet);
        if (sheet && sheet->file == page.name && sheet->page == page.page)
            barriers << item.points;
    }
    return barriers;
}

ToolResult detectRegionOnPage(const QJsonObject &input, const ToolContext &context,
                              const OrderBooks &books, const DrawingPage &page)
{
    const QList<Segment> segments = cachedSegments(page.path, page.page);
    // This has to precede addBarriers(), which uses the point, the extent and the minimum width
    // set here to look for openings.
    Detection d = readDetection(input, segments);
    addBarriers(d, input, books, page, segments);
    const RegionResult found = detectRegion(segments, page.box.size, d.point, d.options);
    // Returning here keeps failed searches out of RegionStore.
    if (!found.ok)
        return ToolResult::error(failureText(found, d));
    const QString id = RegionStore::instance().add(
        StoredRegion{context.orderId, page.name, page.page, found.polygon});
    const QString size = regionSizeText(found.polygon, {}, page.mpp);
    // The polygon closes implicitly, so its point count is also its side count and fills both
    // places in the text. With 4 points and 6 snapped sides counted, the text says 4 of 4.
    const qsizetype sides = found.polygon.size();
    const QString points = QString::number(sides);
    // The snapped sides are counted before spikes (such as the two sides of
    // a wall stub) leave the contour: never more than the sides it keeps.
    const QString snapped = QString::number(std::min<qsizetype>(found.snappedSides, sides));
    ToolResult r;
    // One arg() call with all the strings fills the markers in a single pass, so a percent sign in
    // the page label is not taken for a marker.
    r.text = QStringLiteral("region_id %1 · %2 · %3 точки, залепени страни %4 от %5 · %6\nТочки: %7")
                 .arg(id, drawingPageLabel(page), points, snapped, points, size,
                      formatPolygon(found.polygon));
    // Without a scale the area would come out as 0 m² and a label inside would be reported as 100
    // % off.
    if (page.mpp > 0)
        r.text += areaLabelLines(page, found.polygon);
    if (input.value(QStringLiteral("show")).toBool(false)) {
        const QByteArray png = contourPicture(books, page, id, found.polygon);
        if (!png.isEmpty())
            r.images << png;
    }
    r.detail = QStringLiteral("%1 · %2").arg(id, size);
    return r;
}

} // namespace kol

QString DetectRegionTool::name() const
{
    return QStringLiteral("detect_region");
}

QString DetectRegionTool::description() const
{
    return QStringLiteral(
        "„Клик вътре“: затвореният контур около точка (помещение, колона, шайба, стена, плоча, "
        "стъпало на фундамент, отвор на фасада) по векторните линии; страните се залепват точно за "
        "линиите от чертежа. Точката е в празно място вътре в контура (не върху линия; върху текст "
        "може — надписът на помещението е добра точка). Граници са дебелите линии и тъмните "
        "запълвания (срязаните стени); по подразбиране линиите ≥ 0,5 pt, а на архитектурни "
        "планове (стените са запълвания) ≥ 1 pt — мебелите не режат помещението; при чертеж само "
        "с тънки линии — min_width 0. Помещенията „изтичат“ през вратите: close_openings: true "
        "затваря отворите в стените (find_openings) по лицата им; barriers — допълнителни линии; "
        "записаните отвори на архитектурата на листа се ползват винаги. Връща region_id (за "
        "add_elements / add_arch_items / add_timber_items), точките, размерите и — ако вътре има "
        "надпис с площ — сверката с него. Ако контурът пак „изтича“ — увеличи gap_close или подай "
        "точките.");
}

QJsonObject DetectRegionTool::schema() const
{
    QJsonObject props = kol::addPageProperties();
    props.insert(QStringLiteral("x"), regionProperty("number", nullptr));
    props.insert(QStringLiteral("y"), regionProperty("number", nullptr));
    props.insert(QStringLiteral("min_width"),
                 regionProperty("number", "Пренебрегва по-тънките линии (pt); по подразбиране 0,5, "
                                          "ако на листа има такива"));
    props.insert(QStringLiteral("gap_close"),
                 regionProperty("number", "Затваря процепи до ~2× това (pt), по подразбиране 3"));
    props.insert(QStringLiteral("max_extent"),
                 regionProperty("number", "Радиус на търсене (pt), по подразбиране 1200"));
    props.insert(QStringLiteral("show"),
                 regionProperty("boolean", "И картинка на контура (по подразбиране не)"));
    props.insert(QStringLiteral("close_openings"),
                 regionProperty("boolean", "Затваря вратите и прозорците (отворите в стените) — "
                                           "за помещения"));
    QJsonObject barriers = regionProperty("array", "Допълнителни граници (pt), напр. линия през "
                                                   "проход без врата");
    // The elements of the array are point lists themselves, which addBarriers() reads one by one
    // with parsePoints().
    barriers.insert(QStringLiteral("items"),
                    kol::pointsSchema(QStringLiteral("Линия-граница [[x, y], …]")));
    props.insert(QStringLiteral("barriers"), barriers);
    // Of the region options just x and y are required, as readDetection() and addBarriers() cope
    // with the absence of the others.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), props},
                       {QStringLiteral("required"), QJsonArray{QStringLiteral("x"), QStringLiteral("y")}},
                       {QStringLiteral("additionalProperties"), false}};
}

QString DetectRegionTool::icon() const
{
    return kol::familyIcon(name());
}

QString DetectRegionTool::title(const QJsonObject &) const
{
    return kol::familyTitle(name());
}

ToolResult DetectRegionTool::run(const QJsonObject &input, const ToolContext &context)
{
    // These live here for the whole call because detectRegionOnPage() takes them by reference;
    // after a failed open they are not used.
    kol::OrderBooks books;
    kol::DrawingPage page;
    QString error;
    if (!kol::openDrawingPage(input, context, &books, &page, &error))
        return ToolResult::error(error);
    return kol::detectRegionOnPage(input, context, books, page);
}
