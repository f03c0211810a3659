#pragma once
// The order's invoice register as a document ("fak"), its loading, and what
// the register needs to know of the order around it: the inputs that hold no
// invoices, the pages still waiting for one and the object's name.
#include "domains/fak/checks.h"
#include "domains/fak/register.h"
#include "orders/documenttype.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

namespace fak {

// The register of the order and its version (0 and the empty register when
// it was never written or no store is given). What does not parse is left
// out; its messages go to `messages` when given, so that a view can show a
// register edited by hand that no longer reads.
[[nodiscard]] Register load(const OrderStore *store, const QString &orderId, int *version = nullptr,
                            QStringList *messages = nullptr);
// The attached inputs the completeness check does not wait for: the bill of
// quantities named in the parameter "КСС".
QStringList excludedInputs(const OrderStore *store, const QString &orderId);
// The attached files and pages not yet covered by `reg`.
QList<Pending> pendingFor(const OrderStore *store, const QString &orderId, const Register &reg);
// The building object's name: the parameter "Обект", else "Наименование",
// else the order's name.
QString objectName(const OrderStore *store, const QString &orderId);

// Registers the register's document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace fak

// The document kind "fak": a text is stored only when it parses without a
// message and the register check finds no error (warnings do not count).
class InvoiceRegisterDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("fak"); }
    QString title() const override { return QStringLiteral("Регистър на фактурите"); }
    QString icon() const override { return QStringLiteral("receipt"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("fak"); }
    bool validate(const QString &text, QStringList *messages) const override;
};
