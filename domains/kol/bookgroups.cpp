/*
 * Sorts the elements in one pass into a grid of levels by kinds, then copies out the filled cells.
 * The result holds pointers into book.elements, so the book must outlive it and its element list
 * must stay unchanged.
 */
#include "domains/kol/bookgroups.h"

#include <QHash>

namespace kol {

QList<LevelGroup> groupByLevelAndKind(const Book &book)
{
    const QStringList levels = book.levels();
    QHash<QString, int> levelAt;
    for (int i = 0; i < levels.size(); ++i)
        levelAt.insert(levels.at(i), i);
    QHash<QString, double> mppOf; // by the id as the element writes it
    const qsizetype kindCount = kinds().size();
    QList<QList<KindGroup>> buckets(levels.size(), QList<KindGroup>(kindCount));
    for (const Element &e : book.elements) {
        const KindInfo *kind = kindInfo(e.kind);
        // An element of a kind outside the table is dropped, but its level still gets a group,
        // possibly one without kinds.
        if (!kind)
            continue;
        auto known = mppOf.constFind(e.sheet);
        if (known == mppOf.constEnd())
            known = mppOf.insert(e.sheet, book.mpp(e.sheet));
        // The level is trimmed as Book::levels() trims it, or the lookup would miss and fall back
        // to index 0.
        KindGroup &g = buckets[levelAt.value(e.level.trimmed())][int(e.kind)];
        g.kind = kind;
        g.elements << &e;
        g.mpp << known.value();
    }
    QList<LevelGroup> out;
    for (int i = 0; i < levels.size(); ++i) {
        LevelGroup level{levels.at(i), {}};
        for (const KindGroup &g : buckets.at(i)) {
            if (!g.elements.isEmpty())
                level.kinds << g;
        }
        out << level;
    }
    return out;
}

} // namespace kol
