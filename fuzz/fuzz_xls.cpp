// The Excel 97 (BIFF8) reader on any Workbook stream, put in a compound file
// as Excel writes it (the compound-file walk has a target of its own).
#include "formats/docreader.h"
#include "formats/legacyformats.h"
#include "fuzzinput.h"
#include "tests/formats/cfbwriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CfbWriter w;
    w.add(QStringLiteral("Workbook"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const DocContent c = LegacyFormats::readXls(fuzzFile(w.bytes(), QStringLiteral("xls")));
    if (c.ok == !c.error.isEmpty())
        __builtin_trap();
    for (const DocSheet &s : c.sheets) {
        if (s.rows.size() > DocReader::MaxRows)
            __builtin_trap();
    }
    return 0;
}
