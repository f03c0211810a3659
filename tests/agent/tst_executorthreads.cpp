// The executor's turns: tools on the GUI thread answer at once, tools
// registered for the worker thread answer later on the GUI thread, and calls
// started meanwhile wait for their turn.
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Remembers the thread it ran on.
class WhereTool : public Tool
{
public:
    explicit WhereTool(QString name = QStringLiteral("where")) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    QString description() const override { return QStringLiteral("къде"); }
    QJsonObject schema() const override { return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}; }
    QString icon() const override { return QStringLiteral("x"); }
    QString title(const QJsonObject &) const override { return m_name; }
    ToolResult run(const QJsonObject &, const ToolContext &) override
    {
        ranOn = QThread::currentThread();
        runs.fetch_add(1);
        ToolResult r;
        r.text = m_name;
        return r;
    }
    std::atomic<QThread *> ranOn{nullptr};
    std::atomic<int> runs{0};

private:
    QString m_name;
};

llm::ContentBlock call(const QString &name, const QJsonObject &input = {})
{
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolUse;
    b.toolId = name;
    b.toolName = name;
    b.input = input;
    return b;
}

QJsonObject expression(const QString &e)
{
    return QJsonObject{{QStringLiteral("expression"), e}};
}

QThread *guiThread()
{
    return QCoreApplication::instance()->thread();
}

} // namespace

class TestExecutorThreads : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsNameTheirThread()
    {
        ToolTable table;
        table.add({{5000, [] { return new WhereTool(QStringLiteral("off")); }, ToolThread::Worker},
                   {5001, [] { return new WhereTool(QStringLiteral("on")); }}});
        ToolRegistry registry;
        table.registerAll(registry);
        QCOMPARE(registry.threadOf(registry.find(QStringLiteral("off"))), ToolThread::Worker);
        QCOMPARE(registry.threadOf(registry.find(QStringLiteral("on"))), ToolThread::Gui);
        QCOMPARE(registry.threadOf(registry.find(QStringLiteral("calculate"))), ToolThread::Gui);
    }

    void callsTakeTurns()
    {
        ToolRegistry registry;
        ToolTable().registerAll(registry);
        auto *where = new WhereTool;
        registry.add(where, ToolThread::Worker);
        ToolExecutor executor(&registry);
        QObject receiver;
        QStringList answers;
        bool answeredOnGui = true;
        const auto note = [&](const ToolResult &r) {
            answers << r.text;
            answeredOnGui = answeredOnGui && QThread::currentThread() == guiThread();
        };

        // Idle: a tool of the GUI thread and a refusal answer at once.
        const std::optional<ToolResult> now =
            executor.start(call(QStringLiteral("calculate"), expression(QStringLiteral("1+1"))), {},
                           &receiver, note);
        QVERIFY(now);
        QCOMPARE(now->text, QStringLiteral("2"));
        const std::optional<ToolResult> refused = executor.start(call(QStringLiteral("nope")), {}, &receiver, note);
        QVERIFY(refused && refused->isError);
        QVERIFY(!executor.busy());
        QVERIFY(answers.isEmpty());

        // A worker tool answers later, on the GUI thread; a call started
        // meanwhile, even of a GUI tool, waits for its turn.
        QVERIFY(!executor.start(call(QStringLiteral("where")), {}, &receiver, note));
        QVERIFY(executor.busy());
        QVERIFY(!executor.start(call(QStringLiteral("calculate"), expression(QStringLiteral("2*3"))), {},
                                &receiver, note));
        QVERIFY(testmain::waitFor([&] { return answers.size() == 2; }));
        QCOMPARE(answers, (QStringList{"where", "6"}));
        QVERIFY(answeredOnGui);
        QVERIFY(where->ranOn != guiThread());
        QVERIFY(!executor.busy());

        // A receiver gone before its answer gets none, and a call waiting
        // behind it still runs; a call whose receiver went while it waited
        // does not run.
        auto gone = std::make_unique<QObject>();
        auto goneToo = std::make_unique<QObject>();
        QVERIFY(!executor.start(call(QStringLiteral("where")), {}, gone.get(), note));
        QVERIFY(!executor.start(call(QStringLiteral("where")), {}, goneToo.get(), note));
        QVERIFY(!executor.start(call(QStringLiteral("calculate"), expression(QStringLiteral("3*3"))), {},
                                &receiver, note));
        gone.reset();
        goneToo.reset();
        QVERIFY(testmain::waitFor([&] { return !executor.busy(); }));
        QCOMPARE(answers, (QStringList{"where", "6", "9"}));
        QCOMPARE(where->runs.load(), 2);

        // run() runs any tool on the calling thread.
        QCOMPARE(executor.run(call(QStringLiteral("where")), {}).text, QStringLiteral("where"));
        QCOMPARE(where->ranOn.load(), guiThread());
    }
};

ZMO_TEST(TestExecutorThreads)
#include "tst_executorthreads.moc"
