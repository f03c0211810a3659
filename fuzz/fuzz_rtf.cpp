// RTF to text on any bytes.
#include "formats/legacyformats.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Every output character comes from at least one input byte; a cell
    // break becomes the three characters " | ".
    if (LegacyFormats::rtfToText(bytes).size() > 3 * bytes.size())
        __builtin_trap();
    return 0;
}
