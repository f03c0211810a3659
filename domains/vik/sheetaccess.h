#pragma once
// A calibrated plan sheet of the water and sewer book opened for marks: the
// sheet found by its id, its drawing opened and its page read. Also the
// reading of point lists from tool input, the text of one point and the list
// of the book's sheets that refusals and next steps name.
#include "agent/tools/tool.h"
#include "domains/vik/book.h"
#include "formats/pdfdocument.h"

#include <QHash>
#include <QJsonValue>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <memory>

namespace vik {

// The drawings one tool call opens: each file once, by its path, size and
// modification time, so that a call that handles many elements on one sheet
// reads the PDF a single time. Files over maxDrawingBytes() are refused. Lives
// only as long as the call.
class CallDrawings
{
public:
    // The opened document; null with the error set (the engine's sentence)
    // when the file cannot be read or opened.
    std::shared_ptr<kol::PdfDocument> open(const QString &path, QString *error);
    // How many files were read through the engine.
    int reads() const { return m_reads; }

private:
    QHash<QString, std::shared_ptr<kol::PdfDocument>> m_docs;
    int m_reads = 0;
};

// A sheet of the book with its page. The sheet is a copy of the book's
// record, so it stays valid whatever the caller does with the book's list.
struct OpenedSheet
{
    kol::Sheet sheet;
    bool found = false;
    std::shared_ptr<kol::PdfDocument> pdf;
    // Page -1 and an empty size until the page is read.
    kol::PageInfo box;

    double width() const { return box.size.width(); }
    double height() const { return box.size.height(); }
    // On the page: from (0, 0) to its width and height, edges included.
    bool contains(const QPointF &point) const;
};

// The book's sheets for a message: "В1 — „Ситуация — канализация“; В2 —
// „sit2.pdf“" (the drawing title, else the file); "още няма — калибрирай
// ситуацията със set_vik_sheet" without sheets.
QString sheetList(const Book &book);

// Finds the sheet (ids key-equal), opens its drawing through the order's
// checked input path and reads its page. False with one Bulgarian sentence
// in *error, tested in this order: no such sheet, the drawing no longer
// attached, the PDF does not open, the page does not exist. With a
// CallDrawings the file is opened at most once per call.
[[nodiscard]] bool openSheet(const ToolContext &context, const Book &book,
                             const QString &sheetText, OpenedSheet *out, QString *error,
                             CallDrawings *drawings = nullptr);

// Reads [[x, y], …] of JSON numbers (pt). False, with the polygon left as it
// was, at the first element that is no such pair; an empty list gives false
// and an empty polygon.
[[nodiscard]] bool parsePlanPoints(const QJsonValue &value, QPolygonF *points);

// "120,5; 88": each coordinate with at most one decimal.
QString pointText(const QPointF &point);

} // namespace vik
