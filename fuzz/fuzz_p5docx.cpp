// The whole-proposal check's reading of the proposal DOCX on any bytes.
#include "domains/tp/checks/document/docxtext.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    tp::p5::DocxTekst t;
    tp::p5::chetiDocxBajtove(bytes, &t);
    // An unreadable package has no records; every record points into a kept
    // tree and every picture at a record.
    if (!t.greshkaTekst.isEmpty() && (!t.abzaci.isEmpty() || !t.svoistva.isEmpty()))
        __builtin_trap();
    for (const tp::p5::Abzac &a : t.abzaci) {
        if (!a.vazel || a.vazel->lokalnoIme != QLatin1String("p"))
            __builtin_trap();
    }
    for (const tp::p5::Snimka &s : t.snimki) {
        if (s.abzac < 0 || s.abzac >= t.abzaci.size())
            __builtin_trap();
    }
    return 0;
}
