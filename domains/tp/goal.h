#pragma once
#include "agent/loop/agentloop.h"
#include "llm/records.h"

#include <QByteArray>
#include <QList>
#include <QString>

class OrderStore;

namespace tp {

// The proposal goal guard's state between the agent turns of one chat; kept
// in memory only.
struct GoalState
{
    int lastScore = -1;         // progress score at the last check; below 0: no baseline
    qint64 lastVersionSum = -1; // sum of the order's document versions at the last check
    int idleTurns = 0;          // continuation turns in a row without any document change
    int stagnantTurns = 0;      // continuation turns with changes but no lower score
    bool fixAll = false;        // "Поправи всичко"
};

// After a turn in which the agent would stop: in a chat whose conversation
// did proposal work, the prompt that keeps the agent on the proposal (with a
// note for the chat), or a closing note when the proposal is finished or the
// work has stalled; empty otherwise, and for a chat without an order.
// `turn` counts the continuation prompts sent since the user's message.
[[nodiscard]] AgentLoop::Continuation goalContinuation(const QList<llm::Message> &messages,
                                                       const OrderStore *store, const QString &orderId,
                                                       const QList<QString> &imageRoots, int turn,
                                                       GoalState &state, const QByteArray &wordTemplate);

// Whether the conversation used a proposal tool, directly or before a
// compaction whose note names one on its second line.
[[nodiscard]] bool proposalWork(const QList<llm::Message> &messages);

} // namespace tp
