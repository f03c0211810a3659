/*
 * Registers the two pricing tools, tells the model how to call them and reports on a stored priced
 * bill. addToolRows puts the factories into the tool table; names, descriptions and schemas are
 * fixed, while the title of the pricing tool follows its input. The check loads the bill and the
 * order's analyses, passes them to kc::check and turns the outcome into text, a totals card, a
 * short detail and, for an ordinary bill without errors, save buttons.
 */
#include "domains/kc/tools.h"
#include "core/bgcount.h"

#include "agent/ordertools/ordertools.h"
#include "agent/tools/jsonschema.h"
#include "agent/tools/tooltable.h"
#include "domains/an/loader.h"
#include "domains/kc/document.h"
#include "domains/kc/report.h"
#include "domains/kss/billload.h"
#include "orders/orderstore.h"

#include <QJsonArray>

namespace {
// Both tools return this constant from sections(), so changing it moves the two together.
const QString kPricingSection = QStringLiteral("01");
} // namespace

namespace kc {

void addToolRows(ToolTable &table)
{
    // Each row gives a place in the table, a function that makes a new tool object on every call,
    // and the Worker thread kind.
    table.add({
        {50, [] { return new PriceKssTool; }, ToolThread::Worker},
        {51, [] { return new CheckPricesTool; }, ToolThread::Worker},
    });
}

} // namespace kc

QString CheckPricesTool::name() const
{
    return QStringLiteral("check_prices");
}

QString CheckPricesTool::sections() const
{
    return kPricingSection;
}

QString CheckPricesTool::description() const
{
    return QStringLiteral(
        "Отчетът на остойностената КСС: източниците на цените (анализ, оценка, ръчно, "
        "разпределение), позициите без цена, мерките на анализите срещу КСС, общото без и с ДДС, "
        "сумите по групи и показателите за ценообразуване. При пълна КСС — бутоните за запис.");
}

QJsonObject CheckPricesTool::schema() const
{
    // With no properties and additionalProperties set to false, the only valid input is an empty
    // object.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("additionalProperties"), false}};
}

QString CheckPricesTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckPricesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Проверява остойностената КСС");
}

ToolResult CheckPricesTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    // This test must stay ahead of the loads below, which take their order from context.orderId.
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    // Starts at 0, so unless loadPriced puts in a version of 1 or more, the run ends with the hint
    // to begin with price_kss.
    int version = 0;
    const kc::Priced bill = kc::loadPriced(context.store, context.orderId, &version);
    if (version < 1)
        return ToolResult::error(QStringLiteral("Още няма остойностена КСС — започни с price_kss."));
    // Kept in a local because the check receives a pointer into its book. An order without
    // analyses passes null and not an empty book.
    const an::Sourced analyses = an::loadOrderAnalyses(context.store, context.orderId);
    const kc::Issues issues =
        kc::check(bill, analyses.book.analyses.isEmpty() ? nullptr : &analyses.book);

    ToolResult r;
    // The version is filled in before the report is appended, so percent signs in the report are
    // not taken for markers.
    r.text = QStringLiteral("Версия %1. ").arg(version) + kc::reportText(bill, issues);
    // Errors hold back the closing hint and the buttons, but the report still goes out as a normal
    // result, so the model can read what to correct.
    if (issues.errors.isEmpty()) {
        // An engineering bill gets no save buttons here even without errors; the text sends the
        // model on to check_engineering.
        if (bill.engineering) {
            r.text += QStringLiteral("\nЦените са пълни; инженеринговата сметка се проверява докрай с "
                                     "check_engineering.");
        } else {
            r.text += QStringLiteral("\nГотово — кажи на потребителя за бутоните „Попълни образеца…“ и "
                                     "„Запази в Zamrik…“.");
            r.ui.insert(QStringLiteral("actions"), kc::priceSaveActions());
        }
    }
    // The card is added with or without errors, so an incomplete bill shows its totals too.
    r.ui.insert(QStringLiteral("card"),
                kc::priceTotalsCard(bill, tp::loadKss(context.store, context.orderId, true)));
    r.detail = QStringLiteral("%1 € без ДДС").arg(kc::money(bill.sum()));
    return r;
}

namespace {

using JsonSchema::arrayOf;
using JsonSchema::objectSchema;
using JsonSchema::typed;

// Schema of a number from 0 up. The description key is left out when no text is given, as for
// dr_trud, which carries only the type and the minimum.
QJsonObject number(const QString &description = QString())
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("minimum"), 0}};
    if (!description.isEmpty())
        o.insert(QStringLiteral("description"), description);
    return o;
}

