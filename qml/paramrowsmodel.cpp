/*
 * Turns a list of parameter maps into list-model rows keyed by label. Each new list is first
 * reduced to unique labelled rows, then the current rows are edited step by step until they equal
 * it. Views therefore see removals, moves, inserts and changes rather than a reset.
 */
#include "qml/paramrowsmodel.h"

#include "qml/rowsync.h"

#include <QSet>

int ParamRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ParamRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole: return row.label;
    case ValueRole: return row.value;
    case HintRole: return row.hint;
    case KindRole: return row.kind;
    default: return {};
    }
}

QHash<int, QByteArray> ParamRowsModel::roleNames() const
{
    return { { LabelRole, "label" }, { ValueRole, "value" }, { HintRole, "hint" }, { KindRole, "kind" } };
}

void ParamRowsModel::setParams(const QVariantList &params)
{
    // The list is kept as given, so params() also returns the entries that get no row.
    m_params = params;
    QList<Row> wanted;
    QSet<QString> seen;
    for (const QVariant &entry : params) {
        const QVariantMap map = entry.toMap();
        const QString label = map.value(QStringLiteral("label")).toString();
        // The first entry with a label wins. Labels must be unique because the steps below match
        // rows by label alone.
        if (label.isEmpty() || seen.contains(label))
            continue;
        seen.insert(label);
        wanted.append({ label, map.value(QStringLiteral("value")).toString(),
            map.value(QStringLiteral("hint")).toString(), map.value(QStringLiteral("kind")).toString() });
    }

    // Rows whose label is gone leave, from the end so the indexes hold.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!seen.contains(m_rows.at(i).label)) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Then each wanted row in turn: kept in place, moved up, or inserted.
    rowsync::placeInTurn(m_rows, wanted, [](const Row &row) { return row.label; },
        [this](int at, const Row &row) {
            beginInsertRows({}, at, at);
            m_rows.insert(at, row);
            endInsertRows();
        },
        [this](int from, int to) {
            // Rows only move up here, so Qt's destination and the list index are the same number.
            // With rows A, B, C and wanted C, A, D, B leaves, C moves from 1 to 0, A stays and D
            // is inserted at 2.
            beginMoveRows({}, from, from, {}, to);
            m_rows.move(from, to);
            endMoveRows();
        },
        [this](int at, const Row &row) {
            if (!(m_rows.at(at) == row)) {
                m_rows[at] = row;
                // The label is the key the row was matched by, so it cannot differ and its role is
                // left out.
                emit dataChanged(index(at), index(at), { ValueRole, HintRole, KindRole });
            }
        });
    emit paramsChanged();
}
