/*
 * Merges the fields given in a call into the order's parameters and stores the result as a new
 * version. Each given value is turned into text, checked by ParamsDocument, for the bill of
 * quantities also checked against the actual file, and then held against the choices reserved for
 * the user. The merge happens in a map in memory, so the first refusal ends the call with nothing
 * written. Only when all given fields have passed does one store write follow, tied to the
 * caller's base_version. The helpers in the unnamed namespace do the checks and build the answer.
 */
#include "agent/ordertools/orderparamstool.h"

#include "agent/ordertools/ordertools.h"
#include "domains/kss/bill.h"
#include "domains/kss/billload.h"
#include "formats/isolatedread.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// A decimal whole number; false for anything else.
bool paramsToolWholeNumber(const QString &text, int *out)
{
    bool ok = false;
    // Outer blanks are accepted, but "", "12.5" and numbers too large for an int fail.
    const int n = text.trimmed().toInt(&ok, 10);
    // On failure *out keeps what the caller put there; the page check below starts its variables
    // at -1 and tests the result before using them.
    if (ok)
        *out = n;
    return ok;
}

// Checks the bill-of-quantities choice against the order's inputs; on
// success *normalised holds the choice spelled as the file spells it.
bool paramsToolCheckKss(const ToolContext &context, const QString &text, QString *normalised,
                        QString *error)
{
    const tp::KssChoice choice = tp::parseKssChoice(text);
    // An empty object stands for "no such input" after the loop.
    QJsonObject record;
    for (const QJsonValue &v : context.store->inputs(context.orderId)) {
        const QJsonObject in = v.toObject();
        if (in.value(QStringLiteral("name")).toString().compare(choice.file, Qt::CaseInsensitive)
            == 0)
            record = in; // the last match wins
    }
    if (record.isEmpty()) {
        *error = QStringLiteral("КСС: няма прикачен файл „%1“ (виж get_order).").arg(choice.file);
        return false;
    }
    const QString inputName = record.value(QStringLiteral("name")).toString();
    const QString path =
        ordertools::inputPath(context, record.value(QStringLiteral("file")).toString());
    // When inputPath gives no path, the reader is not called at all, and the default content goes
    // through the same test as a file that was read.
    const DocContent content = path.isEmpty() ? DocContent() : formats::readIsolated(path);
    if (!content.ok || content.kind != QLatin1String("table")) {
        *error = QStringLiteral("КСС: „%1“ не е таблица (Excel или CSV).").arg(inputName);
        return false;
    }
    // The column mappings kept in the input's record take part in the reading. A sheet whose table
    // is recognised only with such a mapping therefore passes once the mapping is stored, which is
    // why the message below asks for the choice to be made again after kss_columns.
    const tp::Kss book =
        tp::kssFromBook(content.sheets, inputName, {}, 1,
                        tp::columnsFromJson(record.value(QStringLiteral("columns")).toObject()));

    // Problems are gathered over all wanted sheets instead of stopping at the first, so one answer
    // tells the model everything it has to correct.
    QStringList problems;
    QStringList chosen;
    for (const QString &wanted : choice.sheets) {
        // Points into book.sheetReports, which is const here, so it stays valid while the report
        // is used.
        const tp::KssSheetReport *found = nullptr;
        for (const tp::KssSheetReport &r : book.sheetReports) {
            if (r.sheet.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                found = &r; // the last match wins
        }
        // A wanted sheet can be absent, present without a recognised position, or usable. Only a
        // usable one enters chosen, under the name the file gives it.
        if (!found)
            problems << QStringLiteral("няма лист „%1“").arg(wanted);
        else if (found->positions < 1)
            problems << QStringLiteral("в листа „%1“ няма разпозната таблица на КСС — ако е КСС, "
                                       "виж го с kss_columns, определи колоните му и запиши "
                                       "избора наново")
                            .arg(found->sheet);
        else
            chosen << found->sheet;
    }
    // A choice without sheets stands for the file as a whole, so it is enough that some position
    // was found in it. chosen then stays empty and the stored choice names the file alone.
    if (choice.sheets.isEmpty() && book.positions.isEmpty())
        problems << QStringLiteral("във файла няма лист с таблица на КСС");
    // The refusal lists every sheet of the file with its number of positions, such as „Лист1“ (42
    // поз.), so that the next call can pick a sheet that has a table.
    if (!problems.isEmpty()) {
        QStringList sheets;
        for (const tp::KssSheetReport &r : book.sheetReports)
            sheets << QStringLiteral("„%1“ (%2)")
                          .arg(r.sheet, r.positions >= 1
                                            ? QStringLiteral("%1 поз.").arg(r.positions)
                                            : QStringLiteral("без таблица на КСС"));
        *error = QStringLiteral("КСС: %1. Листовете на „%2“: %3.")
                     .arg(problems.join(QStringLiteral("; ")), inputName,
                          sheets.join(QStringLiteral(", ")));
        return false;
    }
    *normalised = tp::formatKssChoice(tp::KssChoice{inputName, chosen});
    return true;
}

// The value of a field as the call gives it: numbers in plain form,
// categories in capitals.
QString paramsToolValueText(const ParamsDocument::Field &field, const QJsonValue &value)
{
    QString text;
    // Twelve significant digits without trailing zeros: 90 becomes "90" and 12.5 stays "12.5".
    // From 1000000000000 on this format turns to an exponent, "1e+12".
    if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 12);
    else if (value.isString())
        text = value.toString().trimmed();
    // Done before checkValue sees the text, so the capitals are what gets checked and stored.
    if (field.kind == QLatin1String("category"))
        text = text.toUpper();
    return text;
}

