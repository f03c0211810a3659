// The montage PDF: the sheets painted by the layout into an overlay PDF, the
// drawing regions placed under it as vector content by the PDF engine, and
// the clips that would make the file too big rendered as pictures instead,
// one sheet's pictures at a time.
#include "domains/sgl/montage.h"

#include "domains/sgl/inspect.h"
#include "domains/sgl/layout.h"
#include "domains/sgl/log.h"
#include "formats/pdfcompose.h"
#include "formats/pdfdocument.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <numeric>

namespace sgl {

namespace {

// Caps sheetImage: a 100 pt region asked for at 1600 px would need 16 pixels per point, so it is
// rendered at 8, about 800 px long.
constexpr double kMaxPixelsPerPoint = 8.0;
// Pictures of clips: 300 dpi on the printed sheet, capped.
constexpr double kPictureDpi = 300.0;
// Reached once a clip is enlarged 3.36 times, since 300 / 72 × 3.36 = 14.
constexpr double kMaxPicturePixelsPerPoint = 14.0;
constexpr int kMaxPictureSide = 5200;

// One drawing of a build, read and opened once.
struct Source
{
    // Declared before doc, so the bytes are destroyed after the document opened from them.
    QByteArray bytes;
    kol::PdfDocument doc;
    qint64 bytesPerPage = 0;
};

// One clip to place, found by its sheet and clip index. Clips cut from the same drawing share its
// Source.
struct Job
{
    int sheet = 0;
    int clip = 0;
    std::shared_ptr<Source> source;
};

// Job indices smallest drawing page first, ties in the given order.
QList<int> bySize(const QList<qint64> &bytesPerPage)
{
    QList<int> order(bytesPerPage.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that equal sizes keep the clip order and the choice of pictures does not vary
    // between builds.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return bytesPerPage[a] < bytesPerPage[b]; });
    return order;
}

// Lets a failing step set the message and return empty bytes in one statement; a null error is
// allowed.
QByteArray fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return {};
}

// The PDF with its document information (title and creator) set by an
// incremental update, since the engine writes its own name as the creator.
// A file whose last trailer cannot be read is returned unchanged.
QByteArray withInfo(const QByteArray &pdf, const QString &title)
{
    // Searched from the end, since a PDF with incremental updates has several trailers and the
    // last one is current.
    const qsizetype start = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer", start);
    if (start < 0 || trailer < 0)
        return pdf;
    const QString dict = QString::fromLatin1(pdf.mid(trailer, start - trailer));
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression prevRe(QStringLiteral("startxref\\s+(\\d+)"));
    const QRegularExpressionMatch size = sizeRe.match(dict);
    const QRegularExpressionMatch root = rootRe.match(dict);
    // The offset after the last startxref becomes /Prev, which links the new table to the existing
    // one.
    const QRegularExpressionMatch prev = prevRe.match(QString::fromLatin1(pdf.mid(start, 40)));
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return pdf;
    // /Size is one more than the highest object number, so it is the first free one: with /Size 12
    // the new object is 12 and the new /Size is 13.
    const int number = size.captured(1).toInt();
    QByteArray titleHex = "FEFF";
    // Adding 0x10000 forces five hex digits and mid(1) drops the leading 1, so a UTF-16 unit keeps
    // its zeros: "A" is 10041, then 0041. The FEFF in front marks the string as big-endian UTF-16.
    for (const QChar ch : title)
        titleHex += QByteArray::number(ch.unicode() + 0x10000, 16).mid(1).toUpper();
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Both offsets are taken just before their part is appended, so nothing may be inserted ahead
    // of them afterwards.
    const qsizetype objectAt = out.size();
    out += QByteArray::number(number) + " 0 obj\n<< /Title <" + titleHex + "> /Creator (ZM Office) >>\nendobj\n";
    const qsizetype xrefAt = out.size();
    // An xref entry has to be exactly 20 bytes long, hence the space before its newline.
    out += "xref\n" + QByteArray::number(number) + " 1\n"
           + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(number + 1) + " /Root " + root.captured(1).toLatin1()
           + " /Info " + QByteArray::number(number) + " 0 R /Prev " + prev.captured(1).toLatin1()
           + " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace

QList<bool> picturesOverBudget(const QList<qint64> &bytesPerPage, qint64 byteBudget)
{
    QList<bool> picture(bytesPerPage.size(), false);
    qint64 total = 0;
    // Sizes rise, so after the first job that does not fit no later one fits either. With a budget
    // of 10 and sizes 6, 3, 5 the order is 3, 5, 6: the first two total 8, 6 would make 14, and
    // the flags are true, false, false.
    for (int i : bySize(bytesPerPage)) {
        if (total + bytesPerPage[i] <= byteBudget)
            total += bytesPerPage[i];
        else
            picture[i] = true;
    }
    return picture;
}

// Works in four steps: open the drawings, flag the clips that become pictures, paint the overlay,
// then compose the vector clips with it. The job list links the steps. It runs sheet by sheet and
// clip by clip, and asPicture has the same order, so the later loops must walk the clips that way
// too.
QByteArray buildPdf(const OrderStore *store, const QString &orderId, const Montage &montage,
                    const QString &note, QString *error, QList<QList<QRectF>> *placed, int *pictures,
                    qint64 byteBudget)
{
    // Errors of the check end the build before the loop below opens a drawing; the first one is
    // reported.
    const Inspection inspection = inspect(store, orderId, montage);
    if (!inspection.errors.isEmpty())
        return fail(error, inspection.errors.first());
    if (!store)
        return fail(error, QStringLiteral("Чатът не е към поръчка."));

    // Every drawing once, whatever the number of clips cut from it.
    QHash<QString, std::shared_ptr<Source>> sources;
    QList<Job> jobs;
    for (int s = 0; s < montage.sheets.size(); ++s) {
        const QList<Clip> &clips = montage.sheets[s].clips;
        for (int c = 0; c < clips.size(); ++c) {
            const Clip &clip = clips[c];
            const QJsonObject input = store->findInput(orderId, clip.file);
            const QString path =
                store->orderDir(orderId) + QLatin1Char('/') + input.value(QLatin1String("file")).toString();
            // Keyed by path, so clips that name the same drawing share one open document.
            std::shared_ptr<Source> source = sources.value(path);
            if (!source) {
                source = std::make_shared<Source>();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return fail(error, QStringLiteral("„%1“ не се чете.").arg(clip.file));
                source->bytes = file.readAll();
                QString why;
                if (!source->doc.openData(source->bytes, &why))
                    return fail(error, QStringLiteral("„%1“ не се отваря — %2").arg(clip.file, why));
                // An average: a 12 MB file of 4 pages counts 3 MB for a clip cut from it,
                // whichever page that is. The max avoids dividing by zero.
                source->bytesPerPage = source->bytes.size() / std::max(1, source->doc.pageCount());
                sources.insert(path, source);
            }
            jobs.append({s, c, source});
        }
    }

    QList<qint64> sizes;
    // One entry per job, so two clips of the same drawing count twice against the budget.
    for (const Job &job : std::as_const(jobs))
        sizes << job.source->bytesPerPage;
    const QList<bool> asPicture = picturesOverBudget(sizes, byteBudget);
    const int pictureCount = int(std::count(asPicture.begin(), asPicture.end(), true));

    if (pictures)
        *pictures = pictureCount;

    // A clip over the budget at 300 dpi on the printed sheet, turned as on the sheet.
    const auto picture = [&](int index, const PlacedClip &placed) {
        const Job &job = jobs[index];
        const Clip &clip = montage.sheets[job.sheet].clips[job.clip];
        // 300 dpi is 4.17 pixels per sheet point; times the clip's scale it becomes pixels per
        // drawing point. A clip shown at half size needs 2.08.
        const double scale = std::min(placed.scale * kPictureDpi / 72.0, kMaxPicturePixelsPerPoint);
        QImage image = job.source->doc.render(clip.page - 1, clip.region, scale, kMaxPictureSide);
        // The region is rendered as it lies on the page, so the turn is applied to the pixels;
        // quarter turns need no smoothing.
        if (!image.isNull() && clip.rotate != 0)
            image = image.transformed(QTransform().rotate(clip.rotate), Qt::FastTransformation);
        return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
    };

    // The sheets' titles, marks and legends, one page per sheet.
    QByteArray overlay;
    QList<QList<PlacedClip>> laid;
    {
        // The block makes sure that painter, writer and buffer are finished before overlay is
        // used.
        QBuffer buffer(&overlay);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // 720 units per inch are 10 per point. The painter's scale of 10 below therefore lets the
        // layout work in points.
        writer.setResolution(720);
        writer.setTitle(montage.title);
        writer.setCreator(QStringLiteral("ZM Office"));
        const QSizeF size = montage.sheetSize();
        // The page size is given upright and the orientation turns it, hence the shorter side
        // first. ExactMatch stops a near standard size from replacing the given one.
        const QPageSize pageSize(QSizeF(std::min(size.width(), size.height()), std::max(size.width(), size.height())),
                                 QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(pageSize, montage.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(error, QStringLiteral("PDF файлът не може да се създаде."));
        painter.scale(10, 10);
        int first = 0; // the sheet's first job
        for (int s = 0; s < montage.sheets.size(); ++s) {
            // Only one sheet's pictures are held at a time: a montage of many
            // pictures would otherwise hold them all until the end.
            ClipPictures sheetPictures;
            const int clips = int(montage.sheets[s].clips.size());
            if (std::any_of(asPicture.begin() + first, asPicture.begin() + first + clips, [](bool b) { return b; })) {
                // This pass without a painter yields the clips' scales, which the pictures need
                // before the sheet itself can be painted.
                const QList<PlacedClip> measured = layoutSheet(nullptr, montage, s, note);
                for (int c = 0; c < clips; ++c) {
                    if (!asPicture[first + c])
                        continue;
                    const QImage image = picture(first + c, measured[c]);
                    if (image.isNull())
                        return fail(error, QStringLiteral("Лист %1, изрезка %2 не може да се изобрази.").arg(s + 1).arg(c + 1));
                    sheetPictures.insert({s, c}, image);
                }
            }
            // The writer starts with a page open, so the first sheet must not add another.
            if (s > 0)
                writer.newPage();
            laid << layoutSheet(&painter, montage, s, note, sheetPictures);
            first += clips;
        }
        painter.end();
    }

    QList<kol::ComposedSheet> sheets;
    // Advanced in the inner loop's header, so that the continue for pictures keeps it in step with
    // jobs and asPicture.
    int job = 0;
    for (int s = 0; s < montage.sheets.size(); ++s) {
        kol::ComposedSheet sheet;
        sheet.size = montage.sheetSize();
        QList<QRectF> rects;
        const QList<Clip> &clips = montage.sheets[s].clips;
        for (int c = 0; c < clips.size(); ++c, ++job) {
            const PlacedClip &p = laid[s][c];
            // Recorded for picture clips as well, so that rectangle c belongs to clip c.
            rects << p.target;
            if (asPicture[job])
                continue;
            sheet.clips.append({jobs[job].source->bytes, clips[c].page - 1, p.toSheet, p.target});
        }
        sheets << sheet;
        if (placed)
            placed->append(rects);
    }

    QString why;
    const QByteArray pdf = kol::composeSheets(sheets, overlay, &why);
    if (pdf.isEmpty()) {
        qCWarning(lcSgl) << "montage not composed:" << why;
        return fail(error, why);
    }
    // Comes last, because the update stores byte offsets into the finished file.
    return withInfo(pdf, montage.title);
}

QImage sheetImage(const QByteArray &pdf, int page, int sizePx, const QRectF &region)
{
    kol::PdfDocument doc;
    if (pdf.isEmpty() || sizePx <= 0 || !doc.openData(pdf, nullptr))
        return {};
    if (page < 0 || page >= doc.pageCount())
        return {};
    const kol::PageInfo info = doc.pageInfo(page);
    const QRectF whole(QPointF(0, 0), info.size);
    const QRectF cut = region.isEmpty() ? whole : region.normalized().intersected(whole);
    // Written as "not greater than zero" so that a NaN size is refused too.
    if (!(cut.width() > 0) || !(cut.height() > 0))
        return {};
    const double scale = std::min(sizePx / std::max(cut.width(), cut.height()), kMaxPixelsPerPoint);
    return doc.render(page, cut, scale, sizePx);
}

} // namespace sgl
