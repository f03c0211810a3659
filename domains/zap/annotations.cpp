// The warnings about clip figures: what the clip and its marks do to the
// words printed on the drawing page, and counts in the caption that the
// page's text does not show. Figures that cannot be examined are the figure
// check's to report and are passed over here.
#include "domains/zap/figures.h"

#include "core/safepath.h"
#include "domains/kol/drawingcache.h"
#include "domains/zap/figuresources.h"
#include "orders/orderstore.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace zap {

namespace {

// Walks an inquiry's clip figures and returns warning lines, each opening with the figure's id.
// zabelezhkiFiguri resolves a figure to its montage, sheet and clip, then to the input PDF and the
// words of the clip's page. Those words go through four rules in a fixed order: labels cut by the
// edge, points on labels, outlines and lines across labels, and counts missing from the page. The
// rules share no state but the output list they append to. Word boxes, the clip's region and mark
// points are compared directly, so they must be in the same coordinates.
constexpr int kMinPageWords = 5;
constexpr int kCutLabelsShown = 6;
constexpr int kCrossedLabelsShown = 5;
constexpr int kPageCountsShown = 8;
constexpr int kMarkLabelChars = 60;
constexpr double kLowCover = 0.15;
constexpr double kHighCover = 0.85;
// kNearLabel widens a label's box when a point is tested and kShrink narrows it when a line is
// tested. A point just beside a label therefore counts as on it, while a line that only grazes the
// label's edge does not count as crossing it.
constexpr double kNearLabel = 2.0;
constexpr double kShrink = 1.0;
constexpr double kFlat = 1e-12;

// A word of the page as the rules read it.
struct PageWord
{
    QString text; // trimmed
    QRectF box;
};

// Also false for a box with negative width or height. covered() divides by the box's area, so its
// callers test the word's box with this first.
bool hasArea(const QRectF &r)
{
    return r.width() > 0 && r.height() > 0;
}

// The share of the word's box that lies inside `area`, when the two overlap
// with an area of their own; 0 otherwise.
double covered(const QRectF &box, const QRectF &area)
{
    const double l = std::max(box.left(), area.left());
    const double r = std::min(box.right(), area.right());
    const double t = std::max(box.top(), area.top());
    const double b = std::min(box.bottom(), area.bottom());
    // Written as negated comparisons so that a NaN difference also ends here with 0 instead of
    // reaching the division.
    if (!(r - l > 0) || !(b - t > 0))
        return 0;
    return (r - l) * (b - t) / (box.width() * box.height());
}

// Partly inside, partly outside: neither a sliver nor nearly all of it.
bool cutBy(const QRectF &box, const QRectF &area)
{
    const double share = covered(box, area);
    // Both limits are exclusive. For a label 40 wide with its full height inside, 10 units inside
    // give 0.25 and count as cut, while 36 units give 0.9 and pass as whole.
    return share > kLowCover && share < kHighCover;
}

bool containsEdgesIncluded(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Whether the segment a–b meets the box (edges included): the segment's
// parameter range clipped against both axes.
bool segmentMeets(const QPointF &a, const QPointF &b, const QRectF &box)
{
    // The range starts as 0 to 1 so that only the stretch between a and b counts, not the endless
    // line through them. For a box from 0 to 10 on both axes and a segment from (-5, 5) to (15,
    // 5), x narrows the range to 0.25–0.75, y is flat and inside, and the answer is true.
    double enter = 0;
    double leave = 1;
    const auto axis = [&](double start, double delta, double low, double high) {
        // A segment that hardly moves along this axis would divide by almost zero. It either lies
        // within the box's span all the way or misses it, and the range stays as it was.
        if (std::abs(delta) <= kFlat)
            return start >= low && start <= high;
        double t1 = (low - start) / delta;
        double t2 = (high - start) / delta;
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        // Once the range is empty, the stretches inside the two spans do not overlap, so the
        // segment passes the box by.
        return enter <= leave;
    };
    return axis(a.x(), b.x() - a.x(), box.left(), box.right())
           && axis(a.y(), b.y() - a.y(), box.top(), box.bottom());
}

bool lineCrosses(const QList<QPointF> &points, const QRectF &box)
{
    const QRectF shrunk = box.adjusted(kShrink, kShrink, -kShrink, -kShrink);
    // A box no more than 2 units wide or high has nothing left after shrinking and is never
    // reported as crossed.
    if (!hasArea(shrunk))
        return false;
    for (qsizetype i = 1; i < points.size(); ++i)
        if (segmentMeets(points.at(i - 1), points.at(i), shrunk))
            return true;
    return false;
}

QRectF boundsOf(const QList<QPointF> &points)
{
    // Needs at least one point. Taking minima and maxima lets the corners come in any order: (10,
    // 8) and (2, 3) give left 2, top 3, right 10, bottom 8. covered() relies on that, since it
    // finds no overlap with a reversed rectangle.
    double l = points.first().x(), r = l, t = points.first().y(), b = t;
    for (const QPointF &p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// "„a“, „b“" of the first `shown` texts.
QString quotedList(const QStringList &texts, int shown)
{
    // Callers return before this when the list is empty; otherwise it would print an empty pair of
    // quotes.
    return QStringLiteral("„") + texts.mid(0, shown).join(QStringLiteral("“, „")) + QStringLiteral("“");
}

void addDistinct(QStringList &list, const QString &text)
{
    if (!list.contains(text))
        list.append(text);
}

QString markLabel(const sgl::Mark &mark)
{
    // Whitespace is collapsed before the cut, so line breaks in a label cannot split the warning
    // and the 60 characters are counted on the collapsed text.
    return mark.label.simplified().left(kMarkLabelChars);
}

// Rule A: labels that the clip's edge cuts.
void cutLabels(const QString &id, const sgl::Clip &clip, const QList<PageWord> &words, QList<QString> &out)
{
    QStringList cut;
    // Single characters are passed over here and in rule C; rule B accepts any word that is not
    // empty.
    for (const PageWord &w : words)
        if (w.text.size() >= 2 && hasArea(w.box) && cutBy(w.box, clip.region))
            addDistinct(cut, w.text);
    if (cut.isEmpty())
        return;
    // With nine different cut labels, six are quoted and this adds "и още 3".
    const QString more = cut.size() > kCutLabelsShown
                             ? QStringLiteral(" и още %1").arg(cut.size() - kCutLabelsShown)
                             : QString();
    // All values go into one arg() call, which substitutes them in a single pass. Chained calls
    // would treat a "%2" inside a drawing's label as a placeholder.
    out << QStringLiteral("%1: изрезката реже по ръба надписите %2%3 — ако са от детайла (заглавие, "
                          "размер, позиция на прът), разшири участъка, за да влезе целият.")
               .arg(id, quotedList(cut, kCutLabelsShown), more);
}

// Rule B: points set on labels.
void pointsOnLabels(const QString &id, const sgl::Clip &clip, const QList<PageWord> &words,
                    QList<QString> &out)
{
    for (const sgl::Mark &m : clip.marks) {
        if (m.kind != QLatin1String("point") || m.points.isEmpty())
            continue;
        for (const PageWord &w : words) {
            if (w.text.isEmpty())
                continue;
            const QRectF near = w.box.adjusted(-kNearLabel, -kNearLabel, kNearLabel, kNearLabel);
            if (containsEdgesIncluded(near, m.points.first())) {
                out << QStringLiteral("%1: точката „%2“ е върху надписа „%3“ и го закрива — огради го с "
                                      "рамка (frame) или го посочи със стрелка (arrow) от свободно място.")
                           .arg(id, markLabel(m), w.text);
                // One warning per point is enough: the first matching word in page order is named
                // and the rest are not looked at.
                break;
            }
        }
    }
}

// Rule C: frames, ellipses, arrows and lines across labels.
void marksAcrossLabels(const QString &id, const sgl::Clip &clip, const QList<PageWord> &words,
                       QList<QString> &out)
{
    for (const sgl::Mark &m : clip.marks) {
        const bool outline = m.kind == QLatin1String("frame") || m.kind == QLatin1String("ellipse");
        const bool arrow = m.kind == QLatin1String("arrow");
        if ((!outline && !arrow && m.kind != QLatin1String("line")) || m.points.size() < 2)
            continue;
        const QRectF bounds = boundsOf(m.points);
        QStringList crossed;
        for (const PageWord &w : words) {
            if (w.text.size() < 2 || !hasArea(w.box))
                continue;
            bool hit = false;
            if (outline) {
                // A label wholly inside or wholly outside the mark is fine; only a partial overlap
                // counts. An ellipse is measured by the rectangle around its points, as a frame
                // is.
                hit = cutBy(w.box, bounds);
            } else {
                const QRectF near = w.box.adjusted(-kNearLabel, -kNearLabel, kNearLabel, kNearLabel);
                // An arrow's last point is taken as its tip, and the label within 2 units of it is
                // what the arrow points at, so it is exempt. A plain line has no such exemption.
                hit = !(arrow && containsEdgesIncluded(near, m.points.last())) && lineCrosses(m.points, w.box);
            }
            if (hit)
                addDistinct(crossed, w.text);
        }
        if (crossed.isEmpty())
            continue;
        if (outline)
            out << QStringLiteral("%1: рамката „%2“ реже надписите %3 — огради целия елемент заедно с "
                                  "надписите му или ги остави изцяло отвън.")
                       .arg(id, markLabel(m), quotedList(crossed, kCrossedLabelsShown));
        else
            out << QStringLiteral("%1: %2 „%3“ минава през надписите %4 — започни я от свободно място, "
                                  "така че да не пресича надписи и размери.")
                       .arg(id, arrow ? QStringLiteral("стрелката") : QStringLiteral("линията"), markLabel(m),
                            quotedList(crossed, kCrossedLabelsShown));
    }
}

const QRegularExpression &countPattern()
{
    // Built once and shared by the calls. The Unicode option widens \d and \s beyond ASCII, and
    // onPage below uses it too so that both read the text alike.
    static const QRegularExpression re(QStringLiteral("(\\d+)\\s*бр"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Rule D: counts in the caption and the explanation that the page does not show.
void missingCounts(const Figura &f, const sgl::Clip &clip, const QList<PageWord> &words, QList<QString> &out)
{
    QStringList pageWords;
    pageWords.reserve(words.size());
    for (const PageWord &w : words)
        pageWords << w.text;
    // A number and its "бр." may be separate words on the page. Joined with a space they match
    // again through the \s* of the patterns.
    const QString pageText = pageWords.join(QLatin1Char(' '));
    const QString figureText = f.nadpis + QLatin1Char(' ') + f.poyasnenie;
    QStringList missing;
    for (auto it = countPattern().globalMatch(figureText); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (missing.contains(n))
            continue;
        // The count itself, not the end of a longer number.
        const QRegularExpression onPage(QStringLiteral("(?<!\\d)%1\\s*бр").arg(QRegularExpression::escape(n)),
                                        QRegularExpression::UseUnicodePropertiesOption);
        if (!onPage.match(pageText).hasMatch())
            missing << n;
    }
    if (missing.isEmpty())
        return;
    QStringList present;
    // Stops at eight distinct counts; repeats do not use up a place.
    for (auto it = countPattern().globalMatch(pageText); it.hasNext() && present.size() < kPageCountsShown;)
        addDistinct(present, it.next().captured(1) + QStringLiteral(" бр."));
    const QString shown = present.isEmpty()
                              ? QString()
                              : QStringLiteral(" (в него са: %1)").arg(present.join(QStringLiteral(", ")));
    // The join supplies only the inner quotes and units, the literal the outer ones: 12 and 14
    // missing read „12 бр.“, „14 бр.“.
    out << QStringLiteral("%1: „%2 бр.“ го няма в текста на „%3“%4 — бройките и размерите в надписа и "
                          "пояснението се преписват от текста на чертежа (drawing_text), не се четат от "
                          "картинката. Провери и поправи.")
               .arg(f.id, missing.join(QStringLiteral(" бр.“, „")), clip.file, shown);
}

} // namespace

QList<QString> zabelezhkiFiguri(const OrderStore *store, const QString &orderId, const Zapitvane &zapitvane)
{
    QList<QString> out;
    if (!store)
        return out;
    // Fetched once and held for the whole loop, so every figure is read from the same sources even
    // if others are installed meanwhile.
    const std::shared_ptr<const FiguraSources> src = figuraSources();
    for (const Figura &f : zapitvane.figuri) {
        // A figure without a montage has no clip to examine.
        if (f.sglobka.isEmpty())
            continue;
        sgl::Stored stored;
        if (!src->loadOne(store, orderId, f.sglobka, &stored))
            continue;
        const QList<sgl::Sheet> &sheets = stored.montage.sheets;
        // Sheet and clip numbers start at 1, so the default 0 is rejected here along with numbers
        // past the end. Both checks must come before the at() calls, which require a valid index.
        if (f.list < 1 || f.list > sheets.size())
            continue;
        const QList<sgl::Clip> &clips = sheets.at(f.list - 1).clips;
        if (f.izrezka < 1 || f.izrezka > clips.size())
            continue;
        // This refers into `stored`, which lives for one pass of the loop; nothing may keep it
        // longer.
        const sgl::Clip &clip = clips.at(f.izrezka - 1);
        const QJsonObject input = store->findInput(orderId, clip.file);
        if (input.isEmpty())
            continue;
        const QString path = safepath::join(store->orderDir(orderId),
                                            input.value(QStringLiteral("file")).toString());
        // The process's drawing cache keeps the file open for later figures.
        if (path.isEmpty() || !kol::openCachedPdf(path, nullptr))
            continue;
        const QList<kol::Word> raw = kol::cachedWords(path, clip.page);
        // With almost no text on the page, rule D could report the caption's counts as missing
        // merely because there is little to compare them with. All four rules are skipped then.
        if (raw.size() < kMinPageWords)
            continue;
        QList<PageWord> words;
        words.reserve(raw.size());
        // Trimming makes the length tests count real characters. Words left empty stay in the
        // list, and the rules pass over them.
        for (const kol::Word &w : raw)
            words.append(PageWord{w.text.trimmed(), w.box});
        cutLabels(f.id, clip, words, out);
        pointsOnLabels(f.id, clip, words, out);
        marksAcrossLabels(f.id, clip, words, out);
        missingCounts(f, clip, words, out);
    }
    return out;
}

} // namespace zap
