// The proposal schedule from a Zamrik schedule or estimate on any bytes.
#include "domains/tp/schedule/zm7schedule.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const tp::Schedule s = tp::parseZm7Schedule(bytes, &error);
    // Every task comes from an activity element; a refusal leaves no task.
    if (s.tasks.size() > bytes.size() || (!error.isEmpty() && !s.tasks.isEmpty()))
        __builtin_trap();
    return 0;
}
