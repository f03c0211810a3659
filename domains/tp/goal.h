#pragma once
#include "agent/loop/agentloop.h"
#include "llm/records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

namespace tp {

// The proposal goal guard's state between the agent turns of one chat; kept
// in memory only. Start values: no count or version sum seen yet, no tries.
struct GoalState
{
    int lastIssues = -1;          // errors plus warnings at the last turn
    qint64 lastVersionSum = -1;   // sum of the proposal documents' versions
    int triesWithoutChange = 0;   // turns in which no document changed
    int triesWithoutProgress = 0; // turns with changes but no fewer issues
    bool fixAll = false;          // "fix everything" mode
};

// What the proposal guard asks of the model after a turn in which the agent
// would stop. Empty until the proposal tools land: the agent then stops as
// it would without the guard. Inline, so that this library does not need
// the agent's until the guard is built here.
inline AgentLoop::Continuation goalContinuation(const QList<llm::Message> &history,
                                                const OrderStore *store, const QString &orderId,
                                                const QStringList &imageRoots, int n,
                                                GoalState &goalState,
                                                const QByteArray &wordTemplate)
{
    Q_UNUSED(history);
    Q_UNUSED(store);
    Q_UNUSED(orderId);
    Q_UNUSED(imageRoots);
    Q_UNUSED(n);
    Q_UNUSED(goalState);
    Q_UNUSED(wordTemplate);
    return {};
}

} // namespace tp
