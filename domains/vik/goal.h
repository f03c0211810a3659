#pragma once
#include "agent/loop/agentloop.h"
#include "llm/records.h"

#include <QList>
#include <QString>

class OrderStore;

namespace vik {

// The water-and-sewer goal guard's state between the agent turns of one
// chat; kept in memory only.
struct GoalState
{
    int lastPages = -1;         // described pages at the last turn
    int lastRoutes = -1;        // routes at the last turn
    qint64 lastReference = -1;  // the document's version at the last turn
    int triesWithoutChange = 0;
    int triesWithoutProgress = 0;
};

// What the water-and-sewer guard asks of the model after a turn in which the
// agent would stop. Empty until the water-and-sewer tools land.
AgentLoop::Continuation goalContinuation(const QList<llm::Message> &history,
                                         const OrderStore *store, const QString &orderId,
                                         int n, GoalState &goalState);

} // namespace vik
