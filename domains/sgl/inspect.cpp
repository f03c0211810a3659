#include "domains/sgl/inspect.h"

#include "domains/sgl/check.h"
#include "domains/sgl/layout.h"
#include "formats/pdfdocument.h"
#include "orders/orderstore.h"

#include <QHash>
#include <QJsonObject>

#include <memory>

namespace sgl {

QString clipLabel(int sheetIndex, int clipIndex)
{
    return QStringLiteral("Лист %1, изрезка %2").arg(sheetIndex + 1).arg(clipIndex + 1);
}

namespace {

// The one error of a clip against the order's files; empty when it holds.
QString clipError(const OrderStore &store, const QString &orderId, const Clip &clip, const QString &label,
                  QHash<QString, std::shared_ptr<kol::PdfDocument>> *opened)
{
    const QJsonObject input = store.findInput(orderId, clip.file);
    if (input.isEmpty())
        return QStringLiteral("%1: няма прикачен файл „%2“ (list_drawings показва чертежите; от закачена папка — "
                              "attach_from_folder).")
            .arg(label, clip.file);
    if (input.value(QLatin1String("format")).toString() != QLatin1String("pdf"))
        return QStringLiteral("%1: „%2“ не е PDF — сглобката е от PDF чертежи.").arg(label, clip.file);
    const QString path = store.orderDir(orderId) + QLatin1Char('/') + input.value(QLatin1String("file")).toString();
    std::shared_ptr<kol::PdfDocument> doc = opened->value(path);
    if (!doc) {
        auto fresh = std::make_shared<kol::PdfDocument>();
        QString why;
        if (!fresh->open(path, &why))
            return QStringLiteral("%1: „%2“ не се отваря — %3").arg(label, clip.file, why);
        doc = fresh;
        opened->insert(path, doc);
    }
    const int pages = doc->pageCount();
    if (pages < clip.page)
        return QStringLiteral("%1: „%2“ има %3 страници.").arg(label, clip.file).arg(pages);
    const QSizeF size = doc->pageInfo(clip.page - 1).size;
    const QRectF page(-1, -1, size.width() + 2, size.height() + 2);
    const QRectF &r = clip.region;
    // Compared edge by edge: a region of no size still has to lie on the page.
    if (r.left() < page.left() || r.top() < page.top() || r.right() > page.right() || r.bottom() > page.bottom())
        return QStringLiteral("%1: участъкът (x %2…%3, y %4…%5) излиза от страницата (%6 × %7 pt).")
            .arg(label, num(r.x(), 1), num(r.x() + r.width(), 1), num(r.y(), 1), num(r.y() + r.height(), 1),
                 num(size.width(), 1), num(size.height(), 1));
    return {};
}

} // namespace

Inspection inspect(const OrderStore *store, const QString &orderId, const Montage &montage)
{
    Inspection out;
    out.errors = check(montage);
    if (!store || !out.errors.isEmpty())
        return out;
    {
        QHash<QString, std::shared_ptr<kol::PdfDocument>> opened;
        for (int s = 0; s < montage.sheets.size(); ++s) {
            const QList<Clip> &clips = montage.sheets[s].clips;
            for (int c = 0; c < clips.size(); ++c) {
                const QString error = clipError(*store, orderId, clips[c], clipLabel(s, c), &opened);
                if (!error.isEmpty())
                    out.errors << error;
            }
        }
    }
    if (!out.errors.isEmpty())
        return out;
    for (int s = 0; s < montage.sheets.size(); ++s) {
        const QList<PlacedClip> placed = layoutSheet(nullptr, montage, s);
        for (int c = 0; c < placed.size(); ++c) {
            const double scale = placed[c].scale;
            // A hair of tolerance: a scale computed as exactly 0.3 is readable.
            if (scale < kReadableScale - 1e-9)
                out.warnings << QStringLiteral("Лист %1, изрезка %2 е смалена %3 пъти — дребните надписи няма да "
                                               "се четат. Вземи по-малък участък, по-малко изрезки на листа или "
                                               "лист A3.")
                                    .arg(s + 1)
                                    .arg(c + 1)
                                    .arg(num(1.0 / scale, 1));
        }
    }
    return out;
}

} // namespace sgl
