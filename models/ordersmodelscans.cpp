// The inquiries and the scans documents of an order: their lists, the
// pictures of scanned pages, kept as JPEG files in the per-user cache folder
// "skanpdf", and the file names the save dialogs offer for them.
#include "models/ordersmodel.h"

#include "core/safepath.h"
#include "domains/skan/document.h"
#include "domains/skan/pictures.h"
#include "domains/zap/inquiry.h"
#include "folders/files.h"
#include "folders/registry.h"
#include "folders/resolve.h"
#include "models/log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The longer side of a page's picture on the screen.
constexpr int kScanPageSide = 2600;
constexpr int kScanPageQuality = 88;

// A picture already in the cache: the size read from its header, and a
// JPEG whose end marker is missing (a write cut short) taken as none.
QSize cachedScanSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4 || !file.seek(file.size() - 2)
        || file.read(2) != QByteArray("\xFF\xD9", 2))
        return {};
    file.close();
    QImageReader reader(path, "jpeg");
    reader.setAutoTransform(false);
    return reader.size();
}

bool saveScanPicture(const QImage &picture, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "JPG", kScanPageQuality) || !file.commit()) {
        qCWarning(lcModels, "The page picture %s was not saved: %s", qPrintable(path),
                  qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// A short hex digest of the parts, each ended by a zero byte so that no two
// lists of parts give the same bytes.
QString scanDigest(const QStringList &parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &p : parts) {
        hash.addData(p.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
}

QList<folders::Folder> scanFolders(const folders::Registry *registry, const QString &orderId)
{
    return (registry ? registry : folders::Registry::instance())->forOrder(orderId);
}

QVariantList scanIssueMaps(const QStringList &errors, const QStringList &warnings)
{
    QVariantList out;
    for (const QString &e : errors)
        out << QVariantMap{{QStringLiteral("sev"), QStringLiteral("error")}, {QStringLiteral("text"), e}};
    for (const QString &w : warnings)
        out << QVariantMap{{QStringLiteral("sev"), QStringLiteral("warn")}, {QStringLiteral("text"), w}};
    return out;
}

} // namespace

QVariantList OrdersModel::inquiries(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    QVariantList out;
    if (!holds(orderId))
        return out;
    const QList<zap::Stored> all = zap::loadAll(m_store.get(), orderId);
    for (const zap::Stored &s : all)
        out << QVariantMap{{QStringLiteral("name"), s.name}, {QStringLiteral("title"), s.zap.predmet}};
    return out;
}

QString OrdersModel::suggestedInquiryName(const QString &orderId, const QString &name, const QString &format) const
{
    zap::Stored stored;
    QString base = name;
    if (zap::loadOne(store(), orderId, name, &stored) && !stored.zap.predmet.isEmpty())
        base = stored.zap.predmet;
    const bool xlsx = format == u"xlsx";
    const QString head = xlsx ? QStringLiteral("Бланка за оферта – %1") : QStringLiteral("Запитване – %1");
    return cleanFileName(head.arg(base.left(70))) + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".docx"));
}

QVariantMap OrdersModel::scanPdfs(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const QList<folders::Folder> attached = scanFolders(m_deps.folders, orderId);
    QVariantList list;
    const QList<skan::Stored> all = skan::loadAll(m_store.get(), orderId);
    for (const skan::Stored &s : all) {
        QStringList errors = s.errors;
        QStringList warnings;
        qint64 bytes = 0;
        // Pictures are looked at only for a document whose text is sound.
        if (errors.isEmpty()) {
            const skan::Inspection inspection = skan::inspect(attached, s.doc);
            errors = inspection.errors;
            warnings = inspection.warnings;
            bytes = inspection.bytes;
        }
        QVariantList pages;
        for (const skan::Page &p : s.doc.pages)
            pages << QVariantMap{{QStringLiteral("file"), skan::shortName(p.file)},
                                 {QStringLiteral("turn"), p.rotate}};
        const QString st = !errors.isEmpty()     ? QStringLiteral("error")
                           : !warnings.isEmpty() ? QStringLiteral("warn")
                                                 : QStringLiteral("ok");
        list << QVariantMap{{QStringLiteral("id"), s.id},
                            {QStringLiteral("name"), s.name},
                            {QStringLiteral("title"), s.doc.title},
                            {QStringLiteral("format"), skan::formatName(s.doc.format)},
                            {QStringLiteral("pages"), pages},
                            {QStringLiteral("size"), folders::sizeText(bytes)},
                            {QStringLiteral("version"), s.version},
                            {QStringLiteral("errors"), errors},
                            {QStringLiteral("warnings"), warnings},
                            {QStringLiteral("issues"), scanIssueMaps(errors, warnings)},
                            {QStringLiteral("st"), st}};
    }
    return {{QStringLiteral("exists"), !list.isEmpty()}, {QStringLiteral("list"), list}};
}

// A page is made once per document version and picture file: the name holds
// the order, the document, its version and the page, then a digest that also
// covers the picture's path, size and time, so that a photo replaced under
// the same name is shown new. A cached page costs a look at the photo's
// entry and a read of the cached file's header.
QVariantMap OrdersModel::scanPdfPage(const QString &orderId, const QString &name, int index, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    skan::Stored stored;
    if (!skan::loadOne(m_store.get(), orderId, name, &stored) || index < 0 || index >= stored.doc.pages.size())
        return {};
    // Only checked names become part of the cache file's name.
    if (!skan::validName(stored.name) || !safepath::isSafeRelative(orderId, 0))
        return {};
    const skan::Page &page = stored.doc.pages.at(index);
    const QList<folders::Folder> attached = scanFolders(m_deps.folders, orderId);
    QString missing;
    const QFileInfo source(folders::resolve(attached, page.file, &missing));
    if (!source.isFile())
        return {};

    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/skanpdf");
    if (!QDir().mkpath(folder)) {
        qCWarning(lcModels, "The page picture folder %s cannot be made.", qPrintable(folder));
        return {};
    }
    const QString digest = scanDigest({orderId, stored.name, QString::number(stored.version),
                                       QString::number(index), source.absoluteFilePath(),
                                       QString::number(source.size()),
                                       QString::number(source.lastModified().toMSecsSinceEpoch())});
    const QString fileName = orderId + QLatin1Char('-') + stored.name + QStringLiteral("-v")
                             + QString::number(stored.version) + QLatin1Char('-') + QString::number(index + 1)
                             + QLatin1Char('-') + digest + QStringLiteral(".jpg");
    const QString path = safepath::join(folder, fileName, nullptr, 0);
    if (path.isEmpty())
        return {};

    QSize size = cachedScanSize(path);
    if (!size.isValid()) {
        const QImage picture = skan::pageImage(attached, page, kScanPageSide);
        if (picture.isNull() || !saveScanPicture(picture, path))
            return {};
        size = picture.size();
    }
    return {{QStringLiteral("image"), QUrl::fromLocalFile(path).toString()},
            {QStringLiteral("file"), skan::shortName(page.file)},
            {QStringLiteral("ratio"), size.height() < 1 ? 0.707 : double(size.width()) / size.height()}};
}

QString OrdersModel::suggestedScanPdfName(const QString &orderId, const QString &name) const
{
    skan::Stored stored;
    QString base = name;
    if (skan::loadOne(store(), orderId, name, &stored) && !stored.doc.title.isEmpty())
        base = stored.doc.title;
    return cleanFileName(base.left(90)) + QStringLiteral(".pdf");
}
