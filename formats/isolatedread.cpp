#include "formats/isolatedread.h"

#include "core/fileio.h"
#include "formats/docreader.h"
#include "formats/log.h"
#include "formats/readcache.h"
#include "formats/readerframe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace formats {

namespace {

// The child's exit code when an allocation failed (formats/readerchild.cpp).
constexpr int kChildOutOfMemory = 3;
// Its exit code when its reply would pass the output cap and was stopped there.
constexpr int kChildOutputTooLarge = 4;

// Failed readings are kept too, so that a file that crashes the reader or
// passes a limit is not read again at every call while it stays unchanged.
ReadCache &childReadCache()
{
    static ReadCache cache(DocReader::CacheSize);
    return cache;
}

DocContent failure(const QString &name, const QString &why)
{
    DocContent c;
    c.error = QStringLiteral("„%1“ не може да се прочете: %2").arg(name, why);
    return c;
}

// Runs in the child between fork and exec: only system calls here.
void limitChild(const ReaderLimits &limits)
{
    const rlimit as{rlim_t(limits.addressSpace), rlim_t(limits.addressSpace)};
    (void)::setrlimit(RLIMIT_AS, &as);
    // Past the soft limit SIGXCPU ends it; the hard one is the backstop.
    const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 5};
    (void)::setrlimit(RLIMIT_CPU, &cpu);
    const rlimit core{0, 0};
    (void)::setrlimit(RLIMIT_CORE, &core);
    // The reader does not outlive the program that waits for it.
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// *lasting is false where the failure lies with this program rather than the
// file (no reader to start), so that it is not kept for the file.
DocContent runChild(const QString &path, const QString &name, bool *lasting)
{
    *lasting = false;
    const QString program = readerProgram();
    if (!QFileInfo(program).isExecutable())
        return failure(name, QStringLiteral("четецът на документи (%1) липсва.").arg(program));
    const ReaderLimits limits = readerLimits();
    QProcess child;
    child.setProgram(program);
    child.setArguments({path});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setChildProcessModifier([limits] { limitChild(limits); });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1))
        return failure(name, QStringLiteral("четецът на документи не може да се стартира."));
    child.closeWriteChannel();
    *lasting = true;

    const QDeadlineTimer deadline(qint64(limits.wallSeconds) * 1000);
    QByteArray out;
    bool tooLong = false;
    bool tooLarge = false;
    // Past its first MiB the reply gets room up to the cap at once: grown by
    // doubling, a reply near the cap would be held twice while it is copied.
    const auto take = [&] {
        const QByteArray more = child.readAllStandardOutput();
        if (out.size() + more.size() > (qint64(1) << 20) && out.capacity() <= limits.outputBytes)
            out.reserve(qsizetype(limits.outputBytes) + 1 + more.size());
        out += more;
    };
    for (;;) {
        take();
        if (out.size() > limits.outputBytes) {
            tooLarge = true;
            break;
        }
        if (child.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            tooLong = true;
            break;
        }
        // Wakes at new output or at the child's end.
        child.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(-1);
    }
    if (!tooLarge)
        take();

    if (tooLarge || out.size() > limits.outputBytes
        || (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kChildOutputTooLarge))
        return failure(name, QStringLiteral("текстът му е по-голям от допустимото."));
    if (tooLong)
        return failure(name, QStringLiteral("четенето трае твърде дълго и е спряно."));
    if (child.exitStatus() == QProcess::CrashExit) {
        // On a crash the exit code is the signal that ended the child.
        const int signal = child.exitCode();
        qCWarning(lcFormats, "Reader of %s ended by signal %d", qPrintable(path), signal);
        // The processor time limit sends SIGXCPU; a fault of the reader
        // itself one of these; any other signal (SIGKILL, SIGTERM) came from
        // outside: the system short of memory, or a user.
        if (signal == SIGXCPU)
            return failure(name, QStringLiteral("четенето трае твърде дълго и е спряно."));
        if (signal == SIGSEGV || signal == SIGBUS || signal == SIGABRT || signal == SIGILL
            || signal == SIGFPE || signal == SIGSYS || signal == SIGTRAP)
            return failure(name, QStringLiteral("четецът на документи спря аварийно "
                                                "(повреден или необичаен файл)."));
        *lasting = false;
        return failure(name, QStringLiteral("четецът на документи беше спрян отвън (сигнал %1), "
                                            "преди да завърши четенето.")
                                 .arg(signal));
    }
    if (child.exitCode() == kChildOutOfMemory)
        return failure(name, QStringLiteral("четенето иска твърде много памет и е спряно."));
    const std::optional<DocContent> content =
        child.exitCode() == 0 ? readerframe::decode(out) : std::nullopt;
    if (!content) {
        qCWarning(lcFormats, "Reader of %s exited with %d and %lld bytes", qPrintable(path),
                  child.exitCode(), qint64(out.size()));
        return failure(name, QStringLiteral("четецът на документи не върна резултат."));
    }
    return *content;
}

} // namespace

ReaderLimits readerLimits()
{
    ReaderLimits limits;
    bool ok = false;
    const int cpu = qEnvironmentVariableIntValue("ZMO_READER_CPU_SECONDS", &ok);
    if (ok && cpu > 0)
        limits.cpuSeconds = cpu;
    return limits;
}

QString readerProgram()
{
    const QString env = qEnvironmentVariable("ZMO_READER");
    if (!env.isEmpty())
        return env;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QString();
    return dir + QStringLiteral("/zmo-reader");
}

DocContent readIsolated(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName().normalized(QString::NormalizationForm_C);
    if (info.isDir()) {
        DocContent c;
        c.error = QStringLiteral("Това е папка, не файл.");
        return c;
    }
    // Checked here too, so that no child waits on a FIFO.
    if (!isRegularFile(path)) {
        DocContent c;
        if (!info.exists())
            c.error = QStringLiteral("Файлът не съществува.");
        else if (!info.isFile())
            c.error = QStringLiteral("„%1“ не е обикновен файл — не се чете.").arg(name);
        else
            c.error = QStringLiteral("„%1“ не може да се отвори за четене.").arg(name);
        return c;
    }
    const QString key = info.absoluteFilePath();
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    if (const auto cached = childReadCache().find(key, modified, size))
        return *cached;
    bool lasting = false;
    const DocContent content = runChild(info.absoluteFilePath(), name, &lasting);
    if (lasting)
        childReadCache().store(key, modified, size, content);
    return content;
}

} // namespace formats
