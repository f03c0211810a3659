/*
 * Turns a tool's JSON input into an opened PDF page and a region on it, and supplies the matching
 * schema fragments, labels and PNG bytes. openDrawingPage is the full route: it checks the order,
 * loads the four books, then lets resolveDrawingPage find the sheet or file, open the document
 * through the shared cache and check the page number. readRegion comes after that, since it clips
 * to the page size stored in the DrawingPage. Failures are returned as a message in the error
 * string.
 */
#include "domains/kol/drawingpages.h"
#include "core/bgcount.h"

#include "core/safepath.h"

#include "domains/kol/documents.h"
#include "domains/kol/drawingcache.h"
#include "domains/kol/num.h"
#include "orders/orderstore.h"

#include <QBuffer>

namespace kol {

namespace {

QJsonObject property(const char *type, const char *description)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                       {QStringLiteral("description"), QString::fromUtf8(description)}};
}

// The sheet named by the input, or the calibrated sheet of the page.
bool applySheet(const QString &sheetText, const QList<Sheet> &sheets, QString *file,
                DrawingPage *page, QString *error)
{
    // Ids are compared without regard to case, and the first match wins. The sheet replaces both
    // the file and the page number, so these are ignored when the input also names a sheet.
    for (const Sheet &s : sheets) {
        if (s.id.compare(sheetText, Qt::CaseInsensitive) == 0) {
            *file = s.file;
            page->page = s.page;
            page->sheet = s.id;
            page->mpp = s.mpp;
            page->title = s.drawing;
            return true;
        }
    }
    *error = QStringLiteral("Няма лист „%1“. Листовете се създават с calibrate_sheet; "
                            "преди това ползвай file и page.")
                 .arg(sheetText);
    return false;
}

// Gives a page named by file and number the scale and title of its calibrated sheet. It compares
// display names, so page->name must be set before the call.
void matchCalibratedSheet(const QList<Sheet> &sheets, DrawingPage *page)
{
    for (const Sheet &s : sheets) {
        // The loop does not stop at a match, so the last calibrated sheet of the page decides.
        // Sheets without a positive scale are passed over.
        if (s.file == page->name && s.page == page->page && s.mpp > 0) {
            page->sheet = s.id;
            page->mpp = s.mpp;
            page->title = s.drawing;
        }
    }
}

} // namespace

bool hasOrder(const ToolContext &context)
{
    // The store pointer is tested before it is used; this check is what lets the later steps
    // dereference it.
    return context.store && context.store->orderIds().contains(context.orderId);
}

QString noOrderMessage()
{
    return QStringLiteral("Чатът не е към поръчка.");
}

OrderBooks loadOrderBooks(const ToolContext &context)
{
    OrderBooks b;
    b.book = loadBook(context.store, context.orderId);
    b.arh = loadArh(context.store, context.orderId);
    b.wood = loadWood(context.store, context.orderId);
    b.steel = loadSteel(context.store, context.orderId);
    // The order matters for lookups: for a repeated id applySheet takes the earliest book's sheet,
    // while matchCalibratedSheet takes the latest book's sheet for a shared page.
    b.sheets << b.book.sheets << b.arh.sheets << b.wood.sheets << b.steel.sheets;
    return b;
}

// Expects a context that passed hasOrder, since the store is used without a null check. On failure
// the page may be partly filled, so its fields are usable only after true is returned.
bool resolveDrawingPage(const QJsonObject &input, const ToolContext &context,
                        const QList<Sheet> &sheets, DrawingPage *page, QString *error)
{
    const QString sheetText = input.value(QStringLiteral("sheet")).toString().trimmed();
    QString file = input.value(QStringLiteral("file")).toString().trimmed();
    // The number is only read here; its range can be checked once the document is open and its
    // page count known.
    page->page = input.value(QStringLiteral("page")).toInt(1);
    if (!sheetText.isEmpty() && !applySheet(sheetText, sheets, &file, page, error))
        return false;
    if (file.isEmpty()) {
        *error = QStringLiteral("Посочи sheet (Л1…) или file и page.");
        return false;
    }
    const QJsonObject in = context.store->findInput(context.orderId, file);
    if (in.isEmpty()) {
        *error = QStringLiteral("Няма прикачен файл „%1“ (list_drawings показва чертежите).")
                     .arg(file);
        return false;
    }
    page->name = in.value(QStringLiteral("name")).toString();
    if (in.value(QStringLiteral("format")).toString() != QLatin1String("pdf")) {
        *error = QStringLiteral("„%1“ не е PDF — чертежите трябва да са PDF.").arg(page->name);
        return false;
    }
    // The stored copy's path comes from the order record: it must stay inside
    // the order's folder.
    page->path = safepath::join(context.store->orderDir(context.orderId),
                                in.value(QStringLiteral("file")).toString(), error);
    if (page->path.isEmpty())
        return false;
    // A sheet named in the input already brought its own scale and must not be replaced by another
    // sheet of the same page.
    if (page->sheet.isEmpty())
        matchCalibratedSheet(sheets, page);
    // The shared pointer kept in the page holds the document alive even if the cache drops it
    // while the tool is still working.
    page->doc = openCachedPdf(page->path, error);
    if (!page->doc)
        return false;
    const int count = page->doc->pageCount();
    // A document without pages fails here for every number, so the index below is in range.
    if (page->page < 1 || page->page > count) {
        *error = QStringLiteral("„%1“ има %2.").arg(page->name, bgnum::counted(count, QStringLiteral("страница"), QStringLiteral("страници")));
        return false;
    }
    // Page numbers count from 1 in inputs and sheets but from 0 in pageInfo.
    page->box = page->doc->pageInfo(page->page - 1);
    return true;
}

