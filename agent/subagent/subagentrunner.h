#pragma once
#include "agent/loop/agentloop.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QTimer;
class ToolExecutor;

// Runs the tasks of one delegating job as sub-agents: agent loops of their
// own under the parent chat's id, at most `limit` at once, the others waiting
// in line. It keeps a card of all tasks in the parent's job step, writes each
// sub-agent's transcript as a Markdown log, and when every task has ended
// hands one report to the parent loop through AgentLoop::finishJob.
// Pause, resume and stop come from the parent through control(). GUI thread.
class SubAgentRunner : public QObject
{
    Q_OBJECT
public:
    // One delegated task, from one entry of the job's "tasks".
    struct Task
    {
        QString id;
        QString label;
        QString brief;
        QJsonObject scope;
    };

    // What the runner needs besides the tasks; filled by the owner.
    struct Setup
    {
        AgentLoop::Config config;
        const ToolExecutor *executor = nullptr;
        AgentLoop::ToolSource specs;
        AgentLoop::KeySource apiKey;
        int parallel = 6;
        std::function<AgentLoop::Continuation(const Task &task, int count)> continuation;
        std::function<QStringList(const Task &task)> remainingOf;
        std::function<long long()> progress;
        QString logDir;
        QString next;
    };

    // The runner's record of one task.
    struct Run
    {
        QString id;
        QString label;
        QString brief;
        QJsonObject scope;
        QPointer<AgentLoop> loop;
        QString state = QStringLiteral("wait");
        int steps = 0;
        QString lastTool;
        QString live;
        QString report;
        QString error;
        QStringList remaining;
        QStringList transcript;
        QElapsedTimer timer;
        qint64 elapsedMs = 0;
    };

    SubAgentRunner(AgentLoop *parent, const QString &jobId, const QString &chatId, const Setup &setup,
                   const QList<Task> &tasks, QObject *owner = nullptr);
    ~SubAgentRunner() override;

    // The tasks of a job's "tasks" array ("id", "label", "brief", "scope").
    static QList<Task> tasksOf(const QJsonObject &job);

    void start();
    // "pause", "resume" or "stop"; anything else is ignored.
    void control(const QString &command);
    int running() const;

    // The card of all tasks and the line of counts shown in the parent's step.
    QString summary() const;
    QVariantMap card() const;

    const QList<Run> &runs() const { return m_runs; }
    int limit() const { return m_limit; }
    QString jobId() const { return m_jobId; }

    // Milliseconds as minutes for the log, the report and the card.
    static QString durationText(qint64 ms);
    // What a running sub-agent does now, for its card row: from its live
    // phase and tool, and the title of its latest step.
    static QString liveText(const QString &phase, const QString &liveTool, const QString &lastTool);
    // The last non-empty text reply of a loop's model; empty without one.
    static QString lastReply(const AgentLoop *loop);
Q_SIGNALS:
    // Emitted once, when the runner has finished or been stopped; the runner
    // deletes itself afterwards.
    void done();

private:
    // The body of the report given to the parent when every task has ended.
    QString reportText() const;
    void launchNext();
    void launch(int index);
    AgentLoop *makeLoop(int index);
    void onStatus(int index);
    void onUi(int index, const QList<QVariant> &items);
    void onLive(int index);
    void settle(int index, const QString &state);
    bool isSettled(const Run &run) const;
    void writeLog(const Run &run);
    QString logPath(const QString &taskId);
    void finish();
    void close();
    void update();
    void checkPaused();
    void stopAll();
    void touch();
    qint64 runTime(const Run &run) const;

    QPointer<AgentLoop> m_parent;
    QString m_jobId;
    QString m_chatId;
    Setup m_setup;
    QList<Run> m_runs;
    QString m_stamp;
    // The stamp in the log names, fixed at the first log written: the plain
    // stamp, or with "_2", "_3" … when another job of the same minute holds it.
    QString m_logStamp;
    QElapsedTimer m_clock;
    int m_limit = 6;
    bool m_pausing = false;
    bool m_closed = false;
    QTimer *m_refresh = nullptr;
};
