// The proposal schedule from MS Project XML on any bytes.
#include "domains/tp/schedule/msprojectxml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const tp::Schedule s = tp::parseMsProjectXml(bytes, &error);
    // Every task comes from a "Task" element; a refusal leaves no task.
    if (s.tasks.size() > bytes.size() || (!error.isEmpty() && !s.tasks.isEmpty()))
        __builtin_trap();
    return 0;
}
