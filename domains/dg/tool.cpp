/*
 * Lets the agent adjust the settings behind the schedule diagrams and answers with a text report
 * on them. A run loads the settings stored under "lkd", merges the arguments into them, writes
 * them back if something was given or nothing was stored yet, and then builds the report from the
 * stored documents. That order matters, because the report loads its inputs from the store again
 * and would otherwise miss the changes. Unknown delivery names are collected on the way and
 * printed at the end of the report, without stopping the write.
 */
#include "domains/dg/tool.h"
#include "core/bgcount.h"

#include "agent/ordertools/ordertools.h"
#include "agent/tools/tooltable.h"
#include "domains/dg/internal.h"
#include "domains/dg/loadinputs.h"
#include "domains/lkg/toolshared.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace {

const QString kLkd = QStringLiteral("lkd");
// The arguments that make `writesDocument` announce a write. A new setting has to be added here as
// well as in `apply` and in the schema.
const QStringList kSettingKeys = {QStringLiteral("machine_groups"), QStringLiteral("materials"),
                                  QStringLiteral("payments"), QStringLiteral("month_days")};

QJsonObject object(const QJsonObject &properties, const QStringList &required)
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("object")},
                  {QStringLiteral("properties"), properties},
                  {QStringLiteral("additionalProperties"), false}};
    // The "required" key is left out altogether when nothing is required, as at the top level of
    // this tool's schema.
    if (!required.isEmpty())
        o.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return o;
}

QJsonObject array(const QString &description, const QJsonObject &items)
{
    QJsonObject a{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}};
    if (!description.isEmpty())
        a.insert(QStringLiteral("description"), description);
    return a;
}

QJsonObject enumProp(const QString &description, const QStringList &values)
{
    QJsonObject p = lkgStringProp(description);
    p.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return p;
}

// Step 4 of a run: the complete new list of machine groups.
void applyGroups(const QJsonArray &groups, dg::Meta &meta)
{
    // The given list replaces the old one, so an empty array removes the stored groups. To add one
    // group the agent has to send the others again.
    meta.groups.clear();
    for (const QJsonValue &v : groups) {
        const QJsonObject o = v.toObject();
        dg::Group g;
        g.name = o.value(QStringLiteral("group")).toString().trimmed();
        for (const QJsonValue &n : o.value(QStringLiteral("names")).toArray()) {
            if (!n.toString().trimmed().isEmpty())
                g.names << n.toString().trimmed();
        }
        // A group lacking a name, or left with no names after blanks are dropped, is skipped
        // without a message.
        if (!g.name.isEmpty() && !g.names.isEmpty())
            meta.groups << g;
    }
}

// Finds the material by its `nameKey`, or appends a new entry with the name as given. The
// reference points into `meta.materials`, and a later append may move the list, so use it before
// the next call, as `applyMaterials` does.
dg::Material &materialEntry(dg::Meta &meta, const QString &name)
{
    const QString key = dg::nameKey(name);
    for (dg::Material &m : meta.materials) {
        if (dg::nameKey(m.name) == key)
            return m;
    }
    dg::Material m;
    m.name = name;
    meta.materials << m;
    return meta.materials.last();
}

// Step 5: additions and corrections material by material; true when any
// object named a material.
bool applyMaterials(const QJsonArray &materials, dg::Meta &meta, QStringList &errors)
{
    bool changed = false;
    for (const QJsonValue &v : materials) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        dg::Material &m = materialEntry(meta, name);
        // Fields that are missing from the object keep their stored values, so a call can correct
        // the supplier alone. A field that is present but empty does overwrite: an empty supplier
        // clears the old one.
        if (o.contains(QStringLiteral("supplier")))
            m.supplier = o.value(QStringLiteral("supplier")).toString().trimmed();
        if (o.contains(QStringLiteral("lead_days")))
            m.leadDays = o.value(QStringLiteral("lead_days")).toInt();
        // The message concerns the delivery alone: the supplier and lead time of the same object
        // are still merged, and the material still counts as changed.
        if (o.contains(QStringLiteral("delivery"))
            && !dg::deliveryFromName(o.value(QStringLiteral("delivery")).toString(), &m.delivery))
            errors << QStringLiteral("„%1“: непознат начин на доставка.").arg(name);
        changed = true;
    }
    return changed;
}

