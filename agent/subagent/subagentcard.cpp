// The sub-agents' card in the parent's job step, its live line, and the
// pause, resume and stop that reach the job from the parent chat.
#include "agent/subagent/subagentrunner.h"
#include "core/bgcount.h"

#include <QTimer>

namespace {
// Kind and note of a card row for a run's state.
std::pair<QString, QString> rowLook(const SubAgentRunner::Run &run)
{
    // Only a running row shows the live text; the other states have a fixed or stored note.
    if (run.state == QLatin1String("run"))
        return {QStringLiteral("run"), run.live};
    if (run.state == QLatin1String("paused"))
        return {QStringLiteral("paused"), QStringLiteral("пауза")};
    if (run.state == QLatin1String("wait"))
        return {QStringLiteral("wait"), QStringLiteral("чака ред")};
    if (run.state == QLatin1String("done")) {
        // A finished run can still have open items. It then becomes a warning that names only the
        // first of them.
        if (run.remaining.isEmpty())
            return {QStringLiteral("ok"), QStringLiteral("готово")};
        return {QStringLiteral("warn"), QStringLiteral("остава: ") + run.remaining.first()};
    }
    if (run.state == QLatin1String("stopped"))
        return {QStringLiteral("off"), QStringLiteral("спряно")};
    return {QStringLiteral("error"), run.error};
}

} // namespace

// Puts the loop's phase into words; an unknown phase gives no phrase. For example, "thinking"
// after a tool titled "X" gives "мисли · последно: X".
QString SubAgentRunner::liveText(const QString &phase, const QString &liveTool, const QString &lastTool)
{
    QString text;
    if (phase == QLatin1String("thinking"))
        text = QStringLiteral("мисли");
    else if (phase == QLatin1String("writing"))
        text = QStringLiteral("пише");
    else if (phase == QLatin1String("tool"))
        text = liveTool;
    else if (phase == QLatin1String("retry"))
        text = QStringLiteral("временна грешка на модела, ") + liveTool;
    else if (phase == QLatin1String("waiting"))
        text = QStringLiteral("чака модела");
    // The tool and retry phases already show liveTool, so the last tool is added only between
    // calls.
    const bool between = phase == QLatin1String("thinking") || phase == QLatin1String("waiting")
                         || phase == QLatin1String("writing");
    if (!lastTool.isEmpty() && between)
        text += QStringLiteral(" · последно: ") + lastTool;
    return text;
}

qint64 SubAgentRunner::runTime(const Run &run) const
{
    // A settled run keeps its stored time. Otherwise the timer is read live, so time spent paused
    // counts too, and a run not yet launched gives 0.
    if (isSettled(run))
        return run.elapsedMs;
    return run.timer.isValid() ? run.timer.elapsed() : 0;
}

QString SubAgentRunner::summary() const
{
    // Errors and stopped runs share the failed count. Groups with a zero count are left out: two
    // running and one waiting give "2 работят · 1 чакат ред".
    int run = 0, paused = 0, done = 0, wait = 0, failed = 0;
    for (const Run &r : m_runs) {
        if (r.state == QLatin1String("run"))
            run += 1;
        else if (r.state == QLatin1String("paused"))
            paused += 1;
        else if (r.state == QLatin1String("done"))
            done += 1;
        else if (r.state == QLatin1String("wait"))
            wait += 1;
        else
            failed += 1;
    }
    QStringList parts;
    if (run > 0)
        parts << QStringLiteral("%1 работят").arg(run);
    if (paused > 0)
        parts << QStringLiteral("%1 на пауза").arg(paused);
    if (done > 0)
        parts << QStringLiteral("%1 готови").arg(done);
    if (wait > 0)
        parts << QStringLiteral("%1 чакат ред").arg(wait);
    if (failed > 0)
        parts << QStringLiteral("%1 с грешка").arg(failed);
    return parts.join(QStringLiteral(" · "));
}

