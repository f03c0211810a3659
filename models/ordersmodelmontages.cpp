// The montages of an order: their list with the check's notes, the pictures
// of their sheets, kept as PNG files in the per-user cache folder "sglobka",
// and the file name the save dialog offers.
#include "models/ordersmodel.h"

#include "core/safepath.h"
#include "domains/sgl/document.h"
#include "domains/sgl/inspect.h"
#include "domains/sgl/montage.h"
#include "formats/ainotice.h"
#include "models/log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The longer side of a sheet's picture.
constexpr int kSheetSide = 3000;

QVariantList montageIssueMaps(const QStringList &errors, const QStringList &warnings)
{
    QVariantList out;
    for (const QString &e : errors)
        out << QVariantMap{{QStringLiteral("sev"), QStringLiteral("error")}, {QStringLiteral("text"), e}};
    for (const QString &w : warnings)
        out << QVariantMap{{QStringLiteral("sev"), QStringLiteral("warn")}, {QStringLiteral("text"), w}};
    return out;
}

// A PNG whose closing IEND chunk is missing (a write cut short) is taken as
// none, as is one whose header does not read.
bool wholePng(const QString &path)
{
    static const QByteArray end("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8 + end.size() || file.read(8) != "\x89PNG\r\n\x1a\n"
        || !file.seek(file.size() - end.size()) || file.read(end.size()) != end)
        return false;
    return true;
}

bool saveSheetPicture(const QImage &picture, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        qCWarning(lcModels, "The sheet picture %s was not saved: %s", qPrintable(path),
                  qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// A short hex digest of the drawings the montage clips: each attached file's
// name, size and time, so that a drawing replaced under the same montage
// version gets pictures of its own.
QString drawingsDigest(const OrderStore &store, const QString &orderId, const sgl::Montage &montage)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QSet<QString> seen;
    const QString dir = store.orderDir(orderId) + QLatin1Char('/');
    for (const sgl::Sheet &sheet : montage.sheets) {
        for (const sgl::Clip &clip : sheet.clips) {
            if (seen.contains(clip.file))
                continue;
            seen.insert(clip.file);
            const QString file = store.findInput(orderId, clip.file).value(QLatin1String("file")).toString();
            const QFileInfo info(dir + file);
            const QStringList parts{clip.file, QString::number(info.size()),
                                    QString::number(info.lastModified().toMSecsSinceEpoch())};
            for (const QString &p : parts) {
                hash.addData(p.toUtf8());
                hash.addData(QByteArrayView("\0", 1));
            }
        }
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
}

} // namespace

QVariantMap OrdersModel::montages(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    QVariantList list;
    const QList<sgl::Stored> all = sgl::loadAll(m_store.get(), orderId);
    for (const sgl::Stored &s : all) {
        QStringList errors = s.problems;
        QStringList warnings;
        // The drawings are looked at only for a montage whose text is sound.
        if (errors.isEmpty()) {
            const sgl::Inspection inspection = sgl::inspect(m_store.get(), orderId, s.montage);
            errors = inspection.errors;
            warnings = inspection.warnings;
        }
        QVariantList sheets;
        for (const sgl::Sheet &sheet : s.montage.sheets)
            sheets << QVariantMap{{QStringLiteral("title"), sheet.title},
                                  {QStringLiteral("clips"), int(sheet.clips.size())}};
        const QSizeF size = s.montage.sheetSize();
        const QString st = !errors.isEmpty()     ? QStringLiteral("error")
                           : !warnings.isEmpty() ? QStringLiteral("warn")
                                                 : QStringLiteral("ok");
        list << QVariantMap{
            {QStringLiteral("id"), s.id},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("title"), s.montage.title},
            {QStringLiteral("question"), s.montage.question},
            {QStringLiteral("answer"), s.montage.answer},
            {QStringLiteral("format"),
             s.montage.format + (s.montage.landscape ? QStringLiteral(" легнал") : QStringLiteral(" изправен"))},
            {QStringLiteral("ratio"), size.height() > 0 ? size.width() / size.height() : 1.41},
            {QStringLiteral("sheets"), sheets},
            {QStringLiteral("clips"), s.montage.clipCount()},
            {QStringLiteral("marks"), s.montage.markCount()},
            {QStringLiteral("version"), s.version},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), warnings},
            {QStringLiteral("issues"), montageIssueMaps(errors, warnings)},
            {QStringLiteral("st"), st}};
    }
    return {{QStringLiteral("exists"), !list.isEmpty()}, {QStringLiteral("list"), list}};
}

// A sheet is rendered once per montage version and state of its drawings:
// the name holds the order, the montage, its version and the sheet, then a
// digest of the drawings' sizes and times. A cached sheet costs a look at
// the drawings' entries and at the ends of the cached files.
QVariantList OrdersModel::montageSheets(const QString &orderId, const QString &name, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    sgl::Stored stored;
    if (!sgl::loadOne(m_store.get(), orderId, name, &stored) || !stored.problems.isEmpty())
        return {};
    // Only checked names become part of the cache files' names.
    if (!sgl::validName(stored.name) || !safepath::isSafeRelative(orderId, 0))
        return {};
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/sglobka");
    if (!QDir().mkpath(folder)) {
        qCWarning(lcModels, "The sheet picture folder %s cannot be made.", qPrintable(folder));
        return {};
    }
    const QList<sgl::Sheet> &sheets = stored.montage.sheets;
    if (sheets.isEmpty())
        return {};

    const QString digest = drawingsDigest(*m_store, orderId, stored.montage);
    QStringList paths;
    bool cached = true;
    for (int i = 0; i < sheets.size(); ++i) {
        const QString fileName = orderId + QLatin1Char('-') + stored.name + QStringLiteral("-v")
                                 + QString::number(stored.version) + QLatin1Char('-') + QString::number(i + 1)
                                 + QLatin1Char('-') + digest + QStringLiteral(".png");
        const QString path = safepath::join(folder, fileName, nullptr, 0);
        if (path.isEmpty())
            return {};
        paths << path;
        cached = cached && wholePng(path);
    }

    if (!cached) {
        QString error;
        const QByteArray pdf = sgl::buildPdf(m_store.get(), orderId, stored.montage, ainotice::text(), &error,
                                             nullptr, nullptr, sgl::kPdfBudget);
        if (pdf.isEmpty()) {
            qCWarning(lcModels, "The montage %s was not built: %s", qPrintable(stored.id), qPrintable(error));
            return {};
        }
        for (int i = 0; i < sheets.size(); ++i) {
            const QImage picture = sgl::sheetImage(pdf, i, kSheetSide, QRectF());
            if (picture.isNull() || !saveSheetPicture(picture, paths.at(i)))
                return {};
        }
    }

    QVariantList out;
    for (int i = 0; i < sheets.size(); ++i)
        out << QVariantMap{{QStringLiteral("title"), sheets.at(i).title},
                           {QStringLiteral("image"), QUrl::fromLocalFile(paths.at(i)).toString()}};
    return out;
}

QString OrdersModel::suggestedMontageName(const QString &orderId, const QString &name) const
{
    sgl::Stored stored;
    QString base = name;
    if (sgl::loadOne(store(), orderId, name, &stored) && !stored.montage.title.isEmpty())
        base = stored.montage.title;
    return cleanFileName(QStringLiteral("Сглобка – %1").arg(base.left(80))) + QStringLiteral(".pdf");
}