// Steps 4 to 7: the call's arguments merged into the settings; true when
// any of them was given.
bool apply(const QJsonObject &input, dg::Meta &meta, QStringList &errors)
{
    bool changed = false;
    if (input.contains(QStringLiteral("machine_groups"))) {
        applyGroups(input.value(QStringLiteral("machine_groups")).toArray(), meta);
        changed = true;
    }
    // No test for the key is needed: a missing "materials" reads as an empty array, and the
    // function then returns false.
    if (applyMaterials(input.value(QStringLiteral("materials")).toArray(), meta, errors))
        changed = true;
    if (input.contains(QStringLiteral("payments"))) {
        const QJsonValue p = input.value(QStringLiteral("payments"));
        // A value that is not a string, such as null, puts the source back to "auto".
        meta.payments = p.isString() ? p.toString() : QStringLiteral("auto");
        changed = true;
    }
    if (input.contains(QStringLiteral("month_days"))) {
        const QJsonValue d = input.value(QStringLiteral("month_days"));
        // Numbers are forced into 7 to 31 and then cut to whole days: 3 becomes 7, 45 becomes 31
        // and 28.9 becomes 28. A value that is not a number sets 30, the default the schema names.
        meta.monthDays = d.isDouble() ? int(std::clamp(d.toDouble(), 7.0, 31.0)) : 30;
        changed = true;
    }
    return changed;
}

// The machine names of the schedule that no group of the settings holds.
QStringList ungrouped(const dg::Inputs &in)
{
    // Both sides are compared by `nameKey`, so a group also covers spellings that share a key with
    // one of its names.
    QSet<QString> grouped;
    for (const dg::Group &g : in.meta.groups) {
        for (const QString &n : g.names)
            grouped.insert(dg::nameKey(n));
    }
    QStringList out;
    for (const dg::MachineTotal &m : dg::machineNames(in.plan, in.hasBook ? &in.book : nullptr)) {
        if (grouped.contains(dg::nameKey(m.name)))
            continue;
        // Names taken from the resources cell, or from rows without a quantity, carry no machine
        // shifts and are listed bare.
        out << (m.machineShifts > 0
                    ? QStringLiteral("%1 (%2 мсм)").arg(m.name, dg::detail::twoDecimals(m.machineShifts))
                    : m.name);
    }
    return out;
}

// Step 9: the report on the stored documents.
ToolResult report(const ToolContext &context, const QStringList &errors)
{
    // Loads everything afresh from the store, so this must come after the write in `run`.
    const dg::Inputs in = dg::loadInputs(context.store, context.orderId);
    const dg::Diagrams d = dg::compute(in);
    ToolResult r;
    r.text = QStringLiteral("Диаграми към графика (lkd, версия %1).\n")
                 .arg(context.store->version(context.orderId, kLkd))
             + dg::reportText(d);
    const QStringList names = ungrouped(in);
    // The heading gives the full number of ungrouped names while the list stops at 60, which keeps
    // the answer short for large plans.
    if (!names.isEmpty())
        r.text += QStringLiteral("\nНаименования на машини без група (%1): %2\nОбедини еднаквите по предназначение с "
                                 "machine_groups (наименованията — точно така).\n")
                      .arg(QString::number(names.size()), names.mid(0, 60).join(QStringLiteral("; ")));
    if (!errors.isEmpty())
        r.text += QLatin1Char('\n') + errors.join(QLatin1Char('\n'));
    r.text += QStringLiteral("\nКажи на потребителя за бутоните „Отвори диаграмите“ и „Запази в Excel…“ (графикът "
                             "с всички диаграми по образеца на фирмата).");
    r.ui.insert(QStringLiteral("actions"), QStringList{QStringLiteral("open-lkd"), QStringLiteral("save-lkg-xlsx")});
    // The short summary has counts of trades, groups and materials. The months of payment are
    // added only when there is a payments basis.
    r.detail = QStringLiteral("%1 · %2 машини · %3%4")
                   .arg(bgnum::counted(d.trades.size(), QStringLiteral("специалност"), QStringLiteral("специалности")), bgnum::counted(d.groups.size(), QStringLiteral("група"), QStringLiteral("групи")),
                        bgnum::counted(d.materials.size(), QStringLiteral("материал"), QStringLiteral("материала")),
                        d.paymentsBasis.isEmpty() ? QString()
                                                  : QStringLiteral(" · плащания %1 мес.").arg(d.months));
    return r;
}

} // namespace

QString LkgDiagramsTool::name() const
{
    return QStringLiteral("lkg_diagrams");
}

QString LkgDiagramsTool::sections() const
{
    return QStringLiteral("02");
}

