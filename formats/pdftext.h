#pragma once
// The text layer of a PDF, internal to the document reader.
#include "formats/doccontent.h"

namespace formats {
DocContent readPdfText(const QString &path);
} // namespace formats
