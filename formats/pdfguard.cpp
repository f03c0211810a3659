// A page is first loaded in a forked copy of the process under limits on
// memory and CPU time. The engine has no bound of its own on some hostile
// pages (form XObjects that draw each other several times grow without end, a
// content stream may inflate to a gigabyte), and a call into it cannot be
// stopped from outside; the copy can. The engine is deterministic, so a page
// that loads within the limits in the copy loads within them here too.
#include "formats/pdfengine_p.h"
#include "formats/log.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kol::pdfdetail {
namespace {

// Bytes of private writable memory now mapped (VmData), 0 when unknown.
rlim_t dataInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmData:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    }
    return 0;
}

void setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    (void)setrlimit(resource, &limit);
}

// The forked copy: only the engine, setrlimit, write and _exit from here on.
[[noreturn]] void checkInChild(fpdf::Document doc, int page, PageTrial trial, rlim_t dataLimit, int out)
{
    // Handlers inherited from the program (a crash reporter, a test runner's
    // stack dump) must not run here: a limit ends the copy at once.
    for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGXCPU, SIGTRAP})
        signal(sig, SIG_DFL);
    setLimit(RLIMIT_CORE, 0, 0);
    setLimit(RLIMIT_CPU, kPageCpuSeconds, kPageCpuSeconds + 1);
    if (dataLimit > 0)
        setLimit(RLIMIT_DATA, dataLimit, dataLimit);
    char verdict = 'f';
    // Out of memory the engine throws; the copy must end here, never return
    // into the program's own code.
    try {
        fpdf::Page p = api().FPDF_LoadPage(doc, page);
        if (trial == PageTrial::WithAnnotations)
            p = flattenedPage(doc, page, p);
        if (p) {
            if (fpdf::TextPage tp = api().FPDFText_LoadPage(p)) {
                (void)api().FPDFText_CountChars(tp);
                api().FPDFText_ClosePage(tp);
            }
            api().FPDF_ClosePage(p);
            verdict = 'k';
        }
    } catch (...) {
        _exit(3);
    }
    (void)!write(out, &verdict, 1);
    _exit(0);
}

} // namespace

PageCheck checkPage(fpdf::Document doc, int page, PageTrial trial)
{
#ifdef ZMO_PDF_NO_PAGE_TRIAL
    // The fuzz build's content mode: every page loads in this process, so
    // that the fuzzer reaches the engine's content parsing at full speed.
    return PageCheck::Fine;
#endif
    const rlim_t used = dataInUse();
    const rlim_t dataLimit = used > 0 ? used + rlim_t(kPageMemoryMiB) * 1024 * 1024 : 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return PageCheck::NotChecked;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        qCWarning(lcFormats) << "PDF page check could not start:" << strerror(errno);
        return PageCheck::NotChecked;
    }
    if (pid == 0) {
        close(fds[0]);
        checkInChild(doc, page, trial, dataLimit, fds[1]);
    }
    close(fds[1]);
    // The CPU limit ends a busy copy; the wall-clock bound only guards against
    // a copy that waits for good (a lock held by another thread at the fork).
    char verdict = 0;
    ssize_t got = -1;
    pollfd pfd{fds[0], POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&pfd, 1, kPageWallSeconds * 1000);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        do {
            got = read(fds[0], &verdict, 1);
        } while (got < 0 && errno == EINTR);
    } else {
        kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == 1 && verdict == 'k' && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return PageCheck::Fine;
    if (got == 1 && verdict == 'f')
        return PageCheck::Unreadable;
    qCWarning(lcFormats) << "PDF page" << page + 1 << "exceeded the limits of its check, status"
                         << status;
    return PageCheck::BeyondLimits;
}

} // namespace kol::pdfdetail
