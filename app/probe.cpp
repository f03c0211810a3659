/*
 * Runs the measuring probes inside the live window and reports them through the log. Each probe
 * hangs on the window's frameSwapped signal: the write and send probes begin at the next frame,
 * and the start-up probe timestamps the first one. The write probe then blocks in nested event
 * loops between writes, while the send probe is driven by a polling timer until it emits
 * finished(). The send and start-up probes end the program themselves; the write probe only logs.
 */
#include "app/probe.h"

#include "app/log.h"
#include "app/shot.h"
#include "orders/orderstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <memory>

namespace probe {

namespace {

// Waits in a nested loop until the window has shown its next frame, or
// until the time-out.
void waitForFrame(QQuickWindow *window, int timeoutMs)
{
    // Without a window nothing but the timer ends the loop, so the wait lasts the full time-out.
    // The frame connection is queued because the signal may come from the render thread, and
    // update() asks for a frame that an idle window would not draw by itself.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QMetaObject::Connection swapped;
    if (window) {
        swapped = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit,
            Qt::QueuedConnection);
        window->update();
    }
    limit.start(timeoutMs);
    loop.exec();
    QObject::disconnect(swapped);
}

bool pngPath(const QByteArray &path) { return path.toLower().endsWith(".png"); }

// Runs fn once, at the first frame the window shows from now.
void atNextFrame(QQuickWindow *window, std::function<void()> fn)
{
    // The helper is a child of the window, so if the window goes first, fn is dropped with it.
    auto *once = new QObject(window);
    QObject::connect(window, &QQuickWindow::frameSwapped, once, [once, fn = std::move(fn)] {
        if (once->property("done").toBool())
            return;
        // Set before fn runs: fn may spin a nested loop, as runWrites() does, and further frames
        // are delivered there before the deferred deletion takes effect. Without the flag fn would
        // start again inside itself.
        once->setProperty("done", true);
        once->deleteLater();
        fn();
    }, Qt::QueuedConnection);
    window->update();
}

void startWrites(QQuickWindow *window, OrderStore *store)
{
    const WritePlan plan = parseWrites(qgetenv("ZMO_PERF_WRITES"));
    QPointer<QQuickWindow> guard(window);
    atNextFrame(window, [guard, store, plan] { runWrites(*store, guard, plan); });
}

void startSend(QQuickWindow *window, const Deps &deps)
{
    atNextFrame(window, [window, deps] {
        const SendPlan plan = parseSend(qgetenv("ZMO_PROBE_SEND"));
        if (deps.selectChat)
            deps.selectChat(plan.chatId);
        auto *send = new SendProbe(deps.chats, sendLimitMs(qgetenv("ZMO_PROBE_MIN")), qApp);
        // The final picture is the frame after the end.
        QObject::connect(send, &SendProbe::finished, window, [window] {
            atNextFrame(window, [window] {
                const QByteArray path = qgetenv("ZMO_SHOT");
                // A ZMO_SHOT value that does not end in .png, in either case, gives no picture,
                // but the program still quits.
                if (pngPath(path)) {
                    const QImage image = window->grabWindow();
                    (void)image.save(QString::fromLocal8Bit(path));
                }
                // The status is 0 however the chat ended; the outcome is only in the log.
                QCoreApplication::exit(0);
            });
        });
        send->start(plan.chatId, readTask(plan.path));
    });
}

} // namespace

WritePlan parseWrites(const QByteArray &value)
{
    const QStringList parts = QString::fromLocal8Bit(value).split(QLatin1Char(':'));
    WritePlan plan;
    plan.orderId = parts.value(0);
    plan.docId = parts.value(1);
    bool ok = false;
    const int count = parts.value(2).toInt(&ok);
    // "o1:d1:5" gives 5, while "o1:d1", "o1:d1:x" and "o1:d1:-2" give 1. runWrites() divides by
    // the count, so it must not be 0.
    plan.count = ok && count > 1 ? count : 1;
    return plan;
}

