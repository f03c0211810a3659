/*
 * Draws the parts of a montage sheet at positions the layout has already worked out. For a clip,
 * title and caption come first, then the picture if there is one, the marks, their number badges,
 * the frame and the legend. Marks hold page points, which toSheet turns into sheet points, while
 * pen widths and font sizes stay fixed on the sheet. Badges and legend both walk placed.numbered,
 * so a number on the clip matches its row below.
 */
#include "domains/sgl/sheetpaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace sgl::sheet {

namespace {

// Has to exceed the badge's radius of 6.2 plus 0.4, half its outline, so that a badge held this
// far from the edge shows whole.
constexpr double kBadgeInset = 7;
constexpr double kBadgeDiameter = 12.4;
constexpr double kPointDiameter = 6.8;
constexpr double kArrowHead = 8;
constexpr double kArrowSpread = 0.42; // radians either side of the shaft
constexpr double kTextBoxWidth = 170;
constexpr int kFillAlpha = 40;

QPen solidPen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Blank and unknown colour texts both end as the first row of the table.
QColor markColor(const Mark &mark)
{
    const Color *c = findColor(mark.color);
    return c ? c->value : colors().first().value;
}

// Turns an id or a Bulgarian name into the id, so "Рамка" is painted as "frame". An unknown kind
// comes back as it is and matches no branch of paintMark, so nothing is drawn for it.
QString kindId(const Mark &mark)
{
    const Kind *k = findKind(mark.kind);
    return k ? k->id : mark.kind;
}

// Needs a scale above zero, since values below 1 are inverted: 2.5 reads "увеличено 2,5 пъти",
// while 0.4 gives 1 / 0.4 and reads "смалено 2,5 пъти".
QString scalePhrase(double scale)
{
    if (scale >= 1)
        return QStringLiteral("увеличено %1 пъти").arg(num(scale, 1));
    return QStringLiteral("смалено %1 пъти").arg(num(1 / scale, 1));
}

void centred(
    QPainter *p, const QRectF &square, const QString &text, const QFont &font, const QColor &color)
{
    p->setFont(font);
    p->setPen(color);
    p->drawText(square, Qt::AlignCenter, text);
}

void paintMark(QPainter *p, const Mark &mark, const PlacedClip &placed)
{
    if (mark.points.isEmpty())
        return;
    QPolygonF pts;
    for (const QPointF &pt : mark.points)
        pts << placed.toSheet.map(pt);
    const QColor color = markColor(mark);
    QColor fill = color;
    fill.setAlpha(kFillAlpha);
    const QString kind = kindId(mark);
    // The first and last points are opposite corners in either order, and a turned clip can swap
    // them; normalized makes width and height positive again.
    const QRectF box = QRectF(pts.first(), pts.last()).normalized();

    if (kind == QLatin1String("frame") || kind == QLatin1String("ellipse")) {
        p->setPen(solidPen(color, 1.4));
        p->setBrush(mark.fill ? QBrush(fill) : QBrush(Qt::NoBrush));
        if (kind == QLatin1String("frame"))
            p->drawRect(box);
        else
            p->drawEllipse(box);
    } else if (kind == QLatin1String("line") || kind == QLatin1String("arrow")) {
        p->setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(pts);
        // The head follows the last segment, so it needs two points. For a level arrow to the
        // right the angle is 0, and the back corners lie 7.3 behind the tip, 3.3 above and below
        // it.
        if (kind == QLatin1String("arrow") && pts.size() >= 2) {
            const QPointF tip = pts.last();
            const QPointF before = pts.at(pts.size() - 2);
            const double a = std::atan2(tip.y() - before.y(), tip.x() - before.x());
            const QPolygonF head {
                tip,
                tip - kArrowHead * QPointF(std::cos(a - kArrowSpread), std::sin(a - kArrowSpread)),
                tip - kArrowHead * QPointF(std::cos(a + kArrowSpread), std::sin(a + kArrowSpread))
            };
            p->setPen(Qt::NoPen);
            p->setBrush(color);
            p->drawPolygon(head);
        }
    } else if (kind == QLatin1String("point")) {
        p->setPen(solidPen(Qt::white, 0.8));
        p->setBrush(color);
        const double r = kPointDiameter / 2;
        p->drawEllipse(QRectF(pts.first() - QPointF(r, r), QSizeF(kPointDiameter, kPointDiameter)));
    } else if (kind == QLatin1String("text")) {
        const QFont font = sheetFont(kTextMarkSize, true);
        const QString label = mark.label.simplified();
        // The 6 and 4 added to the measured size are the padding that adjusted takes off again
        // when drawing, so the text wraps as it was measured.
        const QRectF measured = QFontMetricsF(font).boundingRect(
            QRectF(0, 0, kTextBoxWidth, 1000), Qt::AlignLeft | Qt::TextWordWrap, label);
        const double w = measured.width() + 6, h = measured.height() + 4;
        // With a right edge at 400 and a box 100 wide, a point at x 350 puts the box at 299, so it
        // ends at 399.
        const QRectF target = placed.target;
        // Pulled back only as far as needed to end 1 inside the clip.
        const QRectF textBox(std::min(pts.first().x(), target.right() - w - 1),
            std::min(pts.first().y(), target.bottom() - h - 1), w, h);
        p->setPen(solidPen(color, 0.6));
        // Nearly opaque, so that the drawing underneath does not disturb the label.
        p->setBrush(QColor(255, 255, 255, 235));
        p->drawRect(textBox);
        p->setFont(font);
        p->setPen(color);
        p->drawText(
            textBox.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);
    }
}

void paintBadges(QPainter *p, const Clip &clip, const PlacedClip &placed)
{
    const QRectF t = placed.target;
    const QFont font = sheetFont(kBadgeSize, true);
    int number = 0;
    for (int index : placed.numbered) {
        // Counted before the check for points: a mark without points gets no badge but uses up its
        // number, as it does in the legend.
        ++number;
        const Mark &mark = clip.marks.at(index);
        if (mark.points.isEmpty())
            continue;
        const QPointF first = placed.toSheet.map(mark.points.first());
        const QString kind = kindId(mark);
        // The badge sits on the first point unless the kind says otherwise. Frames and ellipses
        // use their top left corner as seen on the sheet, and a point moves it 8 right and 8 up,
        // clear of the dot.
        QPointF anchor = first;
        if (kind == QLatin1String("frame") || kind == QLatin1String("ellipse"))
            anchor = QRectF(first, placed.toSheet.map(mark.points.last())).normalized().topLeft();
        else if (kind == QLatin1String("point"))
            anchor = first + QPointF(8, -8);
        // Held inside the clip so that the clip region never cuts a badge.
        anchor.setX(
            std::max(t.left() + kBadgeInset, std::min(t.right() - kBadgeInset, anchor.x())));
        // In a clip less than 14 high the two limits cross, and the outer max lets the top one
        // win.
        anchor.setY(
            std::max(t.top() + kBadgeInset, std::min(t.bottom() - kBadgeInset, anchor.y())));
        const double r = kBadgeDiameter / 2;
        p->setPen(solidPen(Qt::white, 0.8));
        p->setBrush(markColor(mark));
        p->drawEllipse(QRectF(anchor - QPointF(r, r), QSizeF(kBadgeDiameter, kBadgeDiameter)));
        centred(p, QRectF(anchor - QPointF(7, 7), QSizeF(14, 14)), QString::number(number), font,
            Qt::white);
    }
}

void paintLegend(QPainter *p, const Clip &clip, const PlacedClip &placed)
{
    const QRectF cell = placed.cell;
    const QFont font = sheetFont(kLegendSize, false);
    const QFont numberFont = sheetFont(kBadgeSize, true);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    // Rows start 6 below the clip. With a cell bottom of 500 a row has to start above 494; the
    // marks after that get no row.
    double y = placed.target.bottom() + 6;
    int number = 0;
    for (int index : placed.numbered) {
        if (!(y < cell.bottom() - 6))
            break;
        ++number;
        const Mark &mark = clip.marks.at(index);
        const QString label = mark.label.simplified();
        // Measured at the width of the rectangle painted below, or the height would not suit the
        // wrapped lines.
        const double h = label.isEmpty() ? 0 : textHeight(font, cell.width() - 16, label);
        const QRectF dot(cell.x(), y, 10, 10);
        p->setPen(Qt::NoPen);
        p->setBrush(markColor(mark));
        p->drawEllipse(dot);
        centred(p, dot, QString::number(number), numberFont, Qt::white);
        wrapped(p, QRectF(cell.x() + 14, y - 0.5, cell.width() - 16, h), label, font, kMainText);
        y += h + 2;
    }
    p->restore();
}

} // namespace

