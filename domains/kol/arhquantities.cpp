/*
 * Turns drawn points into metres, square metres, cubic metres and pieces, then adds them up.
 * compute() measures one markup from its points, the scale of its sheet, its sizes and its slope,
 * and keeps no state. quantityText() puts that result into words, while arhTotals() calls
 * compute() again for the markups of each group and merges them by kind and unit. Openings are
 * measured as positive amounts and get their minus sign only in the text and in the totals.
 */
#include "domains/kol/arhquantities.h"
#include "core/bgcount.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

// An empty or unreadable slope gives 1, which leaves the measure as it is in plan.
double slopeFactor(const QString &text)
{
    Slope s;
    return parseSlope(text, &s) ? s.factor() : 1;
}

// Left out when the factor is 1 within rounding, as with 0°, since it would explain nothing.
QString slopeSuffix(const QString &text)
{
    Slope s;
    if (!parseSlope(text, &s) || std::fabs(s.factor() - 1) <= 1e-9)
        return QString();
    return QStringLiteral(" (наклон %1, ×%2)").arg(s.text(), num(s.factor(), 4));
}

// A value that is not a number also becomes 0, because its comparison is false.
double nonNegative(double v)
{
    return v > 0 ? v : 0;
}

} // namespace

double arhDrawnLength(const QPolygonF &points)
{
    double sum = 0;
    // Starting at the second point makes the sum 0 for an empty polyline or a single point.
    for (qsizetype i = 1; i < points.size(); ++i)
        sum += QLineF(points.at(i - 1), points.at(i)).length();
    return sum;
}

ArhQ compute(const ArhItem &item, double mpp)
{
    ArhQ q;
    // Counts come before the scale test because they need no scale. Five points with width 0.9 and
    // height 2.1 give quantity 5 and sizeArea 9.45.
    if (item.method == ArhMethod::Count) {
        q.count = int(item.points.size());
        q.sizeArea = nonNegative(item.width) * q.count * nonNegative(item.height);
        q.quantity = q.count;
        return q;
    }
    if (!(mpp > 0))
        return q;
    const double f = slopeFactor(item.slope);
    const double h = nonNegative(item.height);
    switch (item.method) {
    case ArhMethod::Wall:
    case ArhMethod::Opening:
        // A wall drawn 100 points long at 0.05 m per point is 5 m; with height 3 it is 15 m², and
        // with thickness 0.25 it is 3.75 m³.
        q.length = arhDrawnLength(item.points) * mpp;
        q.area = h * q.length;
        if (item.method == ArhMethod::Wall)
            q.volume = q.area * nonNegative(item.thickness);
        q.quantity = q.area;
        break;
    case ArhMethod::Line:
        q.length = f * arhDrawnLength(item.points) * mpp;
        q.quantity = q.length;
        break;
    case ArhMethod::Area:
        // The scale applies twice to an area and once to a perimeter. A contour of 200 by 100
        // points at 0.05 is 20000 × 0.0025 = 50 m² with a perimeter of 30 m; without slope a
        // height of 0.1 gives 5 m³ and 3 m² of edging.
        q.area = f * areaWithHoles(item.points, item.holes) * mpp * mpp;
        q.perimeter = perimeterWithHoles(item.points, item.holes) * mpp;
        q.volume = h * q.area;
        q.edgeArea = f * h * q.perimeter;
        q.quantity = q.area;
        break;
    default:
        break;
    }
    return q;
}

