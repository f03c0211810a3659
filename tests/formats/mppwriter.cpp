/*
 * Assembles small MS Project files from tables, rows and raw blocks, byte by byte. A Table lists
 * its fields, and from that one list come both the field map and the record layout, so the two
 * agree. The free functions build single values, rows and property blocks; File::bytes() gathers
 * them into streams and hands them to CfbWriter. Tests can give raw records, switch streams off or
 * add extra ones to get unusual files.
 */
#include "mppwriter.h"
#include "cfbwriter.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <tuple>

namespace mppw {

namespace {

// Written at the start of both the variable-data and the fixed meta blocks.
constexpr quint32 kMagic = 0xFADFADBA;

// Grows the buffer with zeros when the target lies past its end, so callers can write into an
// empty array or skip gaps.
void put32(QByteArray *b, qsizetype at, quint32 v)
{
    if (b->size() < at + 4)
        b->resize(at + 4, '\0');
    qToLittleEndian<quint32>(v, b->data() + at);
}

void put16(QByteArray *b, qsizetype at, quint16 v)
{
    if (b->size() < at + 2)
        b->resize(at + 2, '\0');
    qToLittleEndian<quint16>(v, b->data() + at);
}

// Overwrites in place; bytes after the value keep their position.
void putBytes(QByteArray *b, qsizetype at, const QByteArray &v)
{
    if (b->size() < at + v.size())
        b->resize(at + v.size(), '\0');
    b->replace(at, v.size(), v);
}

void padTo4(QByteArray *b)
{
    while (b->size() % 4)
        b->append('\0');
}

// A variable-data block: "VarMeta" and "Var2Data" for (unique id, type, value) triples.
std::pair<QByteArray, QByteArray> varStreams(const QList<std::tuple<int, int, QByteArray>> &values)
{
    QByteArray meta(24, '\0');
    put32(&meta, 0, kMagic);
    put32(&meta, 8, quint32(values.size()));
    QByteArray data;
    for (const auto &[uid, type, value] : values) {
        QByteArray item(12, '\0');
        put32(&item, 0, quint32(uid));
        // Offset of the length prefix, not of the value. Values of 3 and 5 bytes get the offsets 0
        // and 7, as the first takes 4 + 3 bytes.
        put32(&item, 4, quint32(data.size()));
        put16(&item, 8, quint16(type));
        meta += item;
        data += i32(qint32(value.size())) + value;
    }
    return {meta, data};
}

} // namespace

QByteArray i32(qint32 v)
{
    QByteArray b;
    put32(&b, 0, quint32(v));
    return b;
}

QByteArray u16(quint16 v)
{
    QByteArray b;
    put16(&b, 0, v);
    return b;
}

// Copies the bits through memcpy, since reading a double through an integer pointer is undefined
// behaviour.
QByteArray dbl(double v)
{
    quint64 raw = 0;
    std::memcpy(&raw, &v, sizeof raw);
    QByteArray b(8, '\0');
    qToLittleEndian<quint64>(raw, b.data());
    return b;
}

// UTF-16 with a terminator, so "ab" takes 6 bytes and an empty string 2.
QByteArray text(const QString &s)
{
    QByteArray b;
    for (const QChar c : s)
        b += u16(c.unicode());
    return b + u16(0);
}

// The time comes first, then the day, both as 16-bit words.
QByteArray dayNumber(int days, int tenths)
{
    return u16(quint16(tenths)) + u16(quint16(days));
}

// Day 1 is 1 January 1984 and time counts in tenths of a minute, 6000 ms each. 2 January 1984 at
// 08:00 gives day 2 and 4800 tenths; anything below a tenth is cut off.
QByteArray date(const QDateTime &dt)
{
    const int days = int(QDate(1983, 12, 31).daysTo(dt.date()));
    return dayNumber(days, dt.time().msecsSinceStartOfDay() / 6000);
}

// Both lengths include the closing zero byte, which is why it is appended before size() is taken.
QByteArray compObj(const QString &application, const QString &formatString)
{
    QByteArray b(28, '\0');
    const QByteArray app = application.toLatin1() + '\0';
    const QByteArray format = formatString.toLatin1() + '\0';
    b += i32(qint32(app.size())) + app + i32(qint32(format.size())) + format;
    return b + i32(0);
}

// An odd value gets a padding byte that its size doesn't count: 5 bytes are announced as 5 but
// take 6 after the 12-byte entry header.
QByteArray propStream(const Props &entries)
{
    QByteArray b(16, '\0');
    put32(&b, 12, quint32(entries.size()));
    for (const auto &[id, value] : entries) {
        b += i32(qint32(value.size())) + i32(id) + i32(0) + value;
        if (value.size() & 1)
            b.append('\0');
    }
    return b;
}

// The header has the number of items but not their size, so a caller must pass items of equal
// length.
QByteArray metaStream(const QList<QByteArray> &items)
{
    QByteArray b(16, '\0');
    put32(&b, 0, kMagic);
    put32(&b, 4, quint32(items.size()));
    for (const QByteArray &item : items)
        b += item;
    return b;
}

// Adds up the sizes of the fields before this one, separately for the two fixed blocks. In
// taskTable, 86 lies at 0, 23 at 4, 85 at 8 and 35 at 10. Fields outside the fixed blocks give -1.
// The order of the list is therefore the layout, and inserting a field moves those after it.
int Table::offset(int fieldId) const
{
    int at[2] = {0, 0};
    for (const Field &f : fields) {
        if (f.place != Field::Fixed && f.place != Field::Fixed2)
            continue;
        const int block = f.place == Field::Fixed ? 0 : 1;
        if (f.id == fieldId)
            return at[block];
        at[block] += qMax(f.size, 2);
    }
    return -1;
}

// Must apply the same two-byte minimum as offset(), or the last fields would fall outside the
// record.
int Table::recordSize(Field::Place block) const
{
    int size = 0;
    for (const Field &f : fields) {
        if (f.place == block)
            size += qMax(f.size, 2);
    }
    return size;
}

// Fixed fields first, then the variable and unplaced ones, then the second
// block, whose first offset drops back to 0.
QByteArray Table::fieldMap() const
{
    QByteArray map;
    for (const Field::Place place : {Field::Fixed, Field::Var, Field::Unplaced, Field::Fixed2}) {
        for (const Field &f : fields) {
            if (f.place != place)
                continue;
            QByteArray rec(28, '\0');
            const bool fixed = place == Field::Fixed || place == Field::Fixed2;
            // Fields without a fixed place get 0xFFFF instead of an offset.
            put16(&rec, 4, fixed ? quint16(offset(f.id)) : 0xFFFF);
            // The high half tells the tables apart, as they reuse small ids: field 27 of the
            // resource table becomes 0x0C40001B.
            put32(&rec, 12, (fieldHigh << 16) | quint32(f.id));
            put16(&rec, 20, place == Field::Unplaced ? 11 : (fixed ? 1 : 5));
            put16(&rec, 22, quint16(f.size));
            map += rec;
        }
    }
    return map;
}

QList<std::pair<QString, QByteArray>> Table::streams(const QString &projectStorage) const
{
    const QString dir = projectStorage + QLatin1Char('/') + storage + QLatin1Char('/');
    QList<QByteArray> meta, meta2;
    QByteArray fixed, fixed2;
    QList<std::tuple<int, int, QByteArray>> var;
    const int size2 = recordSize(Field::Fixed2);
    for (const Row &row : rows) {
        QByteArray rec = row.record;
        QByteArray rec2(size2, '\0');
        // A row that brings its own record, such as a blank one, is written as it is; its values
        // and the defaults are ignored, and its second block stays zero.
        if (rec.isEmpty()) {
            rec = QByteArray(recordSize(Field::Fixed), '\0');
            for (const Field &f : fields) {
                // Cut to the field's width so that a long value can't spill into the next field. A
                // short or absent one leaves zeros.
                const QByteArray v = row.values.value(f.id, defaults.value(f.id)).left(qMax(f.size, 2));
                if (f.place == Field::Fixed)
                    putBytes(&rec, offset(f.id), v);
                else if (f.place == Field::Fixed2)
                    putBytes(&rec2, offset(f.id), v);
            }
        }
        QByteArray item(metaSize, '\0');
        item[0] = char(row.metaFlags);
        // Applied after the flags, so an entry for byte 0 replaces them. The offset is written
        // afterwards and wins over entries for bytes 4 to 7.
        for (auto it = row.metaBytes.constBegin(); it != row.metaBytes.constEnd(); ++it)
            item[it.key()] = char(it.value());
        // Taken before the record is appended, so it is where the record starts.
        put32(&item, 4, quint32(fixed.size()));
        meta.append(item);
        fixed += rec;
        QByteArray item2(fixed2MetaSize, '\0');
        put32(&item2, 4, quint32(fixed2.size()));
        item2[8] = char(row.fixed2Flags);
        meta2.append(item2);
        fixed2 += rec2;
        // Variable values are tied to a row by row.uid alone, so it has to equal the unique id
        // inside the record for the two to meet.
        for (auto it = row.var.constBegin(); it != row.var.constEnd(); ++it)
            var.append({row.uid, it.key(), it.value()});
    }
    const auto [varMeta, varData] = varStreams(var);
    QList<std::pair<QString, QByteArray>> out = {
        {dir + QStringLiteral("FixedMeta"), metaStream(meta)},
        {dir + QStringLiteral("FixedData"), fixed},
        {dir + QStringLiteral("VarMeta"), varMeta},
        {dir + QStringLiteral("Var2Data"), varData}};
    // A table without second-block fields gets no such streams, although their meta items were
    // built above.
    if (size2 > 0) {
        out.append({dir + QStringLiteral("Fixed2Meta"), metaStream(meta2)});
        out.append({dir + QStringLiteral("Fixed2Data"), fixed2});
    }
    return out;
}

// The fixed fields add up to a record of 100 bytes, far longer than the 16 of a blank row.
Table taskTable()
{
    Table t;
    t.storage = QStringLiteral("TBkndTask");
    t.metaSize = 47;
    for (const auto &[id, size] : QList<std::pair<int, int>> {
             {86, 4}, {23, 4}, {85, 2}, {35, 4}, {36, 4}, {29, 4}, {181, 2}, {32, 2}, {0, 8}, {5, 8},
             {8, 8}, {25, 2}, {401, 4}, {128, 2}, {17, 2}, {18, 4}, {41, 4}, {42, 4}, {43, 4},
             {44, 4}, {437, 4}, {438, 4}, {439, 4}, {1145, 8}})
        t.fields.append({id, Field::Fixed, size});
    for (const int id : {14, 16, 15, 51, 87})
        t.fields.append({id, Field::Var, 0});
    for (const auto &[id, size] : QList<std::pair<int, int>> {{1283, 4}, {1284, 4}, {1288, 4}, {1289, 2}})
        t.fields.append({id, Field::Fixed2, size});
    // Used for rows that don't set these fields, where plain zeros would otherwise be written.
    t.defaults = {{401, i32(-1)}, {25, u16(500)}};
    return t;
}

Table resourceTable()
{
    Table t;
    t.storage = QStringLiteral("TBkndRsc");
    t.metaSize = 37;
    t.fieldHigh = 0x0C40;
    for (const auto &[id, size] : QList<std::pair<int, int>> {
             {27, 4}, {0, 4}, {272, 2}, {4, 8}, {6, 8}, {12, 8}, {13, 8}})
        t.fields.append({id, Field::Fixed, size});
    for (const int id : {1, 2, 3, 299, 20})
        t.fields.append({id, Field::Var, 0});
    return t;
}

Table assignmentTable()
{
    Table t;
    t.storage = QStringLiteral("TBkndAssn");
    t.metaSize = 34;
    t.fieldHigh = 0x0C50;
    for (const auto &[id, size] : QList<std::pair<int, int>> {
             {0, 4}, {1, 4}, {2, 4}, {7, 8}, {8, 8}, {26, 8}, {20, 4}, {21, 4}})
        t.fields.append({id, Field::Fixed, size});
    return t;
}

// The unique id goes in twice: in field 86 of the record and in Row::uid, which links the name in
// field 14 to it.
Row task(int uid, int id, const QString &name, int level)
{
    Row r;
    r.uid = uid;
    r.values = {{86, i32(uid)}, {23, i32(id)}, {85, u16(quint16(level))}};
    r.var = {{14, text(name)}};
    r.fixed2Flags = 4; // active
    return r;
}

// MS Project writes a blank row's unique id at 0 and its ID at 4, whatever
// the field map says of full rows.
Row blankRow(int uid, int id)
{
    Row r;
    r.uid = uid;
    // A non-empty record makes Table::streams() skip the field layout.
    r.record = QByteArray(16, '\0');
    putBytes(&r.record, 0, i32(uid));
    putBytes(&r.record, 4, i32(id));
    return r;
}

Row resource(int uid, int id, const QString &name, int type, const QString &label)
{
    Row r;
    r.uid = uid;
    r.values = {{27, i32(uid)}, {0, i32(id)}, {272, u16(quint16(type))}, {4, dbl(10000)}};
    // An empty name or label is left out entirely; text() would otherwise store a lone terminator.
    if (!name.isEmpty())
        r.var.insert(1, text(name));
    if (!label.isEmpty())
        r.var.insert(299, text(label));
    return r;
}

// Units are scaled by 10000, so 0.5 is stored as 5000.
Row assignment(int uid, int taskUid, int resourceUid, double units)
{
    Row r;
    r.uid = uid;
    r.values = {{0, i32(uid)}, {1, i32(taskUid)}, {2, i32(resourceUid)}, {7, dbl(units * 10000)}};
    return r;
}

// Seven days of 60 bytes fill 420 bytes, then comes the exception count, and the exceptions start
// at 424. Days past the seventh are ignored and missing ones stay zero.
QByteArray calendarData(const QList<std::pair<int, int>> &days, const QList<Exception> &exceptions)
{
    QByteArray b(424, '\0');
    for (int d = 0; d < days.size() && d < 7; ++d) {
        put16(&b, 60 * d, quint16(days.at(d).first));
        put16(&b, 60 * d + 2, quint16(days.at(d).second));
    }
    put16(&b, 420, quint16(exceptions.size()));
    for (const Exception &e : exceptions) {
        QByteArray rec(92, '\0');
        put16(&rec, 0, quint16(e.first));
        put16(&rec, 2, quint16(e.last));
        put16(&rec, 4, quint16(e.occurrences));
        put16(&rec, 14, e.working ? 1 : 0);
        put16(&rec, 72, quint16(e.kind));
        put16(&rec, 76, quint16(e.at76));
        put16(&rec, 78, quint16(e.at78));
        // Without a name the length is 0, not the 2 bytes of an empty text. The length leaves out
        // the padding: "ab" is 6 bytes, and the record grows from 98 to 100.
        const QByteArray name = e.name.isEmpty() ? QByteArray() : text(e.name);
        put32(&rec, 88, quint32(name.size()));
        rec += name;
        padTo4(&rec);
        b += rec;
    }
    return b;
}

QByteArray standardWeek()
{
    // Cuts the block after the seven days, so it has no exception count at all.
    return calendarData({{0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 0}}).left(420);
}

namespace {

// Entries of (identifier, text offset) followed by the texts; a text lies at
// its offset plus `textBase`.
QByteArray idTextValue(const QList<std::pair<quint32, QString>> &entries, int countAt, int first,
                       int textBase)
{
    QByteArray b(first + 8 * entries.size(), '\0');
    put32(&b, countAt, quint32(entries.size()));
    for (int j = 0; j < entries.size(); ++j) {
        put32(&b, first + 8 * j, entries.at(j).first);
        // The buffer's size before appending is where the text will start. One alias entry ends at
        // 20, so it stores 16, and adding the base 4 leads back to 20.
        put32(&b, first + 8 * j + 4, quint32(b.size() - textBase));
        b += text(entries.at(j).second);
    }
    return b;
}

} // namespace

QByteArray aliasTable(const QList<std::pair<quint32, QString>> &entries)
{
    return idTextValue(entries, 8, 12, 4);
}

QByteArray formulaTable(const QList<std::pair<quint32, QString>> &entries)
{
    return idTextValue(entries, 4, 8, 36);
}

// A 48-byte header announces one section that starts right behind it. Property offsets count from
// the start of the section: with two properties the first lies at 8 + 2 × 8 = 24.
QByteArray propertySet(const QList<SetProperty> &properties)
{
    QByteArray b(48, '\0');
    put16(&b, 0, 0xFFFE);
    put32(&b, 24, 1);
    put32(&b, 44, 48);
    QByteArray section(8 + 8 * properties.size(), '\0');
    put32(&section, 4, quint32(properties.size()));
    for (int j = 0; j < properties.size(); ++j) {
        put32(&section, 8 + 8 * j, quint32(properties.at(j).id));
        put32(&section, 12 + 8 * j, quint32(section.size()));
        section += u16(quint16(properties.at(j).type)) + u16(0) + properties.at(j).payload;
        padTo4(&section);
    }
    // Known only once all properties are in, so it is filled in last.
    put32(&section, 0, quint32(section.size()));
    return b + section;
}

SetProperty setString(int id, const QByteArray &bytes)
{
    const QByteArray z = bytes + '\0';
    return {id, 30, i32(qint32(z.size())) + z};
}

// Here the length counts characters with the terminator, not bytes: "ab" gives 3, followed by 6
// bytes. setString counts bytes.
SetProperty setUnicode(int id, const QString &s)
{
    return {id, 31, i32(qint32(s.size() + 1)) + text(s)};
}

// Counts 100 ns steps since 1601, so a millisecond is 10000 of them. The low half is written
// first, which makes the two halves one little-endian 64-bit number.
SetProperty setFileTime(int id, const QDateTime &utc)
{
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    const quint64 ticks = quint64(epoch.msecsTo(utc)) * 10000;
    return {id, 64, i32(qint32(ticks & 0xFFFFFFFF)) + i32(qint32(ticks >> 32))};
}

SetProperty setCodePage(int codePage)
{
    return {1, 2, u16(quint16(codePage)) + u16(0)};
}

// The digits at the end of the format string name the storage: one ending in MPP12 gives "   112",
// and one without digits falls back to "   114".
QString File::storage() const
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch m = digits.match(formatString);
    return QStringLiteral("   1") + (m.hasMatch() ? m.captured(1) : QStringLiteral("14"));
}

