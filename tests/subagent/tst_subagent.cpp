/*
 * Runs SubAgentRunner from end to end with scripted models. A parent chat calls a delegating tool,
 * the tool's result carries a job, and RunnerBed answers the jobStarted signal with a runner that
 * plays a script per task and returns one report to the parent. A test fills in tasks, scripts and
 * settings first, then sends a message and spins the event loop. It then checks the parent's last
 * request, the card in the chat, the order of events or the log files. Some tests need no run and
 * call the runner's text functions directly.
 */
#include "loop/looptestbed.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include "agent/subagent/subagentrunner.h"
#include "core/clock.h"
#include "domains/tp/writing/delegation.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <map>


// Records the context of its calls: the author label and the task scope.
class ProbeTool : public Tool
{
public:
    QString name() const override { return QStringLiteral("probe"); }
    QString description() const override { return QStringLiteral("проба"); }
    QJsonObject schema() const override { return QJsonObject{{"type", "object"}}; }
    QString icon() const override { return QStringLiteral("search"); }
    QString title(const QJsonObject &) const override { return QStringLiteral("Проба"); }
    ToolResult run(const QJsonObject &, const ToolContext &ctx) override
    {
        // The context is copied, so a test can look at it after the call has ended. Text and
        // detail differ, so a log line shows which of the two it used: "→ Проба — подробно".
        contexts << ctx;
        ToolResult r;
        r.text = QStringLiteral("ок");
        r.detail = QStringLiteral("подробно");
        return r;
    }
    QList<ToolContext> contexts;
};

// The delegating tool: a job of kind "tp" with the tasks the test sets.
class DelegateTool : public Tool
{
public:
    QString name() const override { return QStringLiteral("delegate_test"); }
    QString description() const override { return QStringLiteral("възлага"); }
    QJsonObject schema() const override { return QJsonObject{{"type", "object"}}; }
    QString icon() const override { return QStringLiteral("groups"); }
    QString title(const QJsonObject &) const override { return QStringLiteral("Подагенти"); }
    // Does none of the work itself: it returns at once and leaves the tasks in r.job, from which
    // the runner is started. tasks and next are read at this moment, so a test must set them
    // before the parent's model makes the call.
    ToolResult run(const QJsonObject &, const ToolContext &) override
    {
        ToolResult r;
        r.text = QStringLiteral("Започна.");
        r.detail = QStringLiteral("%1 задачи — стартират").arg(tasks.size());
        r.ui.insert(QStringLiteral("card"), tp::waitingCard(tasks));
        // The two names are the tools the sub-agents may use; delegate_test is not among them, so
        // a sub-agent is not offered further delegation. The next text goes along in the job and
        // closes the report.
        r.job = tp::delegationJob(tasks, {QStringLiteral("probe"), QStringLiteral("calculate")},
                                  QStringLiteral("ПРАВИЛА"), next);
        return r;
    }
    QList<tp::DelegatedTask> tasks;
    // Left empty, the report ends with the default text that starts with "Следва:".
    QString next;
};

// A parent chat whose delegating call starts a runner as the chat engine
// does; each sub-agent plays the script of its task.
struct RunnerBed
{
    LoopBed bed;
    TempDataRoot root;
    ProbeTool *probe = new ProbeTool;
    DelegateTool *delegate = new DelegateTool;
    // FakeProvider gets a pointer to the script in here. A std::map keeps its elements in place
    // when others are added, which a QHash does not promise.
    std::map<QString, FakeScript> subScripts;
    QStringList events; // "launch:<id>" and "fin:<id>" in order
    int parallel = 6;
    QString subKey = QStringLiteral("sk-test");
    // This and continuation stay empty unless a test sets them: the report then says that nothing
    // remains in the scope, and a sub-agent ends with its first plain reply.
    std::function<QStringList(const SubAgentRunner::Task &)> remainingOf;
    std::function<AgentLoop::Continuation(const SubAgentRunner::Task &, int)> continuation;
    int stepLimit = 300;
    std::unique_ptr<AgentLoop> loop;
    // Becomes null when the runner is deleted, which finished() takes as the end of the job.
    QPointer<SubAgentRunner> runner;
    QString jobId;
    int doneCount = 0;
    QStringList details; // every detail put into the delegating step

