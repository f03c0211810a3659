// The saves of an order's inquiries (the Word letter or the offer form) and
// of its scans documents (one PDF bound from the pictures in the attached
// folders).
#include "models/exporters.h"

#include "core/fileio.h"
#include "domains/skan/document.h"
#include "domains/skan/pdf.h"
#include "domains/zap/inquirydocx.h"
#include "domains/zap/offerform.h"
#include "folders/files.h"
#include "folders/registry.h"
#include "formats/ainotice.h"
#include "orders/orderstore.h"

#include <QFileInfo>

ResultExporters::ResultExporters(const OrderStore *store, const folders::Registry *folders,
                                 WordTemplate wordTemplate)
    : m_store(store)
    , m_wordTemplate(std::move(wordTemplate))
    , m_folders(folders)
{
}

QList<folders::Folder> ResultExporters::attachedFolders(const QString &orderId) const
{
    const folders::Registry *registry = m_folders ? m_folders : folders::Registry::instance();
    return registry->forOrder(orderId);
}

bool ResultExporters::writeInquiryXlsx(const QString &orderId, const QString &name, const QString &path,
                                       QString *error)
{
    return zap::writeXlsx(m_store, orderId, name, path, error);
}

QByteArray ResultExporters::inquiryDocx(const QString &orderId, const QString &name, QString *error,
                                        int *figures)
{
    return zap::docx(m_store, orderId, name, wordTemplate(), error, figures);
}

// The inquiry as its Word letter, or as the offer form the subcontractor
// fills in ("xlsx").
QVariantMap ResultExporters::saveInquiry(const QString &orderId, const QUrl &url, const QString &name,
                                         const QString &format)
{
    const auto refusal = [](const QString &text) { return QVariantMap{{QStringLiteral("error"), text}}; };
    if (!m_store || !m_store->hasOrder(orderId))
        return refusal(QStringLiteral("Няма такава поръчка."));
    const bool xlsx = format == QLatin1String("xlsx");
    QString error;
    const QString path = savePath(url, xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".docx"), &error);
    if (path.isEmpty())
        return refusal(error);
    if (xlsx) {
        if (!writeInquiryXlsx(orderId, name, path, &error))
            return refusal(error.isEmpty() ? QStringLiteral("Бланката не е записана.") : error);
        return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
    }
    int figures = 0;
    const QByteArray docx = inquiryDocx(orderId, name, &error, &figures);
    if (docx.isEmpty())
        return refusal(error.isEmpty() ? QStringLiteral("Запитването не може да се сглоби.") : error);
    if (!writeFileViaTemp(path, ainotice::docx(docx), &error))
        return refusal(QStringLiteral("Файлът не е записан: %1").arg(error));
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("note"), QStringLiteral("%1 фигури").arg(figures)}};
}

// The PDF of a scans document whose text is sound; warnings of its
// pictures do not stop it. The writer replaces the target only when whole.
QVariantMap ResultExporters::saveScanPdf(const QString &orderId, const QUrl &url, const QString &name)
{
    const auto refusal = [](const QString &text) { return QVariantMap{{QStringLiteral("error"), text}}; };
    if (!m_store || !m_store->hasOrder(orderId))
        return refusal(QStringLiteral("Няма такава поръчка."));
    skan::Stored stored;
    if (!skan::loadOne(m_store, orderId, name, &stored))
        return refusal(QStringLiteral("Няма такъв опис на сканове."));
    if (!stored.errors.isEmpty())
        return refusal(QStringLiteral("Описът е с грешки: %1").arg(stored.errors.first()));
    QString error;
    const QString path = savePath(url, QStringLiteral(".pdf"), &error);
    if (path.isEmpty())
        return refusal(error);
    int pages = 0;
    if (!skan::writePdf(attachedFolders(orderId), stored.doc, path, ainotice::text(), &error, &pages))
        return refusal(error.isEmpty() ? QStringLiteral("Файлът не е записан: %1").arg(path) : error);
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("note"),
             // The saving tool says the file's size itself; the note adds the pages only.
             QStringLiteral("%1 стр.").arg(pages)}};
}
