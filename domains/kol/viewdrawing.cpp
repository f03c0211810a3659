/*
 * Renders a page or a part of it to a picture with rulers and describes it in one line of text.
 * run() opens the page, reads the region, picks a scale, renders, collects the outlined elements,
 * and then builds the text from the bare picture before the rulers are drawn around it. The View
 * record carries these results from run() to viewText(). Regions stay in page points throughout,
 * also when the picture is turned.
 */
#include "domains/kol/drawingpages.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/num.h"
#include "domains/kol/overlay.h"
#include "domains/kol/picture.h"
#include "domains/kol/scale.h"

#include <QJsonArray>

#include <algorithm>

namespace {

constexpr int kDefaultPx = 1400;
constexpr int kMinPx = 400;
constexpr int kMaxPx = 1500;
// An upper limit on magnification, so a tiny region yields a smaller picture and not an enormous
// scale.
constexpr double kMaxPxPerPt = 12;

QJsonObject viewProperty(const char *type, const char *description)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                       {QStringLiteral("description"), QString::fromUtf8(description)}};
}

// Tells which page axis each ruler shows after a clockwise turn. At 90° the direction "right"
// becomes "down" and "down" becomes "left", so x runs down and y runs left. The empty result for
// an unturned page also serves viewText() as the sign to leave the note out.
QString axisNote(int rotate)
{
    switch (rotate) {
    case 90:
        return QStringLiteral("хоризонталната линийка е y (расте наляво), вертикалната — x (расте надолу)");
    case 180:
        return QStringLiteral("x расте наляво, y — нагоре");
    case 270:
        return QStringLiteral("хоризонталната линийка е y (расте надясно), вертикалната — x (расте нагоре)");
    default:
        return QString();
    }
}

QString calibrationPart(double mpp)
{
    if (mpp <= 0)
        return QStringLiteral(" · листът не е калибриран");
    // Shown both as metres and as centimetres per point: at 1:50 a point of 1/72 inch stands for
    // about 0.01763889 m, or 1.764 cm.
    return QStringLiteral(" · калибрация %1 m/pt (1 pt = %2 cm)")
        .arg(kol::num(mpp, 8), kol::num(mpp * 100, 3));
}

// What the picture shows and how it was made.
struct View
{
    QRectF region;
    QImage image;          // rendered, before the rulers
    QList<kol::OverlayShape> shapes;
    int rotate = 0;
    int maxPx = kDefaultPx;
};

QString viewText(const kol::DrawingPage &page, const View &v)
{
    // Points per pixel, from the picture before the rulers: 842 pt over 1400 px is about 0.601. A
    // page that could not be rendered has width 0, so it gets a dash in place of a division.
    const QString pxSize = v.image.isNull()
        ? QStringLiteral("—")
        : kol::num(v.region.width() / v.image.width(), 3);
    QString text = kol::drawingPageLabel(page)
        + QStringLiteral(" · участък x %1…%2, y %3…%4 pt · 1 px ≈ %5 pt")
              .arg(kol::num(v.region.left(), 1), kol::num(v.region.right(), 1),
                   kol::num(v.region.top(), 1), kol::num(v.region.bottom(), 1), pxSize)
        + calibrationPart(page.mpp);
    if (!v.shapes.isEmpty())
        text += QStringLiteral(" · очертани елементи: %1").arg(v.shapes.size());
    // The scan note needs both a picture and a region width above zero, since it divides one by
    // the other. Page numbers count from 1 in the input and from 0 in the document, hence the
    // subtraction.
    if (v.image.isNull())
        text += QStringLiteral(" · страницата не може да бъде изобразена");
    else if (v.region.width() > 0)
        text += kol::scanNote(page.doc->scanScale(page.page - 1),
                              v.image.width() / v.region.width(), v.maxPx);
    if (!axisNote(v.rotate).isEmpty())
        text += QStringLiteral(" · завъртяна на %1° по часовниковата стрелка: %2")
                    .arg(QString::number(v.rotate), axisNote(v.rotate));
    return text;
}

} // namespace

QString ViewDrawingTool::name() const
{
    return QStringLiteral("view_drawing");
}

