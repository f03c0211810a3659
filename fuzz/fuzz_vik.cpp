// The water and sewer book's text on any text: read, written and read again.
#include "domains/vik/text.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    QStringList errors;
    const vik::Book book = vik::parse(text, &errors);
    (void)vik::parse(vik::render(book), &errors);
    return 0;
}
