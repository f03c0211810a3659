// The invoice register's text on any text: read, written and read again.
#include "domains/fak/registertext.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    QStringList messages;
    const fak::Register reg = fak::parse(text, &messages);
    (void)fak::parse(fak::render(reg), &messages);
    return 0;
}
