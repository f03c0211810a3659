#pragma once
#include <QList>
#include <QString>

// The deadlines of a contract as Bulgarian contracts write them: a number,
// the same number in words in parentheses and a unit ("5 (пет) работни дни").
namespace tp {

struct Srok
{
    QString chlen; // "чл. 12, ал. 3"; empty before any article heading
    QString srok; // the deadline phrase, trimmed
    QString izrechenie; // the sentence holding it, trimmed, at most 400 characters
    QString kontekst; // 140 characters before the phrase to 100 after, within the sentence
};

// Every sentence of the text that holds a deadline (its first one), in text
// order, with the article and paragraph above it.
[[nodiscard]] QList<Srok> srokoveOtDogovora(const QString &contractText);

} // namespace tp
