/*
 * Reads one JSON item of a tool call into an outline and a list of openings in page points.
 * readItemGeometry leads: it finds the sheet by name, resolves its drawing page, then takes the
 * outline from a stored region or a point list and the openings from either or both. Regions go
 * through regionOutline and point lists through readItemPoints, which share one ItemReading, so
 * the page's segments are fetched at most once per item. Each step stops at the first fault and
 * leaves its message in *error.
 */
#include "domains/kol/itemgeometry.h"

#include "domains/kol/drawingcache.h"
#include "domains/kol/measuring.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/routes.h"

#include <QJsonArray>

namespace kol {

QString tooManyEntriesMessage()
{
    return QStringLiteral("Твърде много записи наведнъж (най-много %1) — раздели ги на няколко "
                          "извиквания.")
        .arg(kMaxCallEntries);
}

bool breaksCell(const QString &text)
{
    return text.contains(QLatin1Char('|')) || text.contains(QLatin1Char('\n'))
           || text.contains(QLatin1Char('\r'));
}

QString cellBreakMessage()
{
    return QStringLiteral("„|“ и нов ред не се ползват в означение, ниво и лист.");
}

bool regionOutline(const QString &id, const ToolContext &context, const Sheet &sheet,
                   QPolygonF *outline, QString *error)
{
    // The lookup uses the trimmed id, while the message below quotes the id as it was given.
    const std::optional<StoredRegion> region = RegionStore::instance().find(id.trimmed());
    if (!region) {
        *error = QStringLiteral("Няма област „%1“ (областите от detect_region важат до рестарт "
                                "на програмата).")
                     .arg(id);
        return false;
    }
    // A region's points make sense only on the page they were found on, so order, file and page
    // must all agree. Two sheets that share a file and page accept the same region.
    if (region->orderId != context.orderId || region->inputName != sheet.file
        || region->page != sheet.page) {
        *error = QStringLiteral("Областта %1 е от друг чертеж (не от %2).").arg(id, sheet.id);
        return false;
    }
    *outline = region->polygon;
    return true;
}

bool readItemPoints(const QJsonValue &value, ItemReading &reading, QPolygonF *polygon,
                    QString *error)
{
    // Checked before parsing, so an oversized list costs neither parsing nor snapping. A value
    // that is no array counts as 0 points here and is left to the parser.
    if (value.toArray().size() > kMaxOutlinePoints) {
        *error = QStringLiteral("твърде много точки (най-много %1).").arg(kMaxOutlinePoints);
        return false;
    }
    QPolygonF read;
    const bool ok = reading.lineMode ? parsePoints(value, &read) : parsePolygonPoints(value, &read);
    if (!ok) {
        *error = QStringLiteral("Точките са [[x, y], …] в pt.");
        return false;
    }
    if (reading.snap) {
        // The flag, not an empty list, marks the fetch as done, so a page without segments is not
        // asked for again at each hole.
        if (!reading.haveSegments) {
            reading.segments = cachedSegments(reading.page.path, reading.page.page);
            reading.haveSegments = true;
        }
        read = snapPointsToEnds(read, reading.segments, kSnapTolerance);
    }
    *polygon = read;
    return true;
}

bool readItemGeometry(const QJsonObject &item, const ToolContext &context,
                      const QList<Sheet> &sheets, const QString &sheetText, QPolygonF *outline,
                      QList<QPolygonF> *openings, bool *given, QString *error, bool lineMode)
{
    const QString wanted = sheetText.trimmed();
    const Sheet *sheet = nullptr;
    for (const Sheet &s : sheets) {
        if (s.id.compare(wanted, Qt::CaseInsensitive) == 0) {
            sheet = &s;
            break;
        }
    }
    if (!sheet) {
        *error = QStringLiteral("Няма лист „%1“.").arg(sheetText);
        return false;
    }
    // One reading serves the outline and all the holes, which is what makes its segment list
    // reusable.
    ItemReading reading;
    reading.lineMode = lineMode;
    if (!resolveDrawingPage(QJsonObject{{QStringLiteral("sheet"), sheet->id}}, context, sheets,
                            &reading.page, error))
        return false;
    reading.snap = item.value(QStringLiteral("snap")).toBool(true);
    *given = false;

    const QString regionKey = QStringLiteral("region_id");
    const QString pointsKey = QStringLiteral("points");
    if (item.contains(regionKey)) {
        QPolygonF read;
        if (!regionOutline(item.value(regionKey).toString(), context, *sheet, &read, error))
            return false;
        // A line has no implied closing edge, so the region's first point is repeated at the end:
        // a 4-point outline becomes 5 points with 4 edges.
        if (lineMode && !read.isEmpty())
            read << read.constFirst();
        *outline = read;
        *given = true;
    } else if (item.contains(pointsKey)) {
        QPolygonF read;
        if (!readItemPoints(item.value(pointsKey), reading, &read, error))
            return false;
        // QPointF's equality is fuzzy: relative 1e-12, absolute 1e-12 beside zero.
        if (lineMode && item.value(QStringLiteral("closed")).toBool(false) && read.size() > 2
            && !(read.constLast() == read.constFirst()))
            read << read.constFirst();
        *outline = read;
        *given = true;
    }

    const QString holesKey = QStringLiteral("holes");
    const QString holeRegionsKey = QStringLiteral("hole_region_ids");
    // The presence of a key counts, not its content: an empty "holes" array replaces the openings
    // with none and still sets *given.
    if (item.contains(holesKey) || item.contains(holeRegionsKey)) {
        const QJsonArray holes = item.value(holesKey).toArray();
        const QJsonArray regions = item.value(holeRegionsKey).toArray();
        // The limit covers both sources together: 150 holes and 51 regions make 201 and are
        // refused.
        if (holes.size() + regions.size() > kMaxOpenings) {
            *error = QStringLiteral("твърде много отвори (най-много %1).").arg(kMaxOpenings);
            return false;
        }
        // Collected aside so that a faulty hole leaves *openings untouched. *outline may already
        // have been replaced by then, so it means nothing after a false return.
        QList<QPolygonF> read;
        for (const QJsonValue &hole : holes) {
            QPolygonF p;
            if (!readItemPoints(hole, reading, &p, error))
                return false;
            read << p;
        }
        for (const QJsonValue &id : regions) {
            QPolygonF p;
            if (!regionOutline(id.toString(), context, *sheet, &p, error))
                return false;
            read << p;
        }
        *openings = read;
        *given = true;
    }
    return true;
}

} // namespace kol
