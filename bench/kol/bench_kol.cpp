// Speed and memory of a click inside a large room (kol::detectRegion at the
// default 1200 pt search radius: a 3000 × 3000 cell grid) on a dense plan of
// 2400 × 2400 pt read through the PDF engine. The baseline, measured in the
// same run, does the raster part the plain way: the lines painted thick with
// QPainter into an 8-bit picture and a breadth-first fill with a queue. Prints
// "name value unit baseline-value ratio"; peak memory is the rise of the
// resident set; the plan's size and the region's area are comment lines.
#include "domains/kol/region.h"
#include "formats/pdfdocument.h"
#include "formats/pdfium.h"
#include "kol/planfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

namespace {

constexpr double Side = 2400;
constexpr int Runs = 15;
const QRectF BigRoom(QPointF(600, 700), QPointF(1800, 1700));

// Double walls 8 pt apart with door gaps, furniture and wall hatching.
void addRoom(QList<kolfix::Line> &lines, const QRectF &r, bool furnished)
{
    for (const QRectF &wall : {r, r.adjusted(-8, -8, 8, 8)}) {
        const double doorAt = wall.left() + wall.width() / 3;
        lines.append({wall.topLeft(), {doorAt, wall.top()}, 0.5});
        lines.append({{doorAt + 3, wall.top()}, wall.topRight(), 0.5});
        lines.append({wall.topRight(), wall.bottomRight(), 0.5});
        lines.append({wall.bottomRight(), wall.bottomLeft(), 0.5});
        lines.append({wall.bottomLeft(), wall.topLeft(), 0.5});
    }
    for (double x = r.left(); x + 6 < r.right(); x += 6)
        lines.append({{x, r.bottom() + 8}, {x + 6, r.bottom()}, 0.25});
    if (!furnished)
        return;
    for (double x = r.left() + 20; x + 40 < r.right(); x += 60)
        for (double y = r.top() + 20; y + 30 < r.bottom(); y += 50)
            for (const kolfix::Line &l : kolfix::rectangle(QRectF(x, y, 40, 25), 0.25))
                lines.append(l);
}

QList<kolfix::Line> densePlan()
{
    QList<kolfix::Line> lines;
    for (double x = 40; x + 160 < Side; x += 170) {
        for (double y = 40; y + 130 < Side; y += 140) {
            const QRectF room(x, y, 160, 130);
            if (!room.adjusted(-20, -20, 20, 20).intersects(BigRoom))
                addRoom(lines, room, true);
        }
    }
    addRoom(lines, BigRoom, true);
    return lines;
}

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Resets the peak resident set so that VmHWM measures what follows.
long resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusKb("VmRSS:");
}

// The plain raster fill of the same grid: thick painted lines, a queue.
qint64 baselineFill(const QList<kol::Segment> &segments, const QPointF &point)
{
    const kol::RegionGrid g = kol::regionGrid(QSizeF(Side, Side), point, 1200);
    QImage grid(g.cols, g.rows, QImage::Format_Grayscale8);
    grid.fill(0);
    {
        QPainter p(&grid);
        p.setPen(QPen(Qt::white, 2 * std::max(1.0, std::round(g.scale * 3)) + 1, Qt::SolidLine,
                      Qt::SquareCap));
        p.scale(g.scale, g.scale);
        p.translate(-g.window.topLeft());
        for (const kol::Segment &s : segments)
            if (s.width >= 0.5)
                p.drawLine(s.a, s.b);
    }
    std::deque<QPoint> queue{QPoint(int((point.x() - g.window.x()) * g.scale),
                                    int((point.y() - g.window.y()) * g.scale))};
    qint64 filled = 0;
    while (!queue.empty()) {
        const QPoint c = queue.front();
        queue.pop_front();
        if (c.x() < 0 || c.y() < 0 || c.x() >= g.cols || c.y() >= g.rows
            || grid.scanLine(c.y())[c.x()] != 0)
            continue;
        grid.scanLine(c.y())[c.x()] = 128;
        ++filled;
        queue.push_back(c + QPoint(1, 0));
        queue.push_back(c - QPoint(1, 0));
        queue.push_back(c + QPoint(0, 1));
        queue.push_back(c - QPoint(0, 1));
    }
    return filled;
}

double percentile(QList<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[std::min<qsizetype>(v.size() - 1, qsizetype(q * v.size()))];
}

void print(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.2f %s %.2f %.2f\n", name, value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    kol::PdfDocument doc;
    QString error;
    if (!doc.openData(kolfix::planPdf(QSizeF(Side, Side), densePlan()), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QList<kol::Segment> segments = doc.segments(0, 0.2);
    const QPointF click = BigRoom.center();
    kol::RegionOptions options; // maxExtent 1200: the window is the whole sheet
    options.minWidth = 0.5;     // furniture and hatching are no walls
    QList<double> own, plain;
    long ownPeak = 0, plainPeak = 0;
    kol::RegionResult result;
    QElapsedTimer t;
    for (int i = 0; i < Runs; ++i) {
        long before = resetPeak();
        t.start();
        result = kol::detectRegion(segments, QSizeF(Side, Side), click, options);
        own << t.nsecsElapsed() / 1e6;
        ownPeak = std::max(ownPeak, statusKb("VmHWM:") - before);
        before = resetPeak();
        t.start();
        baselineFill(segments, click);
        plain << t.nsecsElapsed() / 1e6;
        plainPeak = std::max(plainPeak, statusKb("VmHWM:") - before);
    }
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    const kol::RegionGrid g = kol::regionGrid(QSizeF(Side, Side), click, options.maxExtent);
    std::printf("# %lld segments, a grid of %.0f cells, a region of %.0f pt2 in a room of %.0f pt2\n",
        static_cast<long long>(segments.size()), double(g.cols) * g.rows, result.area,
        BigRoom.width() * BigRoom.height());
    print("region_click_p50", percentile(own, 0.5), "ms", percentile(plain, 0.5));
    print("region_click_p95", percentile(own, 0.95), "ms", percentile(plain, 0.95));
    print("region_peak_memory", ownPeak / 1024.0, "MB", plainPeak / 1024.0);
    return 0;
}
