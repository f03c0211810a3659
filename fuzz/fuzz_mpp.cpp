// The MS Project reader on any bytes: the whole reading, and every promise
// of a project read with ok true.
#include "formats/mppproject.h"
#include "tests/formats/mppinvariants.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const mpp::Project project = mpp::readData(bytes);
    if (!mppcheck::broken(project).isEmpty())
        __builtin_trap();
    return 0;
}
