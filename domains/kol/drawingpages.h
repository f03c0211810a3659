#pragma once
// What every drawing tool shares: the order's four books with their sheets,
// a page resolved from a tool's input (a sheet id, or a file and a page), the
// region named by the input, the page's label in answers and the JSON-schema
// fragments of these inputs.
#include "agent/tools/tool.h"
#include "domains/kol/books.h"
#include "formats/pdfdocument.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QRectF>

#include <memory>

namespace kol {

struct OrderBooks
{
    Book book;
    ArhBook arh;
    WoodBook wood;
    SteelBook steel;
    // Every book's sheets: structural, architecture, timber, steel.
    QList<Sheet> sheets;
};

struct DrawingPage
{
    QString name;        // display name of the order input
    QString path;        // absolute path of the PDF
    int page = 1;        // from 1
    QString sheet;       // calibrated sheet of the page, empty when none
    double mpp = 0;
    QString title;
    std::shared_ptr<PdfDocument> doc;
    PageInfo box;
};

// Whether the context's chat is bound to an order the store holds.
bool hasOrder(const ToolContext &context);
// "Чатът не е към поръчка."
QString noOrderMessage();

OrderBooks loadOrderBooks(const ToolContext &context);
[[nodiscard]] bool resolveDrawingPage(const QJsonObject &input, const ToolContext &context,
                                      const QList<Sheet> &sheets, DrawingPage *page,
                                      QString *error);
// The order's books and the page the input names, as the tools that read a
// drawing page begin; false with the error (no order, no such sheet or page).
[[nodiscard]] bool openDrawingPage(const QJsonObject &input, const ToolContext &context,
                                   OrderBooks *books, DrawingPage *page, QString *error);
// The region named by x, y, width, height, clipped to the page; the whole
// page when none is named and it is not required. An error text on failure.
QRectF readRegion(const QJsonObject &input, const DrawingPage &page, bool required,
                  QString *error);
QJsonObject addPageProperties();
QJsonObject addRegionProperties(QJsonObject properties);
QString drawingPageLabel(const DrawingPage &page);
QByteArray imagePng(const QImage &image);

} // namespace kol
