// dg::load: the inputs of one order's diagrams from its documents.
#include "domains/an/loader.h"
#include "domains/dg/diagrams.h"
#include "domains/dg/loadinputs.h"
#include "domains/dg/log.h"
#include "domains/kc/document.h"
#include "domains/lkg/document.h"
#include "orders/orderstore.h"

namespace dg {

Meta loadMeta(const OrderStore *store, const QString &orderId, int *version)
{
    int v = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("lkd"), &v) : QString();
    if (version)
        *version = v;
    // The version, not the text, decides whether settings exist; at 0 the default Meta is returned
    // without a parse.
    if (v <= 0)
        return Meta();
    Meta meta = parse(text);
    // Messages do not stop the load. What could be read is kept and the rest stays at its default:
    // a month of 50 days, for example, leaves monthDays at 30.
    if (!meta.errors.isEmpty())
        qCDebug(lcDg) << "settings of" << orderId << "read with" << meta.errors.size() << "messages";
    return meta;
}

Inputs loadInputs(const OrderStore *store, const QString &orderId)
{
    Inputs in;
    in.plan = lkg::loadPlan(store, orderId);
    in.meta = loadMeta(store, orderId, &in.metaVersion);
    in.book = an::loadOrderAnalyses(store, orderId).book;
    // A book without analyses counts as no book, so compute below receives null for it.
    in.hasBook = !in.book.analyses.isEmpty();
    int pricedVersion = 0;
    in.priced = kc::loadPriced(store, orderId, &pricedVersion);
    // The version shows whether the priced bill exists; one without positions still counts and is
    // passed on.
    in.hasPriced = pricedVersion > 0;
    return in;
}

Diagrams compute(const Inputs &in)
{
    return compute(in.plan, in.hasBook ? &in.book : nullptr, in.hasPriced ? &in.priced : nullptr, in.meta);
}

Diagrams load(const OrderStore *store, const QString &orderId, int *version, Meta *meta)
{
    const Inputs in = loadInputs(store, orderId);
    if (version)
        *version = in.metaVersion;
    if (meta)
        *meta = in.meta;
    return compute(in);
}

} // namespace dg
