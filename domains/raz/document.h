#pragma once
// The order's cost distribution plan as a document ("raz"), made from the
// invoice register, and its loading.
#include "domains/raz/plan.h"
#include "orders/documenttype.h"

#include <QString>
#include <QStringList>

class OrderStore;

namespace raz {

// The plan of the order and its version (0 and the empty plan in euro when it
// was never written or no store is given). What does not parse is left out;
// its messages go to `messages` when given.
[[nodiscard]] Plan load(const OrderStore *store, const QString &orderId, int *version = nullptr,
                        QStringList *messages = nullptr);

// Registers the distribution's document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace raz

// The document kind "raz": a text is stored only when it parses without a
// message and names every material once. Every write records the version of
// the register it was made from.
class CostDistributionDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("raz"); }
    QString title() const override { return QStringLiteral("Разпределение на разходите върху СМР"); }
    QString icon() const override { return QStringLiteral("account_tree"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("raz"); }
    QStringList dependsOn() const override { return {QStringLiteral("fak")}; }
    bool validate(const QString &text, QStringList *messages) const override;
};
