// The task table: which rows are taken, how each is decoded, and how the
// tasks are ordered and numbered with their blank rows.
#include "formats/cfbfile.h"
#include "formats/lebytes.h"
#include "formats/mpptables.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace mpp {

namespace {

struct BlankRow
{
    int id = 0;
    int uid = 0;
};

// The rows of the task table that become tasks (unique id → row index) and
// the blank rows, in item order.
struct ChosenRows
{
    QHash<int, int> byUid;
    QList<BlankRow> blanks;
};

int fieldOffset(const FieldMap &fields, int fieldId)
{
    const FieldEntry *e = findField(fields, fieldId);
    return e ? e->offset : -1;
}

// A row marked in its FixedMeta item (deleted or replaced).
bool marked(const QByteArray &item)
{
    return item.size() >= 4 && (lebytes::u8(item, 0) & 2);
}

bool full(const QByteArray &fixed, int recordSize)
{
    return qint64(fixed.size()) * 100 >= qint64(recordSize) * 75;
}

int rowUid(const QByteArray &fixed, int o86)
{
    return o86 < 0 || o86 + 4 > fixed.size() ? 0 : i32(fixed, o86);
}

// A 16-byte record is a blank row that carries only its unique id and ID, at
// 0 and 4 whatever the layout of full rows (files of Project 2013 and later
// place the ID first in a full row, never in a blank one).
void addBlankRow(const QByteArray &fixed, int o86, int o23, QList<BlankRow> *blanks)
{
    if (o23 < 0)
        return;
    const int uid = o86 < 0 ? 0 : i32(fixed, 0);
    const int id = i32(fixed, 4);
    if (uid >= 1 && uid <= 2147418111 && id >= 1)
        blanks->append({id, uid});
}

ChosenRows chooseRows(const BlockSet &set)
{
    const int size = set.recordSize[0];
    const int o86 = fieldOffset(set.fields, 86);
    const int o23 = fieldOffset(set.fields, 23);
    QList<QByteArray> records;
    QSet<int> replaced; // unique ids of rows that are marked and full
    for (int i = 0; i < set.metaItems.size(); ++i) {
        records.append(itemView(set, i).fixed);
        if (marked(set.metaItems.at(i)) && full(records.last(), size))
            replaced.insert(rowUid(records.last(), o86));
    }
    ChosenRows out;
    for (int i = 0; i < records.size(); ++i) {
        const QByteArray &fixed = records.at(i);
        // A deleted row keeps its place in the table, short or full, and
        // carries the flag in its FixedMeta item: it is no task and no blank.
        if (fixed.isEmpty() || marked(set.metaItems.at(i)))
            continue;
        if (fixed.size() == 16) {
            addBlankRow(fixed, o86, o23, &out.blanks);
            continue;
        }
        if (!full(fixed, size))
            continue;
        const int uid = rowUid(fixed, o86);
        const bool again = replaced.contains(uid) || out.byUid.contains(uid);
        if (again && !hasVarData(set.varIndex, uid, 14))
            continue;
        out.byUid.insert(uid, i);
    }
    return out;
}

// (ID, unique id) of the rows to decode, sorted; of rows that share an ID,
// those without variable data or without a name give way to those with.
QList<std::pair<int, int>> orderedRows(const BlockSet &set, const QHash<int, int> &byUid)
{
    QMap<int, QList<int>> groups;
    for (auto it = byUid.constBegin(); it != byUid.constEnd(); ++it) {
        const int id = int(fieldInt(itemView(set, it.value()), 23, 0));
        if (id >= 0)
            groups[id].append(it.key());
    }
    QList<std::pair<int, int>> out;
    for (auto g = groups.constBegin(); g != groups.constEnd(); ++g) {
        auto hasVar = [&](int uid) { return set.varIndex.uniqueIds.contains(quint32(uid)); };
        auto hasName = [&](int uid) { return hasVarData(set.varIndex, uid, 14); };
        const QList<int> &uids = g.value();
        const bool anyVar = std::any_of(uids.begin(), uids.end(), hasVar);
        const bool anyName = std::any_of(uids.begin(), uids.end(), hasName);
        for (const int uid : uids) {
            if (uids.size() > 1 && ((anyVar && !hasVar(uid)) || (anyName && !hasName(uid))))
                continue;
            out.append({g.key(), uid});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

void readUnits(quint16 value, int defaultUnits, Task *t)
{
    t->durationUnits = unitsCode(value & 0xFF, defaultUnits);
    t->estimated = value & 32;
}

void readScheduleFields(const ItemView &v, const TableContext &ctx, Task *t)
{
    t->outlineLevel = fieldShort(v, findField(*v.fields, 85) ? 85 : 249, 0);
    t->start = fieldDate(v, 35);
    t->finish = fieldDate(v, 36);
    t->actualStart = fieldDate(v, 41);
    t->actualFinish = fieldDate(v, 42);
    t->baselineStart = fieldDate(v, 43);
    t->baselineFinish = fieldDate(v, 44);
    t->constraintType = fieldShort(v, 17, 0);
    t->constraintDate = fieldDate(v, 18);
    t->deadline = fieldDate(v, 437);
    t->duration = qint32(fieldInt(v, 29, 0)) / 10.0;
    const QByteArray units = fieldBytes(v, 181);
    readUnits(units.size() < 2 ? 7 : quint8(units.at(0)), ctx.defaultUnits, t);
    t->percentComplete = fieldShort(v, 32, 0);
    t->work = fieldDouble(v, 0) / 1000;
    t->cost = fieldDouble(v, 5) / 100;
    t->fixedCost = fieldDouble(v, 8) / 100;
    t->priority = fieldShort(v, 25, 500);
    t->calendarUid = qint32(fieldInt(v, 401, quint32(-1)));
    t->type = fieldShort(v, 128, 0);
    t->row = fieldDouble(v, 1145);
}

// The flags stored with a row. FixedMeta byte 8, bit value 32 (byte 10, bit
// value 2 in the layout of Project 2013 and later) is the milestone flag the
// user set, which is returned. Fixed2Meta byte 8 holds the active flag (bit
// value 4, later 64) and, in files of Project 2016 and later, the manual flag
// (bit value 128). Files of Project 2010 and 2013 set the bits read as manual
// there (8 and 128) on automatically scheduled tasks as well, so no stored
// task mode is known for them and their tasks read as scheduled automatically.
bool readFlags(const BlockSet &set, int row, const TableContext &ctx, Task *t)
{
    const bool later = ctx.majorVersion >= 15;
    const QByteArray &meta = set.metaItems.at(row);
    const bool milestone = later ? lebytes::u8(meta, 10) & 2 : lebytes::u8(meta, 8) & 32;
    if (row >= set.fixed2MetaItems.size())
        return milestone;
    t->fixed2Meta = set.fixed2MetaItems.at(row);
    const quint8 b = lebytes::u8(t->fixed2Meta, 8);
    t->active = b & (later ? 64 : 4);
    t->manual = ctx.majorVersion >= 16 && (b & 128);
    return milestone;
}

// A manually scheduled task shows the dates entered for it.
void readManualFields(const ItemView &v, const TableContext &ctx, Task *t)
{
    const QDateTime start = fieldDate(v, 1283);
    const QDateTime finish = fieldDate(v, 1284);
    if (!start.isValid() || !finish.isValid())
        return;
    t->scheduledStart = t->start;
    t->scheduledFinish = t->finish;
    t->start = start;
    t->finish = finish;
    if (fieldBytes(v, 1288).isEmpty())
        return;
    t->duration = qint32(fieldInt(v, 1288, 0)) / 10.0;
    readUnits(fieldShort(v, 1289, 7), ctx.defaultUnits, t);
    t->milestone = t->duration == 0;
}

void readCustomFields(const BlockSet &set, int uid, Task *t)
{
    for (const auto &[name, field] : customFieldTable()) {
        if (!hasVarData(set.varIndex, uid, field))
            continue;
        const QByteArray value = varBytes(set.varData, set.varIndex, uid, field);
        if (name.startsWith(QLatin1String("Text"))) {
            const QString text = utf16Text(value).trimmed();
            if (!text.isEmpty())
                t->textFields.insert(name, text);
        } else {
            const double number = finiteDouble(value, 0);
            if (number != 0)
                t->numberFields.insert(name, number);
        }
    }
}

Task decodeTask(const BlockSet &set, int row, int uid, const TableContext &ctx,
                double minutesPerDay)
{
    ItemView v = itemView(set, row);
    v.uniqueId = uid;
    Task t;
    t.uid = rowUid(v.fixed, fieldOffset(set.fields, 86));
    t.id = qint32(fieldInt(v, 23, 0));
    t.name = varText(set.varData, set.varIndex, uid, 14);
    t.wbs = varText(set.varData, set.varIndex, uid, 16);
    t.notes = notesText(varBytes(set.varData, set.varIndex, uid, 15));
    readScheduleFields(v, ctx, &t);
    t.milestone = t.duration == 0 && t.start.isValid();
    const QByteArray slack1 = fieldBytes(v, 438);
    const QByteArray slack2 = fieldBytes(v, 439);
    if (!slack1.isEmpty() && !slack2.isEmpty()) {
        t.totalSlack = qMin(qint32(fieldInt(v, 438, 0)), qint32(fieldInt(v, 439, 0))) / 10.0;
        t.critical = t.totalSlack <= ctx.criticalSlackDays * minutesPerDay
            && t.percentComplete < 100;
    }
    const bool storedMilestone = readFlags(set, row, ctx, &t);
    if (t.manual) {
        readManualFields(v, ctx, &t);
        // MS Project leaves a manually scheduled task at zero slack off the
        // critical path.
        if (t.totalSlack == 0)
            t.critical = false;
    }
    // A milestone the user set keeps its duration.
    t.milestone = t.milestone || storedMilestone;
    readCustomFields(set, uid, &t);
    t.fixedMeta = set.metaItems.at(row);
    return t;
}

// The rows' positions leave gaps where blank rows stood: the index of the
// task after each missing row. Stops once it is longer than `wanted`.
QList<int> gapList(const QList<Task> &tasks, qsizetype wanted)
{
    QList<int> gaps;
    for (int i = 1; i < tasks.size() && gaps.size() <= wanted; ++i) {
        const double d = tasks.at(i).row - tasks.at(i - 1).row;
        const double r = std::round(d);
        if (d > 1.5 && std::abs(d - r) <= 0.000001 && r >= 2) {
            for (double k = 1; k < r && gaps.size() <= wanted; ++k)
                gaps.append(i);
        }
    }
    return gaps;
}

// ID → unique id of the blank rows that are placed among the tasks.
QHash<int, int> placeBlankRows(const QList<Task> &tasks, const QList<BlankRow> &blanks,
                               bool outOfOrder, int first, Project *project)
{
    QHash<int, int> placed;
    if (outOfOrder && !blanks.isEmpty()) {
        const QList<int> gaps = gapList(tasks, blanks.size());
        if (gaps.size() != blanks.size()) {
            project->warnings.append(
                QStringLiteral("Празните редове (%1) не са запазени — номерата на редовете може да "
                               "са с толкова по-малки от тези в MS Project.")
                    .arg(blanks.size()));
            return placed;
        }
        for (int k = 0; k < gaps.size(); ++k)
            placed.insert(first + gaps.at(k) + k, blanks.at(k).uid);
    } else if (!outOfOrder) {
        const qint64 end = qint64(first) + tasks.size() + blanks.size();
        for (const BlankRow &b : blanks) {
            if (b.id >= first && b.id < end && !placed.contains(b.id))
                placed.insert(b.id, b.uid);
        }
    }
    return placed;
}

void numberTasks(QList<Task> tasks, const QList<BlankRow> &blanks, Project *project)
{
    bool outOfOrder = false;
    const bool byRow = !tasks.isEmpty()
        && std::all_of(tasks.begin(), tasks.end(), [](const Task &t) { return t.row > 0; });
    if (byRow) {
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](const Task &a, const Task &b) { return a.row < b.row; });
        for (int i = 1; i < tasks.size() && !outOfOrder; ++i)
            outOfOrder = tasks.at(i).id <= tasks.at(i - 1).id;
    }
    const int first = !tasks.isEmpty() && tasks.first().uid == 0 ? 0 : 1;
    QHash<int, int> placed = placeBlankRows(tasks, blanks, outOfOrder, first, project);
    QList<Task> rows;
    int next = 0;
    for (int id = first; next < tasks.size() || placed.contains(id); ++id) {
        if (placed.contains(id)) {
            Task blank;
            blank.isNull = true;
            blank.id = id;
            blank.uid = placed.take(id);
            rows.append(blank);
            continue;
        }
        Task t = tasks.at(next++);
        if (t.id != id)
            ++project->renumbered;
        t.id = id;
        rows.append(t);
    }
    project->tasks = rows;
    if (project->renumbered > 0)
        project->warnings.append(QStringLiteral("Номерата на %1 са дадени наново по реда на "
                                                "графика (записаните във файла са остарели).")
                                     .arg(project->renumbered == 1 ? QStringLiteral("1 ред")
                                                                   : QStringLiteral("%1 реда").arg(project->renumbered)));
}

// A task is a summary when the next task lies deeper in the outline; the
// project summary task (unique id 0) is one even when it stands alone.
void markSummaries(QList<Task> *tasks)
{
    int previous = -1;
    auto close = [&](int next) {
        Task &p = (*tasks)[previous];
        p.summary = p.uid == 0 || (next >= 0 && p.outlineLevel < tasks->at(next).outlineLevel);
        if (p.summary)
            p.milestone = false;
    };
    for (int i = 0; i < tasks->size(); ++i) {
        if (tasks->at(i).isNull)
            continue;
        if (previous >= 0)
            close(i);
        previous = i;
    }
    if (previous >= 0)
        close(-1);
}

} // namespace

bool readTasks(const TableContext &ctx, Project *project)
{
    BlockSet set;
    if (!loadBlocks(&set, *ctx.file, ctx.path(QStringLiteral("TBkndTask")), 47,
                    propBytes(ctx.props, 0x20014))
        || !findField(set.fields, 86) || !findField(set.fields, 23))
        return false;
    const ChosenRows chosen = chooseRows(set);
    QList<Task> tasks;
    for (const auto &[id, uid] : orderedRows(set, chosen.byUid))
        tasks.append(decodeTask(set, chosen.byUid.value(uid), uid, ctx, project->minutesPerDay));
    numberTasks(tasks, chosen.blanks, project);
    markSummaries(&project->tasks);
    return true;
}

} // namespace mpp
