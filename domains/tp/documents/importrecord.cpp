/*
 * Finds an order's import record on disk and answers from its keys, without caching the result
 * between calls.
 */
#include "domains/tp/documents/importrecord.h"

#include "orders/orderstore.h"

#include <QFile>
#include <QJsonDocument>

namespace tp {

namespace {
// The record is small; anything far larger is not one of ours.
constexpr qint64 kVnosMaxBytes = 16 * 1024 * 1024;
} // namespace

QJsonObject importInfo(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return QJsonObject();
    QFile file(store->orderDir(orderId) + QLatin1Char('/') + OrderStore::DocsDir
               + QStringLiteral("/тп/vnos/vnos.json"));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kVnosMaxBytes)
        return QJsonObject();
    // Broken JSON gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool isImported(const OrderStore *store, const QString &orderId)
{
    return importInfo(store, orderId).contains(QStringLiteral("assign"));
}

} // namespace tp
