/*
 * Searches the books by scanning folded text: the query and the unit texts pass through the same
 * normalize, so plain substring tests are enough. search takes each book's folded units from a
 * store, keeps those with the whole phrase or enough of the word stems, picks the best line of
 * each and sorts by score. As soon as one unit holds the phrase, matches by words alone no longer
 * count. The store's mutex is held for lookup and insertion but not while a book is folded.
 */
#include "domains/akt/rulesearch.h"
#include "domains/akt/rulebookcache.h"

#include <QRegularExpression>

#include <algorithm>

namespace pipsmr {

namespace {

// The letters folded after lower-casing: Latin look-alikes and ѝ.
struct Folding
{
    // The keys are lower case because normalize looks letters up after toLower. Query and text are
    // both folded, so „cm“ typed in Latin letters meets „см“ in the book.
    QHash<char16_t, char16_t> map{{u'a', u'а'}, {u'b', u'в'}, {u'c', u'с'}, {u'e', u'е'}, {u'h', u'н'},
                                  {u'k', u'к'}, {u'm', u'м'}, {u'o', u'о'}, {u'p', u'р'}, {u't', u'т'},
                                  {u'x', u'х'}, {u'y', u'у'}, {u'ѝ', u'и'}};
    // searchTerms takes the first ending that fits, so a longer one must stand before its own
    // tail: „ите“ before „те“ before „е“.
    QStringList suffixes{QStringLiteral("ността"), QStringLiteral("ите"), QStringLiteral("ата"),
                         QStringLiteral("ото"),    QStringLiteral("ият"), QStringLiteral("ия"),
                         QStringLiteral("ът"),     QStringLiteral("та"),  QStringLiteral("то"),
                         QStringLiteral("те"),     QStringLiteral("ят"),  QStringLiteral("а"),
                         QStringLiteral("я"),      QStringLiteral("и"),   QStringLiteral("о"),
                         QStringLiteral("е"),      QStringLiteral("ъ")};
};

const Folding &folding()
{
    static const Folding f;
    return f;
}

struct Candidate
{
    Hit hit;
    // The unit holds the whole query; one such candidate is enough to remove those without it.
    bool phrase = false;
    qint32 score = 0;
};

// Counts overlapping places too, since the search resumes one character further: „ана“ occurs
// twice in „анана“.
int occurrences(const QString &text, const QString &term)
{
    int n = 0;
    for (qsizetype at = text.indexOf(term); at >= 0; at = text.indexOf(term, at + 1))
        ++n;
    return n;
}

// The units of a book and their folded texts, made once per book.
detail::FoldedUnits foldedUnits(const Book &book)
{
    detail::Store &s = detail::store();
    {
        // Released before the slow folding below. Two threads may then fold the same book, and the
        // later insert replaces an equal entry. The result is returned by value, so it stays
        // usable after the lock is gone.
        QMutexLocker lock(&s.mutex);
        const auto it = s.folded.constFind(book.code);
        if (it != s.folded.constEnd())
            return *it;
    }
    detail::FoldedUnits folded;
    folded.units = units(book);
    folded.texts.reserve(folded.units.size());
    // Lines are joined by a space so that a phrase running over a line end is found.
    for (const Unit &u : std::as_const(folded.units))
        folded.texts << normalize(u.lines.join(u' '));
    QMutexLocker lock(&s.mutex);
    return *s.folded.insert(book.code, folded);
}

} // namespace

QString normalize(const QString &text)
{
    const QHash<char16_t, char16_t> &map = folding().map;
    // Composed letters, so that a letter the recognised text holds as a base
    // and a combining mark (и and a breve) is found by the letter as typed.
    QString t = text.normalized(QString::NormalizationForm_C).toLower();
    for (QChar &c : t) {
        const auto it = map.constFind(c.unicode());
        if (it != map.constEnd())
            c = QChar(*it);
        else if (c == QChar(0x201E) || c == QChar(0x201C))
            c = u'"';
    }
    // Line feeds and runs of spaces must become single spaces, because phrases are compared as
    // substrings and searchTerms splits at a space.
    return t.simplified();
}

QStringList searchTerms(const QString &query)
{
    const QStringList &suffixes = folding().suffixes;
    const QString phrase = normalize(query).remove(u'"');
    QStringList terms;
    for (const QString &part : phrase.split(u' ', Qt::SkipEmptyParts)) {
        QString word = part;
        static const QRegularExpression punctuation(QStringLiteral("[,.;:!?()]"));
        word.remove(punctuation);
        // Measured after the punctuation is gone, so „чл.“ counts as two characters and is
        // dropped.
        if (word.size() < 3)
            continue;
        for (const QString &suffix : suffixes) {
            // At least four characters must remain: „мазилка“ becomes „мазилк“, while „вода“ stays
            // whole. When a long ending would leave too little, a shorter one is still tried:
            // „водата“ cannot lose „ата“ but loses „та“.
            if (word.endsWith(suffix) && word.size() - suffix.size() > 3) {
                word.chop(suffix.size());
                break;
            }
        }
        terms << word;
    }
    return terms;
}

QList<Hit> search(const QString &query, const QString &book, int max, int *total)
{
    const QString phrase = normalize(query).remove(u'"');
    const QStringList terms = searchTerms(query);
    const int n = int(terms.size());
    QList<Candidate> found;
    bool anyPhrase = false;
    for (const Book &b : books()) {
        if (!book.isEmpty() && b.code != book)
            continue;
        const detail::FoldedUnits folded = foldedUnits(b);
        const QList<Unit> &all = folded.units;
        QList<Section> secs;
        for (int i = 0; i < all.size() && i < folded.texts.size(); ++i) {
            const QString &text = folded.texts.at(i);
            const bool hasPhrase = !phrase.isEmpty() && text.contains(phrase);
            if (anyPhrase && !hasPhrase)
                continue; // would be dropped by the phrase rule anyway
            int present = 0;
            for (const QString &t : terms) {
                if (text.contains(t))
                    ++present;
            }
            // Without the phrase all terms are needed, but from three terms on one may be missing:
            // three of four are enough, one of two is not. The test n > 0 keeps a query without
            // terms from matching every unit.
            if (!hasPhrase && !(n > 0 && present == n) && !(n >= 3 && present == n - 1))
                continue;
            const Unit &u = all.at(i);
            // Starts below zero so that the first line is taken even when none scores, as with a
            // phrase split over two lines. Equal scores keep the earlier line.
            int best = -1;
            QString bestLine;
            for (const QString &line : u.lines) {
                const QString f = normalize(line);
                int score = !phrase.isEmpty() && f.contains(phrase) ? 100 : 0;
                for (const QString &t : terms)
                    score += occurrences(f, t);
                if (score > best) {
                    best = score;
                    bestLine = line;
                }
            }
            // Read only once the book has a match.
            if (secs.isEmpty())
                secs = sections(b);
            Candidate c;
            c.hit = Hit{b.code, u.label, u.section >= 1 && u.section <= secs.size() ? secs.at(u.section - 1).title : QString(),
                        shorten(bestLine, 600)};
            c.phrase = hasPhrase;
            // The 1000 lifts units with all the terms over those that lack one; the best line
            // decides among the rest. A line with the phrase and two terms scores 102, its unit
            // 1102.
            c.score = qMax(best, 0) + (present == n ? 1000 : 0);
            if (hasPhrase)
                anyPhrase = true;
            found << c;
        }
    }
    // The skip in the loop covers only units after the first phrase match; those gathered earlier
    // go here, before total is counted.
    if (anyPhrase)
        found.removeIf([](const Candidate &c) { return !c.phrase; });
    if (total)
        *total = int(found.size());
    // The stable sort leaves equal scores in book and unit order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    QList<Hit> out;
    for (int i = 0; i < found.size() && i < max; ++i)
        out << found.at(i).hit;
    return out;
}

} // namespace pipsmr
