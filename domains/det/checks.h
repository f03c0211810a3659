#pragma once
// The judgement of a parsed drawing: errors that make it unusable and
// warnings that deserve the author's attention, as full Bulgarian sentences
// that name the place and the syntax that mends it.
#include "domains/det/document.h"

#include <QStringList>

namespace det {

// Every reason the drawing cannot be used; empty when it is valid.
QStringList validate(const Document &document);
// What is allowed but worth a look: parts off the sheet, views without
// dimensions, materials missing from the legend, an unnamed title block.
QStringList warnings(const Document &document);

// The message texts of the checks with their placeholders, in one table.
const QStringList &checkMessages();

} // namespace det
