/*
 * Stores the requirements text of an order as one document and tells the caller how much of it is
 * found word for word in the input documents. In run, the order is checked first, then, for the
 * fast variant only, the content, and a refusal there leaves the document untouched. The verbatim
 * comparison comes after the write, so it informs but does not block. The helpers build the
 * refusal and the report, while the remaining methods describe the tool to its caller.
 */
#include "domains/tp/documents/reqtools.h"

#include "agent/tools/jsonschema.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/reqcheck.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/documents/verbatim.h"
#include "orders/orderstore.h"

#include <QJsonArray>

namespace requirementstool_detail {

// Shared by run and writesDocument, so the document announced is the one written.
const QString kDocId = QStringLiteral("tp/iziskvania");
constexpr int kMaxProblems = 20;
// The text gets up to 25 missing items, while the separate lines field gets only the first eight
// of them.
constexpr int kMaxMissingInText = 25;
constexpr int kMaxMissingLines = 8;
constexpr int kMaxQuoted = 120;

QString noOrderText()
{
    return QStringLiteral("Този чат не е свързан с поръчка.");
}

// The refusal of the fast variant, empty when the lists hold nothing of
// another kind.
QString fastVariantRefusal(const OrderStore *store, const QString &orderId, const QString &text)
{
    // Works on the text as passed in, before it is stored, and compares it with the contents of
    // the input documents without their names.
    QList<QString> tenderTexts;
    for (const tp::NamedText &t : tp::inputTexts(store, orderId))
        tenderTexts.append(t.text);
    const QList<QString> problems =
        tp::proveriIziskvaniata(tp::parseRequirements(text), tenderTexts);
    if (problems.isEmpty())
        return QString();
    return QStringLiteral(
               "Изискванията не са записани:\n- %1\n„рискове:“ са само рисковете, за които "
               "Възложителят иска анализ и мерки (в методиката са наречени рискове). Основанията за "
               "отстраняване („от участие се отстраняват оферти, които…“, „ще бъде отстранен "
               "участник, който…“) се спазват в самото предложение — не се описват с мерки; може да "
               "останат като обикновен ред под изискването. „атрибути:“ са само съставките, които "
               "методиката иска за ВСЯКА мярка (същност, дейности, отговорник, контрол, очакван "
               "ефект…); условията за формата („в календарни дни“, „цяло число“, „оформен като "
               "Приложение“) се спазват в документа, не са атрибути.")
        .arg(problems.mid(0, kMaxProblems).join(QStringLiteral("\n- ")));
}

// Adds the verbatim part of the report: the counts, the items not found and
// the step lines.
void addVerbatimReport(ToolResult &r, const tp::Requirements &parsed,
                       const QList<tp::NamedText> &texts)
{
    const int count = int(parsed.items.size());
    // Without input texts there is nothing to compare with, so the report says the check was not
    // made instead of counting each item as missing.
    if (texts.isEmpty()) {
        r.text += QStringLiteral("Няма входящи документи с текст — дословността не е проверена.");
        r.detail = QStringLiteral("%1 изисквания · дословността не е проверена").arg(count);
        return;
    }
    const QList<tp::VerbatimHit> hits = tp::verbatimCheck(parsed, texts);
    // An empty found field marks an item that no input document contains. The message fills its
    // placeholders in one pass, so a percent sign with a digit in a quoted item is left alone.
    QStringList missing;
    for (const tp::VerbatimHit &hit : hits)
        if (hit.found.isEmpty())
            missing << QStringLiteral("- %1 „%2“ (ред %3)")
                           .arg(hit.kind, hit.text.left(kMaxQuoted), QString::number(hit.line));
    const int total = int(hits.size());
    // With 40 hits, 30 of them missing, the report says 10 of 40, lists 25 items and adds that 5
    // more remain.
    const int found = total - int(missing.size());
    r.text += QStringLiteral("Дословно от входящите документи: %1 от %2.").arg(found).arg(total);
    if (!missing.isEmpty()) {
        r.text += QStringLiteral("\nНЕ са намерени дословно (сверете с документа и поправете с "
                                 "думите на Възложителя):\n")
                  + missing.mid(0, kMaxMissingInText).join(QLatin1Char('\n'));
        if (missing.size() > kMaxMissingInText)
            r.text += QStringLiteral("\n… и още %1").arg(missing.size() - kMaxMissingInText);
    }
    r.detail = QStringLiteral("%1 изисквания · дословно %2 от %3").arg(count).arg(found).arg(total);
    r.lines = missing.mid(0, kMaxMissingLines);
}

} // namespace requirementstool_detail

