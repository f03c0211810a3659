// The PDF engine's content parsing on any bytes, with the pages loaded in
// this process (the fuzz build links a copy of the engine's library without
// the forked trial): geometry, words, lines, text with the annotations
// flattened in, and a small picture of every page up to the fourth.
#include "formats/pdfdocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kol::PdfDocument doc;
    QString error;
    if (!doc.openData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &error))
        return 0;
    const int pages = std::min(doc.pageCount(), 4);
    for (int i = 0; i < pages; ++i) {
        (void)doc.pageInfo(i);
        (void)doc.words(i);
        (void)doc.segments(i, 0);
        (void)doc.text(i);
        (void)doc.scanScale(i);
        const QImage image = doc.render(i, QRectF(), 0.25, 128);
        if (!image.isNull() && std::max(image.width(), image.height()) > 128)
            __builtin_trap();
    }
    return 0;
}
