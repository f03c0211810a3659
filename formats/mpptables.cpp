/*
 * Turns the table storages of a project file into calendars, links, resources and assignments, and
 * gives custom fields and formulas readable names. Each reader gets a TableContext with the open
 * file, the storage path and the project properties, and adds what it finds to the Project. Later
 * steps lean on earlier ones: formulas use the aliases, links need the tasks, and assignments need
 * tasks and resources. Calendars and links are picked directly out of fixed records, while
 * resources and assignments go through a BlockSet and its field map. Rows that are short, marked
 * or point to unknown items are skipped one by one, so the rest of a table is still read.
 */
#include "formats/mpptables.h"
#include "formats/cfbfile.h"
#include "formats/lebytes.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace mpp {

namespace {

// The upper 16 bits of a full identifier that belongs to a task field; the lower 16 bits are the
// field number. 0x0B400033 is thus task field 51, which is "Text1".
constexpr quint32 kTaskFieldHigh = 0x0B40;

// The Bulgarian names of the standard task fields that formulas refer to.
QString formulaFieldName(int field)
{
    static const QHash<int, QString> names = {
        {0, QStringLiteral("Работа")},
        {5, QStringLiteral("Стойност")},
        {14, QStringLiteral("Име")},
        {21, QStringLiteral("Частен резерв")},
        {22, QStringLiteral("Пълен резерв")},
        {29, QStringLiteral("Продължителност")},
        {32, QStringLiteral("% завършено")},
        {35, QStringLiteral("Начало")},
        {36, QStringLiteral("Край")},
        {37, QStringLiteral("Ранно начало")},
        {38, QStringLiteral("Ранен край")},
        {39, QStringLiteral("Късно начало")},
        {40, QStringLiteral("Късен край")},
        {85, QStringLiteral("Ниво")},
        {92, QStringLiteral("Обобщаваща")},
    };
    // An unknown number gives an empty string, which readableFormula replaces with a numbered
    // placeholder.
    return names.value(field);
}

// Text of UTF-16LE code units from `from` to the first 0x0000 or the end.
QString textFrom(const QByteArray &value, qint64 from)
{
    return utf16Text(value.mid(from));
}

// (full field identifier, text) of an alias or formula table: `first` is
// where the entries start, `textBase` what is added to a text offset.
QList<std::pair<quint32, QString>> idTextTable(const QByteArray &value, qint64 first,
                                               qint64 count, qint64 textBase)
{
    QList<std::pair<quint32, QString>> out;
    // Each entry takes 8 bytes: the identifier, then the text offset. The size test ends the loop
    // at the last whole entry when the stored count is larger than the data allows.
    for (qint64 j = 0; j < count && first + 8 + 8 * j <= value.size(); ++j) {
        const quint32 id = lebytes::u32(value, first + 8 * j);
        const qint64 offset = i32(value, first + 8 * j + 4);
        QString text;
        // An offset is accepted only if it lands inside the value: with textBase 4, offset 20
        // reads from byte 24. An entry with an offset outside is still returned, with empty text,
        // and the callers drop it.
        if (offset >= -textBase && offset + textBase < value.size())
            text = textFrom(value, offset + textBase);
        out.append({id, text.trimmed()});
    }
    return out;
}

} // namespace

// Pairs of field name and number, built once on first use. The first ten texts and five numbers
// have listed ids and the rest follow a formula: Number6 to Number20 are 302 to 316, Text11 to
// Text30 are 317 to 336.
const QList<std::pair<QString, int>> &customFieldTable()
{
    static const QList<std::pair<QString, int>> table = [] {
        QList<std::pair<QString, int>> t;
        const int text1to10[] = {51, 54, 57, 60, 63, 66, 67, 68, 69, 70};
        for (int n = 1; n <= 30; ++n)
            t.append({QStringLiteral("Text%1").arg(n), n <= 10 ? text1to10[n - 1] : 306 + n});
        const int number1to5[] = {87, 88, 89, 90, 91};
        for (int n = 1; n <= 20; ++n)
            t.append({QStringLiteral("Number%1").arg(n), n <= 5 ? number1to5[n - 1] : 296 + n});
        return t;
    }();
    return table;
}

