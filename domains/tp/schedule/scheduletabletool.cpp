/*
 * Makes one table on request and stores it as a JSON file that chapters can include. The value of
 * "vid" decides the path in run: whole-schedule kinds and the bill's parts go to wholeTable, which
 * builds the table, writes the file, lists it in the manifest and signals the change; other values
 * go to groupTable, which resolves the group and leaves the writing to writeStageTable. The source
 * is loaded on each call, so a schedule must have been imported first, except for the parts table,
 * which needs only the bill. Both paths answer with the include mark and the row count, so that
 * the caller can check them.
 */
#include "domains/tp/schedule/scheduletools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "core/fileio.h"
#include "domains/tp/schedule/kindtables.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/kss/schedulewording.h"
#include "domains/tp/schedule/stagetables.h"
#include "domains/tp/schedule/techcards.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace scheduletabletool_detail {

// Shared by both paths, so a missing schedule is reported in the same words whichever table was
// asked for.
const QString kNotImported = QStringLiteral("Графикът още не е внесен — import_schedule.");
// The one kind made from the bill instead of the schedule. It also becomes the file name, and the
// schema's list must spell it the same way.
const QString kKssParts = QStringLiteral("kss-chasti");

// The group table's quantity columns: as the call sets them, else on when
// any task under the group has a quantity.
bool quantityColumns(const QJsonObject &input, const tp::Schedule &s, int index)
{
    // Presence decides, not the value: an explicit false hides the columns even when the tasks
    // have quantities.
    if (input.contains(QStringLiteral("kss")))
        return input.value(QStringLiteral("kss")).toBool();
    // Only what lies below the group is looked at; a quantity on the group itself does not turn
    // the columns on.
    for (int i : s.descendants(index)) {
        if (s.tasks.at(i).quantity != 0)
            return true;
    }
    return false;
}

// The checks run from the general to the particular (schedule, argument, match, kind of task), so
// the error names the first thing the caller has to put right. Nothing is written before they
// pass.
ToolResult groupTable(OrderStore *store, const QString &orderId, const QJsonObject &input, const QString &vid)
{
    const tp::Schedule s = tp::loadSchedule(store, orderId);
    if (s.tasks.isEmpty())
        return ToolResult::error(kNotImported);
    // A missing value or one that is not a string also ends up empty here and gets the same
    // message.
    const QString group = input.value(QStringLiteral("grupa")).toString().trimmed();
    if (group.isEmpty())
        return ToolResult::error(
            QStringLiteral("Посочете grupa (WBS, № или името на групата) — за таблица на етап или на състава."));
    const int index = s.find(group);
    if (index < 0)
        return ToolResult::error(QStringLiteral("В графика няма група „%1“ — вижте групите с read_schedule.").arg(group));
    const tp::ScheduleTask &g = s.tasks.at(index);
    // A single activity is refused because the table is made of a group and what lies below it.
    // The name is joined with + after arg has run, so a percent sign in it is not read as a
    // placeholder.
    if (!g.group)
        return ToolResult::error(QStringLiteral("№ %1 „").arg(g.n) + g.name
                                 + QStringLiteral("“ е дейност, а не група — таблица се прави на група."));
    const bool kss = quantityColumns(input, s, index);
    // Without a level the value is 0, which means no depth limit. A number with a fraction, such
    // as 2.5, also reads as 0.
    const int nivo = input.value(QStringLiteral("nivo")).toInt(0);
    int rows = 0;
    QString error;
    // An empty file name is the sign of failure, and the reason is then in `error`. `vid` goes
    // along because it tells the group tables apart.
    const QString file = tp::writeStageTable(store, orderId, s, index, kss, nivo, &rows, &error, vid);
    if (file.isEmpty())
        return ToolResult::error(error);
    ToolResult r;
    // The optional parts name only what applies: the quantity columns when they are on, and the
    // depth from 1 up, since 0 sets no limit.
    r.text = QStringLiteral("Таблицата е генерирана: {{tablica: %1}} — „").arg(file) + g.name
             + QStringLiteral(" – %1 (%2)“, %3 (първият е групата)")
                   .arg(tp::dayRange(g.firstDay, g.lastDay), tp::daysText(g.days), bgnum::counted(rows, QStringLiteral("ред"), QStringLiteral("реда")))
             + (kss ? QStringLiteral(", с м-ка и к-во") : QString())
             + (nivo >= 1 ? QStringLiteral(", до %1 ниво под групата").arg(nivo) : QString())
             + QStringLiteral(". Сверете групата и броя редове.");
    r.detail = file + QStringLiteral(" · ") + bgnum::counted(rows, QStringLiteral("ред"), QStringLiteral("реда"));
    return r;
}

