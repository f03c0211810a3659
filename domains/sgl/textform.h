#pragma once
// The Markdown text form of a montage: headings, key lines and one table of
// marks per clip, in Bulgarian.
#include "domains/sgl/model.h"

#include <QStringList>

namespace sgl {

// The text form; free texts are written on one line, simplified.
[[nodiscard]] QString render(const Montage &montage);
// The montage read from the text; every line it cannot use gives a message
// "ред N: …" in line order (messages replaced; may be null).
[[nodiscard]] Montage parse(const QString &text, QStringList *messages);

} // namespace sgl
