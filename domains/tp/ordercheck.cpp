#include "domains/tp/ordercheck.h"

#include "domains/tp/log.h"
#include "orders/orderstore.h"

namespace tp {

CheckReport checkOrderWith(const OrderStore *store, const QString &orderId, const QStringList &roots,
                           const QByteArray &wordTemplate, bool record, const AnalysisAccess &access)
{
    if (!store || !store->hasOrder(orderId)) {
        qCWarning(lcTp) << "order check of an unknown order" << orderId;
        return runCheck(CheckInput());
    }
    const CheckInput input = gatherCheckInput(store, orderId, roots);
    CheckReport report = runCheck(input);
    addScopeFindings(store, orderId, input, report);
    addOrderRules(store, orderId, roots, input, access, report);
    // The check of the assembled document and the recording of the result
    // are not done here yet; the template and the flag are kept for them.
    Q_UNUSED(wordTemplate);
    Q_UNUSED(record);
    return report;
}

} // namespace tp
