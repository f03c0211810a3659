#pragma once
// Small builders shared by the drawing tests.
#include "domains/det/document.h"

#include <utility>

namespace detfix {

inline det::Shape shapeOf(det::Shape::Kind kind, QList<QPointF> points)
{
    det::Shape s;
    s.kind = kind;
    s.points = std::move(points);
    return s;
}

} // namespace detfix
