#pragma once
// The rebar call-out notation of the structural book, as Zamrik writes it:
// "[multiplier x][count] mark diameter x length", for example "2x4N14x245"
// (two groups of four N14 bars of 245 cm); items are joined with "; ". A
// rebar note of the book keeps its record in this notation and derives its
// bars, lengths and weights from it.
#include "domains/kol/shapes.h"

#include <QList>
#include <QString>

namespace kol {

// The most groups or bars per group that one item may give; larger numbers
// are not a call-out.
constexpr int kRebarMaxCount = 100000;

// The thickest bar a call-out may give (mm) and the longest one (cm, the
// longest real distance a drawing shows).
constexpr double kRebarMaxDiameter = 100;
constexpr double kRebarMaxLength = 10000000;

// One item of a call-out.
struct RebarItem
{
    int multiplier = 1; // groups; below 2 counts as 1
    int count = 1;      // bars in a group
    QString mark;       // N, n, Н, н (the N family) or ф, Ф, ø, Ø, ∅, as written
    double diameter = 0; // mm
    double length = 0;   // cm, one bar

    double kgPerMeter() const;
    // count × multiplier, in 64 bits.
    qint64 bars() const;
    // All the bars' length in m.
    double totalLength() const;
    // totalLength() × kgPerMeter(), kg.
    double weight() const;
};

// π/4 × d² × 0.00785 kg per m, d in mm, rounded to 3 decimals.
double rebarKgPerMeter(double diameter);

// Reads a call-out text; on success *items holds the items in text order (an
// empty list for a text of separators only) and the result tells whether
// there is at least one. On failure *items is left as it was.
[[nodiscard]] bool parseRebar(const QString &text, QList<RebarItem> *items);
// The items in the notation, diameter and length to 0.1 with a point.
QString formatRebar(const QList<RebarItem> &items);
// The items repeated over that many identical elements (n ≤ 1 changes
// nothing); a multiplier beyond 32 bits stops at the largest one.
QList<RebarItem> withElements(QList<RebarItem> items, int elements);
// Empty when the items over that many identical elements are bars a drawing
// can hold: elements from 1 to kRebarMaxCount, diameters up to
// kRebarMaxDiameter, lengths up to kRebarMaxLength and at most kRebarMaxCount
// bars per item; otherwise the refusal naming the field ("text" or "elements").
QString rebarProblem(const QList<RebarItem> &items, qint64 elements);
// Decimal comma, trailing zeros cut, no grouping.
QString rebarNumber(double value, int decimals);

// A rebar note of the book: a call-out read off a sheet.
struct Rebar
{
    int no = 0;
    QString sheet;
    double x = 0; // pt
    double y = 0;
    QString level;
    QString element;
    int elements = 1;     // identical elements the call-out stands for
    QString original;     // as written on the drawing
    QString text;         // the record in the notation
    QList<RebarShape> shapes; // by position
    QString note;

    // The items of `text` over `elements`; empty when the record does not
    // read or its multipliers over the elements go beyond 32 bits.
    QList<RebarItem> items() const;
    // The items in the notation with the elements folded in, or `text` as it is.
    QString zm7Text() const;
    // Every position of the record has a valid shape to sketch.
    bool hasSketch() const;
};

} // namespace kol