QString nextText(const QString &text)
{
    // Repeated calls turn "a" into "a\n", then "a\n\n", then "a\n" again. Each write thus differs
    // from the text before it, yet the document does not grow with the number of writes.
    if (text.endsWith(QLatin1String("\n\n")))
        return text.left(text.size() - 1);
    return text + QLatin1Char('\n');
}

void runWrites(OrderStore &store, QQuickWindow *window, const WritePlan &plan, int frameTimeoutMs)
{
    qint64 writeSum = 0;
    qint64 frameSum = 0;
    for (int i = 1; i <= plan.count; ++i) {
        int version = 0;
        // Text and version are read afresh in each round and the version goes back into write(),
        // so every round builds on what the store holds now. The clock starts after this read,
        // which is therefore not measured.
        const QString text = store.document(plan.orderId, plan.docId, &version);
        QElapsedTimer clock;
        clock.start();
        QString error;
        const bool ok = store.write(plan.orderId, plan.docId, nextText(text),
            QStringLiteral("проба"), QStringLiteral("проба на скоростта"), version, &error);
        const qint64 writeMs = clock.elapsed();
        waitForFrame(window, frameTimeoutMs);
        // One clock covers both parts: 12 ms at the end of the write and 30 ms after the frame
        // give a frame time of 18 ms. Failed writes count towards the averages too.
        const qint64 frameMs = clock.elapsed() - writeMs;
        writeSum += writeMs;
        frameSum += frameMs;
        const QString failure = ok ? QString() : QStringLiteral(" — ГРЕШКА: ") + error;
        qCInfo(lcApp, "ZMO_PERF_WRITES %d: запис %lld ms, до следващия кадър %lld ms%s", i,
            static_cast<long long>(writeMs), static_cast<long long>(frameMs), qUtf8Printable(failure));
    }
    const qsizetype length = store.document(plan.orderId, plan.docId).size();
    qCInfo(lcApp, "ZMO_PERF_WRITES средно: запис %lld ms, до следващия кадър %lld ms (документ %lld знака)",
        static_cast<long long>(writeSum / plan.count), static_cast<long long>(frameSum / plan.count),
        static_cast<long long>(length));
}

SendPlan parseSend(const QByteArray &value)
{
    const QString text = QString::fromLocal8Bit(value);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    // Without a bar the whole value is the chat and the path is empty, so readTask() gives no text
    // and SendProbe::start() sends nothing.
    if (bar < 0)
        return { text, QString() };
    return { text.left(bar), text.mid(bar + 1) };
}

