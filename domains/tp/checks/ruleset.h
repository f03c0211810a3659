#pragma once
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/checks/mapvolume.h"
#include "domains/tp/chapters/normcitations.h"
#include "domains/tp/documents/requirements.h"
#include "domains/kss/schedule.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The rule set of the whole technical proposal: one record with everything
// the rules read, and the one function that turns it into the findings.
// Nothing here reads files or the order store.
namespace tp {

// One chapter ("tp/glava-NN") or base chapter ("tp/osnova-NN").
struct ChapterEntry
{
    QString id;
    QString text;
    int baseChars = 0; // characters copied into it from the base
    int mapChars = 0;  // characters the map's sources give it
    QList<MapTopicVolume> topics;
};

struct CheckInput
{
    QList<ChapterEntry> chapters;
    Requirements requirements;
    bool haveRequirements = false;
    QList<ChapterEntry> osnova;
    Schedule schedule;            // no tasks: no schedule imported
    QStringList foreignNames;     // names of earlier objects
    QStringList ownNames;         // this order's own names
    QString category;             // construction category as written
    int deadlineDays = 0;         // 0: not given
    QString kssText;              // empty: no bill of quantities
    QString contractText;
    QStringList kssPositions;     // the bill's position names; only without schedule tasks
    QString kssSource;            // where the bill came from; not read by the rules
    std::function<bool(const QString &)> fileExists; // empty: file checks off
    QSet<QString> normKeys;       // citation keys of the inputs and the base
    std::function<bool(const NormCitation &)> normKnown; // may be empty
};

// The findings on the whole proposal: errors first, then warnings, each by
// document and line, and the unsourced citations last. Never fails.
[[nodiscard]] CheckReport runCheck(const CheckInput &input);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::ChapterEntry, Q_RELOCATABLE_TYPE);
