#pragma once
#include "domains/tp/kss.h"
#include "domains/tp/schedule.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// Ready pieces of the proposal built from the bill and the schedule: the
// technology cards of chosen positions, the block of one schedule activity
// and the table of the bill's parts.
namespace tp {

// One bill position handed to the card texts.
struct CardItem
{
    QString number; // as written in the bill; also the analysis code and the markers' argument
    QString name;
    QString unit;
    double quantity = 0;
    bool hasQuantity = false;
    QString group; // the bill's group path, or the parent activity's name
    int task = -1; // index into the schedule's tasks; -1 (or out of range) for none
};

// The Markdown cards of `items`: a first comment line ending in "-->", then
// per group its section, front block and cards with their eight parts.
// Items whose number is in `skipNumbers` are left out; `shownFronts` (null
// allowed) holds the front groups whose crew table the proposal already has.
[[nodiscard]] QString cardsText(const QList<CardItem> &items, const Schedule *schedule,
                                const QSet<QString> &skipNumbers, QSet<int> *shownFronts);

// The "Позиция N" block of the schedule task at `index` (a valid index).
[[nodiscard]] QString activityBlockText(const Schedule &schedule, int index);

// The table of the bill's parts, positions and main quantities; `rows`
// (null allowed) receives the number of rows.
[[nodiscard]] QJsonObject kssPartsTable(const Kss &kss, int *rows);

} // namespace tp
