#pragma once
#include <QList>
#include <QString>

// The loose form of an excerpt: every run of white space matches any run of
// ASCII white space (also none around table bars and before an ohm sign),
// and each quote, dash, relation sign, ohm sign, multiplication sign and
// ellipsis matches every other member of its group. The form is matched by
// a small matcher of our own: its pieces never start with white space and
// the members of a group differ in their first character, so a match needs
// no backtracking, and a step limit bounds the work on long texts.
namespace tp::excerptloose {

struct Piece
{
    enum Kind { Alternatives, SpaceRun, OptionalSpace };
    Kind kind = Alternatives;
    QList<QString> alternatives; // literal forms, one of which must stand here
};

// The pieces of an excerpt's loose form; empty for an excerpt of white space.
QList<Piece> compile(const QString &excerpt);

struct Matches
{
    QList<int> starts; // non-overlapping, left to right
    QList<int> ends;
    bool limitHit = false; // the step limit stopped the search: nothing is known
};

// Every match of the pieces in the text, left to right, without overlap.
Matches findAll(const QString &text, const QList<Piece> &pieces);

// The steps one search may take before it gives up.
constexpr qint64 stepLimit = 20'000'000;

} // namespace tp::excerptloose
