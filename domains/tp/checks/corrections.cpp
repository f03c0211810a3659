/*
 * Turns the errors of a check into correction entries grouped by document, and renders those
 * groups as text. popravkiPoGlavi() loads the order's chapters once and drops the warnings. It
 * then adds to each error the text of its line, the other places of a repeated phrase and the
 * number of attempts so far. popravkiTekst() needs only the finished groups and can narrow them to
 * one document or a range of lines. Its item limit runs across all groups, not per group.
 */
#include "domains/tp/checks/corrections.h"
#include "core/bgcount.h"

#include "domains/tp/documents/reqcheck.h"
#include "domains/tp/checks/stylesources.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace popravki_detail {

// Bounds the list a single entry carries, so a very common phrase cannot flood the text.
constexpr int kMaxOccurrences = 60;

// The hash has no order of its own; the sorted ids decide the order in which occurrences are
// listed.
struct ChapterLines
{
    QStringList ids; // sorted
    QHash<QString, QStringList> lines;
};

// Without a store the result is empty, and entries are then made without line texts or
// occurrences.
ChapterLines readChapters(const OrderStore *store, const QString &orderId)
{
    ChapterLines out;
    if (!store)
        return out;
    for (const QString &id : store->documentIds(orderId)) {
        if (!TpChapterDocument::isChapterId(id) || store->version(orderId, id) < 1)
            continue;
        out.lines.insert(id, store->document(orderId, id).split(QLatin1Char('\n')));
        out.ids << id;
    }
    std::sort(out.ids.begin(), out.ids.end());
    return out;
}

// The phrase of a message "„…“ … (N пъти)"; empty when it has not both.
QString repeatedPhrase(const QString &message)
{
    // Takes the first phrase of 2 to 60 characters in quotes. "„съгласно графика“ се среща (7
    // пъти)" gives "съгласно графика"; without the "(7 пъти)" part the result is empty.
    static const QRegularExpression phrase(QStringLiteral("„([^“”\"]{2,60})[“”\"]"));
    static const QRegularExpression times(QStringLiteral("\\((\\d+) пъти\\)"));
    const QRegularExpressionMatch m = phrase.match(message);
    if (!m.hasMatch() || !times.match(message).hasMatch())
        return QString();
    return m.captured(1);
}

// Lists each line at most once, at the first place of the phrase, and leaves out the line the
// finding itself points to. The search is case-sensitive.
QStringList otherOccurrences(const ChapterLines &chapters, const QString &phrase,
                             const QString &doc, int line)
{
    QStringList out;
    for (const QString &id : chapters.ids) {
        // The const operator[] returns by value; binding it to a const reference keeps that list
        // alive for the loop.
        const QStringList &lines = chapters.lines[id];
        for (int n = 1; n <= lines.size(); ++n) {
            const qsizetype p = lines.at(n - 1).indexOf(phrase);
            if (p < 0 || (id == doc && n == line))
                continue;
            out << QStringLiteral("%1, ред %2: %3")
                       .arg(id, QString::number(n), redZaSpisak(lines.at(n - 1), int(p), 160));
            if (out.size() >= kMaxOccurrences)
                return out;
        }
    }
    return out;
}

Popravka entryOf(const CheckIssue &issue, const ChapterLines &chapters,
                 const QHash<QString, int> &attempts)
{
    Popravka p{issue.error, issue.doc, issue.line, issue.code, issue.message, {}, {}, 0};
    // The key is made from code, document and message. The line is not passed, so the count does
    // not hang on issue.line staying the same.
    p.opiti = attempts.value(greshkaKluch(issue.code, issue.doc, issue.message), 0);
    const auto lines = chapters.lines.constFind(issue.doc);
    // The line is 1-based, and the tests run in this order so that the list is touched only when
    // the document was found. Findings for the whole proposal, or past the end of the chapter,
    // keep an empty text.
    if (issue.line >= 1 && lines != chapters.lines.cend() && lines->size() >= issue.line)
        p.tekstNaReda = redZaSpisak(lines->at(issue.line - 1), -1, 300);
    const QString phrase = repeatedPhrase(issue.message);
    if (!phrase.isEmpty())
        p.drugiSreshtaniya = otherOccurrences(chapters, phrase, issue.doc, issue.line);
    return p;
}

