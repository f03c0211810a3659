// The detail, sketch and as-built drawings of an order: the drawings view
// with pictures of the sheets, kept as PNG files in the per-user cache folder
// "chertezh", the order hub's summary, and the drawing's PDF or detail file.
#include "models/exporters.h"
#include "models/ordersmodel.h"

#include "core/fileio.h"
#include "domains/det/detailfile.h"
#include "domains/det/drawing.h"
#include "domains/det/drawingtools.h"
#include "domains/det/executive.h"
#include "domains/det/output.h"
#include "formats/ainotice.h"
#include "models/log.h"
#include "orders/orderstore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The longer side of a drawing's sheet picture on the screen.
constexpr int kDrawingSide = 2600;
// Counted without the extension, which suggestedDrawingName appends after the cut, so the cut
// cannot remove it.
constexpr int kDrawingNameLength = 80;

// A short digest of what the picture shows: the stored text and, for an
// as-built drawing, the size and time of its project PDF. A drawing deleted
// and written anew starts at version 1 again, so the version alone would
// bring back the old picture.
QString drawingDigest(const OrderStore *store, const QString &orderId, const det::StoredDrawing &d)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(store->document(orderId, d.id).toUtf8());
    if (d.document.kind == u"екзекутив") {
        const QJsonObject input = store->findInput(orderId, d.document.underlayFile);
        const QFileInfo file(store->orderDir(orderId) + QLatin1Char('/')
                             + input.value(QLatin1String("file")).toString());
        // The zero bytes keep the text, the size and the time apart: without them size 12 with
        // time 34 would feed the same bytes as size 123 with time 4. The explicit length 1 is
        // needed, since a view made from the bare literal would end at the zero and be empty.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(QByteArray::number(file.size()));
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
    }
    // Ten hex digits are 40 bits of the hash, used to tell cached file names apart and to keep
    // them short.
    return QString::fromLatin1(hash.result().toHex().left(10));
}

// Written whole through a temporary file, so that a failed save leaves no
// file that a later call would take for the picture.
bool saveDrawingPicture(const QImage &picture, const QString &path)
{
    // The steps stop at the first failure. If opening or encoding fails, commit is not reached and
    // QSaveFile drops its temporary file when it is destroyed; the target path changes only on
    // commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        qCWarning(lcModels, "The drawing picture %s was not saved: %s", qPrintable(path),
                  qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// Errors come before warnings, each in the order the drawing holds them, with "sev" telling the
// two apart.
QVariantList drawingIssues(const det::StoredDrawing &d)
{
    QVariantList out;
    for (const QString &e : d.errors)
        out << QVariantMap{{QStringLiteral("sev"), QStringLiteral("error")}, {QStringLiteral("text"), e}};
    for (const QString &w : d.warnings)
        out << QVariantMap{{QStringLiteral("sev"), QStringLiteral("warn")}, {QStringLiteral("text"), w}};
    return out;
}

// The machine-made notice as a text shape at the top left of the sheet.
det::Shape noticeShape(const det::Document &document)
{
    det::Shape s;
    s.kind = det::Shape::Text;
    s.text = ainotice::text();
    // A framed sheet moves the notice right, to x 22 instead of 5, at the same height.
    s.points = {QPointF(document.frame ? 22 : 5, 3.8)};
    s.size = 2;
    s.bold = true;
    s.stroke = QStringLiteral("#C00000");
    s.align = QStringLiteral("Left");
    s.weight = 0.25;
    s.dash = QStringLiteral("Solid");
    s.fill.clear(); // no fill
    // The notice must sit on a layer the document has: the one called "text" if present, otherwise
    // the first layer. Without layers the id stays empty.
    s.layer = document.hasLayer(QStringLiteral("text"))
                  ? QStringLiteral("text")
                  : (document.layers.isEmpty() ? QString() : document.layers.first().id);
    return s;
}

} // namespace