// The choices that only the user may turn back: leaving the unified style,
// lowering the page minimum, going from variant B back to variant A. The
// refusal's text, or empty when the change is the model's to make.
QString paramsToolUserOnly(const ParamsDocument::Field &field, const QString &text,
                           const QString &current,
                           const decltype(ordertools::ProposalReading::kind) &nameriVid,
                           const decltype(ordertools::ProposalReading::style) &nameriStil)
{
    // Both flags start as true because nameriStil leaves its flag alone when it recognises
    // nothing. A current value that names no style thus counts as unified, and leaving it is
    // refused too. If the order already has the other style, writing that style again passes.
    if (field.key == QLatin1String("tp_style")) {
        bool unified = true;
        bool currentUnified = true;
        if (nameriStil(text, &unified) && !unified
            && (!nameriStil(current, &currentUnified) || currentUnified))
            return QStringLiteral(
                "„Стил на ТП: както е в източника“ изключва преразказа в единен стил — "
                "това го решава само потребителят, в „Параметри на поръчката“. Ти не го "
                "сменяш: намереният текст се преразказва веднага след намирането му "
                "(insert_block с from + text; fill_position с {baza, section, text}; "
                "rewrite_section за вече пренесен раздел).");
    }
    // The floor is the current value when that is a whole number from 0 up, and 200 otherwise.
    // With "150" stored, 120 is refused while 150 and 180 pass; with nothing stored, 199 is
    // refused and 200 passes. An empty text is not a number, so this tool cannot clear the field
    // either.
    if (field.key == QLatin1String("tp_min_pages")) {
        int currentPages = -1;
        const bool hasCurrent = paramsToolWholeNumber(current, &currentPages);
        const int floor = hasCurrent && currentPages >= 0 ? currentPages : 200;
        int wanted = -1;
        if (!paramsToolWholeNumber(text, &wanted) || wanted < floor)
            return QStringLiteral("„Минимум страници на ТП“ се намалява само от потребителя, в "
                                  "„Параметри на поръчката“ (сега е %1). Обемът се постига с "
                                  "още материал от базата по темите на картата и с пълни "
                                  "технологични карти — не със сваляне на минимума.")
                .arg(floor);
    }
    // Once the order holds variant B, a new text must name B as well. An unrecognised text is
    // refused like variant A, since it would also drop the B. Going from A to B is not held back.
    if (field.key == QLatin1String("tp_kind")) {
        bool currentB = false;
        bool wantedB = false;
        if (nameriVid(current, &currentB) && currentB
            && (!nameriVid(text, &wantedB) || !wantedB))
            return QStringLiteral(
                "Поръчката е с „Вид на ТП: вариант Б“ — връщането към вариант А го решава "
                "само потребителят, в „Параметри на поръчката“. Правилата на вариант Б "
                "(обем, стил, проверки) не се избягват със смяна на вида.");
    }
    return QString();
}

// The answer after a successful write: the new version and the changes,
// with the bill's reading when the bill was chosen.
ToolResult paramsToolWritten(const QJsonObject &values, const ToolContext &context,
                             const QStringList &changes)
{
    ToolResult r;
    // The version is asked for after the write, so the answer carries the new number, which the
    // model needs as base_version for its next change.
    r.text = QStringLiteral("Записано (версия %1): %2")
                 .arg(QString::number(context.store->version(context.orderId,
                                                             QStringLiteral("params"))),
                      changes.join(QStringLiteral("; ")));
    r.detail = changes.join(QStringLiteral(" · "));
    // The bill is loaded again from the stored parameters, so the answer describes what later
    // readers of the order will get. When the field was cleared or no positions load, nothing is
    // added.
    if (values.contains(QStringLiteral("kss"))) {
        const tp::Kss kss = tp::loadKss(context.store, context.orderId, false);
        if (!kss.positions.isEmpty())
            r.text += QLatin1Char('\n') + tp::kssSourceText(kss)
                      + QStringLiteral(" Провери с kss_columns дали колоните са разчетени вярно.");
    }
    return r;
}

} // namespace

UpdateOrderParamsTool::UpdateOrderParamsTool(decltype(ordertools::ProposalReading::kind) kind,
                                             decltype(ordertools::ProposalReading::style) style)
    : m_kind(std::move(kind))
    , m_style(std::move(style))
{
}

QString UpdateOrderParamsTool::name() const
{
    return QStringLiteral("update_order_params");
}

