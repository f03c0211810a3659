#pragma once
// The water and sewer goal guard: after a model turn that would end the run,
// it sends the agent back to the order's water and sewer take-off until the
// quantities are complete, and gives up when the work no longer moves.
#include "agent/loop/agentloop.h"
#include "llm/records.h"

#include <QList>
#include <QString>

class OrderStore;

namespace vik {

struct Book;
struct Result;

// The guard's memory between the checks of one chat; kept in memory only.
struct GoalState
{
    qint32 issues = -1; // errors + unfinished items at the last check; -1 = none yet
    qint32 progress = -1; // the progress measure at the last check
    qint64 version = -1; // the document's version at the last check
    qint32 idleTries = 0; // checks in a row without progress or a new version
    qint32 stalledTries = 0; // checks in a row without progress, with a new version
};

// The history shows water and sewer work: a call of a writing tool, or a
// compaction note listing one among the tools used before it.
bool vikWork(const QList<llm::Message> &history);

// What the guard asks of the model after a turn in which the run would end;
// `n` is the number of continuations made in a row since the user's last
// message. Only reads the order; changes `state`.
AgentLoop::Continuation goalContinuation(const QList<llm::Message> &history,
                                         const OrderStore *store, const QString &orderId,
                                         int n, GoalState &state);

// The progress note of the order's water and sewer document; empty without
// a store, an order or a document.
QString goalNote(const OrderStore *store, const QString &orderId);

// Where the work stands, what is wrong and unfinished, and the next step;
// empty when the result has neither errors nor unfinished items.
QString progressNote(const Book &book, const Result &result);

// The text, or its first `limit` characters and " …" when it is longer.
QString cutText(const QString &text, int limit);

} // namespace vik
