// Analyses from Zamrik XML on any bytes.
#include "domains/an/export.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const an::Book book = an::parseZm7Analyses(bytes);
    // Every analysis and every line of it comes from an element of the input.
    qsizetype lines = 0;
    for (const an::Analysis &a : book.analyses)
        lines += a.lines.size();
    if (book.analyses.size() + lines > bytes.size())
        __builtin_trap();
    return 0;
}
