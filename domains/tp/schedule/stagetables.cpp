/*
 * Builds the JSON table of one schedule group and stores it in the order's schedule folder. A
 * stage table comes from the reader's stored form when that has the group and otherwise from the
 * schedule; a crew table is built from the schedule alone. Writing runs in a fixed order: the
 * table file, the manifest entry that names it, then the store's signal. A failed table write
 * stops before the manifest, which therefore gains no entry for it.
 */
#include "domains/tp/schedule/stagetables.h"

#include "core/fileio.h"
#include "domains/tp/schedule/crews.h"
#include "domains/tp/schedule/reader/stages.h"
#include "domains/tp/schedule/reader/readerjson.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/scheduletables.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace tp {

namespace storedsched_stage {

// The reader's form of the schedule is read up to this size.
constexpr qint64 kReaderJsonMaxBytes = 256LL * 1024 * 1024;

void setText(QString *target, const QString &text)
{
    if (target)
        *target = text;
}

// The reader's schedule stored beside the schedule; empty when grafik.json
// is missing, too large or holds no "zadachi".
g5::Grafik storedReaderSchedule(const QString &dir)
{
    QFile file(dir + QStringLiteral("/grafik.json"));
    // The size is checked before readAll, so an oversized file is never loaded into memory. Broken
    // JSON parses to an empty object and ends as an empty schedule too.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kReaderJsonMaxBytes)
        return g5::Grafik();
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    return object.contains(QStringLiteral("zadachi")) ? g5::fromJson(object) : g5::Grafik();
}

// Replaces every entry of the same file by `entry` (keeping "etap"), or
// appends it when none matched.
QJsonArray withEntry(QJsonArray tables, QJsonObject entry)
{
    // Works on a copy, so the caller must put the returned array back into the manifest. Entries
    // keep their positions, and a true "etap" on the old entry is carried over because the new
    // entry does not hold it.
    const QString file = entry.value(QStringLiteral("file")).toString();
    bool replaced = false;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QJsonObject old = tables.at(i).toObject();
        if (old.value(QStringLiteral("file")).toString() != file)
            continue;
        QJsonObject next = entry;
        if (old.value(QStringLiteral("etap")).toBool())
            next.insert(QStringLiteral("etap"), true);
        tables.replace(i, next);
        replaced = true;
    }
    if (!replaced)
        tables.append(entry);
    return tables;
}

} // namespace storedsched_stage

QString stageTableFile(const ScheduleTask &task)
{
    // The whole code must match, which keeps the file name to digits and dots. An unanchored
    // search would accept "A/2" for its digit and let the slash into the path.
    static const QRegularExpression numericWbs(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    const QString key = numericWbs.match(task.wbs).hasMatch() ? task.wbs : QStringLiteral("n%1").arg(task.n);
    return QStringLiteral("etap-%1.json").arg(key);
}

QJsonObject stageTableFor(const g5::Grafik &reader, const Schedule &schedule, int index, bool kss, int nivo,
                          int *rows)
{
    if (index < 0 || index >= schedule.tasks.size()) {
        if (rows)
            *rows = 0;
        return QJsonObject();
    }
    if (!reader.zadachi.isEmpty()) {
        const QJsonObject table =
            g5::etapTablicaPoId(reader, schedule.tasks.at(index).n, kss, QString());
        // A reader without this group gives an empty table; control then falls through to the
        // table built from the schedule, which sets the row count itself.
        if (!table.isEmpty()) {
            if (rows)
                *rows = int(table.value(QStringLiteral("rows")).toArray().size());
            return table;
        }
    }
    return stageTable(schedule, index, kss, nivo, rows);
}

QString writeStageTable(OrderStore *store, const QString &orderId, const Schedule &schedule, int index,
                        bool kss, int nivo, int *rows, QString *error, const QString &kind)
{
    namespace s = storedsched_stage;
    // The index is checked here as well as in stageTableFor, because the task is read directly
    // below and the crew branch does not go through that function.
    if (!store || !store->hasOrder(orderId) || index < 0 || index >= schedule.tasks.size()) {
        s::setText(error, QStringLiteral("Няма такава група в графика."));
        return QString();
    }
    const ScheduleTask &task = schedule.tasks.at(index);
    const QString dir = grafikDir(store, orderId);
    const bool crew = kind == QLatin1String("sastav");
    int count = 0;
    QString file;
    QJsonObject table;
    if (crew) {
        file = crewTableFile(task);
        table = crewTable(schedule, index, &count);
    } else {
        file = stageTableFile(task);
        // The stored reader schedule is loaded from disk again on each stage call, so a changed
        // grafik.json takes effect at once.
        table = stageTableFor(s::storedReaderSchedule(dir), schedule, index, kss, nivo, &count);
    }
    if (!QDir().mkpath(dir)) {
        s::setText(error, QStringLiteral("Папката на графика не може да се създаде."));
        return QString();
    }
    if (!writeFileViaTemp(dir + QLatin1Char('/') + file, QJsonDocument(table).toJson(QJsonDocument::Indented),
                          error))
        return QString();
    QJsonObject entry{{QStringLiteral("file"), file},       {QStringLiteral("ime"), task.name},
                      {QStringLiteral("grupa"), task.wbs},  {QStringLiteral("redove"), count},
                      {QStringLiteral("kss"), kss},         {QStringLiteral("nivo"), nivo},
                      {QStringLiteral("poiskana"), true}};
    if (crew)
        entry.insert(QStringLiteral("vid"), QStringLiteral("sastav"));
    // The manifest is read, changed in one key and written back whole, so its other keys survive.
    QJsonObject manifest = scheduleManifest(store, orderId);
    manifest.insert(QStringLiteral("tablici"),
                    s::withEntry(manifest.value(QStringLiteral("tablici")).toArray(), entry));
    // The table is already on disk at this point, so a failure here is logged and the file name is
    // still returned.
    if (!writeFileViaTemp(dir + QStringLiteral("/opis.json"),
                          QJsonDocument(manifest).toJson(QJsonDocument::Indented)))
        qCWarning(lcTp) << "the schedule manifest was not updated for" << file;
    // Emitted after both writes, so a directly connected slot already finds the new table file.
    // *rows is set only on this successful path and is left untouched on errors.
    Q_EMIT store->orderChanged(orderId);
    if (rows)
        *rows = count;
    return file;
}

} // namespace tp
