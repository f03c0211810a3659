#pragma once
// The shared step of the list models that follow a wanted list of keyed
// rows in place, so that the delegates of unchanged rows survive.
#include <QList>

namespace rowsync {

// Puts each wanted row in turn at its index: the first row at that index or
// later with the same key moves up there (`move(from, to)`), or the wanted
// row comes in (`insert(at, row)`); `keep(at, row)` then brings the kept row
// up to date. The rows whose keys are not wanted have left before. The
// callbacks change `rows` with the model's begin/end notifications.
template <typename Row, typename KeyOf, typename Insert, typename Move, typename Keep>
void placeInTurn(const QList<Row> &rows, const QList<Row> &wanted, KeyOf keyOf, Insert insert, Move move,
                 Keep keep)
{
    for (int i = 0; i < wanted.size(); ++i) {
        const Row &want = wanted.at(i);
        const auto key = keyOf(want);
        int at = -1;
        for (int j = i; j < rows.size() && at < 0; ++j) {
            if (keyOf(rows.at(j)) == key)
                at = j;
        }
        if (at < 0) {
            insert(i, want);
            continue;
        }
        if (at != i)
            move(at, i);
        keep(i, want);
    }
}

} // namespace rowsync
