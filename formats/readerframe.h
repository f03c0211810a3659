#pragma once
#include "formats/doccontent.h"

#include <QByteArray>
#include <functional>
#include <optional>

// The reply of the reader child process (zmo-reader) on its standard output:
// one DocContent in a small framed form. Every count and length is checked
// against the bytes that are left, so a damaged reply is refused, never a
// large allocation.
namespace readerframe {

// Takes the next bytes of a frame; false when they could not be written.
using Sink = std::function<bool(const char *, qsizetype)>;
enum class Encoded { Whole, TooLarge, WriteFailed };
// Hands the frame to the sink in pieces of at most 64 KiB, the whole frame
// never held. A frame longer than maxBytes stops before the piece that would
// pass it (TooLarge); the sink has then had at most maxBytes.
Encoded encode(const DocContent &content, qint64 maxBytes, const Sink &sink);
QByteArray encode(const DocContent &content);
// nullopt unless bytes are exactly one whole frame.
std::optional<DocContent> decode(const QByteArray &bytes);

} // namespace readerframe
