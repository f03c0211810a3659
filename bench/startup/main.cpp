// Benchmark of the program's start: build/app/zmoffice is started as a
// process with ZMO_NO_SPLASH=1 and the start-up probe (ZMO_PROBE_START) over
// a temporary data folder, once empty and once with 10 000 orders, and the
// probe's steady-clock readings give the time from the start of the process
// to the main window's first frame and to the first frame after the order
// store has opened. Baselines, measured in the same run and started the same
// way: the first frame of startup_minimalwindow, a minimal Qt Quick window
// program built with this benchmark; and this program started again to do
// nothing but open the same order store with the program's document kinds.
// Everything runs offscreen, then again under Xvfb (xvfb-run, skipped with a
// note when it is not installed). Runs alternate between the programs; the
// figures are medians. Prints one line per figure: name value unit baseline
// ratio. Usage: bench_startup [runs] [orders] [program], the program being
// build/app/zmoffice unless another build of it is named.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "orders/orderstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

qint64 steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What one started process reported, in ms from its start.
struct Probe
{
    bool ok = false;
    double firstFrameMs = -1;
    double ordersOpenMs = -1;
    int orders = -1;
};

// A home of its own for every started program: the XDG folders, HOME and
// the runtime folder, so that no run reads or writes the user's data.
struct Home
{
    QString path;

    explicit Home(const QString &dir) : path(dir)
    {
        for (const char *sub : { "config", "data", "cache", "home", "runtime" })
            QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(sub));
        QFile::setPermissions(dir + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString ordersRoot() const { return path + QStringLiteral("/data/ZM/ZM Office/orders"); }

    QProcessEnvironment environment(const QString &platform) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys())
            if (name.startsWith(QLatin1String("ZMO_")))
                env.remove(name);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path + QStringLiteral("/cache"));
        env.insert(QStringLiteral("HOME"), path + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("ZMO_NO_SPLASH"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZMO_PROBE_START"), QStringLiteral("1"));
        return env;
    }
};

// Starts the program, waits for its end and reads the probe's lines.
Probe run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const qint64 start = steadyMicros();
    process.start(program, args);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s did not end\n", qPrintable(program));
        return {};
    }
    const QString log = QString::fromUtf8(process.readAll());
    Probe probe;
    static const QRegularExpression frame(QStringLiteral("ZMO_PROBE_START: първи кадър (\\d+) µs"));
    static const QRegularExpression open(
        QStringLiteral("ZMO_PROBE_START: поръчките са отворени (\\d+) µs, (\\d+) поръчки"));
    if (const auto m = frame.match(log); m.hasMatch())
        probe.firstFrameMs = double(m.captured(1).toLongLong() - start) / 1000.0;
    if (const auto m = open.match(log); m.hasMatch()) {
        probe.ordersOpenMs = double(m.captured(1).toLongLong() - start) / 1000.0;
        probe.orders = m.captured(2).toInt();
    }
    probe.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!probe.ok)
        std::fprintf(stderr, "%s failed (exit %d):\n%s\n", qPrintable(program), process.exitCode(),
            qPrintable(log));
    return probe;
}

// The baseline of the orders' opening: this program again, opening the
// store as the program's composition root does and logging the moment in the
// probe's words.
int openStoreOnly(const QString &root)
{
    OrderStore store(root);
    wiring::wireOrderStore(store);
    std::fprintf(stderr, "ZMO_PROBE_START: поръчките са отворени %lld µs, %lld поръчки\n",
        static_cast<long long>(steadyMicros()), static_cast<long long>(store.orderIds().size()));
    return 0;
}

bool makeOrders(const QString &root, int count)
{
    OrderStore store(root);
    for (int i = 1; i <= count; ++i) {
        QString error;
        if (store.create(QStringLiteral("Обект %1 — ремонт на сграда").arg(i), &error).isEmpty()) {
            std::fprintf(stderr, "order %d: %s\n", i, qPrintable(error));
            return false;
        }
    }
    return true;
}

struct Samples
{
    QList<double> minimal, empty, full, shown, bare;
};

