#include "domains/vik/goal.h"

namespace vik {

AgentLoop::Continuation goalContinuation(const QList<llm::Message> &history,
                                         const OrderStore *store, const QString &orderId,
                                         int n, GoalState &goalState)
{
    Q_UNUSED(history);
    Q_UNUSED(store);
    Q_UNUSED(orderId);
    Q_UNUSED(n);
    Q_UNUSED(goalState);
    return {};
}

} // namespace vik