// An empty result means the number is no custom field, and callers rely on that to filter entries.
QString customFieldName(int fieldId)
{
    for (const auto &[name, id] : customFieldTable()) {
        if (id == fieldId)
            return name;
    }
    // The flags lie in two runs: 72 to 81 are Flag1 to Flag10, and 292 to 301 are Flag11 to
    // Flag20.
    if (fieldId >= 72 && fieldId <= 81)
        return QStringLiteral("Flag%1").arg(fieldId - 71);
    if (fieldId >= 292 && fieldId <= 301)
        return QStringLiteral("Flag%1").arg(fieldId - 281);
    return {};
}

// Replaces each "[MSPJ<number>]" by a bracketed name, looked for in this order: the alias of the
// custom field, its own name, the Bulgarian name of a standard field, and last a placeholder with
// the number.
QString readableFormula(const QString &text, const QHash<QString, QString> &aliases)
{
    static const QRegularExpression reference(QStringLiteral("\\[MSPJ(\\d+)\\]"));
    QString out;
    qsizetype done = 0;
    // One pass: an inserted name is never searched again, so an alias that
    // itself reads as a reference cannot make the rewriting loop.
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        bool fits = false;
        const uint number = m.captured(1).toUInt(&fits, 10);
        // The reference holds the full identifier, and the mask keeps the field number: 188743731
        // is 0x0B400033, so the field is 51, "Text1".
        const int field = int((fits ? number : 0) & 0xFFFF);
        QString name = customFieldName(field);
        if (!name.isEmpty())
            name = aliases.value(name, name);
        else
            name = formulaFieldName(field);
        if (name.isEmpty())
            name = QStringLiteral("поле %1").arg(field);
        // Copies the untouched text between the previous reference and this one; `done` marks how
        // far the source has been used up.
        out += text.mid(done, m.capturedStart() - done);
        out += QLatin1Char('[') + name + QLatin1Char(']');
        done = m.capturedEnd();
    }
    // The tail after the last reference, or the whole text when there was none.
    out += text.mid(done);
    return out;
}

// The aliases come from the task table's own property stream, not from ctx.props. If that stream
// is unusable the map stays empty, the size test below fails and the project simply has no
// aliases.
void readAliases(const TableContext &ctx, Project *project)
{
    PropMap props;
    (void)readProps(ctx.file->stream(ctx.path(QStringLiteral("TBkndTask/Props"))), &props);
    const QByteArray value = propBytes(props, 0x4400001);
    // Reading before the size check is fine, because i32 gives 0 when the field lies beyond the
    // bytes.
    const qint64 count = i32(value, 8);
    if (value.size() < 12 || count < 1)
        return;
    for (const auto &[id, alias] : idTextTable(value, 12, count, 4)) {
        // Keeps entries that have a text and whose identifier belongs to a task field.
        if (alias.isEmpty() || (id >> 16) != kTaskFieldHigh)
            continue;
        const QString name = customFieldName(int(id & 0xFFFF));
        if (!name.isEmpty())
            project->fieldAliases.insert(name, alias);
    }
}

// Must run after readAliases, since the stored formula text already has the aliases written into
// it. The value has the same entry form as the alias table, but its entries start at byte 8 and
// its text offsets count from byte 36.
void readFormulas(const TableContext &ctx, Project *project)
{
    const QByteArray value = propBytes(ctx.props, 0x2401390);
    const qint64 count = i32(value, 4);
    if (value.size() < 8 || count <= 0)
        return;
    for (const auto &[id, formula] : idTextTable(value, 8, count, 36)) {
        const QString name = customFieldName(int(id & 0xFFFF));
        if (formula.isEmpty() || name.isEmpty() || (id >> 16) != kTaskFieldHigh)
            continue;
        project->fieldFormulas.insert(name, readableFormula(formula, project->fieldAliases));
    }
}

// ---- Calendars -------------------------------------------------------------

