// The workbook engine's sheet parser on any bytes taken as one sheet part:
// rows, cells, shared formulas, merges and column widths.
#include "domains/xl/book.h"
#include "domains/xl/refs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString note;
    const xl::BookSheet s = xl::readSheetXml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &note);
    if (s.rows > xl::kMaxRow || s.cols > xl::kMaxCol + 1 || s.widths.size() > 16384)
        __builtin_trap();
    for (auto it = s.sharedGroup.cbegin(); it != s.sharedGroup.cend(); ++it) {
        if (!s.cells.contains(it.key()))
            __builtin_trap();
    }
    return 0;
}
