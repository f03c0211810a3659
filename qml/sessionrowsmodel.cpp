/*
 * Holds a list of variant maps as model rows, matched by their "id" when a whole new list arrives.
 * Single edits check their indexes and ignore bad ones, while setRows() works out the removals,
 * moves and inserts that lead from the current rows to the wanted ones. Both ways notify views of
 * each step, so delegates of unaffected rows stay alive.
 */
#include "qml/sessionrowsmodel.h"

#include "qml/rowsync.h"

#include <QHash>

namespace {

QString idOf(const QVariantMap &row)
{
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

int SessionRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SessionRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != RowRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> SessionRowsModel::roleNames() const
{
    // The whole map goes out under the name QML uses for the entries of a plain array model, so a
    // delegate can read modelData.id in either case.
    return { { RowRole, "modelData" } };
}

QVariantList SessionRowsModel::rows() const
{
    QVariantList out;
    out.reserve(m_rows.size());
    for (const QVariantMap &row : m_rows)
        out.append(row);
    return out;
}

void SessionRowsModel::insertAt(int at, const QVariantMap &row)
{
    if (at < 0 || at > m_rows.size())
        return;
    beginInsertRows({}, at, at);
    m_rows.insert(at, row);
    endInsertRows();
    emit countChanged();
}

void SessionRowsModel::removeAt(int at)
{
    if (at < 0 || at >= m_rows.size())
        return;
    beginRemoveRows({}, at, at);
    m_rows.removeAt(at);
    endRemoveRows();
    emit countChanged();
}

void SessionRowsModel::move(int from, int to)
{
    if (from < 0 || from >= m_rows.size() || to < 0 || to >= m_rows.size() || from == to)
        return;
    // The model's destination is the place before which the row lands.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // QList::move takes the final index, unlike the call above: moving row 1 to 3 passes 4 there
    // and 3 here.
    m_rows.move(from, to);
    endMoveRows();
}

void SessionRowsModel::replace(int at, const QVariantMap &row)
{
    // An equal row emits nothing, which keeps setRows() quiet for rows that did not change.
    if (at < 0 || at >= m_rows.size() || m_rows.at(at) == row)
        return;
    m_rows[at] = row;
    emit dataChanged(index(at), index(at), { RowRole });
}

void SessionRowsModel::setRows(const QVariantList &rows)
{
    QList<QVariantMap> wanted;
    wanted.reserve(rows.size());
    // Counts how many rows each id needs, since an id may repeat in the list.
    QHash<QString, int> needed;
    for (const QVariant &v : rows) {
        wanted.append(v.toMap());
        ++needed[idOf(wanted.last())];
    }
    const int before = count();

    // Rows no longer wanted leave first, from the end so that the places
    // hold, each run of neighbours at once.
    QList<bool> leaving(m_rows.size(), false);
    for (int i = 0; i < m_rows.size(); ++i) {
        // An id that is not wanted gets a count of zero here and so leaves. Earlier copies use up
        // the count first: with rows a, a, b and wanted a, b, the second a leaves.
        int &left = needed[idOf(m_rows.at(i))];
        if (left > 0)
            --left;
        else
            leaving[i] = true;
    }
    for (int end = int(m_rows.size()) - 1; end >= 0; --end) {
        if (!leaving.at(end))
            continue;
        int first = end;
        while (first > 0 && leaving.at(first - 1))
            --first;
        beginRemoveRows({}, first, end);
        m_rows.remove(first, end - first + 1);
        endRemoveRows();
        // The loop's own decrement then steps to the row above the removed run.
        end = first;
    }

    // Then each wanted row in turn: kept in place, moved up, or inserted.
    rowsync::placeInTurn(m_rows, wanted, [](const QVariantMap &row) { return idOf(row); },
        [this](int at, const QVariantMap &row) {
            beginInsertRows({}, at, at);
            m_rows.insert(at, row);
            endInsertRows();
        },
        [this](int from, int to) {
            // Moves only go up, so the destination needs no adjustment as it does in move().
            beginMoveRows({}, from, from, {}, to);
            m_rows.move(from, to);
            endMoveRows();
        },
        [this](int at, const QVariantMap &row) { replace(at, row); });
    // The signal comes once, after all steps, and not when removals and inserts balance out.
    if (count() != before)
        emit countChanged();
}
