// delete_invoices: removes invoices from the register by key. Keys are never
// renumbered; the next new invoice takes one above the highest key left.
#include "domains/fak/documents.h"
#include "domains/fak/invoicetools.h"
#include "domains/fak/registertext.h"
#include "orders/orderstore.h"

#include <QJsonArray>

QString DeleteInvoicesTool::name() const
{
    return QStringLiteral("delete_invoices");
}

QString DeleteInvoicesTool::description() const
{
    return QStringLiteral("Маха фактури от регистъра по Ф (напр. двойно набрана). Разпределението, което ги "
                          "ползва, трябва да се провери после.");
}

// The schema asks for at least one key but cannot tell whether a key exists; run() sorts that out.
QJsonObject DeleteInvoicesTool::schema() const
{
    const QJsonObject ids{{QStringLiteral("type"), QStringLiteral("array")},
                          {QStringLiteral("minItems"), 1},
                          {QStringLiteral("items"),
                           QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                       {QStringLiteral("description"), QStringLiteral("Ф1, Ф2…")}}}};
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject{{QStringLiteral("ids"), ids}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("ids")}},
            {QStringLiteral("additionalProperties"), false}};
}

// The input is irrelevant because a deletion rewrites the order's one "fak" document, whichever
// keys are given.
QString DeleteInvoicesTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return fak::fakDocumentKey(context, QStringLiteral("fak"));
}

QString DeleteInvoicesTool::icon() const
{
    return QStringLiteral("delete");
}

// Shows the keys as requested, before any lookup, so it may name some that the register does not
// hold.
QString DeleteInvoicesTool::title(const QJsonObject &input) const
{
    QStringList ids;
    for (const QJsonValue &v : input.value(QStringLiteral("ids")).toArray())
        ids << v.toString();
    return QStringLiteral("Маха %1").arg(ids.join(QStringLiteral(", ")));
}

// Works on a loaded copy of the register and writes it back once, after all removals.
ToolResult DeleteInvoicesTool::run(const QJsonObject &input, const ToolContext &context)
{
    ToolResult refusal;
    if (!fak::orderGuard(context, &refusal))
        return refusal;
    // The version read here goes back to write() together with the changed text.
    int version = 0;
    fak::Register reg = fak::load(context.store, context.orderId, &version);
    QStringList removed, missing;
    for (const QJsonValue &v : input.value(QStringLiteral("ids")).toArray()) {
        const QString id = v.toString();
        // The position is looked up anew for each key, since removeAt() shifts the invoices behind
        // it.
        const int at = reg.indexOf(id);
        if (at < 0) {
            missing << id;
            continue;
        }
        // The title has to be taken before the invoice is removed, as the position then belongs to
        // the next one.
        removed << reg.invoices.at(at).title();
        reg.invoices.removeAt(at);
    }
    // With nothing removed the result is an error and no write takes place. If some keys were
    // found, the deletion goes ahead and the missing ones are merely listed in the reply.
    if (removed.isEmpty())
        return ToolResult::error(
            QStringLiteral("Няма такива фактури: %1.").arg(missing.join(QStringLiteral(", "))));
    QString error;
    if (!context.store->write(context.orderId, QStringLiteral("fak"), fak::render(reg), context.by,
                              QStringLiteral("махнати %1").arg(removed.size()), version, &error))
        return ToolResult::error(error);
    ToolResult r;
    // Both texts go in through one arg call, so a "%1" inside an invoice title is not taken for a
    // marker.
    r.text = QStringLiteral("Махнати: %1.%2")
                 .arg(removed.join(QStringLiteral("; ")),
                      missing.isEmpty() ? QString()
                                        : QStringLiteral(" Няма: %1.").arg(missing.join(QStringLiteral(", "))));
    r.detail = QStringLiteral("%1 махнати").arg(removed.size());
    return r;
}
