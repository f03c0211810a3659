/*
 * Draws the networks over a rendered plan sheet and reports which parts of a sheet have not been
 * looked through. The picture starts as a rendering of the page or a crop of it, gains a ruler
 * border, and is then painted in layers: span lines, route points and, when no route is named,
 * section numbers and counted marks. Plan positions pass through one mapping that accounts for
 * region and rotation, so the layers line up with the rendering. Book and result entries are
 * matched to the sheet by its id, and those of other sheets are skipped.
 */
#include "domains/vik/planpicture.h"

#include "domains/kol/picture.h"
#include "domains/vik/numbers.h"
#include "domains/vik/plangeometry.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolhelpers.h"
#include "domains/vik/viewing.h"
#include "formats/pdfdocument.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace vik {

namespace {

constexpr double kMaxScale = 8; // px per pt
constexpr int kMargin = 44; // px of rulers
constexpr double kMarkMargin = 20; // pt around the region for counted marks
constexpr int kMaxLabelledGroups = 150;

struct MarkGroup
{
    QPointF at;
    QColor color;
    QStringList labels;
};

// Up to three labels are shown in full. Five labels such as е1 to е5 become "е1 е2 е3 +2", which
// keeps crowded spots readable.
QString groupLabel(const QStringList &labels)
{
    if (labels.size() < 4)
        return labels.join(u' ');
    return labels.mid(0, 3).join(u' ') + QStringLiteral(" +%1").arg(labels.size() - 3);
}

} // namespace

