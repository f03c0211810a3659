// The compound-file reader on any bytes: every stream, the listing, and the
// lookups by path.
#include "formats/cfbfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CfbFile cfb;
    QString error;
    if (!cfb.openData(bytes, &error))
        return 0;
    // No stream is longer than the file that holds it.
    for (int i = 0; i < cfb.directory().size() && i < 256; ++i) {
        if (cfb.entryStream(i).size() > bytes.size())
            __builtin_trap();
    }
    if (cfb.dump().size() > cfb.directory().size())
        __builtin_trap();
    (void)cfb.list(QString());
    (void)cfb.stream(QStringLiteral("WordDocument"));
    return 0;
}
