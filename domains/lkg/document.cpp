/*
 * Connects the stored schedule text with the parser and the checker, for reading an order's plan
 * and for deciding whether a new text may be stored.
 */
#include "domains/lkg/document.h"

#include "domains/lkg/log.h"
#include "orders/orderstore.h"

namespace lkg {

Plan loadPlan(const OrderStore *store, const QString &orderId, int *version)
{
    int v = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("lkg"), &v) : QString();
    if (version)
        *version = v;
    // Returns before parsing, so an order without a schedule does not yield parser messages.
    if (v <= 0)
        return Plan();
    Plan plan = parse(text);
    if (!plan.errors.isEmpty())
        qCDebug(lcLkg) << "schedule of" << orderId << "read with" << plan.errors.size() << "messages";
    return plan;
}

QString ScheduleDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("график/lkg.md");
}

bool ScheduleDocument::validate(const QString &text, QStringList *messages) const
{
    const CheckResult result = check(parse(text));
    // Only errors are passed on and decide the outcome; warnings are dropped here and do not block
    // storing.
    if (messages)
        *messages = result.errors;
    return result.errors.isEmpty();
}

void addDocumentTypes(OrderStore &store)
{
    store.addType(new ScheduleDocument);
}

} // namespace lkg
