#pragma once
// The drawing as the sibling estimator's construction-detail file (.detail):
// UTF-8 XML with a byte-order mark, one element per line, CR LF line ends,
// every value an attribute, lengths in millimetres.
#include "domains/det/document.h"

#include <QByteArray>
#include <QString>

namespace det {

// The complete file; the caller writes the bytes.
QByteArray writeDetailFile(const Document &document);
// Replaces *doc with the drawing read from the bytes; on failure *doc stays
// as it was and `error` (may be null) receives the Bulgarian message.
[[nodiscard]] bool readDetailFile(const QByteArray &data, Document *doc, QString *error);

} // namespace det
