#pragma once
#include "formats/doccontent.h"

#include <QByteArray>
#include <optional>

// The reply of the reader child process (zmo-reader) on its standard output:
// one DocContent in a small framed form. Every count and length is checked
// against the bytes that are left, so a damaged reply is refused, never a
// large allocation.
namespace readerframe {

QByteArray encode(const DocContent &content);
// nullopt unless bytes are exactly one whole frame.
std::optional<DocContent> decode(const QByteArray &bytes);

} // namespace readerframe
