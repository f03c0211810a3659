/*
 * Maps the ids of an order's workbooks to file paths and titles, and accepts a text only when the
 * workbook parser reports no errors in it. The path and title are built from the name without
 * checking it again, so owns() has to come first.
 */
#include "domains/xl/document.h"

#include "domains/xl/stored.h"
#include "domains/xl/workbook.h"
#include "orders/orderstore.h"

namespace xl {

bool TablicaDocument::owns(const QString &docId) const
{
    return docId.startsWith(QString::fromUtf16(kBookIdPrefix)) && validBookName(bookName(docId));
}

QString TablicaDocument::fileName(const QString &docId) const
{
    return QStringLiteral("таблици/%1.md").arg(bookName(docId));
}

QString TablicaDocument::titleFor(const QString &docId) const
{
    return QStringLiteral("Таблица „%1“").arg(bookName(docId));
}

bool TablicaDocument::validate(const QString &text, QStringList *messages) const
{
    const Workbook book = parse(text);
    if (messages)
        *messages << book.errors;
    return book.errors.isEmpty();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new TablicaDocument);
}

} // namespace xl
