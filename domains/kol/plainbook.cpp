/*
 * Finds sheets, splits them into pages and measures polylines for a plain book. Sheet ids are
 * compared through sameSheet in both the lookup and the paging, so the two agree on letter case.
 * Lengths are summed in points and scaled by mpp, so an mpp of 0 from an unknown sheet makes the
 * length 0.
 */
#include "domains/kol/plainbook.h"

#include <QLineF>
#include <QStringList>

namespace kol {

namespace {

bool sameSheet(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const Sheet *PlainBook::sheet(const QString &id) const
{
    const QString wanted = id.trimmed();
    // The result points into the book's own list and is valid only while that list is unchanged.
    for (const Sheet &s : sheets) {
        if (sameSheet(s.id, wanted))
            return &s;
    }
    return nullptr;
}

double PlainBook::mpp(const QString &id) const
{
    const Sheet *s = sheet(id);
    return s ? s->mpp : 0;
}

QList<ZmqPage> plainPages(const PlainBook &book)
{
    QList<ZmqPage> pages;
    for (const Sheet &s : book.sheets) {
        QStringList parts;
        bool any = false;
        for (const PlainMarkup &m : book.markups) {
            if (!sameSheet(m.sheet, s.id))
                continue;
            // Parts, unlike sheet ids, are compared with letter case. Markups with the parts A, B,
            // A give two pages, A then B.
            if (!parts.contains(m.part))
                parts << m.part;
            any = true;
        }
        if (!any) {
            pages << ZmqPage{s.id, QString(), zmqDrawingName(s, QString())};
            continue;
        }
        for (const QString &part : std::as_const(parts))
            pages << ZmqPage{s.id, part, zmqDrawingName(s, part)};
    }
    return pages;
}

double plainPolylineLength(const QPolygonF &points)
{
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += QLineF(points.at(i - 1), points.at(i)).length();
    return length;
}

double plainLength(const PlainMarkup &markup, double mpp)
{
    return markup.counted ? 0 : plainPolylineLength(markup.points) * mpp;
}

} // namespace kol
