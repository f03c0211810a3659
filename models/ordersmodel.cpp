#include "models/ordersmodel.h"

#include "models/exporters.h"
#include "models/log.h"

#include <QJsonArray>

const QString OrdersModel::UserAuthor = QStringLiteral("потребителят");
const QString OrdersModel::NoOrder = QStringLiteral("Няма такава поръчка.");

OrdersModel::OrdersModel(OrdersModelDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_store(m_deps.root)
    , m_exporters(std::make_unique<ResultExporters>(&m_store))
{
    // The kinds are registered before the signals are connected: the
    // parameters documents that registration creates in orders already on
    // disk raise no revision.
    Q_ASSERT_X(m_deps.wire, "OrdersModel", "no document kinds wired");
    if (m_deps.wire)
        m_deps.wire(m_store);
    else
        qCCritical(lcModels, "Orders model built without its document kinds");
    connect(&m_store, &OrderStore::ordersChanged, this, &OrdersModel::onStoreOrdersChanged);
    connect(&m_store, &OrderStore::orderChanged, this, &OrdersModel::onStoreOrderChanged);
}

OrdersModel::~OrdersModel() = default;

void OrdersModel::onStoreOrdersChanged()
{
    ++m_revision;
    Q_EMIT ordersChanged();
    Q_EMIT changed();
}

void OrdersModel::onStoreOrderChanged(const QString &orderId)
{
    ++m_revision;
    Q_EMIT orderChanged(orderId);
    Q_EMIT ordersChanged();
    Q_EMIT changed();
}

void OrdersModel::cardImagesReady()
{
    ++m_revision;
    Q_EMIT changed();
}

QVariantList OrdersModel::orders() const
{
    QVariantList list;
    const QStringList ids = m_store.orderIds();
    for (const QString &id : ids) {
        const QJsonObject rec = m_store.orderRecord(id);
        list.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), rec.value(QStringLiteral("name")).toString()},
            {QStringLiteral("created"), rec.value(QStringLiteral("created")).toString()},
            {QStringLiteral("updated"), rec.value(QStringLiteral("updated")).toString()},
            {QStringLiteral("inputs"),
             qint64(rec.value(QStringLiteral("inputs")).toArray().size())},
        });
    }
    return list;
}

QString OrdersModel::createOrder(const QString &name)
{
    QString error;
    const QString id = m_store.create(name, &error);
    m_lastError = id.isEmpty() ? error : QString();
    Q_EMIT changed();
    return id;
}