bool openDrawingPage(const QJsonObject &input, const ToolContext &context, OrderBooks *books,
                     DrawingPage *page, QString *error)
{
    if (!hasOrder(context)) {
        *error = noOrderMessage();
        return false;
    }
    *books = loadOrderBooks(context);
    // The books are already filled at this point, even when the page then fails to resolve.
    return resolveDrawingPage(input, context, books->sheets, page, error);
}

QRectF readRegion(const QJsonObject &input, const DrawingPage &page, bool required,
                  QString *error)
{
    const QRectF whole(QPointF(0, 0), page.box.size);
    // The region counts as unnamed only when both x and width are absent. With x alone the width
    // reads as 0, and the call ends in the error below.
    if (!input.contains(QStringLiteral("x")) && !input.contains(QStringLiteral("width"))) {
        if (!required)
            return whole;
        *error = QStringLiteral("Посочи участъка: x, y, width, height (pt).");
        return QRectF();
    }
    const QRectF asked(input.value(QStringLiteral("x")).toDouble(),
                       input.value(QStringLiteral("y")).toDouble(),
                       input.value(QStringLiteral("width")).toDouble(),
                       input.value(QStringLiteral("height")).toDouble());
    // Negative sizes are turned round first: x 300 with width -100 means 200 to 300. Clipping
    // follows, so x 500 with width 200 on a page 595 pt wide leaves 500 to 595.
    const QRectF region = asked.normalized().intersected(whole);
    // A named region outside the page is an error even when the region is optional; it does not
    // fall back to the whole page.
    if (region.width() > 0 && region.height() > 0)
        return region;
    *error = QStringLiteral("Участъкът е извън страницата (%1 × %2 pt).")
                 .arg(num(whole.width(), 1), num(whole.height(), 1));
    return region;
}

QJsonObject addPageProperties()
{
    QJsonObject page = property("integer", "Страница от 1 (по подразбиране 1)");
    page.insert(QStringLiteral("minimum"), 1);
    return QJsonObject{
        {QStringLiteral("sheet"), property("string", "Калибриран лист (Л1…); или file + page")},
        {QStringLiteral("file"), property("string", "Името на прикачения PDF")},
        {QStringLiteral("page"), page}};
}

// Takes the properties by value, so it extends a copy and calls can be nested, as in
// addRegionProperties(addPageProperties()).
QJsonObject addRegionProperties(QJsonObject properties)
{
    properties.insert(QStringLiteral("x"), property("number", "Лявата граница на участъка (pt)"));
    properties.insert(QStringLiteral("y"), property("number", "Горната граница (pt)"));
    properties.insert(QStringLiteral("width"), property("number", "Ширина (pt)"));
    properties.insert(QStringLiteral("height"), property("number", "Височина (pt)"));
    return properties;
}

QString drawingPageLabel(const DrawingPage &page)
{
    const QString sheet = page.sheet.isEmpty() ? QString() : page.sheet + QStringLiteral(" · ");
    // Both values go into one arg call, so a file name that contains %2 is printed as it is and
    // not filled in.
    return sheet + QStringLiteral("„%1“, стр. %2").arg(page.name, QString::number(page.page));
}

// An image that cannot be encoded, such as a null one, yields an empty array.
QByteArray imagePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace kol
