/*
 * Paints the bar pictures of the link types. An id picks the days of the two bars, the days become
 * x positions on the scale, and the picture is built from back to front: scale, overlap band,
 * bars, arrow, lag mark, caption. Everything is placed in canvas pixels and halved at the very
 * end, so a 6-pixel line comes out 3 pixels wide. The ids tie the layout table, arrowPoints,
 * drawLag and shemi together, so a new link type has to be entered in each of them that concerns
 * it.
 */
#include "domains/tp/schedule/reader/linkpictures.h"

#include "domains/tp/schedule/schedulediagrams.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace shm {

// The canvas is drawn at twice the size handed out.
constexpr int kWidth = 1800;
constexpr int kHeight = 720;
// The space left of the scale holds the bar names at x 36 and the word for "day" at x 120.
constexpr qreal kLeft = 240;
// Twelve days fill 1460 pixels, so the scale runs from 240 to 1700. The dividend must stay a
// floating-point number: integer division would cut each day to 121 and the scale would end early.
constexpr qreal kDay = 1460.0 / 12;
constexpr qreal kGridTop = 88;
// Lies below the lower bar, which ends at 324 + 80 = 404, with room between them for the overlap's
// lag mark at 428.
constexpr qreal kAxisY = 476;
constexpr qreal kBarHeight = 80;

const QColor kInk(0x26, 0x26, 0x26);
const QColor kGrid(0xD9, 0xD9, 0xD9);
const QColor kOverlap(0xFF, 0xF2, 0xCC);
const QColor kLag(0xC0, 0x00, 0x00);

// The days of the two bars and the text under the drawing.
struct Layout
{
    QString id;
    // Day numbers on the scale, counted from 1, with both the first and the last day belonging to
    // the bar.
    int aFirst, aLast, bFirst, bLast;
    QString text;
};

const QList<Layout> &layouts()
{
    // The first day of Б follows from the link: А ends on day 5, so plain FS starts Б on 6 and
    // FS+2 on 8. With −2, А ends on day 6 and Б starts on 5, so the bars share days 5 and 6.
    static const QList<Layout> table{
        {QStringLiteral("FS"), 1, 5, 6, 10, QStringLiteral("FS – Б започва непосредствено след завършването на А")},
        {QStringLiteral("FS_lag"), 1, 5, 8, 12, QStringLiteral("FS+2 дни – Б започва 2 дни след завършването на А")},
        {QStringLiteral("FS_zastap"), 1, 6, 5, 10,
         QStringLiteral("FS−2 дни – Б започва 2 дни преди завършването на А (застъпване)")},
        {QStringLiteral("SS"), 2, 7, 2, 9, QStringLiteral("SS – Б започва едновременно с А")},
        {QStringLiteral("FF"), 1, 9, 5, 9, QStringLiteral("FF – Б завършва едновременно с А")},
    };
    return table;
}

const Layout &layoutOf(const QString &id)
{
    for (const Layout &l : layouts()) {
        if (l.id == id)
            return l;
    }
    // An unknown id falls back to the first entry, so "FS" has to stay at the head of the table.
    return layouts().first();
}

// One bar: its days, top, colour, letter and role.
struct Bar
{
    int first, last;
    qreal top;
    QColor colour;
    QString letter;
    QString role;

    // A day covers the cell from (day − 1) to day, which makes adjoining bars meet: А ending on
    // day 5 has its right edge at about 848, and so has the left edge of Б starting on day 6.
    qreal left() const { return kLeft + (first - 1) * kDay; }
    qreal right() const { return kLeft + last * kDay; }
};

// Text with its left end at x and its baseline at y.
void textAt(QPainter &p, qreal x, qreal baseline, const QString &text, QStringList *texts)
{
    p.drawText(QPointF(x, baseline), text);
    if (texts)
        texts->append(text);
}

void gridLine(QPainter &p, int i)
{
    // Here i counts cell edges, not days: 0 is the left edge of day 1 and 12 the right edge of day
    // 12, hence thirteen lines for twelve days.
    const qreal x = kLeft + i * kDay;
    QPen pen(kGrid, 2);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(x, kGridTop), QPointF(x, kAxisY));
}

void drawScale(QPainter &p, QStringList *texts)
{
    for (int i = 0; i <= 12; ++i)
        gridLine(p, i);
    nachertiLinia(p, QPointF(kLeft, kAxisY), QPointF(kLeft + 12 * kDay, kAxisY), kInk, 4);
    const QFont font = diagramFont(22, false);
    const QFontMetricsF fm(font);
    p.setFont(font);
    // Set after the lines, because gridLine and nachertiLinia leave their own pens in the painter.
    p.setPen(kInk);
    const qreal baseline = 488 + fm.ascent();
    for (int d = 1; d <= 12; ++d) {
        const QString number = QString::number(d);
        textAt(p, kLeft + (d - 1) * kDay + kDay / 2 - fm.horizontalAdvance(number) / 2, baseline, number, texts);
    }
    textAt(p, 120, baseline, QStringLiteral("ден"), texts);
}