    RunnerBed()
    {
        bed.registry.add(probe);
        bed.registry.add(delegate);
        loop = bed.make(QStringLiteral("roditel"));
        // jobId is empty until startRunner() sets it, so the tool's own "задачи — стартират" is
        // not collected and details begins with the runner's first line.
        QObject::connect(loop.get(), &AgentLoop::updateUi, loop.get(), [this](const QString &id, const QVariantMap &ch) {
            if (id == jobId && ch.contains(QStringLiteral("detail")))
                details << ch.value(QStringLiteral("detail")).toString();
        });
        // Queued, so the runner starts from the event loop and not in the middle of the parent's
        // handling of the tool result. A test therefore has to spin before runner is set.
        QObject::connect(
            loop.get(), &AgentLoop::jobStarted, loop.get(),
            [this](const QString &toolId, const QString &, const QJsonObject &job) { startRunner(toolId, job); },
            Qt::QueuedConnection);
        // Direct, unlike jobStarted: stop() on the parent reaches the runner before it returns, so
        // a test may check doneCount right after it. Commands for another job, or after the runner
        // is gone, are dropped.
        QObject::connect(loop.get(), &AgentLoop::jobControl, loop.get(),
                         [this](const QString &toolId, const QString &action) {
                             if (runner && runner->jobId() == toolId)
                                 runner->control(action);
                         });
    }

    QString logDir() const { return root.ordersDir() + QStringLiteral("/p1/история/podagenti"); }

    // The id has several uses: it picks the script in subScripts, becomes the chapter in the
    // scope, and ends the name of the log file. Two tasks with one id would share a script.
    void addTask(const QString &id, const QString &label, const QString &brief = QStringLiteral("Напиши главата."))
    {
        delegate->tasks.append(tp::DelegatedTask{id, label, brief, QJsonObject{{"chapter", id}}});
    }

    // The factory learns which task it serves from the author label of the loop that asks: the
    // part of "модел · подагент 7" after the separator is "7". finished comes once per model turn,
    // so a task with one tool step leaves two "fin" events.
    LlmProvider::Factory subProviders()
    {
        return [this](const QString &id, QObject *parent) -> LlmProvider * {
            const auto *sub = qobject_cast<AgentLoop *>(parent);
            const QString task = sub ? sub->config().by.section(QStringLiteral(" · подагент "), 1) : QString();
            events << QStringLiteral("launch:") + task;
            auto *p = new FakeProvider(&subScripts[task], id, parent);
            QObject::connect(p, &LlmProvider::finished, p, [this, task] { events << QStringLiteral("fin:") + task; });
            return p;
        };
    }

    SubAgentRunner::Setup setup(const QJsonObject &job)
    {
        SubAgentRunner::Setup s;
        // Starts from the parent's settings, then replaces what must differ. allowedTools is
        // cleared first, since appending would let the parent's tools through as well.
        s.config = loop->config();
        s.config.allowedTools.clear();
        for (const QJsonValue &v : job.value(QStringLiteral("tools")).toArray())
            s.config.allowedTools << v.toString();
        s.config.systemPrompt = QStringLiteral("подагент\n\n") + job.value(QStringLiteral("system")).toString();
        s.config.promptFor = nullptr;
        s.config.skillSection = nullptr;
        s.config.providers = subProviders();
        s.executor = bed.executor.get();
        // Offers the whole registry; allowedTools does the narrowing. The lambdas read the bed
        // when they are called, not when the setup is made.
        s.specs = [this] { return bed.registry.specs(); };
        s.apiKey = [this] { return subKey; };
        s.remainingOf = remainingOf;
        s.continuation = continuation;
        s.config.stepLimit = stepLimit;
        s.parallel = parallel;
        s.logDir = logDir();
        s.next = job.value(QStringLiteral("next")).toString();
        return s;
    }

