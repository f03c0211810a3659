/*
 * Holds one PDF open in the engine and answers for its page geometry, pictures and scan
 * resolution. open reads a file and hands its bytes to openData, which replaces the previous
 * document and keeps the bytes for as long as the engine reads from them. Pages are reached
 * through loadPage or loadShownPage, which consult a remembered trial verdict before loading
 * anything in this process; pageInfo, render and scanScale build on the first. Engine calls run
 * under one recursive mutex, as these methods call each other while holding it. Results are cached
 * by page number until close.
 */
#include "formats/pdfdocument.h"
#include "formats/pdfengine_p.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kol {
using namespace pdfdetail;
namespace {

// Pictures never exceed this many pixels, whatever the caller's cap.
constexpr double kMaxPixels = 64.0 * 1000 * 1000;

int rnd(double v)
{
    return static_cast<int>(std::lround(v)); // halves away from zero
}

// Summed area of the images in square points, with the area of the largest and its pixels per
// point.
struct ScanTotals
{
    double area = 0;
    double largest = 0;
    double scale = 0;
};

void addImage(fpdf::PageObject obj, const Affine &parent, ScanTotals &t)
{
    unsigned pw = 0, ph = 0;
    if (!api().FPDFImageObj_GetImagePixelSize(obj, &pw, &ph) || pw == 0 || ph == 0)
        return;
    const Affine m = combine(objectMatrix(obj), parent);
    const double w = std::hypot(m.a, m.b);
    const double h = std::hypot(m.c, m.d);
    if (!(w > 0) || !(h > 0))
        return;
    // Overlapping images each count in full.
    t.area += w * h;
    if (w * h > t.largest) {
        t.largest = w * h;
        t.scale = std::min(pw / w, ph / h);
    }
}

// Images inside forms need the matrices of all enclosing forms to get their size on the page, so
// the combined matrix is passed down.
void walkImages(fpdf::PageObject obj, const Affine &parent, int depth, ScanTotals &t)
{
    const int type = api().FPDFPageObj_GetType(obj);
    if (type == fpdf::ObjImage) {
        addImage(obj, parent, t);
    } else if (type == fpdf::ObjForm && depth <= kMaxFormDepth) {
        const Affine m = combine(objectMatrix(obj), parent);
        const int n = api().FPDFFormObj_CountObjects(obj);
        for (int i = 0; i < n; ++i)
            walkImages(api().FPDFFormObj_GetObject(obj, static_cast<unsigned long>(i)), m,
                       depth + 1, t);
    }
}

// The rendered rectangle in model coordinates; empty when nothing is on the page.
QRectF renderRect(const PageInfo &info, const QRectF &region)
{
    const QRectF page(QPointF(0, 0), info.size);
    // A region without positive width and height means the whole page, while one lying wholly off
    // the page gives an empty rectangle, for which render returns a null image.
    if (region.width() > 0 && region.height() > 0)
        return region.intersected(page);
    return page;
}

// Lowers the scale, never raises it, first for the longer side and then for the pixel count. At
// 842 by 595 pt, scale 4 and maxPx 2000, the longer side would be 3368, so the scale drops to
// about 2.375. A 10000 by 10000 picture is scaled by sqrt(0.64) = 0.8 to 8000 by 8000.
double cappedScale(const QRectF &rect, double scale, int maxPx)
{
    const double longer = std::max(rect.width(), rect.height());
    if (maxPx >= 1 && longer * scale > maxPx)
        scale = maxPx / longer;
    const double pixels = rect.width() * scale * rect.height() * scale;
    if (pixels > kMaxPixels)
        scale *= std::sqrt(kMaxPixels / pixels);
    // Rounding the sides up may still step over the cap by a few pixels.
    while (double(rnd(rect.width() * scale)) * rnd(rect.height() * scale) > kMaxPixels)
        scale *= 0.9999;
    return scale;
}

} // namespace

