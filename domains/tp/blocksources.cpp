/*
 * Collects the facts about an order that generated tables depend on. They come from three places:
 * the order's parameters, the extracted text of the contract inputs, and the positions of its KSS.
 * The contract text is joined once and then searched both for the deadlines and for act 15.
 */
#include "domains/tp/blocksources.h"

#include "domains/tp/kss.h"
#include "domains/tp/kssload.h"
#include "domains/tp/ordercheck.h"
#include "domains/tp/srokove.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace tp_blocksources_detail {

// Experts are separated by semicolons or line breaks; a comma stays inside the entry, so a name
// and its title can share one.
QStringList expertsOf(const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("[;\\n]"));
    QStringList experts;
    for (const QString &part : value.split(separators, Qt::SkipEmptyParts))
        experts << part.trimmed();
    return experts;
}

// The extracted texts of the inputs whose names hold "договор", each
// followed by a line break, in the order of the inputs.
QString contractText(const OrderStore *store, const QString &orderId)
{
    QString text;
    for (const QJsonValue &value : store->inputs(orderId)) {
        const QJsonObject input = value.toObject();
        if (!input.value(QStringLiteral("name")).toString().contains(QStringLiteral("договор"),
                                                                     Qt::CaseInsensitive))
            continue;
        text += store->inputText(orderId, input.value(QStringLiteral("id")).toString());
        text += QLatin1Char('\n');
    }
    return text;
}

// The last part of each position's group path, capitalised, without repeats.
QStringList kssGroupsOf(const tp::Kss &kss)
{
    static const QString separator = QStringLiteral(" › ");
    QStringList groups;
    for (const tp::KssPosition &p : kss.positions) {
        // "Част А › ПОКРИВ" gives "Покрив"; a group without the separator is used whole.
        const qsizetype at = p.group.lastIndexOf(separator);
        const QString last = (at < 0 ? p.group : p.group.mid(at + separator.size())).trimmed();
        if (last.isEmpty())
            continue;
        // The case is evened out before the comparison, so "ПОКРИВ" and "покрив" count as one
        // group. The groups keep the order in which they first appear.
        const QString group = last.left(1).toUpper() + last.mid(1).toLower();
        if (!groups.contains(group))
            groups << group;
    }
    return groups;
}

} // namespace tp_blocksources_detail

namespace tp {

using namespace tp_blocksources_detail;

TablicaVhod orderTableInput(const OrderStore *store, const QString &orderId)
{
    TablicaVhod in;
    // Without a store or a known order the result keeps its default values, and nothing is read.
    if (!store || !store->hasOrder(orderId))
        return in;
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    in.eksperti = expertsOf(params.value(QStringLiteral("Ключови експерти")));
    // Lower case has to come first because the removal is case-sensitive, and trimming last
    // because the removal leaves a space: "Обр. 2" becomes "2".
    in.protokol = params.value(QStringLiteral("Протокол за откриване"))
                      .toLower()
                      .remove(QStringLiteral("обр."))
                      .trimmed();
    in.poPisma = normVidPoruchka(params.value(QStringLiteral("Вид на възлагането")))
        == QStringLiteral("vazlagatelno");
    const QString contract = contractText(store, orderId);
    in.srokove = srokoveOtDogovora(contract);
    // Matches "акт обр. 15", "Акт образец № 15" and the act's descriptive title. A bare "акт 15"
    // doesn't match, since "обр" is required. The Unicode option lets \s take no-break spaces as
    // well, which are common in extracted text.
    static const QRegularExpression act15(
        QStringLiteral("акт\\s+обр(?:азец)?\\.?\\s*(?:№\\s*)?15|констативен\\s+акт\\s+за\\s+"
                       "установяване\\s+годността"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    in.akt15 = act15.match(contract).hasMatch();
    in.grupi = kssGroupsOf(loadKss(store, orderId, true));
    return in;
}

} // namespace tp
