/*
 * Answers one read request about the schedule stored for an order. run() loads the schedule, turns
 * the optional group into a task index, lets viewText() build the text of the asked kind, cuts it
 * with scheduleTextParts() and returns one part. No text is kept between calls: the whole text is
 * built again for each part, so parts fit together only while the stored schedule stays the same.
 * An index of -1 means the whole schedule.
 */
#include "domains/tp/schedule/scheduletools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/tp/schedule/schedulelegend.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/schedulepositions.h"
#include "domains/tp/schedule/schedulereading.h"
#include "orders/orderstore.h"

#include <QHash>
#include <QJsonArray>

namespace schedulereadtool_detail {

// Counted in QString characters, not in UTF-8 bytes, so a Cyrillic part takes more bytes than this
// number.
constexpr int kPartLimit = 15000;

const QHash<QString, QString> &viewTitles()
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("redove"), QStringLiteral("Чете графика")},
        {QStringLiteral("pozicii"), QStringLiteral("Чете позициите от графика")},
        {QStringLiteral("vidove"), QStringLiteral("Чете видовете работи от графика")},
        {QStringLiteral("resursi"), QStringLiteral("Чете ресурсите от графика")},
        {QStringLiteral("proverka"), QStringLiteral("Чете проверката на графика")},
        {QStringLiteral("opisanie"), QStringLiteral("Чете описанието на графика")},
    };
    return titles;
}

QString viewOf(const QJsonObject &input)
{
    // A missing "vid" means the rows. A value that is not a string becomes an empty string, which
    // viewText() also answers with the rows.
    const QJsonValue v = input.value(QStringLiteral("vid"));
    return v.isUndefined() ? QStringLiteral("redove") : v.toString();
}

