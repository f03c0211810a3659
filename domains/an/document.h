#pragma once
#include "domains/an/book.h"
#include "domains/kss/billload.h"
#include "orders/documenttype.h"

class OrderStore;

// The order's analyses book as the document "ksa" ("КСС с анализи").
namespace an {

// The document kind. A book whose check has errors is never stored. It also
// gives the book to tp::loadKss as the bill of quantities of last resort.
class AnalysesDocument : public DocumentType, public tp::KssDocumentSource
{
public:
    QString id() const override { return QStringLiteral("ksa"); }
    QString title() const override { return QStringLiteral("КСС с анализи"); }
    QString icon() const override { return QStringLiteral("receipt_long"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("ksa"); }
    QStringList dependsOn() const override { return {QStringLiteral("params")}; }
    // Messages are replaced by the check's errors; warnings never block.
    bool validate(const QString &text, QStringList *messages) const override;

    tp::Kss kssFromDocument(const OrderStore &store, const QString &orderId) const override;
};

// Registers the analyses document kind with the store.
void addDocumentKinds(OrderStore &store);

// The order's book (an empty default book when there is none) with the
// order's hourly rate over the book's own; *version the document's version.
[[nodiscard]] Book loadBook(const OrderStore *store, const QString &orderId, int *version = nullptr);
// The hourly rate of the order parameters, 0 when none is set.
[[nodiscard]] double orderHourlyRate(const OrderStore *store, const QString &orderId);
// The analyses as bill positions, priced by their computed unit price.
[[nodiscard]] tp::Kss kssOfBook(const Book &book);

} // namespace an
