// Pictures of the drawing sheets of the quantity books, kept as PNG files in
// the per-user cache folder "kol", and the picture of a region of an input's
// PDF page for the acts.
#include "models/ordersmodel.h"

#include "core/fileio.h"
#include "domains/akt/acttext.h"
#include "domains/kol/documents.h"
#include "domains/vik/document.h"
#include "formats/pdfdocument.h"
#include "models/log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTransform>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

constexpr int kThumbSide = 420;
constexpr int kFullSide = 3600;

// A hex prefix of the SHA-1 of the parts, each ended by a zero byte so that
// no two lists of parts give the same bytes.
QString sheetHash(const QStringList &parts, int length)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &p : parts) {
        hash.addData(p.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return QString::fromLatin1(hash.result().toHex().left(length));
}

// The sheet of that id in the first of the four books that has it, else in
// the water and sewer book.
std::optional<kol::Sheet> findQuantitySheet(const OrderStore *store, const QString &orderId,
                                            const QString &sheetId)
{
    const kol::Book book = kol::loadBook(store, orderId);
    if (const kol::Sheet *s = book.sheet(sheetId))
        return *s;
    const kol::ArhBook arh = kol::loadArh(store, orderId);
    if (const kol::Sheet *s = arh.sheet(sheetId))
        return *s;
    const kol::WoodBook wood = kol::loadWood(store, orderId);
    if (const kol::Sheet *s = wood.sheet(sheetId))
        return *s;
    const kol::SteelBook steel = kol::loadSteel(store, orderId);
    if (const kol::Sheet *s = steel.sheet(sheetId))
        return *s;
    const vik::Book vikBook = vik::load(store, orderId);
    if (const kol::Sheet *s = vikBook.sheet(sheetId))
        return *s;
    return std::nullopt;
}

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

QString OrdersModel::quantitiesSheetImage(const QString &orderId, const QString &sheetId, bool thumb,
                                          int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return QString();
    const OrderStore *s = store();
    const std::optional<kol::Sheet> sheet = findQuantitySheet(s, orderId, sheetId);
    if (!sheet)
        return QString();

    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/kol");
    if (!QDir().mkpath(folder)) {
        qCWarning(lcModels, "The sheet picture folder %s cannot be made.", qPrintable(folder));
        return QString();
    }
    // Names are hex digits only, whatever the ids and the file text hold: the
    // sheet's own part, and one that also covers the input file's size and
    // time, so that a PDF replaced under the same name gets a new picture.
    const QString own = sheetHash({orderId, sheet->id, sheet->file}, 24);
    const QString tail = QStringLiteral("-p%1%2%3.png")
                             .arg(sheet->page)
                             .arg(thumb ? QStringLiteral("-t") : QString())
                             .arg(sheet->rotation != 0 ? QStringLiteral("-r%1").arg(sheet->rotation)
                                                       : QString());

    const QJsonObject input = s->findInput(orderId, sheet->file);
    const QString pdfPath = input.isEmpty() ? QString()
                                            : s->orderDir(orderId) + QLatin1Char('/')
                                                  + input.value(QLatin1String("file")).toString();
    const QFileInfo pdfInfo(pdfPath);
    if (pdfPath.isEmpty() || !pdfInfo.isFile()) {
        // The input is gone: a picture made of it before still shows the sheet.
        QFileInfoList cached =
            QDir(folder).entryInfoList({own + QStringLiteral("-*") + tail}, QDir::Files, QDir::Time);
        return cached.isEmpty() ? QString() : fileUrl(cached.first().absoluteFilePath());
    }
    const QString stamp = sheetHash({orderId, sheet->id, sheet->file, QString::number(pdfInfo.size()),
                                     QString::number(pdfInfo.lastModified().toMSecsSinceEpoch())},
                                    16);
    const QString path = folder + QLatin1Char('/') + own + QLatin1Char('-') + stamp + tail;
    if (QFileInfo::exists(path))
        return fileUrl(path);

    kol::PdfDocument pdf;
    if (!pdf.open(pdfPath, nullptr))
        return QString();
    const int index = sheet->page - 1;
    const kol::PageInfo page = pdf.pageInfo(index);
    if (page.page < 0 || page.size.width() <= 0 || page.size.height() <= 0)
        return QString();
    const int side = thumb ? kThumbSide : kFullSide;
    const double longer = std::max(page.size.width(), page.size.height());
    QImage picture = pdf.render(index, QRectF(), side / longer, side);
    if (picture.isNull())
        return QString();
    if (sheet->rotation != 0)
        picture = picture.transformed(QTransform().rotate(sheet->rotation), Qt::FastTransformation);

    QByteArray png;
    QBuffer buffer(&png);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")
        || !writeFileViaTemp(path, png, &error)) {
        qCWarning(lcModels, "The sheet picture %s was not saved: %s", qPrintable(path),
                  qPrintable(error));
        return QString();
    }
    return fileUrl(path);
}

QImage OrdersModel::inputPageImage(const OrderStore *store, const QString &orderId,
                                   const akt::Attachment &attachment, unsigned maxSide)
{
    if (!store || maxSide == 0)
        return QImage();
    const QJsonObject input = store->findInput(orderId, attachment.file);
    if (input.isEmpty() || input.value(QLatin1String("format")).toString() != u"pdf")
        return QImage();
    kol::PdfDocument pdf;
    if (!pdf.open(store->orderDir(orderId) + QLatin1Char('/') + input.value(QLatin1String("file")).toString(),
                  nullptr))
        return QImage();
    const int index = attachment.page - 1;
    const kol::PageInfo page = pdf.pageInfo(index);
    if (page.page < 0 || page.size.width() <= 0 || page.size.height() <= 0)
        return QImage();
    const QRectF &region = attachment.region;
    const QSizeF basis = std::min(region.width(), region.height()) <= 0 ? page.size : region.size();
    const int side = int(std::min<unsigned>(maxSide, 1u << 30));
    return pdf.render(index, region, side / std::max(basis.width(), basis.height()), side);
}
