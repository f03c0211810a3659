// The near search of an excerpt: word tokens of the excerpt aligned against
// the chapter's tokens in a narrow band around the places its rarest long
// words occur, tolerating a budget of misspelt words and dropped or added
// short words.
#include "domains/tp/chapters/excerptedits.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace tp {

namespace excerptnear_detail {

constexpr int impossible = 1000;

bool isWordUnit(const QString &text, qsizetype i, qsizetype &length)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        length = 2;
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, text.at(i + 1)));
    }
    length = 1;
    return c.isLetterOrNumber();
}

// Lower case; inside a word that mixes Cyrillic with Latin letters, the Latin
// look-alikes become their Cyrillic partners.
QString normalisedToken(const QString &written)
{
    static const QString latin = QStringLiteral("abcehkmoptxy");
    static const QString cyrillic = QStringLiteral("авсенкмортху");
    QString lower = written.toLower();
    bool hasCyrillic = false;
    bool hasLatin = false;
    for (const QChar c : std::as_const(lower)) {
        hasCyrillic = hasCyrillic || (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF);
        hasLatin = hasLatin || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    }
    if (!hasCyrillic || !hasLatin)
        return lower;
    for (QChar &c : lower) {
        const qsizetype k = latin.indexOf(c);
        if (k >= 0)
            c = cyrillic.at(k);
    }
    return lower;
}

bool hasDecimalDigit(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit(); });
}

// Levenshtein distance up to `t`; more than `t` once a whole row exceeds it.
int boundedDistance(const QString &a, const QString &b, int t)
{
    std::vector<int> previous(size_t(b.size()) + 1);
    std::vector<int> current(previous.size());
    for (size_t k = 0; k < previous.size(); ++k)
        previous[k] = int(k);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        int rowMin = current[0];
        for (qsizetype k = 1; k <= b.size(); ++k) {
            const int substitution = previous[size_t(k - 1)] + (a.at(i - 1) == b.at(k - 1) ? 0 : 1);
            current[size_t(k)] = std::min({previous[size_t(k)] + 1, current[size_t(k - 1)] + 1,
                                           substitution});
            rowMin = std::min(rowMin, current[size_t(k)]);
        }
        if (rowMin > t)
            return t + 1;
        std::swap(previous, current);
    }
    return previous.back();
}

// Only short words without digits may be dropped or added.
int skipCost(const EditToken &token)
{
    return token.norm.size() <= 3 && !hasDecimalDigit(token.norm) ? 1 : impossible;
}

// How an alignment reached a cell: matching a pair of tokens (or starting),
// passing an excerpt token the chapter lacks, or passing an extra chapter
// token.
enum Step { Matched = 0, ExcerptMissing = 1, ChapterExtra = 2, StepKinds = 3 };

struct Cell
{
    int cost = impossible;
    int begin = 0;
    int from = Matched; // the step kind of the cell this one was reached from
};

struct Candidate
{
    int cost = 0;
    int begin = 0;
    int end = 0;
    QStringList differences;
};

// The alignment of the excerpt tokens against the chapter tokens in a band
// of 2K+3 diagonals around chapter token `s`. Each cell is kept once per
// step kind, so that an excerpt token passed right beside an extra chapter
// token (one short word put for another, which the token cost forbids) is
// never an alignment.
struct Band
{
    const QList<EditToken> &x;
    const QList<EditToken> &c;
    int budget;
    int s;
    int width = 2 * budget + 3;
    std::vector<Cell> cells = std::vector<Cell>(size_t((x.size() + 1) * width * StepKinds));

    Cell &at(int j, int k, int step) { return cells[size_t((j * width + k) * StepKinds + step)]; }
    int position(int j, int k) const { return s + j + k - (budget + 1); }
    bool valid(int j, int k) const
    {
        const int p = position(j, k);
        return p >= 0 && p <= c.size();
    }
    // The cheapest of the allowed kinds of a cell, the first on ties.
    int cheapest(int j, int k, std::initializer_list<int> kinds)
    {
        int best = -1;
        for (const int kind : kinds) {
            if (at(j, k, kind).cost <= 999 && (best < 0 || at(j, k, kind).cost < at(j, k, best).cost))
                best = kind;
        }
        return best;
    }

    bool fillRow(int j);
    bool run(Candidate &out);
    QStringList differences(int j, int k, int step);
};

