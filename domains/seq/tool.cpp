/*
 * Checks one schedule of an order and stores the result as the order's "ptg" document. Each run
 * computes the rule findings afresh, then lays the judgements on top in a fixed order: reasons and
 * model findings from the previous report, the model's new findings, and last its acceptances. The
 * previous report also supplies the default source, a fallback for the term and the numbering that
 * acceptances refer to. Rule findings are matched between runs by key(), because their positions
 * in the list can change.
 */
#include "domains/seq/tool.h"

#include "core/bgcount.h"
#include "agent/ordertools/ordertools.h"
#include "agent/tools/tooltable.h"
#include "core/clock.h"
#include "domains/kss/billload.h"
#include "domains/lkg/document.h"
#include "domains/seq/log.h"
#include "domains/seq/report.h"
#include "domains/seq/rules.h"
#include "domains/seq/source.h"
#include "domains/tp/schedule/scheduleload.h"
#include "orders/orderstore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int kPlace = 70;
const QString kPtg = QStringLiteral("ptg");
const QString kOwn = QStringLiteral("lkg");

QString sourceOf(const QJsonObject &input)
{
    return input.value(QStringLiteral("source")).toString().trimmed();
}

// Step 5: the term to check against when the call gives none.
int deadlineFor(const QJsonObject &input, const ToolContext &context, const QString &source,
                const seq::Report &previous, int previousVersion)
{
    // toInt() gives 0 for a missing value, so a 0 in the call counts as not given and the search
    // goes on; it does not switch the term off.
    const int given = input.value(QStringLiteral("deadline")).toInt();
    if (given >= 1)
        return given;
    // Only the program's own schedule has a plan with a term; an attached one goes straight to the
    // order's parameter.
    if (source == kOwn) {
        const int term = lkg::loadPlan(context.store, context.orderId).term;
        if (term > 0)
            return term;
    }
    const int parameter = tp::orderDeadline(context.store, context.orderId);
    if (parameter > 0)
        return parameter;
    // Here parameter is 0 or less, which check() takes as no term. A term of 120 given in an
    // earlier call thus stays in force for the same source while neither the plan nor the
    // parameter has one, but does not pass to another schedule.
    return previousVersion > 0 && previous.source == source ? previous.deadline : parameter;
}

// Steps 8 and 9: reasons carried by key, and the model's earlier findings.
void carryOver(const seq::Report &previous, bool clearModel, seq::Report &report)
{
    // The model's findings are left out because they are copied whole further down, reason
    // included. If two earlier findings share a key, the later reason replaces the first.
    QHash<QString, QString> reasons;
    for (const seq::Finding &f : previous.findings) {
        if (!f.model && !f.reason.isEmpty())
            reasons.insert(f.key(), f.reason);
    }
    // A key that is not in the map yields an empty string, so a finding that is new in this run
    // starts as not accepted.
    for (seq::Finding &f : report.findings)
        f.reason = reasons.value(f.key());
    // Clearing drops only the model's own findings; the reasons given to rule findings have
    // already been carried over above.
    if (clearModel)
        return;
    for (const seq::Finding &f : previous.findings) {
        if (f.model)
            report.findings << f;
    }
}

// Step 10: the model's new findings, after every other.
void addModelFindings(const QJsonArray &items, seq::Report &report)
{
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        seq::Finding f;
        // Anything but the exact word for an error, a missing severity included, becomes a
        // warning.
        f.sev = o.value(QStringLiteral("severity")).toString() == QStringLiteral("грешка") ? seq::Sev::Error
                                                                                          : seq::Sev::Warning;
        f.code = QStringLiteral("model");
        f.n = o.value(QStringLiteral("n")).toInt();
        f.related = o.value(QStringLiteral("related")).toInt();
        // simplified() also turns a text of blanks into an empty one, which is then left out
        // without a message.
        f.text = o.value(QStringLiteral("text")).toString().simplified();
        f.model = true;
        if (!f.text.isEmpty())
            report.findings << f;
    }
}