QByteArray File::bytes() const
{
    CfbWriter w;
    if (compObj)
        w.add(QStringLiteral("\x01") + QStringLiteral("CompObj"), mppw::compObj(application, formatString));
    if (!props14.isEmpty())
        w.add(QStringLiteral("Props14"), props14);
    const QString dir = storage();
    if (projectProps) {
        // Works on a copy, because the field maps are added for writing only and bytes() must
        // leave the File as it was.
        Props all = props;
        all += {{0x20014, tasks.fieldMap()}, {0x20015, resources.fieldMap()},
                {0x20017, assignments.fieldMap()}};
        w.add(dir + QStringLiteral("/Props"), propStream(all));
    }
    QList<std::pair<QString, QByteArray>> streams;
    if (taskTable)
        streams += tasks.streams(dir);
    if (resourceTable)
        streams += resources.streams(dir);
    if (assignmentTable)
        streams += assignments.streams(dir);
    if (!aliases.isEmpty())
        streams.append({dir + QStringLiteral("/TBkndTask/Props"), propStream({{0x4400001, aliases}})});
    for (const auto &[path, data] : std::as_const(streams))
        w.add(path, data);
    writeCalendars(&w, dir);
    writeLinks(&w, dir);
    // CfbWriter doesn't replace streams, so an extra one with a path already in use becomes a
    // second entry beside the first.
    for (const auto &[path, data] : extra)
        w.add(path, data);
    return w.bytes();
}

