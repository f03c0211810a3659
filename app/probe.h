#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class OrderStore;
class QQuickWindow;

// Measurements inside the live program, reported through information log
// lines: the write-speed probe (ZMO_PERF_WRITES) and the send probe
// (ZMO_PROBE_SEND), run by the automation start only when ZMO_SHOT_DATA is
// set, and the start-up probe (ZMO_PROBE_START), which reads and writes no
// data.
namespace probe {

// "orderId:docId:count"; the count is 1 unless it is an integer above 1.
struct WritePlan
{
    QString orderId;
    QString docId;
    int count = 1;
};
WritePlan parseWrites(const QByteArray &value);

// The next text written: one trailing line feed added, or taken away again
// when the text ends with two.
QString nextText(const QString &text);

// Writes the document plan.count times through the store and logs, per
// write, its time and the time until the window showed its next frame, then
// the averages. A frame that does not come ends its wait after frameTimeoutMs.
void runWrites(OrderStore &store, QQuickWindow *window, const WritePlan &plan,
    int frameTimeoutMs = 15000);

// What the send probe asks of the chat engine.
struct ChatCalls
{
    std::function<QString(const QString &chatId, const QString &text, bool autonomous)> send;
    std::function<QString(const QString &chatId)> status;
    std::function<void(const QString &chatId)> resume;
    std::function<void(const QString &chatId)> stop;
};

// "chatId|path": the path is everything after the first "|".
struct SendPlan
{
    QString chatId;
    QString path;
};
SendPlan parseSend(const QByteArray &value);

// The trimmed UTF-8 text of the file; empty when it cannot be read.
QString readTask(const QString &path);

// ZMO_PROBE_MIN in ms: 30 minutes when unset or below 1.
qint64 sendLimitMs(const QByteArray &minutes);

// Gives a chat its task, then polls its status every 2 s: resumes a pause
// at most three times, stops a chat that outruns the limit, logs how it
// ended and emits finished().
class SendProbe : public QObject
{
    Q_OBJECT

public:
    SendProbe(ChatCalls calls, qint64 limitMs, QObject *parent = nullptr);

    // The time since the send in ms; a steady clock unless tests set one.
    void setElapsedClock(std::function<qint64()> elapsedMs) { m_elapsed = std::move(elapsedMs); }

    // Sends the task (none when empty) and starts polling.
    void start(const QString &chatId, const QString &task);
    // One poll; the timer calls it.
    void tick();

    const QTimer &pollTimer() const { return m_poll; }
    int resumes() const { return m_resumes; }

signals:
    void finished();

private:
    ChatCalls m_calls;
    qint64 m_limitMs;
    QString m_chatId;
    int m_resumes = 0;
    QTimer m_poll;
    QElapsedTimer m_clock;
    std::function<qint64()> m_elapsed;
};

struct Deps
{
    OrderStore *store = nullptr;
    ChatCalls chats;
    // AppState.selectSession, so that the window shows the chat under test.
    std::function<void(const QString &chatId)> selectChat;
};

// Schedules, from now, the probes whose variables are set.
void schedule(QQuickWindow *window, const Deps &deps);

// The microseconds of the steady clock (std::chrono::steady_clock, the
// system's monotonic clock), which another process on the machine reads alike.
qint64 steadyMicros();

// What the start-up probe watches besides the window.
struct StartHooks
{
    // Calls back once the order store is open (at once when it already is).
    std::function<void(std::function<void()>)> whenOrdersOpen;
    // The number of orders the open store lists.
    std::function<int()> orderCount;
};

// The start-up probe: logs "ZMO_PROBE_START: първи кадър N µs" with the
// steady clock at the window's first frame (", поръчките още не са отворени"
// when the store was not open then) and "ZMO_PROBE_START: поръчките са
// отворени N µs, M поръчки" once the store is open and a frame has shown it,
// then quits with status 0.
void startProbe(QQuickWindow *window, const StartHooks &hooks);

} // namespace probe