QString LkgDiagramsTool::description() const
{
    // The agent reads this text to decide how to call the tool, so the argument names in it must
    // match the keys in `schema`.
    return QStringLiteral(
        "Диаграми към графика (по графика lkg и анализите; програмата ги смята от клетките, не се рисуват): "
        "работната ръка по специалности със средната линия и К1/К2; механизацията — брой машини по дни от "
        "машиносмените в анализите (без анализи — по колоната „Ресурси и механизация“), периодите за наем; "
        "материалите — доставки (▼) и влагане по дни от нормите в анализите; плащанията — изпълненото по месеци "
        "от цените (остойностената КСС или анализите). Твоята част: machine_groups — обедини машините с "
        "еднакво предназначение от различните анализи в група (група „—“ = не е механизация, напр. офис "
        "техника); materials — доставчик (вид), срок за поръчка в дни и начин на доставка (в деня на влагането "
        "— готов бетон и горещи асфалтови смеси; през 7 дни; еднократно) по знанието си, само за материалите, "
        "където подразбирането не пасва; payments — източникът на цените. Без параметри — само отчетът. Под "
        "инструмента: „Отвори диаграмите“ и „Запази в Excel…“ (графикът и диаграмите по образеца на фирмата).");
}

QJsonObject LkgDiagramsTool::schema() const
{
    // Both fields are required here because `applyGroups` drops a group that lacks either.
    const QJsonObject group = object(
        {{QStringLiteral("group"),
          lkgStringProp(QStringLiteral("Името на групата, напр. „Самосвал 10–20 т“; „—“ — не е механизация"))},
         {QStringLiteral("names"), array(QStringLiteral("Наименованията точно както са в графика/анализите"),
                                         lkgStringProp(QString()))}},
        {QStringLiteral("group"), QStringLiteral("names")});
    // Only the name is required, which lets a call correct one field of a material and leave the
    // others alone.
    const QJsonObject material = object(
        {{QStringLiteral("name"), lkgStringProp(QStringLiteral("Материалът точно както е в анализите"))},
         {QStringLiteral("supplier"), lkgStringProp(QStringLiteral("Вид доставчик, напр. „Бетонов възел“"))},
         {QStringLiteral("lead_days"), lkgIntProp(QStringLiteral("Срок за поръчка, дни"), 0)},
         {QStringLiteral("delivery"),
          enumProp(QString(), {QStringLiteral("в деня на влагането"), QStringLiteral("през 7 дни"),
                               QStringLiteral("еднократно"), QStringLiteral("авто")})}},
        {QStringLiteral("name")});
    // Nothing is required at the top level, so a call without arguments is valid and simply
    // returns the report.
    return object(
        {{QStringLiteral("machine_groups"), array(QStringLiteral("Замества групите изцяло"), group)},
         {QStringLiteral("materials"), array(QStringLiteral("Добавя/поправя уточненията по материал"), material)},
         {QStringLiteral("payments"),
          enumProp(QStringLiteral("auto — остойностената КСС, иначе анализите; none — без плащания"),
                   {QStringLiteral("auto"), QStringLiteral("ksc"), QStringLiteral("ksa"), QStringLiteral("none")})},
         {QStringLiteral("month_days"), lkgIntProp(QStringLiteral("Дни в месец за плащанията (по подразбиране 30)"), 7)}},
        {});
}

QString LkgDiagramsTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // One known setting in the input is enough to name the document, in the form order id, slash,
    // "lkd". A call that asks for the report alone returns an empty string.
    for (const QString &key : kSettingKeys) {
        if (input.contains(key))
            return context.orderId + QLatin1Char('/') + kLkd;
    }
    return QString();
}

QString LkgDiagramsTool::icon() const
{
    return QStringLiteral("stacked_bar_chart");
}

QString LkgDiagramsTool::title(const QJsonObject &) const
{
    return QStringLiteral("Строи диаграмите към графика");
}

ToolResult LkgDiagramsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    // The diagrams are drawn from the schedule, so without a stored "lkg" document the agent is
    // told to build that first.
    if (context.store->version(context.orderId, QStringLiteral("lkg")) < 1)
        return ToolResult::error(QStringLiteral("Още няма линеен график — сглоби го с lkg_build."));
    int version = 0;
    // Keeps the version the settings were read at. It is handed to `write` below and also shows
    // whether settings exist at all.
    dg::Meta meta = dg::loadMeta(context.store, context.orderId, &version);
    QStringList errors;
    const bool changed = apply(input, meta, errors);
    // The first run stores the settings even if no argument was given, so that the document exists
    // from then on. Later runs without arguments leave the store untouched.
    if (changed || version <= 0) {
        QString error;
        if (!context.store->write(context.orderId, kLkd, dg::render(meta), context.by,
                                  changed ? QStringLiteral("уточнения на диаграмите")
                                          : QStringLiteral("диаграми към графика"),
                                  version, &error))
            return ToolResult::error(error);
    }
    // The messages gathered by `apply` travel with the report: by now the valid parts of the call
    // are already stored.
    return report(context, errors);
}

namespace dg {

void addToolRows(ToolTable &table)
{
    table.add({{69, [] { return new LkgDiagramsTool; }, ToolThread::Worker}});
}

} // namespace dg
