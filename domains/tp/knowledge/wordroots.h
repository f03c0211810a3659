#pragma once
#include <QList>
#include <QSet>
#include <QString>

// Crude Bulgarian word roots and the requirements text of an order, shared
// by the variant corpus and the variant selection.
namespace tp::varianti {

// The roots of a text in text order, repeats kept: every run of lowercase
// Cyrillic (а–я) or Latin (a–z) letters of the case-folded text that has at
// least 4 letters and is no stop word, cut to its first 5 letters.
QList<QString> koreni(const QString &text);
// The distinct roots of koreni(text).
QSet<QString> rootSet(const QString &text);

// One requirement of the tender's method: its "# " title, its "## " sub-points
// and the terms of its "Атрибути:", "Рискове:" and "Аспекти:" lines.
struct Iziskvane
{
    QString title;
    QList<QString> subPoints;
    QList<QString> attributes;
};

// The requirements of a requirements text in text order; empty when it holds
// no "# " line.
QList<Iziskvane> parseIziskvania(const QString &text);

} // namespace tp::varianti