// The whole-schedule table of kind `vid` or the bill's parts table; an
// error text when there is none to make.
QJsonObject kindTable(const OrderStore *store, const QString &orderId, const QString &vid, int *rows,
                      QString *error)
{
    // Handled before the schedule is loaded, so this table can be made in an order that has a bill
    // but no imported schedule.
    if (vid == kKssParts) {
        const tp::Kss bill = tp::loadKss(store, orderId, true);
        // `error` is written without a null check, so callers must pass a valid pointer.
        if (bill.positions.isEmpty()) {
            *error = QStringLiteral("В поръчката няма КСС (таблица с наименование, мярка и количество).");
            return {};
        }
        return tp::kssPartsTable(bill, rows);
    }
    const tp::Schedule s = tp::loadSchedule(store, orderId);
    if (s.tasks.isEmpty()) {
        *error = kNotImported;
        return {};
    }
    // A kind without data is not an error at this point; the caller recognises it by a row count
    // of 0.
    return tp::scheduleKindTable(s, vid, rows);
}

// Replaces the table's entry in the manifest's "tablici"; a manifest that
// cannot be written leaves the table unlisted, which is not an error.
void recordTable(const OrderStore *store, const QString &orderId, const QString &dir, const QString &file,
                 const QJsonObject &table, int rows, const QString &vid)
{
    // The manifest is read, changed and written back whole, so its other keys are kept.
    QJsonObject manifest = tp::scheduleManifest(store, orderId);
    QJsonArray tables = manifest.value(QStringLiteral("tablici")).toArray();
    // Runs backwards because removeAt shifts the later entries down; going forwards would skip the
    // entry after a removed one. Repeated entries for the file are removed as well.
    for (qsizetype i = tables.size() - 1; i >= 0; --i) {
        if (tables.at(i).toObject().value(QStringLiteral("file")).toString() == file)
            tables.removeAt(i);
    }
    // The new entry goes to the end, so a table that is made again moves behind the others in the
    // list.
    tables.append(QJsonObject{{QStringLiteral("file"), file},
                              {QStringLiteral("ime"), table.value(QStringLiteral("zaglavie")).toString()},
                              {QStringLiteral("redove"), rows},
                              {QStringLiteral("vid"), vid}});
    manifest.insert(QStringLiteral("tablici"), tables);
    // The table file is already in place at this point, so a failure here is only logged and the
    // tool still reports success.
    if (!writeFileViaTemp(dir + QStringLiteral("/opis.json"), QJsonDocument(manifest).toJson(QJsonDocument::Indented)))
        qCWarning(lcTp) << "schedule_table: the manifest was not written for" << file;
}

ToolResult wholeTable(OrderStore *store, const QString &orderId, const QString &vid)
{
    int rows = 0;
    QString error;
    const QJsonObject table = kindTable(store, orderId, vid, &rows, &error);
    // Must come before the row check: on an error the count is still 0, and the message about
    // missing data would hide the real reason.
    if (!error.isEmpty())
        return ToolResult::error(error);
    // Stops before writing, so no empty table is stored and a file from an earlier call is left as
    // it was.
    if (rows == 0)
        return ToolResult::error(QStringLiteral("Графикът няма данни за таблицата „%1“ (напр. ключови експерти, "
                                                "специалности или материали по дейностите).")
                                     .arg(vid));
    // The name depends on the kind alone, so asking for "matrica" twice replaces matrica.json
    // instead of adding a second file.
    const QString file = vid + QStringLiteral(".json");
    const QString dir = tp::grafikDir(store, orderId);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        return ToolResult::error(QStringLiteral("Папката на графика не може да се създаде."));
    // Written before the manifest, so a table whose file could not be written is not added to the
    // list.
    if (!writeFileViaTemp(dir + QLatin1Char('/') + file, QJsonDocument(table).toJson(QJsonDocument::Indented), &error))
        return ToolResult::error(error);
    recordTable(store, orderId, dir, file, table, rows, vid);
    // Sent only after both writes were attempted, so listeners that reread the folder find the new
    // table.
    emit store->orderChanged(orderId);
    ToolResult r;
    r.text = QStringLiteral("Таблицата е генерирана: {{tablica: %1}} — „").arg(file)
             + table.value(QStringLiteral("zaglavie")).toString() + QStringLiteral("“, %1.").arg(bgnum::counted(rows, QStringLiteral("ред"), QStringLiteral("реда")));
    r.detail = file + QStringLiteral(" · ") + bgnum::counted(rows, QStringLiteral("ред"), QStringLiteral("реда"));
    return r;
}

} // namespace scheduletabletool_detail

using namespace scheduletabletool_detail;

QString ScheduleTableTool::name() const
{
    return QStringLiteral("schedule_table");
}