// Although const, this call can write files: a picture missing from the cache is rendered and
// saved on the spot, so the first call after a drawing changes takes longer than the next ones.
QVariantMap OrdersModel::drawings(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const OrderStore *s = store();
    const QList<det::StoredDrawing> all = det::loadDrawings(s, orderId);
    const QString cacheDir =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/chertezh");
    int errors = 0;
    int warnings = 0;
    QVariantList list;
    for (const det::StoredDrawing &d : all) {
        const det::Document &doc = d.document;
        QStringList scales;
        int shapes = 0;
        for (const det::View &v : doc.views) {
            // Shapes are counted in every view, before the skip below. The scales leave out the
            // paper view and the changes view, and a scale shared by several views is listed once,
            // where it is first met.
            shapes += int(v.shapes.size());
            if (v.paper || v.id == det::changesViewId())
                continue;
            const QString text = QStringLiteral("М 1:%1").arg(det::num(v.scale));
            if (!scales.contains(text))
                scales << text;
        }
        const bool exec = doc.kind == u"екзекутив";
        QString generated;
        // The output's name is shown only if the stored input says this very drawing generated it.
        // An input with the same file name but another origin leaves the text empty.
        if (exec) {
            const QJsonObject made = s->findInput(orderId, det::executiveFileName(doc));
            if (made.value(QLatin1String("generated")).toString() == d.id)
                generated = made.value(QLatin1String("name")).toString();
        }
        const QString sheet =
            exec ? QStringLiteral("%1, стр. %2").arg(doc.underlayFile).arg(doc.underlayPage)
                 : QStringLiteral("%1 · %2 × %3 mm")
                       .arg(doc.sheetFormat == u"Custom" ? QStringLiteral("лист") : doc.sheetFormat,
                            det::num(doc.sheetWidth), det::num(doc.sheetHeight));
        QString image;
        // A drawing with errors gets no picture, and neither does one whose cache folder cannot be
        // made; the entry is still listed, with an empty "image". mkpath also succeeds when the
        // folder already exists.
        if (d.errors.isEmpty() && QDir().mkpath(cacheDir)) {
            // The digest and the version are part of the file name, so a changed drawing leads to
            // a new path and the mere existence of the file is enough to reuse it. Nothing here
            // removes the pictures of earlier versions.
            const QString path = QStringLiteral("%1/%2-%3-%4-v%5.png")
                                     .arg(cacheDir, orderId, d.name, drawingDigest(s, orderId, d))
                                     .arg(d.version);
            bool ready = QFileInfo::exists(path);
            if (!ready) {
                // A null picture or a failed save leaves "image" empty for this call. As no file
                // is left at the path, the next call tries again.
                const QImage picture = det::previewImage(s, orderId, doc, kDrawingSide, QRectF());
                ready = !picture.isNull() && saveDrawingPicture(picture, path);
            }
            if (ready)
                image = QUrl::fromLocalFile(path).toString();
        }
        // The ratio falls back to 1.4 when the sheet has no height, which avoids a division by
        // zero. In "st" errors outrank warnings, so a drawing with both shows as "error".
        list << QVariantMap{{QStringLiteral("id"), d.id},
                            {QStringLiteral("name"), d.name},
                            {QStringLiteral("title"), doc.title},
                            {QStringLiteral("kind"), det::kindWord(doc)},
                            {QStringLiteral("exec"), exec},
                            {QStringLiteral("sheet"), sheet},
                            {QStringLiteral("scales"), scales.join(QStringLiteral(", "))},
                            {QStringLiteral("shapes"), shapes},
                            {QStringLiteral("generated"), generated},
                            {QStringLiteral("image"), image},
                            {QStringLiteral("ratio"), doc.sheetHeight > 0 ? doc.sheetWidth / doc.sheetHeight : 1.4},
                            {QStringLiteral("st"), !d.errors.isEmpty()     ? QStringLiteral("error")
                                                   : !d.warnings.isEmpty() ? QStringLiteral("warn")
                                                                           : QStringLiteral("ok")},
                            {QStringLiteral("issues"), drawingIssues(d)}};
        errors += int(d.errors.size());
        warnings += int(d.warnings.size());
    }
    return {{QStringLiteral("drawings"), list},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), warnings}};
}

