#include "domains/tp/schedule/scheduleload.h"

#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/schedulejson.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace tp {

namespace storedsched_load {

// A stored schedule or manifest of a large object stays well under these.
constexpr qint64 kScheduleMaxBytes = 256LL * 1024 * 1024;
constexpr qint64 kManifestMaxBytes = 64LL * 1024 * 1024;

struct CacheEntry
{
    Schedule schedule;
    QDateTime modified;
    qint64 size = 0;
};

// The process-wide cache of parsed schedule files; entries are replaced when
// their file changes and live until the process ends.
struct Cache
{
    QMutex mutex;
    QHash<QString, CacheEntry> entries;
};

Cache &cache()
{
    static Cache instance; // thread-safe initialisation
    return instance;
}

std::atomic<int> parses{0};

bool knownOrder(const OrderStore *store, const QString &orderId)
{
    return store && store->hasOrder(orderId);
}

QJsonObject readJsonObject(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace storedsched_load

Schedule loadSchedule(const OrderStore *store, const QString &orderId)
{
    namespace l = storedsched_load;
    if (!l::knownOrder(store, orderId))
        return Schedule();
    // Only schedule.json: the reader's grafik.json has another form, and the
    // schedule JSON reader would make a garbled schedule of it.
    const QString path = grafikDir(store, orderId) + QStringLiteral("/schedule.json");
    QMutexLocker lock(&l::cache().mutex);
    const QFileInfo info(path);
    if (!info.isFile())
        return Schedule();
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto it = l::cache().entries.constFind(path);
    if (it != l::cache().entries.cend() && it->modified == modified && it->size == size)
        return it->schedule;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || size > l::kScheduleMaxBytes)
        return Schedule();
    ++l::parses;
    const Schedule schedule = scheduleFromJson(QJsonDocument::fromJson(file.readAll()).object());
    l::cache().entries.insert(path, l::CacheEntry{schedule, modified, size});
    return schedule;
}

QJsonObject scheduleManifest(const OrderStore *store, const QString &orderId)
{
    namespace l = storedsched_load;
    if (!l::knownOrder(store, orderId))
        return QJsonObject();
    return l::readJsonObject(grafikDir(store, orderId) + QStringLiteral("/opis.json"),
                             l::kManifestMaxBytes);
}

int orderDeadline(const OrderStore *store, const QString &orderId)
{
    if (!storedsched_load::knownOrder(store, orderId))
        return 0;
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    bool ok = false;
    const int days = params.value(QStringLiteral("Срок за изпълнение, дни")).trimmed().toInt(&ok, 10);
    return ok ? days : 0;
}

namespace detail {
int scheduleParseCount()
{
    return storedsched_load::parses.load();
}
} // namespace detail

} // namespace tp
