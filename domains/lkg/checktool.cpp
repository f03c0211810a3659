// lkg_check and lkg_method, and the places of the schedule tools.
#include "agent/ordertools/ordertools.h"
#include "agent/tools/tooltable.h"
#include "domains/lkg/document.h"
#include "domains/lkg/toolshared.h"
#include "domains/lkg/tools.h"
#include "domains/lkg/tooltexts.h"

#include <QFile>
#include <QJsonArray>

namespace {

// The schedule tools serve the section of schedules.
const QString kScheduleSection = QStringLiteral("02");

// Pairs an argument value with the file that answers it. The schema takes its enum from the first
// field and methodFile() looks up the second, so a new table row reaches both.
struct MethodText
{
    const char *razdel;
    const char *file;
};

// The method texts by razdel, in the order of the schema's enum.
constexpr MethodText kMethodTexts[] = {
    {"normi", "nvr_normi.md"},
    {"nkpd", "nkpd_kodove.md"},
    {"planirane", "planirane.md"},
    {"rabotna_raka", "metodika_rabotna_raka.md"},
    {"obramchvane", "uvod_zakliuchenie.md"},
    {"ramka", "ramkovi_deinosti.md"},
};

} // namespace

QString LkgCheckTool::name() const
{
    return QStringLiteral("lkg_check");
}

QString LkgCheckTool::sections() const
{
    return kScheduleSection;
}

QString LkgCheckTool::description() const
{
    return lkg::texts::checkDescription();
}

QJsonObject LkgCheckTool::schema() const
{
    // Takes no arguments and refuses extra ones: the order to check comes from the context.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject()},
            {QStringLiteral("additionalProperties"), false}};
}

QString LkgCheckTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString LkgCheckTool::title(const QJsonObject &) const
{
    return QStringLiteral("Проверява графика");
}

ToolResult LkgCheckTool::run(const QJsonObject &, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    int version = 0;
    const lkg::Plan plan = lkg::loadPlan(context.store, context.orderId, &version);
    // Version 0 means that nothing is stored yet. A stored schedule with errors passes this point
    // and gets its answer from lkgAnswer() below.
    if (version < 1)
        return ToolResult::error(QStringLiteral("Още няма график — сглоби го с lkg_build."));
    // Starts false and is read only after lkgAnswer() has been given its address, so the save
    // actions are offered only when that call sets it.
    bool clean = false;
    ToolResult r;
    r.text = QStringLiteral("Линеен календарен график (lkg). ") + lkgAnswer(plan, context, &clean);
    if (clean) {
        const lkg::Stats s = lkg::stats(plan);
        r.ui.insert(QStringLiteral("actions"), lkgSaveActions());
        // The term is made a string first because the form of arg() that fills several places at
        // once takes strings only.
        r.detail = QStringLiteral("чист · срок %1 · К1 %2 · К2 %3")
                       .arg(QString::number(plan.term), lkg::coefficientText(s.k1),
                            lkg::coefficientText(s.k2));
    } else {
        r.detail = QStringLiteral("има грешки");
    }
    return r;
}

QString LkgMethodTool::name() const
{
    return QStringLiteral("lkg_method");
}

QString LkgMethodTool::sections() const
{
    return kScheduleSection;
}

QString LkgMethodTool::description() const
{
    return lkg::texts::methodDescription();
}

QJsonObject LkgMethodTool::schema() const
{
    QJsonArray values;
    // Built from the table, so each value the schema offers is one that methodFile() can resolve.
    for (const MethodText &m : kMethodTexts)
        values.append(QLatin1String(m.razdel));
    const QJsonObject razdel{{QStringLiteral("type"), QStringLiteral("string")},
                             {QStringLiteral("enum"), values}};
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject{{QStringLiteral("razdel"), razdel}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("razdel")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString LkgMethodTool::icon() const
{
    return QStringLiteral("menu_book");
}

QString LkgMethodTool::title(const QJsonObject &input) const
{
    // Shows the argument as it came, before any lookup; a missing one leaves the quotes empty.
    return QStringLiteral("Чете справочника „%1“").arg(input.value(QStringLiteral("razdel")).toString());
}

ToolResult LkgMethodTool::run(const QJsonObject &input, const ToolContext &)
{
    const QString razdel = input.value(QStringLiteral("razdel")).toString();
    // The file comes from the table alone: the argument never becomes a path.
    const QString file = lkg::methodFile(razdel);
    // The prefix points into the Qt resources built into the program, so the texts need no files
    // on disk.
    QFile f(QStringLiteral(":/grafici/") + file);
    // The empty name is tested first: for an unknown razdel the path is only the prefix, and there
    // is no text to open. Both failures give the same error, which names the razdel.
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return ToolResult::error(QStringLiteral("Няма справочник „%1“.").arg(razdel));
    ToolResult r;
    r.text = QString::fromUtf8(f.readAll());
    r.detail = file;
    return r;
}

namespace lkg {

QString methodFile(const QString &razdel)
{
    // The match is exact and case-sensitive. An unknown or empty razdel falls through to the empty
    // string, which callers must treat as not found.
    for (const MethodText &m : kMethodTexts)
        if (razdel == QLatin1String(m.razdel))
            return QLatin1String(m.file);
    return QString();
}

void addToolRows(ToolTable &table)
{
    // Each row holds a function that makes a new tool, so nothing is created here. The last row
    // names no thread and takes the default of the row type.
    table.add({
        {64, [] { return new LkgBuildTool; }, ToolThread::Worker},
        {65, [] { return new LkgEditTool; }, ToolThread::Worker},
        {66, [] { return new LkgCheckTool; }, ToolThread::Worker},
        {67, [] { return new LkgMethodTool; }},
    });
}

} // namespace lkg