// User space has y upward, the model y downward, and rotation decides which corner of the box
// becomes the model's origin: lower left for 90, lower right for 180, upper right for 270, upper
// left otherwise. With a 600 by 800 box at 0,0 and rotation 90, the point (100, 200) becomes (200,
// 100).
QPointF PageBox::toModel(double x, double y) const
{
    switch (rotation) {
    case 90: return {y - y0, x - x0};
    case 180: return {x1 - x, y - y0};
    case 270: return {y1 - y, x1 - x};
    default: return {x - x0, y1 - y};
    }
}

// Exact inverse of toModel, case by case; a change to one needs the same change in the other.
QPointF PageBox::toPdf(const QPointF &p) const
{
    const double mx = p.x(), my = p.y();
    switch (rotation) {
    case 90: return {x0 + my, y0 + mx};
    case 180: return {x1 - mx, y0 + my};
    case 270: return {x1 - my, y1 - mx};
    default: return {x0 + mx, y1 - my};
    }
}

QString pdfEngineReason(unsigned long code)
{
    switch (code) {
    case fpdf::ErrFile: return QStringLiteral("файлът не е намерен или не може да се отвори");
    case fpdf::ErrFormat: return QStringLiteral("файлът не е PDF или е повреден");
    case fpdf::ErrPassword: return QStringLiteral("PDF файлът е защитен с парола");
    case fpdf::ErrSecurity: return QStringLiteral("PDF файлът е със защита, която не се поддържа");
    case fpdf::ErrPage: return QStringLiteral("страницата не може да бъде прочетена");
    default: return QStringLiteral("неизвестна грешка");
    }
}

PdfDocument::~PdfDocument()
{
    close();
}

// A file that cannot be opened returns before openData, so a document already open stays open;
// bytes the engine rejects replace it with nothing.
bool PdfDocument::open(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_openError = fpdf::ErrFile;
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да се отвори.")
                         .arg(QFileInfo(path).fileName());
        return false;
    }
    if (!openData(file.readAll(), error))
        return false;
    // Set last, because openData clears the path.
    m_path = path;
    return true;
}

bool PdfDocument::openData(const QByteArray &bytes, QString *error)
{
    if (!Pdfium::ensureLoaded(error))
        return false;
    QMutexLocker lock(&Pdfium::mutex());
    // The engine reads from m_data's buffer for as long as a handle is open, so the old handles
    // must go before the bytes are replaced.
    close();
    m_data = bytes;
    m_path.clear();
    m_openError = 0;
    // The engine takes the length as an int.
    if (m_data.size() > std::numeric_limits<int>::max()) {
        m_data.clear();
        m_openError = fpdf::ErrFile;
        if (error)
            *error = QStringLiteral("PDF файлът не може да бъде прочетен — %1.")
                         .arg(pdfEngineReason(fpdf::ErrFile));
        return false;
    }
    m_doc = api().FPDF_LoadMemDocument(m_data.constData(), static_cast<int>(m_data.size()),
                                       nullptr);
    if (!m_doc) {
        // Read straight after the failed load, before another engine call can change it.
        const unsigned long code = api().FPDF_GetLastError();
        m_openError = code;
        m_data.clear();
        if (error)
            *error = QStringLiteral("PDF файлът не може да бъде прочетен — %1.")
                         .arg(pdfEngineReason(code));
        return false;
    }
    return true;
}

// Also works when nothing is open. The caches are keyed by page number alone, so keeping them
// would give the next document this one's sizes and verdicts.
void PdfDocument::close()
{
    QMutexLocker lock(&Pdfium::mutex());
    if (m_textDoc)
        api().FPDF_CloseDocument(m_textDoc);
    m_textDoc = nullptr;
    if (m_doc)
        api().FPDF_CloseDocument(m_doc);
    m_doc = nullptr;
    m_pageCache.clear();
    m_scanCache.clear();
    m_pageErrors.clear();
    m_shownErrors.clear();
}

