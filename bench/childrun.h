#pragma once
// A measured run in a forked child, so that its peak memory is its own:
// the time comes back through a pipe, the peak resident size from wait4.
#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

struct Run
{
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// The work starts the timer where its measured part begins.
inline Run runInChild(const std::function<bool(QElapsedTimer &)> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QElapsedTimer t;
        const bool ok = work(t);
        const double seconds = t.isValid() ? t.nsecsElapsed() / 1e9 : 0;
        (void)!write(fds[1], &seconds, sizeof seconds);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    Run run;
    if (read(fds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds)
        run.seconds = 0;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakMiB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The run of median time.
inline Run medianRun(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

} // namespace bench
