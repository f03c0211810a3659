// The sub-agent runner: starting the tasks in line, following each
// sub-agent's status and transcript, settling the runs with their logs, and
// the report that ends the job.
#include "agent/subagent/subagentrunner.h"
#include "core/bgcount.h"

#include "agent/log.h"
#include "core/clock.h"
#include "core/fileio.h"
#include "core/safepath.h"

#include <QDir>
#include <QJsonArray>
#include <QTimer>

namespace {
// The values of Run::state. A run goes from wait to run, may move between run and paused, and ends
// in one of the last three. The card code compares the same words as literals, so a change here
// must be made there too.
const QString kWait = QStringLiteral("wait");
const QString kRun = QStringLiteral("run");
const QString kPaused = QStringLiteral("paused");
const QString kDone = QStringLiteral("done");
const QString kError = QStringLiteral("error");
const QString kStopped = QStringLiteral("stopped");

// Gives the setup's callbacks a copy of the task alone, without the run's progress.
SubAgentRunner::Task taskOf(const SubAgentRunner::Run &run)
{
    return SubAgentRunner::Task{run.id, run.label, run.brief, run.scope};
}
} // namespace

// Only prepares one run per task; the loops are made at launch, after start() is called.
SubAgentRunner::SubAgentRunner(AgentLoop *parent, const QString &jobId, const QString &chatId,
                               const Setup &setup, const QList<Task> &tasks, QObject *owner)
    : QObject(owner)
    , m_parent(parent)
    , m_jobId(jobId)
    , m_chatId(chatId)
    , m_setup(setup)
{
    for (const Task &t : tasks) {
        Run run;
        run.id = t.id;
        run.label = t.label;
        run.brief = t.brief;
        run.scope = t.scope;
        m_runs.append(run);
    }
    // Exact to the minute only, so two jobs can share it; logPath() resolves the clash.
    m_stamp = zclock::now().toString(QStringLiteral("yyyyMMdd-HHmm"));
    // At least one place keeps the line moving: 0 becomes 1 and 10 becomes 6.
    m_limit = qBound(1, setup.parallel, 6);
    m_refresh = new QTimer(this);
    // One shot per start: touch() starts it again after a later change.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(1000);
    connect(m_refresh, &QTimer::timeout, this, &SubAgentRunner::update);
}

SubAgentRunner::~SubAgentRunner() = default;

// Missing fields become empty values and the task is still kept, so a task without a brief reaches
// launch() and is reported as an error there.
QList<SubAgentRunner::Task> SubAgentRunner::tasksOf(const QJsonObject &job)
{
    QList<Task> tasks;
    for (const QJsonValue &v : job.value(QStringLiteral("tasks")).toArray()) {
        const QJsonObject o = v.toObject();
        Task t;
        // A number given as a JSON number reads as its text.
        t.id = o.value(QStringLiteral("id")).toVariant().toString();
        t.label = o.value(QStringLiteral("label")).toString();
        t.brief = o.value(QStringLiteral("brief")).toString();
        t.scope = o.value(QStringLiteral("scope")).toObject();
        tasks.append(t);
    }
    return tasks;
}

// Rounds to the nearest minute: 29999 ms gives "<1 мин.", 30000 gives 1, 89999 still 1 and 90000
// gives 2.
QString SubAgentRunner::durationText(qint64 ms)
{
    if (ms < 30000)
        return QStringLiteral("<1 мин.");
    return QStringLiteral("%1 мин.").arg((ms + 30000) / 60000);
}