QString readTask(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

qint64 sendLimitMs(const QByteArray &minutes)
{
    const int n = shot::readInt(minutes);
    // Widened before the multiplication, so that a large number of minutes does not overflow int;
    // 5 gives 300000 ms.
    return qint64(n < 1 ? 30 : n) * 60000;
}

SendProbe::SendProbe(ChatCalls calls, qint64 limitMs, QObject *parent)
    : QObject(parent), m_calls(std::move(calls)), m_limitMs(limitMs)
{
    // Precise: a coarse timer may tick up to 5 % early, before 2 s are up.
    m_poll.setInterval(2000);
    m_poll.setTimerType(Qt::PreciseTimer);
    connect(&m_poll, &QTimer::timeout, this, &SendProbe::tick);
    // Reads m_clock at each call, so it is meaningful only after start() has started that clock.
    m_elapsed = [this] { return m_clock.elapsed(); };
}

void SendProbe::start(const QString &chatId, const QString &task)
{
    m_chatId = chatId;
    // An empty result from send means success; any other text is logged as the reason for the
    // refusal.
    const QString result = task.isEmpty() ? QStringLiteral("няма задача")
                                          : m_calls.send(chatId, task, true);
    const QString line = result.isEmpty() ? QStringLiteral("изпратено")
                                          : QStringLiteral("НЕ е изпратено — ") + result;
    qCInfo(lcApp, "ZMO_PROBE_SEND: %s", qUtf8Printable(line));
    // Started after send() returns, so time spent inside that call does not count against the
    // limit.
    m_clock.start();
    m_resumes = 0;
    // Polling starts even when nothing was sent, because finished() comes only from tick(); a chat
    // that is neither running nor paused ends the probe at the first poll.
    m_poll.start();
}

void SendProbe::tick()
{
    const QString status = m_calls.status(m_chatId);
    const qint64 elapsed = m_elapsed();
    const bool timedOut = elapsed > m_limitMs;
    if (status == QLatin1String("running") && !timedOut)
        return;
    // The counter passes at 0, 1 and 2, which makes three resumes; a fourth pause falls through
    // and ends the probe. A pause found after the limit is not resumed at all.
    if (status == QLatin1String("paused") && !timedOut && m_resumes <= 2) {
        ++m_resumes;
        qCInfo(lcApp, "ZMO_PROBE_SEND: пауза — продължавам (%d от 3)", m_resumes);
        m_calls.resume(m_chatId);
        return;
    }
    m_poll.stop();
    // A running chat gets this far only when the time is up. The status was read before the stop,
    // so the last log line still says "running", with the time-out note after it.
    if (status == QLatin1String("running"))
        m_calls.stop(m_chatId);
    qCInfo(lcApp, "ZMO_PROBE_SEND: край — %s след %lld s%s", qUtf8Printable(status),
        static_cast<long long>(elapsed / 1000), timedOut ? " (времето изтече)" : "");
    emit finished();
}

qint64 steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

void startProbe(QQuickWindow *window, const StartHooks &hooks)
{
    if (!window)
        return;
    // The clock is read where the frame was swapped (the render thread when
    // there is one); the log and what follows run on the window's thread.
    struct State
    {
        // Atomic because the frame handler may set it on the render thread while the window's
        // thread reads it.
        std::atomic_bool framed{false};
        bool open = false;
        bool ended = false;
    };
    auto state = std::make_shared<State>();
    QPointer<QQuickWindow> guard(window);
    const auto endWhenShown = [guard, state, hooks] {
        // Called both after the first frame and after the opening, in whichever order they come;
        // the later one passes the test. framed is set before its queued log line runs, so both
        // calls can pass it, and ended lets just one of them schedule the exit.
        if (!state->open || state->ended || !state->framed || !guard)
            return;
        state->ended = true;
        // The frame after the opening is the one that shows the orders.
        atNextFrame(guard, [hooks] {
            qCInfo(lcApp, "ZMO_PROBE_START: поръчките са отворени %lld µs, %d поръчки",
                static_cast<long long>(steadyMicros()), hooks.orderCount ? hooks.orderCount() : 0);
            QCoreApplication::exit(0);
        });
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [guard, state, endWhenShown] {
        // exchange() returns the old value, so only the first frame goes on. The direct connection
        // takes the time at the swap itself, not when the window's thread gets round to it.
        if (state->framed.exchange(true))
            return;
        const qint64 at = steadyMicros();
        QMetaObject::invokeMethod(guard, [at, state, endWhenShown] {
            qCInfo(lcApp, "ZMO_PROBE_START: първи кадър %lld µs%s", static_cast<long long>(at),
                state->open ? "" : ", поръчките още не са отворени");
            endWhenShown();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // The hook may call back at once, still inside this call. That only marks the store as open if
    // no frame has come yet, and the frame handler finishes the job.
    if (hooks.whenOrdersOpen)
        hooks.whenOrdersOpen([state, endWhenShown] {
            state->open = true;
            endWhenShown();
        });
}

void schedule(QQuickWindow *window, const Deps &deps)
{
    if (!window || !qEnvironmentVariableIsSet("ZMO_SHOT_DATA"))
        return;
    // With both variables set, the send can start while the writes still run, since their waits
    // process events in a nested loop.
    if (qEnvironmentVariableIsSet("ZMO_PERF_WRITES") && deps.store)
        startWrites(window, deps.store);
    if (qEnvironmentVariableIsSet("ZMO_PROBE_SEND"))
        startSend(window, deps);
}

} // namespace probe
