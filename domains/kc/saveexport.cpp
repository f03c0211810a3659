// The save of an order's priced bill as a file: the checks before writing,
// the extension and the choice of writer.
#include "domains/kc/export.h"

#include "core/fileio.h"
#include "domains/kc/document.h"
#include "domains/kc/log.h"
#include "orders/orderstore.h"

namespace kc {

namespace {

an::SaveResult failed(const QString &message)
{
    an::SaveResult r;
    r.error = message;
    return r;
}

// The path with the extension; a workbook's other ending (".xlsx" for
// ".xlsm" and the reverse) is replaced.
QString withExtension(const QString &path, const QString &ext, bool workbook)
{
    if (path.endsWith(ext, Qt::CaseInsensitive))
        return path;
    QString base = path;
    if (workbook && (base.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                     || base.endsWith(QLatin1String(".xlsm"), Qt::CaseInsensitive)))
        base.chop(5);
    return base + ext;
}

} // namespace

an::SaveResult savePriced(const OrderStore &store, const QString &orderId, const QString &path,
                          const QString &format, const EngineeringWriter &engineering)
{
    if (!store.hasOrder(orderId))
        return failed(QStringLiteral("Няма такава поръчка."));
    int version = 0;
    const Priced bill = loadPriced(&store, orderId, &version);
    if (version < 1)
        return failed(QStringLiteral("Още няма остойностена КСС."));
    const bool zm7 = format == u"zm7";
    const bool macros = !bill.engineering && bill.kssFile.endsWith(QLatin1String(".xlsm"), Qt::CaseInsensitive);
    const QString ext = zm7 ? QStringLiteral(".zm7") : macros ? QStringLiteral(".xlsm") : QStringLiteral(".xlsx");
    an::SaveResult result;
    result.path = withExtension(path, ext, !zm7);
    bool written = false;
    if (zm7) {
        QString reason;
        written = writeFileViaTemp(result.path, zm7Xml(&store, orderId, bill, an::exportInfo(store, orderId)), &reason);
        if (!written)
            result.error = QStringLiteral("Файлът не може да се запише: %1").arg(reason);
    } else if (bill.engineering) {
        // The engineering estimate has a workbook of its own, not this one.
        if (engineering)
            written = engineering(bill, result.path, &result.error);
        else
            result.error = QStringLiteral("Този запис още не е наличен в програмата.");
    } else {
        written = writeTemplate(&store, orderId, bill, result.path, &result.error, &result.note);
    }
    if (!written) {
        qCWarning(lcKc) << "priced bill not saved:" << result.error;
        return failed(result.error);
    }
    result.ok = true;
    return result;
}

} // namespace kc
