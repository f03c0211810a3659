#pragma once
#include <QString>

// Bulgarian agreement of a noun with the number before it: "1 ден" but
// "2 дни", "1 страница" but "0 страници", "1,5 дни". Every generated
// sentence that puts a number before a noun goes through these.
namespace bgnum {

// The noun for the value: `one` for exactly 1 (or -1), `many` otherwise
// (the plural or the masculine count form: "часа", "реда", "знака").
[[nodiscard]] QString noun(double value, const QString &one, const QString &many);

// The number as already written, a space and the agreeing noun.
[[nodiscard]] QString counted(const QString &number, double value, const QString &one, const QString &many);

// A whole number with the agreeing noun: "1 позиция", "12 позиции".
[[nodiscard]] QString counted(qint64 n, const QString &one, const QString &many);

} // namespace bgnum
