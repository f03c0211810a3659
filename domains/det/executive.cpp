/*
 * Lays the drawn changes over one page of an attached PDF, as a raster preview or as a stamped
 * PDF. The functions that need the page open it anew through openUnderlay on each call, so no PDF
 * state outlives a call. The sheet has to take its size from the page first, through
 * prepareExecutive, because the preview treats sheet millimetres as page millimetres. When the
 * page can't be used, the preview falls back to the plain sheet, while the PDF path returns empty
 * bytes and a message.
 */
#include "domains/det/executive.h"

#include "domains/det/output.h"
#include "formats/pdfcompose.h"
#include "formats/pdfdocument.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace det {

namespace {

// Page points per sheet millimetre, about 2.835: a page 595.28 pt wide is 210 mm.
constexpr double kPtPerMm = 72.0 / 25.4;

void give(QString *message, const QString &text)
{
    if (message)
        *message = text;
}

bool isExecutive(const Document &document)
{
    return document.kind == QStringLiteral("екзекутив");
}

} // namespace

bool openUnderlay(const OrderStore *store, const QString &orderId, const Document &document,
                  kol::PdfDocument *pdf, QString *message)
{
    // A null store gives an empty object and so ends in the same message as a missing input; past
    // that check the store is known to be non-null.
    const QJsonObject input = store ? store->findInput(orderId, document.underlayFile) : QJsonObject();
    if (input.isEmpty() || input.value(QStringLiteral("format")).toString() != u"pdf") {
        give(message, QStringLiteral("Няма прикачен PDF „%1“ — подложката е лист от проекта (виж list_drawings).")
                          .arg(document.underlayFile));
        return false;
    }
    const QString path = store->orderDir(orderId) + u'/' + input.value(QStringLiteral("file")).toString();
    QString why;
    // The PDF opens into the caller's object and stays usable after a true result. A wrong page
    // number also returns false, but by then the object is already open.
    if (!pdf->open(path, &why)) {
        give(message, why);
        return false;
    }
    // underlayPage counts from 1. Because the range is checked here, callers can pass underlayPage
    // - 1 to the PDF calls, which count from 0.
    if (document.underlayPage < 1 || document.underlayPage > pdf->pageCount()) {
        give(message, QStringLiteral("„%1“ има %2 стр. — няма стр. %3.")
                          .arg(document.underlayFile, QString::number(pdf->pageCount()),
                               QString::number(document.underlayPage)));
        return false;
    }
    return true;
}

bool underlaySize(const OrderStore *store, const QString &orderId, const Document &document, QSizeF *size,
                  QString *message)
{
    kol::PdfDocument pdf;
    if (!openUnderlay(store, orderId, document, &pdf, message))
        return false;
    const kol::PageInfo info = pdf.pageInfo(document.underlayPage - 1);
    // The negated comparisons also reject NaN, which a plain <= 0 test would let through.
    if (info.page < 0 || !(info.size.width() > 0) || !(info.size.height() > 0)) {
        give(message, QStringLiteral("Страницата не може да бъде прочетена."));
        return false;
    }
    if (size)
        *size = info.size / kPtPerMm;
    return true;
}

bool prepareExecutive(const OrderStore *store, const QString &orderId, Document *document, QString *message)
{
    QSizeF size(-1, -1);
    if (!underlaySize(store, orderId, *document, &size, message))
        return false;
    // The size is read into a local first, so these three fields change together or not at all.
    document->sheetFormat = QStringLiteral("Custom");
    document->sheetWidth = size.width();
    document->sheetHeight = size.height();
    return true;
}

QImage previewImage(const OrderStore *store, const QString &orderId, const Document &document, int pixels,
                    const QRectF &region)
{
    // Shared by every early return below, so a page that can't be opened or rendered doesn't stop
    // the preview.
    const auto onWhite = [&] { return renderImage(document, pixels, region, RenderOptions()); };
    if (!isExecutive(document))
        return onWhite();
    kol::PdfDocument pdf;
    if (!openUnderlay(store, orderId, document, &pdf, nullptr))
        return onWhite();
    const QRectF mm = region.width() > 0 && region.height() > 0
        ? region
        : QRectF(0, 0, document.sheetWidth, document.sheetHeight);
    // The PDF is rendered by a rectangle in page points, so the region is converted from
    // millimetres; the changes painted later keep using mm.
    const QRectF pt(mm.x() * kPtPerMm, mm.y() * kPtPerMm, mm.width() * kPtPerMm, mm.height() * kPtPerMm);
    const double longer = std::max(pt.width(), pt.height());
    if (!(longer > 0))
        return onWhite();
    // The third argument is pixels per point. For a whole 210 × 297 mm sheet the longer side is
    // about 841.9 pt, so 1684 pixels give a scale of about 2.
    QImage page = pdf.render(document.underlayPage - 1, pt, pixels / longer, pixels);
    if (page.isNull())
        return onWhite();
    QImage image = page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Taken from the width actually rendered and not from the requested pixels, so the changes
    // stay aligned with the page if its picture was rounded.
    const double f = image.width() / mm.width();
    painter.scale(f, f);
    // Runs after the scaling, so it works in millimetres. With f = 4 and a region starting at (50,
    // 20), the sheet point (60, 20) lands on pixel (40, 0).
    painter.translate(-mm.topLeft());
    paintSheet(painter, document, RenderOptions());
    painter.end();
    return image;
}

QByteArray executivePdf(const OrderStore *store, const QString &orderId, const Document &document,
                        const QString &notice, QString *message)
{
    kol::PdfDocument pdf;
    if (!openUnderlay(store, orderId, document, &pdf, message))
        return {};
    RenderOptions options;
    options.forPrint = true;
    options.notice = notice;
    QString why;
    // The changes become a one-page PDF of their own, as large as the sheet, and are then stamped
    // on the project page.
    const QByteArray changes = renderPdf(document, options, &why);
    if (changes.isEmpty()) {
        give(message, why.isEmpty() ? QStringLiteral("Промените не могат да се изчертаят.") : why);
        return {};
    }
    // The bytes held by the open document are preferred; the file is read again only when there
    // are none.
    QByteArray project = pdf.data();
    if (project.isEmpty()) {
        QFile file(pdf.path());
        if (file.open(QIODevice::ReadOnly))
            project = file.readAll();
    }
    return kol::stampPage(project, document.underlayPage - 1, changes, message);
}

QString executiveFileName(const Document &document)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    // The name without its last extension; a "/" in it is only a character.
    const qsizetype dot = document.underlayFile.lastIndexOf(u'.');
    // Cuts at the last dot only, so "plan.v2.pdf" keeps "plan.v2"; a name without a dot is kept
    // whole.
    QString base = dot >= 0 ? document.underlayFile.left(dot) : document.underlayFile;
    base.replace(unsafe, QStringLiteral(" "));
    // Has to follow the replacement, to collapse the spaces that it leaves: "A/B: plan" becomes "A
    // B  plan" and then "A B plan".
    base = base.simplified().left(80);
    // Both values go into one arg call, so a "%2" inside the file name is not taken for the page's
    // placeholder.
    return QStringLiteral("Екзекутив – %1 стр. %2.pdf").arg(base, QString::number(document.underlayPage));
}

} // namespace det
