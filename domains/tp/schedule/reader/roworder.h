#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QList>
#include <QStringList>

// Row order of a sheet without a № column: its links name predecessors by
// row number, so the order and numbering that agree best with the rows' day
// numbers are taken. Pure function; safe on any thread.
namespace tp::g5 {

// The rows (in sheet order) tried in forward and reversed sibling order, each
// with and, where possible, without a project row numbered 0; the best try's
// rows come back numbered and with their final levels. Every other field,
// `uid` included, is carried over. A forward winner is reported to
// `warnings` (when given).
[[nodiscard]] QList<SurovRed> vazstanoviRed(QList<SurovRed> rows, QStringList *warnings);

} // namespace tp::g5
