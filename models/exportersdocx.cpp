// The proposal as one DOCX: checked first, saved on the user's consent
// while the check finds errors, then the completeness report.
#include "models/exporters.h"

#include "core/fileio.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/checks/completeness.h"
#include "formats/ainotice.h"
#include "models/ordersmodel.h"
#include "orders/orderstore.h"

QVariantMap ResultExporters::saveDocx(const QString &orderId, const QUrl &url, bool force)
{
    const auto refusal = [](const QString &text) { return QVariantMap{{QStringLiteral("error"), text}}; };
    if (!m_store || !m_store->hasOrder(orderId))
        return refusal(OrdersModel::NoOrder);
    QString error;
    const QString path = savePath(url, QStringLiteral(".docx"), &error);
    if (path.isEmpty())
        return refusal(error);
    // The check and the save take one assembly: the check of the whole
    // document reads the same bytes that are then saved.
    const QStringList roots = OrdersModel::imageRoots();
    const QByteArray wordTemplate = this->wordTemplate();
    const tp::AssembleResult assembled = tp::assembleOrder(m_store, orderId, wordTemplate, roots);
    const tp::CheckReport report = tp::checkOrder(m_store, orderId, roots, wordTemplate, true, &assembled);
    if (report.errors() > 0 && !force)
        return {{QStringLiteral("needConfirm"), true},
                {QStringLiteral("errors"), report.errors()},
                {QStringLiteral("warnings"), report.warnings()}};
    if (!assembled.ok)
        return refusal(assembled.error);
    if (!writeFileViaTemp(path, ainotice::docx(assembled.docx), &error))
        return refusal(QStringLiteral("Файлът не е записан: %1").arg(error));
    // The completeness report only records what was written; the store
    // signals the order's change through it.
    const QStringList remain =
        tp::writeCompleteness(const_cast<OrderStore *>(m_store), orderId, assembled, report, path);
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("chapters"), assembled.chapters},
            {QStringLiteral("images"), assembled.images},
            {QStringLiteral("tables"), assembled.tables},
            {QStringLiteral("errors"), report.errors()},
            {QStringLiteral("remain"), remain}};
}
