// Speed of the plan line search and of the plan picture.
//
// Line nodes: kol::findRouteNodes along a bent axis laid diagonally across a
// generated A0 sheet of 10^4, 10^5 and 10^6 segments (a third of them in the
// pipe's style, so that the node search meets many ends). The baseline
// gathers the same ends and clusters them through a plain hash of 0.4 pt
// cells. Target: under 100 ms at 10^5.
//
// Plan picture: vik::planPicture of a whole A0 vector sheet at 1500 px with
// 40 placed stretches, 200 route points and 300 counted marks, against the
// bare rendering of the same region. Target: under 1 s.
//
// Prints "name value unit baseline-value ratio".
#include "bench/benchstats.h"
#include "domains/kol/routes.h"
#include "domains/vik/planpicture.h"
#include "formats/pdfdocument.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QLineF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Landscape sheet in points; the generated segments, the PDF page and the rendered region all take
// their extent from it.
const QSizeF kA0(3370, 2384);
constexpr quint32 kPipe = 0x1f6fd0;

// The two edges are 2000 pt and about 1853 pt long. The generator, the measured search and the
// baseline must share this axis, or they would look at different places.
QPolygonF axis()
{
    return QPolygonF({{100, 100}, {1700, 1300}, {3270, 2284}});
}

QList<kol::Segment> sheetSegments(int count)
{
    // A fixed seed gives the same sheet in each run, so figures stay comparable.
    QRandomGenerator random(7);
    QList<kol::Segment> out;
    out.reserve(count);
    // The pipe along the axis in pieces of 10 pt.
    const QPolygonF a = axis();
    // The edges give 200 and 185 pieces, so 385 segments lie on the axis before the random ones
    // start. The count is looked at only between edges, which is enough for the sizes used here.
    for (int i = 0; i + 1 < a.size() && out.size() < count; ++i) {
        const QLineF edge(a[i], a[i + 1]);
        const int pieces = int(edge.length() / 10);
        for (int k = 0; k < pieces; ++k) {
            kol::Segment s;
            s.a = edge.pointAt(double(k) / pieces);
            // The end of piece k and the start of piece k + 1 come from the same expression, so
            // neighbouring pieces meet exactly and their ends fall into one cluster.
            s.b = edge.pointAt(double(k + 1) / pieces);
            s.width = 1;
            s.strokeColor = kPipe;
            out << s;
        }
    }
    const quint32 colours[] = {kPipe, 0x808080, 0xd02020};
    while (out.size() < count) {
        kol::Segment s;
        s.a = QPointF(random.bounded(kA0.width()), random.bounded(kA0.height()));
        const double angle = random.bounded(6.283);
        // Lengths run from 6 up to 30 pt; the lower bound meets the least length that hashClusters
        // accepts.
        const double length = 6 + random.bounded(24.0);
        s.b = s.a + length * QPointF(std::cos(angle), std::sin(angle));
        s.width = 1;
        // The list's size selects the colour: the first random segment sees 385, and 385 % 3 = 1
        // gives grey, then red, then the pipe's colour at 387.
        s.strokeColor = colours[out.size() % 3];
        out << s;
    }
    return out;
}

// The ends findRouteNodes gathers for the pipe's style, clustered through a
// hash of cells: each end takes the later free ends within 0.4 pt.
int hashClusters(const QList<kol::Segment> &segments)
{
    // The 5 is the same distance that main passes to findRouteNodes and must follow it. The box
    // grows by 36 pt on each side, so in x it spans 64 to 3306.
    const double grow = 5 + 1 + 30;
    const QRectF box = axis().boundingRect().adjusted(-grow, -grow, grow, grow);
    QList<QPointF> ends;
    for (const kol::Segment &s : segments) {
        // Widths are compared in steps of 0.05, so about 0.975 to 1.025 passes as 1. One end
        // inside the box is enough to keep both.
        if (s.stroke && s.strokeColor == kPipe && std::llround(s.width * 20) == 20
            && s.length() >= 6 && (box.contains(s.a) || box.contains(s.b)))
            ends << s.a << s.b;
    }
    const double cell = 0.4;
    // The cell side equals the clustering distance, so ends within 0.4 pt are at most one cell
    // apart on each axis and the 3 × 3 cells around an end suffice. For example x = 64.9 falls
    // into cell 162 and x = 65.3 into 163.
    const auto key = [cell](const QPointF &p) {
        return QPair<qint64, qint64>(qint64(std::floor(p.x() / cell)), qint64(std::floor(p.y() / cell)));
    };
    QHash<QPair<qint64, qint64>, QList<int>> grid;
    for (int i = 0; i < ends.size(); ++i)
        grid[key(ends[i])].append(i);
    std::vector<char> used(size_t(ends.size()), 0);
    int nodes = 0;
    for (int i = 0; i < ends.size(); ++i) {
        if (used[i])
            continue;
        // A cluster is measured from its first end and does not chain: ends at 0, 0.3 and 0.6 on a
        // line give two nodes, since 0.6 is too far from 0 and starts its own.
        used[i] = 1;
        const auto k = key(ends[i]);
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                // value() returns an empty list for a cell without ends and, unlike the []
                // operator, adds nothing to the hash.
                for (int j : grid.value({k.first + dx, k.second + dy})) {
                    if (j > i && !used[j] && QLineF(ends[i], ends[j]).length() <= 0.4)
                        used[j] = 1;
                }
            }
        }
        ++nodes;
    }
    return nodes;
}

