/*
 * Supplies the helpers the schedule tools share: JSON schema properties, reading of an order's
 * parameters, dates and analyses, and the closing answer about a plan. The answer joins the stored
 * version number, the report text and, when the check finds no errors, a note on saving. The
 * functions keep no state of their own; what they read comes from the store, the plan or the
 * context passed in.
 */
#include "domains/lkg/toolshared.h"

#include "agent/tools/tool.h"
#include "domains/an/loader.h"
#include "domains/lkg/internal.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

QJsonObject lkgIntProp(const QString &description, int minimum)
{
    QJsonObject p{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), minimum}};
    if (!description.isEmpty())
        p.insert(QStringLiteral("description"), description);
    return p;
}

QJsonObject lkgStringProp(const QString &description)
{
    QJsonObject p{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!description.isEmpty())
        p.insert(QStringLiteral("description"), description);
    return p;
}

QMap<QString, QString> lkgOrderParams(const OrderStore *store, const QString &orderId)
{
    if (!store)
        return {};
    return ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
}

QDate lkgParseDate(const QString &text)
{
    const QString t = text.trimmed();
    // The dotted form is tried first, so "05.03.2025" is 5 March; "2025-03-05" fails there and is
    // read as an ISO date.
    const QDate date = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? date : QDate::fromString(t, Qt::ISODate);
}

bool lkgLoadAnalyses(const OrderStore *store, const QString &orderId, an::Book &out)
{
    // The caller's book is replaced even when the result is false.
    out = an::loadOrderAnalyses(store, orderId).book;
    return !out.analyses.isEmpty();
}

QString lkgAnswer(const lkg::Plan &plan, const ToolContext &context, bool *clean)
{
    const bool ok = lkg::check(plan).errors.isEmpty();
    if (clean)
        *clean = ok;
    // The number comes from the store, not from the plan, so a changed plan has to be stored
    // before this call for the two to match.
    const int version = context.store ? context.store->version(context.orderId, QStringLiteral("lkg")) : 0;
    QString text = QStringLiteral("Версия %1.\n").arg(version) + lkg::reportText(plan);
    if (ok)
        text += QStringLiteral(
                    "\nГрафикът е чист. Кажи на потребителя, че може да го изтегли с бутоните под този "
                    "инструмент — „Запази за MS Project…“ (XML по фирмения шаблон), „Запази в Excel…“ "
                    "(Гант + диаграма на работната ръка + К1/К2) и „Запази в Zamrik…“ (%1). Ти не "
                    "записваш файлове.")
                    .arg(plan.normsFromAnalyses ? QStringLiteral(".zm7 — сметката с анализите и графика")
                                                : QStringLiteral(".zmgantt — самостоятелен график"));
    return text;
}

QStringList lkgSaveActions()
{
    return {QStringLiteral("open-lkg"), QStringLiteral("save-msp"), QStringLiteral("save-lkg-xlsx"),
            QStringLiteral("save-lkg-zm")};
}

namespace lkg {

QString coefficientText(double value)
{
    return detail::twoDecimals(value);
}

QString scheduleLockKey(const ToolContext &context)
{
    // Order "17" gives "17/lkg", so different orders do not share a lock.
    return context.orderId + QStringLiteral("/lkg");
}

} // namespace lkg
