#pragma once
#include <QList>
#include <QString>

// Full-text search over the PIPSMR books: the whole query as a phrase first,
// then its word stems all within one unit (an article, or a section's text
// before its first article). Case, Latin look-alikes of Cyrillic letters and
// the kind of double quotes do not matter. There is no index: every search
// scans the books, whose folded unit texts are kept per book.
namespace pipsmr {

struct Hit
{
    QString book;  // book code
    QString label; // «чл. 12» or «р5»
    QString title; // title of the section that holds the unit
    QString line;  // the unit's best line as stored, shortened to 600 characters
};

// Lower case, Latin look-alikes as Cyrillic letters, „ and “ as straight
// quotes, white space simplified.
QString normalize(const QString &text);

// The search terms of a query: its words of 3 characters or more without
// punctuation, each without one suffix.
QStringList searchTerms(const QString &query);

// Hits best first, at most max of them, in one book (a code) or in all
// (empty); *total the number found before the cut.
QList<Hit> search(const QString &query, const QString &book, int max, int *total = nullptr);

} // namespace pipsmr
