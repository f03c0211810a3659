/*
 * Measures one timber markup in metres, square and cubic metres, then sums the results over a
 * whole book. compute() clamps the section sides, picks the formula by method and returns a WoodQ
 * whose unit is the richest measure the item's dimensions allow. quantityText() only formats such
 * a result, so it must get the WoodQ computed from the same item. woodTotals() runs compute() once
 * per listed item and works in two passes, because the level breakdown depends on what the
 * finished row contains.
 */
#include "domains/kol/woodquantities.h"
#include "core/bgcount.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"
#include "domains/kol/woodseries.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

const QString kM = QStringLiteral("m");
const QString kM2 = QStringLiteral("m²");
const QString kM3 = QStringLiteral("m³");

// A drawn polyline counts each segment as a separate piece. With b 0.08, h 0.14, two 3 m segments
// and count 2 this gives 4 pieces, 12 m and 0.08 × 0.14 × 6 × 2 = 0.1344 m³.
WoodQ member(const WoodItem &item, double mpp, double f, double bw, double bh)
{
    WoodQ q;
    const int n = std::max(item.count, 1);
    double pieces = 0;
    double drawn = 0;
    for (int i = 1; i < item.points.size(); ++i) {
        const double len = QLineF(item.points.at(i - 1), item.points.at(i)).length() * mpp * f;
        drawn += len;
        // Coincident points add no piece, though their negligible length still enters the sum.
        if (len > 1e-6)
            ++pieces;
    }
    q.drawn = drawn;
    double length = drawn;
    // A written length replaces the measured one and stands for a single piece per copy, however
    // many segments were drawn. It is taken as the true length, so the slope factor does not touch
    // it; q.drawn keeps the measured value for the text.
    if (item.labelLength > 0) {
        pieces = 1;
        length = item.labelLength;
    }
    q.pieces = int(pieces) * n;
    q.length = length * n;
    // The side face: height times length, or width times length when no height is given.
    q.area = (item.h > 0 ? item.h : bw) * length * n;
    q.volume = bw * bh * length * n;
    // Volume needs both sides of the section. With one side missing the item is counted in m²,
    // with both missing in m.
    q.unit = q.volume > 0 ? kM3 : q.area > 0 ? kM2 : kM;
    q.quantity = q.volume > 0 ? q.volume : q.area > 0 ? q.area : q.length;
    return q;
}

// Takes no slope factor because seriesMembers() and seriesFieldArea() already apply it;
// multiplying again would count the slope twice.
WoodQ series(const WoodItem &item, double mpp, double bw, double bh)
{
    WoodQ q;
    const QList<SeriesMember> members = seriesMembers(item, mpp);
    q.pieces = int(members.size());
    for (const SeriesMember &m : members)
        q.length += m.length;
    q.area = seriesFieldArea(item, mpp);
    q.volume = bw * bh * q.length;
    q.unit = q.volume > 0 ? kM3 : kM;
    q.quantity = q.volume > 0 ? q.volume : q.length;
    return q;
}

WoodQ board(const WoodItem &item, double mpp, double f, double bh)
{
    WoodQ q;
    // The squared scale turns square points into m². Volume inherits the slope through this area,
    // while the perimeter stays in plan measure.
    q.area = f * areaWithHoles(item.points, item.openings) * mpp * mpp;
    q.perimeter = perimeterWithHoles(item.points, item.openings) * mpp;
    q.volume = bh * q.area;
    q.edgeArea = f * bh * q.perimeter;
    q.pieces = 1;
    q.unit = q.volume > 0 ? kM3 : kM2;
    q.quantity = q.volume > 0 ? q.volume : q.area;
    return q;
}

QString slopeNote(const WoodItem &item)
{
    Slope s;
    // A slope that does not parse, or one whose factor is practically 1, leaves the text without a
    // note.
    if (!parseSlope(item.slope, &s) || std::abs(s.factor() - 1) <= 1e-9)
        return QString();
    return QStringLiteral(" (наклон %1, ×%2)").arg(s.text(), num(s.factor(), 4));
}

} // namespace

WoodQ compute(const WoodItem &item, double mpp)
{
    // Without a scale every amount stays zero, but the unit is still filled in.
    if (mpp <= 0) {
        WoodQ q;
        q.unit = item.method == WoodMethod::Board ? kM2 : kM;
        return q;
    }
    // Negative sides count as missing, so they cannot produce a negative volume.
    const double bw = std::max(item.b, 0.0);
    const double bh = std::max(item.h, 0.0);
    switch (item.method) {
    case WoodMethod::Member:
        return member(item, mpp, slopeFactor(item), bw, bh);
    case WoodMethod::Series:
        return series(item, mpp, bw, bh);
    case WoodMethod::Board:
        return board(item, mpp, slopeFactor(item), bh);
    }
    return WoodQ();
}

