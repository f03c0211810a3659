#pragma once
#include "domains/tp/schedule/techcards.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The block on how one work front runs, written by the card texts after a
// group's section heading: its positions, its activities in schedule order,
// the front's crew table, a box with its figures and the front's marker.
namespace tp {

// The block of the group `group` whose items are items[groupItems]; empty
// without a schedule or when no item has an activity. `frontGroups` are the
// schedule's front groups; the front whose crew table is written is added to
// `shownFronts` (not null), and a front already in it gets no table.
[[nodiscard]] QStringList frontBlockLines(const QList<CardItem> &items, const QList<int> &groupItems,
                                          const QString &group, const Schedule *schedule,
                                          const QList<int> &frontGroups, QSet<int> *shownFronts);

// " – 1 234,5 м3" for an item with a quantity; empty without one.
[[nodiscard]] QString cardQuantityText(double quantity, const QString &unit, bool known);

} // namespace tp