bool measure(const QString &program, const QString &platform, const QString &suffix, int runs, int orders,
    const Home &empty, const Home &full)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimal = QStringLiteral(ZMO_MINIMAL_WINDOW);
    Samples s;
    bool ok = true;
    // The first round fills the caches (fonts, shaders, the order folders
    // the first opening completes) and is not counted.
    for (int r = 0; r <= runs && ok; ++r) {
        const Probe m = run(minimal, {}, empty.environment(platform));
        const Probe e = run(program, {}, empty.environment(platform));
        const Probe f = run(program, {}, full.environment(platform));
        const Probe b = run(self, { QStringLiteral("--open-store"), full.ordersRoot() },
            full.environment(platform));
        ok = m.ok && e.ok && f.ok && b.ok && m.firstFrameMs > 0 && e.firstFrameMs > 0
             && f.firstFrameMs > 0 && f.ordersOpenMs > 0 && b.ordersOpenMs > 0;
        if (ok && f.orders != orders) {
            std::fprintf(stderr, "the program listed %d orders of %d\n", f.orders, orders);
            ok = false;
        }
        if (!ok || r == 0)
            continue;
        s.minimal << m.firstFrameMs;
        s.empty << e.firstFrameMs;
        s.full << f.firstFrameMs;
        s.shown << f.ordersOpenMs;
        s.bare << b.ordersOpenMs;
    }
    if (!ok) {
        std::fprintf(stderr, "the %s runs failed\n", qPrintable(platform));
        return false;
    }
    const double minimalMs = bench::median(s.minimal);
    const QByteArray n = QByteArray::number(orders);
    const QByteArray tail = suffix.toLatin1();
    bench::printMs(("startup_first_frame_" + tail).constData(), bench::median(s.empty), minimalMs);
    bench::printMs(("startup_first_frame_" + n + "_orders_" + tail).constData(), bench::median(s.full),
        minimalMs);
    bench::printMs(("startup_orders_shown_" + n + "_orders_" + tail).constData(), bench::median(s.shown),
        bench::median(s.bare));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--open-store"))
        return openStoreOnly(args.value(2));

    // Under Xvfb this program runs again inside xvfb-run, over the folders
    // the first run made: bench_startup --xvfb RUNS ORDERS PROGRAM DIR.
    const bool xvfb = args.value(1) == QLatin1String("--xvfb");
    const int at = xvfb ? 2 : 1;
    const int runs = qMax(1, args.value(at).toInt() > 0 ? args.value(at).toInt() : 5);
    const int orders = args.value(at + 1).toInt() > 0 ? args.value(at + 1).toInt() : 10000;
    const QString program = args.value(at + 2, QStringLiteral(ZMO_PROGRAM));
    if (xvfb) {
        const QString dir = args.value(at + 3);
        return measure(program, QStringLiteral("xcb"), QStringLiteral("xvfb"), runs, orders,
                   Home(dir + QStringLiteral("/empty")), Home(dir + QStringLiteral("/full")))
                   ? 0
                   : 1;
    }

    QTemporaryDir dir;
    const Home empty(dir.path() + QStringLiteral("/empty"));
    const Home full(dir.path() + QStringLiteral("/full"));
    QElapsedTimer made;
    made.start();
    if (!dir.isValid() || !makeOrders(full.ordersRoot(), orders))
        return 1;
    std::printf("# %d runs, %d orders made in %.1f s; baselines: the minimal Qt Quick window, a bare "
                "opening of the store\n",
        runs, orders, made.elapsed() / 1000.0);
    std::fflush(stdout);
    bool ok = measure(program, QStringLiteral("offscreen"), QStringLiteral("offscreen"), runs, orders, empty, full);

    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::printf("# xvfb-run is not installed: the figures under Xvfb are skipped\n");
        return ok ? 0 : 1;
    }
    QProcess under;
    under.setProcessChannelMode(QProcess::ForwardedChannels);
    under.start(xvfbRun, { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x900x24"),
                             QCoreApplication::applicationFilePath(), QStringLiteral("--xvfb"),
                             QString::number(runs), QString::number(orders), program, dir.path() });
    if (!under.waitForFinished(-1) || under.exitStatus() != QProcess::NormalExit || under.exitCode() != 0) {
        std::fprintf(stderr, "the runs under Xvfb failed\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