QString ViewDrawingTool::description() const
{
    return QStringLiteral(
        "Картинка на страница или участък от чертеж с линийки и мрежа в pt (x надясно, y надолу от "
        "горния ляв ъгъл) и с очертаните вече елементи (цвят по вид, надпис — означението). "
        "По-малък участък = повече детайл. За точни координати ползвай drawing_text, drawing_lines "
        "и detect_region; картинката е за ориентация и проверка. rotate — за лист, чертан легнал "
        "(надписите се четат отстрани): 90, ако се четат отдолу нагоре, 270 — ако се четат отгоре "
        "надолу; линийките остават в pt на страницата и показват коя ос е хоризонталната. За "
        "сканиран лист отговорът казва разделителната способност на скана, колко от нея показва "
        "картинката и при какъв участък дребните надписи се четат сигурно.");
}

QJsonObject ViewDrawingTool::schema() const
{
    QJsonObject props = kol::addRegionProperties(kol::addPageProperties());
    props.insert(QStringLiteral("show_elements"),
                 viewProperty("boolean", "Да се нарисуват ли очертаните елементи (по подразбиране да)"));
    QJsonObject maxPx = viewProperty("integer", "Дългата страна на картинката (по подразбиране 1400)");
    maxPx.insert(QStringLiteral("minimum"), kMinPx);
    maxPx.insert(QStringLiteral("maximum"), kMaxPx);
    props.insert(QStringLiteral("max_px"), maxPx);
    QJsonObject rotate = viewProperty("integer", "Завърта картинката по часовниковата стрелка — за "
                                             "легнали листове (без очертаните елементи)");
    rotate.insert(QStringLiteral("enum"), QJsonArray{0, 90, 180, 270});
    props.insert(QStringLiteral("rotate"), rotate);
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), props},
                       {QStringLiteral("additionalProperties"), false}};
}

QString ViewDrawingTool::icon() const
{
    return kol::familyIcon(name());
}

QString ViewDrawingTool::title(const QJsonObject &input) const
{
    // The sheet id is preferred to the file. Going through a variant lets the file be given as a
    // number as well as text.
    const QJsonValue sheet = input.value(QStringLiteral("sheet"));
    const QString what = sheet.isString() ? sheet.toString()
                                          : input.value(QStringLiteral("file")).toVariant().toString();
    // The presence of "width" is taken as the sign that a part of the page was asked for.
    return input.contains(QStringLiteral("width")) ? QStringLiteral("Оглежда участък от ") + what
                                                   : QStringLiteral("Оглежда ") + what;
}

ToolResult ViewDrawingTool::run(const QJsonObject &input, const ToolContext &context)
{
    kol::OrderBooks books;
    kol::DrawingPage page;
    QString error;
    if (!kol::openDrawingPage(input, context, &books, &page, &error))
        return ToolResult::error(error);
    View v;
    // Failure is signalled through the error text and not the returned rectangle, so the text must
    // still be empty when this call starts.
    v.region = kol::readRegion(input, page, false, &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    // The limits are applied here as well as being stated in the schema: 5000 becomes 1500 and 100
    // becomes 400. A missing or non-integer value falls back to 1400.
    v.maxPx = std::max(std::min(input.value(QStringLiteral("max_px")).toInt(kDefaultPx), kMaxPx),
                       kMinPx);
    // Fits the longer side to maxPx: 842 × 595 pt at 1400 px gives about 1.66 px per pt. For 50 ×
    // 40 pt the quotient would be 28, so the cap of 12 applies and the picture is about 600 × 480
    // px.
    const double scale =
        std::min(v.maxPx / std::max(v.region.width(), v.region.height()), kMaxPxPerPt);
    v.image = page.doc->render(page.page - 1, v.region, scale, v.maxPx);
    v.rotate = input.value(QStringLiteral("rotate")).toInt(0);
    // Outlines are collected just for an unturned picture, because annotateTurned() below takes no
    // shapes. The text then does not mention outlined elements either.
    if (v.rotate == 0 && input.value(QStringLiteral("show_elements")).toBool(true))
        v.shapes = kol::sheetOverlay(books, page);
    ToolResult r;
    r.text = viewText(page, v);
    if (!v.image.isNull()) {
        const QImage framed = v.rotate != 0 ? kol::annotateTurned(v.image, v.region, v.rotate, true)
                                            : kol::annotate(v.image, v.region, v.shapes, true);
        r.images << kol::imagePng(framed);
    }
    // The size is that of the rendered picture before rulers and turning; it reads 0 × 0 when the
    // page could not be rendered.
    r.detail = QStringLiteral("%1 × %2 px").arg(v.image.width()).arg(v.image.height());
    return r;
}
