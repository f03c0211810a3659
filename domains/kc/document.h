#pragma once
#include "domains/kc/priced.h"
#include "domains/kss/billload.h"
#include "orders/documenttype.h"

class OrderStore;

// The priced bill as the order document "ksc" ("Остойностена КСС").
namespace kc {

// The document kind. A text with parse messages is never stored. It also
// gives an engineering estimate's positions to tp::loadKss as the order's
// bill of quantities.
class PricedKssDocument : public DocumentType, public tp::KssDocumentSource
{
public:
    QString id() const override { return QStringLiteral("ksc"); }
    QString title() const override { return QStringLiteral("Остойностена КСС"); }
    QString icon() const override { return QStringLiteral("receipt_long"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("ksc"); }
    QStringList dependsOn() const override { return {QStringLiteral("ksa")}; }
    // Messages are replaced by the parse messages.
    bool validate(const QString &text, QStringList *messages) const override;

    tp::Kss kssFromDocument(const OrderStore &store, const QString &orderId) const override;
};

// Registers the priced-bill document kind with the store.
void addDocumentKinds(OrderStore &store);

// The order's current priced bill with fresh analysis prices; a default bill
// (VAT 20) when there is none. *version the document's version (0: none).
[[nodiscard]] Priced loadPriced(const OrderStore *store, const QString &orderId, int *version = nullptr);

// The positions of an engineering estimate as a bill of quantities, numbered
// 1, 2, … in order, without group rows and events; nothing for another bill.
[[nodiscard]] tp::Kss kssOfEngineering(const Priced &bill);

} // namespace kc
