/*
 * Checks the helpers that drive the program from outside: text values parsed into points, write
 * plans and send plans, the choice of a chat by its number, a probe that follows one chat to its
 * end, and timed writes to an order store. The chat probe runs against scripted calls and a clock
 * the test sets, and its tick() is called by hand, so a minute of probe time passes without
 * waiting. The write tests use a real store in a temporary folder. Much of the outcome is visible
 * only as log lines, so the expected ones are announced with ignoreMessage before the call that
 * logs them; an announced line that never comes fails the test.
 */
#include "app/probe.h"
#include "app/shot.h"
#include "app/wiring.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// The sessions rows and selectSession of the application state.
class FakeState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant sessions MEMBER sessions)

public:
    // A MEMBER property, so code that holds only a QObject pointer can read the rows by name,
    // while the test assigns them directly.
    QVariant sessions;
    // Ids in the order they were selected; comparing the whole list shows a wrong choice as well
    // as a repeated or missing one.
    QStringList selected;
    // Invokable so that it can be called by name through the meta-object. It only records the id
    // and answers with an invalid QVariant.
    Q_INVOKABLE QVariant selectSession(const QVariant &id)
    {
        selected << id.toString();
        return {};
    }
};

// A session row with just the two keys these tests need. The header flag marks a group title such
// as "group:Днес", which must not be counted as a chat.
QVariantMap row(const QString &id, bool header = false)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("header"), header } };
}

// A chat engine that answers from a script of statuses and records calls.
struct FakeChat
{
    // One entry is taken from the front for each status query. Once the list is empty every
    // further query answers "idle", so a test without a script sees a chat that is already
    // finished.
    QStringList statuses;
    // What send returns. Left empty it means the task was accepted; any text, such as "no-key", is
    // the reason for a refusal.
    QString sendAnswer;
    // Records send, resume and stop with their arguments, but not status queries, so the expected
    // lists hold only calls that act on the chat.
    QStringList calls;

    // The functions are matched by position: send, status, resume, stop. They capture this, so the
    // FakeChat has to outlive the probe that uses them; the tests declare it first for that
    // reason.
    probe::ChatCalls calls_()
    {
        return { [this](const QString &id, const QString &text, bool autonomous) {
                    // Id and text are filled in by one arg call, so a "%1" inside the id is not
                    // replaced by the text. An autonomous send of "Задача" to n1 is recorded as
                    // "send n1 Задача 1".
                    calls << QStringLiteral("send %1 %2 %3").arg(id, text).arg(autonomous ? 1 : 0);
                    return sendAnswer;
                },
            [this](const QString &) { return statuses.isEmpty() ? QStringLiteral("idle") : statuses.takeFirst(); },
            [this](const QString &id) { calls << QStringLiteral("resume ") + id; },
            [this](const QString &id) { calls << QStringLiteral("stop ") + id; } };
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row.
class TestAutomation : public QObject
{
    Q_OBJECT

private slots:
    // The number of parts decides whether a value is valid, not their content: "a,7" is accepted
    // as (0, 7) because text counts as 0, while "120" and "1,2,3" give no point at all.
    void parsePoint_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("two numbers") << QByteArray("120,40.5") << true << QPointF(120, 40.5);
        QTest::newRow("empty parts") << QByteArray(",") << true << QPointF(0, 0);
        QTest::newRow("not numbers") << QByteArray("a,7") << true << QPointF(0, 7);
        QTest::newRow("one part") << QByteArray("120") << false << QPointF();
        QTest::newRow("three parts") << QByteArray("1,2,3") << false << QPointF();
    }

    void parsePoint()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        QFETCH(QPointF, point);
        const auto p = shot::parsePoint(value);
        QCOMPARE(p.has_value(), valid);
        // Only valid rows are compared further, since an empty optional must not be dereferenced.
        if (valid)
            QCOMPARE(*p, point);
    }

