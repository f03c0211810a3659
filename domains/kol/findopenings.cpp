/*
 * Answers a request for the wall openings on a drawing page with a text listing. The run opens the
 * page, settles the region and the least line width, and hands the page's segments to
 * kol::findOpenings. The result then becomes one numbered entry per opening, with its size, the
 * size labels around it and its three lines as compact JSON. Positions and lines stay in points;
 * width and depth turn into centimetres when the page has a positive scale. A page or region that
 * can't be read ends in an error result, while finding no openings is a normal answer with a hint.
 */
#include "domains/kol/drawingcache.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/num.h"
#include "domains/kol/openings.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/regiontools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Openings past this count get no entry, but the heading still states the full number.
constexpr int kMaxEntries = 120;
constexpr int kMaxLabels = 4;
constexpr double kLabelReach = 45;      // pt: the least reach of a size label
// Lets the reach grow with the opening: 100 pt wide gives 80 pt, while anything under 56.25 pt
// falls back to kLabelReach.
constexpr double kLabelReachFactor = 0.8;

QString compactJson(const QLineF &line)
{
    return QString::fromUtf8(QJsonDocument(kol::lineJson(line)).toJson(QJsonDocument::Compact));
}

// The joinery size labels next to an opening, nearest first.
QString nearbyLabels(const kol::Opening &o, const QList<kol::Word> &words)
{
    // The anchors demand that the whole word is a size: “80” and “260/150” match, “5”, “1200” and
    // “80cm” don't. Being static, the pattern is built once and not for every opening.
    static const QRegularExpression size(QStringLiteral("^\\d{2,3}(?:/\\d{2,3})?$"));
    const double reach = std::max(kLabelReachFactor * o.width, kLabelReach);
    QList<std::pair<double, QString>> found;
    for (const kol::Word &w : words) {
        const double d = QLineF(w.box.center(), o.center).length();
        if (d <= reach && size.match(w.text).hasMatch())
            found.append({d, w.text});
    }
    // Pairs compare by distance first and then by text, so equally distant labels keep a fixed
    // order. Sorting has to come before the cut to kMaxLabels, or nearer labels could be lost.
    std::sort(found.begin(), found.end());
    QStringList labels;
    for (qsizetype i = 0; i < found.size() && i < kMaxLabels; ++i)
        labels << QStringLiteral("„%1“").arg(found.at(i).second);
    return labels.join(QLatin1Char(' '));
}

QString openingEntry(int number, const kol::Opening &o, double mpp, const QList<kol::Word> &words)
{
    // mpp is metres per point, hence the factor 100: a width of 50 pt at 0.02 comes out as 100 cm.
    // Without a scale the raw points are shown, with their unit named.
    const QString sizes = mpp > 0
        ? QStringLiteral("ширина %1 cm, стена %2 cm")
              .arg(kol::num(o.width * mpp * 100, 1), kol::num(o.depth * mpp * 100, 1))
        : QStringLiteral("ширина %1 pt, стена %2 pt").arg(kol::num(o.width, 1), kol::num(o.depth, 1));
    const QString labels = nearbyLabels(o, words);
    // One arg call fills all eight places in a single pass, so inserted text is not searched again
    // for place markers.
    return QStringLiteral("о%1 при %2 %3: %4%5\n   face_a %6 · face_b %7 · axis %8")
        .arg(QString::number(number), kol::num(o.center.x(), 1), kol::num(o.center.y(), 1), sizes,
             labels.isEmpty() ? QString() : QStringLiteral(" · надписи наблизо: ") + labels,
             compactJson(o.face1), compactJson(o.face2), compactJson(o.axis));
}

QString openingsText(const kol::DrawingPage &page, const QList<kol::Opening> &openings)
{
    QStringList lines{QStringLiteral("%1: %2 отвора в стените%3")
                          .arg(kol::drawingPageLabel(page), QString::number(openings.size()),
                               page.mpp > 0 ? QString()
                                            : QStringLiteral(" (листът не е калибриран — "
                                                             "размерите в pt)"))};
    if (openings.isEmpty()) {
        lines << QStringLiteral("Няма намерени — стените може да са тънки линии (опитай min_width "
                                "0) или участъкът да е малък.");
        return lines.join(QLatin1Char('\n'));
    }
    // Read after the empty case has returned, since only the entries need the words.
    const QList<kol::Word> words = kol::cachedWords(page.path, page.page);
    for (qsizetype i = 0; i < openings.size() && i < kMaxEntries; ++i)
        lines << openingEntry(int(i + 1), openings.at(i), page.mpp, words);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

namespace kol {

// Gives [[x1,y1],[x2,y2]] in points, rounded to hundredths to keep the text short: 12.3456 becomes
// 12.35.
QJsonArray lineJson(const QLineF &line)
{
    const auto hundredth = [](double v) { return std::round(v * 100) / 100; };
    return QJsonArray{QJsonArray{hundredth(line.x1()), hundredth(line.y1())},
                      QJsonArray{hundredth(line.x2()), hundredth(line.y2())}};
}

} // namespace kol

QString FindOpeningsTool::name() const
{
    return QStringLiteral("find_openings");
}

QString FindOpeningsTool::description() const
{
    return QStringLiteral(
        "Отворите в стените (врати, прозорци, проходи) в участък от план: процепите между краищата "
        "на стените (тъмните запълвания или дебелите линии). За всеки: ширина и дебелина на "
        "стената, линиите през отвора по двете лица (face_a, face_b — за отворите в мазилката и "
        "облицовката: по лицето към помещението) и по оста (axis — за зидарията), и най-близките "
        "надписи (размерът на дограмата: „80“ „220“, „260/150“). Височината на отвора е от "
        "надписа. Без участък — целият лист.");
}

QJsonObject FindOpeningsTool::schema() const
{
    // The page and region properties come from shared helpers; only min_width is added here.
    // Further names are ruled out by additionalProperties, so a new input must be listed here too.
    QJsonObject props = kol::addRegionProperties(kol::addPageProperties());
    props.insert(QStringLiteral("min_width"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("number")},
                             {QStringLiteral("description"),
                              QStringLiteral("Стени — линиите поне толкова (pt); по подразбиране "
                                             "като в detect_region")}});
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), props},
                       {QStringLiteral("additionalProperties"), false}};
}

QString FindOpeningsTool::icon() const
{
    return kol::familyIcon(name());
}

QString FindOpeningsTool::title(const QJsonObject &) const
{
    return kol::familyTitle(name());
}

ToolResult FindOpeningsTool::run(const QJsonObject &input, const ToolContext &context)
{
    kol::OrderBooks books;
    kol::DrawingPage page;
    QString error;
    if (!kol::openDrawingPage(input, context, &books, &page, &error))
        return ToolResult::error(error);
    // The rectangle itself doesn't signal failure; the error text does, so it must be checked
    // before the region is used.
    const QRectF region = kol::readRegion(input, page, false, &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    const QList<kol::Segment> segments = kol::cachedSegments(page.path, page.page);
    // Tests for presence and not for a value above zero, because an explicit 0 is meaningful: it
    // is what the hint for an empty result suggests. A value that is not a number also reads as 0.
    const double minWidth = input.contains(QStringLiteral("min_width"))
        ? input.value(QStringLiteral("min_width")).toDouble(0)
        : kol::defaultMinWidth(segments);
    const QList<kol::Opening> openings = kol::findOpenings(segments, region, minWidth, page.mpp);
    ToolResult r;
    r.text = openingsText(page, openings);
    r.detail = QStringLiteral("%1 отвора").arg(openings.size());
    return r;
}
