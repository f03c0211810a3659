#pragma once
// The element keywords of the text form, shared by the parser, the renderer
// and the checks' messages.
#include "domains/det/document.h"

#include <QList>
#include <QString>

namespace det {

struct ElementWord
{
    QString word;
    Shape::Kind kind;
    bool closed = false; // "контур"
    bool circle = false; // "окръжност": read only, written as an ellipse
};

// Every keyword, "линия" … "блок" in the order the messages list them, then
// "окръжност".
const QList<ElementWord> &elementWords();
// The keyword a shape is written with ("контур" for a closed polyline).
QString elementKeyword(const Shape &shape);

} // namespace det
