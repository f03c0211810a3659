/*
 * Shows how the sheets of an incoming table document are read into positions, and stores column
 * mappings given for them. run() finds the document's record, reads the file and starts from the
 * saved mappings, or from none on reset. Each element of "sheets" goes through kssColumnsApply,
 * which changes only the local mappings; they are saved together, and only if no element failed.
 * kssColumnsSheets then parses the sheets with those same mappings to write the answer.
 */
#include "agent/ordertools/ksscolumnstool.h"
#include "core/bgcount.h"

#include "agent/ordertools/ordertools.h"
#include "domains/kss/bill.h"
#include "formats/isolatedread.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Sheets shown at most in one answer.
constexpr int kssColumnsMaxSheets = 15;

// Reads one element of "sheets" (a sheet and its columns) and, when the
// columns give positions, puts the mapping in; the failure's text otherwise.
QString kssColumnsApply(const QJsonObject &element, const DocContent &content,
                        QHash<QString, tp::KssColumns> *mappings, QStringList *done)
{
    // A missing or non-string name reads as empty text and normally ends in the "no such sheet"
    // error below.
    const QString wanted = element.value(QStringLiteral("sheet")).toString().trimmed();
    const DocSheet *sheet = nullptr;
    for (const DocSheet &s : content.sheets) {
        if (s.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            sheet = &s; // the last match wins
    }
    if (!sheet)
        return QStringLiteral("няма лист „%1“").arg(wanted);
    tp::KssColumns mapping;
    QString why;
    if (!tp::readColumns(element, &mapping, &why))
        return QStringLiteral("„%1“: %2").arg(wanted, why);
    // A trial parse decides whether the mapping is usable: one that yields no position is refused,
    // and the error carries a preview around the chosen header row so that the caller can correct
    // the letters.
    const tp::Kss read = tp::parseKssTable(sheet->rows, &mapping, sheet->rowOffset);
    if (read.positions.isEmpty())
        return QStringLiteral("„%1“: с тези колони не излиза нито една позиция — виж реда "
                              "и буквите:\n%2")
            .arg(wanted, tp::sheetPreview(*sheet, mapping.headerRow, 14));
    // Stored under the sheet's own name, not the one asked for, because kssColumnsSheets looks it
    // up exactly. A request for " ксс " on a sheet named "КСС" is kept as "КСС".
    mappings->insert(sheet->name, mapping);
    *done << sheet->name;
    // Empty text means success; run() collects anything else as an error.
    return QString();
}

// The sheets as read with their columns (only those just set, when any),
// with a preview when nothing was set; *total counts their positions.
QString kssColumnsSheets(const DocContent &content, const QStringList &done,
                         const QHash<QString, tp::KssColumns> &mappings, qsizetype *total)
{
    QString out;
    int shown = 0;
    for (const DocSheet &sheet : content.sheets) {
        if (!done.isEmpty() && !done.contains(sheet.name))
            continue;
        // Tested after the filter, so only sheets that belong in the answer count. Exactly 15 give
        // no extra line; a 16th adds it and ends the loop, so *total covers only the sheets shown.
        if (shown == kssColumnsMaxSheets) {
            out += QStringLiteral("… и още листове\n");
            break;
        }
        ++shown;
        const auto mapping = mappings.constFind(sheet.name);
        const bool mapped = mapping != mappings.cend();
        // A null mapping leaves the parser to find the columns itself.
        const tp::Kss read =
            tp::parseKssTable(sheet.rows, mapped ? &mapping.value() : nullptr, sheet.rowOffset);
        out += QStringLiteral("\nЛист „%1“ (%2)\n")
                   .arg(sheet.name, bgnum::counted(sheet.rows.size(), QStringLiteral("ред"), QStringLiteral("реда")));
        // Without a mapping there is no known header row, so 0 is passed to the preview.
        if (done.isEmpty())
            out += tp::sheetPreview(sheet, mapped ? mapping->headerRow : 0, 14);
        if (!read.positions.isEmpty())
            out += QStringLiteral("  ") + tp::columnsText(read, mapped);
        else
            out += QStringLiteral("  не е разчетен като таблица с позиции\n");
        *total += read.positions.size();
    }
    return out;
}
} // namespace

QString KssColumnsTool::name() const
{
    return QStringLiteral("kss_columns");
}

QString KssColumnsTool::description() const
{
    return QStringLiteral(
        "Колоните на КСС (или друга таблица с позиции) в прикачен Excel. Само с file — показва "
        "всеки лист: първите редове с буквите на колоните и номерата на редовете, и как "
        "програмата ги е разчела. Програмата ги познава по думите в заглавията и може да сгреши "
        "при съкращения, сливания, липсващи заглавия, друг език; ти виждаш листа — определи "
        "колоните по смисъла и по данните в тях и ги запиши със sheets. reset: true — обратно по "
        "заглавията. Записаното важи за всички умения и за попълването на образеца; файлът не се "
        "променя. Не искай от потребителя да поправя файла заради заглавия и формати.");
}

