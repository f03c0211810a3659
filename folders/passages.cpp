/*
 * Finds where a query's terms occur in a document and cuts short passages around them. Query and
 * parts go through the same fold(), so findHits can use plain substring search; pickExcerpts then
 * makes a window around each hit, keeps the best ones and maps them back to raw text. Folded and
 * raw positions may differ, and FoldedPart::map is the bridge between them. pickExcerpts relies on
 * hits sorted as findHits returns them, and on the same folded parts they were found in.
 */
#include "folders/passages.h"

#include "folders/delo.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>

namespace delo {

namespace {

// The quoted forms come before \S+, which would otherwise take the opening quote with the first
// word and split the phrase at its blanks.
const QRegularExpression &termPattern()
{
    static const QRegularExpression re(
        QStringLiteral("\"([^\"]+)\"|[„“]([^„“”\"]+)[“”\"]|(\\S+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Group 1 is filled for a page mark and group 2 for a sheet header. The multiline option lets ^
// and $ match at any line, so a header in the middle of a part is found.
const QRegularExpression &markPattern()
{
    static const QRegularExpression re(
        QStringLiteral("--- стр\\. (\\d+) ---|^## Лист: (.+) \\(\\d+ реда\\)$"),
        QRegularExpression::MultilineOption);
    return re;
}

// The same page mark as in markPattern; if only one of them changes, marks stay inside the
// passages or places lose their labels.
const QRegularExpression &pageMarkPattern()
{
    static const QRegularExpression re(QStringLiteral("--- стр\\. \\d+ ---"));
    return re;
}

bool isWordUnit(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    return c.isLetterOrNumber();
}

// Number of different terms among the hits from index i on that lie in the
// same part before end.
int termsInWindow(const QList<Hit> &hits, qsizetype i, int end)
{
    QVarLengthArray<int, kMaxTerms> seen;
    const int part = hits.at(i).part;
    // Hits are sorted by part and position, so the first one outside the window ends the count.
    for (qsizetype j = i; j < hits.size() && hits.at(j).part == part && hits.at(j).pos < end; ++j) {
        if (!seen.contains(hits.at(j).term))
            seen.append(hits.at(j).term);
    }
    return int(seen.size());
}

QList<Window> makeWindows(const QList<FoldedPart> &folded, const QList<Hit> &hits, int before,
                          int after)
{
    QList<Window> windows;
    windows.reserve(hits.size());
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const Hit &h = hits.at(i);
        Window w;
        w.hit = int(i);
        // The sum is made in qsizetype so that a large `after` cannot overflow int. The end is
        // exclusive: a hit at 100 of length 5 with before 80 and after 200 gives 20 to 305, if the
        // part is that long.
        w.end = int(std::min<qsizetype>(qsizetype(h.pos) + h.length + after,
                                        folded.at(h.part).text.size()));
        // Counts from this hit forward only. Terms in the stretch before it do not add to the
        // score; they have windows of their own.
        w.terms = termsInWindow(hits, i, w.end);
        w.start = std::max(0, h.pos - before);
        windows.append(w);
    }
    return windows;
}

// The windows with the most different terms that do not overlap, at most
// `most`, in reading order.
QList<Window> takeWindows(QList<Window> windows, const QList<Hit> &hits, int most)
{
    // Stable, so among windows with equally many terms the one earlier in the document is chosen
    // first.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Window &a, const Window &b) { return a.terms > b.terms; });
    QList<Window> taken;
    for (const Window &w : windows) {
        if (taken.size() >= most)
            break;
        const int part = hits.at(w.hit).part;
        // Ends are exclusive, so a window ending at 305 and one starting at 305 do not overlap;
        // windows in different parts never do.
        const bool overlaps = std::any_of(taken.cbegin(), taken.cend(), [&](const Window &t) {
            return hits.at(t.hit).part == part && w.start < t.end && t.start < w.end;
        });
        if (!overlaps)
            taken.append(w);
    }
    std::sort(taken.begin(), taken.end(), [&](const Window &a, const Window &b) {
        const int pa = hits.at(a.hit).part;
        const int pb = hits.at(b.hit).part;
        return pa != pb ? pa < pb : a.start < b.start;
    });
    return taken;
}

} // namespace

QStringList queryTerms(const QString &query)
{
    static const QString trailing = QStringLiteral(".,;:!?()");
    QStringList terms;
    QRegularExpressionMatchIterator it =
        termPattern().globalMatch(query.normalized(QString::NormalizationForm_C));
    // The limit counts the terms kept, so duplicates and single characters do not use up a place.
    while (it.hasNext() && terms.size() < kMaxTerms) {
        const QRegularExpressionMatch m = it.next();
        QString term = !m.captured(1).isEmpty()   ? m.captured(1)
                       : !m.captured(2).isEmpty() ? m.captured(2)
                                                  : m.captured(3);
        term = fold(term).trimmed();
        // Loops to take off whole runs, so "край?!" becomes "край".
        while (!term.isEmpty() && trailing.contains(term.back()))
            term.chop(1);
        // Compared after folding and trimming, so "акт" and "акт," give one term.
        if (term.size() >= 2 && !terms.contains(term))
            terms.append(term);
    }
    return terms;
}

QList<FoldedPart> foldParts(const QStringList &parts)
{
    QList<FoldedPart> out;
    out.reserve(parts.size());
    for (const QString &raw : parts) {
        FoldedPart f;
        f.text = fold(raw, &f.map);
        out.append(std::move(f));
    }
    return out;
}

QList<Hit> findHits(const QList<FoldedPart> &parts, const QStringList &terms, QList<int> *counts)
{
    // Gives each term a zero, so (*counts)[t] below is in range and terms without a hit report 0.
    counts->fill(0, terms.size());
    QList<Hit> hits;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const QString &text = parts.at(p).text;
        for (qsizetype t = 0; t < terms.size(); ++t) {
            const QString &term = terms.at(t);
            // Only a term that begins with a letter or digit is held to a word start; one such as
            // "§5" may match anywhere.
            const bool wordStart = !term.isEmpty() && isWordUnit(term.front());
            // An empty term would match everywhere with a step of 0 and never end, hence the
            // guard.
            for (qsizetype i = text.indexOf(term); i >= 0 && !term.isEmpty();
                 i = text.indexOf(term, i + term.size())) {
                // "договор" is skipped inside "преддоговор" but counted in "договори", as only the
                // beginning of the word is checked.
                if (wordStart && i > 0 && isWordUnit(text.at(i - 1)))
                    continue;
                ++(*counts)[t];
                // Counting goes on when the store is full. Parts are searched in order, so hits
                // found after that add to the counts but give no passage.
                if (hits.size() < kMaxStoredHits)
                    hits.append(Hit{int(t), int(p), int(i), int(term.size())});
            }
        }
    }
    // Within a part the hits come grouped by term; termsInWindow needs them by position.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return a.part != b.part ? a.part < b.part : a.pos < b.pos;
    });
    return hits;
}

