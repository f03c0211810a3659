/*
 * Ties the settings text to the order store: a text is valid only when parse leaves no messages,
 * and every docId maps to the same file name.
 */
#include "domains/dg/document.h"

#include "domains/dg/meta.h"
#include "orders/orderstore.h"

namespace dg {

QString DiagramsDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("график/diagrami.md");
}

bool DiagramsDocument::validate(const QString &text, QStringList *messages) const
{
    const Meta meta = parse(text);
    if (messages)
        *messages = meta.errors;
    return meta.errors.isEmpty();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new DiagramsDocument);
}

} // namespace dg
