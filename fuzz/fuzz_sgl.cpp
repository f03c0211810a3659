// A montage's text form on any text: read, written and read again.
#include "domains/sgl/textform.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    QStringList messages;
    const sgl::Montage montage = sgl::parse(text, &messages);
    (void)sgl::parse(sgl::render(montage), &messages);
    return 0;
}
