/*
 * Ranks the corpus entries against the requirements of an order and writes the result as Markdown
 * tables. izberi loads the corpus once and has scoringBase work out the scores that do not depend
 * on a requirement; appendRequirement then calls scoreVariants for the requirement as a whole and
 * again for its sub-points. Matching works on sets of word roots, so word order and repetition in
 * a requirement have no effect. The rows point into the corpus that ScoringBase holds, so the base
 * has to outlive them.
 */
#include "domains/tp/knowledge/variantselection.h"
#include "core/bgcount.h"

#include "core/bgnum.h"
#include "domains/tp/knowledge/varianttexts.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tp::varianti {

namespace izborimpl {

constexpr int kKssRoots = 150;

// The order's kind: its text, its object-kind classes and one expression
// per kind word.
struct OrderKind
{
    QString text;
    QSet<QString> classes;
    QList<QRegularExpression> words;
};

OrderKind orderKind(const QList<QString> &kindWords)
{
    static const QRegularExpression word(QStringLiteral("[\\w\\-]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    OrderKind kind;
    kind.text = QStringList(kindWords).join(QLatin1Char(' '));
    kind.classes = kindClassesOf(kind.text);
    auto it = word.globalMatch(kind.text);
    while (it.hasNext()) {
        const QString w = it.next().captured().toCaseFolded();
        // The lookbehind ties a match to the start of a word. It knows lower-case letters only,
        // which is enough because kindScoreOf matches against case-folded text.
        const QString before = QStringLiteral("(?<![а-яa-z])");
        // Words of up to three characters must match whole, longer ones by their first five
        // characters, so that other endings count too: "сграда" is searched as "сград" and finds
        // "сгради", while "вик" does not find "викове".
        kind.words.append(QRegularExpression(
            w.size() <= 3 ? before + QRegularExpression::escape(w) + QStringLiteral("(?![а-яa-z])")
                          : before + QRegularExpression::escape(w.left(5))));
    }
    return kind;
}

// A shared class or a kind word found in the entry's kind text gives the full score. 0.6 is the
// middle value for an unknown kind on either side, and 0.15 is left for an entry whose classes are
// known but differ from the order's.
double kindScoreOf(const CorpusEntry &e, const OrderKind &kind)
{
    if (kind.text.isEmpty())
        return 0.6;
    if (kind.classes.intersects(e.kinds))
        return 1.0;
    const QString folded = e.kindText.toCaseFolded();
    for (const QRegularExpression &re : kind.words) {
        if (re.match(folded).hasMatch())
            return 1.0;
    }
    return e.kinds.isEmpty() ? 0.6 : 0.15;
}

// The 150 most frequent roots of the bill, ties by first occurrence.
QSet<QString> kssRoots(const QString &kssText)
{
    const QList<QString> roots = koreni(kssText);
    QHash<QString, int> count;
    // The hash keeps no order, so this list records the first occurrences that the stable sort
    // then preserves among equal counts.
    QList<QString> order;
    for (const QString &r : roots) {
        if (!count.contains(r))
            order.append(r);
        ++count[r];
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](const QString &a, const QString &b) { return count[a] > count[b]; });
    order = order.mid(0, kKssRoots);
    return QSet<QString>(order.cbegin(), order.cend());
}

// Without a bill the score is 0.5 for every entry, which leaves the ranking to the other
// components. Otherwise it is the plain share of the bill's roots found in the text: 60 of 150
// give 0.4.
double kssScoreOf(const CorpusEntry &e, const QSet<QString> &kss)
{
    if (kss.isEmpty())
        return 0.5;
    int found = 0;
    for (const QString &r : kss)
        found += e.textRoots.contains(r) ? 1 : 0;
    return double(found) / double(kss.size());
}

// The roots of one root set with their weights: rare roots weigh more.
class Weighted
{
public:
    Weighted(const Corpus &corpus, const QSet<QString> &roots)
    {
        const double n = double(corpus.variants.size());
        for (const QString &r : roots) {
            // With 99 variants, a root found in none weighs ln(100) + 0.1, about 4.7, and one
            // found in all of them weighs 0.1. The added 0.1 keeps such common roots from dropping
            // out of the sum altogether.
            const double w = std::log((n + 1.0) / (double(corpus.docFreq.value(r)) + 1.0)) + 0.1;
            m_roots.append({r, w});
            m_total += w;
        }
        // An empty root set would make share() divide zero by zero; with a total of 1 it returns
        // 0.
        if (m_total == 0)
            m_total = 1.0;
    }
    // The share of the weight whose roots are found in `in`.
    double share(const QSet<QString> &in) const
    {
        double sum = 0;
        for (const auto &[root, w] : m_roots) {
            if (in.contains(root))
                sum += w;
        }
        return sum / m_total;
    }

private:
    QList<std::pair<QString, double>> m_roots;
    double m_total = 0;
};

int countIn(const QSet<QString> &roots, const QSet<QString> &in)
{
    int n = 0;
    for (const QString &r : roots)
        n += in.contains(r) ? 1 : 0;
    return n;
}

// A sub-point counts as covered when at least 60 % of its roots stand in the entry's headings, so
// 3 of 5 are enough. A sub-point without roots is never covered but still counts in the divisor.
// The list must not be empty; scoreVariants checks that before the call.
double subPointScoreOf(const CorpusEntry &e, const QList<QSet<QString>> &subPoints)
{
    int covered = 0;
    for (const QSet<QString> &m : subPoints) {
        if (!m.isEmpty() && double(countIn(m, e.headingRoots)) / double(m.size()) >= 0.6)
            ++covered;
    }
    return double(covered) / double(subPoints.size());
}

QString dash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QString legend()
{
    // The weights quoted here repeat those in scoreVariants and add up to 100, so the two must be
    // changed together.
    return QStringLiteral(
        "Оценка 0–100 = покритие на думите на изискването (25) + заглавието на варианта (15) + "
        "подточките в заглавията (15) + вид обект (15) + пълнота (10) + чистота (10) + съвпадение с "
        "КСС (10). „Спечелена“ не се оценява – не се знае. Изборът се показва на потребителя в "
        "картата; вариантът се копира с create_chapter / insert_block с from: {baza: N} (номерът "
        "„база: N“ в таблицата).");
}

QString tableHeader()
{
    // The 14 columns must keep the order of the cells in selectionRow and the number of dashes
    // groups in tableRule.
    return QStringLiteral("| # | Оценка | Вариант | Вид / поръчка | Формат | Обем | Сн. | покр. | "
                          "загл. | подт. | вид | пълн. | чист. | КСС |");
}

QString tableRule()
{
    return QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|");
}

void appendTable(QStringList *lines, const IzberiOptions &o, const QList<VariantScore> &rows, int top)
{
    lines->append(tableHeader());
    lines->append(tableRule());
    for (int i = 0; i < rows.size() && i < top; ++i)
        lines->append(selectionRow(o.variantLabel, i + 1, rows.at(i)));
}

void appendRequirement(QStringList *lines, const ScoringBase &base, const Iziskvane &req,
                       const IzberiOptions &o)
{
    // Sub-points and attributes widen the whole set, while the title score below uses the title's
    // roots alone.
    const QSet<QString> whole = rootSet(req.title + QLatin1Char(' ') + QStringList(req.subPoints).join(u' ')
                                        + QLatin1Char(' ') + QStringList(req.attributes).join(u' '));
    // A requirement that yields no roots cannot be scored and is left out of the report, heading
    // included.
    if (whole.isEmpty())
        return;
    const QSet<QString> title = rootSet(req.title);
    QList<QSet<QString>> subSets;
    for (const QString &s : req.subPoints)
        subSets.append(rootSet(s));
    *lines << QStringLiteral("## ") + req.title << QString();
    const QList<VariantScore> rows = scoreVariants(base, whole, title, subSets);
    if (rows.isEmpty()) {
        *lines << QStringLiteral("Няма подходящ вариант – пише се по метода (01) и картата на вида.")
               << QString();
    } else {
        *lines << QStringLiteral("Цяло изискване:") << QString();
        appendTable(lines, o, rows, o.top);
        lines->append(QString());
        // The rows come best first, so testing the first one tells whether any variant reaches 60.
        if (rows.first().total < 60) {
            *lines << QStringLiteral("> Най-добрата оценка е под 60 – няма вариант, който покрива "
                                     "изискването цяло: главата се сглобява от вариантите по "
                                     "подточки (по-долу), всеки поема своята подточка.")
                   << QString();
        }
    }
    for (const QString &s : req.subPoints) {
        const QSet<QString> sub = rootSet(s);
        if (sub.isEmpty())
            continue;
        // One or two roots are too few to judge the theme by, so the title's roots join them in
        // the whole set. The sub-point itself takes the title's place, and the empty list makes
        // scoreVariants use the heading share as the sub-point score.
        const QList<VariantScore> subRows =
            scoreVariants(base, sub.size() > 2 ? sub : sub + title, sub, {});
        *lines << QStringLiteral("### ") + s << QString();
        if (subRows.isEmpty())
            lines->append(QStringLiteral("Няма подходящ вариант."));
        else
            appendTable(lines, o, subRows, o.topPod);
        lines->append(QString());
    }
}

} // namespace izborimpl

double completenessOf(const CorpusEntry &e)
{
    // The size part grows with the logarithm and reaches 1 at 40000 characters, as log10(40000) is
    // about 4.602. An entry of 4000 characters, 4 headings, 2 images and 6 table lines gets 0.5 ·
    // 0.78 + 0.25 · 0.5 + 0.25 · 0.75, about 0.70. The floor of 10 keeps the logarithm defined for
    // an empty entry.
    const double size = std::min(std::log10(std::max(double(e.chars), 10.0)) / 4.6020599913279625, 1.0);
    const double headings = std::min(double(e.headingCount) / 8.0, 1.0);
    const double pictures = std::min((double(e.images) + double(e.tableLines) / 6.0) / 4.0, 1.0);
    return 0.5 * size + 0.25 * headings + 0.25 * pictures;
}

// Garbage is measured per 2000 characters, so long texts are not punished for length, and costs at
// most 0.4. With 10000 characters, 10 pieces of garbage and a quality of 0.9 the result is 0.9 -
// 0.1 · 10 / 5 = 0.7.
double cleanlinessOf(const CorpusEntry &e)
{
    const double units = std::max(double(e.chars) / 2000.0, 1.0);
    return std::max(e.quality - std::min(0.1 * double(e.garbage) / units, 0.4), 0.0);
}

// Entries above 120000 characters lose 15 % of their score; exactly 120000 still keeps the full
// factor.
double volumeFactorOf(const CorpusEntry &e)
{
    return e.chars > 120000 ? 0.85 : 1.0;
}

ScoringBase scoringBase(CorpusPtr corpus, const QList<QString> &kindWords, const QString &kssText)
{
    using namespace izborimpl;
    ScoringBase base;
    base.corpus = std::move(corpus);
    const OrderKind kind = orderKind(kindWords);
    const QSet<QString> kss = kssText.isEmpty() ? QSet<QString>() : kssRoots(kssText);
    base.fixed.reserve(base.corpus->variants.size());
    // The loop reads base.corpus because the parameter has been moved from. Each entry appends
    // exactly one element, which keeps the two lists parallel for the indexing in scoreVariants.
    for (const CorpusEntry &e : base.corpus->variants) {
        base.fixed.append(ScoringBase::Fixed{kindScoreOf(e, kind), completenessOf(e),
                                             cleanlinessOf(e), kssScoreOf(e, kss), volumeFactorOf(e)});
    }
    return base;
}

QList<VariantScore> scoreVariants(const ScoringBase &base, const QSet<QString> &whole,
                                  const QSet<QString> &title, const QList<QSet<QString>> &subPoints)
{
    using namespace izborimpl;
    const Weighted wholeW(*base.corpus, whole);
    const Weighted titleW(*base.corpus, title);
    QList<VariantScore> rows;
    for (qsizetype i = 0; i < base.corpus->variants.size(); ++i) {
        const CorpusEntry &e = base.corpus->variants.at(i);
        const ScoringBase::Fixed &fx = base.fixed.at(i);
        // This share is unweighted and looks at the whole file's roots, whereas the heading share
        // below favours rare roots.
        const double f = whole.isEmpty() ? 0.0 : double(countIn(whole, e.fileRoots)) / double(whole.size());
        const double h = wholeW.share(e.headingRoots);
        // An entry is dropped only when both shares are low, so a strong heading match saves it in
        // a file with little else on the theme. An empty whole set makes both shares 0 and drops
        // every entry.
        if (f < 0.08 && h < 0.2)
            continue;
        VariantScore s;
        s.entry = &e;
        s.wordScore = wholeW.share(e.textRoots);
        s.titleScore = titleW.share(e.titleRoots);
        s.subPointScore = subPoints.isEmpty() ? h : subPointScoreOf(e, subPoints);
        s.kindScore = fx.kind;
        s.completeness = fx.completeness;
        s.cleanliness = fx.cleanliness;
        s.kssScore = fx.kss;
        const double sum = 25 * s.wordScore + 15 * s.titleScore + 15 * s.subPointScore
                           + 15 * s.kindScore + 10 * s.completeness + 10 * s.cleanliness
                           + 10 * s.kssScore;
        // The theme match scales the sum between 75 % and 100 %. A sum of 78.5 with a best share
        // of 0.6 becomes 0.9 · 78.5 = 70.65; the bonus for an own entry is added after the
        // factors, giving 72.65.
        s.total = (0.75 + 0.25 * std::max(f, h)) * sum * fx.volume + (e.own ? 2.0 : 0.0);
        rows.append(s);
    }
    // Equal totals keep the corpus order, so repeated runs over the same corpus list them alike.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const VariantScore &a, const VariantScore &b) { return a.total > b.total; });
    return rows;
}

QString selectionRow(const VariantLabel &label, int rank, const VariantScore &s)
{
    const CorpusEntry &e = *s.entry;
    // The label function is optional; calling an empty std::function would throw.
    const QString id = label ? label(e.root, e.relPath, e.number) : QString();
    const auto two = [](double v) { return QString::number(v, 'f', 2); };
    const QStringList cells = {
        QString::number(rank),
        QString::number(s.total, 'f', 0),
        QStringLiteral("`") + e.relPath + QStringLiteral("` #") + QString::number(e.number)
            + (id.isEmpty() ? QString() : QStringLiteral(" · ") + id) + QStringLiteral(" – ")
            + e.title.left(60),
        e.meta.value(QStringLiteral("вид")).left(30) + QStringLiteral(" / ")
            + e.meta.value(QStringLiteral("poruchka")).left(40),
        e.meta.value(QStringLiteral("формат")).left(14),
        bgnum::fixed(e.chars, 0),
        QString::number(e.images),
        two(s.wordScore), two(s.titleScore), two(s.subPointScore), two(s.kindScore),
        two(s.completeness), two(s.cleanliness), two(s.kssScore)};
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString izberi(const QList<QString> &roots, const QList<Iziskvane> &requirements,
               const IzberiOptions &options, QString *error)
{
    using namespace izborimpl;
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    // Checked first, so that the corpus is not loaded when there is nothing to score.
    if (requirements.isEmpty())
        return fail(QStringLiteral("Няма изисквания („# …“ в iziskvania.md или теми)."));
    CorpusPtr corpus = loadCorpus(roots, options.fileMasks);
    if (corpus->variants.isEmpty())
        return fail(QStringLiteral("Няма варианти в базата."));
    const ScoringBase base = scoringBase(corpus, options.kindWords, options.kssText);
    QStringList lines;
    lines << QStringLiteral("# Избор на варианти от базата – %1 %2")
                 .arg(bgnum::counted(corpus->variants.size(), QStringLiteral("вариант"), QStringLiteral("варианта")),
                      bgnum::noun(double(corpus->variants.size()), QStringLiteral("прегледан"),
                                  QStringLiteral("прегледани")))
          << QString()
          << QStringLiteral("Вид обект: ") + dash(QStringList(options.kindWords).join(u' '))
                 + QStringLiteral(" · КСС: ") + dash(options.kssSource)
          << QString() << legend() << QString();
    for (const Iziskvane &req : requirements)
        appendRequirement(&lines, base, req, options);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp::varianti
