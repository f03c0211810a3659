#pragma once
#include "agent/loop/agentloop.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The part of the proposal one sub-agent writes, and what is still open in
// it. A scope object ({chapter, whole, sections, positions, tochniPozicii})
// travels with every tool call of the sub-agent; it is turned into line
// regions of the chapter's current text at each call, so that a region
// moves with the lines other sub-agents add above it.
namespace tp {

// A part of the chapter in a scope: how the model is told its name, its
// identity across versions ("whole", "s:3.2", "p:1.2.1"), and its lines
// (1-based, heading through the last line of its subsections).
struct ScopeRegion
{
    QString name;
    QString key;
    int firstLine = 0;
    int lastLine = 0;
};

// The scope's chapter: its "chapter" read as text.
QString scopeChapter(const QJsonObject &scope);

// The regions of the scope in the chapter text, by first line. The parts of
// the scope the text lacks ("раздел 3.9", "картата на поз. 1.2", …) are
// appended to `missing` when it is given.
QList<ScopeRegion> scopeRegions(const QJsonObject &scope, const QString &text, int chapterNumber,
                                QStringList *missing = nullptr);

// Empty when the change of `docId` from `current` to `changed` stays in the
// scope (always for an empty scope); else the refusal for the model.
QString scopeViolation(const QJsonObject &scope, const QString &docId, const QString &current,
                       const QString &changed);

// The regions' names joined by "; ".
QString scopeNames(const QList<ScopeRegion> &regions);

// The number trimmed, trailing points dropped ("3.2." → "3.2").
QString cleanSectionNumber(const QString &text);

// The KSS position numbers a heading lists in its "(поз. …)"; a range gives
// its two ends.
QStringList headingPositions(const QString &heading);

// Appends the region unless one with its first line is there already.
void addScopeRegion(QList<ScopeRegion> &regions, const ScopeRegion &region);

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

Q_DECLARE_TYPEINFO(tp::ScopeRegion, Q_RELOCATABLE_TYPE);
