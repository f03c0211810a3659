// The schedule reader's MS Project XML source on any bytes.
#include "domains/tp/schedule/reader/xmlread.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const tp::g5::Grafik g = tp::g5::chetiXmlBajtove(bytes, QStringLiteral("grafik.xml"));
    // Every task comes from a "Task" element; a failed read has no task.
    if (g.zadachi.size() > bytes.size() || (!g.greshka.isEmpty() && !g.zadachi.isEmpty()))
        __builtin_trap();
    return 0;
}
