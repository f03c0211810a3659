/*
 * Reads an order's stored schedule file whole and parses it as JSON; each failure before the
 * parsing ends in a default Schedule, with no reason reported.
 */
#include "domains/tp/scheduleload.h"

#include "domains/tp/schedulejson.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QJsonDocument>

namespace tp {

namespace {
// A stored schedule of a large object stays well under this.
constexpr qint64 kScheduleMaxBytes = 256 * 1024 * 1024;
} // namespace

Schedule loadSchedule(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return Schedule();
    QFile file(store->orderDir(orderId) + QLatin1Char('/') + OrderStore::DocsDir
               + QStringLiteral("/тп/grafik/schedule.json"));
    // The size is checked before readAll, so an oversized file is not taken into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kScheduleMaxBytes)
        return Schedule();
    return scheduleFromJson(QJsonDocument::fromJson(file.readAll()).object());
}

} // namespace tp
