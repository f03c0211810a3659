// The workbook engine's package read on any bytes: the ZIP walk, shared
// strings, styles, the sheet list and every sheet part.
#include "domains/xl/book.h"
#include "domains/xl/refs.h"
#include "formats/zipreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ZipReader zip(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const xl::BookData book = xl::readPackage(zip);
    // What the reader promises: an error exactly when not read, the bounds
    // of sheets and cells, and every stored cell within the sheet's extent.
    if (book.ok == !book.error.isEmpty() || book.sheets.size() > xl::kMaxBookSheets)
        __builtin_trap();
    qsizetype cells = 0;
    for (const xl::BookSheet &s : book.sheets) {
        cells += s.cells.size();
        if (s.rows > xl::kMaxRow || s.cols > xl::kMaxCol + 1 || s.merges.size() > xl::kMaxSheetMerges)
            __builtin_trap();
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            const int row = int(it.key() >> 20);
            const int col = int(it.key() & 0xFFFFF);
            if (row < 1 || row > s.rows || col >= s.cols)
                __builtin_trap();
        }
    }
    if (cells > xl::kMaxBookCells)
        __builtin_trap();
    return 0;
}