// Severity 0 is an error and any other value a remark. The order's deadline goes into the check,
// so the notes can depend on the order as well as on the schedule.
QString checkText(const OrderStore *store, const QString &orderId, const tp::Schedule &s)
{
    const QList<tp::ScheduleNote> notes = tp::checkSchedule(s, tp::orderDeadline(store, orderId));
    if (notes.isEmpty())
        return QStringLiteral("Графикът е чист — без грешки и забележки.\n");
    QStringList lines;
    for (const tp::ScheduleNote &n : notes)
        lines << QStringLiteral("- ") + (n.severity == 0 ? QStringLiteral("ГРЕШКА: ") : QStringLiteral("забележка: "))
                     + n.text;
    return QStringLiteral("%1 бележки:\n").arg(notes.size()) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Only the positions, the kinds of work and the rows use `index`; the other views cover the whole
// schedule whatever group was given.
QString viewText(const OrderStore *store, const QString &orderId, const tp::Schedule &s, const QString &view,
                 int index)
{
    if (view == QLatin1String("pozicii"))
        return tp::positionsText(s, index, {}, {}, false, nullptr);
    if (view == QLatin1String("vidove"))
        return tp::workTypesText(s, index);
    if (view == QLatin1String("resursi"))
        return tp::resourcesSummary(s);
    if (view == QLatin1String("opisanie"))
        return tp::descriptionText(s, 4);
    if (view == QLatin1String("opisanie-podrobno"))
        return tp::detailedDescriptionText(s);
    if (view == QLatin1String("proverka"))
        return checkText(store, orderId, s);
    // "redove" has no branch of its own: it ends here together with any unknown view, so a new
    // view needs its branch above.
    return tp::rowsText(s, index);
}

// Gives the error for an unknown group something to choose from; deeper groups are left out to
// keep that message short.
QString groupList(const tp::Schedule &s)
{
    QStringList lines;
    for (const tp::ScheduleTask &t : s.tasks) {
        if (t.group && t.level < 3)
            lines << t.wbs + QLatin1Char(' ') + t.name;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace schedulereadtool_detail

using namespace schedulereadtool_detail;

namespace tp {

// Cuts only between lines and returns at least one part, even for an empty text, so a caller may
// take the first part without a check.
QStringList scheduleTextParts(const QString &text)
{
    QStringList parts;
    QString part;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The line feed added below is why the test is >=. With 14990 characters gathered, a line
        // of 9 still fits and makes exactly 15000, while a line of 10 starts a new part. A single
        // line over the limit becomes a part of its own, uncut; the isEmpty() test avoids an empty
        // part before it.
        if (!part.isEmpty() && part.size() + line.size() >= kPartLimit) {
            parts << part;
            part.clear();
        }
        part += line + QLatin1Char('\n');
    }
    // A text that ends in a line feed splits into a last empty line, which would leave a stray
    // blank line, or a part holding nothing else.
    part = part.trimmed();
    if (!part.isEmpty() || parts.isEmpty())
        parts << part;
    return parts;
}

} // namespace tp

QString ReadScheduleTool::name() const
{
    return QStringLiteral("read_schedule");
}

QString ReadScheduleTool::description() const
{
    return QStringLiteral(
        "Чете внесения график (след import_schedule). vid: redove — редовете (№, WBS, дейност, количество, дни, "
        "връзки, работници, механизация; групите с ▸); pozicii — скелетът „### Позиция N – …“ с продължителността, "
        "дните и ресурсите за главите (⟦ОПИСАНИЕ⟧ се заменя с технологията); vidove — еднаквите видове работи, "
        "събрани по фронтове с общото количество; resursi — работната ръка и механизацията (най-много "
        "едновременно, период); proverka — проверката на графика; opisanie — описанието; opisanie-podrobno — "
        "подробното описание (всяка дейност: дни, връзки с имената, количество по КСС, състав, механизация, "
        "ключови експерти — файлът opisanie-podrobno.md за {{vkluchi: …}} в раздела „Описание на линейния "
        "календарен график“). grupa — WBS на група („2.2.1“), № („№ 18“) или името ѝ; без нея — целият график. "
        "Дългият текст е на части (chast).");
}

QJsonObject ReadScheduleTool::schema() const
{
    QJsonObject vid = JsonSchema::typed("string");
    // These values must match the strings compared in viewText(), because a value without a branch
    // there is answered with the rows.
    vid.insert(QStringLiteral("enum"),
               QJsonArray{"redove", "pozicii", "vidove", "resursi", "proverka", "opisanie", "opisanie-podrobno"});
    QJsonObject grupa = JsonSchema::typed("string");
    grupa.insert(QStringLiteral("description"),
                 QStringLiteral("WBS на групата (напр. 2.2.1), № или името; празно — целият график"));
    QJsonObject chast = JsonSchema::typed("integer");
    chast.insert(QStringLiteral("minimum"), 1);
    chast.insert(QStringLiteral("description"), QStringLiteral("Част от дългия текст (от 1)"));
    return JsonSchema::objectSchema(
        {{QStringLiteral("vid"), vid}, {QStringLiteral("grupa"), grupa}, {QStringLiteral("chast"), chast}});
}

QString ReadScheduleTool::icon() const
{
    return QStringLiteral("view_timeline");
}

QString ReadScheduleTool::title(const QJsonObject &input) const
{
    // A view without an entry in viewTitles() gets the general title.
    QString title = viewTitles().value(viewOf(input), QStringLiteral("Чете графика"));
    const QString group = input.value(QStringLiteral("grupa")).toString();
    if (!group.isEmpty())
        title += QStringLiteral(" · ") + group;
    return title;
}

ToolResult ReadScheduleTool::run(const QJsonObject &input, const ToolContext &context)
{
    const OrderStore *store = context.store;
    if (!store || !store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const tp::Schedule schedule = tp::loadSchedule(store, context.orderId);
    if (schedule.tasks.isEmpty())
        return ToolResult::error(QStringLiteral("Графикът още не е внесен — прикачете го (.mpp или .xml от MS "
                                                "Project) и го внесете с import_schedule."));
    const QString group = input.value(QStringLiteral("grupa")).toString().trimmed();
    int index = -1;
    if (!group.isEmpty()) {
        // `index` stays -1 when no group is given; a group that is not found must stop here, or
        // the caller would get the whole schedule instead.
        index = schedule.find(group);
        if (index < 0)
            return ToolResult::error(QStringLiteral("В графика няма група „%1“. Групите от 1 и 2 ниво:\n").arg(group)
                                     + groupList(schedule));
    }
    const QStringList parts = tp::scheduleTextParts(viewText(store, context.orderId, schedule, viewOf(input), index));
    // A missing or non-integer part number counts as 1, and so does zero or a negative one.
    const int chast = qMax(1, input.value(QStringLiteral("chast")).toInt(1));
    if (chast > parts.size())
        return ToolResult::error(QStringLiteral("Текстът е в %1.").arg(bgnum::counted(parts.size(), QStringLiteral("част"), QStringLiteral("части"))));
    ToolResult r;
    r.text = parts.at(chast - 1);
    // The detail names the group by its code and at most 60 characters of its name.
    r.detail = index >= 0 ? schedule.tasks.at(index).wbs + QLatin1Char(' ') + schedule.tasks.at(index).name.left(60)
                          : QStringLiteral("целият график");
    // A text that fits in one part gets no note about parts.
    if (parts.size() >= 2) {
        r.text += QStringLiteral("\n[част %1 от %2 — следващата: chast %3]")
                      .arg(chast)
                      .arg(parts.size())
                      .arg(qMin(chast + 1, int(parts.size())));
        r.detail += QStringLiteral(" · част %1 от %2").arg(chast).arg(parts.size());
    }
    return r;
}
