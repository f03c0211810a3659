#pragma once
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

// Text helpers that the checks of the whole-proposal check share.
namespace tp::p5 {

// The expression for a pattern, compiled once per thread with Unicode
// character classes (Cyrillic letters are word characters), case-insensitive
// and multi-line when asked. An invalid pattern is logged once per thread
// and never matches.
[[nodiscard]] QRegularExpression izraz(const QString &pattern, bool ci = false,
                                       bool multiline = false);

// Every non-overlapping match of the expression, in text order.
[[nodiscard]] QList<QRegularExpressionMatch> vsichkiSavpadenia(const QRegularExpression &re,
                                                               const QString &text);

// The whole file as UTF-8; empty when it cannot be opened.
[[nodiscard]] QString chetiTekst(const QString &path);

// The text cut after every line feed, each line keeping it; no empty last
// element.
[[nodiscard]] QStringList redove(const QString &text);

// The excerpt a finding quotes: `width` characters either side of the match,
// trimmed, with "…" where the text goes on.
[[nodiscard]] QString izvadka(const QString &text, const QRegularExpressionMatch &match,
                              int width);

} // namespace tp::p5
