/*
 * Builds the table input of one order from what the store holds for it. The params document gives
 * the key experts and the opening protocol, the joined contract inputs give the srokove and the
 * akt15 flag, and the loaded positions give the group names. Each source fills its own fields of
 * one result, so a source without data leaves just those fields empty. A null store or an unknown
 * order returns the default result.
 */
#include "domains/tp/blocksources.h"
#include "domains/tp/kssload.h"
#include "domains/tp/srokove.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace tp {

TablicaVhod orderTableInput(const OrderStore *store, const QString &orderId)
{
    TablicaVhod out;
    if (!store || !store->hasOrder(orderId))
        return out;
    const QMap<QString, QString> params = ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    static const QRegularExpression separators(QStringLiteral("[;\\n]"));
    for (const QString &part : params.value(QStringLiteral("Ключови експерти")).split(separators)) {
        if (!part.isEmpty() && !part.trimmed().isEmpty())
            out.eksperti << part.trimmed();
    }
    // Lower case comes first so that "Обр. 2" also loses its prefix and becomes "2".
    out.protokol = params.value(QStringLiteral("Протокол за откриване"))
                       .toLower()
                       .remove(QStringLiteral("обр."))
                       .trimmed();
    QString contract;
    for (const QJsonValue &v : store->inputs(orderId)) {
        const QJsonObject input = v.toObject();
        if (input.value(QStringLiteral("name")).toString().contains(QStringLiteral("договор"), Qt::CaseInsensitive))
            contract += store->inputText(orderId, input.value(QStringLiteral("id")).toString(), nullptr)
                        + QLatin1Char('\n');
    }
    out.srokove = srokoveOtDogovora(contract);
    static const QRegularExpression act15(
        QStringLiteral("акт\\s+обр(?:азец)?\\.?\\s*(?:№\\s*)?15|констативен\\s+акт\\s+за\\s+установяване\\s+годността"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    out.akt15 = act15.match(contract).hasMatch();
    for (const KssPosition &p : loadKss(store, orderId, true).positions) {
        QString group = p.group.section(QStringLiteral(" › "), -1).trimmed();
        if (group.isEmpty())
            continue;
        // One spelling per group lets contains() drop repeats: "ПОКРИВ" and "покрив" both become
        // "Покрив", kept in order of first appearance.
        group = group.left(1).toUpper() + group.mid(1).toLower();
        if (!out.grupi.contains(group))
            out.grupi << group;
    }
    return out;
}

} // namespace tp