// Fills row j; false when no cell of it is within the budget, so that no
// later row can be either.
bool Band::fillRow(int j)
{
    bool live = false;
    auto reach = [&](Cell &cell, int j0, int k0, int kind, int cost) {
        const Cell &prior = at(j0, k0, kind);
        const int sum = prior.cost + cost;
        if (sum <= budget && sum < cell.cost) {
            cell = Cell{sum, prior.begin, kind};
            live = true;
        }
    };
    for (int k = 0; k < width; ++k) {
        if (!valid(j, k))
            continue;
        const int p = position(j, k);
        int kind = p >= 1 ? cheapest(j - 1, k, {Matched, ExcerptMissing, ChapterExtra}) : -1;
        if (kind >= 0)
            reach(at(j, k, Matched), j - 1, k, kind, tokenCost(x.at(j - 1).norm, c.at(p - 1).norm));
        kind = k < width - 1 ? cheapest(j - 1, k + 1, {Matched, ExcerptMissing}) : -1;
        if (kind >= 0)
            reach(at(j, k, ExcerptMissing), j - 1, k + 1, kind, skipCost(x.at(j - 1)));
        kind = k >= 1 && p >= 1 ? cheapest(j, k - 1, {Matched, ChapterExtra}) : -1;
        if (kind >= 0)
            reach(at(j, k, ChapterExtra), j, k - 1, kind, skipCost(c.at(p - 1)));
    }
    return live;
}

QStringList Band::differences(int j, int k, int step)
{
    QStringList out;
    while (j > 0) {
        const int p = position(j, k);
        const int from = at(j, k, step).from;
        if (step == Matched) {
            if (x.at(j - 1).norm != c.at(p - 1).norm)
                out.prepend(QStringLiteral("„%1“ → в главата „%2“")
                                .arg(x.at(j - 1).written, c.at(p - 1).written));
            --j;
        } else if (step == ExcerptMissing) {
            out.prepend(QStringLiteral("„%1“ го няма в главата").arg(x.at(j - 1).written));
            --j;
            ++k;
        } else {
            out.prepend(QStringLiteral("в главата има и „%1“").arg(c.at(p - 1).written));
            --k;
        }
        step = from;
    }
    return out;
}

bool Band::run(Candidate &out)
{
    const int n = int(x.size());
    for (int k = 0; k < width; ++k) {
        if (valid(0, k))
            at(0, k, Matched) = Cell{0, position(0, k), Matched};
    }
    for (int j = 1; j <= n; ++j) {
        if (!fillRow(j))
            return false;
    }
    int bestK = -1;
    int bestKind = -1;
    for (int k = 0; k < width; ++k) {
        const int p = position(n, k);
        const int kind = p >= 1 && p <= c.size() ? cheapest(n, k, {Matched, ExcerptMissing, ChapterExtra}) : -1;
        if (kind >= 0 && (bestK < 0 || at(n, k, kind).cost < at(n, bestK, bestKind).cost)) {
            bestK = k;
            bestKind = kind;
        }
    }
    if (bestK < 0 || at(n, bestK, bestKind).begin >= position(n, bestK))
        return false;
    const Cell &end = at(n, bestK, bestKind);
    out = Candidate{end.cost, end.begin, position(n, bestK), differences(n, bestK, bestKind)};
    return true;
}

// The anchors: excerpt tokens of four or more characters that the chapter
// holds, rarest first, then longest, then in excerpt order; three at most.
QList<int> anchorsOf(const QList<EditToken> &x, const QHash<QString, QList<int>> &index)
{
    QList<int> anchors;
    for (int a = 0; a < x.size(); ++a) {
        if (x.at(a).norm.size() >= 4 && index.contains(x.at(a).norm))
            anchors.append(a);
    }
    std::stable_sort(anchors.begin(), anchors.end(), [&](int l, int r) {
        const qsizetype ol = index.value(x.at(l).norm).size();
        const qsizetype orr = index.value(x.at(r).norm).size();
        if (ol != orr)
            return ol < orr;
        return x.at(l).norm.size() > x.at(r).norm.size();
    });
    return anchors.mid(0, 3);
}

struct Search
{
    const QString &text;
    const QList<EditToken> &x;
    const QList<EditToken> &c;
    int budget = 1;
    int bestPrefix = 0;
    int breakPoint = -1;
    QList<Candidate> candidates;

    void probePrefix(int s);
    void tryStart(int s);
    NearMatch result() const;
};

// How far the excerpt runs on from `s` with every token at most misspelt:
// the longest partial run makes the hint when nothing is found.
void Search::probePrefix(int s)
{
    if (s < 0)
        return;
    const int n = int(x.size());
    int passed = 0;
    while (passed < n && s + passed < c.size()
           && tokenCost(x.at(passed).norm, c.at(s + passed).norm) < impossible)
        ++passed;
    if (passed < n && passed > bestPrefix) {
        bestPrefix = passed;
        breakPoint = s + passed;
    }
}

void Search::tryStart(int s)
{
    probePrefix(s);
    Band band{x, c, budget, s};
    Candidate found;
    if (!band.run(found))
        return;
    for (const Candidate &earlier : std::as_const(candidates)) {
        if (earlier.begin == found.begin && earlier.end == found.end)
            return;
    }
    candidates.append(found);
}

