#pragma once
// A test bed for agent-loop tests: the real registry, executor and locks
// with the general tools and a few test tools, and a scripted provider.
#include "agent/loop/agentloop.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "support/fakeprovider.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// A question with answer options, like the approval tools.
class TestApprovalTool : public Tool
{
public:
    QString name() const override { return QStringLiteral("request_approval"); }
    QString description() const override { return QStringLiteral("одобрение"); }
    QJsonObject schema() const override { return QJsonObject{{"type", "object"}}; }
    QString icon() const override { return QStringLiteral("verified"); }
    QString title(const QJsonObject &) const override { return QStringLiteral("Одобрение"); }
    ToolResult run(const QJsonObject &input, const ToolContext &) override
    {
        ToolResult r;
        r.text = QStringLiteral("Чака одобрение.");
        r.asksUser = true;
        r.ui.insert(QStringLiteral("question"), QStringLiteral("Одобрявате ли?"));
        r.ui.insert(QStringLiteral("options"), input.value("options").toVariant());
        return r;
    }
    QString onAnswer(const QJsonObject &, const QString &answer, const ToolContext &ctx) override
    {
        lastApprover = ctx.by;
        return QStringLiteral("Записано: %1").arg(answer);
    }
    QString lastApprover;
};

// A tool whose call continues as a background job.
class TestJobTool : public Tool
{
public:
    explicit TestJobTool(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    QString description() const override { return QStringLiteral("работа"); }
    QJsonObject schema() const override { return QJsonObject{{"type", "object"}}; }
    QString icon() const override { return QStringLiteral("folder"); }
    QString title(const QJsonObject &) const override { return QStringLiteral("Работа"); }
    ToolResult run(const QJsonObject &, const ToolContext &) override
    {
        ToolResult r;
        r.text = QStringLiteral("Започна.");
        r.detail = QStringLiteral("чете");
        r.job = QJsonObject{{"kind", m_name}};
        return r;
    }

private:
    QString m_name;
};

// A tool that serves skill sections.
class TestSectionTool : public Tool
{
public:
    TestSectionTool(QString name, QString sections) : m_name(std::move(name)), m_sections(std::move(sections)) {}
    QString name() const override { return m_name; }
    QString sections() const override { return m_sections; }
    QString description() const override { return QStringLiteral("раздел"); }
    QJsonObject schema() const override { return QJsonObject{{"type", "object"}}; }
    QString icon() const override { return QStringLiteral("star"); }
    QString title(const QJsonObject &) const override { return m_name; }
    ToolResult run(const QJsonObject &, const ToolContext &) override
    {
        ToolResult r;
        r.text = QStringLiteral("ок");
        return r;
    }

private:
    QString m_name, m_sections;
};

// A tool that holds its call until the test releases it, registered to run
// on the executor's worker thread. Run on the GUI thread by mistake it does
// not hold (the test could never release it) and says so in its result.
class TestSlowTool : public Tool
{
public:
    QString name() const override { return QStringLiteral("slow_tool"); }
    QString description() const override { return QStringLiteral("бавно"); }
    QJsonObject schema() const override { return QJsonObject{{"type", "object"}}; }
    QString icon() const override { return QStringLiteral("hourglass"); }
    QString title(const QJsonObject &) const override { return QStringLiteral("Бавна работа"); }
    ToolResult run(const QJsonObject &input, const ToolContext &) override
    {
        ranOn = QThread::currentThread();
        if (ranOn == QCoreApplication::instance()->thread())
            return ToolResult::error(QStringLiteral("на нишката на прозореца"));
        entered.fetchAndAddOrdered(1);
        gate.acquire();
        finished.fetchAndAddOrdered(1);
        ToolResult r;
        r.text = QStringLiteral("бавно: ") + input.value("n").toString();
        r.detail = QStringLiteral("готово");
        return r;
    }
    // A call has come in and waits to be released.
    bool holding() const { return entered.loadAcquire() > finished.loadAcquire(); }
    void release(int n = 1) { gate.release(n); }

