#include "domains/sgl/inspect.h"

#include "core/bgcount.h"
#include "core/bgnum.h"

#include "domains/sgl/check.h"
#include "domains/sgl/layout.h"
#include "formats/pdfdocument.h"
#include "orders/orderstore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QMutex>

#include <cmath>
#include <memory>

namespace sgl {

QString clipLabel(int sheetIndex, int clipIndex)
{
    return QStringLiteral("Лист %1, изрезка %2").arg(sheetIndex + 1).arg(clipIndex + 1);
}

namespace {

// A coordinate as a refusal says it: an absurd one is named by its bound,
// never written out digit by digit.
QString shownPt(double v)
{
    constexpr double kShown = 1e6;
    if (std::isfinite(v) && std::fabs(v) <= kShown)
        return num(v, 1);
    return v > 0 ? QStringLiteral("над ") + bgnum::fixed(kShown, 0) : QStringLiteral("под −") + bgnum::fixed(kShown, 0);
}

// What the inspection reads of a drawing — whether it opens, its page count
// and the sizes of the pages asked — kept for the life of the program by the
// file's path, size and time, so that the montage list, asked at every
// change of the order, does not read every drawing's pages again.
struct PdfFacts
{
    QString openError; // empty when the file opens
    int pages = 0;
    QHash<int, QSizeF> sizes;
};

QMutex &factsMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, PdfFacts> &factsCache()
{
    static QHash<QString, PdfFacts> cache;
    return cache;
}

QString factsKey(const QString &path)
{
    const QFileInfo info(path);
    return path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The facts of the file, from the cache or read now (the page sizes only of
// `page`, from 1); `opened` keeps the documents one inspection opened.
PdfFacts pdfFacts(const QString &path, int page, QHash<QString, std::shared_ptr<kol::PdfDocument>> *opened)
{
    const QString key = factsKey(path);
    {
        const QMutexLocker lock(&factsMutex());
        const auto it = factsCache().constFind(key);
        if (it != factsCache().constEnd() && (!it->openError.isEmpty() || page > it->pages || it->sizes.contains(page)))
            return *it;
    }
    PdfFacts facts;
    {
        const QMutexLocker lock(&factsMutex());
        facts = factsCache().value(key);
    }
    std::shared_ptr<kol::PdfDocument> doc = opened->value(path);
    if (!doc) {
        auto fresh = std::make_shared<kol::PdfDocument>();
        QString why;
        if (!fresh->open(path, &why)) {
            facts.openError = why.isEmpty() ? QStringLiteral("файлът не се чете") : why;
        } else {
            doc = fresh;
            opened->insert(path, doc);
        }
    }
    if (doc) {
        facts.pages = doc->pageCount();
        if (page >= 1 && page <= facts.pages)
            facts.sizes.insert(page, doc->pageInfo(page - 1).size);
    }
    const QMutexLocker lock(&factsMutex());
    if (factsCache().size() > 512)
        factsCache().clear();
    factsCache().insert(key, facts);
    return facts;
}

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
    const PdfFacts facts = pdfFacts(path, clip.page, opened);
    if (!facts.openError.isEmpty())
        return QStringLiteral("%1: „%2“ не се отваря — %3").arg(label, clip.file, facts.openError);
    const int pages = facts.pages;
    if (pages < clip.page)
        return QStringLiteral("%1: „%2“ има %3.")
            .arg(label, clip.file, bgnum::counted(pages, QStringLiteral("страница"), QStringLiteral("страници")));
    const QSizeF size = facts.sizes.value(clip.page);
    const QRectF page(-1, -1, size.width() + 2, size.height() + 2);
    const QRectF &r = clip.region;
    // Compared edge by edge: a region of no size still has to lie on the page.
    if (r.left() < page.left() || r.top() < page.top() || r.right() > page.right() || r.bottom() > page.bottom())
        return QStringLiteral("%1: участъкът (x %2…%3, y %4…%5) излиза от страницата (%6 × %7 pt).")
            .arg(label, shownPt(r.x()), shownPt(r.x() + r.width()), shownPt(r.y()), shownPt(r.y() + r.height()),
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
