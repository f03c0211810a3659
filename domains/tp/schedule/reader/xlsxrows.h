#pragma once
#include "domains/tp/schedule/reader/xlsxbook.h"

#include <QList>
#include <QString>
#include <QVariant>

// The content of a workbook as plain rows of values, for callers that need
// neither styles nor cell addresses. Pure functions; safe on any thread.
namespace tp::g5 {

// One sheet: rows top to bottom, each with a value for every column.
using XlsxRedoveList = QList<QList<QVariant>>;

// No sheet's grid holds more values than this, and no workbook's grids
// together more than kMaxStoinostiKniga; rows past either are dropped (a lone
// cell far down and to the right must not blow the grid up).
inline constexpr qint64 kMaxStoinostiList = 2 * 1000 * 1000;
inline constexpr qint64 kMaxStoinostiKniga = 8 * 1000 * 1000;

// Every sheet of `kniga`, in workbook order, as a dense grid of rows 1 to
// `posleden_red` and columns 1 to `posledna_kolona`: null for an empty cell,
// a string, a 64-bit integer, a double, a boolean or a date-time.
[[nodiscard]] QList<XlsxRedoveList> xlsxRedoveKniga(const XlsxKniga &kniga);

// The same for the workbook at `path`. When it cannot be opened, the result
// is empty and `error` (when given) gets the reader's text; after a read
// `error` is left as it was.
[[nodiscard]] QList<XlsxRedoveList> xlsxRedove(const QString &path, QString *error);

} // namespace tp::g5
