// Speed of the search for drawn timber members: kol::findMembers over
// 10 000, 50 000 and 200 000 segments of a hatch-heavy page (short 45° and
// 135° lines in blocks, every one wide enough to take part) and
// of a plan-like page (horizontal and vertical lines, a third of them in
// pairs 6 pt apart, some at other angles), with the widths 5, 6, 14 and
// 16 pt. The baseline, measured in the same run, is sorting the same
// segments by angle alone. Prints "name value unit baseline-value ratio" and
// comment lines with the members found and the peak memory.
#include "bench/benchstats.h"
#include "domains/kol/findmembers.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 3;
const QRectF kPage(0, 0, 1190.55, 841.89);

kol::Segment segment(QPointF a, QPointF b)
{
    kol::Segment s;
    s.a = a;
    s.b = b;
    s.width = 0.7;
    return s;
}

// 425 blocks of 40 × 40 pt over the page, hatched at 45° or 135°, the lines
// as close as the count needs.
QList<kol::Segment> hatchPage(int count)
{
    QList<kol::Segment> out;
    out.reserve(count);
    const double step = 80.0 * 425 / count;
    int block = 0;
    while (out.size() < count) {
        const double x0 = 20 + (block % 25) * 45;
        const double y0 = 20 + ((block / 25) % 17) * 47;
        const bool rising = block % 2 == 0;
        for (double c = step / 2 + (block / 425) * step / 7; c < 80 && out.size() < count;
             c += step) {
            const double from = std::max(0.0, c - 40);
            const double to = std::min(40.0, c);
            if (to - from < 1.5)
                continue;
            const QPointF a(x0 + from, rising ? y0 + 40 - (c - from) : y0 + (c - from));
            const QPointF b(x0 + to, rising ? y0 + 40 - (c - to) : y0 + (c - to));
            out << segment(a, b);
        }
        ++block;
    }
    return out;
}

QList<kol::Segment> planPage(int count)
{
    QRandomGenerator random(26);
    QList<kol::Segment> out;
    out.reserve(count);
    while (out.size() < count) {
        const double x = random.bounded(kPage.width() - 200);
        const double y = random.bounded(kPage.height() - 200);
        const double length = 20 + random.bounded(180.0);
        const int kind = random.bounded(10);
        if (kind < 3) { // a member: two lines 6 pt apart
            if (kind % 2 == 0) {
                out << segment({x, y}, {x + length, y}) << segment({x, y + 6}, {x + length, y + 6});
            } else {
                out << segment({x, y}, {x, y + length}) << segment({x + 6, y}, {x + 6, y + length});
            }
        } else if (kind < 9) {
            out << (kind % 2 == 0 ? segment({x, y}, {x + length, y})
                                  : segment({x, y}, {x, y + length}));
        } else {
            const double angle = random.bounded(180.0) * M_PI / 180;
            out << segment({x, y}, {x + length * std::cos(angle), y + length * std::sin(angle)});
        }
    }
    out.resize(count);
    return out;
}

double sortByAngle(const QList<kol::Segment> &segments)
{
    std::vector<double> angles;
    angles.reserve(size_t(segments.size()));
    for (const kol::Segment &s : segments)
        angles.push_back(std::atan2(s.b.y() - s.a.y(), s.b.x() - s.a.x()));
    std::sort(angles.begin(), angles.end());
    return angles.empty() ? 0 : angles.front();
}

void measure(const char *page, const QList<kol::Segment> &segments)
{
    const QList<double> widths{5, 6, 14, 16};
    double sink = 0;
    const double baselineMs = bench::medianMs(Runs, [&] { sink += sortByAngle(segments); });
    const double before = bench::resetPeak();
    qsizetype found = 0;
    const double ms = bench::medianMs(Runs, [&] {
        found = kol::findMembers(segments, kPage, widths, 25, 0).size();
    });
    const double peak = bench::peakMb() - before;
    std::printf("# %s page, %lld segments: %lld members, peak +%.1f MB (%g)\n", page,
                static_cast<long long>(segments.size()), static_cast<long long>(found), peak,
                sink > 1e300 ? sink : 0.0);
    std::printf("find_members_%s_%lld_ms %.2f ms %.2f %.2f\n", page,
                static_cast<long long>(segments.size()), ms, baselineMs,
                baselineMs > 0 ? ms / baselineMs : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int count : {10000, 50000, 200000}) {
        measure("hatch", hatchPage(count));
        measure("plan", planPage(count));
    }
    return 0;
}