NearMatch Search::result() const
{
    NearMatch out;
    if (candidates.isEmpty()) {
        if (bestPrefix >= 2 && breakPoint >= 0 && breakPoint < c.size()) {
            QStringList before;
            for (int k = std::max(0, bestPrefix - 4); k < bestPrefix; ++k)
                before << x.at(k).written;
            out.hint = QStringLiteral("Съвпада до „…%1“; след това в главата (ред %2) е „%3“, а в "
                                      "откъса — „%4“.")
                           .arg(before.join(QLatin1Char(' ')),
                                QString::number(lineAt(text, c.at(breakPoint).start)),
                                c.at(breakPoint).written, x.at(bestPrefix).written);
        }
        return out;
    }
    int lowest = impossible;
    for (const Candidate &k : candidates)
        lowest = std::min(lowest, k.cost);
    const Candidate *only = nullptr;
    for (const Candidate &k : candidates) {
        if (k.cost == lowest) {
            ++out.count;
            only = &k;
        }
    }
    if (out.count == 1) {
        out.start = c.at(only->begin).start;
        out.end = c.at(only->end - 1).end;
        out.differences = only->differences;
    }
    return out;
}

// Widens the single place over what the excerpt holds before its first
// word and after its last: heading hashes, markers, quotes, dashes and signs.
void widenPlace(const QString &text, const QString &excerpt, const QList<EditToken> &x,
                NearMatch &place)
{
    const QString lead = excerpt.left(x.first().start).trimmed();
    const QString tail = excerpt.mid(x.last().end).trimmed();
    if (!lead.isEmpty()) {
        const int old = place.start;
        const int lineStart = old > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), old - 1)) + 1 : 0;
        static const QRegularExpression hashes(QStringLiteral("^#{1,9}\\s+$"));
        if (lead.startsWith(QLatin1Char('#'))
            && hashes.match(text.mid(lineStart, old - lineStart)).hasMatch()) {
            place.start = lineStart;
        } else {
            int p = old;
            const bool leadHasMarker = lead.contains(QChar(0x27E6));
            while (p > lineStart) {
                const QChar ch = text.at(p - 1);
                if (ch.isSpace()) {
                    --p;
                } else if (ch == QChar(0x27E7) && leadHasMarker) {
                    const qsizetype open = text.lastIndexOf(QChar(0x27E6), p - 1);
                    if (open < lineStart)
                        break;
                    p = int(open);
                } else if (containsLoose(lead, ch)) {
                    --p;
                } else {
                    break;
                }
            }
            while (p < old && text.at(p).isSpace())
                ++p;
            place.start = p;
        }
    }
    if (!tail.isEmpty()) {
        while (place.end < text.size() && !text.at(place.end).isSpace()
               && containsLoose(tail, text.at(place.end)))
            ++place.end;
    }
}

} // namespace excerptnear_detail

QList<EditToken> editTokens(const QString &text)
{
    namespace d = excerptnear_detail;
    QList<EditToken> out;
    const QChar open(0x27E6);
    const QChar close(0x27E7);
    qsizetype i = 0;
    qsizetype length = 1;
    while (i < text.size()) {
        if (text.at(i) == open) {
            const qsizetype end = text.indexOf(close, i + 1);
            i = end >= 0 ? end + 1 : i + 1;
            continue;
        }
        if (!d::isWordUnit(text, i, length)) {
            i += length;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && d::isWordUnit(text, i, length))
            i += length;
        const QString written = text.mid(start, i - start);
        out.append(EditToken{d::normalisedToken(written), written, int(start), int(i)});
    }
    return out;
}

int tokenCost(const QString &a, const QString &b)
{
    namespace d = excerptnear_detail;
    if (a == b)
        return 0;
    if (d::hasDecimalDigit(a) || d::hasDecimalDigit(b))
        return d::impossible;
    const qsizetype m = std::min(a.size(), b.size());
    if (m <= 3)
        return d::impossible;
    const int t = m <= 6 ? 1 : 2;
    if (std::abs(a.size() - b.size()) > t)
        return d::impossible;
    return d::boundedDistance(a, b, t) <= t ? 1 : d::impossible;
}

NearMatch nearMatch(const QString &text, const QString &excerpt)
{
    namespace d = excerptnear_detail;
    const QList<EditToken> x = editTokens(excerpt);
    const int n = int(x.size());
    if (n < 3)
        return {};
    const QList<EditToken> c = editTokens(text);
    QHash<QString, QList<int>> index;
    for (int p = 0; p < c.size(); ++p)
        index[c.at(p).norm].append(p);
    d::Search search{text, x, c, n < 6 ? 1 : n <= 23 ? 2 : std::min(n / 8, 6), 0, -1, {}};
    QSet<int> tried;
    for (const int a : d::anchorsOf(x, index)) {
        const QList<int> positions = index.value(x.at(a).norm);
        for (qsizetype k = 0; k < positions.size() && k < 60; ++k) {
            const int s = positions.at(k) - a;
            if (tried.contains(s))
                continue;
            tried.insert(s);
            search.tryStart(s);
        }
    }
    NearMatch out = search.result();
    if (out.count == 1)
        d::widenPlace(text, excerpt, x, out);
    return out;
}

} // namespace tp
