/*
 * Plugs the check report into the order store as a document kind. Validation runs the text through
 * the report reader, which adds no messages, so any text passes.
 */
#include "domains/seq/document.h"

#include "domains/seq/report.h"
#include "orders/orderstore.h"

namespace seq {

QString SequenceCheckDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("график/proverka.md");
}

bool SequenceCheckDocument::validate(const QString &text, QStringList *messages) const
{
    const Report report = parse(text);
    if (messages)
        *messages = report.messages;
    return report.messages.isEmpty();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new SequenceCheckDocument);
}

} // namespace seq
