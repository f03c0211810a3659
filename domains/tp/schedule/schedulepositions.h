#pragma once
#include "domains/kss/schedule.h"

#include <QSet>
#include <QString>

// The "Позиция N" skeletons of the schedule's activities that the chapter on
// the execution copies: the facts the schedule knows filled in, markers ⟦…⟧
// where the text for the object is still to be written. Pure functions.
namespace tp {

// The skeleton of all tasks (index < 0) or of the task at `index` and its
// descendants; groups are never positions. The standard form writes the
// activities with a bill position as technology cards (cardsText, handed
// `positions` and `fronts`, an own empty set for a null `fronts`) and every
// other activity as its activity block, leaving out those whose number is in
// `skip`; with `sevenBlocks` it is positionsText7. Ends in one line feed.
[[nodiscard]] QString positionsText(const Schedule &schedule, int index, const QSet<int> &skip,
                                    const QSet<QString> &positions, bool sevenBlocks,
                                    QSet<int> *fronts = nullptr);

// The seven-block form: per activity a "### Позиция N – …" heading, the
// positions it stands for, the line of its facts and the seven method blocks
// with their markers.
[[nodiscard]] QString positionsText7(const Schedule &schedule, int index, const QSet<int> &skip);

} // namespace tp