    // A count that is missing, zero, negative or not a number becomes 1, so a plan asks for at
    // least one write in each of these rows. A missing document leaves docId empty and does not
    // reject the value.
    void parseWrites_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("count");
        QTest::newRow("three") << QByteArray("o1:d:3") << "o1" << "d" << 3;
        QTest::newRow("zero") << QByteArray("o1:d:0") << "o1" << "d" << 1;
        QTest::newRow("negative") << QByteArray("o1:d:-2") << "o1" << "d" << 1;
        QTest::newRow("no count") << QByteArray("o1:d") << "o1" << "d" << 1;
        QTest::newRow("order only") << QByteArray("o1") << "o1" << "" << 1;
        QTest::newRow("text count") << QByteArray("o1:d:x") << "o1" << "d" << 1;
    }

    void parseWrites()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, order);
        QFETCH(QString, doc);
        QFETCH(int, count);
        const probe::WritePlan plan = probe::parseWrites(value);
        QCOMPARE(plan.orderId, order);
        QCOMPARE(plan.docId, doc);
        QCOMPARE(plan.count, count);
    }

    // Only the first bar separates chat and path, so a file name may contain further bars:
    // "n1|/tmp/a|b.txt" keeps "/tmp/a|b.txt" whole.
    void parseSendAndLimit()
    {
        const probe::SendPlan both = probe::parseSend("n1|/tmp/a|b.txt");
        QCOMPARE(both.chatId, QStringLiteral("n1"));
        QCOMPARE(both.path, QStringLiteral("/tmp/a|b.txt"));
        const probe::SendPlan bare = probe::parseSend("n1");
        QCOMPARE(bare.chatId, QStringLiteral("n1"));
        QVERIFY(bare.path.isEmpty());
        // The limit is given in minutes and returned in milliseconds: "1" gives 60000, while an
        // unset value or "0" falls back to 30 minutes, 1800000 ms.
        QCOMPARE(probe::sendLimitMs(QByteArray()), 30 * 60000);
        QCOMPARE(probe::sendLimitMs("0"), 30 * 60000);
        QCOMPARE(probe::sendLimitMs("1"), 60000);
    }

    // White space around the task is cut off. A missing file and an empty path both give an empty
    // text, the same value that sendWithoutTask passes as having no task.
    void readTask()
    {
        TempDataRoot root;
        const QString path = root.writeFile(QStringLiteral("task.txt"), "\n  Направи график  \n\n");
        QCOMPARE(probe::readTask(path), QStringLiteral("Направи график"));
        QVERIFY(probe::readTask(root.path() + QStringLiteral("/missing.txt")).isEmpty());
        QVERIFY(probe::readTask(QString()).isEmpty());
    }

    // Real chats are counted past group headers, the new-chat row and the
    // demonstration sessions.
    void selectChat_data()
    {
        QTest::addColumn<int>("n");
        // The number of chats counted until the wanted one was reached, not the total. For n = 2
        // counting stops at nb and gives 2; for n = 5 it passes na, nb and nc, gives 3 and selects
        // nothing.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("second") << 2 << 2 << QStringList{ QStringLiteral("nb") };
        QTest::newRow("beyond") << 5 << 3 << QStringList();
    }

    void selectChat()
    {
        QFETCH(int, n);
        QFETCH(int, count);
        QFETCH(QStringList, selected);
        FakeState state;
        // Only na, nb and nc count here. The headers stand between them to show that the number
        // runs on across groups.
        state.sessions = QVariantList{ row(QStringLiteral("new")), row(QStringLiteral("group:Днес"), true),
            row(QStringLiteral("na")), row(QStringLiteral("nb")), row(QStringLiteral("group:Вчера"), true),
            row(QStringLiteral("nc")), row(QStringLiteral("demo1")) };
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("ZMO_SHOT_CHAT: %1 от %2 чата")
                                                       .arg(n).arg(count)));
        QCOMPARE(shot::selectChat(&state, n), count);
        QCOMPARE(state.selected, selected);
    }

    // An empty task is never sent, yet polling starts all the same and the first tick ends the
    // probe. The unscripted chat answers "idle" and the clock stands at 2000 ms, hence "idle след
    // 2 s".
    void sendWithoutTask()
    {
        FakeChat chat;
        probe::SendProbe probe(chat.calls_(), 60000);
        qint64 now = 2000;
        // The clock gives milliseconds since the start. It reads the local variable by reference,
        // so assigning to that variable is enough to move time.
        probe.setElapsedClock([&now] { return now; });
        // The variable hides the namespace of the same name, but a name in front of :: is looked
        // up only among namespaces and types, so probe::SendProbe still resolves.
        QSignalSpy finished(&probe, &probe::SendProbe::finished);
        QTest::ignoreMessage(QtInfoMsg, "ZMO_PROBE_SEND: НЕ е изпратено — няма задача");
        probe.start(QStringLiteral("n1"), QString());
        QVERIFY(probe.pollTimer().isActive());
        QCOMPARE(probe.pollTimer().interval(), 2000);
        QTest::ignoreMessage(QtInfoMsg, "ZMO_PROBE_SEND: край — idle след 2 s");
        probe.tick();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!probe.pollTimer().isActive());
        QVERIFY(chat.calls.isEmpty());
    }

    // A refusal comes from the engine, so the send call has been made and recorded, with the
    // autonomous flag as 1; the answer then appears in the log as the reason.
    void sendRefused()
    {
        FakeChat chat;
        chat.sendAnswer = QStringLiteral("no-key");
        probe::SendProbe probe(chat.calls_(), 60000);
        QTest::ignoreMessage(QtInfoMsg, "ZMO_PROBE_SEND: НЕ е изпратено — no-key");
        probe.start(QStringLiteral("n1"), QStringLiteral("Задача"));
        QCOMPARE(chat.calls, QStringList{ QStringLiteral("send n1 Задача 1") });
    }

    // Three pauses are resumed; the fourth ends the probe like a finished
    // task, and a chat still running past the limit is stopped.
    void sendPausesAndLimit_data()
    {
        // Statuses and times run in parallel, one pair for each tick; lines and calls are what all
        // the ticks together must produce.
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("calls");
        // Pauses at ticks 2, 3 and 5 use up the three resumes, and the running status between them
        // does not reset the count. Tick 6 finds a fourth pause and ends the probe; 12500 ms is
        // logged as 12 s because the fraction is dropped.
        QTest::newRow("four pauses")
            << QStringList{ "running", "paused", "paused", "running", "paused", "paused" }
            << QList<qint64>{ 2000, 4000, 6000, 8000, 10000, 12500 }
            << QStringList{ "ZMO_PROBE_SEND: пауза — продължавам (1 от 3)",
                   "ZMO_PROBE_SEND: пауза — продължавам (2 от 3)",
                   "ZMO_PROBE_SEND: пауза — продължавам (3 от 3)",
                   "ZMO_PROBE_SEND: край — paused след 12 s" }
            << QStringList{ "resume n1", "resume n1", "resume n1" };
        // The limit itself still counts as in time: 60000 ms goes on, 60001 ms ends the probe. The
        // chat is still running then, so it is stopped.
        QTest::newRow("limit passed while running")
            << QStringList{ "running", "running" } << QList<qint64>{ 60000, 60001 }
            << QStringList{ "ZMO_PROBE_SEND: край — running след 60 s (времето изтече)" }
            << QStringList{ "stop n1" };
        // The time limit takes precedence over resuming: a first pause at 61000 ms is not resumed.
        // Nothing is running, so no stop is sent either.
        QTest::newRow("paused past the limit")
            << QStringList{ "paused" } << QList<qint64>{ 61000 }
            << QStringList{ "ZMO_PROBE_SEND: край — paused след 61 s (времето изтече)" } << QStringList();
        // A chat that waits for an answer cannot go on alone, so the first such status ends the
        // probe without a resume or a stop.
        QTest::newRow("awaiting ends it")
            << QStringList{ "awaiting" } << QList<qint64>{ 2000 }
            << QStringList{ "ZMO_PROBE_SEND: край — awaiting след 2 s" } << QStringList();
    }

    void sendPausesAndLimit()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QList<qint64>, times);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, calls);
        FakeChat chat;
        chat.statuses = statuses;
        probe::SendProbe probe(chat.calls_(), 60000);
        qint64 now = 0;
        probe.setElapsedClock([&now] { return now; });
        QSignalSpy finished(&probe, &probe::SendProbe::finished);
        QTest::ignoreMessage(QtInfoMsg, "ZMO_PROBE_SEND: изпратено");
        probe.start(QStringLiteral("n1"), QStringLiteral("Задача"));
        // Drops the recorded send, so that the expected calls name only what the ticks caused.
        chat.calls.clear();
        for (const QString &line : lines)
            QTest::ignoreMessage(QtInfoMsg, qPrintable(line));
        for (qint64 t : times) {
            // Checked before each tick, so a probe that ends too early fails here and not only in
            // the final counts.
            QVERIFY(probe.pollTimer().isActive());
            now = t;
            probe.tick();
        }
        QCOMPARE(finished.count(), 1);
        QVERIFY(!probe.pollTimer().isActive());
        QCOMPARE(chat.calls, calls);
    }

    // A text that ends in two line feeds loses one, and the other texts here gain one. Each write
    // therefore differs from what is stored, while the length swings by a single character instead
    // of growing.
    void nextTextAlternates()
    {
        QCOMPARE(probe::nextText(QStringLiteral("a\n")), QStringLiteral("a\n\n"));
        QCOMPARE(probe::nextText(QStringLiteral("a\n\n")), QStringLiteral("a\n"));
        QCOMPARE(probe::nextText(QString()), QStringLiteral("\n"));
    }

    // Three writes through the real store: a line feed added, taken away,
    // added again; a line per write and the averages.
    void writes()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        wiring::wireOrderStore(store);
        const QString order = store.create(QStringLiteral("Училище"));
        QVERIFY(!order.isEmpty());
        // value(0) gives an empty id when the order has no documents, which the next check
        // catches, where at(0) would assert.
        const QString doc = store.documentIds(order).value(0);
        QVERIFY(!doc.isEmpty());
        const QString before = store.document(order, doc);
        // The first write must add a line feed, not remove one, for the sequence below to be add,
        // remove, add.
        QVERIFY(!before.endsWith(QLatin1String("\n\n")));

        QQuickWindow window;
        window.resize(64, 64);
        window.show();
        // The window has to be on screen before the writes, since each one is timed up to the next
        // frame.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 1; i <= 3; ++i)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(
                "^ZMO_PERF_WRITES %1: запис \\d+ ms, до следващия кадър \\d+ ms$").arg(i)));
        // The length is that of the text after the last write, one character more than before.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(
            "^ZMO_PERF_WRITES средно: запис \\d+ ms, до следващия кадър \\d+ ms \\(документ %1 знака\\)$")
                                                           .arg(probe::nextText(before).size())));
        probe::runWrites(store, &window, { order, doc, 3 });
        // Three writes give before plus a line feed, before again, and before plus a line feed,
        // which equals a single step of nextText.
        QCOMPARE(store.document(order, doc), probe::nextText(before));
        // Holds when the version is 4: the new order's 1 and one more for each of the three
        // writes.
        QCOMPARE(store.version(order, doc) - 3, 1);
    }

    // An unknown document makes both writes fail, but each still gets its line, with the store's
    // error naming the document, and the averages follow with a length of 0. No window is passed,
    // and the lines still carry a frame time.
    void refusedWritesCarryTheStoresError()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        const QString order = store.create(QStringLiteral("Училище"));
        QVERIFY(!order.isEmpty());
        for (int i = 1; i <= 2; ++i)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(
                "^ZMO_PERF_WRITES %1: запис \\d+ ms, до следващия кадър \\d+ ms — ГРЕШКА: .*„nyama“").arg(i)));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(
            "^ZMO_PERF_WRITES средно: .*\\(документ 0 знака\\)$")));
        probe::runWrites(store, nullptr, { order, QStringLiteral("nyama"), 2 }, 0);
    }
};

// The .moc file is included at the end because classes with Q_OBJECT are defined in this .cpp and
// need their generated code in the same unit.
ZMO_TEST(TestAutomation)

#include "tst_automation.moc"