namespace {

// The page's trial, run once per page and trial; its verdict as the page's
// error, empty when the page may be loaded.
QString tryPage(QHash<int, QString> &known, fpdf::Document doc, int page, PageTrial trial)
{
    // Every verdict is remembered, the fine one as an empty string, so a page is forked for at
    // most once per trial kind until close. A check that could not run is kept as an error too.
    auto it = known.constFind(page);
    if (it == known.constEnd()) {
        QString error;
        switch (checkPage(doc, page, trial)) {
        case PageCheck::Fine: break;
        case PageCheck::Unreadable:
            error = QStringLiteral("Страница %1 не може да бъде прочетена.");
            break;
        case PageCheck::BeyondLimits:
            error = QStringLiteral("Страница %1 не може да бъде прочетена — изисква повече памет "
                                   "или време от допустимото (файлът е повреден или злонамерен).");
            break;
        case PageCheck::NotChecked:
            error = QStringLiteral("Страница %1 не може да бъде проверена преди четене.");
            break;
        }
        // arg is skipped for the empty string, which has no %1 to fill.
        it = known.insert(page, error.isEmpty() ? error : error.arg(page + 1));
    }
    return *it;
}

} // namespace

// Null without a document, for a page out of range, or after a failed trial; only the last leaves
// a message for pageError. The caller closes the page.
void *PdfDocument::loadPage(int page) const
{
    QMutexLocker lock(&Pdfium::mutex());
    if (!m_doc || page < 0 || page >= api().FPDF_GetPageCount(m_doc))
        return nullptr;
    return tryPage(m_pageErrors, m_doc, page, PageTrial::AsDrawn).isEmpty()
        ? api().FPDF_LoadPage(m_doc, page)
        : nullptr;
}

void *PdfDocument::loadShownPage(int page) const
{
    QMutexLocker lock(&Pdfium::mutex());
    // The page count comes from m_doc, since m_textDoc may not exist yet; both handles read the
    // same bytes.
    if (!m_doc || page < 0 || page >= api().FPDF_GetPageCount(m_doc))
        return nullptr;
    // The bytes loaded once already, so they load again.
    if (!m_textDoc)
        m_textDoc = api().FPDF_LoadMemDocument(m_data.constData(), static_cast<int>(m_data.size()), nullptr);
    if (!m_textDoc || !tryPage(m_shownErrors, m_textDoc, page, PageTrial::WithAnnotations).isEmpty())
        return nullptr;
    // Flattening alters the page held by m_textDoc only, so pages loaded from m_doc keep their
    // content and boxes.
    return flattenedPage(m_textDoc, page, api().FPDF_LoadPage(m_textDoc, page));
}

QString PdfDocument::pageError(int page) const
{
    QMutexLocker lock(&Pdfium::mutex());
    const QString error = m_pageErrors.value(page);
    return error.isEmpty() ? m_shownErrors.value(page) : error;
}

int PdfDocument::pageCount() const
{
    QMutexLocker lock(&Pdfium::mutex());
    return m_doc ? api().FPDF_GetPageCount(m_doc) : 0;
}

PageInfo PdfDocument::pageInfo(int page) const
{
    QMutexLocker lock(&Pdfium::mutex());
    // Only successful records are cached here; a page that failed its trial is turned away by
    // loadPage without a new trial.
    if (const auto it = m_pageCache.constFind(page); it != m_pageCache.constEnd())
        return *it;
    if (page < 0 || !m_doc)
        return {};
    fpdf::Page p = loadPage(page);
    if (!p)
        return {};
    const double width = api().FPDF_GetPageWidthF(p);
    const double height = api().FPDF_GetPageHeightF(p);
    // The engine counts quarter turns; the second modulo keeps the result in 0..270 even for a
    // negative count.
    const int rotation = ((api().FPDFPage_GetRotation(p) * 90) % 360 + 360) % 360;
    const bool turned = rotation == 90 || rotation == 270;
    PageInfo info;
    info.page = page;
    info.rotation = rotation;
    info.box.rotation = rotation;
    fpdf::RectF r{};
    if (api().FPDF_GetPageBoundingBox(p, &r) && r.right > r.left && r.top > r.bottom) {
        info.box.x0 = r.left, info.box.y0 = r.bottom, info.box.x1 = r.right, info.box.y1 = r.top;
    } else {
        // The engine's width and height are those of the displayed page, so a turned page swaps
        // them back to get the unrotated box. Displayed as 800 by 600 at 90 degrees, the box is
        // 600 by 800, and size below turns it to 800 by 600 again.
        info.box.x1 = turned ? height : width;
        info.box.y1 = turned ? width : height;
    }
    api().FPDF_ClosePage(p);
    const double bw = info.box.x1 - info.box.x0, bh = info.box.y1 - info.box.y0;
    info.size = turned ? QSizeF(bh, bw) : QSizeF(bw, bh);
    m_pageCache.insert(page, info);
    return info;
}

