// The saves of the invoice register, the cost distribution and the own
// workbooks: each to the file the user or the agent chose.
#include "models/exporters.h"

#include "domains/fak/documents.h"
#include "domains/fak/workbook.h"
#include "domains/kss/billload.h"
#include "domains/raz/compute.h"
#include "domains/raz/document.h"
#include "domains/raz/workbook.h"
#include "domains/xl/stored.h"
#include "orders/orderstore.h"

namespace {

QVariantMap costSaveError(const QString &message)
{
    return {{QStringLiteral("error"), message}};
}

QVariantMap costSaved(const QString &path)
{
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
}

} // namespace

QVariantMap ResultExporters::saveInvoices(const QString &orderId, const QUrl &url)
{
    if (!store() || !store()->hasOrder(orderId))
        return costSaveError(QStringLiteral("Няма такава поръчка."));
    // The version starts at 0 and is filled by the load; a value below 1 means there is no
    // register to save. The register itself can't tell this, as load returns one in either case.
    int version = 0;
    const fak::Register reg = fak::load(store(), orderId, &version);
    if (version < 1)
        return costSaveError(QStringLiteral("Още няма регистър на фактурите."));
    QString error;
    const QString path = savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return costSaveError(error);
    // The writer is given the path and makes the file itself, so there are no bytes to check here;
    // false comes with the reason in error.
    if (!fak::writeXlsx(reg, fak::objectName(store(), orderId), path, &error))
        return costSaveError(error);
    return costSaved(path);
}

QVariantMap ResultExporters::saveDistribution(const QString &orderId, const QUrl &url)
{
    if (!store() || !store()->hasOrder(orderId))
        return costSaveError(QStringLiteral("Няма такава поръчка."));
    int version = 0;
    const raz::Plan plan = raz::load(store(), orderId, &version);
    if (version < 1)
        return costSaveError(QStringLiteral("Още няма разпределение на разходите."));
    // Only the plan is required. The register is loaded without asking for its version, so this
    // method does not refuse a distribution because the order has no invoices.
    const fak::Register reg = fak::load(store(), orderId);
    const tp::Kss kss = tp::loadKss(store(), orderId, true);
    // The result is computed at the moment of saving from the plan, the register and the bill just
    // loaded. The writer gets the same three objects along with it, so the sheets and the computed
    // figures rest on one state of the order.
    const raz::Result result = raz::compute(plan, reg, kss);
    QString error;
    const QString path = savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return costSaveError(error);
    if (!raz::writeXlsx(plan, reg, kss, result, fak::objectName(store(), orderId), path, &error))
        return costSaveError(error);
    return costSaved(path);
}

// The extension follows the base: a file chosen as .xlsx for a book over a
// macro workbook is costSaved as .xlsm, and the other way round.
QVariantMap ResultExporters::saveWorkbook(const QString &orderId, const QUrl &url, const QString &name)
{
    xl::Stored stored;
    // The order of the tests matters: loadBook runs only with a store and a known order. All three
    // failures share one message, so a missing order also reads as a missing table.
    if (!store() || !store()->hasOrder(orderId) || !xl::loadBook(store(), orderId, name, &stored))
        return costSaveError(QStringLiteral("Няма такава таблица."));
    const QString extension = QLatin1Char('.') + xl::exportExtension(stored);
    QString error;
    // No extension is asked for here, unlike in the other saves, since the right one depends on
    // the stored book and is settled below.
    QString path = savePath(url, QString(), &error);
    if (path.isEmpty())
        return costSaveError(error);
    // With ".xlsm" wanted, "offer.xlsx" loses five characters and becomes "offer.xlsm", "offer.v2"
    // becomes "offer.v2.xlsm", and "OFFER.XLSM" stays as it is because case is ignored. Only the
    // two workbook endings are cut, both five characters long; another ending is kept as part of
    // the name.
    if (!path.endsWith(extension, Qt::CaseInsensitive)) {
        if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".xlsm"), Qt::CaseInsensitive))
            path.chop(5);
        path += extension;
    }
    QString note;
    if (!xl::exportBook(stored, path, &error, &note))
        return costSaveError(error);
    // The path returned is the corrected one, which may differ from the file the caller chose, so
    // callers should report this value.
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}, {QStringLiteral("note"), note}};
}