double textHeight(const QFont &font, double width, const QString &text)
{
    // The great height leaves the text room to wrap, so the result follows from the width and the
    // font.
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, 100000), Qt::AlignLeft | Qt::TextWordWrap, text)
        .height();
}

void line(QPainter *p, const QRectF &rect, const QString &text, const QFont &font,
    const QColor &color, Qt::TextElideMode elide, Qt::Alignment align)
{
    // Shortened with the font that paints it. With ElideNone the text is passed on whole, even
    // when it is wider than the rectangle.
    const QString shown
        = elide == Qt::ElideNone ? text : QFontMetricsF(font).elidedText(text, elide, rect.width());
    p->setFont(font);
    p->setPen(color);
    p->drawText(rect, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

void wrapped(
    QPainter *p, const QRectF &rect, const QString &text, const QFont &font, const QColor &color)
{
    p->save();
    // Intersecting keeps a clip set by the caller in force; restore then drops this one together
    // with the font and pen.
    p->setClipRect(rect, Qt::IntersectClip);
    p->setFont(font);
    p->setPen(color);
    p->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    p->restore();
}

void rule(QPainter *p, const QPointF &from, const QPointF &to)
{
    p->setPen(solidPen(kRule, 0.6));
    p->drawLine(from, to);
}

void clip(
    QPainter *p, const Clip &clip, int number, const PlacedClip &placed, const QImage &picture)
{
    const QRectF cell = placed.cell;
    line(p, QRectF(cell.x(), cell.y(), cell.width(), 14),
        QStringLiteral("%1. %2").arg(QString::number(number), clip.title.simplified()),
        sheetFont(kClipTitleSize, true), kMainText, Qt::ElideRight);
    // Elided in the middle, so that the start of the file name and the scale at the end stay
    // readable.
    line(p, QRectF(cell.x(), cell.y() + 15, cell.width(), 10),
        QStringLiteral("%1, стр. %2 · %3")
            .arg(clip.file, QString::number(clip.page), scalePhrase(placed.scale)),
        sheetFont(kCaptionSize, false), kSecondary, Qt::ElideMiddle);

    // A null picture means that the drawing lies under the overlay as vector content, so the
    // rectangle must not be filled here. A picture has to be painted before the marks or it would
    // hide them.
    if (!picture.isNull()) {
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        p->drawImage(placed.target, picture);
    }

    p->save();
    // Marks may reach past the clip's region and are cut at its rectangle. The restore has to come
    // before the frame, half of whose line lies outside, and before the legend below it.
    p->setClipRect(placed.target, Qt::ReplaceClip);
    p->setRenderHint(QPainter::Antialiasing, true);
    for (const Mark &mark : clip.marks)
        paintMark(p, mark, placed);
    paintBadges(p, clip, placed);
    p->restore();

    p->setPen(solidPen(kSecondary, 0.7));
    p->setBrush(Qt::NoBrush);
    p->drawRect(placed.target);

    paintLegend(p, clip, placed);
}

} // namespace sgl::sheet
