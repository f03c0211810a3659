// The register's document kind, its loading and its view of the order.
#include "domains/fak/documents.h"

#include "domains/fak/log.h"
#include "domains/fak/registertext.h"
#include "domains/kss/bill.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

namespace fak {

namespace {

// Without a store the map is empty, so callers can look up parameters without a test of their own.
QMap<QString, QString> params(const OrderStore *store, const QString &orderId)
{
    if (!store)
        return {};
    return ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
}

} // namespace

// Messages are appended to the caller's list, not replaced, and the register is returned even when
// parsing produced some. Both out pointers may be null.
Register load(const OrderStore *store, const QString &orderId, int *version, QStringList *messages)
{
    int v = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("fak"), &v) : QString();
    if (version)
        *version = v;
    // No stored register gives an empty one without parsing, hence without messages; the caller
    // has already received the version.
    if (v <= 0)
        return Register();
    QStringList found;
    Register reg = parse(text, &found);
    if (!found.isEmpty())
        qCDebug(lcFak) << "register of" << orderId << "read with" << found.size() << "messages";
    if (messages)
        *messages << found;
    return reg;
}

// The file chosen in the "КСС" parameter is not expected to hold invoices, so pending() must not
// ask for it.
QStringList excludedInputs(const OrderStore *store, const QString &orderId)
{
    const QString file = tp::parseKssChoice(params(store, orderId).value(QStringLiteral("КСС"))).file.trimmed();
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QList<Pending> pendingFor(const OrderStore *store, const QString &orderId, const Register &reg)
{
    if (!store)
        return {};
    return pending(reg, store->inputs(orderId), excludedInputs(store, orderId));
}

QString objectName(const OrderStore *store, const QString &orderId)
{
    const QMap<QString, QString> p = params(store, orderId);
    // The first label with a non-blank value wins; failing both, the order's own name is used.
    for (const char *label : {"Обект", "Наименование"}) {
        const QString value = p.value(QString::fromUtf8(label)).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return store ? store->orderName(orderId) : QString();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new InvoiceRegisterDocument);
}

} // namespace fak

QString InvoiceRegisterDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("фактури/registar.md");
}

// Warnings from check() are dropped here, so they cannot make the text invalid. The verdict is the
// same whether or not messages is given.
bool InvoiceRegisterDocument::validate(const QString &text, QStringList *messages) const
{
    QStringList found;
    const fak::Register reg = fak::parse(text, &found);
    // The register's own errors only count for a text that reads whole.
    if (found.isEmpty())
        found << fak::check(reg).errors;
    if (messages)
        *messages << found;
    return found.isEmpty();
}
