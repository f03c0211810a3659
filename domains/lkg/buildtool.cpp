// lkg_build: the schedule from the bill of quantities, its analyses and the
// engineering estimate, planned to the term and written as one version.
#include "agent/ordertools/ordertools.h"
#include "core/bgcount.h"
#include "domains/an/book.h"
#include "domains/ing/plan.h"
#include "domains/lkg/build.h"
#include "domains/lkg/document.h"
#include "domains/lkg/toolshared.h"
#include "domains/lkg/tools.h"
#include "domains/lkg/tooltexts.h"
#include "domains/kss/billload.h"
#include "orders/orderstore.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <optional>

namespace {

// Errors of a schedule that cannot be built, listed at most.
constexpr int kBuildListedErrors = 30;

// Used as an exact key into the order parameters, so it must match the stored name letter for
// letter.
const QString kTermParam = QStringLiteral("Срок за изпълнение, дни");

// Where the design term came from.
enum class DesignSource { None, Estimate, Argument };

// A whole number given in the arguments; none when absent or not one.
std::optional<int> wholeArgument(const QJsonObject &input, const QString &key)
{
    const QJsonValue v = input.value(key);
    const double d = v.toDouble();
    // JSON has a single number type, so wholeness is tested by value: 30.0 gives 30, while 30.5,
    // the text "30" and 1e12 give none. The range test precedes the cast because converting a
    // double outside int's range is undefined.
    if (!v.isDouble() || d != std::floor(d) || d < INT_MIN || d > INT_MAX)
        return std::nullopt;
    return int(d);
}

// The term from the arguments, else from the order parameter; 0 when neither.
int termOf(const QJsonObject &input, const QMap<QString, QString> &params)
{
    // A given term wins whatever its value: 0 or a negative number does not fall back to the order
    // parameter, and readInputs then refuses it.
    if (const std::optional<int> srok = wholeArgument(input, QStringLiteral("srok")))
        return *srok;
    bool ok = false;
    // The whole text has to be a number: " 90 " gives 90, but "90 дни" gives 0, the same as a
    // missing parameter.
    const int fromParams = params.value(kTermParam).trimmed().toInt(&ok);
    return ok ? fromParams : 0;
}

QString objectOf(const QMap<QString, QString> &params, const ToolContext &context)
{
    // Presence decides, not content: an empty "Обект" is still used, and neither "Наименование"
    // nor the order's name is tried.
    if (params.contains(QStringLiteral("Обект")))
        return params.value(QStringLiteral("Обект"));
    if (params.contains(QStringLiteral("Наименование")))
        return params.value(QStringLiteral("Наименование"));
    return context.store->orderName(context.orderId);
}

// The estimate's items by number to their kind words; the later one of a
// number wins.
QHash<QString, QString> kindsOf(const ing::Plan &estimate)
{
    QHash<QString, QString> kinds;
    // Items without a kind are skipped, so they cannot blank out an earlier word for the same
    // number, and their positions are judged by name and group.
    for (const ing::Item &item : estimate.items)
        if (!item.type.isEmpty())
            kinds.insert(item.id, item.type);
    return kinds;
}

// The design days stated in the estimate's term text, 0 when none.
int designDaysOfEstimate(const QString &term)
{
    // Allows up to 20 non-digits between the word and its number: "Проектиране: 30 дни, СМР: 90
    // дни" gives 30. At most four digits are captured, so the conversion to int cannot overflow.
    static const QRegularExpression re(QStringLiteral("проектиране\\D{0,20}(\\d{1,4})"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(term);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// What the build reads besides the bill: parameters, analyses, estimate.
struct BuildInputs
{
    lkg::Params params;
    // Owned here and lent to buildPlan by address, so the inputs have to live until the plan is
    // built. `hasBook` tells whether the address is passed at all.
    an::Book book;
    bool hasBook = false;
    bool hasEstimate = false;
    QHash<QString, QString> kinds;
    DesignSource designSource = DesignSource::None;
};

// Steps 4–11 of the build: the parameters; an error text when they refuse.
QString readInputs(const QJsonObject &input, const ToolContext &context, BuildInputs &in)
{
    // The checks run in order and the first failure returns its text, leaving `in` partly filled;
    // the caller must not build from it then. The term comes first because the design days are
    // later compared with it.
    const QMap<QString, QString> params = lkgOrderParams(context.store, context.orderId);
    in.params.term = termOf(input, params);
    if (in.params.term <= 0)
        return QStringLiteral("Няма срок — попитайте потребителя (ask_user) за срока в календарни дни или "
                              "го запишете в параметрите (update_order_params).");
    in.params.object = objectOf(params, context);
    // Leaving the date out and giving a bad one differ: without the argument the date stays
    // invalid and buildPlan picks a Monday, while an unreadable date is refused.
    if (input.contains(QStringLiteral("start_date"))) {
        in.params.startDate = lkgParseDate(input.value(QStringLiteral("start_date")).toString());
        if (!in.params.startDate.isValid())
            return QStringLiteral("Началната дата е дд.мм.гггг.");
    }
    // The defaults also cover values of the wrong type, such as text in place of a number. For the
    // framing, buildPlan tests for "pismo" alone, so any other word behaves as "akt2".
    in.params.workDays = input.value(QStringLiteral("rezhim")).toInt(7);
    in.params.framing = input.value(QStringLiteral("obramchvane")).toString(QStringLiteral("akt2"));
    in.hasBook = lkgLoadAnalyses(context.store, context.orderId, in.book);
    in.params.normsFromAnalyses = in.hasBook;
    int estimateVersion = 0;
    const ing::Plan estimate = ing::load(context.store, context.orderId, &estimateVersion);
    // The version, not the plan's content, tells whether an estimate exists. Without one the kinds
    // stay empty and run passes none on.
    in.hasEstimate = estimateVersion >= 1;
    if (in.hasEstimate)
        in.kinds = kindsOf(estimate);
    // An argument that is missing, not whole, zero or negative counts as not given, which lets the
    // estimate's term text supply the days.
    in.params.designDays = wholeArgument(input, QStringLiteral("srok_proektirane")).value_or(0);
    if (in.params.designDays > 0) {
        in.designSource = DesignSource::Argument;
    } else if (in.hasEstimate) {
        // When the text states no days this is 0 and the source remains None; designPeriod then
        // derives the days from the term and the number of design positions.
        in.params.designDays = designDaysOfEstimate(estimate.term);
        if (in.params.designDays > 0)
            in.designSource = DesignSource::Estimate;
    }
    // Equality is refused too, since nothing would be left for construction. With a term of 90, 90
    // design days are an error, while 89 pass and designPeriod cuts them to 88.
    if (in.params.designDays >= in.params.term)
        return QStringLiteral("Срокът за проектиране (%1) не е по-малък от общия срок (%2) — "
                              "проектирането е част от него.")
            .arg(bgnum::counted(in.params.designDays, QStringLiteral("ден"), QStringLiteral("дни")), bgnum::counted(in.params.term, QStringLiteral("ден"), QStringLiteral("дни")));
    return QString();
}

// Rows of the written plan that the answer counts.
struct RowCounts
{
    int withoutAnalysis = 0;
    int design = 0;
    int supervision = 0;
};

RowCounts countRows(const lkg::Plan &plan)
{
    RowCounts c;
    // True until the first framework row and false from there on. It picks out the design
    // positions because buildPlan appends the design block ahead of the others.
    bool beforeFramework = true;
    for (const lkg::Row &r : plan.rows) {
        beforeFramework = beforeFramework && !r.framework;
        // Frame rows and group branches carry no bill position, so they are left out of the
        // counts.
        if (r.kssPosition.isEmpty())
            continue;
        c.withoutAnalysis += r.fromAnalysis ? 0 : 1;
        // Without a design period the engineering note is not written, so its two counts stay 0.
        if (plan.designDays >= 1) {
            c.design += beforeFramework ? 1 : 0;
            // Among the rows made from bill positions, appendSupervision is the one that marks
            // them as lasting the whole term.
            c.supervision += r.wholeTerm ? 1 : 0;
        }
    }
    return c;
}

QString engineeringNote(const lkg::Plan &plan, const RowCounts &c, DesignSource source)
{
    QString from;
    switch (source) {
    case DesignSource::None:
        from = QStringLiteral("срок за проектиране няма — взети са 20 % от общия срок; ако документацията "
                              "го дава, подай го: lkg_edit с params: {srok_proektirane} и plan: \"auto\"");
        break;
    case DesignSource::Estimate:
        from = QStringLiteral("срокът за проектиране е от инженеринговата сметка");
        break;
    case DesignSource::Argument:
        from = QStringLiteral("срокът за проектиране е подаден");
        break;
    }
    // Carries its own leading semicolon, so that with no supervision positions the sentence closes
    // without stray punctuation.
    const QString supervision =
        c.supervision > 0 ? QStringLiteral("; авторският надзор (%1 поз.) е съпровождаща дейност през цялото "
                                           "строителство")
                                .arg(c.supervision)
                          : QString();
    // The first two calls fill %1 and %2; the last one fills %3 and %4 in a single pass, so that
    // the inserted texts are not searched for markers.
    return QStringLiteral("\nИнженеринг: %1 проектни позиции са в „Етап Проектиране“ — дни 1–%2 (%3); "
                          "„Етап Предварителна подготовка на строителството“ започва след него (акт обр. 2 е "
                          "след последната проектна дейност)%4. Одобряването на проекта и разрешението за "
                          "строеж не са в графика — ако документацията ги включва в срока, добави ги като "
                          "собствени редове след проектирането (lkg_edit, insert).")
        .arg(c.design)
        .arg(plan.designDays)
        .arg(from, supervision);
}

QString sourceLine(const tp::Kss &bill, bool hasBook, const RowCounts &c)
{
    const QString how =
        hasBook ? QStringLiteral("Нвр, специалисти, механизация и материали — от анализите (%1 без "
                                 "анализ)")
                      .arg(bgnum::counted(c.withoutAnalysis, QStringLiteral("позиция"), QStringLiteral("позиции")))
                : QStringLiteral("без анализи — попълни Нвр, специалностите, НКПД и механизацията на позициите "
                                 "с lkg_edit по нормите на умението (lkg_method normi и nkpd)");
    // One call with three texts, because a file name may itself contain something like "%2"; with
    // chained calls the next one would replace it.
    return QStringLiteral("Сглобен от %1 (%2), %3.\n")
        .arg(bill.file, bgnum::counted(bill.positions.size(), QStringLiteral("позиция"), QStringLiteral("позиции")), how);
}

const QString kClosingLine = QStringLiteral(
    "\nПрегледай технологичната последователност (връзките на позициите са поточни по реда на КСС) и "
    "бригадите; поправи с lkg_edit (plan: \"links\" препланира по връзките, \"auto\" — наново до срока).");

// Steps 15–18: the answer about the written plan.
ToolResult buildAnswer(const lkg::Plan &plan, const tp::Kss &bill, const BuildInputs &in,
                  const ToolContext &context)
{
    // Counted from the finished plan and not from the bill, so the numbers agree with the rows
    // that were written.
    const RowCounts c = countRows(plan);
    bool clean = false;
    ToolResult r;
    // lkgAnswer also sets `clean`, so it has to run before the test for the save actions below.
    r.text = sourceLine(bill, in.hasBook, c) + lkgAnswer(plan, context, &clean);
    if (plan.designDays >= 1)
        r.text += engineeringNote(plan, c, in.designSource);
    r.text += kClosingLine;
    // Saving is offered only for a clean plan in which every position was filled from an analysis;
    // a single position without one withholds the actions.
    if (clean && c.withoutAnalysis == 0)
        r.ui.insert(QStringLiteral("actions"), lkgSaveActions());
    const lkg::Stats s = lkg::stats(plan);
    r.detail = QStringLiteral("%1 · срок %2 · К1 %3 · К2 %4")
                   .arg(bgnum::counted(plan.rows.size(), QStringLiteral("ред"), QStringLiteral("реда")), bgnum::counted(plan.term, QStringLiteral("ден"), QStringLiteral("дни")),
                        lkg::coefficientText(s.k1), lkg::coefficientText(s.k2));
    return r;
}

} // namespace

QString LkgBuildTool::name() const
{
    return QStringLiteral("lkg_build");
}

QString LkgBuildTool::sections() const
{
    return QStringLiteral("02");
}

QString LkgBuildTool::description() const
{
    return lkg::texts::buildDescription();
}

QJsonObject LkgBuildTool::schema() const
{
    // The keys are repeated as literals in readInputs and run, so a rename has to be made in both
    // places. The fallbacks live there too: 7 working days, "akt2", a crew of 2, and the term from
    // the order parameters.
    const QJsonObject props{
        {QStringLiteral("srok"), lkgIntProp(QStringLiteral("Срок в календарни дни"), 1)},
        {QStringLiteral("srok_proektirane"),
         lkgIntProp(QStringLiteral("Само при инженеринг: срокът за проектиране в календарни дни (част от "
                                   "общия срок)"),
                    1)},
        {QStringLiteral("start_date"), lkgStringProp(QStringLiteral("Начална дата дд.мм.гггг"))},
        {QStringLiteral("rezhim"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                     {QStringLiteral("enum"), QJsonArray{5, 6, 7}},
                     {QStringLiteral("description"), QStringLiteral("Работни дни в седмицата (7 — по шаблона)")}}},
        {QStringLiteral("obramchvane"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                     {QStringLiteral("enum"), QJsonArray{QStringLiteral("akt2"), QStringLiteral("pismo")}}}},
        {QStringLiteral("hora"), lkgIntProp(QStringLiteral("Хора по подразбиране на позиция (1–3; 2)"), 1)},
        {QStringLiteral("replace"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
        {QStringLiteral("base_version"), lkgIntProp(QString(), 0)},
    };
    // Only the base version is required, as the other arguments have fallbacks or may be absent.
    // With additional properties off, a misspelt name is invalid instead of being silently
    // ignored.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), props},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("base_version")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString LkgBuildTool::writesDocument(const QJsonObject &, const ToolContext &context) const
{
    // The input plays no part: runs in the same context name the same key, whether they create the
    // schedule or replace it.
    return lkg::scheduleLockKey(context);
}

QString LkgBuildTool::icon() const
{
    return QStringLiteral("view_timeline");
}

QString LkgBuildTool::title(const QJsonObject &) const
{
    return QStringLiteral("Сглобява линейния график");
}

ToolResult LkgBuildTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    // Version 0 means that there is no schedule yet. From version 1 on, a rebuild needs an
    // explicit replace: true, because it discards edits made to the existing rows.
    const int existing = context.store->version(context.orderId, QStringLiteral("lkg"));
    if (existing > 0 && !input.value(QStringLiteral("replace")).toBool(false))
        return ToolResult::error(QStringLiteral("Графикът вече съществува (версия %1) — промени го с lkg_edit или "
                                                "подай replace: true, за да го сглобиш наново.")
                                     .arg(existing));
    const tp::Kss bill = tp::loadKss(context.store, context.orderId, true);
    // Checked before the inputs are read, so a missing bill is reported ahead of a missing term.
    if (bill.positions.isEmpty())
        return ToolResult::error(QStringLiteral("Няма прикачена КСС (таблица с наименование, мярка и количество). "
                                                "Помолете потребителя да я прикачи."));
    BuildInputs in;
    const QString refused = readInputs(input, context, in);
    if (!refused.isEmpty())
        return ToolResult::error(refused);
    // Falls back to 2 when the value is absent, not a number or not whole.
    const int crew = input.value(QStringLiteral("hora")).toInt(2);
    // Null stands for "none": without a book no row gets an analysis, and without an estimate the
    // phases come from names and groups.
    const lkg::Plan plan = lkg::buildPlan(in.params, bill, in.hasBook ? &in.book : nullptr, crew,
                                          in.hasEstimate ? &in.kinds : nullptr);
    // Checked before the write, so a plan with errors leaves the stored schedule as it was.
    const QStringList errors = lkg::check(plan).errors;
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Графикът не може да се сглоби:\n- ")
                                 + errors.mid(0, kBuildListedErrors).join(QStringLiteral("\n- ")));
    const QString summary = QStringLiteral("сглобен от КСС (%1)%2")
                                .arg(bgnum::counted(bill.positions.size(), QStringLiteral("позиция"), QStringLiteral("позиции")),
                                     in.hasBook ? QStringLiteral(", Нвр от анализите") : QString());
    QString error;
    // The caller's base version goes along with the write, and a missing one is sent as 0. When
    // the write fails, the store's own message becomes the tool's error and no answer is built.
    if (!context.store->write(context.orderId, QStringLiteral("lkg"), lkg::render(plan), context.by, summary,
                              input.value(QStringLiteral("base_version")).toInt(0), &error))
        return ToolResult::error(error);
    return buildAnswer(plan, bill, in, context);
}
