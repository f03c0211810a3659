#pragma once
#include "formats/doccontent.h"

#include <QStringView>

class ZipReader;

namespace xlsx {

// Characters kept of one cell's text, Excel's own limit; longer shared or
// inline strings are cut there.
constexpr qsizetype MaxCellChars = 32767;

// Cells kept of one workbook, the empty ones before a row's last cell
// included: a row holds every column up to its last one, so a row with one
// cell at XFD costs 16 384 cells. The reading stops at the row that would
// pass the cap, with a note.
constexpr qint64 MaxCells = 4000000; // the note names the figure

// The worksheets of a workbook package as cell texts, shown as the user sees
// them. A package without any sheet gives ok false.
[[nodiscard]] DocContent read(const ZipReader &zip);

// The column that a cell reference's leading letters name (A = 1, XFD is
// the last, 16 384); 0 when it has no letters, -1 past the last column.
int columnOf(QStringView reference);

// The text of a cell of a date style: serial day numbers from 30.12.1899.
QString serialDateText(double serial);
// A number without float noise: whole numbers below 1e15 as integers, others
// with at most 15 significant digits; "—" for a value that is no finite
// number ("nan", "inf" written into the file).
QString numberText(double value);

} // namespace xlsx
