// The distribution's document kind and its loading.
#include "domains/raz/document.h"

#include "domains/raz/log.h"
#include "domains/raz/plantext.h"
#include "orders/orderstore.h"

#include <QSet>

namespace raz {

Plan load(const OrderStore *store, const QString &orderId, int *version, QStringList *messages)
{
    int v = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("raz"), &v) : QString();
    if (version)
        *version = v;
    // Without a stored version nothing is parsed and `messages` stays as it was; `version` has
    // been written already, so the caller reads 0 when there is no store.
    if (v <= 0)
        return Plan();
    QStringList found;
    Plan plan = parse(text, &found);
    if (!found.isEmpty())
        qCDebug(lcRaz) << "distribution of" << orderId << "read with" << found.size() << "messages";
    // Appended, so entries the caller gathered earlier stay in the list.
    if (messages)
        *messages << found;
    return plan;
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new CostDistributionDocument);
}

} // namespace raz

QString CostDistributionDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("фактури/razpredelenie.md");
}

bool CostDistributionDocument::validate(const QString &text, QStringList *messages) const
{
    // Collected locally because the verdict rests on this list even when the caller passes no
    // `messages`.
    QStringList found;
    const raz::Plan plan = raz::parse(text, &found);
    // Once for every repetition of a material's id after the first.
    QSet<QString> seen;
    for (const raz::Material &m : plan.materials) {
        // Three rows with М1 give two messages: the first only enters the set, the other two are
        // found in it.
        if (seen.contains(m.id))
            found << QStringLiteral("%1 е записан два пъти.").arg(m.id);
        seen.insert(m.id);
    }
    if (messages)
        *messages << found;
    return found.isEmpty();
}
