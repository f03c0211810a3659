/*
 * Keeps found contours in a mutex-guarded table and holds the helpers for reading, searching and
 * describing regions. add and find are the only ways into the table and both take the lock, so
 * threads can share the one instance. The helpers keep no state and work on their arguments alone.
 */
#include "domains/kol/regionstore.h"

#include "domains/kol/geometry.h"
#include "domains/kol/num.h"

#include <QJsonArray>
#include <QLineF>
#include <QMutexLocker>

#include <cmath>

namespace kol {

namespace {

// Filled pieces from which a page counts as a plan of filled walls.
constexpr int kDarkFillsForFilledWalls = 50;
// Opposite sides that differ by less than this (pt) count as equal.
constexpr double kEqualSides = 0.5;

// The index after the last wraps to 0, so side 3 of a four-point outline closes it. The polygon
// must hold the point `from`.
double sideLength(const QPolygonF &p, int from)
{
    return QLineF(p.at(from), p.at((from + 1) % p.size())).length();
}

} // namespace

RegionStore &RegionStore::instance()
{
    static RegionStore store;
    return store;
}

QString RegionStore::add(const StoredRegion &region)
{
    // One lock covers both the counter and the insertion, so two threads cannot receive the same
    // id. The first id is r1.
    QMutexLocker lock(&m_mutex);
    ++m_counter;
    const QString id = QStringLiteral("r%1").arg(m_counter);
    m_regions.insert(id, region);
    return id;
}

std::optional<StoredRegion> RegionStore::find(const QString &id) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_regions.constFind(id);
    if (it == m_regions.cend())
        return std::nullopt;
    // The copy is made while the lock is held; a reference into the hash could be invalidated by a
    // later add.
    return it.value();
}

QJsonObject pointsSchema(const QString &description)
{
    // The limits of exactly two items match the check in parsePoints. The outer list has no
    // minimum, so an empty one fits the schema but parsePoints answers false.
    const QJsonObject point{{QStringLiteral("type"), QStringLiteral("array")},
                            {QStringLiteral("items"),
                             QJsonObject{{QStringLiteral("type"), QStringLiteral("number")}}},
                            {QStringLiteral("minItems"), 2},
                            {QStringLiteral("maxItems"), 2}};
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("items"), point}};
}

bool parsePoints(const QJsonValue &value, QPolygonF *polygon)
{
    // A value that is no array reads as an empty list: the polygon is then emptied and the answer
    // is false.
    const QJsonArray items = value.toArray();
    QPolygonF read;
    read.reserve(items.size());
    for (const QJsonValue &item : items) {
        const QJsonArray pair = item.toArray();
        if (!item.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
            return false;
        read << QPointF(pair.at(0).toDouble(), pair.at(1).toDouble());
    }
    *polygon = read;
    return !read.isEmpty();
}

double defaultMinWidth(const QList<Segment> &segments)
{
    int darkFills = 0;
    for (const Segment &s : segments) {
        // Tested before line widths, so the fiftieth dark fill decides for 1 whatever else the
        // page holds.
        if (s.darkFill() && ++darkFills >= kDarkFillsForFilledWalls)
            return 1;
    }
    for (const Segment &s : segments) {
        if (s.width >= 0.5)
            return 0.5;
    }
    return 0;
}

QString regionSizeText(const QPolygonF &polygon, const QList<QPolygonF> &holes, double mpp)
{
    const double area = areaWithHoles(polygon, holes);
    const double perimeter = perimeterWithHoles(polygon, holes);
    if (mpp <= 0)
        return QStringLiteral("площ %1 pt², периметър %2 pt (листът не е калибриран)")
            .arg(num(area, 1), num(perimeter, 1));
    // Holes rule out the short form, since two sides would not show them. Sides of 100 and 40 pt
    // at 0.05 m per pt give 500 × 200 cm.
    if (polygon.size() == 4 && holes.isEmpty()) {
        const double a = sideLength(polygon, 0), b = sideLength(polygon, 1);
        const double c = sideLength(polygon, 2), d = sideLength(polygon, 3);
        if (std::abs(a - c) < kEqualSides && std::abs(b - d) < kEqualSides)
            return QStringLiteral("%1 × %2 cm").arg(num(a * mpp * 100, 1), num(b * mpp * 100, 1));
    }
    // Area scales with the square of mpp, perimeter with mpp itself: 4000 pt² at 0.05 are 10 m².
    return QStringLiteral("площ %1 m², периметър %2 m")
        .arg(num(area * mpp * mpp, 3), num(perimeter * mpp, 2));
}

} // namespace kol
