/*
 * Turns the sheet id of a tool call into a page ready for marks: the book's record is found, its
 * file is looked up among the order's inputs, the PDF is opened through a per-call cache and the
 * page box is read. Each step needs the result of the one before, and the first failure ends the
 * chain. The point helpers read coordinates from tool input and print them for messages.
 */
#include "domains/vik/sheetaccess.h"

#include "domains/vik/document.h"
#include "domains/vik/numbers.h"
#include "orders/orderstore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace vik {

// Only successful opens are kept: a file that fails is tried again on the next call. m_reads
// counts those failed attempts too, but neither cache hits nor files refused for their size.
std::shared_ptr<kol::PdfDocument> CallDrawings::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // The line feeds keep the parts apart: without them size 12 with time 3 and size 1 with time
    // 23 would give the same key. A file rewritten during the call gets a new key and is read
    // afresh.
    const QString key = path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (const auto found = m_docs.constFind(key); found != m_docs.constEnd())
        return found.value();
    // The engine reads the whole file into memory: a huge one is not opened.
    if (info.size() > maxDrawingBytes()) {
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да се отвори.").arg(info.fileName());
        return {};
    }
    auto doc = std::make_shared<kol::PdfDocument>();
    ++m_reads;
    if (!doc->open(path, error))
        return {};
    m_docs.insert(key, doc);
    return doc;
}

bool OpenedSheet::contains(const QPointF &point) const
{
    return point.x() >= 0 && point.y() >= 0 && point.x() <= width() && point.y() <= height();
}

QString sheetList(const Book &book)
{
    if (book.sheets.isEmpty())
        return QStringLiteral("още няма — калибрирай ситуацията със set_vik_sheet");
    QStringList entries;
    entries.reserve(book.sheets.size());
    for (const kol::Sheet &s : book.sheets)
        entries << QStringLiteral("%1 — „%2“").arg(s.id, s.drawing.isEmpty() ? s.file : s.drawing);
    return entries.join(QStringLiteral("; "));
}

// The output is reset first, so nothing of an earlier sheet survives a failure. After false,
// out->found tells an unknown sheet from a known one whose drawing or page failed.
bool openSheet(const ToolContext &context, const Book &book, const QString &sheetText,
               OpenedSheet *out, QString *error, CallDrawings *drawings)
{
    *out = OpenedSheet {};
    const kol::Sheet *sheet = book.sheet(sheetText);
    if (!sheet) {
        *error = sheetText.trimmed().isEmpty()
            ? QStringLiteral("sheet — листът на ситуацията (%1).").arg(sheetList(book))
            : QStringLiteral("Няма лист „%1“ (листовете: %2).").arg(sheetText, sheetList(book));
        return false;
    }
    out->sheet = *sheet;
    out->found = true;
    // Without a store the record stays empty and the call ends in the same refusal as for a
    // detached drawing.
    const QJsonObject input = context.store
        ? context.store->findInput(context.orderId, sheet->file)
        : QJsonObject {};
    if (input.isEmpty()) {
        *error = QStringLiteral("Чертежът „%1“ на лист %2 вече не е прикачен.")
                     .arg(sheet->file, sheet->id);
        return false;
    }
    // The stored file name comes from the order record: it must stay inside
    // the order's folder.
    const QString path = inputPath(context.store, context.orderId,
                                   input.value(QStringLiteral("file")).toString(), error);
    if (path.isEmpty())
        return false;
    // The fallback cache dies with this call, yet the document lives on through the shared pointer
    // in out->pdf.
    CallDrawings own;
    out->pdf = (drawings ? drawings : &own)->open(path, error);
    if (!out->pdf)
        return false;
    // Sheets count pages from 1, the engine from 0: page 1 is index 0.
    out->box = out->pdf->pageInfo(sheet->page - 1);
    if (out->box.page < 0 || !(out->box.size.width() > 0) || !(out->box.size.height() > 0)) {
        *error = QStringLiteral("„%1“ няма страница %2.")
                     .arg(sheet->file, QString::number(sheet->page));
        return false;
    }
    return true;
}

bool parsePlanPoints(const QJsonValue &value, QPolygonF *points)
{
    const QJsonArray list = value.toArray();
    QPolygonF read;
    read.reserve(list.size());
    for (const QJsonValue &element : list) {
        const QJsonArray pair = element.toArray();
        if (!element.isArray() || pair.size() != 2 || !pair.at(0).isDouble()
            || !pair.at(1).isDouble())
            return false;
        read << QPointF(pair.at(0).toDouble(), pair.at(1).toDouble());
    }
    *points = read;
    return !read.isEmpty();
}

QString pointText(const QPointF &point)
{
    return QStringLiteral("%1; %2").arg(num(point.x(), 1), num(point.y(), 1));
}

} // namespace vik
