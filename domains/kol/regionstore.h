#pragma once
// The contours found by detect_region, kept for the rest of the process under
// short ids (r1, r2 …) so that the markup tools can name an id instead of
// repeating the points; and the small functions the region-based tools share:
// the schema and reader of point lists, the page's default minimum line
// width for contour search and the size of a region as text.
#include "formats/pdfdocument.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QPolygonF>
#include <QString>

#include <optional>

namespace kol {

struct StoredRegion
{
    QString orderId;      // the order of the chat that found the region
    QString inputName;    // the attached PDF's display name
    int page = 1;         // from 1
    QPolygonF polygon;    // pt, without a repeated closing point
};

// Ids are never given twice in one process: the counter is shared by every
// order and chat and only grows; entries are never replaced or removed. The
// store is not saved and starts empty with every process.
class RegionStore
{
public:
    RegionStore() = default;
    // The one store of the process, made on first use.
    static RegionStore &instance();

    // Stores the region under the next id ("r%1") and gives the id.
    QString add(const StoredRegion &region);
    // A copy of the region stored under the id (callers trim it); none when
    // the store does not hold it.
    std::optional<StoredRegion> find(const QString &id) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, StoredRegion> m_regions;
    qint32 m_counter = 0;
};

// The schema of a point list: an array of [x, y] pairs of numbers.
QJsonObject pointsSchema(const QString &description);
// Reads a list of [x, y] number pairs. At the first element that is no such
// pair the polygon is left as it was and the answer is false; otherwise the
// polygon becomes the list and the answer is whether it holds a point.
[[nodiscard]] bool parsePoints(const QJsonValue &value, QPolygonF *polygon);
// The default minimum line width (pt) for contour search on a page: 1 on
// plans whose walls are dark fills (50 or more filled pieces), 0.5 when any
// line is at least that thick, otherwise 0.
double defaultMinWidth(const QList<Segment> &segments);
// A region's size: the two sides of a four-point outline with equal opposite
// sides in cm, otherwise area and perimeter in m; in pt when the metres per
// point are not above 0.
QString regionSizeText(const QPolygonF &polygon, const QList<QPolygonF> &holes, double mpp);

} // namespace kol