// Gives counts and messages without rendering pictures, so it costs less than drawings(). The
// count includes drawings with errors. No drawings gives "exists" false, and an order that is not
// held gives an empty map.
QVariantMap OrdersModel::drawingsSummary(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const QList<det::StoredDrawing> all = det::loadDrawings(store(), orderId);
    if (all.isEmpty())
        return {{QStringLiteral("exists"), false}};
    QStringList errors;
    QStringList warnings;
    for (const det::StoredDrawing &d : all) {
        // Both placeholders are filled in one pass, so a per cent sign followed by a digit in the
        // drawing's name is not taken for a placeholder.
        for (const QString &e : d.errors)
            errors << QStringLiteral("„%1“: %2").arg(d.name, e);
        for (const QString &w : d.warnings)
            warnings << QStringLiteral("„%1“: %2").arg(d.name, w);
    }
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("count"), int(all.size())},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), warnings}};
}

QString OrdersModel::suggestedDrawingName(const QString &orderId, const QString &name, const QString &format) const
{
    // The drawing's title is preferred; a drawing that cannot be loaded or has no title falls back
    // to the name passed in.
    det::StoredDrawing d;
    QString base = name;
    if (det::loadDrawing(store(), orderId, name, &d) && !d.document.title.isEmpty())
        base = d.document.title;
    // Made safe and simplified first, then cut.
    return cleanFileName(base).left(kDrawingNameLength)
           + (format == u"pdf" ? QStringLiteral(".pdf") : QStringLiteral(".detail"));
}

// The sheet as PDF (an as-built drawing: its project page with the changes),
// or the sibling estimator's detail file; both carry the machine-made notice.
QVariantMap ResultExporters::saveDrawing(const QString &orderId, const QUrl &url, const QString &name,
                                         const QString &format)
{
    // Refusals return a map with only "error"; success returns "ok", "path" and "note". The checks
    // run from the order to the drawing to the format, and the file is written last, so a refusal
    // before that step leaves the target untouched.
    const auto refusal = [](const QString &text) { return QVariantMap{{QStringLiteral("error"), text}}; };
    if (!m_store || !m_store->hasOrder(orderId))
        return refusal(QStringLiteral("Няма такава поръчка."));
    det::StoredDrawing d;
    if (!det::loadDrawing(m_store, orderId, name, &d))
        return refusal(QStringLiteral("Няма такъв чертеж."));
    // One error is enough to stop the export, and only the first is named. Warnings do not stop
    // it.
    if (!d.errors.isEmpty())
        return refusal(QStringLiteral("Чертежът е с грешки: %1").arg(d.errors.first()));
    const bool pdf = format == u"pdf";
    const bool exec = d.document.kind == u"екзекутив";
    // Tested before the path is worked out, so an as-built drawing never reaches the detail file
    // branch below.
    if (exec && !pdf)
        return refusal(QStringLiteral("Екзекутивът е PDF — Zamrik няма файл за екзекутив."));
    QString error;
    const QString path = savePath(url, pdf ? QStringLiteral(".pdf") : QStringLiteral(".detail"), &error);
    if (path.isEmpty())
        return refusal(error);

    QByteArray bytes;
    if (pdf && exec) {
        bytes = det::executivePdf(m_store, orderId, d.document, ainotice::text(), &error);
    } else if (pdf) {
        det::RenderOptions options;
        options.forPrint = true;
        options.notice = ainotice::text();
        bytes = det::renderPdf(d.document, options, &error);
    } else {
        // The notice is added to a copy, and only to views on paper, because its position is given
        // in sheet coordinates. The loaded drawing stays as stored and still supplies the note at
        // the end.
        det::Document copy = d.document;
        const det::Shape notice = noticeShape(copy);
        for (det::View &v : copy.views) {
            if (v.paper)
                v.shapes << notice;
        }
        bytes = det::writeDetailFile(copy);
    }
    // Empty bytes are the common sign of failure for the three ways of making the file.
    // writeDetailFile is given no error text to fill, so the general message stands in for it.
    if (bytes.isEmpty())
        return refusal(error.isEmpty() ? QStringLiteral("Файлът не може да се направи.") : error);
    if (!writeFileViaTemp(path, bytes, &error))
        return refusal(QStringLiteral("Файлът не може да се запише: %1").arg(error));
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("note"), det::kindWord(d.document).toLower()}};
}