QString quantityText(const ArhItem &item, const ArhQ &q)
{
    switch (item.method) {
    case ArhMethod::Area: {
        QString t = num(q.area, 3) + QStringLiteral(" m²");
        if (item.height > 0)
            t += QStringLiteral(", обем %1 m³, обрамчване %2 m²")
                     .arg(num(q.volume, 3), num(q.edgeArea, 3));
        if (!item.holes.isEmpty())
            t += QStringLiteral(", ") + bgnum::counted(item.holes.size(), QStringLiteral("изрязан отвор"), QStringLiteral("изрязани отвора"));
        return t + slopeSuffix(item.slope);
    }
    case ArhMethod::Wall: {
        QString t = QStringLiteral("%1 m² (%2 m × %3)")
                        .arg(num(q.area, 3), num(q.length, 2), num(item.height, 3));
        if (item.thickness > 0)
            t += QStringLiteral(", %1 m³").arg(num(q.volume, 3));
        return t;
    }
    case ArhMethod::Opening:
        return QStringLiteral("\u2212%1 m² (%2 m × %3)")
            .arg(num(q.area, 3), num(q.length, 2), num(item.height, 3));
    case ArhMethod::Line:
        return num(q.length, 2) + QStringLiteral(" m") + slopeSuffix(item.slope);
    case ArhMethod::Count: {
        QString t = QStringLiteral("%1 бр.").arg(q.count);
        if (q.sizeArea > 0)
            t += QStringLiteral(" × %1 × %2 = %3 m²")
                     .arg(num(item.width, 3), num(item.height, 3), num(q.sizeArea, 3));
        return t;
    }
    }
    return QString();
}

// Walls, openings and areas share the unit m², so an opening is deducted from the total of its
// kind. A kind that is also counted gets a second total in pieces.
QList<ArhTotal> arhTotals(const ArhBook &book)
{
    QList<ArhTotal> out;
    for (const ArhGroup &group : arhGroups()) {
        // The search below starts here, so the same kind in an earlier group is not matched.
        const qsizetype first = out.size();
        for (const ArhItem &item : book.items) {
            if (item.group != group.key)
                continue;
            const QString unit = methodUnit(item.method);
            const QString kind = item.kind.trimmed();
            auto total = std::find_if(out.begin() + first, out.end(), [&](const ArhTotal &t) {
                return t.kind == kind && t.unit == unit;
            });
            if (total == out.end()) {
                ArhTotal t;
                t.group = group.key;
                t.kind = kind;
                t.unit = unit;
                out << t;
                // Appending may move the list's storage, so the iterator is taken again.
                total = out.end() - 1;
            }
            const ArhQ q = compute(item, book.mpp(item.sheet));
            const bool opening = item.method == ArhMethod::Opening;
            // A wall of 15 m² and an opening of 2 m² give gross 15, openings 2 and net 13.
            const double signedAmount = opening ? -q.quantity : q.quantity;
            if (opening) {
                total->openings += q.quantity;
            } else {
                total->gross += q.quantity;
                total->volume += q.volume;
            }
            total->net += signedAmount;
            total->edgeArea += q.edgeArea;
            total->sizeArea += q.sizeArea;
            total->itemCount += 1;
            const QString level = item.level.trimmed();
            auto at = std::find_if(total->byLevel.begin(), total->byLevel.end(),
                                   [&level](const QPair<QString, double> &p) {
                                       return p.first == level;
                                   });
            // A level can start below zero when its opening comes first; a later wall brings the
            // sum up, so the order does not affect the result.
            if (at == total->byLevel.end())
                total->byLevel << qMakePair(level, signedAmount);
            else
                at->second += signedAmount;
        }
    }
    return out;
}

QString arhExtra(const ArhTotal &total)
{
    QStringList parts;
    if (total.volume > 0)
        parts << QStringLiteral("обем %1 m³").arg(num(total.volume, 3));
    if (total.edgeArea > 0)
        parts << QStringLiteral("обрамчване %1 m²").arg(num(total.edgeArea, 3));
    if (total.sizeArea > 0)
        parts << QStringLiteral("%1 m² по размера").arg(num(total.sizeArea, 3));
    return parts.join(QStringLiteral("; "));
}

int unitDecimals(const QString &unit)
{
    if (unit == QStringLiteral("бр."))
        return 0;
    return unit == QLatin1String("m") ? 2 : 3;
}

} // namespace kol