// Only "file" is required, which makes a call with nothing else a plain look. An element of
// "sheets" must name its sheet, header row and name column; the other columns may be left out.
QJsonObject KssColumnsTool::schema() const
{
    const QJsonObject item{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), tp::columnsSchema()},
        {QStringLiteral("required"),
         QJsonArray{QStringLiteral("sheet"), QStringLiteral("header_row"), QStringLiteral("name")}},
        {QStringLiteral("additionalProperties"), false},
    };
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("file"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                          {QStringLiteral("description"), QStringLiteral("Входящият документ")}}},
             {QStringLiteral("sheets"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                          {QStringLiteral("items"), item}}},
             {QStringLiteral("reset"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("file")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString KssColumnsTool::icon() const
{
    return QStringLiteral("table_chart");
}

// A missing "sheets" reads as an empty array, so a call that only resets also gets the viewing
// title.
QString KssColumnsTool::title(const QJsonObject &input) const
{
    return input.value(QStringLiteral("sheets")).toArray().isEmpty()
               ? QStringLiteral("Гледа колоните на КСС")
               : QStringLiteral("Определя колоните на КСС");
}

ToolResult KssColumnsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    const QString file = input.value(QStringLiteral("file")).toString();
    const QJsonObject record = context.store->findInput(context.orderId, file);
    if (record.isEmpty())
        return ToolResult::error(QStringLiteral("Няма входящ документ „%1“.").arg(file));
    const QString inputName = record.value(QStringLiteral("name")).toString();

    const QString path =
        ordertools::inputPath(context, record.value(QStringLiteral("file")).toString());
    // An empty path skips the read, and the blank content is then turned away by the next check
    // with the same error as a file that is not a table.
    const DocContent content = path.isEmpty() ? DocContent() : formats::readIsolated(path);
    if (!content.ok || content.sheets.isEmpty())
        return ToolResult::error(
            QStringLiteral("„%1“ не е таблица (Excel или CSV).").arg(inputName));

    // Without reset, sheets not named in this call keep their mapping. With A and B saved and only
    // B given, A and the new B are stored; with reset, only B.
    const bool reset = input.value(QStringLiteral("reset")).toBool(false);
    QHash<QString, tp::KssColumns> mappings;
    if (!reset)
        mappings = tp::columnsFromJson(record.value(QStringLiteral("columns")).toObject());

    // The loop goes on after a failure, so one answer lists the errors of all the elements.
    QStringList errors;
    QStringList done;
    for (const QJsonValue &v : input.value(QStringLiteral("sheets")).toArray()) {
        const QString error = kssColumnsApply(v.toObject(), content, &mappings, &done);
        if (!error.isEmpty())
            errors << error;
    }
    // Returning before the store is touched makes the call all or nothing: one bad element of
    // three leaves the saved columns as they were.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                                 + errors.join(QStringLiteral("\n- ")));

    // A plain look writes nothing. A reset without sheets does write, storing the empty set of
    // mappings.
    if (reset || !done.isEmpty()) {
        if (!context.store->setInputColumns(context.orderId,
                                            record.value(QStringLiteral("id")).toString(),
                                            tp::columnsToJson(mappings)))
            return ToolResult::error(QStringLiteral("Колоните не са записани."));
    }

    QString out;
    if (!done.isEmpty()) {
        out = QStringLiteral("Записано за „%1“. Свери позициите с листа; при разминаване — "
                             "наново.\n")
                  .arg(inputName);
        // Changing the columns does not update a priced bill made earlier, so the answer asks for
        // its quantities to be refreshed when one exists.
        if (context.store->version(context.orderId, QStringLiteral("ksc")) >= 1)
            out += QStringLiteral("Вече има остойностена КСС — опресни количествата ѝ с "
                                  "price_kss (само base_version); цените остават.\n");
    } else {
        // A reset alone also comes here: no sheet was set, so the answer goes over the sheets with
        // previews, as for a plain look.
        out = QStringLiteral("„%1“:\n").arg(inputName);
    }

    // Filled in by kssColumnsSheets, so the detail line below has to be built after that call.
    qsizetype total = 0;
    out += kssColumnsSheets(content, done, mappings, &total);

    ToolResult r;
    r.text = out;
    r.detail = QStringLiteral("%1 · %2")
                   .arg(done.isEmpty() ? inputName : done.join(QStringLiteral(", ")),
                        bgnum::counted(total, QStringLiteral("позиция"), QStringLiteral("позиции")));
    return r;
}