QString WriteRequirementsTool::name() const
{
    return QStringLiteral("write_requirements");
}

QString WriteRequirementsTool::sections() const
{
    return QStringLiteral("03");
}

QString WriteRequirementsTool::description() const
{
    // This text is the caller's guide to the format that parseRequirements reads, so a change to
    // the format has to be reflected here.
    return QStringLiteral(
        "Записва изискванията на методиката за оценка (tp/iziskvania): всеки изискуем елемент е "
        "„# …“ — наименованието му с ДУМИТЕ на Възложителя (до първата точка, напр. „# Концепция "
        "и подход“), в неговия ред, а пълният му текст — дословно на реда под заглавието; "
        "всичко, което изречението му назовава — „## …“ (подточки); под заглавието — „атрибути: "
        "…; …“ (дословно от методиката), „рискове:“ (рисковете на Възложителя дословно, по един "
        "на ред „- …“), „аспекти:“. Подай целия текст и base_version (0 за нов документ, иначе "
        "прочетената версия). Програмата проверява формата и дали всеки текст е дословно от "
        "входящите документи.");
}

// Builds the input schema for a tool that stores a whole text document; only the description of
// the text varies. Both fields are required, and base_version starts at 0, the value for a new
// document.
QJsonObject tp::textDocumentSchema(const QString &description)
{
    QJsonObject text = JsonSchema::typed("string");
    text.insert(QStringLiteral("minLength"), 3);
    text.insert(QStringLiteral("description"), description);
    QJsonObject base = JsonSchema::typed("integer");
    base.insert(QStringLiteral("minimum"), 0);
    return JsonSchema::objectSchema({{QStringLiteral("text"), text}, {QStringLiteral("base_version"), base}},
                                    {QStringLiteral("text"), QStringLiteral("base_version")});
}

QJsonObject WriteRequirementsTool::schema() const
{
    return tp::textDocumentSchema(QStringLiteral("Целият iziskvania.md"));
}

QString WriteRequirementsTool::writesDocument(const QJsonObject &input,
                                              const ToolContext &context) const
{
    Q_UNUSED(input);
    // The input plays no part because the target is fixed: order 17 gives 17/tp/iziskvania.
    return context.orderId + QLatin1Char('/') + requirementstool_detail::kDocId;
}

QString WriteRequirementsTool::icon() const
{
    return QStringLiteral("checklist");
}

QString WriteRequirementsTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Записва изискванията");
}

ToolResult WriteRequirementsTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = requirementstool_detail;
    // The null test must come first, as it guards the hasOrder call and the dereference below.
    if (!context.store || !context.store->hasOrder(context.orderId))
        return ToolResult::error(d::noOrderText());
    OrderStore &store = *context.store;
    const QString text = input.value(QStringLiteral("text")).toString();
    // This check has to precede the write, since its refusal says that the requirements were not
    // stored.
    if (tp::barzoTP(&store, context.orderId)) {
        const QString refusal = d::fastVariantRefusal(&store, context.orderId, text);
        if (!refusal.isEmpty())
            return ToolResult::error(refusal);
    }
    QString error;
    // The caller's base version goes along with the text, and a missing one is sent as 0. If the
    // store declines, its own error text is returned and no report is built.
    if (!store.write(context.orderId, d::kDocId, text, context.by,
                     QStringLiteral("изискванията на методиката"),
                     input.value(QStringLiteral("base_version")).toInt(0), &error))
        return ToolResult::error(error);
    const tp::Requirements parsed = tp::parseRequirements(text);
    int subpoints = 0;
    for (const tp::Requirement &r : parsed.items)
        subpoints += int(r.subpoints.size());
    ToolResult r;
    // The version is read after the write, so it is the one just stored. This line must be set
    // before addVerbatimReport, which appends to the text, and its closing newline separates the
    // two parts.
    r.text = QStringLiteral("Записано (версия %1): %2 изисквания, %3 подточки.\n")
                 .arg(store.version(context.orderId, d::kDocId))
                 .arg(parsed.items.size())
                 .arg(subpoints);
    d::addVerbatimReport(r, parsed, tp::inputTexts(&store, context.orderId));
    return r;
}
