#pragma once
// Medians of repeated measurements and the process's memory, shared by the
// benchmark programs.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdio>

namespace bench {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// The median time of `reps` runs of `work`, in milliseconds.
template<typename F>
double medianMs(int reps, F &&work)
{
    QList<double> times;
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// A field of /proc/self/status in MB ("VmHWM:" the peak, "VmRSS:" now).
inline double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Peak resident size of this process in MB since start or the last reset.
inline double peakMb()
{
    return statusMb("VmHWM:");
}

// Resets the peak to the present size and returns that size.
inline double resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusMb("VmRSS:");
}

// One figure in milliseconds with its baseline and their ratio.
inline void printMs(const char *name, double ms, double baseMs)
{
    std::printf("%s %.3f ms %.3f %.1f\n", name, ms, baseMs, baseMs > 0 ? ms / baseMs : 0.0);
}

} // namespace bench
