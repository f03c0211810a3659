#pragma once
// The water and sewer take-off as a document of an order ("vik",
// "количества/vik.md"): its kind, the loading of the book, the opening of
// the book for a tool run and the page inventory that follows the order's
// PDF drawings, with its process-wide page-count cache.
#include "domains/vik/book.h"
#include "orders/documenttype.h"

#include <QString>
#include <QStringList>

class OrderStore;

class VikDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("vik"); }
    QString title() const override { return QStringLiteral("Количества — външни ВиК мрежи"); }
    QString icon() const override { return QStringLiteral("plumbing"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return id(); }
    // The reader's messages, then the computation's errors; valid when
    // there are none.
    bool validate(const QString &text, QStringList *messages) const override;
};

namespace vik {

// Registers the water and sewer kind with the store.
void addDocumentKinds(OrderStore &store);

// The order's book; an empty book without a store, a version or a text.
// *version gets the document's version (0 when there is none). *messages
// gets the reader's messages on the stored text (replaced; empty when it
// reads cleanly): a tool that writes the book back must not drop the lines
// the reader skipped.
[[nodiscard]] Book load(const OrderStore *store, const QString &orderId, int *version = nullptr,
                        QStringList *messages = nullptr);
// load, then the page inventory brought in step with the order's PDF
// inputs: always when forced, else unless the book has content but no
// inventory yet. Writes no document.
[[nodiscard]] Book open(const OrderStore *store, const QString &orderId, int *version = nullptr,
                        bool force = false, QStringList *messages = nullptr);
// Replaces book->pages by one entry per page of each PDF input, in input
// order, keeping what the book said of each page. An input whose file is
// missing, unreadable, not a PDF, too large or outside the order's folder
// keeps its entries. Nothing for a null store or book or an unknown order.
void syncPages(const OrderStore *store, const QString &orderId, Book *book);

// The pages of one file that the inventory takes in: 600.
int maxInventoryPages();
// The largest drawing the water and sewer tools open: 512 MB.
qint64 maxDrawingBytes();

// The absolute path of an input's stored file ("file" of its record) inside
// the order's folder; empty, with the reason in *error, when the name would
// lead out of it. Every water and sewer tool builds input paths here.
QString inputPath(const OrderStore *store, const QString &orderId, const QString &file,
                  QString *error = nullptr);

// The page count of a drawing through the cache (path, size and time); -1
// when it is not an existing regular file, is larger than maxDrawingBytes()
// or does not open as a PDF.
int cachedPageCount(const QString &path);
// How many drawings the cache has opened to count their pages, for checks.
qint64 pageCountOpens();

} // namespace vik
