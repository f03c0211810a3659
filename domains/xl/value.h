#pragma once
#include <QString>

namespace xl {

// A computed value. Error and NotComputed propagate: an operator that meets
// one returns it unchanged.
struct Value
{
    enum Kind { Empty = 0, Number = 1, Text = 2, Bool = 3, Error = 4, NotComputed = 5 };

    Kind kind = Empty;
    double number = 0; // the number; 1 or 0 for Bool
    QString text;      // the text, the error code or the reason not computed

    static Value num(double n) { return {Number, n, {}}; }
    static Value str(const QString &t) { return {Text, 0, t}; }
    static Value boolean(bool b) { return {Bool, b ? 1.0 : 0.0, {}}; }
    static Value error(const QString &code) { return {Error, 0, code}; }
    static Value notComputed(const QString &why) { return {NotComputed, 0, why}; }

    bool isFailure() const { return kind == Error || kind == NotComputed; }
    bool operator==(const Value &o) const { return kind == o.kind && number == o.number && text == o.text; }

    // The text shown for the value under a number format code.
    [[nodiscard]] QString display(const QString &format, bool decimalComma) const;
};

// Rounds x to `digits` decimals, halves away from zero, decided on the value
// at 15 significant digits (negative digits round to tens, hundreds, ...):
// the program's one rounding, bgnum::round.
[[nodiscard]] double roundHalfAway(int digits, double x);

// The general form of a number: 12 significant digits, fixed notation.
[[nodiscard]] QString generalNumber(double x);

} // namespace xl
