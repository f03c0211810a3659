// The cost distribution plan's text on any text: read, written and read again.
#include "domains/raz/plantext.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    QStringList messages;
    const raz::Plan plan = raz::parse(text, &messages);
    (void)raz::parse(raz::render(plan), &messages);
    return 0;
}
