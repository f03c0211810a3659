#include "agent/ordertools/ksscolumnstool.h"

#include "agent/ordertools/ordertools.h"
#include "domains/tp/kss.h"
#include "formats/docreader.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Sheets shown at most in one answer.
constexpr int kssColumnsMaxSheets = 15;

using KssMappings = QHash<QString, tp::KssColumns>;

// The sheet named `wanted` (trimmed, any case); the last match wins.
const DocSheet *kssColumnsSheet(const DocContent &content, const QString &wanted)
{
    const DocSheet *sheet = nullptr;
    for (const DocSheet &s : content.sheets) {
        if (s.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            sheet = &s;
    }
    return sheet;
}

// Takes the model's mapping of every element of "sheets" into `mappings`
// and the sheet's name into `done`; a mapping is taken only when it reads
// at least one position. Returns a message for every element refused.
QStringList kssColumnsTake(
    const DocContent &content, const QJsonArray &sheets, KssMappings *mappings, QStringList *done)
{
    QStringList errors;
    for (const QJsonValue &v : sheets) {
        const QJsonObject element = v.toObject();
        const QString wanted = element.value(QStringLiteral("sheet")).toString().trimmed();
        const DocSheet *sheet = kssColumnsSheet(content, wanted);
        if (!sheet) {
            errors << QStringLiteral("няма лист „%1“").arg(wanted);
            continue;
        }
        tp::KssColumns mapping;
        QString why;
        if (!tp::readColumns(element, &mapping, &why)) {
            errors << QStringLiteral("„%1“: %2").arg(wanted, why);
            continue;
        }
        const tp::Kss read = tp::parseKssTable(sheet->rows, &mapping, sheet->rowOffset);
        if (read.positions.isEmpty()) {
            errors << QStringLiteral("„%1“: с тези колони не излиза нито една позиция — виж реда "
                                     "и буквите:\n%2")
                          .arg(wanted, tp::sheetPreview(*sheet, mapping.headerRow, 14));
            continue;
        }
        mappings->insert(sheet->name, mapping);
        *done << sheet->name;
    }
    return errors;
}

// How the sheets read now: those just mapped, or every sheet with its first
// rows when nothing was mapped. `total` receives the positions read.
QString kssColumnsSheets(const DocContent &content, const KssMappings &mappings,
    const QStringList &done, qsizetype *total)
{
    QString out;
    int shown = 0;
    for (const DocSheet &sheet : content.sheets) {
        if (!done.isEmpty() && !done.contains(sheet.name))
            continue;
        if (shown == kssColumnsMaxSheets) {
            out += QStringLiteral("… и още листове\n");
            break;
        }
        ++shown;
        const auto mapping = mappings.constFind(sheet.name);
        const bool mapped = mapping != mappings.cend();
        const tp::Kss read
            = tp::parseKssTable(sheet.rows, mapped ? &mapping.value() : nullptr, sheet.rowOffset);
        out += QStringLiteral("\nЛист „%1“ (%2 реда)\n")
                   .arg(sheet.name, QString::number(sheet.rows.size()));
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
    const DocContent content = path.isEmpty() ? DocContent() : DocReader::read(path);
    if (!content.ok || content.sheets.isEmpty())
        return ToolResult::error(
            QStringLiteral("„%1“ не е таблица (Excel или CSV).").arg(inputName));

    const bool reset = input.value(QStringLiteral("reset")).toBool(false);
    KssMappings mappings;
    if (!reset)
        mappings = tp::columnsFromJson(record.value(QStringLiteral("columns")).toObject());

    QStringList done;
    const QStringList errors = kssColumnsTake(
        content, input.value(QStringLiteral("sheets")).toArray(), &mappings, &done);
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                                 + errors.join(QStringLiteral("\n- ")));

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
        if (context.store->version(context.orderId, QStringLiteral("ksc")) >= 1)
            out += QStringLiteral("Вече има остойностена КСС — опресни количествата ѝ с "
                                  "price_kss (само base_version); цените остават.\n");
    } else {
        out = QStringLiteral("„%1“:\n").arg(inputName);
    }
    qsizetype total = 0;
    out += kssColumnsSheets(content, mappings, done, &total);

    ToolResult r;
    r.text = out;
    r.detail = QStringLiteral("%1 · %2 позиции")
                   .arg(done.isEmpty() ? inputName : done.join(QStringLiteral(", ")),
                        QString::number(total));
    return r;
}
