#include "domains/tp/checks/fullcheck.h"

#include "domains/tp/chapters/log.h"
#include "domains/tp/checks/ordercheck.h"
#include "orders/orderstore.h"

#include <QAtomicInt>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace tp {

namespace palnaproverka_detail {

constexpr int kMaxOrders = 8;

struct Entry
{
    QString key;
    QList<CheckIssue> issues;
};

// The cache by order folder. The check itself runs outside the mutex;
// `running` holds the folders whose check is under way with the thread that
// runs it, so that one order is checked by one caller at a time while the
// others wait for its result.
struct Cache
{
    QMutex mutex;
    QWaitCondition done;
    QHash<QString, Entry> entries;
    QHash<QString, QThread *> running;
    QAtomicInt runs;
};

Cache &cache()
{
    static Cache c;
    return c;
}

// The analyses access that the composition root installs.
struct Analyses
{
    QMutex mutex;
    AnalysisAccess access;
    bool warned = false;
};

Analyses &analyses()
{
    static Analyses a;
    return a;
}

// Every document with its version, then every input with its id, size,
// time of attachment and extraction status: a replaced input or a finished
// extraction changes the key as well as a new input does.
QString stateKey(const OrderStore &store, const QString &orderId)
{
    QString key;
    for (const QString &id : store.documentIds(orderId))
        key += id + QLatin1Char('@') + QString::number(store.version(orderId, id)) + QLatin1Char(';');
    const QJsonArray inputs = store.inputs(orderId);
    key += QString::number(inputs.size());
    for (const QJsonValue &v : inputs) {
        const QJsonObject in = v.toObject();
        key += QLatin1Char('|') + in.value(QStringLiteral("id")).toString() + QLatin1Char(':')
               + QString::number(in.value(QStringLiteral("size")).toDouble(), 'f', 0) + QLatin1Char(':')
               + in.value(QStringLiteral("added")).toString() + QLatin1Char(':')
               + in.value(QStringLiteral("status")).toString();
    }
    return key;
}

} // namespace palnaproverka_detail

QList<CheckIssue> palnaProverkaTiho(const OrderStore *store, const QString &orderId)
{
    namespace d = palnaproverka_detail;
    if (!store || !store->hasOrder(orderId))
        return {};
    const QString key = d::stateKey(*store, orderId);
    const QString folder = store->orderDir(orderId);
    d::Cache &c = d::cache();
    QMutexLocker lock(&c.mutex);
    for (;;) {
        const auto hit = c.entries.constFind(folder);
        if (hit != c.entries.cend() && hit->key == key)
            return hit->issues;
        const QThread *runner = c.running.value(folder);
        if (!runner)
            break;
        // A check that reaches back into its own order gets nothing rather
        // than waiting for itself.
        if (runner == QThread::currentThread())
            return {};
        c.done.wait(&c.mutex);
    }
    c.running.insert(folder, QThread::currentThread());
    lock.unlock();
    c.runs.fetchAndAddRelaxed(1);
    const QList<CheckIssue> issues = checkOrderWith(store, orderId, {}, {}, false, checkAnalyses()).issues;
    lock.relock();
    c.running.remove(folder);
    if (c.entries.size() > d::kMaxOrders)
        c.entries.clear();
    c.entries.insert(folder, d::Entry{key, issues});
    c.done.wakeAll();
    return issues;
}

QString palnaProverkaKluch(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return {};
    return palnaproverka_detail::stateKey(*store, orderId);
}

void installCheckAnalyses(const AnalysisAccess &access)
{
    palnaproverka_detail::Analyses &a = palnaproverka_detail::analyses();
    QMutexLocker lock(&a.mutex);
    a.access = access;
}

AnalysisAccess checkAnalyses()
{
    palnaproverka_detail::Analyses &a = palnaproverka_detail::analyses();
    QMutexLocker lock(&a.mutex);
    if (!a.access.load && !a.warned) {
        a.warned = true;
        qCWarning(lcTp) << "the proposal checks run without the unit-price analyses: none installed";
    }
    return a.access;
}

int palnaProverkaTihoPuskania()
{
    return palnaproverka_detail::cache().runs.loadRelaxed();
}

} // namespace tp