// Step 11: the model's acceptances; the messages of those that could not be applied.
QStringList accept(const QJsonArray &items, const QList<seq::Finding> &numbered, seq::Report &report)
{
    QStringList messages;
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        const int no = o.value(QStringLiteral("no")).toInt();
        const QString reason = o.value(QStringLiteral("reason")).toString().simplified();
        // Numbers count from 1, so no 3 takes numbered.at(2). A missing number reads as 0 and is
        // turned down here; the remaining items are still handled.
        if (no < 1 || no > numbered.size() || reason.isEmpty()) {
            messages << QStringLiteral("accept %1: няма такава констатация или липсва причина.").arg(no);
            continue;
        }
        const seq::Finding &taken = numbered.at(no - 1);
        const QString key = taken.key();
        // The model's findings all have the same code, so for them the text must match too;
        // otherwise one number could accept several different remarks with an equal key.
        const bool byText = taken.code == QStringLiteral("model");
        bool found = false;
        // The loop does not stop at the first match: rule findings with the same key are accepted
        // together. A new reason replaces one carried over from the previous run.
        for (seq::Finding &f : report.findings) {
            if (f.key() != key || (byText && f.text != taken.text))
                continue;
            f.reason = QStringLiteral("не е проблем: %1").arg(reason);
            found = true;
        }
        // This can happen only when the numbers refer to the previous report, since a list copied
        // from the present one matches itself.
        if (!found)
            messages << QStringLiteral("accept %1: констатацията вече я няма (графикът е променен).").arg(no);
    }
    return messages;
}

} // namespace

QString CheckSequenceTool::name() const
{
    return QStringLiteral("check_sequence");
}

QString CheckSequenceTool::sections() const
{
    return QStringLiteral("02");
}

QString CheckSequenceTool::description() const
{
    return QStringLiteral(
        "Проверка на технологичната последователност — самостоятелна и независима от модула, направил графика: "
        "source — „lkg“ (графикът на програмата, по подразбиране) или прикачен график (MS Project XML, Excel, "
        "ZM7) по име. Програмата намира: дейност, тръгнала преди предшественика си (по връзките), цикли; редът "
        "на видовете работи на едно място (инсталации след мазилки, асфалт преди основата, засипване преди "
        "тръбите…); технологичните паузи (якост на бетона, съхнене на мазилка и замазка, пластовете асфалт); "
        "застъпвания, които физически не могат да станат на едно място; покритието — всяка позиция от КСС с "
        "дейност, количества и мерки, всяка дейност с ресурс, дните спрямо трудоемкостта, краят спрямо срока. "
        "Твоята част: прегледай констатациите и дейностите — accept (по номер в отчета, с причина) за това, "
        "което не е проблем; findings — твоите констатации, които правилата не виждат (напр. две бригади на "
        "едно място, липсваща дейност, нереалистична последователност). Не измисляй — само по графика. Под "
        "инструмента: „Отвори проверката“ и „Запази в Excel…“.");
}

QJsonObject CheckSequenceTool::schema() const
{
    // Parsed once, at the first call. A slip in the JSON text would not stop the build: fromJson()
    // would return a null document and the schema would be an empty object.
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "source": {"type": "string", "description": "„lkg“ или името на прикачения график"},
    "deadline": {"type": "integer", "minimum": 0,
                 "description": "Срокът в календарни дни (по подразбиране — от графика/параметрите)"},
    "accept": {"type": "array", "items": {
      "type": "object",
      "properties": {
        "no": {"type": "integer", "minimum": 1, "description": "Номерът на констатацията в отчета"},
        "reason": {"type": "string", "description": "Защо не е проблем"}
      },
      "required": ["no", "reason"],
      "additionalProperties": false}},
    "findings": {"type": "array", "description": "Добавят се към твоите от предишната проверка", "items": {
      "type": "object",
      "properties": {
        "severity": {"type": "string", "enum": ["грешка", "внимание"]},
        "n": {"type": "integer", "minimum": 0, "description": "№ на дейността (0 — графикът изобщо)"},
        "related": {"type": "integer", "minimum": 0, "description": "№ на свързаната дейност"},
        "text": {"type": "string"}
      },
      "required": ["severity", "text"],
      "additionalProperties": false}},
    "clear_model_findings": {"type": "boolean", "description": "Маха предишните ти констатации"}
  },
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString CheckSequenceTool::writesDocument(const QJsonObject &, const ToolContext &context) const
{
    // Must name the same document that run() writes, hence the shared kPtg.
    return context.orderId + QLatin1Char('/') + kPtg;
}

QString CheckSequenceTool::icon() const
{
    return QStringLiteral("checklist");
}

QString CheckSequenceTool::title(const QJsonObject &input) const
{
    const QString source = sourceOf(input);
    if (source.isEmpty() || source == kOwn)
        return QStringLiteral("Проверява последователността на графика");
    return QStringLiteral("Проверява графика „%1“").arg(source);
}