QList<PartMark> partMarks(const QStringList &parts)
{
    QList<PartMark> marks;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        QRegularExpressionMatchIterator it = markPattern().globalMatch(parts.at(p));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString label = !m.captured(1).isEmpty()
                                      ? QStringLiteral("стр. %1").arg(m.captured(1))
                                      : QStringLiteral("лист „%1“").arg(m.captured(2));
            // The position is a raw one, to be compared with Excerpt::pos and not with the folded
            // Hit::pos.
            marks.append(PartMark{int(p), int(m.capturedStart(0)), label});
        }
    }
    return marks;
}

QList<Excerpt> pickExcerpts(const QStringList &parts, const QList<FoldedPart> &folded,
                            const QList<Hit> &hits, int before, int after, int most)
{
    const QList<Window> taken = takeWindows(makeWindows(folded, hits, before, after), hits, most);
    QList<Excerpt> out;
    for (const Window &w : taken) {
        const Hit &h = hits.at(w.hit);
        const FoldedPart &f = folded.at(h.part);
        // A part without a map has no raw position to look up, and at() below would be out of
        // range.
        if (f.map.isEmpty())
            continue;
        const int a = f.map.at(w.start);
        // w.end is exclusive, so the last unit is at w.end - 1; that makes b inclusive and the
        // length b - a + 1.
        const int b = f.map.at(w.end - 1);
        QString passage = parts.at(h.part).mid(a, b - a + 1);
        // Marks go before simplified(), which then closes the gaps they leave.
        passage.remove(pageMarkPattern());
        passage = passage.simplified();
        if (w.start > 0)
            passage.prepend(QStringLiteral("…"));
        if (w.end < f.text.size())
            passage.append(QStringLiteral("…"));
        out.append(Excerpt{h.part, f.map.at(h.pos), passage});
    }
    return out;
}

QString placeLabel(const QList<PartMark> &marks, int part, int pos, int partCount)
{
    QString label;
    // Needs the marks in the order partMarks gives them. The last mark at or before the place
    // wins, even one from an earlier part, since a page or sheet can run on into the next part.
    for (const PartMark &m : marks) {
        if (m.part > part || (m.part == part && m.pos > pos))
            break;
        label = m.label;
    }
    if (partCount >= 2) {
        if (!label.isEmpty())
            label += QStringLiteral(", ");
        label += QStringLiteral("част %1").arg(part + 1);
    }
    return label;
}

} // namespace delo
