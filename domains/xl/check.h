#pragma once
// The check of an own workbook: its structure first, then, in a sound
// workbook, every own formula computed over the workbook laid on its base.
#include "domains/xl/book.h"
#include "domains/xl/workbook.h"

#include <QStringList>

namespace xl {

struct CheckResult
{
    QStringList errors;   // block the export
    QStringList warnings; // shown only
    int formulas = 0;      // own formula cells examined
    int errorFormulas = 0; // of those, the ones whose value is an error
    int uncomputed = 0;    // of those, the ones the program does not compute
};

inline constexpr int kMaxBookCellsChecked = 500000;

// The base contents are null when the workbook has no base or the base
// cannot be read; baseMessage says why it cannot (empty when it can).
// Errors of the formula phase, and only they, begin with "Формули" or
// "Кръгови".
[[nodiscard]] CheckResult check(const Workbook &book, const BookData *base, const QString &baseMessage);

} // namespace xl