QString quantityText(const WoodItem &item, const WoodQ &q)
{
    switch (item.method) {
    case WoodMethod::Member: {
        const int n = std::max(item.count, 1);
        QString text;
        if (item.count > 1)
            text = QStringLiteral("%1 × ").arg(item.count);
        // Length and volume in q cover all copies, so dividing by n restores the figures of one.
        text += QStringLiteral("%1 m · %2 m³").arg(num(q.length / n, 2), num(q.volume / n, 3));
        if (item.count > 1)
            text += QStringLiteral(" = %1 m · %2 m³").arg(num(q.length, 2), num(q.volume, 3));
        // The label is shown in centimetres, 4.2 m as 420. No slope note follows, since the slope
        // did not affect the counted length.
        if (item.labelLength > 0)
            return text
                + QStringLiteral(" (по надписа L=%1; начертано %2 m)")
                      .arg(num(item.labelLength * 100, 1), num(q.drawn, 2));
        return text + slopeNote(item);
    }
    case WoodMethod::Series:
        return QStringLiteral("%1 бр. · %2 m · %3 m³; поле %4 m²")
                   .arg(QString::number(q.pieces), num(q.length, 2), num(q.volume, 3),
                        num(q.area, 3))
            + slopeNote(item);
    case WoodMethod::Board: {
        QString text = QStringLiteral("%1 m² · %2 m³").arg(num(q.area, 3), num(q.volume, 3));
        if (!item.openings.isEmpty())
            text += QStringLiteral(", ") + bgnum::counted(item.openings.size(), QStringLiteral("изрязан отвор"), QStringLiteral("изрязани отвора"));
        return text + slopeNote(item);
    }
    }
    return QString();
}

QList<WoodTotal> woodTotals(const WoodBook &book)
{
    QList<WoodTotal> rows;
    // Items whose group is not in the table keep -1 and stay out of both passes.
    QList<int> rowOf(book.items.size(), -1);
    QList<WoodQ> qs(book.items.size());
    for (const WoodGroup &g : woodGroups()) {
        for (int i = 0; i < book.items.size(); ++i) {
            const WoodItem &item = book.items.at(i);
            if (item.group != g.key)
                continue;
            const QString kind = item.kind.trimmed();
            int r = -1;
            for (int j = 0; j < rows.size(); ++j) {
                if (rows.at(j).group == g.key && rows.at(j).kind == kind) {
                    r = j;
                    break;
                }
            }
            if (r < 0) {
                WoodTotal t;
                t.group = g.key;
                t.kind = kind;
                rows << t;
                r = int(rows.size()) - 1;
            }
            rowOf[i] = r;
            qs[i] = compute(item, book.mpp(item.sheet));
            const WoodQ &q = qs.at(i);
            WoodTotal &t = rows[r];
            // One item that is not a board settles this for the whole row.
            if (item.method != WoodMethod::Board)
                t.allBoards = false;
            if (item.method == WoodMethod::Member || item.method == WoodMethod::Series) {
                t.pieces += q.pieces;
                t.length += q.length;
            }
            // A member's area is its side face, not a covered field, so it is left out of the sum.
            if (item.method == WoodMethod::Series || item.method == WoodMethod::Board)
                t.area += q.area;
            t.volume += q.volume;
            ++t.itemCount;
        }
    }
    // Levels once every row knows whether it holds boardings only.
    for (int i = 0; i < book.items.size(); ++i) {
        if (rowOf.at(i) < 0)
            continue;
        WoodTotal &t = rows[rowOf.at(i)];
        // Choosing per item instead would add m² to m³ in a kind that mixes boards and members.
        const double value = t.allBoards ? qs.at(i).area : qs.at(i).volume;
        const QString level = book.items.at(i).level.trimmed();
        auto it = std::find_if(t.byLevel.begin(), t.byLevel.end(),
                               [&level](const QPair<QString, double> &e) { return e.first == level; });
        if (it == t.byLevel.end())
            t.byLevel << qMakePair(level, value);
        else
            it->second += value;
    }
    return rows;
}

} // namespace kol
