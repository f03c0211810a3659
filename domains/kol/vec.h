#pragma once
// Plane vector helpers shared by the geometry sources.
#include <QPointF>

#include <cmath>

namespace kol::vec {

// The two-dimensional cross product a.x·b.y − a.y·b.x.
inline double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

inline double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

inline double norm(const QPointF &a)
{
    return std::hypot(a.x(), a.y());
}

} // namespace kol::vec
