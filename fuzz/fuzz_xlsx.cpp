// The workbook reader on any bytes.
#include "formats/docreader.h"
#include "formats/xlsxreader.h"
#include "formats/zipreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ZipReader zip(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const DocContent c = xlsx::read(zip);
    // What every reader promises: an error exactly when not read, rows within
    // the cap, and fill indexes parallel to the rows.
    if (c.ok == !c.error.isEmpty())
        __builtin_trap();
    for (const DocSheet &s : c.sheets) {
        if (s.rows.size() > DocReader::MaxRows || s.filledCells.size() != s.rows.size())
            __builtin_trap();
    }
    return 0;
}
