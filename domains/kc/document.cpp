/*
 * Ties the priced bill's text form to the order store. A text counts as valid when parse() leaves
 * no messages. loadPriced() parses the stored text and then refreshes its analysis prices from the
 * order's analyses, while kssFromDocument() hands on the prices as stored, through
 * kssOfEngineering(). In both, a version below 1 means there is no document, and a default result
 * comes back.
 */
#include "domains/kc/document.h"

#include "domains/an/loader.h"
#include "domains/kc/bill.h"
#include "orders/orderstore.h"

namespace kc {

QString PricedKssDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("ксс/ostoynostena.md");
}

bool PricedKssDocument::validate(const QString &text, QStringList *messages) const
{
    const Priced bill = parse(text);
    if (messages)
        *messages = bill.errors;
    return bill.errors.isEmpty();
}

tp::Kss PricedKssDocument::kssFromDocument(const OrderStore &store, const QString &orderId) const
{
    int version = 0;
    const QString text = store.document(orderId, id(), &version);
    return version >= 1 ? kssOfEngineering(parse(text)) : tp::Kss();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new PricedKssDocument);
}

Priced loadPriced(const OrderStore *store, const QString &orderId, int *version)
{
    int current = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("ksc"), &current) : QString();
    if (version)
        *version = current;
    if (current <= 0)
        return Priced();
    Priced bill = parse(text);
    const an::Sourced analyses = an::loadOrderAnalyses(store, orderId);
    // An empty book is passed as null, the same convention PricingRun::book() follows.
    refreshAnalyses(bill, analyses.book.analyses.isEmpty() ? nullptr : &analyses.book);
    return bill;
}

tp::Kss kssOfEngineering(const Priced &bill)
{
    tp::Kss kss;
    if (!bill.engineering)
        return kss;
    kss.file = QStringLiteral("Инженерингова сметка (документът ksc)");
    for (const Position &p : bill.positions) {
        if (p.isGroup || p.source == Source::Event)
            continue;
        tp::KssPosition k;
        // Counted from the rows already taken, so skipped rows leave no gap: a group row, a
        // position, an event and a position give 1 and 2.
        k.n = int(kss.positions.size()) + 1;
        k.number = p.number;
        k.id = p.number;
        k.key = p.number;
        k.name = p.name;
        k.unit = p.unit;
        k.group = p.group;
        k.qty = p.quantity;
        k.hasQty = p.hasQuantity;
        k.price = p.unitPrice;
        k.hasPrice = p.hasUnitPrice;
        if (!p.group.isEmpty() && !kss.groups.contains(p.group))
            kss.groups << p.group;
        kss.positions << k;
    }
    return kss;
}

} // namespace kc
