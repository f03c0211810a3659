// The ZIP walk on any bytes: the directory, every part, and the DOCX readers
// over the parts found.
#include "formats/docxreader.h"
#include "formats/zipreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ZipReader zip(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    int parts = 0;
    for (const ZipEntry &e : zip.entries()) {
        if (++parts > 64)
            break;
        const ZipPart part = zip.read(e.name);
        if (part.data.size() > ZipReader::MaxPartBytes)
            __builtin_trap();
    }
    // A reader's promise: an error exactly when the body was not read.
    const DocContent body = docx::bodyText(zip);
    if (body.ok == !body.error.isEmpty())
        __builtin_trap();
    QString error;
    (void)docx::numberedText(zip, &error);
    return 0;
}
