// The template reader's sheet reading on any bytes.
#include "formats/xf.h"
#include "formats/zipreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ZipReader zip(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList names;
    (void)xf::sheetPart(zip, QString(), &names);
    QString error;
    const QList<QStringList> rows = xf::readSheet(zip, QString(), &error);
    // Rows and columns stay within the format's limits; an error leaves no rows.
    if (rows.size() > xf::MaxRows || (!error.isEmpty() && !rows.isEmpty()))
        __builtin_trap();
    for (const QStringList &r : rows) {
        if (r.size() > xf::MaxColumns)
            __builtin_trap();
    }
    return 0;
}
