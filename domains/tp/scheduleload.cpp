#include "domains/tp/scheduleload.h"

#include "domains/tp/schedulejson.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>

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
    if (!file.open(QIODevice::ReadOnly) || file.size() > kScheduleMaxBytes)
        return Schedule();
    return scheduleFromJson(QJsonDocument::fromJson(file.readAll()).object());
}

bool isScheduleFile(const QString &path)
{
    static const QStringList suffixes{
        QStringLiteral("xml"),  QStringLiteral("mpp"), QStringLiteral("mpt"),
        QStringLiteral("zmgantt"), QStringLiteral("zm7"), QStringLiteral("zm7autosave"),
        QStringLiteral("zm5"),  QStringLiteral("zm4"), QStringLiteral("xlsx"),
        QStringLiteral("xls"),  QStringLiteral("csv"),
    };
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

Schedule readScheduleFile(const QString &path, QString *error, QString *source)
{
    Q_UNUSED(source);
    if (error) {
        *error = QStringLiteral("Графикът от „%1“ не може да се прочете — четенето на файлове с "
                                "график още не е налично в програмата.")
                     .arg(QFileInfo(path).fileName());
    }
    return Schedule();
}

} // namespace tp