// The agent chooses the tool and its arguments from this text, so it has to agree with the code:
// the defaults for nivo and kss come from groupTable, and the kinds must be ones that the schema
// and run accept.
QString ScheduleTableTool::description() const
{
    return QStringLiteral(
        "Генерира таблицата на група от графика (etap-<WBS>.json) за {{tablica: …}} в главата: първият ред е "
        "групата, после всичко под нея (nivo — до толкова нива под групата; 0 — всички), с колоните №, дейност, "
        "[м-ка, к-во], начало, край, дни, ресурси. kss — с количествата от КСС (по подразбиране — ако групата ги "
        "има). Таблиците на етапите (групите от 1 ниво) се генерират при вноса. vid „sastav“ — таблицата "
        "sastav-<WBS>.json на състава по дейности (дейност с позицията по КСС, изпълнителски състав, механизация, "
        "ключови експерти, дни) — за „механизация и изпълнителски състав по видове работи“. Таблиците на целия "
        "график (без grupa; генерират се и при вноса, файлът е <vid>.json): etapi — етапите (дни, "
        "продължителност, съдържание); specialnosti — специалностите (най-голям брой, дейностите с позицията по "
        "КСС); mehanizacia — механизацията по етапи и дейности; resursi-dejnosti — ресурсите по дейности; matrica "
        "— матрицата на отговорностите на ключовия екип (О/К/У/–); eksperti — ангажираността на експертите "
        "(дейности по части, дни); brigadi — бригадите и звената (специалности, дейности, кой ръководи и "
        "контролира); dostavki — графикът на доставките (от листа „График на материалите“, иначе от материалите "
        "на дейностите); pokazateli — показателите (R_max, R_ср, K1, K2, трудоемкост); kss-chasti — обхватът по "
        "КСС (части, позиции, основни количества). Сверете отпечатаната група и броя редове.");
}

// No argument is marked as required here, because "grupa" matters only for the group tables;
// groupTable reports its absence itself.
QJsonObject ScheduleTableTool::schema() const
{
    QJsonObject grupa = JsonSchema::typed("string");
    grupa.insert(QStringLiteral("description"), QStringLiteral("WBS на групата (напр. 2.1), № или името — за etap и sastav"));
    QJsonObject kss = JsonSchema::typed("boolean");
    kss.insert(QStringLiteral("description"), QStringLiteral("С колоните м-ка и к-во"));
    QJsonObject nivo = JsonSchema::typed("integer");
    nivo.insert(QStringLiteral("minimum"), 0);
    nivo.insert(QStringLiteral("maximum"), 9);
    QJsonObject vid = JsonSchema::typed("string");
    // A new kind has to be added to this list as well as to the code that builds it, or the agent
    // is not offered it.
    vid.insert(QStringLiteral("enum"), QJsonArray{"etap", "sastav", "etapi", "specialnosti", "mehanizacia",
                                                  "resursi-dejnosti", "matrica", "eksperti", "brigadi", "dostavki",
                                                  "pokazateli", "obobshteni", "kss-chasti"});
    vid.insert(QStringLiteral("description"), QStringLiteral("etap — таблицата на групата (по подразбиране); sastav — "
                                                             "съставът по дейности на групата; другите — таблиците на "
                                                             "целия график"));
    return JsonSchema::objectSchema({{QStringLiteral("grupa"), grupa},
                                     {QStringLiteral("kss"), kss},
                                     {QStringLiteral("nivo"), nivo},
                                     {QStringLiteral("vid"), vid}});
}

// Both paths write into the schedule's folder, so the answer does not depend on the input: order
// "A1" gives "A1/tp/grafik".
QString ScheduleTableTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return context.orderId + QStringLiteral("/tp/grafik");
}

QString ScheduleTableTool::icon() const
{
    return QStringLiteral("table_chart");
}

QString ScheduleTableTool::title(const QJsonObject &input) const
{
    const QString vid = input.value(QStringLiteral("vid")).toString();
    // Tested apart from the other kinds because its title is kept here, not in scheduleKindTitle.
    if (vid == kKssParts)
        return QStringLiteral("Обхватът на работите по КСС");
    const QString kind = tp::scheduleKindTitle(vid);
    if (!kind.isEmpty())
        return kind;
    // Reached when the kind has no title of its own, including a call without "vid". The group
    // appears as the caller typed it, since no schedule is loaded for a title.
    return QStringLiteral("Таблица на група %1 от графика").arg(input.value(QStringLiteral("grupa")).toString());
}

ToolResult ScheduleTableTool::run(const QJsonObject &input, const ToolContext &context)
{
    OrderStore *store = context.store;
    // The null test must stay first, because the second condition calls the store.
    if (!store || !store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    // The default applies only when "vid" is absent; a value that is present is kept, even an
    // empty one.
    const QString vid = input.contains(QStringLiteral("vid")) ? input.value(QStringLiteral("vid")).toString()
                                                               : QStringLiteral("etap");
    // Known whole-schedule kinds are picked out here, which is why wholeTable can use the value as
    // a file name without checking it again.
    if (vid == kKssParts || tp::scheduleTableKinds().contains(vid))
        return wholeTable(store, context.orderId, vid);
    return groupTable(store, context.orderId, input, vid);
}
