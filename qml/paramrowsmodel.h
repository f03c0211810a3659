#pragma once
#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The order's parameters as rows of the order hub, one per label. A new read
// of the parameters updates the rows in place (changed values, added and
// removed labels), so the delegate of an unchanged row, and an edit under
// way in it, survive every revision of the order.
class ParamRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList params READ params WRITE setParams NOTIFY paramsChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, HintRole, KindRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList params() const { return m_params; }
    // Takes the parameters as the orders model lists them ({label, value,
    // hint, kind}, in order); entries without a label, and repeats of a
    // label, are left out.
    void setParams(const QVariantList &params);

signals:
    void paramsChanged();

private:
    struct Row {
        QString label, value, hint, kind;
        bool operator==(const Row &) const = default;
    };
    QVariantList m_params;
    QList<Row> m_rows;
};
