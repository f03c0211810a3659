#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Free text readings that compare the proposal with the tender documents:
// citations of standards and legal acts, each with a key that is the same
// however the act is written (БДС EN 206 and EN 206: std:206); durations;
// the contractor's deadlines for defects in a contract; and the heading of a
// chapter that treats a topic of the map.
namespace tp {

struct NormCitation
{
    QString text; // the matched citation, whitespace simplified
    QString key; // "std:", "nar:", "reg:" or "dir:" and the act's number
    int pos = 0; // offset of the citation in the text
};

// The citations in text order; the same key may occur several times.
QList<NormCitation> normCitations(const QString &text);

// The distinct durations of a text in the order of their first appearance,
// each as "number|kind|unit": the number as written, "работни",
// "календарни" or empty, and "дни" or "часа" ("10|работни|дни").
QStringList durationKeys(const QString &text);

// One deadline of a contract for removing defects.
struct DefectDeadline
{
    QString key;      // the duration key
    QString sentence; // the contract's sentence that names it, whitespace simplified
};

// The contractor's deadlines for defects, one per distinct duration key, in
// the order in which the keys first appear; a key keeps its first sentence.
QList<DefectDeadline> contractDefectDeadlines(const QString &contractText);

// The heading of the chapter (level 2 or deeper) that shares the most word
// stems with a topic title; none when no heading shares enough.
std::optional<OutlineEntry> matchTopicSection(const Chapter &chapter, const QString &topic);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::NormCitation, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::DefectDeadline, Q_RELOCATABLE_TYPE);