namespace {

// Each week day has 60 bytes, Sunday first. A leading value of 1 means the calendar does not
// define this day itself. For Saturday, d = 6, the data must reach 364 bytes; shorter data counts
// as not set.
bool daySet(const QByteArray &week, int d)
{
    return week.size() >= 60 * d + 4 && lebytes::u16(week, 60 * d) != 1;
}

// Call it only after daySet has returned true for the same day, which ensures that these two bytes
// exist.
bool dayWorking(const QByteArray &week, int d)
{
    return lebytes::u16(week, 60 * d + 2) != 0;
}

// Decides each day by the first source that has it: the calendar's own data, then for a derived
// calendar the base, and for a base calendar the project's default week. If none applies, the
// Monday to Friday pattern of Calendar stays. baseUid must be set before the call.
void readWeek(const QByteArray &data, const QByteArray &defaultWeek, Calendar *c)
{
    const bool derived = c->baseUid >= 0;
    for (int d = 0; d < 7; ++d) {
        if (daySet(data, d))
            c->working[d] = dayWorking(data, d);
        else if (derived)
            c->inherited[d] = true;
        else if (daySet(defaultWeek, d))
            c->working[d] = dayWorking(defaultWeek, d);
    }
}

// One exception record at p (its 92-byte head lies within the data).
CalendarException exceptionAt(const QByteArray &data, qint64 p, qint64 nameBytes)
{
    CalendarException e;
    // The name follows the 92-byte head. Its length is cut at the end of the data, so a record
    // with a damaged length gives a shorter name.
    e.name = utf16Text(data.mid(p + 92, qMin<qint64>(p + 92 + nameBytes, data.size()) - (p + 92)))
                 .trimmed();
    e.occurrences = lebytes::u16(data, p + 4);
    e.working = lebytes::u16(data, p + 14) != 0;
    e.recurrence = lebytes::u16(data, p + 72);
    // The bytes from 76 on mean different things for each kind of recurrence, so each case reads
    // only its own fields.
    switch (e.recurrence) {
    case 2: // MS Project writes the month (minus 1) first, then the day
        // Stored bytes 11 and 25 give month 12 and day 25.
        e.month = lebytes::u8(data, p + 76) + 1;
        e.day = lebytes::u8(data, p + 77);
        break;
    case 4:
        e.day = lebytes::u8(data, p + 76);
        // A stored period of 0 is raised to 1, so a recurrence has a step of at least one; the
        // weekly and daily cases do the same.
        e.period = qMax(1, int(lebytes::u8(data, p + 78)));
        break;
    case 6:
        e.weekdays = lebytes::u8(data, p + 76);
        e.period = qMax(1, int(lebytes::u16(data, p + 78)));
        break;
    case 7:
        e.period = qMax(1, int(lebytes::u16(data, p + 76)));
        break;
    // Single and positional exceptions keep the default period and no day. For the positional
    // kinds 3 and 5, addCalendarWarnings tells the user that they are not applied.
    default:
        break;
    }
    return e;
}

// The exceptions of the calendar data; returns where their reading stopped.
qint64 readExceptions(const QByteArray &data, Calendar *c)
{
    // Dates are day counts from this base: 1 is 1 January 1984 and 366 is 31 December 1984.
    const QDate base(1983, 12, 31);
    // The seven days of 60 bytes fill bytes 0 to 419, the count stands at 420 and the records
    // start at 424.
    qint64 p = 424;
    const int count = lebytes::u16(data, 420);
    for (int k = 0; k < count && p + 92 <= data.size(); ++k) {
        const quint32 length = lebytes::u32(data, p + 88);
        // The place of the next record depends on this length, so one that is too large ends the
        // reading and does not merely skip the record.
        if (length >= 2049)
            break;
        // Names are padded to a multiple of four bytes: 10 becomes 12, and 12 stays 12. The 64-bit
        // type keeps the addition from wrapping.
        const qint64 padded = (qint64(length) + 3) & ~qint64(3);
        CalendarException e = exceptionAt(data, p, padded);
        const int first = lebytes::u16(data, p);
        const int last = lebytes::u16(data, p + 2);
        // Ranges that are reversed, too early or end at 65535 are left out, yet p still moves past
        // the record so that the following ones are read.
        if (first >= 100 && last >= first && last != 65535) {
            e.from = base.addDays(first);
            e.to = base.addDays(last);
            c->exceptions.append(e);
        }
        p += 92 + padded;
    }
    return p;
}

// Three numbers whose order depends on the file: unique id, base, resource, or else base,
// resource, unique id. readCalendars picks the order for the whole table.
struct CalendarRecord
{
    qint32 v[3];
};

// Drops records whose first meta byte has the bit of value 4 set and those that do not fit in the
// fixed data. A meta item shorter than 8 bytes has no offset and is read at 0.
QList<CalendarRecord> usableCalendarRecords(const QList<QByteArray> &items, const QByteArray &fixed)
{
    QList<CalendarRecord> out;
    for (const QByteArray &item : items) {
        const qint64 offset = item.size() < 8 ? 0 : i32(item, 4);
        if ((lebytes::u8(item, 0) & 4) || offset < 0 || offset + 12 > fixed.size())
            continue;
        out.append(
            CalendarRecord {{i32(fixed, offset), i32(fixed, offset + 4), i32(fixed, offset + 8)}});
    }
    return out;
}

} // namespace