QVariantMap SubAgentRunner::card() const
{
    QVariantList rows;
    for (const Run &run : m_runs) {
        const auto [kind, note] = rowLook(run);
        QVariantMap row;
        row.insert(QStringLiteral("kind"), kind);
        row.insert(QStringLiteral("text"), run.id + QStringLiteral(" · ") + run.label.toHtmlEscaped());
        row.insert(QStringLiteral("note"), note.toHtmlEscaped());
        // A waiting run has neither steps nor time, so its value stays empty.
        row.insert(QStringLiteral("value"),
                   run.state == QLatin1String("wait")
                       ? QString()
                       : bgnum::counted(run.steps, QStringLiteral("стъпка"), QStringLiteral("стъпки")) + QStringLiteral(" · ") + durationText(runTime(run)));
        rows.append(row);
    }
    QVariantMap card;
    card.insert(QStringLiteral("rows"), rows);
    return card;
}

void SubAgentRunner::touch()
{
    // An active timer is not restarted. A steady stream of changes therefore still refreshes the
    // card about once a second instead of pushing the update back each time.
    if (!m_refresh->isActive())
        m_refresh->start();
}

void SubAgentRunner::update()
{
    if (!m_parent || m_closed)
        return;
    const QString line = summary();
    QVariantMap changes;
    changes.insert(QStringLiteral("detail"), line);
    changes.insert(QStringLiteral("card"), card());
    m_parent->jobProgress(m_jobId, changes, QStringLiteral("Подагенти: ") + line);
}

void SubAgentRunner::onLive(int index)
{
    Run &run = m_runs[index];
    // A late signal from a paused or settled run must not bring its live line back.
    if (run.state != QLatin1String("run") || !run.loop)
        return;
    const QString text = liveText(run.loop->phase(), run.loop->liveTool(), run.lastTool);
    if (text != run.live) {
        run.live = text;
        touch();
    }
}

void SubAgentRunner::checkPaused()
{
    // The pause is confirmed only when no run is in the run state; waiting and paused runs do not
    // hold it up.
    if (!m_pausing || !m_parent || m_closed || running() > 0)
        return;
    // The card is refreshed first, so it shows the paused rows when the pause is reported.
    update();
    m_parent->jobPaused(m_jobId);
}

void SubAgentRunner::control(const QString &command)
{
    if (m_closed)
        return;
    if (command == QLatin1String("pause")) {
        // Set before the loops are paused: onStatus() uses it to tell a requested pause from a
        // loop that stopped by itself, and launchNext() starts nothing while it is set.
        m_pausing = true;
        for (int i = 0; i < m_runs.size(); ++i)
            if (m_runs.at(i).state == QLatin1String("run") && m_runs.at(i).loop)
                m_runs.at(i).loop->pause();
        // With nothing running, no status change would follow to confirm the pause, so it is
        // checked here.
        checkPaused();
    } else if (command == QLatin1String("resume")) {
        m_pausing = false;
        // The state is left alone here; onStatus() sets it back to run when the loop reports
        // Running.
        for (int i = 0; i < m_runs.size(); ++i)
            if (m_runs.at(i).state == QLatin1String("paused") && m_runs.at(i).loop)
                m_runs.at(i).loop->resume();
        // Besides filling free places, this schedules finish() when the last run settled during
        // the pause, since launchNext() returned early then.
        launchNext();
        update();
    } else if (command == QLatin1String("stop")) {
        stopAll();
    }
}

void SubAgentRunner::stopAll()
{
    // Set before the loops are stopped, so their status signals make onStatus() return at once
    // instead of settling runs and launching waiting ones.
    m_closed = true;
    for (int i = 0; i < m_runs.size(); ++i) {
        if (isSettled(m_runs.at(i)))
            continue;
        // Read before the state is overwritten. A waiting run was never launched, so it has no
        // time, reply or log to keep.
        const bool waiting = m_runs.at(i).state == QLatin1String("wait");
        if (AgentLoop *loop = m_runs.at(i).loop; loop && loop->status() != AgentLoop::Idle)
            loop->stop();
        Run &run = m_runs[i];
        run.state = QStringLiteral("stopped");
        run.live.clear();
        if (!waiting) {
            run.elapsedMs = run.timer.isValid() ? run.timer.elapsed() : 0;
            run.report = lastReply(run.loop);
            writeLog(run);
        }
    }
    // Sent directly, because update() does nothing once m_closed is set.
    if (m_parent) {
        QVariantMap changes;
        changes.insert(QStringLiteral("card"), card());
        m_parent->jobProgress(m_jobId, changes, QString());
    }
    // Ends without finishJob(), so a stopped job hands the parent no report.
    close();
}
