// A detail drawing's text form on any text: read, written and read again.
#include "domains/det/textform.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    QList<QString> errors;
    const det::Document document = det::parseDocument(text, &errors);
    (void)det::parseDocument(det::renderDocument(document), &errors);
    return 0;
}
