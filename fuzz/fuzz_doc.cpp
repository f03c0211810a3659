// The Word 97 text reader on any streams: the input is the WordDocument
// stream, optionally followed by "\0TABLE\0" and the 1Table stream, put in a
// compound file as Word writes them (the compound-file walk has a target of
// its own).
#include "formats/legacyformats.h"
#include "fuzzinput.h"
#include "tests/formats/cfbwriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QByteArray separator("\0TABLE\0", 7);
    const qsizetype at = bytes.indexOf(separator);
    CfbWriter w;
    w.add(QStringLiteral("WordDocument"), at < 0 ? bytes : bytes.left(at));
    if (at >= 0)
        w.add(QStringLiteral("1Table"), bytes.mid(at + separator.size()));
    const DocContent c = LegacyFormats::readDoc(fuzzFile(w.bytes(), QStringLiteral("doc")));
    if (c.ok == !c.error.isEmpty())
        __builtin_trap();
    return 0;
}
