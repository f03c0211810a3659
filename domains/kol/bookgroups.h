#pragma once
// The structural book's elements grouped by level and kind, for the writer
// and the totals: levels in the order of first use, kinds in table order,
// elements in book order; each element with its sheet's metres per point.
#include "domains/kol/books.h"

#include <QList>
#include <QString>

namespace kol {

struct KindGroup
{
    const KindInfo *kind = nullptr;
    QList<const Element *> elements;
    QList<double> mpp; // beside elements
};

struct LevelGroup
{
    QString level; // trimmed
    QList<KindGroup> kinds; // only kinds with elements
};

QList<LevelGroup> groupByLevelAndKind(const Book &book);

} // namespace kol