// The band where the two bars overlap, with the grid drawn again over it.
void drawOverlap(QPainter &p, const Bar &a, const Bar &b)
{
    // The band ends at 88 + 386 = 474, the upper edge of the 4-pixel axis line centred on 476, so
    // it does not paint over the axis.
    p.fillRect(QRectF(QPointF(b.left(), kGridTop), QPointF(a.right(), kGridTop + 386)), kOverlap);
    // The fill covers the grid lines drawn by drawScale. With Б from day 5 and А to day 6, edges
    // 4, 5 and 6 are drawn again, borders included.
    for (int k = b.first - 1; k <= a.last; ++k)
        gridLine(p, k);
}

void drawBar(QPainter &p, const Bar &bar, QStringList *texts)
{
    const QRectF rect(QPointF(bar.left(), bar.top), QPointF(bar.right(), bar.top + kBarHeight));
    p.setPen(Qt::NoPen);
    p.setBrush(bar.colour);
    p.drawRoundedRect(rect, 12, 12, Qt::AbsoluteSize);
    p.setBrush(Qt::NoBrush);

    const QString inside = QStringLiteral("%1 – %2").arg(bar.letter, bar.role);
    const QFont insideFont = diagramFont(28, true);
    const QFontMetricsF im(insideFont);
    // The role is written only where it leaves more than 32 pixels of the bar's width free;
    // otherwise it is left out of `texts` too. The name to the left of the scale is drawn in
    // either case.
    if (im.horizontalAdvance(inside) < rect.width() - 32) {
        p.setFont(insideFont);
        p.setPen(Qt::white);
        textAt(p, rect.center().x() - im.horizontalAdvance(inside) / 2, bar.top + 20 + im.ascent(), inside, texts);
    }
    const QFont nameFont = diagramFont(30, true);
    p.setFont(nameFont);
    p.setPen(bar.colour);
    textAt(p, 36, bar.top + 18 + QFontMetricsF(nameFont).ascent(), QStringLiteral("Дейност %1").arg(bar.letter),
           texts);
}

QList<QPointF> arrowPoints(const QString &id, const Bar &a, const Bar &b)
{
    // The heights follow the bar tops passed by nachertiVrazka: 164 and 364 are the middles of the
    // bars at 124 and 324, and 320 is 4 pixels above the lower bar. Moving a bar means changing
    // these numbers as well.
    const qreal aL = a.left(), aR = a.right(), bL = b.left(), bR = b.right();
    if (id == u"FS" || id == u"FS_lag")
        return {{aR, 164}, {bL + 28, 164}, {bL + 28, 320}};
    // Б starts left of the end of А here, so the line first steps 44 pixels out to the right, then
    // runs back between the bars at 264 and comes down on Б.
    if (id == u"FS_zastap")
        return {{aR, 164}, {aR + 44, 164}, {aR + 44, 264}, {bL + 28, 264}, {bL + 28, 320}};
    if (id == u"SS")
        return {{aL, 164}, {aL - 48, 164}, {aL - 48, 364}, {bL - 2, 364}};
    if (id == u"FF")
        return {{aR, 164}, {aR + 48, 164}, {aR + 48, 364}, {bR + 2, 364}};
    // No points means no arrow; nachertiVrazka checks for this.
    return {};
}

void drawLag(QPainter &p, const QString &id, const Bar &a, const Bar &b, QStringList *texts)
{
    if (id == u"FS_lag")
        nachertiRazmer(p, a.right(), b.left(), 276, QStringLiteral("+2 дни"), false, texts);
    else if (id == u"FS_zastap")
        nachertiRazmer(p, b.left(), a.right(), 428, QStringLiteral("−2 дни (застъпване)"), true, texts);
}

void drawCaption(QPainter &p, const QString &text, QStringList *texts)
{
    const QFont font = diagramFont(30, false);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(kInk);
    textAt(p, 900 - fm.horizontalAdvance(text) / 2, 600 + fm.ascent(), text, texts);
}

void filledTriangle(QPainter &p, const QPolygonF &triangle, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(triangle);
    p.setBrush(Qt::NoBrush);
}

} // namespace shm

