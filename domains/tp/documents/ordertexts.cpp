/*
 * Collects the extracted texts of an order's inputs and builds the paths of its proposal folders,
 * both through OrderStore.
 */
#include "domains/tp/documents/ordertexts.h"

#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tp {

QList<NamedText> inputTexts(const OrderStore *store, const QString &orderId)
{
    QList<NamedText> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    const QJsonArray inputs = store->inputs(orderId);
    for (const QJsonValue &v : inputs) {
        const QJsonObject input = v.toObject();
        QString status;
        const QString text =
            store->inputText(orderId, input.value(QStringLiteral("id")).toString(), &status);
        // Other inputs are skipped without a report, so the list can be shorter than the store's
        // own.
        if (status == QLatin1String("ok") && !text.isEmpty())
            out.append(NamedText{input.value(QStringLiteral("name")).toString(), text});
    }
    return out;
}

// Needs a non-null store; grafikDir checks that before it calls.
QString tpDir(const OrderStore *store, const QString &orderId)
{
    return store->orderDir(orderId) + QStringLiteral("/документи/тп");
}

QString grafikDir(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return QString();
    // Just the path is built; the folder itself is not looked for.
    return tpDir(store, orderId) + QStringLiteral("/grafik");
}

} // namespace tp