QString UpdateOrderParamsTool::description() const
{
    // Description, schema and run all go through ParamsDocument::fields(), so a field added there
    // turns up in all three. An item reads "key — label (hint)", without the bracket when there is
    // no hint.
    QStringList items;
    for (const ParamsDocument::Field &f : ParamsDocument::fields())
        items << QStringLiteral("%1 — %2%3").arg(
            f.key, f.label, f.hint.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(f.hint));
    return QStringLiteral(
               "Записва параметри на поръчката (общи за всички чатове по нея). Подай само "
               "полетата, които се променят, и версията на документа params, която си прочел "
               "(base_version от read_document или get_order). Празен низ изтрива стойността. "
               "Полета: ")
           + items.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QJsonObject UpdateOrderParamsTool::schema() const
{
    QJsonObject values;
    for (const ParamsDocument::Field &f : ParamsDocument::fields()) {
        // Numeric fields also accept a string, because an empty string is how a value is cleared.
        const bool numeric = f.kind == QLatin1String("int") || f.kind == QLatin1String("number");
        values.insert(f.key,
                      QJsonObject{{QStringLiteral("type"),
                                   numeric ? QJsonValue(QJsonArray{QStringLiteral("number"),
                                                                   QStringLiteral("string")})
                                           : QJsonValue(QStringLiteral("string"))},
                                  {QStringLiteral("description"), f.label}});
    }
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("values"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                          {QStringLiteral("properties"), values},
                          {QStringLiteral("additionalProperties"), false}}},
             {QStringLiteral("base_version"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                          {QStringLiteral("minimum"), 0}}},
         }},
        {QStringLiteral("required"),
         QJsonArray{QStringLiteral("values"), QStringLiteral("base_version")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString UpdateOrderParamsTool::writesDocument(const QJsonObject &input,
                                              const ToolContext &context) const
{
    Q_UNUSED(input);
    // The order id in front keeps the parameters of different orders apart. The input does not
    // matter, as this tool writes no other document.
    return context.orderId + QStringLiteral("/params");
}

QString UpdateOrderParamsTool::icon() const
{
    return QStringLiteral("tune");
}

QString UpdateOrderParamsTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Параметри на поръчката");
}

ToolResult UpdateOrderParamsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    const QString &orderId = context.orderId;
    // The values are checked by the store's own parameters kind.
    const auto *params =
        dynamic_cast<const ParamsDocument *>(context.store->type(QStringLiteral("params")));
    // The cast gives null both when the store has no "params" kind and when that kind is of
    // another class; checkValue could not be called in either case.
    if (!params)
        return ToolResult::error(
            QStringLiteral("Параметрите на поръчката не могат да се проверят в тази програма."));
    // The map is keyed by the field's label, as the document shows it, while the call's values are
    // keyed by field.key. The loop below translates between the two.
    QMap<QString, QString> map =
        ParamsDocument::parse(context.store->document(orderId, QStringLiteral("params")));
    const QJsonObject values = input.value(QStringLiteral("values")).toObject();

    QStringList changes;
    // Walking the known fields rather than the call's values puts the changes in the order of the
    // field list, whatever order the call used.
    for (const ParamsDocument::Field &field : ParamsDocument::fields()) {
        if (!values.contains(field.key))
            continue;
        QString text = paramsToolValueText(field, values.value(field.key));
        QString error;
        if (!params->checkValue(field, text, &error))
            return ToolResult::error(error.endsWith(QLatin1Char('.')) ? error
                                                                      : error + QLatin1Char('.'));
        // An empty text clears the bill, so there is no file to check then. Otherwise the
        // normalised spelling replaces what the model typed and is what gets compared, stored and
        // reported.
        if (field.key == QLatin1String("kss") && !text.isEmpty()) {
            QString normalised;
            if (!paramsToolCheckKss(context, text, &normalised, &error))
                return ToolResult::error(error);
            text = normalised;
        }
        // Checked against the value the order holds before this call.
        error = paramsToolUserOnly(field, text, map.value(field.label), m_kind, m_style);
        if (!error.isEmpty())
            return ToolResult::error(error);

        // Must come after the check above, which reads the old value from this same entry.
        map.insert(field.label, text);
        changes << QStringLiteral("%1: %2").arg(field.label,
                                                text.isEmpty() ? QStringLiteral("—") : text);
    }
    if (changes.isEmpty())
        return ToolResult::error(QStringLiteral("Не са подадени полета за промяна."));

    // A missing base_version reads as 0. The map was merged from the document as it stands now, so
    // this number is what ties the write to the version the model actually read.
    const int expected = input.value(QStringLiteral("base_version")).toInt(0);
    QString error;
    if (!context.store->write(orderId, QStringLiteral("params"), ParamsDocument::render(map),
                              context.by,
                              QStringLiteral("параметри: ") + changes.join(QStringLiteral(", ")),
                              expected, &error))
        return ToolResult::error(error);
    return paramsToolWritten(values, context, changes);
}
