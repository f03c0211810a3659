// The save of an order's montage: one PDF of all its sheets, the clips kept
// as vectors within the size budget.
#include "models/exporters.h"

#include "core/fileio.h"
#include "domains/sgl/montage.h"
#include "formats/ainotice.h"
#include "orders/orderstore.h"

QVariantMap ResultExporters::saveMontage(const QString &orderId, const QUrl &url, const QString &name)
{
    const auto refusal = [](const QString &text) { return QVariantMap{{QStringLiteral("error"), text}}; };
    if (!m_store || !m_store->hasOrder(orderId))
        return refusal(QStringLiteral("Няма такава поръчка."));
    sgl::Stored stored;
    if (!sgl::loadOne(m_store, orderId, name, &stored))
        return refusal(QStringLiteral("Няма такава сглобка."));
    // The drawings are not inspected here: the builder reports a missing or
    // unreadable one itself, and warnings do not stop the save.
    if (!stored.problems.isEmpty())
        return refusal(QStringLiteral("Сглобката е с грешки: %1").arg(stored.problems.first()));
    QString error;
    const QString path = savePath(url, QStringLiteral(".pdf"), &error);
    if (path.isEmpty())
        return refusal(error);
    int pictures = 0;
    const QByteArray pdf = sgl::buildPdf(m_store, orderId, stored.montage, ainotice::text(), &error, nullptr,
                                         &pictures, sgl::kPdfBudget);
    if (pdf.isEmpty())
        return refusal(error);
    if (!writeFileViaTemp(path, pdf, &error))
        return refusal(error);
    QVariantMap out{{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
    if (pictures > 0)
        out.insert(QStringLiteral("note"),
                   QStringLiteral("%1 от изрезките са като картина с 300 dpi, за да не стане файлът твърде голям")
                       .arg(pictures));
    return out;
}
