#pragma once
#include "agent/loop/agentloop.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class OrderStore;

// The part of the proposal one sub-agent writes, and what is still open in it.
namespace tp {

// The scope's chapter: its "chapter" read as text.
QString scopeChapter(const QJsonObject &scope);

// What is still open in a sub-agent's scope, a line each; empty when the
// scope is done (or names no chapter). A chapter not written yet gives the
// single line "главата … още не е създадена". `withReview` adds the items
// left for review.
QStringList scopeRemaining(const OrderStore *store, const QString &orderId, const QJsonObject &scope,
                           bool withReview);

// The prompt that keeps a sub-agent working while its scope has open items;
// empty (the sub-agent ends) from the third prompt on or when nothing is open.
AgentLoop::Continuation subagentContinuation(const OrderStore *store, const QString &orderId,
                                             const QJsonObject &scope, int count);

} // namespace tp