void readCalendars(const TableContext &ctx, Project *project)
{
    QList<QByteArray> items;
    const QByteArray meta = ctx.file->stream(ctx.path(QStringLiteral("TBkndCal/FixedMeta")));
    // A calendar table that cannot be read leaves the project without calendars; no error or
    // warning is raised here.
    if (!readMetaItems(meta, 10, &items))
        return;
    const QByteArray fixed = ctx.file->stream(ctx.path(QStringLiteral("TBkndCal/FixedData")));
    VarIndex index;
    readVarMeta(&index, ctx.file->stream(ctx.path(QStringLiteral("TBkndCal/VarMeta"))));
    const QByteArray var = ctx.file->stream(ctx.path(QStringLiteral("TBkndCal/Var2Data")));
    const QList<CalendarRecord> records = usableCalendarRecords(items, fixed);
    // Older files put the unique id last: one such record switches the table.
    const bool uidLast = std::any_of(records.begin(), records.end(), [](const CalendarRecord &r) {
        // {-1, -1, 1} can only be sensible with the unique id last, whereas {1, -1, -1} has it
        // first.
        return r.v[0] <= 0 && r.v[2] > 0;
    });
    QSet<int> taken;
    for (const CalendarRecord &r : records) {
        const int uid = uidLast ? r.v[2] : r.v[0];
        const int base = uidLast ? r.v[0] : r.v[1];
        // The first record of a unique id wins; later ones with the same id are ignored.
        if (uid < 1 || taken.contains(uid))
            continue;
        taken.insert(uid);
        Calendar c;
        c.uid = uid;
        // A base below 1 or equal to the calendar itself means a base calendar. Both ids then stay
        // -1, which the other code uses to tell the two kinds apart.
        if (base >= 1 && base != uid) {
            c.baseUid = base;
            c.resourceUid = uidLast ? r.v[1] : r.v[2];
        }
        // May be empty for the calendar of a resource; readResources fills in the resource's name
        // later.
        c.name = varText(var, index, uid, 1);
        const QByteArray data = varBytes(var, index, uid, 8);
        // Called even when there is no data, because the days must then be marked as inherited or
        // taken from the default week.
        readWeek(data, ctx.defaultWeek, &c);
        if (data.size() > 424) {
            const qint64 end = readExceptions(data, &c);
            // Work weeks are not decoded. At least 440 bytes left after the exceptions count as a
            // sign that the calendar has some.
            c.hasWorkWeeks = data.size() >= end + 440;
        }
        project->calendars.append(c);
    }
}

// ---- Links -----------------------------------------------------------------

