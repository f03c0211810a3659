#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Find-and-replace edits of a chapter by excerpts the model copied from it.
// A copy that is not exact is still found: other spacing, quotes, dashes
// and the like through a loose form of the excerpt, a letter or two wrong in
// a word or a short word dropped through a near search over word tokens.
// Numbers never differ, an ambiguous place is never chosen, and a call
// applies all its edits or none.
namespace tp {

// One edit: the excerpt to find, its replacement, and whether every
// occurrence is replaced ("old", "new", "all" of the editing tool).
struct Edit
{
    QString oldText;
    QString newText;
    bool all = false;
};

// One word of a text: its normalised form (lower case, Latin look-alikes
// inside a Cyrillic word made Cyrillic), the characters as written, and its
// offsets in UTF-16 units (end exclusive).
struct EditToken
{
    QString norm;
    QString written;
    int start = 0;
    int end = 0;
};

// What the near search found: the number of equally good places, the one
// place (when there is exactly one) with its differences in text order, and
// a hint on where a partial match broke off.
struct NearMatch
{
    int count = 0;
    int start = 0;
    int end = 0;
    QStringList differences;
    QString hint;
};

// Applies the edits one after another. On success returns the text ("\n"
// line ends only) and writes the number of replaced places to `count`; notes
// on places found only by the near search go to `notes`. On failure returns a
// null string with the message in `error`; `count` is left unwritten and the
// notes of earlier edits stay.
[[nodiscard]] QString applyEdits(const QString &text, const QList<Edit> &edits, QString *error,
                                 int *count, QList<QString> *notes);

// The single near place of an excerpt in a text, or how many there are.
NearMatch nearMatch(const QString &text, const QString &excerpt);

// The word tokens of a text; ⟦…⟧ markers are skipped.
QList<EditToken> editTokens(const QString &text);

// 0 for equal tokens, 1 for a tolerated misspelling, 1000 otherwise.
int tokenCost(const QString &a, const QString &b);

// Whether `s` holds `c`, with every double quote alike and every dash alike.
bool containsLoose(const QString &s, QChar c);

// The lower-cased words of three or more letters or digits.
QSet<QString> wordSet(const QString &text);

// The 1-based line that holds the offset.
int lineAt(const QString &text, int offset);

// The text with its white space simplified, cut to 70 characters and "…".
QString shortExcerpt(const QString &text);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::Edit, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::EditToken, Q_RELOCATABLE_TYPE);
