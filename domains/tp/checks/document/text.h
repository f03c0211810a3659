#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

// Text helpers that the checks of the whole-proposal check share.
namespace tp::p5 {

struct DocxTekst;

// At most this many compiled patterns are kept per thread; the least
// recently used one makes room for a new one.
inline constexpr int kIzraziVKesha = 1024;

// The expression for a pattern, compiled once per thread with Unicode
// character classes (Cyrillic letters are word characters), case-insensitive
// and multi-line when asked. An invalid pattern is logged and never matches.
[[nodiscard]] QRegularExpression izraz(const QString &pattern, bool ci = false,
                                       bool multiline = false);

// Every non-overlapping match of the expression, in text order.
[[nodiscard]] QList<QRegularExpressionMatch> vsichkiSavpadenia(const QRegularExpression &re,
                                                               const QString &text);

// Whether the pattern (single-line, case-insensitive when asked) matches
// anywhere in the text.
[[nodiscard]] bool imaSavpadenie(const QString &pattern, const QString &text, bool ci = false);

// The truth of the object's value under `key`: false for null, a missing
// key, false, 0, "" and []; true for any object, any other number (NaN
// included), string or array.
[[nodiscard]] bool istinno(const QJsonObject &obj, const char *key);

// The schedule's tasks ("zadachi"); empty when missing or not an array.
[[nodiscard]] QJsonArray zadachi(const QJsonObject &grafik);

// Indexes of the body's records ("word/document.xml") that are not
// table-of-contents entries, in record order.
[[nodiscard]] QList<int> abzaciNaTyaloto(const DocxTekst &docx);

// The whole file as UTF-8; empty when it cannot be opened.
[[nodiscard]] QString chetiTekst(const QString &path);

// The text cut after every line feed, each line keeping it; no empty last
// element.
[[nodiscard]] QStringList redove(const QString &text);

// The right Bulgarian ordinal for a number written in digits and the ending
// written after it ("21", "ви"): empty when the ending is right, otherwise
// the number, a hyphen and the right ending ("11-и").
[[nodiscard]] QString poredno(const QString &number, const QString &ending);

// The value rounded to two decimals as judged on the double's exact value,
// an exact half going to the even neighbour (2.675 → 2.67, 0.375 → 0.38).
[[nodiscard]] double pyRound2(double x);

// The excerpt a finding quotes: `width` characters either side of the match,
// trimmed, with "…" where the text goes on.
[[nodiscard]] QString izvadka(const QString &text, const QRegularExpressionMatch &match,
                              int width);

// Whether the clause before `pos` is negated ("не", "без", "няма", "вместо",
// "нито"; "не по-…" is no negation).
[[nodiscard]] bool otricanie(const QString &text, int pos);

// Whether the whole text matches the pattern (case-sensitive, nothing
// trimmed).
[[nodiscard]] bool savpadaTsyalo(const QString &pattern, const QString &text);

// The text with every pattern-special character and white space escaped.
[[nodiscard]] QString ekranirai(const QString &text);

// A pattern for the text that allows any spacing: "гр. Стара Загора" also
// matches "гр.Стара  Загора".
[[nodiscard]] QString gavkavIzraz(const QString &text);

// Every whole-word occurrence of a name in the text: as written or in
// capitals, with any spacing; a name of several words or with a full stop
// also with a small or capital first letter.
[[nodiscard]] QList<QRegularExpressionMatch> namiIme(const QString &name, const QString &text);

// The text of a schedule value as the checks print it: "–" for a missing
// value, whole numbers without a decimal part, other values as their text.
[[nodiscard]] QString pyTekst(const QJsonValue &v);

// The text with white space runs made one space, trimmed and cut to `n`
// characters, the last of them "…" when cut.
[[nodiscard]] QString kratko(const QString &text, int n);

// Full paths of the regular files of `folder` whose names match the
// wildcard `pattern` (any case), sorted by name; links that lead out of the
// folder are left out.
[[nodiscard]] QStringList faylove(const QString &folder, const QString &pattern);

} // namespace tp::p5