namespace {

// Maps unique ids to positions in project.tasks, without blank rows. The positions hold only while
// that list is neither reordered nor resized.
QHash<int, int> taskIndex(const Project &project)
{
    QHash<int, int> index;
    for (int i = 0; i < project.tasks.size(); ++i) {
        if (!project.tasks.at(i).isNull)
            index.insert(project.tasks.at(i).uid, i);
    }
    return index;
}

// The caller has checked that 20 bytes exist. Both layouts end there: up to version 14 the units
// stand at 14 and the lag at 16, in later versions the lag at 14 and the units at 18.
Link linkAt(const QByteArray &fixed, qint64 at, const TableContext &ctx)
{
    static const QString types[] = {QStringLiteral("FF"), QStringLiteral("FS"),
                                    QStringLiteral("SF"), QStringLiteral("SS")};
    Link l;
    l.predecessorUid = i32(fixed, at + 4);
    l.successorUid = i32(fixed, at + 8);
    // The stored code is the index into `types`, so 1 is FS; the mask keeps it within the four
    // entries.
    l.type = types[lebytes::u8(fixed, at + 12) & 3];
    const bool layout2010 = ctx.majorVersion <= 14;
    const int units = lebytes::u16(fixed, at + (layout2010 ? 14 : 18));
    l.lagRaw = i32(fixed, at + (layout2010 ? 16 : 14));
    // Tenths of a minute to minutes: 4800 becomes 480. For percent units the same division gives
    // percent.
    l.lag = l.lagRaw / 10.0;
    l.lagFormat = units & 0x1F;
    l.lagUnits = unitsCode(units, ctx.defaultUnits);
    return l;
}

} // namespace

void readLinks(const TableContext &ctx, Project *project)
{
    QList<QByteArray> items;
    const QByteArray meta = ctx.file->stream(ctx.path(QStringLiteral("TBkndCons/FixedMeta")));
    if (!readMetaItems(meta, 10, &items))
        return;
    const QByteArray fixed = ctx.file->stream(ctx.path(QStringLiteral("TBkndCons/FixedData")));
    const QHash<int, int> index = taskIndex(*project);
    // Unique ids must rise through the table, so a row that repeats or falls below an earlier id
    // is skipped. Starting at -1 lets id 0 pass.
    qint64 lastUid = -1;
    QSet<std::pair<int, int>> pairs;
    for (const QByteArray &item : std::as_const(items)) {
        const qint64 at = item.size() < 8 ? 0 : i32(item, 4);
        if ((item.size() >= 2 && lebytes::u16(item, 0) != 0) || at < 0 || at + 20 > fixed.size())
            continue;
        const qint64 uid = i32(fixed, at);
        if (uid <= lastUid)
            continue;
        // Moved on before the link itself is judged, so a link rejected below still raises the
        // limit for the rows after it.
        lastUid = uid;
        const Link l = linkAt(fixed, at, ctx);
        const std::pair<int, int> pair {l.predecessorUid, l.successorUid};
        // Rejects links of a task to itself, links to tasks that were not read, and a second link
        // between the same two tasks in the same direction. The lookups by index.value below
        // depend on this check.
        if (l.predecessorUid == l.successorUid || !index.contains(l.predecessorUid)
            || !index.contains(l.successorUid) || pairs.contains(pair))
            continue;
        pairs.insert(pair);
        project->tasks[index.value(l.successorUid)].predecessors.append(l);
    }
    for (Task &t : project->tasks) {
        // Orders by the visible task id and not by the unique id that the link stores.
        auto byId = [&](const Link &a, const Link &b) {
            return project->tasks.at(index.value(a.predecessorUid)).id
                < project->tasks.at(index.value(b.predecessorUid)).id;
        };
        std::stable_sort(t.predecessors.begin(), t.predecessors.end(), byId);
    }
}

// ---- Resources and assignments ---------------------------------------------