const QList<Shema> &shemi()
{
    static const QList<Shema> list{
        {QStringLiteral("FS"), QStringLiteral("vrazka_fs.png"), QStringLiteral("Връзка „край – начало“ (FS) без лаг")},
        {QStringLiteral("FS_lag"), QStringLiteral("vrazka_fs_lag.png"),
         QStringLiteral("Връзка „край – начало“ с изчакване (FS+N дни)")},
        {QStringLiteral("FS_zastap"), QStringLiteral("vrazka_fs_zastapvane.png"),
         QStringLiteral("Връзка „край – начало“ със застъпване (FS-N дни)")},
        {QStringLiteral("SS"), QStringLiteral("vrazka_ss.png"), QStringLiteral("Връзка „начало – начало“ (SS)")},
        {QStringLiteral("FF"), QStringLiteral("vrazka_ff.png"), QStringLiteral("Връзка „край – край“ (FF)")},
    };
    return list;
}

QImage nachertiVrazka(const QString &id, QStringList *texts)
{
    const shm::Layout &layout = shm::layoutOf(id);
    const shm::Bar a{layout.aFirst, layout.aLast, 124, QColor(0x2F, 0x55, 0x97), QStringLiteral("А"),
                     QStringLiteral("предшестваща")};
    const shm::Bar b{layout.bFirst, layout.bLast, 324, QColor(0xC5, 0x5A, 0x11), QStringLiteral("Б"),
                     QStringLiteral("следваща")};

    QImage canvas(shm::kWidth, shm::kHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    shm::drawScale(p, texts);
    // Tests the id of the layout found, while the arrow and the lag go by the id asked for. The
    // band must come before the bars, which would otherwise be covered by it.
    if (layout.id == u"FS_zastap")
        shm::drawOverlap(p, a, b);
    shm::drawBar(p, a, texts);
    shm::drawBar(p, b, texts);
    const QList<QPointF> arrow = shm::arrowPoints(id, a, b);
    if (!arrow.isEmpty())
        nachertiStrelka(p, arrow, shm::kInk);
    shm::drawLag(p, id, a, b, texts);
    shm::drawCaption(p, layout.text, texts);
    // Painting is finished before the canvas is read for scaling.
    p.end();
    return canvas.scaled(shm::kWidth / 2, shm::kHeight / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void nachertiLinia(QPainter &painter, const QPointF &from, const QPointF &to, const QColor &colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(from, to);
}

void nachertiStrelka(QPainter &painter, const QList<QPointF> &points, const QColor &colour)
{
    if (points.size() < 2)
        return;
    QPen pen(colour, 6);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF(points));

    const QPointF tip = points.last();
    const QLineF last(points.at(points.size() - 2), tip);
    // Without a length the last segment has no direction, and the division below would be by zero;
    // the line then stays without a head.
    if (last.length() <= 0)
        return;
    // Unit vector of the last segment, and its normal below. For a segment going straight down to
    // (x, 320) it is (0, 1), so the base of the head lies at y 290 with corners 16.5 pixels to
    // either side.
    const QPointF along = (tip - last.p1()) / last.length();
    const QPointF across(-along.y(), along.x());
    const QPointF base = tip - along * 30;
    shm::filledTriangle(painter, QPolygonF{tip, base + across * 16.5, base - across * 16.5}, colour);
}

void nachertiRazmer(QPainter &painter, qreal x1, qreal x2, qreal y, const QString &label, bool right,
                    QStringList *texts)
{
    nachertiLinia(painter, QPointF(x1, y), QPointF(x2, y), shm::kLag, 4);
    nachertiLinia(painter, QPointF(x1, y - 18), QPointF(x1, y + 18), shm::kLag, 4);
    nachertiLinia(painter, QPointF(x2, y - 18), QPointF(x2, y + 18), shm::kLag, 4);
    // Both heads point outwards with their bases 18 pixels inside the line, which requires x1 to
    // be less than x2.
    shm::filledTriangle(painter, QPolygonF{{x1, y}, {x1 + 18, y - 9}, {x1 + 18, y + 9}}, shm::kLag);
    shm::filledTriangle(painter, QPolygonF{{x2, y}, {x2 - 18, y - 9}, {x2 - 18, y + 9}}, shm::kLag);

    const QFont font = diagramFont(28, true);
    const QFontMetricsF fm(font);
    const qreal width = fm.horizontalAdvance(label);
    const qreal x = right ? std::max(x1, x2) + 24 : (x1 + x2) / 2 - width / 2;
    // Beside the line, the 44-pixel label box is centred on y; above it, the box ends 16 pixels
    // over the line.
    const qreal top = right ? y - 22 : y - 60;
    // The white box hides the grid behind the label, so it is painted before the text.
    painter.fillRect(QRectF(x - 8, top, width + 16, 44), Qt::white);
    painter.setFont(font);
    painter.setPen(shm::kLag);
    shm::textAt(painter, x, top + fm.ascent(), label, texts);
}

} // namespace tp::g5
