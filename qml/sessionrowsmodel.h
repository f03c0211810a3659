#pragma once
#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rows of the sessions list as a list model: each row a map with an
// "id" (a chat, a group title, the new chat), which the delegate gets whole
// as modelData. The rows change one at a time (insertAt, removeAt, move,
// replace), or all at once through setRows, which keeps in place every row
// whose id is still there, so that only the delegates of rows that changed
// are touched.
class SessionRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { RowRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The row at, or an empty map.
    Q_INVOKABLE QVariantMap get(int at) const { return m_rows.value(at); }
    // Every row, in order.
    Q_INVOKABLE QVariantList rows() const;

    // Out-of-range places are ignored.
    Q_INVOKABLE void insertAt(int at, const QVariantMap &row);
    Q_INVOKABLE void removeAt(int at);
    Q_INVOKABLE void move(int from, int to);
    // A row equal to the one there changes nothing.
    Q_INVOKABLE void replace(int at, const QVariantMap &row);
    // Makes the rows these: rows whose id is gone leave, new ones come in,
    // the others move to their places and change only when they differ.
    Q_INVOKABLE void setRows(const QVariantList &rows);

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};
