/*
 * Opens the order store at construction, on a worker thread or on first need, and turns its
 * signals into a revision counter and the model's own signals. Each way ends in install(), which
 * sets m_store; the order list stays empty until then, while createOrder() may block until the
 * store is open. The revision moves before the signals go out, so bindings that run on them read
 * the new number.
 */
#include "models/ordersmodel.h"

#include "models/exporters.h"
#include "models/log.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

const QString OrdersModel::UserAuthor = QStringLiteral("потребителят");
const QString OrdersModel::NoOrder = QStringLiteral("Няма такава поръчка.");

namespace {

// The store over the folder with the program's kinds and readers. The kinds
// are registered before anyone listens: the parameters documents that
// registration creates in orders already on disk raise no revision.
OrderStore *openStore(const OrdersModelDeps &deps)
{
    auto *made = new OrderStore(deps.root);
    if (deps.wire)
        deps.wire(*made);
    return made;
}

} // namespace

OrdersModel::OrdersModel(OrdersModelDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    Q_ASSERT_X(m_deps.wire, "OrdersModel", "no document kinds wired");
    // Release builds drop the assertion, so the log entry is what remains there.
    if (!m_deps.wire)
        qCCritical(lcModels, "Orders model built without its document kinds");
    if (!m_deps.openLater)
        install(openStore(m_deps), false);
}

OrdersModel::~OrdersModel()
{
    // A store opened in the background and not yet taken in goes too.
    if (!m_store && m_openingStarted) {
        m_opening.waitForFinished();
        delete m_opening.result();
    }
}

OrderStore *OrdersModel::store()
{
    if (m_store)
        return m_store.get();
    if (m_openingStarted) {
        m_opening.waitForFinished();
        install(m_opening.result());
    } else {
        install(openStore(m_deps));
    }
    return m_store.get();
}

void OrdersModel::openInBackground()
{
    if (m_store || m_openingStarted)
        return;
    m_openingStarted = true;
    QThread *home = thread();
    const OrdersModelDeps deps = m_deps;
    // Made on the worker, the store and what it owns move to this thread
    // before anyone else sees them.
    m_opening = QtConcurrent::run([deps, home] {
        OrderStore *made = openStore(deps);
        // A QObject can only be pushed away from the thread it lives in, so the worker makes this
        // call.
        made->moveToThread(home);
        return made;
    });
    auto *watcher = new QFutureWatcher<OrderStore *>(this);
    // When store() has waited for the opening itself, this handler still runs later; the m_store
    // test keeps the store from being installed twice.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (!m_store)
            install(m_opening.result());
    });
    // Set after the connection, so that a future already finished is still reported.
    watcher->setFuture(m_opening);
}

void OrdersModel::install(OrderStore *store, bool announce)
{
    m_store.reset(store);
    m_exporters = std::make_unique<ResultExporters>(store, m_deps.folders);
    connect(store, &OrderStore::ordersChanged, this, &OrdersModel::onStoreOrdersChanged);
    connect(store, &OrderStore::orderChanged, this, &OrdersModel::onStoreOrderChanged);
    if (!announce)
        return;
    // A fresh model goes from revision 0 to 1 here, and views that answered empty are read again.
    ++m_revision;
    Q_EMIT ordersChanged();
    Q_EMIT changed();
    Q_EMIT opened();
}

// install() makes m_exporters, so the store is opened first; otherwise the pointer could be null.
ResultExporters &OrdersModel::exporters()
{
    (void)storeForAction();
    return *m_exporters;
}

void OrdersModel::onStoreOrdersChanged()
{
    ++m_revision;
    Q_EMIT ordersChanged();
    Q_EMIT changed();
}

// The list shows each order's name, update time and input count, so a change in one order also
// renews the list.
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
    if (!m_store)
        return list;
    const QStringList ids = m_store->orderIds();
    for (const QString &id : ids) {
        const QJsonObject rec = m_store->orderRecord(id);
        // A key missing from the record gives an empty text, or 0 inputs.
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
    const QString id = storeForAction().create(name, &error);
    // Success clears the previous error; changed() follows either way because lastError notifies
    // through it.
    m_lastError = id.isEmpty() ? error : QString();
    Q_EMIT changed();
    return id;
}