QString entryText(const Popravka &p, bool inDocument)
{
    QString t = QStringLiteral("- %1[%2] %3")
                    .arg(inDocument ? QStringLiteral("ред %1 ").arg(p.line) : QString(), p.code,
                         p.message);
    // Marked as persistent from the second attempt on.
    if (p.opiti >= 2)
        t += QStringLiteral(" — УПОРИТА (остава след %1 опита)").arg(p.opiti);
    if (!p.tekstNaReda.isEmpty())
        t += QStringLiteral("\n    текстът на реда: ") + p.tekstNaReda;
    if (!p.drugiSreshtaniya.isEmpty()) {
        t += QStringLiteral("\n    всички други срещания (%1):\n      %2")
                 .arg(QString::number(p.drugiSreshtaniya.size()),
                      p.drugiSreshtaniya.join(QStringLiteral("\n      ")));
    }
    return t;
}

// One instance is shared by all groups of a text, which makes the limit apply to the whole of it.
struct Counters
{
    int printed = 0;
    int omitted = 0;
};

// The heading, the printed entries and an empty line of one group; nothing
// when no entry of it is counted.
QStringList groupLines(const PopravkiGlava &g, int maxItems, int fromLine, int toLine, Counters &c)
{
    QMap<QString, int> byCode;
    QStringList entries;
    int counted = 0;
    for (const Popravka &p : g.popravki) {
        if (fromLine >= 1 && (p.line < fromLine || p.line > toLine))
            continue;
        ++byCode[p.code];
        ++counted;
        // With a limit of 20, a first group of 15 is printed whole, and a second of 10 prints 5
        // and omits 5. Its heading still counts all 10.
        if (c.printed < maxItems) {
            entries << entryText(p, !g.doc.isEmpty());
            ++c.printed;
        } else {
            ++c.omitted;
        }
    }
    if (counted == 0)
        return {};
    QStringList codes;
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        codes << QStringLiteral("%1 × %2").arg(it.key()).arg(it.value());
    QStringList out{QStringLiteral("## %1 — %2 (%3)")
                        .arg(g.doc.isEmpty() ? QStringLiteral("Общи за ТП") : g.doc,
                             bgnum::counted(counted, QStringLiteral("грешка"), QStringLiteral("грешки")), codes.join(QStringLiteral(", ")))};
    out += entries;
    out << QString();
    return out;
}

} // namespace popravki_detail

QList<PopravkiGlava> popravkiPoGlavi(const OrderStore *store, const QString &orderId,
                                     const QList<CheckIssue> &issues,
                                     const QHash<QString, int> &attempts)
{
    namespace d = popravki_detail;
    const d::ChapterLines chapters = d::readChapters(store, orderId);
    // The map sorts the groups by document id. Errors without a document are kept apart so that
    // they can follow last.
    QMap<QString, PopravkiGlava> byDoc;
    PopravkiGlava whole;
    for (const CheckIssue &issue : issues) {
        if (!issue.error)
            continue;
        PopravkiGlava &g = issue.doc.isEmpty() ? whole : byDoc[issue.doc];
        g.doc = issue.doc;
        g.popravki << d::entryOf(issue, chapters, attempts);
    }
    QList<PopravkiGlava> out = byDoc.values();
    if (!whole.popravki.isEmpty())
        out << whole;
    for (PopravkiGlava &g : out) {
        std::stable_sort(g.popravki.begin(), g.popravki.end(),
                         [](const Popravka &a, const Popravka &b) { return a.line < b.line; });
    }
    return out;
}

// An empty doc takes every group. The result is empty when no entry fits the document and the
// range.
QString popravkiTekst(const QList<PopravkiGlava> &glavi, const QString &doc, int maxItems,
                      int fromLine, int toLine)
{
    namespace d = popravki_detail;
    d::Counters c;
    QStringList lines;
    for (const PopravkiGlava &g : glavi) {
        if (!doc.isEmpty() && g.doc != doc)
            continue;
        lines += d::groupLines(g, maxItems, fromLine, toLine, c);
    }
    // Counts only entries that passed both filters and were cut by the limit.
    if (c.omitted > 0)
        lines << QStringLiteral("… и още %1 — в документи/тп/popravki.md (read_order_file).").arg(c.omitted);
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace tp
