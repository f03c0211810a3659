// check_engineering: the engineering check and the priced bill's own check,
// the report for the model, the coverage card and the save buttons.
#include "domains/ing/tools.h"

#include "agent/ordertools/ordertools.h"
#include "domains/an/loader.h"
#include "domains/ing/arrange.h"
#include "domains/ing/check.h"
#include "domains/ing/plan.h"
#include "domains/kc/bill.h"
#include "domains/kc/document.h"
#include "domains/kc/priced.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace {

QString amount(double x)
{
    return kc::money(x) + QStringLiteral(" €");
}

// The value arrives already formatted as text. The kind is "ok" or "warn" for the rows built
// below.
QVariantMap row(const QString &kind, const QString &text, const QString &note, const QString &value)
{
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("text"), text},
            {QStringLiteral("note"), note},
            {QStringLiteral("value"), value}};
}

// Rounding matters here: 0.29 × 100 is slightly below 29 as a double, and cutting off the fraction
// would give 28.
qint64 cents(double x)
{
    return std::llround(x * 100);
}

// Builds the coverage row in every case, the rows for interpretations and for the estimated value
// only when there is something to show, and two tiles with the totals.
QVariantMap card(const ing::Plan &plan, const kc::Priced &priced)
{
    const ing::Counts c = ing::counts(plan, priced);
    const double sum = priced.sum();
    QVariantList rows;
    // A point without a position but with a reason does not spoil the row; only unreviewed points
    // and gaps do.
    if (c.open + c.gaps == 0)
        rows << row(QStringLiteral("ok"), QStringLiteral("Покритие на заданието"),
                    QStringLiteral("%1 с позиция, %2 с причина").arg(c.covered).arg(c.explained),
                    QStringLiteral("%1 точки").arg(c.points));
    else
        rows << row(QStringLiteral("warn"), QStringLiteral("Покритие на заданието"),
                    QStringLiteral("%1 неразгледани, %2 непокрити").arg(c.open).arg(c.gaps),
                    QStringLiteral("%1 точки").arg(c.points));
    if (c.interpreted > 0)
        rows << row(QStringLiteral("warn"), QStringLiteral("Тълкувания"),
                    QStringLiteral("%1 позиции").arg(c.interpreted), amount(c.interpretedValue));
    // A zero estimate is skipped, since the percentage below divides by it.
    if (plan.hasEstimatedValue && plan.estimatedValue > 0) {
        // Between 80 % and 100 % of the estimated value, compared in whole
        // cents so that an exact 80 % or 100 % is not lost to rounding.
        const qint64 s = cents(sum);
        const qint64 v = cents(plan.estimatedValue);
        // For an estimate of 100 000.00 €, a sum of 80 000.00 is within the range (80 000 000 ≥ 80
        // 000 000) and 79 999.99 is not. ing::check draws the same bounds but stays silent on a
        // zero sum, which gets "warn" here.
        const bool within = s * 10 >= v * 8 && s <= v;
        // For display only, with one decimal. A share of 79.96 % is shown as 80 while the row is
        // still "warn", because that is decided from the cents.
        const double percent = std::round(sum / plan.estimatedValue * 1000) / 10;
        rows << row(within ? QStringLiteral("ok") : QStringLiteral("warn"), QStringLiteral("Прогнозна стойност"),
                    kc::num(percent, -1) + QStringLiteral(" % от нея"), amount(plan.estimatedValue));
    }
    const QVariantList tiles{
        QVariantMap{{QStringLiteral("label"), QStringLiteral("Крайна сума без ДДС")},
                    {QStringLiteral("value"), amount(sum)}},
        QVariantMap{{QStringLiteral("label"),
                     QStringLiteral("Крайна сума с ДДС (%1%)").arg(kc::num(priced.vatPercent, -1))},
                    {QStringLiteral("value"), amount(sum + priced.vatSum())},
                    {QStringLiteral("accent"), true}},
    };
    return {{QStringLiteral("rows"), rows}, {QStringLiteral("tiles"), tiles}};
}

} // namespace

QString CheckEngineeringTool::name() const
{
    return QStringLiteral("check_engineering");
}

QString CheckEngineeringTool::description() const
{
    return QStringLiteral(
        "Проверява инженеринговата сметка: всички точки разгледани и точките с работа покрити, всяка "
        "позиция с основание, проектните части срещу СМР, изпитванията (едното или другото), сумата "
        "спрямо прогнозната стойност и ограниченията. Дава и какво е тълкуване, и какво не е включено. "
        "Без грешки — под него са бутоните „Отвори КСС“, „Запази в Excel…“ и „Запази в Zamrik…“.");
}

QJsonObject CheckEngineeringTool::schema() const
{
    // No properties: run() reads all it needs from the store by the order's id.
    static const QJsonObject kSchema =
        QJsonDocument::fromJson(R"json({"type": "object", "properties": {}, "additionalProperties": false})json")
            .object();
    return kSchema;
}

QString CheckEngineeringTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckEngineeringTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Проверява инженеринговата сметка");
}

// Reads the stored plan, bill and analyses, runs both checks and builds the report, the buttons
// and the card from their results. It writes nothing to the store itself.
ToolResult CheckEngineeringTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    int version = 0;
    const ing::Plan plan = ing::load(context.store, context.orderId, &version);
    // The version is filled in by load; below 1 the order is treated as having no estimate yet.
    if (version < 1)
        return ToolResult::error(QStringLiteral("Още няма инженерингова сметка — започни с engineering_spec."));
    const kc::Priced priced = kc::loadPriced(context.store, context.orderId);
    const an::Sourced analyses = an::loadOrderAnalyses(context.store, context.orderId);
    // Without analyses a null pointer is passed instead of an empty book. Otherwise the pointer
    // leads into the local above, which lives until run() returns.
    const kc::Issues pricedIssues =
        kc::check(priced, analyses.book.analyses.isEmpty() ? nullptr : &analyses.book);
    const ing::Issues issues = ing::check(plan, priced);

    ToolResult r;
    r.text = ing::reportText(plan, priced, issues, pricedIssues);
    // Errors of both checks count equally, and a single one withholds the save buttons. Warnings
    // do not, but they are still shown in the report and the lines.
    const qsizetype errors = pricedIssues.errors.size() + issues.errors.size();
    if (errors == 0) {
        r.text += QStringLiteral(
            "\nБез грешки. Кажи на потребителя за изгледа „Инженерингова сметка“ и бутоните „Запази в "
            "Excel…“ (листове Проектосметка, Допускания, Покритие на заданието) и „Запази в Zamrik…“. "
            "Завърши с кратко резюме: сумата с и без ДДС, процентът от прогнозната, основните "
            "допускания, кое е тълкуване и какво не е включено.");
        r.ui.insert(QStringLiteral("actions"), QVariantList{QStringLiteral("open-ksc"), QStringLiteral("save-ing-xlsx"),
                                                            QStringLiteral("save-ksc-zm7")});
    } else {
        // With errors the bill can still be opened, so that the user can look at the positions
        // concerned.
        r.ui.insert(QStringLiteral("actions"), QVariantList{QStringLiteral("open-ksc")});
    }
    r.ui.insert(QStringLiteral("card"), card(plan, priced));
    r.detail = QStringLiteral("%1 € без ДДС · %2 грешки").arg(kc::money(priced.sum())).arg(errors);
    // Errors go before warnings so that the cut to 40 lines drops warnings first. The detail above
    // counts all errors, including those beyond the cut.
    r.lines = pricedIssues.errors + issues.errors + pricedIssues.warnings + issues.warnings;
    r.lines = r.lines.mid(0, 40);
    return r;
}
