#pragma once
// Medians of repeated measurements, shared by the benchmark programs.
#include <QElapsedTimer>
#include <QList>

#include <algorithm>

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

} // namespace bench