ToolResult CheckSequenceTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    OrderStore *store = context.store;
    const QString &order = context.orderId;

    int previousVersion = 0;
    // previousVersion stays with this run to the end: above 0 it means that there is an earlier
    // report, and write() receives it as the version this one was built on.
    const seq::Report previous = seq::loadReport(store, order, &previousVersion);
    QString source = sourceOf(input);
    // A call without a source repeats the last one checked, so after an attached file "lkg" has to
    // be given to return to the program's own schedule.
    if (source.isEmpty())
        source = previousVersion > 0 && !previous.source.isEmpty() ? previous.source : kOwn;

    QString description;
    QString error;
    const tp::Schedule schedule = seq::loadSource(store, order, source, &description, &error);
    // Returning before the write leaves the earlier report and its judgements as they were.
    if (schedule.tasks.isEmpty())
        return ToolResult::error(error.isEmpty() ? QStringLiteral("графикът няма дейности.") : error);

    const int deadline = deadlineFor(input, context, source, previous, previousVersion);
    const tp::Kss kss = tp::loadKss(store, order, false);
    // A bill without positions is passed as null, and the answer below says that coverage was not
    // checked.
    const bool hasKss = !kss.positions.isEmpty();

    seq::Report report;
    report.source = source;
    report.deadline = deadline;
    report.checked = zclock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    report.activities = schedule.activities();
    report.findings = seq::check(schedule, deadline, hasKss ? &kss : nullptr);

    // Judgements hold for one source only. After a change of source the earlier reasons and model
    // findings are not taken into the new report.
    const bool sameSource = previousVersion > 0 && previous.source == source;
    if (sameSource)
        carryOver(previous, input.value(QStringLiteral("clear_model_findings")).toBool(), report);
    addModelFindings(input.value(QStringLiteral("findings")).toArray(), report);
    // For the same source the numbers are those of the previous report: no 12 means its twelfth
    // finding, even if that now stands ninth. The list is a copy because accept() keeps references
    // into it while it changes report.findings.
    const QList<seq::Finding> numbered = sameSource ? previous.findings : report.findings;
    const QStringList messages = accept(input.value(QStringLiteral("accept")).toArray(), numbered, report);

    if (!store->write(order, kPtg, seq::render(report), context.by, title(input), previousVersion, &error))
        return ToolResult::error(error);
    qCDebug(lcSeq) << "check of" << order << "source" << source << "gave" << report.findings.size() << "findings";

    ToolResult r;
    // The version is asked for after the write, so it is the stored report's number. Both values
    // go into one arg() call, so a "%1" inside a file name in the description is not taken for a
    // place to fill.
    r.text = QStringLiteral("Проверка на графика (ptg, версия %1) — %2.\n")
                 .arg(QString::number(store->version(order, kPtg)), description)
             + seq::reportText(report, &schedule);
    if (!messages.isEmpty())
        r.text += QLatin1Char('\n') + messages.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!hasKss)
        r.text += QStringLiteral("\nНяма прикачена КСС — покритието по КСС не е проверено.\n");
    r.text += QStringLiteral("\nПрегледай констатациите: за фалшивите — accept с причина; добави свои с findings. "
                             "Кажи на потребителя за бутоните „Отвори проверката“ и „Запази в Excel…“.");
    int errors = 0;
    int warnings = 0;
    // Accepted findings are not counted: three errors, one of them with a reason, and five
    // warnings give 2 and 5.
    for (const seq::Finding &f : report.findings) {
        if (f.reason.isEmpty())
            ++(f.sev == seq::Sev::Error ? errors : warnings);
    }
    r.detail = QStringLiteral("%1 · %2 внимание")
                   .arg(bgnum::counted(errors, QStringLiteral("грешка"), QStringLiteral("грешки")),
                        QString::number(warnings));
    // These actions belong to the two buttons that the text above asks the model to mention, so
    // the two places change together.
    r.ui.insert(QStringLiteral("actions"), QStringList{QStringLiteral("open-ptg"), QStringLiteral("save-ptg-xlsx")});
    return r;
}

namespace seq {

void addToolRows(ToolTable &table)
{
    // The lambda makes a new tool each time it is called. The class adds no fields of its own;
    // what lasts between runs is in the stored report.
    table.add({{kPlace, [] { return new CheckSequenceTool; }, ToolThread::Worker}});
}

} // namespace seq