    QAtomicInt entered;
    QAtomicInt finished;
    QSemaphore gate;
    std::atomic<QThread *> ranOn{nullptr};
};

// Releases a slow tool when the test ends, also on a failure, so that the
// executor, which waits for its worker, never waits for ever.
struct SlowRelease
{
    TestSlowTool *tool;
    ~SlowRelease() { tool->release(1000); }
};

struct LoopBed
{
    FakeScript script;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    TestApprovalTool *approval = nullptr;
    TestSlowTool *slow = nullptr; // registered by withSlowTool()
    QString key = QStringLiteral("sk-test");
    AgentLoop::Config config;
    QList<QVariantMap> ui;         // every block appended, changes merged in
    QStringList notes;
    QList<int> retryWaits;
    long long progressValue = -1;

    LoopBed()
    {
        ToolTable().registerAll(registry);
        approval = new TestApprovalTool;
        registry.add(approval);
        registry.add(new TestJobTool(QStringLiteral("list_folder")));
        registry.add(new TestJobTool(QStringLiteral("delegate_tp")));
        registry.add(new TestSectionTool(QStringLiteral("tool09"), QStringLiteral("09")));
        registry.add(new TestSectionTool(QStringLiteral("tool0407"), QStringLiteral("04|07")));
        registry.add(new TestSectionTool(QStringLiteral("tool05"), QStringLiteral("05")));
        executor = std::make_unique<ToolExecutor>(&registry, &locks);
        config.provider = QStringLiteral("fake");
        config.providers = script.factory();
        config.model = QStringLiteral("m");
        config.systemPrompt = QStringLiteral("системен");
        config.by = QStringLiteral("модел");
    }

    // Adds the slow tool, on the worker thread.
    TestSlowTool *withSlowTool()
    {
        slow = new TestSlowTool;
        registry.add(slow, ToolThread::Worker);
        return slow;
    }

    std::unique_ptr<AgentLoop> make(const QString &chatId = QStringLiteral("c1"))
    {
        auto loop = std::make_unique<AgentLoop>(
            chatId, config, executor.get(), [this] { return registry.specs(); }, [this] { return key; },
            &locks);
        watch(loop.get());
        return loop;
    }

    void watch(AgentLoop *loop)
    {
        QObject::connect(loop, &AgentLoop::appendUi, loop, [this](const QList<QVariant> &blocks) {
            for (const QVariant &b : blocks) {
                ui.append(b.toMap());
                if (b.toMap().value("k") == QLatin1String("note"))
                    notes << b.toMap().value("text").toString();
            }
        });
        QObject::connect(loop, &AgentLoop::updateUi, loop, [this](const QString &id, const QVariantMap &ch) {
            for (int i = int(ui.size()) - 1; i >= 0; --i) {
                if (ui[i].value("id").toString() == id) {
                    for (auto it = ch.cbegin(); it != ch.cend(); ++it)
                        ui[i].insert(it.key(), it.value());
                    return;
                }
            }
        });
        loop->retryScheduler = [this, loop](int ms) {
            retryWaits << ms;
            QTimer::singleShot(0, loop, [loop] { loop->retryNow(); });
        };
        loop->progress = [this] { return progressValue; };
    }

    QList<QVariantMap> blocksOf(const QString &kind) const
    {
        QList<QVariantMap> out;
        for (const QVariantMap &b : ui)
            if (b.value("k") == kind)
                out << b;
        return out;
    }

    // Runs the event loop until the condition holds (bounded; no sleeping).
    static bool spin(const std::function<bool()> &cond) { return testmain::waitFor(cond); }
    static bool settled(AgentLoop *loop)
    {
        return spin([loop] { return loop->status() != AgentLoop::Running || loop->hasJob(); })
               && spin([loop] { return !loop->provider() || !loop->provider()->isBusy(); });
    }
};

inline QJsonObject calc(const QString &expr)
{
    return QJsonObject{{"expression", expr}};
}