namespace {

// The i32 at the fixed offset of a field, 0 when it has none or the record is short.
int fixedInt(const QByteArray &fixed, const FieldMap &fields, int fieldId)
{
    // Used for the unique id of a row, which has to be known before anything can be looked up in
    // the variable data.
    const FieldEntry *e = findField(fields, fieldId);
    const qint64 offset = e ? e->offset : -1;
    return offset < 0 || offset + 4 > fixed.size() ? 0 : i32(fixed, offset);
}

// Tests the bit of value 2 in the first byte. An item shorter than 4 bytes counts as unmarked.
bool rowMarked(const BlockSet &set, int i)
{
    const QByteArray &item = set.metaItems.at(i);
    return item.size() >= 4 && (lebytes::u8(item, 0) & 2);
}

// A row needs at least 75 percent of the record size: of 200 bytes, 150 pass and 149 do not.
// Multiplying in 64 bits avoids rounding and overflow.
bool rowFull(const BlockSet &set, const ItemView &view)
{
    return qint64(view.fixed.size()) * 100 >= qint64(set.recordSize[0]) * 75;
}

// A row of the resource or assignment table that is read: full and not marked.
bool rowTaken(const BlockSet &set, int i, const ItemView &view)
{
    return !rowMarked(set, i) && rowFull(set, view);
}

// A cost resource is marked in byte 8 of its Fixed2Meta item (bit value 16,
// in the layouts of Project 2010 and of later versions alike); its type field
// reads as for a material resource.
bool costFlag(const BlockSet &set, int row)
{
    return row < set.fixed2MetaItems.size() && (lebytes::u8(set.fixed2MetaItems.at(row), 8) & 0x10);
}

Resource resourceAt(const BlockSet &set, int row, int uid)
{
    ItemView v = itemView(set, row);
    // Set before the field reads, so that fields kept in the variable data are looked up under
    // this resource.
    v.uniqueId = uid;
    Resource r;
    r.uid = uid;
    r.id = int(fieldInt(v, 0, 0));
    r.name = varText(set.varData, set.varIndex, uid, 1);
    r.initials = varText(set.varData, set.varIndex, uid, 2);
    r.group = varText(set.varData, set.varIndex, uid, 3);
    r.materialLabel = varText(set.varData, set.varIndex, uid, 299);
    r.type = fieldShort(v, 272, 0);
    if (r.type == 1 && costFlag(set, row))
        r.type = 2;
    // Scales to the units of Resource: 10000 is 1.0, a full unit; a cost of 12550 is 125.5; work
    // of 480000 is 480 minutes.
    r.maxUnits = fieldDouble(v, 4) / 10000;
    r.standardRate = fieldDouble(v, 6); // per hour, as stored
    r.cost = fieldDouble(v, 12) / 100;
    r.work = fieldDouble(v, 13) / 1000;
    r.notes = notesText(varBytes(set.varData, set.varIndex, uid, 20));
    return r;
}

// Six significant digits with a decimal comma and no trailing zeros: 2.50 becomes "2,5".
QString shortNumber(double value)
{
    return QString::number(value, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

bool readResources(const TableContext &ctx, Project *project)
{
    BlockSet set;
    // Without places for field 27, the unique id, and field 0, the row id, no row can be
    // identified, so the whole table is given up.
    if (!loadBlocks(&set, *ctx.file, ctx.path(QStringLiteral("TBkndRsc")), 37,
                    propBytes(ctx.props, 0x20015))
        || !findField(set.fields, 27) || !findField(set.fields, 0))
        return false;
    QHash<int, int> rows;
    for (int i = 0; i < set.metaItems.size(); ++i) {
        const ItemView view = itemView(set, i);
        if (!rowTaken(set, i, view))
            continue;
        const int uid = fixedInt(view.fixed, set.fields, 27);
        // When several rows share a unique id, the last one wins if a name is stored for that id.
        // Ids without a name are dropped in the next loop.
        if (!rows.contains(uid) || hasVarData(set.varIndex, uid, 1))
            rows.insert(uid, i);
    }
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        if (it.key() <= 0 || varText(set.varData, set.varIndex, it.key(), 1).isEmpty())
            continue;
        project->resources.append(resourceAt(set, it.value(), it.key()));
    }
    // The rows come out of a QHash in no fixed order, so sorting is needed for a stable result;
    // the unique id settles equal ids.
    std::sort(project->resources.begin(), project->resources.end(),
              [](const Resource &a, const Resource &b) {
                  return a.id != b.id ? a.id < b.id : a.uid < b.uid;
              });
    // A resource's own calendar bears the resource's name.
    QHash<int, QString> names;
    for (const Resource &r : std::as_const(project->resources))
        names.insert(r.uid, r.name);
    for (Calendar &c : project->calendars) {
        // Touches only derived calendars that have no name of their own. If the resource was not
        // read, the name stays empty.
        if (c.baseUid >= 0 && c.name.isEmpty())
            c.name = names.value(c.resourceUid);
    }
    return true;
}

namespace {

// Takes the view by value because it sets the unique id on its own copy, between reading that id
// and reading the fields that may lie in the variable data.
Assignment assignmentAt(ItemView v)
{
    Assignment a;
    a.uid = int(fieldInt(v, 0, 0));
    a.taskUid = int(fieldInt(v, 1, 0));
    // The fallback turns into -1, which matches no resource read above, so readAssignments drops
    // the row.
    a.resourceUid = int(fieldInt(v, 2, quint32(-1)));
    v.uniqueId = a.uid;
    a.units = fieldDouble(v, 7) / 10000;
    a.work = fieldDouble(v, 8) / 1000;
    a.cost = fieldDouble(v, 26) / 100;
    a.start = fieldDate(v, 20);
    a.finish = fieldDate(v, 21);
    return a;
}

} // namespace

bool readAssignments(const TableContext &ctx, Project *project)
{
    BlockSet set;
    if (!loadBlocks(&set, *ctx.file, ctx.path(QStringLiteral("TBkndAssn")), 34,
                    propBytes(ctx.props, 0x20017))
        || !findField(set.fields, 1) || !findField(set.fields, 2))
        return false;
    // Positions for the lookups below; neither the tasks nor the resources are reordered in this
    // method.
    const QHash<int, int> tasks = taskIndex(*project);
    QHash<int, int> resources;
    for (int i = 0; i < project->resources.size(); ++i)
        resources.insert(project->resources.at(i).uid, i);
    // An assignment deleted in MS Project keeps its marked row, and another
    // row may still point at the same record: its unique id is no assignment.
    QSet<int> taken;
    // A separate pass over the whole table, since a marked row may come after the unmarked row
    // that shares its unique id.
    for (int i = 0; i < set.metaItems.size(); ++i) {
        const ItemView view = itemView(set, i);
        if (rowMarked(set, i) && rowFull(set, view))
            taken.insert(assignmentAt(view).uid);
    }
    for (int i = 0; i < set.metaItems.size(); ++i) {
        const ItemView view = itemView(set, i);
        if (!rowTaken(set, i, view))
            continue;
        const Assignment a = assignmentAt(view);
        const bool known = tasks.contains(a.taskUid) && resources.contains(a.resourceUid);
        if (taken.contains(a.uid) || !known)
            continue;
        // From here on the id is used up, so the first acceptable row of an assignment wins over
        // later ones.
        taken.insert(a.uid);
        project->assignments.append(a);
    }
    // Sorts by task id, then by resource id. The lookups hold because only assignments with a
    // known task and resource were kept.
    auto key = [&](const Assignment &a) {
        return std::pair(project->tasks.at(tasks.value(a.taskUid)).id,
                         project->resources.at(resources.value(a.resourceUid)).id);
    };
    std::stable_sort(project->assignments.begin(), project->assignments.end(),
                     [&](const Assignment &a, const Assignment &b) { return key(a) < key(b); });
    QHash<int, double> assignedWork; // resource unique id → work of its assignments
    for (const Assignment &a : std::as_const(project->assignments)) {
        const Resource &r = project->resources.at(resources.value(a.resourceUid));
        // Done after the sort, so a task lists its resources in the order of their ids.
        project->tasks[tasks.value(a.taskUid)].resourceNames.append(resourceLabel(r, a.units));
        assignedWork[a.resourceUid] += a.work;
    }
    // When the file stores no work for a resource, MS Project shows the
    // total of its assignments' work.
    for (Resource &r : project->resources) {
        // Runs after all assignments are summed. A resource without assignments gets 0 again.
        if (r.work == 0)
            r.work = assignedWork.value(r.uid);
    }
    return true;
}

// Builds the text shown beside a task: 2.5 units of a material with label "t" give "Name[2,5 t]",
// half a work resource gives "Name[50%]", and a cost resource gives its name alone.
QString resourceLabel(const Resource &resource, double units)
{
    if (resource.type == 1) {
        const QString label = resource.materialLabel.isEmpty()
            ? QString()
            : QLatin1Char(' ') + resource.materialLabel;
        return resource.name + QLatin1Char('[') + shortNumber(units) + label + QLatin1Char(']');
    }
    // Full units need no suffix. The tolerance keeps a tiny rounding difference from showing up as
    // "[100%]".
    if (resource.type == 0 && std::abs(units - 1) > 0.000000001)
        return resource.name + QLatin1Char('[') + shortNumber(units * 100) + QStringLiteral("%]");
    return resource.name;
}

} // namespace mpp
