// The CSV and TSV table reader on any bytes: the decoding, the delimiter
// chosen from the first records, quoted cells and the row cap.
#include "formats/docreader.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &suffix : {QStringLiteral("csv"), QStringLiteral("tsv")}) {
        const DocContent c = DocReader::readPlainText(fuzzFile(bytes, suffix));
        if (!c.ok || c.sheets.size() != 1 || c.sheets.first().rows.size() > DocReader::MaxRows)
            __builtin_trap();
        (void)DocReader::toAgentText(c);
    }
    return 0;
}
