#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Word roots: the loose comparison of two Bulgarian texts that the stage
// check uses to decide whether they speak of the same thing. A root is the
// first letters of a significant word of the case-folded text, after the
// usual abbreviations are written out and the filler words of construction
// texts are dropped.
namespace tp::p5 {

// The roots (first `n` letters) of the words of the text, in word order,
// repeats kept. Words are runs of four or more letters а–я or a–z.
[[nodiscard]] QStringList koreni(const QString &tekst, int n);

// The set of the five-letter roots of the text.
[[nodiscard]] QSet<QString> korenMnozhestvo(const QString &tekst);

// The number of roots the two sets share.
[[nodiscard]] qsizetype obshtiKoreni(const QSet<QString> &a, const QSet<QString> &b);

// Whether at least the share `prag` of the roots of `a` occurs among the
// roots of `b`; a text without roots is covered when `b` contains it (any
// case).
[[nodiscard]] bool pokritoOtKoreni(const QString &a, const QString &b, double prag);

// One name that a text may match.
struct Kandidat
{
    int kluch = -1;
    QString ime;
};

// The key of the candidate that covers at least 80 % of the roots of `a`
// and covers the most of them; among equal ones the candidate with the
// fewest roots of its own, then the earlier one. -1 when none qualifies.
[[nodiscard]] int naiBlizak(const QString &a, const QList<Kandidat> &kandidati);

} // namespace tp::p5