    void startRunner(const QString &toolId, const QJsonObject &job)
    {
        // Set before start(), because the detail updates are matched against it. done is connected
        // before start() too, so a job that ends during the call is still counted. The loop is the
        // runner's parent and deletes it if it is still there at the end.
        jobId = toolId;
        runner = new SubAgentRunner(loop.get(), toolId, loop->chatId(), setup(job), SubAgentRunner::tasksOf(job),
                                    loop.get());
        QObject::connect(runner, &SubAgentRunner::done, loop.get(), [this] { doneCount += 1; });
        runner->start();
    }

    // The parent delegates, then answers the report with "край".
    void delegateThenEnd()
    {
        // Two turns of the parent's model: the call that starts the job and the answer to its
        // report. A finished job therefore leaves two requests in bed.script, a stopped one leaves
        // one.
        bed.script.calls({{"delegate_test", QJsonObject()}});
        bed.script.reply(QStringLiteral("край"));
    }

    // A sub-agent that makes one probe step and then reports.
    void oneStep(const QString &task, const QString &report)
    {
        // Two model turns but one counted step, as the closing reply is not a step.
        subScripts[task].calls({{"probe", QJsonObject()}});
        subScripts[task].reply(report);
    }

    // The text of the report the parent's model received.
    QString report() const
    {
        // The report arrives as the tool's reply in the last message of the parent's latest
        // request. last() needs a request to exist, so call this after finished().
        for (const llm::ContentBlock &b : bed.script.requests.last().messages.last().blocks)
            if (b.kind == llm::ContentBlock::ToolReply)
                return b.text;
        return QString();
    }

    // doneCount must be 0 before a second job, or the wait could end before its runner exists. The
    // parent is waited for last, since it answers the report after the runner is done.
    bool finished() { return LoopBed::spin([this] { return doneCount > 0 && !runner; }) && LoopBed::settled(loop.get()); }

    // The delegating step as the chat shows it, every change merged in.
    QVariantMap step() const
    {
        // Searched from the end, so the newest entry with this id wins. With no match the map is
        // empty, and lastCard() then gives an empty list.
        for (int i = int(bed.ui.size()) - 1; i >= 0; --i)
            if (bed.ui[i].value("id") == jobId)
                return bed.ui[i];
        return {};
    }
    QVariantList lastCard() const { return step().value("card").toMap().value("rows").toList(); }
};

static QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The log names are built from this time: 10:15:20 on that day gives "20261217-1015", without the
// seconds.
static QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 12, 17), QTime(10, 15, 20));
}

class TestSubAgentRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Minutes are rounded to the nearest, halves upwards: 89 999 ms is just below 1.5 and gives 1,
    // 90 000 ms gives 2. Whatever rounds to 0 is shown as "<1 мин.".
    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "<1 мин.";
        QTest::newRow("29 999") << qint64(29999) << "<1 мин.";
        QTest::newRow("30 000") << qint64(30000) << "1 мин.";
        QTest::newRow("89 999") << qint64(89999) << "1 мин.";
        QTest::newRow("90 000") << qint64(90000) << "2 мин.";
    }
    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(SubAgentRunner::durationText(ms), text);
    }

    void threeTasksTwoAtATime()
    {
        zclock::Override clock(fixedNow);
        RunnerBed rb;
        rb.parallel = 2;
        rb.addTask("1", "Глава 1");
        rb.addTask("2", "Глава 2");
        rb.addTask("3", "Глава 3");
        for (const char *id : {"1", "2", "3"})
            rb.oneStep(id, QStringLiteral("Написах глава %1.").arg(id));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        QCOMPARE(rb.doneCount, 1);

        // Both free places are filled before the first line is shown, so it already counts two at
        // work.
        QCOMPARE(rb.details.first(), QStringLiteral("2 работят · 1 чакат ред"));
        // the third starts only after one of the first two has ended
        const int third = int(rb.events.indexOf("launch:3"));
        QVERIFY(third > 0);
        const QStringList before = rb.events.mid(0, third);
        // A task of two turns emits finished twice. One "fin" would mean just the probe turn, so
        // it takes a count of 2 to prove that the task ended before "launch:3".
        QVERIFY(before.count("fin:1") == 2 || before.count("fin:2") == 2);

        const QString report = rb.report();
        QVERIFY2(report.startsWith(QStringLiteral("Подагентите приключиха: 3 готови, 0 недовършени (<1 мин.; до 2 "
                                                  "едновременно).\n\n### 1. Глава 1 — готово (1 стъпка, <1 мин.)\n")),
                 qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("Отчет на подагента: Написах глава 2.\nВ обхвата не остава нищо за "
                                               "решаване.")));
        QVERIFY(report.contains(QStringLiteral("\n\nСледва: частите са писани едновременно")));
        QCOMPARE(rb.lastCard().size(), 3);
        for (const QVariant &row : rb.lastCard())
            QCOMPARE(row.toMap().value("kind").toString(), QStringLiteral("ok"));

        const QStringList logs = QDir(rb.logDir()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(logs, (QStringList{"20261217-1015-1.md", "20261217-1015-2.md", "20261217-1015-3.md"}));
        const QString log = fileText(rb.logDir() + "/20261217-1015-1.md");
        QVERIFY2(log.startsWith(QStringLiteral("# Подагент 1 — Глава 1\n\nСъстояние: done · 1 стъпка · <1 мин.\n\n"
                                               "ЗАДАЧА: Напиши главата.\n\n")),
                 qPrintable(log));
        // A step is logged as the tool's title and its detail, not as the text the tool returned.
        QVERIFY(log.contains(QStringLiteral("\n\n→ Проба — подробно\n\nМОДЕЛ: Написах глава 1.\n")));
        QVERIFY(log.endsWith(QStringLiteral("Написах глава 1.\n")));
    }

    void subAgentWorksInItsScopeWithTheJobsTools()
    {
        RunnerBed rb;
        rb.addTask("7", "Глава 7");
        rb.oneStep("7", QStringLiteral("Готово."));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        const llm::Request &first = rb.subScripts["7"].requests.first();
        QStringList offered;
        for (const llm::ToolSpec &s : first.tools)
            offered << s.name;
        offered.sort();
        QCOMPARE(offered, (QStringList{"calculate", "probe"}));
        QVERIFY(first.system.startsWith(QStringLiteral("подагент\n\nПРАВИЛА")));
        QCOMPARE(rb.probe->contexts.size(), 1);
        const ToolContext ctx = rb.probe->contexts.first();
        // A sub-agent works under the parent's chat id; the author label and the scope are what
        // tell its calls apart.
        QCOMPARE(ctx.chatId, QStringLiteral("roditel"));
        QCOMPARE(ctx.by, QStringLiteral("модел · подагент 7"));
        QCOMPARE(ctx.scope, (QJsonObject{{"chapter", "7"}}));
    }

    // The limit is held between 1 and 6: 0 and -3 both give 1, 2 stays, 10 gives 6.
    void parallelLimit_data()
    {
        QTest::addColumn<int>("parallel");
        QTest::addColumn<int>("limit");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-3") << -3 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("10") << 10 << 6;
    }
    void parallelLimit()
    {
        QFETCH(int, parallel);
        QFETCH(int, limit);
        RunnerBed rb;
        rb.parallel = parallel;
        // Seven tasks are one more than the highest limit, so some wait in each row. Their models
        // hang, so no place is freed and the number running stays put.
        for (int i = 1; i <= 7; ++i) {
            rb.addTask(QString::number(i), QStringLiteral("Част %1").arg(i));
            rb.subScripts[QString::number(i)].hang();
        }
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        // Waits for the first one, then expects the full number at once: the free places are
        // filled in one go. events holds just launches, as a hanging model never finishes.
        QVERIFY(LoopBed::spin([&] { return rb.runner && rb.runner->running() > 0; }));
        QCOMPARE(rb.runner->limit(), limit);
        QCOMPARE(rb.runner->running(), limit);
        QCOMPARE(rb.events.count(), limit);
        rb.loop->stop();
        // stopped from outside any event: deleted at the next deferred deletion
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!rb.runner);
        QCOMPARE(rb.doneCount, 1);
    }

    void stopWithOneRunningAndOneWaiting()
    {
        zclock::Override clock(fixedNow);
        RunnerBed rb;
        rb.parallel = 1;
        rb.addTask("1", "Глава 1");
        rb.addTask("2", "Глава 2");
        rb.subScripts["1"].hang();
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(LoopBed::spin([&] { return rb.runner && rb.runner->running() == 1; }));
        QPointer<SubAgentRunner> runner = rb.runner;
        // stop() does its work before it returns: done has been emitted and both rows are
        // rewritten with no event loop in between.
        rb.loop->stop();
        QCOMPARE(rb.doneCount, 1);
        const QVariantList rows = rb.lastCard();
        QCOMPARE(rows.size(), 2);
        for (const QVariant &row : rows) {
            QCOMPARE(row.toMap().value("kind").toString(), QStringLiteral("off"));
            QCOMPARE(row.toMap().value("note").toString(), QStringLiteral("спряно"));
        }
        // a later command changes nothing and done() is not emitted again
        if (runner)
            runner->control(QStringLiteral("stop"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!runner);
        QCOMPARE(rb.doneCount, 1);
        QCOMPARE(rb.loop->status(), AgentLoop::Idle);
        // nothing came through finishJob: the parent's result is its stop
        QVERIFY(rb.loop->history().last().blocks.first().text.startsWith(
            QStringLiteral("Спряно от потребителя — подагентите са прекъснати")));
        // One request means that no report was sent to the parent's model.
        QCOMPARE(rb.bed.script.requests.size(), 1);
        // the running task left its log, the waiting one none
        QCOMPARE(QDir(rb.logDir()).entryList(QDir::Files), QStringList{"20261217-1015-1.md"});
        QVERIFY(fileText(rb.logDir() + "/20261217-1015-1.md")
                    .startsWith(QStringLiteral("# Подагент 1 — Глава 1\n\nСъстояние: stopped · 0 стъпки · <1 мин.")));
    }

    void pauseWaitsForEveryRunningSubAgent()
    {
        RunnerBed rb;
        rb.parallel = 2;
        rb.addTask("1", "Глава 1");
        rb.addTask("2", "Глава 2");
        rb.addTask("3", "Глава 3");
        for (const char *id : {"1", "2", "3"})
            rb.oneStep(id, QStringLiteral("Готово %1.").arg(id));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(LoopBed::spin([&] { return rb.runner && rb.runner->running() == 2; }));
        // The pause takes hold at the end of a turn: both sub-agents still finish their probe
        // step, so steps is 1, and the parent shows Paused when neither runs. Task 3 has not
        // started and is left out of the check.
        rb.loop->pause();
        QVERIFY(LoopBed::spin([&] { return rb.loop->status() == AgentLoop::Paused; }));
        QCOMPARE(rb.runner->running(), 0);
        QCOMPARE(rb.runner->summary(), QStringLiteral("2 на пауза · 1 чакат ред"));
        for (const SubAgentRunner::Run &run : rb.runner->runs())
            if (run.id != QLatin1String("3"))
                QCOMPARE(run.steps, 1);
        rb.loop->resume();
        QVERIFY(rb.finished());
        QVERIFY(rb.report().startsWith(QStringLiteral("Подагентите приключиха: 3 готови, 0 недовършени (")));
        QCOMPARE(rb.bed.script.requests.size(), 2);
    }

    // A pause that finds no sub-agent running pauses the parent at once;
    // waiting tasks start only after the resume.
    void pauseHoldsTheWaitingTasks()
    {
        RunnerBed rb;
        rb.parallel = 1;
        rb.addTask("1", "Глава 1");
        rb.addTask("2", "Глава 2");
        // With a single reply as its whole script, task 1 is done when the turn ends, so it counts
        // as ready and not as paused.
        rb.subScripts["1"].reply(QStringLiteral("Готово 1."));
        rb.subScripts["2"].reply(QStringLiteral("Готово 2."));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(LoopBed::spin([&] { return rb.runner && rb.runner->running() == 1; }));
        rb.runner->control(QStringLiteral("изчакай")); // not a command: nothing changes
        QCOMPARE(rb.runner->running(), 1);
        rb.loop->pause();
        // the first sub-agent's last turn ends its task; the second waits
        QVERIFY(LoopBed::spin([&] { return rb.loop->status() == AgentLoop::Paused; }));
        QCOMPARE(rb.runner->summary(), QStringLiteral("1 готови · 1 чакат ред"));
        QVERIFY(!rb.events.contains("launch:2"));
        rb.loop->resume();
        QVERIFY(rb.finished());
        QVERIFY(rb.report().startsWith(QStringLiteral("Подагентите приключиха: 2 готови, 0 недовършени (")));
    }

    void longReportEmptyBriefAndFailedStart()
    {
        RunnerBed rb;
        rb.parallel = 1;
        // If the texts were filled by one arg() call after another, a later value could land in
        // the "%4" of this label.
        rb.addTask("1", "Дълга %4", QStringLiteral("Пиши."));
        // A brief of spaces alone counts as empty: the task ends as an error without a model being
        // asked.
        rb.addTask("2", "Празна", QStringLiteral("   "));
        // 500 characters over what the report keeps: it is cut to 2500 and " …" is added.
        rb.subScripts["1"].reply(QString(3000, QChar(u'ж')));
        // Leftovers do not make a task fail. Task 1 still counts among the ready, yet its row
        // turns to "warn", the row's note names the first item and the report lists both.
        rb.remainingOf = [](const SubAgentRunner::Task &t) {
            return t.id == QLatin1String("1") ? QStringList{"главата 1 още не е създадена", "⟦ПРОВЕРИ⟧ в 1.2"}
                                              : QStringList();
        };
        rb.delegate->next = QStringLiteral("Продължи с корицата.");
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        const QString report = rb.report();
        QVERIFY(report.startsWith(QStringLiteral("Подагентите приключиха: 1 готови, 1 недовършени (")));
        QVERIFY(report.contains(QStringLiteral("Отчет на подагента: ") + QString(2500, QChar(u'ж'))
                                + QStringLiteral(" …\n")));
        QVERIFY(report.contains(QStringLiteral("### 2. Празна — НЕ Е ДОВЪРШЕНО (0 стъпки, <1 мин.)\nГрешка: Задачата е "
                                               "без задание — подагентът не е пуснат.\nОтчет на подагента: (няма)\n")));
        QVERIFY(report.contains(QStringLiteral(" …\nВ обхвата остава:\n- главата 1 още не е създадена\n- ⟦ПРОВЕРИ⟧ в "
                                               "1.2\n\n### 2.")));
        QVERIFY(report.endsWith(QStringLiteral("\n\nПродължи с корицата.")));
        const QVariantList rows = rb.lastCard();
        QCOMPARE(rows[0].toMap().value("kind").toString(), QStringLiteral("warn"));
        QCOMPARE(rows[0].toMap().value("note").toString(), QStringLiteral("остава: главата 1 още не е създадена"));
        QCOMPARE(rows[1].toMap().value("kind").toString(), QStringLiteral("error"));
        QCOMPARE(rows[1].toMap().value("value").toString(), QStringLiteral("0 стъпки · <1 мин."));
        QCOMPARE(rb.step().value("lines").toStringList(),
                 (QStringList{"1 · Дълга %4 — остава: главата 1 още не е създадена",
                              "2 · Празна — Задачата е без задание — подагентът не е пуснат."}));
        QCOMPARE(rb.step().value("detail").toString(), QStringLiteral("1 готови · 1 с грешка"));
        QCOMPARE(rb.step().value("st").toString(), QStringLiteral("done"));
        QVERIFY(report.contains(QStringLiteral("\n\n### 1. Дълга %4 — готово (0 стъпки, <1 мин.)\n")));
        // no log for a task that never started; a "%4" in a label stays as written
        const QStringList logs = QDir(rb.logDir()).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QVERIFY(fileText(rb.logDir() + "/" + logs.first())
                    .startsWith(QStringLiteral("# Подагент 1 — Дълга %4\n\nСъстояние: done · 0 стъпки · <1 мин.\n\n")));
    }

    // A sub-agent that runs out of steps without progress pauses by itself:
    // its task ends as an error and the next one starts.
    void stuckSubAgentEndsAsError()
    {
        RunnerBed rb;
        rb.parallel = 1;
        // One probe call uses up the limit, so the script of task 1 needs no closing reply.
        rb.stepLimit = 1;
        rb.addTask("1", "Глава 1");
        rb.addTask("2", "Глава 2");
        rb.subScripts["1"].calls({{"probe", QJsonObject()}});
        rb.subScripts["2"].reply(QStringLiteral("Готово."));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        const QString report = rb.report();
        QVERIFY(report.startsWith(QStringLiteral("Подагентите приключиха: 1 готови, 1 недовършени (")));
        QVERIFY(report.contains(QStringLiteral("### 1. Глава 1 — НЕ Е ДОВЪРШЕНО (1 стъпка, <1 мин.)\nГрешка: спря без "
                                               "напредък (лимитът на стъпките)\n")));
    }

    // The task's continuation reaches its sub-agent with the loop's count.
    void continuationOfTheTask()
    {
        RunnerBed rb;
        rb.addTask("4", "Глава 4");
        QList<std::pair<QString, int>> asked;
        rb.continuation = [&asked](const SubAgentRunner::Task &t, int count) {
            // Asked when the sub-agent is about to end. With count 0 the message sends it into
            // another turn; with count 1 the empty Continuation lets it finish, so two replies are
            // scripted.
            asked << std::pair{t.id, count};
            AgentLoop::Continuation c;
            if (count == 0) {
                c.message = QStringLiteral("Обхватът ти още не е готов:\n- 4.2");
                c.note = QStringLiteral("Подагентът продължава: 4.2");
            }
            return c;
        };
        rb.subScripts["4"].reply(QStringLiteral("Първо."));
        rb.subScripts["4"].reply(QStringLiteral("Довърших 4.2."));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        QCOMPARE(asked, (QList<std::pair<QString, int>>{{"4", 0}, {"4", 1}}));
        // The model gets the continuation's message as its last message; the note goes to the log,
        // and the report carries the second reply, not "Първо.".
        QVERIFY(rb.subScripts["4"].requests.last().messages.last().text().endsWith(QStringLiteral("- 4.2")));
        QVERIFY(rb.report().contains(QStringLiteral("Отчет на подагента: Довърших 4.2.\n")));
        const QString log = fileText(rb.logDir() + "/" + QDir(rb.logDir()).entryList(QDir::Files).first());
        QVERIFY(log.contains(QStringLiteral("\n\nБЕЛЕЖКА: Подагентът продължава: 4.2\n\n")));
    }

    void startWithoutKeyEndsEveryTask()
    {
        RunnerBed rb;
        rb.parallel = 1;
        // Cleared for the sub-agents alone, so the parent can still delegate and answer. Without a
        // key a task ends as an error before it starts: the next one is tried, and not even the
        // log folder is made.
        rb.subKey.clear();
        rb.addTask("1", "Глава 1");
        rb.addTask("2", "Глава 2");
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        const QString report = rb.report();
        QVERIFY(report.startsWith(QStringLiteral("Подагентите приключиха: 0 готови, 2 недовършени (")));
        QCOMPARE(report.count(QStringLiteral("Грешка: Няма въведен API ключ.\n")), 2);
        QVERIFY(!QDir(rb.logDir()).exists());
    }

    void jobsOfOneMinuteKeepTheirLogs()
    {
        // Both jobs fall in one frozen minute, so their log names would be the same; the second
        // job gets "_2" after the minute and overwrites nothing.
        zclock::Override clock(fixedNow);
        RunnerBed rb;
        rb.addTask("1", "Глава 1");
        rb.oneStep("1", QStringLiteral("Първа работа."));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        // The count and the scripts are left over from the first job: a doneCount of 1 could end
        // finished() too early, and the old script would still hold the first job's requests.
        rb.doneCount = 0;
        rb.subScripts.clear();
        rb.oneStep("1", QStringLiteral("Втора работа."));
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Още веднъж."));
        QVERIFY(rb.finished());
        const QStringList logs = QDir(rb.logDir()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(logs, (QStringList{"20261217-1015-1.md", "20261217-1015_2-1.md"}));
        QVERIFY(fileText(rb.logDir() + "/20261217-1015-1.md").contains(QStringLiteral("Първа работа.")));
        QVERIFY(fileText(rb.logDir() + "/20261217-1015_2-1.md").contains(QStringLiteral("Втора работа.")));
    }

    void jobWithoutTasksFinishesAtOnce()
    {
        // No tasks are added: the runner has to end with no sub-agent to report back, or the
        // parent would get no answer to its call. The empty list leaves just blank lines between
        // the heading and the closing text.
        RunnerBed rb;
        rb.delegateThenEnd();
        rb.loop->send(QStringLiteral("Пиши ТП."));
        QVERIFY(rb.finished());
        QVERIFY(rb.report().startsWith(QStringLiteral("Подагентите приключиха: 0 готови, 0 недовършени (<1 мин.; до 6 "
                                                      "едновременно).\n\n\n\nСледва: ")));
    }

    void waitingRows()
    {
        // The runner is never started, so a null loop and an empty setup are enough for summary()
        // and card().
        SubAgentRunner runner(nullptr, "job", "c", SubAgentRunner::Setup(),
                              {{"1", "Стени <и> & покрив", "x", {}}, {"2", "Покрив", "x", {}}});
        QCOMPARE(runner.summary(), QStringLiteral("2 чакат ред"));
        const QVariantList rows = runner.card().value("rows").toList();
        QCOMPARE(rows.size(), 2);
        const QVariantMap row = rows[0].toMap();
        // keys() of a QVariantMap is sorted, so the names are compared in alphabetical order.
        // value is present, though empty, for a waiting task.
        QCOMPARE(row.keys(), (QStringList{"kind", "note", "text", "value"}));
        QCOMPARE(row.value("kind").toString(), QStringLiteral("wait"));
        QCOMPARE(row.value("text").toString(), QStringLiteral("1 · Стени &lt;и&gt; &amp; покрив"));
        QCOMPARE(row.value("note").toString(), QStringLiteral("чака ред"));
        QCOMPARE(row.value("value").toString(), QString());
    }

    // The last tool is added while the model is thinking, writing or awaited, and left out when it
    // is empty. A tool being prepared shows just the middle argument, a retry puts the error
    // before it, and the phase "job" gives an empty text.
    void liveText_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("lastTool");
        QTest::addColumn<QString>("text");
        QTest::newRow("thinking after a step") << "thinking" << "Проба" << "мисли · последно: Проба";
        QTest::newRow("thinking first") << "thinking" << "" << "мисли";
        QTest::newRow("writing") << "writing" << "Проба" << "пише · последно: Проба";
        QTest::newRow("waiting") << "waiting" << "Проба" << "чака модела · последно: Проба";
        QTest::newRow("tool being prepared") << "tool" << "Проба" << "Глава";
        QTest::newRow("retry") << "retry" << "Проба" << "временна грешка на модела, Глава";
        QTest::newRow("other") << "job" << "Проба" << "";
    }
    void liveText()
    {
        QFETCH(QString, phase);
        QFETCH(QString, lastTool);
        QFETCH(QString, text);
        QCOMPARE(SubAgentRunner::liveText(phase, QStringLiteral("Глава"), lastTool), text);
    }

    void tpToolList()
    {
        // 19 tools without either flag. The first flag puts rewrite_section at the end of the
        // list; the second adds one tool, which makes 20.
        QCOMPARE(tp::subagentTools(false, false).size(), 19);
        QCOMPARE(tp::subagentTools(false, false).first(), QStringLiteral("read_document"));
        QVERIFY(!tp::subagentTools(false, false).contains("rewrite_section"));
        QCOMPARE(tp::subagentTools(true, false).last(), QStringLiteral("rewrite_section"));
        QCOMPARE(tp::subagentTools(false, true).size(), 20);
    }
};

ZMO_TEST(TestSubAgentRunner)
#include "tst_subagent.moc"