QString SubAgentRunner::lastReply(const AgentLoop *loop)
{
    if (!loop)
        return QString();
    const QList<llm::Message> &history = loop->history();
    // Searched from the newest message back. Assistant messages without text are passed over, so
    // the last written words are found even when a message without them came later.
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if (it->role != llm::Message::Assistant)
            continue;
        const QString text = it->text().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// Paused runs are not counted; checkPaused() relies on that to see that everything has come to
// rest.
int SubAgentRunner::running() const
{
    int n = 0;
    for (const Run &r : m_runs)
        n += r.state == kRun ? 1 : 0;
    return n;
}

// These states are final: settle() and onStatus() leave such a run untouched.
bool SubAgentRunner::isSettled(const Run &run) const
{
    return run.state == kDone || run.state == kError || run.state == kStopped;
}

void SubAgentRunner::start()
{
    // Times the whole job for the report, apart from the timers of the runs.
    m_clock.start();
    launchNext();
    update();
}

void SubAgentRunner::launchNext()
{
    // While pausing, even the check for the end of the job is put off until resume.
    if (m_pausing || m_closed)
        return;
    int count = running();
    for (int i = 0; i < m_runs.size() && count < m_limit; ++i) {
        if (m_runs.at(i).state != kWait)
            continue;
        launch(i);
        // A refused task is settled inside launch() and takes no place. With a limit of 2, one run
        // active and the next task empty, the task after it starts in the same pass.
        if (m_runs.at(i).state == kRun)
            count += 1;
    }
    // Stays true for an empty task list, so such a job ends as well.
    bool allSettled = true;
    for (const Run &r : std::as_const(m_runs))
        allSettled = allSettled && isSettled(r);
    // Left to the event loop, because this can be reached from inside a sub-agent's own signal.
    // Several calls may be queued; finish() acts on the first only.
    if (allSettled)
        QTimer::singleShot(0, this, &SubAgentRunner::finish);
}

AgentLoop *SubAgentRunner::makeLoop(int index)
{
    const Run &run = m_runs.at(index);
    // A copy, so one sub-agent's scope and name do not leak into the setup shared by the others.
    AgentLoop::Config config = m_setup.config;
    config.scope = run.scope;
    config.by = config.by + QStringLiteral(" · подагент ") + run.id;
    // The sub-agent is offered only the job's tools, in their registry order.
    const QList<QString> allowed = config.allowedTools;
    // The source and the names are captured by value, because the loop calls this after makeLoop()
    // has returned. An empty list of names lets every tool through, and a missing source gives
    // none.
    AgentLoop::ToolSource specs = [source = m_setup.specs, allowed] {
        const QList<llm::ToolSpec> all = source ? source() : QList<llm::ToolSpec>();
        if (allowed.isEmpty())
            return all;
        QList<llm::ToolSpec> kept;
        for (const llm::ToolSpec &s : all)
            if (allowed.contains(s.name))
                kept.append(s);
        return kept;
    };
    // No lock table of its own: the locks are the parent chat's.
    auto *loop = new AgentLoop(m_chatId, config, m_setup.executor, specs, m_setup.apiKey, nullptr, this);
    if (m_setup.continuation) {
        // The task is copied into the callback, which outlives the reference to the run.
        loop->continuation = [continuation = m_setup.continuation, task = taskOf(run)](int count) {
            return continuation(task, count);
        };
    }
    if (m_setup.progress)
        loop->progress = m_setup.progress;
    // The handlers find their run by its index, so the order of m_runs must not change while loops
    // are connected.
    connect(loop, &AgentLoop::statusChanged, this, [this, index] { onStatus(index); });
    connect(loop, &AgentLoop::appendUi, this,
            [this, index](const QList<QVariant> &items) { onUi(index, items); });
    connect(loop, &AgentLoop::liveChanged, this, [this, index] { onLive(index); });
    return loop;
}

void SubAgentRunner::launch(int index)
{
    // The loop ignores an empty first message: such a task would never end.
    if (m_runs.at(index).brief.trimmed().isEmpty()) {
        // Written before settle(), which stores the state but no message. With no loop, timer or
        // transcript, the run gets an empty report, 0 ms and no log.
        m_runs[index].error = QStringLiteral("Задачата е без задание — подагентът не е пуснат.");
        settle(index, kError);
        return;
    }
    AgentLoop *loop = makeLoop(index);
    // Loop, state and timer are set before send(), because signals raised during it already need
    // them: onStatus() ignores a run without a loop.
    m_runs[index].loop = loop;
    m_runs[index].state = kRun;
    m_runs[index].timer.start();
    // A non-empty answer is the reason for refusal and becomes the run's error.
    const QString refused = loop->send(m_runs.at(index).brief, true);
    if (!refused.isEmpty()) {
        m_runs[index].error = refused;
        settle(index, kError);
    }
}

// Turns the loop's display items into the transcript for the log, and keeps the step count, last
// tool and last error that the card and onStatus() use. Items of other kinds are skipped.
void SubAgentRunner::onUi(int index, const QList<QVariant> &items)
{
    Run &run = m_runs[index];
    for (const QVariant &v : items) {
        const QVariantMap item = v.toMap();
        const QString kind = item.value(QStringLiteral("k")).toString();
        const QString text = item.value(QStringLiteral("text")).toString().trimmed();
        if (kind == QLatin1String("user") && !text.isEmpty()) {
            run.transcript << QStringLiteral("ЗАДАЧА: ") + text;
        } else if (kind == QLatin1String("text") && !text.isEmpty()) {
            run.transcript << QStringLiteral("МОДЕЛ: ") + text;
        } else if (kind == QLatin1String("note") && !text.isEmpty()) {
            run.transcript << QStringLiteral("БЕЛЕЖКА: ") + text;
        } else if (kind == QLatin1String("error")) {
            // A later error replaces an earlier one. It does not end the run; onStatus() weighs it
            // when the loop stops.
            run.error = text;
            run.transcript << QStringLiteral("ГРЕШКА: ") + text;
        } else if (kind == QLatin1String("tool")) {
            // A failed tool call counts as a step too.
            run.steps += 1;
            run.lastTool = item.value(QStringLiteral("title")).toString();
            const QString detail = item.value(QStringLiteral("detail")).toString();
            QString line = QStringLiteral("→ ") + run.lastTool;
            if (!detail.isEmpty())
                line += QStringLiteral(" — ") + detail;
            if (item.value(QStringLiteral("st")).toString() == QLatin1String("error"))
                line += QStringLiteral(" [ГРЕШКА]");
            run.transcript << line;
        }
    }
    touch();
}

void SubAgentRunner::onStatus(int index)
{
    if (m_closed)
        return;
    Run &run = m_runs[index];
    // A settled run can still send signals; without this check it could launch the next task a
    // second time.
    if (!run.loop || isSettled(run))
        return;
    const AgentLoop::Status status = run.loop->status();
    // An error fails the run only when no step was made. With 0 steps and an error the state is
    // error; with 5 steps and an error it is done, and the remaining items tell what is left.
    if (status == AgentLoop::Idle || status == AgentLoop::Awaiting) {
        // The sub-agent has ended its work; a question ends it too.
        settle(index, run.steps == 0 && !run.error.isEmpty() ? kError : kDone);
        launchNext();
    } else if (status == AgentLoop::Running) {
        // The way back from a pause, once the resumed loop reports that it runs.
        if (run.state == kPaused)
            run.state = kRun;
    } else if (status == AgentLoop::Paused) {
        if (m_pausing) {
            run.state = kPaused;
        } else {
            // Paused by itself: out of steps without progress.
            if (run.error.isEmpty())
                run.error = QStringLiteral("спря без напредък (лимитът на стъпките)");
            settle(index, kError);
            launchNext();
        }
    }
    // Comes after the state change, so the last loop to pause or end during a pause is the one
    // that confirms it.
    checkPaused();
    touch();
}

// Ends a run as done or failed and freezes its time, reply and remaining items. The first call
// wins. It starts no other task: that is left to the caller.
void SubAgentRunner::settle(int index, const QString &state)
{
    Run &run = m_runs[index];
    if (isSettled(run))
        return;
    run.state = state;
    run.elapsedMs = run.timer.isValid() ? run.timer.elapsed() : 0;
    run.report = lastReply(run.loop);
    if (state != kStopped && m_setup.remainingOf)
        run.remaining = m_setup.remainingOf(taskOf(run));
    run.live.clear();
    // Last, because the log's heading prints the state and time set above.
    writeLog(run);
}

QString SubAgentRunner::logPath(const QString &taskId)
{
    // Chosen once, at the first log, and then kept. Searched for again, the job's own files would
    // count as another's and each task would get a different stamp.
    if (m_logStamp.isEmpty()) {
        // Another job of the same minute keeps its logs: this one takes the
        // first stamp no log of the folder begins with.
        const QDir dir(m_setup.logDir);
        QString candidate = m_stamp;
        // With a stamp S and a file "S-1.md" present, "S_2" is tried, then "S_3". The dash in the
        // pattern keeps "S_2-1.md" from matching S itself.
        for (int n = 2; !dir.entryList({candidate + QStringLiteral("-*.md")}, QDir::Files).isEmpty(); ++n)
            candidate = m_stamp + QStringLiteral("_%1").arg(n);
        m_logStamp = candidate;
    }
    QString error;
    const QString path = safepath::join(m_setup.logDir, QStringLiteral("%1-%2.md").arg(m_logStamp, taskId), &error, 0);
    if (path.isEmpty())
        qCWarning(lcAgent, "Sub-agent log of task %s not written: %s", qPrintable(taskId), qPrintable(error));
    return path;
}

void SubAgentRunner::writeLog(const Run &run)
{
    // An empty folder setting turns the logs off, and a run that showed nothing leaves no file.
    if (m_setup.logDir.isEmpty() || run.transcript.isEmpty())
        return;
    // A failure in writing a log is only reported as a warning; the run's outcome stays as it was.
    if (!QDir().mkpath(m_setup.logDir)) {
        qCWarning(lcAgent, "Folder of the sub-agent logs not made: %s", qPrintable(m_setup.logDir));
        return;
    }
    const QString path = logPath(run.id);
    if (path.isEmpty())
        return;
    // One pass of arg(): a "%4" in the label stays as written.
    const QString text = QStringLiteral("# Подагент %1 — %2\n\nСъстояние: %3 · %4 · %5\n\n")
                             .arg(run.id, run.label, run.state, bgnum::counted(run.steps, QStringLiteral("стъпка"), QStringLiteral("стъпки")),
                                  durationText(run.elapsedMs))
                         + run.transcript.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
    QString error;
    if (!writeFileViaTemp(path, text.toUtf8(), &error))
        qCWarning(lcAgent, "Sub-agent log %s not written: %s", qPrintable(path), qPrintable(error));
}

QString SubAgentRunner::reportText() const
{
    int finished = 0;
    QStringList sections;
    for (const Run &run : m_runs) {
        // Every state but done counts as unfinished, so the two numbers in the heading add up to
        // the number of runs.
        const bool ok = run.state == kDone;
        finished += ok ? 1 : 0;
        QString body;
        // A finished run may still hold an error it got past, so the error is printed only for the
        // others.
        if (!ok && !run.error.isEmpty())
            body += QStringLiteral("Грешка: %1\n").arg(run.error);
        QString reply = run.report;
        // Keeps long replies from swelling the parent's report: of 3000 characters the first 2500
        // are kept, followed by " …".
        if (reply.size() > 2500)
            reply = reply.left(2500) + QStringLiteral(" …");
        body += QStringLiteral("Отчет на подагента: %1\n").arg(reply.isEmpty() ? QStringLiteral("(няма)") : reply);
        body += run.remaining.isEmpty()
            ? QStringLiteral("В обхвата не остава нищо за решаване.")
            : QStringLiteral("В обхвата остава:\n- ") + run.remaining.join(QStringLiteral("\n- "));
        sections << QStringLiteral("### %1. %2 — %3 (%4, %5)")
                            .arg(run.id, run.label,
                                 ok ? QStringLiteral("готово") : QStringLiteral("НЕ Е ДОВЪРШЕНО"),
                                 bgnum::counted(run.steps, QStringLiteral("стъпка"), QStringLiteral("стъпки")), durationText(run.elapsedMs))
                        + QLatin1Char('\n') + body;
    }
    // The sections are added after the arg() chain, so percent signs in replies cannot be taken
    // for placeholders.
    QString text = QStringLiteral("Подагентите приключиха: %1 готови, %2 недовършени (%3; до %4 едновременно).\n\n")
                       .arg(finished)
                       .arg(m_runs.size() - finished)
                       .arg(durationText(m_clock.isValid() ? m_clock.elapsed() : 0))
                       .arg(m_limit)
                   + sections.join(QStringLiteral("\n\n"));
    // The setup's own next step replaces the general advice below.
    if (!m_setup.next.isEmpty())
        return text + QStringLiteral("\n\n") + m_setup.next;
    return text
        + QStringLiteral("\n\nСледва: частите са писани едновременно — прегледай съгласуваността им (повторения "
                         "между разделите, едни и същи наименования на експерти, машини и материали, "
                         "препратките между главите) и поправи на място; всяка глава — check_chapter. "
                         "Недовършеното възложи отново (delegate_tp) или го довърши сам. После продължи по "
                         "стъпките на ТП.");
}

void SubAgentRunner::finish()
{
    // Covers a second queued call and a stop that came before the queued one ran.
    if (m_closed)
        return;
    // Closed before the result is built, so no later status or progress update follows it.
    m_closed = true;
    QStringList lines;
    for (const Run &run : std::as_const(m_runs)) {
        QString outcome;
        if (run.state == kDone)
            outcome = run.remaining.isEmpty() ? QStringLiteral("готово")
                                              : QStringLiteral("остава: ") + run.remaining.first();
        else
            outcome = run.error.isEmpty() ? QStringLiteral("не е довършено") : run.error;
        lines << QStringLiteral("%1 · %2 — %3").arg(run.id, run.label, outcome);
    }
    // The result carries the full report, the counts, one line per task and the final card.
    ToolResult result;
    result.text = reportText();
    result.detail = summary();
    result.lines = lines;
    result.ui.insert(QStringLiteral("card"), card());
    if (m_parent)
        m_parent->finishJob(m_jobId, result);
    close();
}

void SubAgentRunner::close()
{
    // A pending refresh is dropped, since the job has ended.
    m_refresh->stop();
    Q_EMIT done();
    // Deletion waits for the event loop, because the callers and the receivers of done() may still
    // be working with this object.
    deleteLater();
}