void File::writeCalendars(CfbWriter *w, const QString &dir) const
{
    if (calendars.isEmpty())
        return;
    QList<QByteArray> items;
    QByteArray fixed;
    QList<std::tuple<int, int, QByteArray>> var;
    for (const CalendarRow &c : calendars) {
        QByteArray item(10, '\0');
        item[0] = char(c.flags);
        put32(&item, 4, quint32(fixed.size()));
        items.append(item);
        for (const qint32 v : c.values)
            fixed += i32(v);
        // A varUid other than 0 files the name and data under another id than the one in the
        // record; 0 means they agree.
        const int uid = c.varUid ? c.varUid : c.values[0];
        if (!c.name.isEmpty())
            var.append({uid, 1, text(c.name)});
        if (!c.data.isEmpty())
            var.append({uid, 8, c.data});
    }
    const auto [varMeta, varData] = varStreams(var);
    w->add(dir + QStringLiteral("/TBkndCal/FixedMeta"), metaStream(items));
    w->add(dir + QStringLiteral("/TBkndCal/FixedData"), fixed);
    w->add(dir + QStringLiteral("/TBkndCal/VarMeta"), varMeta);
    w->add(dir + QStringLiteral("/TBkndCal/Var2Data"), varData);
}

void File::writeLinks(CfbWriter *w, const QString &dir) const
{
    if (links.isEmpty())
        return;
    QList<QByteArray> items;
    QByteArray fixed;
    for (const LinkRow &l : links) {
        QByteArray item(10, '\0');
        put16(&item, 0, l.flags);
        put32(&item, 4, quint32(fixed.size()));
        items.append(item);
        QByteArray rec(20, '\0');
        put32(&rec, 0, quint32(l.uid));
        put32(&rec, 4, quint32(l.predecessor));
        put32(&rec, 8, quint32(l.successor));
        rec[12] = char(l.type);
        // Both layouts fill the 20 bytes: the 2013 one has the lag at 14 to 17 and the units at
        // 18, the other has the units at 14 and the lag at 16 to 19. Offsets must change in pairs
        // or the fields overlap.
        put16(&rec, layout2013 ? 18 : 14, l.units);
        put32(&rec, layout2013 ? 14 : 16, quint32(l.lag));
        fixed += rec;
    }
    w->add(dir + QStringLiteral("/TBkndCons/FixedMeta"), metaStream(items));
    w->add(dir + QStringLiteral("/TBkndCons/FixedData"), fixed);
}

// The base that tests alter: one calendar and one task with unique id 0. The calendar's name also
// appears in the first property, so a change to one needs the same change in the other.
File project()
{
    File f;
    f.calendars = {CalendarRow {1, -1, -1, QStringLiteral("Стандартен"), standardWeek()}};
    f.props = {{0x240000E, text(QStringLiteral("Стандартен"))}, {0x240001D, i32(480)}};
    f.tasks.rows = {task(0, 0, QStringLiteral("Проект"), 0)};
    return f;
}

} // namespace mppw
