// Benchmark of the window during a heavy tool call: the longest stall of the
// GUI thread (the longest gap between beats of a 16 ms timer) while an agent
// loop takes one model turn with a drawing_lines call on a dense generated A1
// plan and sends the next request. Each run reads a fresh copy of the file,
// so the page's lines come through the PDF engine cold, as at the first call
// on a drawing. The tool runs on the executor's worker thread, as the
// program registers it; the baseline, measured in the same run, is the same
// call with the same tool registered on the GUI thread, as every tool ran
// before. Also the whole time from the turn to the next request, with and
// without the worker. Prints one line per figure: name value unit baseline
// ratio; times are medians of several runs.
#include "agent/loop/agentloop.h"
#include "agent/loop/onecallprovider.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "core/fileio.h"
#include "domains/kol/drawingtools.h"
#include "formats/pdfium.h"
#include "kol/planfixture.h"
#include "orders/orderstore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 5;
const QSizeF A1(2384, 1684);

// Rooms with double walls, furniture and fine hatching over the whole sheet:
// a few hundred thousand strokes.
QList<kolfix::Line> densePlan()
{
    QList<kolfix::Line> lines;
    for (double x = 30; x + 120 < A1.width(); x += 130) {
        for (double y = 30; y + 100 < A1.height(); y += 110) {
            const QRectF room(x, y, 120, 100);
            for (const QRectF &wall : {room, room.adjusted(-6, -6, 6, 6)})
                lines.append(kolfix::rectangle(wall, 0.5));
            for (double h = room.left(); h + 0.5 < room.right(); h += 0.5)
                lines.append({{h, room.top()}, {h + 0.5, room.top() + 0.5}, 0.1});
            for (double fx = room.left() + 8; fx + 14 < room.right(); fx += 18)
                for (double fy = room.top() + 8; fy + 10 < room.bottom(); fy += 14)
                    lines.append(kolfix::rectangle(QRectF(fx, fy, 14, 10), 0.25));
        }
    }
    return lines;
}

struct Run
{
    double stallMs = 0; // the longest gap between two beats of the frame timer
    double wholeMs = 0; // from the task to the loop's end
    bool ok = false;
};

// One task whose turn calls drawing_lines on the given input file.
Run runOnce(const ToolExecutor &executor, OrderStore &store, const QString &orderId, const QString &file)
{
    llm::ContentBlock call;
    call.kind = llm::ContentBlock::ToolUse;
    call.toolId = QStringLiteral("bench-1");
    call.toolName = QStringLiteral("drawing_lines");
    call.input = QJsonObject{{"file", file}, {"page", 1}, {"x", 0}, {"y", 0}, {"width", A1.width()},
                             {"height", A1.height()}, {"min_width", 0.5}};
    AgentLoop::Config config;
    config.provider = QStringLiteral("bench");
    config.model = QStringLiteral("bench");
    config.orderId = orderId;
    config.store = &store;
    config.by = QStringLiteral("bench");
    config.providers = [call](const QString &, QObject *parent) { return new OneCallProvider(call, parent); };
    AgentLoop loop(QStringLiteral("bench"), config, &executor, [] { return QList<llm::ToolSpec>(); },
                   [] { return QStringLiteral("bench"); }, nullptr);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    const auto beat = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    };
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(16);
    QObject::connect(&frame, &QTimer::timeout, &loop, beat);
    QEventLoop wait;
    QObject::connect(&loop, &AgentLoop::statusChanged, &wait, [&] {
        if (loop.status() != AgentLoop::Running)
            wait.quit();
    }, Qt::QueuedConnection);
    clock.start();
    frame.start();
    loop.send(QStringLiteral("Линиите на плана"));
    if (loop.status() == AgentLoop::Running)
        wait.exec();
    beat();
    Run r;
    r.stallMs = double(longest) / 1e6;
    r.wholeMs = double(clock.nsecsElapsed()) / 1e6;
    for (const llm::Message &m : loop.history())
        for (const llm::ContentBlock &b : m.blocks)
            if (b.kind == llm::ContentBlock::ToolReply)
                r.ok = !b.isError;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    QTemporaryDir dir;
    // The loop logs the turns' usage: into the temporary folder.
    qputenv("ZMO_USAGE_FILE", (dir.path() + QStringLiteral("/usage.json")).toUtf8());
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    wiring::wireOrderStore(store);
    // The drawing tools read the stored copies, not their extracted texts.
    store.setInputReader([](const QString &) {
        InputReading r;
        r.ok = true;
        return r;
    });
    QString error;
    const QString orderId = store.create(QStringLiteral("Бенчмарк"), &error);
    if (orderId.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QByteArray pdf = kolfix::planPdf(A1, densePlan());
    for (int i = 0; i < 2 * Runs; ++i) {
        const QString path = dir.path() + QStringLiteral("/plan-%1.pdf").arg(i);
        if (!writeFileViaTemp(path, pdf) || store.addInput(orderId, path, &error).isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    store.waitForExtractions();

    ToolRegistry onWorker;
    onWorker.add(new DrawingLinesTool, ToolThread::Worker);
    ToolRegistry onGui;
    onGui.add(new DrawingLinesTool, ToolThread::Gui);
    DocumentLocks locks;
    const ToolExecutor worker(&onWorker, &locks);
    const ToolExecutor gui(&onGui, &locks);

    QList<double> stalls, baseStalls, wholes, baseWholes;
    for (int i = 0; i < Runs; ++i) {
        const Run w = runOnce(worker, store, orderId, QStringLiteral("plan-%1.pdf").arg(2 * i));
        const Run g = runOnce(gui, store, orderId, QStringLiteral("plan-%1.pdf").arg(2 * i + 1));
        if (!w.ok || !g.ok) {
            std::fprintf(stderr, "drawing_lines failed\n");
            return 1;
        }
        stalls << w.stallMs;
        baseStalls << g.stallMs;
        wholes << w.wholeMs;
        baseWholes << g.wholeMs;
    }
    bench::printMs("loop_longest_stall_heavy_call", bench::median(stalls), bench::median(baseStalls));
    bench::printMs("loop_heavy_call_whole", bench::median(wholes), bench::median(baseWholes));
    return 0;
}