QImage planPicture(const Book &book, const Result &result, const kol::PdfDocument &pdf,
                   const QString &sheetId, int page, const QSizeF &pageSize, int rotation,
                   const QString &route, int maxSide, const QRectF &crop)
{
    const QRectF whole(0, 0, pageSize.width(), pageSize.height());
    QRectF region = whole;
    if (crop.width() > 0 && crop.height() > 0)
        region = crop.intersected(whole);
    // A crop that lies wholly off the sheet leaves an empty intersection, so the whole page is
    // shown instead. The negated test also catches NaN sizes.
    if (!(region.width() > 0) || !(region.height() > 0))
        region = whole;

    const double longer = std::max(region.width(), region.height());
    // The longer side is fitted to maxSide: 800 pt with maxSide 1600 gives 2 px per pt. A crop of
    // 100 pt would give 16 and is held at 8.
    const double scale = longer > 0 ? std::min(maxSide / longer, kMaxScale) : kMaxScale;
    // Pages count from 1 in the argument and from 0 in the rendering call.
    const QImage rendering = pdf.render(page - 1, region, scale, maxSide);
    QImage out = rotation == 0 ? kol::annotate(rendering, region, {}, true)
                               : kol::annotateTurned(rendering, region, rotation, true);
    // With no rendering, or no room left inside the borders (88 px or less on a side), the picture
    // goes back without the overlay.
    if (rendering.isNull() || out.width() <= 2 * kMargin || out.height() <= 2 * kMargin)
        return out;

    // The mapping takes the size of the bare rendering, not that of out, which also holds the
    // borders and may be turned.
    const QSize size = rendering.size();
    const auto at = [&](const QPointF &pt) {
        return kol::annotatedPoint(size, region, rotation, pt);
    };
    const bool named = !route.trimmed().isEmpty();
    // Without a route name everything counts as stressed. With one, other routes are still drawn,
    // but paler, smaller and without point labels.
    const auto stressed = [&](const QString &name) { return !named || keyEqual(name, route); };

    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // Clipping keeps lines and marks that run past the region from painting over the rulers.
    p.setClipRect(QRect(kMargin, kMargin, out.width() - 2 * kMargin, out.height() - 2 * kMargin));

    // Stretch lines.
    for (const Span &span : result.spans) {
        if (span.planLine.size() < 2 || !keyEqual(span.sheet, sheetId))
            continue;
        const bool on = stressed(span.route);
        QColor color = netColor(span.net);
        color.setAlpha(on ? 200 : 90);
        // The 5 px width needs both a named route and a match, so a general view keeps 3.2 px for
        // all its lines.
        p.setPen(QPen(color, on && named ? 5 : 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPolygonF line;
        for (const QPointF &pt : span.planLine)
            line << at(pt);
        p.drawPolyline(line);
    }

    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);

    // Route points.
    for (const Route &r : book.routes) {
        const bool on = stressed(r.name);
        const QColor color = netColor(r.net);
        for (const Point &point : r.points) {
            const PointPlace *place = point.placeOn(sheetId);
            if (!place)
                continue;
            const QPointF c = at(place->pos);
            p.setPen(QPen(color.darker(140), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            // White fill means the point has no structure entered; a pale tint of the network
            // colour means it has one.
            p.setBrush(point.structure.trimmed().isEmpty() ? QColor(Qt::white) : color.lighter(165));
            const double radius = on ? 5.5 : 3.5;
            p.drawEllipse(c, radius, radius);
            if (on)
                drawLabel(p, font, c, point.name, color);
        }
    }

    if (!named) {
        // Numbers of the sections without profile.
        for (const Stub &stub : book.stubs) {
            if (stub.line.size() < 2 || !keyEqual(stub.sheet, sheetId))
                continue;
            // Halfway between the two ends in a straight line, so on a bent section the number may
            // sit beside the line.
            const QPointF mid = (stub.line.first() + stub.line.last()) / 2;
            drawLabel(p, font, at(mid), QStringLiteral("№%1").arg(stub.no), netColor(stub.net));
        }

        // Counted marks, grouped by their place to a tenth of a point.
        const QRectF markRegion =
            region.adjusted(-kMarkMargin, -kMarkMargin, kMarkMargin, kMarkMargin);
        QList<MarkGroup> groups;
        // Maps a rounded place to an index in groups. An index stays valid when an append moves
        // the list's storage, which a pointer would not.
        QHash<QString, qsizetype> byKey;
        for (const Item &item : book.items) {
            const QString label = QStringLiteral("е%1").arg(item.no);
            for (const ItemPlace &place : item.places) {
                if (!keyEqual(place.sheet, sheetId))
                    continue;
                for (const QPointF &spot : place.points) {
                    if (spot.x() < markRegion.left() || spot.x() > markRegion.right()
                        || spot.y() < markRegion.top() || spot.y() > markRegion.bottom())
                        continue;
                    // Spots at x = 12.33 and 12.34 both round to 123 and share a square if y
                    // agrees too; 12.36 becomes 124 and starts another.
                    const QString key = QStringLiteral("%1|%2")
                                            .arg(std::llround(spot.x() * 10))
                                            .arg(std::llround(spot.y() * 10));
                    auto it = byKey.constFind(key);
                    if (it == byKey.constEnd()) {
                        it = byKey.insert(key, groups.size());
                        // The first item found at a place sets the position and colour of the
                        // square; later ones add only their labels.
                        groups.append({spot, netColor(item.net), {}});
                    }
                    MarkGroup &group = groups[*it];
                    // An item with several points at one place is named there once.
                    if (!group.labels.contains(label))
                        group.labels << label;
                }
            }
        }
        // Labels are all or nothing: 150 groups are labelled, 151 are drawn as bare squares.
        // Groups in the extra strip around the region count as well.
        const bool labelled = groups.size() <= kMaxLabelledGroups;
        for (const MarkGroup &group : groups) {
            const QPointF c = at(group.at);
            p.setPen(QPen(group.color.darker(140), 1.5, Qt::SolidLine, Qt::SquareCap,
                          Qt::BevelJoin));
            p.setBrush(group.color.lighter(150));
            p.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
            if (labelled)
                drawLabel(p, font, c, groupLabel(group.labels), group.color);
        }
    }
    // Painting has to end before out is handed over, as the painter still works on its pixels
    // until then.
    p.end();
    return out;
}

QImage planPicture(const Book &book, const Result &result, const OpenedSheet &sheet, int rotation,
                   const QString &route, int maxSide, const QRectF &crop)
{
    // Without an open document the result is a null image, which callers can test with isNull().
    if (!sheet.pdf)
        return {};
    return planPicture(book, result, *sheet.pdf, sheet.sheet.id, sheet.sheet.page, sheet.box.size,
                       rotation, route, maxSide, crop);
}

QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null picture cannot be saved, so the returned array is then empty.
    picture.save(&buffer, "PNG");
    return bytes;
}

QString unseenText(const Book &book, const QString &sheetId)
{
    // The order of the checks matters: a sheet declared as not counted is reported so even if it
    // has regions, and unseen() is reached only with an existing record.
    const Seen *seen = book.seenOf(sheetId);
    if (seen && seen->notCounted)
        return QStringLiteral("Лист %1 е обявен за лист без броене (set_vik_sheet с counted: false).")
            .arg(sheetId);
    if (!seen || seen->regions.isEmpty())
        return QStringLiteral("Лист %1 още не е преглеждан парче по парче (mark_vik_items).")
            .arg(sheetId);
    const QList<QRectF> pieces = unseen(*seen);
    if (pieces.isEmpty())
        return QStringLiteral("Лист %1 е прегледан целият.").arg(sheetId);
    QStringList shown;
    // At most 12 pieces are listed, while the sentence gives the full count: for 15 pieces it says
    // 15, lists 12 and ends with an ellipsis.
    for (qsizetype i = 0; i < pieces.size() && i < 12; ++i) {
        const QRectF &r = pieces[i];
        shown << QStringLiteral("[%1, %2, %3, %4]")
                     .arg(std::llround(r.x()))
                     .arg(std::llround(r.y()))
                     .arg(std::llround(r.width()))
                     .arg(std::llround(r.height()));
    }
    return QStringLiteral("От лист %1 остават непрегледани %2 парчета [x, y, ширина, височина]: %3%4.")
        .arg(sheetId, QString::number(pieces.size()), shown.join(QStringLiteral("; ")),
             pieces.size() > 12 ? QStringLiteral(" …") : QString());
}

} // namespace vik
