// The PDF engine's documents on any bytes, through the calls the program
// makes: page count and geometry, words, lines, text, scan scale and a small
// picture of the first pages.
#include "formats/pdfdocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kol::PdfDocument doc;
    QString error;
    if (!doc.openData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &error)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    const int pages = std::min(doc.pageCount(), 2);
    for (int i = 0; i < pages; ++i) {
        const kol::PageInfo info = doc.pageInfo(i);
        // A page is either read or refused with a reason, never both.
        if (info.page >= 0 && !doc.pageError(i).isEmpty())
            __builtin_trap();
        (void)doc.words(i);
        (void)doc.segments(i, 0);
        (void)doc.text(i);
        (void)doc.scanScale(i);
        const QImage image = doc.render(i, QRectF(), 0.25, 256);
        if (!image.isNull() && std::max(image.width(), image.height()) > 256)
            __builtin_trap();
    }
    return 0;
}