QImage PdfDocument::render(int page, const QRectF &region, double scale, int maxPx) const
{
    QMutexLocker lock(&Pdfium::mutex());
    const PageInfo info = pageInfo(page);
    // Written as !(x > 0) so that NaN is refused along with zero and negatives.
    if (info.page < 0 || !(info.size.width() > 0) || !(info.size.height() > 0) || !(scale > 0))
        return {};
    const QRectF rect = renderRect(info, region);
    if (rect.isEmpty())
        return {};
    scale = cappedScale(rect, scale, maxPx);
    // A very thin region could round to 0 pixels; each side gets at least one.
    const int w = std::max(1, rnd(rect.width() * scale));
    const int h = std::max(1, rnd(rect.height() * scale));
    fpdf::Page p = loadPage(page);
    if (!p)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    // The engine draws straight into the image's own memory, so the image must outlive the bitmap;
    // destroying the bitmap leaves the pixels in place.
    fpdf::Bitmap bitmap = image.isNull() ? nullptr
        : api().FPDFBitmap_CreateEx(w, h, fpdf::BitmapBGRx, image.bits(),
                                    static_cast<int>(image.bytesPerLine()));
    if (!bitmap) {
        api().FPDF_ClosePage(p);
        return {};
    }
    // New image memory is uninitialized and a page need not paint its background, so white goes
    // down first.
    api().FPDFBitmap_FillRect(bitmap, 0, 0, w, h, 0xFFFFFFFFul);
    // The whole page is laid out at the chosen scale and shifted so that the region's corner lands
    // on pixel 0: a region starting at x = 100 with scale 2 is drawn from -200. What falls outside
    // the bitmap is clipped.
    api().FPDF_RenderPageBitmap(bitmap, p, -rnd(rect.x() * scale), -rnd(rect.y() * scale),
                                rnd(scale * info.size.width()), rnd(scale * info.size.height()),
                                0, fpdf::RenderAnnotations);
    api().FPDFBitmap_Destroy(bitmap);
    api().FPDF_ClosePage(p);
    // Pixels per point to dots per metre, at 72 points to 0.0254 m; scale 1 gives 2835.
    const int dpm = rnd(scale * 72 / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

double PdfDocument::scanScale(int page) const
{
    QMutexLocker lock(&Pdfium::mutex());
    if (const auto it = m_scanCache.constFind(page); it != m_scanCache.constEnd())
        return *it;
    double result = 0;
    const PageInfo info = pageInfo(page);
    fpdf::Page p = info.page >= 0 ? loadPage(page) : nullptr;
    if (p) {
        ScanTotals totals;
        const int n = api().FPDFPage_CountObjects(p);
        for (int i = 0; i < n; ++i)
            walkImages(api().FPDFPage_GetObject(p, i), Affine{}, 0, totals);
        api().FPDF_ClosePage(p);
        // The images must add up to at least 60% of the page's area; the scale is then that of the
        // largest one. A 595 by 842 page needs about 300,600 square points.
        if (totals.area >= 0.6 * info.size.width() * info.size.height())
            result = totals.scale;
    }
    // Zero is cached as well, so pages that are no scan, or cannot be read, are not walked again.
    m_scanCache.insert(page, result);
    return result;
}

} // namespace kol