QJsonObject estimateSchema()
{
    // The second list names the required keys, so an estimate may come without its basis.
    return objectSchema(
        {
            {QStringLiteral("id"), typed("string")},
            {QStringLiteral("estimate"), number(QStringLiteral("€ за мярка, без ДДС"))},
            {QStringLiteral("basis"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                         {QStringLiteral("description"),
                          QStringLiteral("Какво включва цената (материал, труд, механизация)")}}},
        },
        {QStringLiteral("id"), QStringLiteral("estimate")});
}

QJsonObject indicatorsSchema()
{
    // No required list is given, so the rate or a single percentage can be sent by itself.
    return objectSchema({
        {QStringLiteral("rate"), number(QStringLiteral("Часова ставка, €/ч.ч."))},
        {QStringLiteral("dr_trud"), number()},
        {QStringLiteral("dsr_mat"), number()},
        {QStringLiteral("dr_meh"), number()},
        {QStringLiteral("profit"), number()},
    });
}

} // namespace

QString PriceKssTool::name() const
{
    return QStringLiteral("price_kss");
}

QString PriceKssTool::sections() const
{
    return kPricingSection;
}

QString PriceKssTool::description() const
{
    // This text names schema keys such as estimates, manual and base_version, so a key renamed in
    // schema() must be renamed here as well.
    return QStringLiteral(
        "Остойностява КСС (документът ksc — „Остойностена КСС“): единичните цени на позициите от "
        "прикачената КСС (1:1, с групите) — от всички листове по параметъра „КСС“ на поръчката "
        "(иначе листовете с таблица на КСС, намерени от програмата; отчетът казва кои са взети и кои "
        "не). Позициите с анализ (КСС с анализи или прикачени анализи) вземат цената от анализа. За "
        "останалите дай estimates — пазарна единична цена в € без ДДС по твоето знание за текущите "
        "цени в България (без проучване в интернет), с кратко основание (какво включва цената). "
        "manual — цена, зададена от потребителя. total — крайна сума без ДДС: програмата я "
        "разпределя пропорционално на оценките (анализите и ръчните цени остават), закръглява до "
        "стотинка и изравнява остатъка; adjust_analyses: true — и позициите с анализ участват, а "
        "анализите се изравняват към новите цени само с труда. indicators — декларираните "
        "показатели за ценообразуване, когато няма анализи. Преди цените сверява мерките и "
        "количествата. base_version — прочетената версия (0 за нов документ). Големи КСС — "
        "оценките на порции.");
}

QJsonObject PriceKssTool::schema() const
{
    QJsonObject baseVersion{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 0}};
    // Only base_version is required. A call may carry just a total, or one portion of the
    // estimates of a large bill. The minimum of 0 is needed because 0 is the version given for a
    // new document.
    return objectSchema(
        {
            {QStringLiteral("estimates"), arrayOf(estimateSchema())},
            {QStringLiteral("manual"),
             arrayOf(objectSchema({{QStringLiteral("id"), typed("string")}, {QStringLiteral("price"), number()}},
                                  {QStringLiteral("id"), QStringLiteral("price")}))},
            {QStringLiteral("clear_manual"), arrayOf(typed("string"))},
            {QStringLiteral("total"), number(QStringLiteral("Крайна сума без ДДС, €"))},
            {QStringLiteral("vat"), number(QStringLiteral("ДДС, % (20)"))},
            {QStringLiteral("adjust_analyses"), typed("boolean")},
            {QStringLiteral("indicators"), indicatorsSchema()},
            {QStringLiteral("base_version"), baseVersion},
        },
        {QStringLiteral("base_version")});
}

QString PriceKssTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    // The key depends on the order alone: order X gives X/ksc whatever the input holds.
    return context.orderId + QStringLiteral("/ksc");
}

QString PriceKssTool::icon() const
{
    return QStringLiteral("receipt_long");
}

QString PriceKssTool::title(const QJsonObject &input) const
{
    // The total is tested first, so a call that carries both a total and estimates is titled as a
    // distribution.
    if (input.contains(QStringLiteral("total")))
        return QStringLiteral("Разпределя крайната сума по КСС");
    // A missing estimates key reads as an empty array and n is 0, so a call with only manual
    // prices gets the general title. Three estimates give the title with the counted 3.
    const qsizetype n = input.value(QStringLiteral("estimates")).toArray().size();
    return n >= 1 ? QStringLiteral("Остойностява %1").arg(bgnum::counted(n, QStringLiteral("позиция"), QStringLiteral("позиции"))) : QStringLiteral("Остойностява КСС");
}