QByteArray vectorSheet(int lines)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the painter first and the writer after it, which completes the PDF in the
        // buffer before the bytes are returned.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so kA0 coordinates can be drawn
        // unscaled.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(kA0, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        QRandomGenerator random(11);
        for (int i = 0; i < lines; ++i) {
            // The mask holds each colour channel at 127 or less, so the lines stay dark; widths
            // cycle through 0.25, 0.5, 0.75 and 1.
            p.setPen(QPen(QColor::fromRgb(random.generate() & 0x7f7f7f), 0.25 + (i % 4) * 0.25));
            const QPointF a(random.bounded(kA0.width()), random.bounded(kA0.height()));
            p.drawLine(a, a + QPointF(random.bounded(200.0) - 100, random.bounded(200.0) - 100));
        }
    }
    return bytes;
}

// Fills the book and the result side by side without vik::compute, so the spans must repeat the
// name, net, sheet and coordinates of their route by hand.
void bookOnSheet(vik::Book &book, vik::Result &result)
{
    const QString sheet = QStringLiteral("В1");
    for (int r = 0; r < 40; ++r) {
        vik::Route route;
        route.name = QStringLiteral("Клон %1").arg(r + 1);
        route.net = vik::Net(r % 5);
        // The last route lies at 100 + 55 × 39 = 2245 and its last point at x = 3000, both inside
        // the sheet.
        const double y = 100 + 55.0 * r;
        for (int k = 0; k < 5; ++k) {
            vik::Point point;
            point.name = QStringLiteral("%1-%2").arg(r + 1).arg(k + 1);
            point.structure = k % 2 ? QString() : QStringLiteral("РШ");
            point.setPlace(sheet, QPointF(200 + 700.0 * k, y));
            route.points << point;
            // A span joins a point to the one before it, so the first point adds none: five points
            // give four spans, 160 over all routes.
            if (k > 0) {
                vik::Span span;
                span.route = route.name;
                span.net = route.net;
                span.sheet = sheet;
                span.planLine = QPolygonF({QPointF(200 + 700.0 * (k - 1), y), QPointF(200 + 700.0 * k, y)});
                result.spans << span;
            }
        }
        book.routes << route;
    }
    // Thirty items with ten marks each make the 300 marks; the farthest is at (3050, 2110), still
    // on the sheet.
    for (int i = 0; i < 30; ++i) {
        vik::Item item;
        item.no = i + 1;
        vik::ItemPlace place;
        place.sheet = sheet;
        for (int k = 0; k < 10; ++k)
            place.points << QPointF(150 + 100.0 * i, 130 + 220.0 * k);
        item.places << place;
        book.items << item;
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    for (int count : {10000, 100000, 1000000}) {
        const QList<kol::Segment> segments = sheetSegments(count);
        const int reps = count >= 1000000 ? 3 : 7;
        int nodes = 0;
        const double ms = bench::medianMs(reps, [&] {
            nodes = int(kol::findRouteNodes(segments, axis(), 5).nodes.size());
        });
        int clusters = 0;
        const double baseMs = bench::medianMs(reps, [&] { clusters = hashClusters(segments); });
        std::printf("# %d segments: %d nodes, %d clusters in the baseline\n", count, nodes, clusters);
        const QByteArray name = "line_nodes_" + QByteArray::number(count) + "_segments";
        bench::printMs(name.constData(), ms, baseMs);
    }

    kol::PdfDocument pdf;
    QString error;
    // The sheet is generated and opened once, outside both timings.
    if (!pdf.openData(vectorSheet(20000), &error)) {
        std::printf("# the A0 sheet does not open: %s\n", qPrintable(error));
        return 1;
    }
    vik::Book book;
    vik::Result result;
    bookOnSheet(book, result);
    QSize size;
    const double ms = bench::medianMs(5, [&] {
        size = vik::planPicture(book, result, pdf, QStringLiteral("В1"), 1, kA0, 0, QString(),
                                1500, QRectF()).size();
    });
    // The baseline fits the full width into the same 1500 px: 1500 / 3370 is about 0.445 px per
    // point, so the height comes to about 1061 px.
    const double scale = 1500 / kA0.width();
    const double baseMs = bench::medianMs(5, [&] {
        (void)pdf.render(0, QRectF(QPointF(0, 0), kA0), scale, 1500);
    });
    std::printf("# A0 sheet of 20000 lines, picture %d × %d px; target under 1000 ms\n", size.width(),
                size.height());
    bench::printMs("plan_picture_a0_1500px", ms, baseMs);
    return 0;
}
