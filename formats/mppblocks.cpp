/*
 * Turns the raw streams of a project file into typed values. loadBlocks gathers a table's streams
 * into a BlockSet and sorts its fields into fixed, second fixed and variable storage. itemView
 * then cuts out the records of one item, and fieldBytes finds a field in them for fieldInt,
 * fieldShort, fieldDouble and fieldDate to decode. itemView leaves uniqueId at 0, so a caller must
 * set it before reading variable fields, which are looked up by that id.
 */
#include "formats/mppblocks.h"
#include "formats/cfbfile.h"
#include "formats/lebytes.h"
#include "formats/legacyformats.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace mpp {

namespace {

// Both readMetaItems and readVarMeta refuse a stream that does not begin with this value.
constexpr quint32 kMetaMagic = 0xFADFADBA;

// Latin-1 text of n bytes at `at`, when they lie whole within the bytes.
QString latin1At(const QByteArray &b, qint64 at, qint64 n)
{
    if (at < 0 || n < 0 || at + n > b.size())
        return {};
    return QString::fromLatin1(b.constData() + at, qsizetype(n));
}

// The local date-time of a day and a time of day in seconds; a time that
// falls into a daylight-saving gap moves forward by the gap.
QDateTime localDateTime(QDate date, qint64 seconds)
{
    // The seconds can exceed one day: dateFromBytes passes up to 6 * 65534 = 393204, which is 4
    // days and 47604 seconds, so whole days are carried into the date first.
    date = date.addDays(seconds / 86400);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(seconds % 86400) * 1000);
    const QDateTime dt(date, time);
    if (dt.isValid())
        return dt;
    // Qt 6.4 leaves a time in the gap invalid: read it with the offset in
    // force before the gap, which lands as far after the gap's end.
    const int before = QDateTime(date.addDays(-1), QTime(12, 0)).offsetFromUtc();
    // With a gap from 03:00 to 04:00 and offset +2 before it, 03:30 is read as 01:30 UTC and comes
    // out as 04:30 at offset +3.
    return QDateTime(date, time, Qt::OffsetFromUTC, before).toLocalTime();
}

// Day number 0 of the stored dates, so day 1 is 1 January 1984.
QDate baseDate()
{
    return QDate(1983, 12, 31);
}

} // namespace

// Reads two strings that each follow their own four-byte length. The lengths include a terminator
// byte, which is dropped: a first length of 10 gives nine characters from byte 32 and puts the
// second length at byte 42.
CompObj readCompObj(const QByteArray &bytes)
{
    CompObj out;
    const qint64 size = bytes.size();
    const qint64 l1 = i32(bytes, 28);
    qint64 p = 32;
    if (size >= 32 && l1 >= 1 && 32 + l1 <= size) {
        out.application = latin1At(bytes, 32, l1 - 1);
        p = 32 + l1;
    }
    // If the first string was empty or did not fit, p is still 32 and the second length is read
    // there. Past the end i32 gives 0, which fails the test for l2 >= 1.
    const qint64 l2 = i32(bytes, p);
    if (p + 4 <= size && l2 >= 1 && p + 4 + l2 <= size)
        out.formatString = latin1At(bytes, p + 4, l2 - 1);
    out.found = !out.formatString.isEmpty();
    return out;
}

// Fills info even for a number it then rejects: a string ending in MPP8 gives number 8 and returns
// false. For 14 the storage names are three blanks followed by 114 and 214.
bool detectFormat(const QString &formatString, FormatInfo *info)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("MSProject\\.(?:MPP|MPT|GLOBAL)(\\d+)")));
    *info = FormatInfo();
    const QRegularExpressionMatch m = pattern.match(formatString);
    if (!m.hasMatch())
        return false;
    bool fits = false;
    const int number = m.captured(1).toInt(&fits, 10);
    // Digits too large for an int become number 0, which the final test rejects.
    info->number = fits ? number : 0;
    info->projectStorage = QStringLiteral("   1%1").arg(info->number);
    info->secondStorage = QStringLiteral("   2%1").arg(info->number);
    return info->number == 9 || info->number == 12 || info->number == 14;
}

// Walks entries from byte 16, each a 12-byte head with length and id, then the value. The first
// damaged entry ends the walk but the ones before it are kept, so true does not mean that the
// count in the header was reached. A repeated id keeps its last value.
bool readProps(const QByteArray &bytes, PropMap *map)
{
    map->clear();
    const qint64 size = bytes.size();
    if (size < 16)
        return false;
    const qint32 count = i32(bytes, 12);
    qint64 pos = 16;
    for (qint32 i = 0; i < count; ++i) {
        if (pos + 12 > size)
            break;
        const qint64 n = i32(bytes, pos);
        const qint32 id = i32(bytes, pos + 4);
        // A length below 1 must stop the loop, since a negative one could move pos backwards.
        if (n < 1 || pos + 12 + n > size)
            break;
        map->insert(id, bytes.mid(pos + 12, n));
        // Values are padded to an even length: n = 5 advances by 12 + 5 + 1 = 18 bytes.
        pos += 12 + n + (n & 1);
    }
    return !map->isEmpty();
}

QByteArray propBytes(const PropMap &map, qint32 id)
{
    return map.value(id);
}

// A missing id, a value shorter than four bytes and a stored 0 all give 0; a caller that must tell
// them apart has to look in the map.
int propInt(const PropMap &map, qint32 id)
{
    return i32(map.value(id), 0);
}

int propShort(const PropMap &map, qint32 id)
{
    return lebytes::u16(map.value(id), 0);
}

QString propText(const PropMap &map, qint32 id)
{
    return utf16Text(map.value(id));
}

QDateTime propDate(const PropMap &map, qint32 id)
{
    return dateFromBytes(map.value(id).left(4));
}

namespace {

// A string property in the set's code page (type 30).
std::optional<QString> codePageString(const QByteArray &b, qint64 v, int codePage)
{
    const qint64 n = i32(b, v + 4);
    if (v + 8 > b.size() || n <= 0 || v + 8 + n > b.size())
        return std::nullopt;
    QByteArray raw = b.mid(v + 8, n);
    // The stored length may cover a terminator and padding, so the text ends at the first zero
    // byte.
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    if (codePage == 65001)
        return QString::fromUtf8(raw).trimmed();
    if (codePage == 1251)
        return LegacyFormats::decodeCp1251(raw).trimmed();
    // Any code page other than 65001 and 1251 is decoded as 1252.
    return LegacyFormats::decodeCp1252(raw).trimmed();
}

// A UTF-16 string property (type 31): n code units with the terminator.
std::optional<QString> unicodeString(const QByteArray &b, qint64 v)
{
    // The count is in code units, so the bounds check doubles it; held in 64 bits, the doubling
    // cannot overflow.
    const qint64 n = i32(b, v + 4);
    if (n <= 0 || v + 8 + 2 * n > b.size())
        return std::nullopt;
    return utf16Text(b.mid(v + 8, 2 * n)).trimmed();
}

// A file time (type 64) as local ISO 8601 text; nothing for 0.
std::optional<QString> fileTimeText(const QByteArray &b, qint64 v)
{
    const quint64 ticks = (quint64(lebytes::u32(b, v + 8)) << 32) | lebytes::u32(b, v + 4);
    if (ticks == 0)
        return std::nullopt;
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    // Ticks are 100 nanoseconds long, so 10000 of them make one millisecond.
    return epoch.addMSecs(qint64(ticks / 10000)).toLocalTime().toString(
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

// Works in two passes over the property list, because the code page is itself a property and must
// be known before a string is decoded, wherever it stands in the list. Properties of types other
// than 30, 31 and 64 are left out of the result.
QHash<int, QString> readPropertySet(const QByteArray &bytes)
{
    QHash<int, QString> out;
    const qint64 size = bytes.size();
    if (size < 48 || lebytes::u16(bytes, 0) != 0xFFFE)
        return out;
    const qint64 s = lebytes::u32(bytes, 44);
    if (s + 8 > size)
        return out;
    const qint64 count = i32(bytes, s + 4);
    QList<std::pair<qint32, qint64>> entries; // property id, value offset
    // Entry j takes the eight bytes from s + 8 + 8 * j, id first and then the value's offset from
    // the section start. The second condition keeps a damaged count from running past the end.
    for (qint64 j = 0; j < count && s + 16 + 8 * j <= size; ++j) {
        const qint64 v = s + lebytes::u32(bytes, s + 12 + 8 * j);
        if (v + 2 <= size)
            entries.append({i32(bytes, s + 8 + 8 * j), v});
    }
    int codePage = 1252;
    for (const auto &[id, v] : std::as_const(entries)) {
        // The code page is read unsigned, since 65001 would turn negative as a signed 16-bit
        // number.
        if (id == 1 && lebytes::u16(bytes, v) == 2)
            codePage = lebytes::u16(bytes, v + 4);
    }
    for (const auto &[id, v] : std::as_const(entries)) {
        const int type = lebytes::u16(bytes, v);
        std::optional<QString> text;
        if (type == 30)
            text = codePageString(bytes, v, codePage);
        else if (type == 31)
            text = unicodeString(bytes, v);
        else if (type == 64)
            text = fileTimeText(bytes, v);
        if (text)
            out.insert(id, *text);
    }
    return out;
}

// Cuts the bytes after a 16-byte head into records of equal size, taking their number from the
// stream's length. A remainder is dropped: 100 bytes at record size 20 give 84 / 20 = 4 items.
// Items are appended, so the caller passes an empty list to get only these.
bool readMetaItems(const QByteArray &bytes, int recordSize, QList<QByteArray> *out)
{
    if (bytes.size() < 16 || recordSize < 1 || lebytes::u32(bytes, 0) != kMetaMagic)
        return false;
    const qint64 count = (bytes.size() - 16) / recordSize;
    for (qint64 i = 0; i < count; ++i)
        out->append(bytes.mid(16 + i * recordSize, recordSize));
    return true;
}

// The pointer leads into the map and is valid only until the map changes.
const FieldEntry *findField(const FieldMap &map, int fieldId)
{
    const auto it = map.constFind(fieldId);
    return it == map.constEnd() ? nullptr : &it.value();
}

namespace {

// The records of a field map: which fields lie in which fixed block at which
// offset, and the record size of each block.
void readFieldMap(const QByteArray &bytes, BlockSet *set)
{
    int current = 0;
    int previous = -1;
    for (qint64 at = 0; at + 28 <= bytes.size(); at += 28) {
        FieldEntry e;
        e.mask = lebytes::u32(bytes, at);
        e.fieldId = lebytes::u16(bytes, at + 12);
        e.category = lebytes::u16(bytes, at + 20);
        e.size = lebytes::u16(bytes, at + 22);
        const int offset = lebytes::u16(bytes, at + 4);
        // These fields keep block -1, so fieldBytes returns nothing for them. They also leave
        // previous alone, so their offsets cannot trigger the move to the second block.
        if (e.category == 11 || e.category == 100) {
            e.unplaced = true;
        } else if (offset == 0xFFFF) {
            e.variable = true;
        } else {
            // The first drop of the offset starts the second block for good.
            e.block = offset < previous ? 1 : current;
            // Offsets 0, 4, 12, 0, 8 put the first three fields in block 0 and the last two in
            // block 1.
            e.offset = offset;
            // The record reaches to the end of its farthest field, with at least two bytes per
            // field as in fieldBytes: offset 12 with size 8 needs 20 bytes, offset 40 with size 0
            // needs 42.
            set->recordSize[e.block] = qMax(set->recordSize[e.block], offset + qMax(e.size, 2));
            previous = offset;
            current = e.block;
        }
        // The first record of a field id wins; a later duplicate still counts towards the record
        // size.
        if (!set->fields.contains(e.fieldId))
            set->fields.insert(e.fieldId, e);
    }
}

// Bytes 4 to 7 of a meta item say where its record starts in the data stream; an item too short
// for them counts as starting at 0.
qint32 itemOffset(const QByteArray &item)
{
    return item.size() < 8 ? 0 : i32(item, 4);
}

} // namespace

// FixedMeta has to come first, because the number of its items is what gives the record size of
// Fixed2Meta.
bool loadBlocks(BlockSet *set, const CfbFile &file, const QString &dir, int recordSize,
                const QByteArray &fieldMap)
{
    *set = BlockSet();
    const QByteArray meta = file.stream(dir + QStringLiteral("/FixedMeta"));
    if (!readMetaItems(meta, recordSize, &set->metaItems))
        return false;
    set->fixedData = file.stream(dir + QStringLiteral("/FixedData"));
    const QByteArray meta2 = file.stream(dir + QStringLiteral("/Fixed2Meta"));
    const qint64 n = set->metaItems.size();
    if (n >= 1 && meta2.size() > 16) {
        // With 10 items and 936 bytes the size is 920 / 10 = 92. At 940 bytes the division leaves
        // a remainder, the length test fails and the table gets no second meta items.
        const qint64 r2 = (meta2.size() - 16) / n;
        if (r2 >= 1 && meta2.size() == 16 + n * r2
            && !readMetaItems(meta2, int(r2), &set->fixed2MetaItems))
            set->fixed2MetaItems.clear();
    }
    set->fixed2Data = file.stream(dir + QStringLiteral("/Fixed2Data"));
    readVarMeta(&set->varIndex, file.stream(dir + QStringLiteral("/VarMeta")));
    set->varData = file.stream(dir + QStringLiteral("/Var2Data"));
    readFieldMap(fieldMap, set);
    for (const QByteArray &item : std::as_const(set->metaItems))
        set->itemOffsets.append(itemOffset(item));
    // itemView searches this list by bisection, which needs ascending order; the meta items
    // themselves keep their own order.
    std::sort(set->itemOffsets.begin(), set->itemOffsets.end());
    set->itemOffsets.erase(std::unique(set->itemOffsets.begin(), set->itemOffsets.end()),
                           set->itemOffsets.end());
    return true;
}

// An index out of range gives a view without fixed records, though its variable data can still be
// reached. The view points to the set's maps and data, while its two records are byte arrays of
// its own.
ItemView itemView(const BlockSet &set, int index)
{
    ItemView view;
    view.fields = &set.fields;
    view.varData = &set.varData;
    view.varIndex = &set.varIndex;
    if (index < 0 || index >= set.metaItems.size())
        return view;
    const qint64 start = itemOffset(set.metaItems.at(index));
    const qint64 size = set.fixedData.size();
    if (start >= 0 && start < size) {
        // A record ends where the next higher start begins, or at the end of the data. With starts
        // 0, 120 and 300, the item at 120 spans 180 bytes, cut to 150 if the field map needs no
        // more.
        const auto next = std::upper_bound(set.itemOffsets.begin(), set.itemOffsets.end(), start);
        const qint64 end = next == set.itemOffsets.end() ? size : qint64(*next);
        qint64 length = end - start;
        if (set.recordSize[0] > 0)
            length = qMin<qint64>(length, set.recordSize[0]);
        view.fixed = set.fixedData.mid(start, length);
    }
    // The second record has a fixed size from the field map and is taken whole or not at all.
    const int size2 = set.recordSize[1];
    if (size2 > 0 && index < set.fixed2MetaItems.size()) {
        const qint64 start2 = itemOffset(set.fixed2MetaItems.at(index));
        if (start2 >= 0 && start2 + size2 <= set.fixed2Data.size())
            view.fixed2 = set.fixed2Data.mid(start2, size2);
    }
    return view;
}

// Picks the storage by the field's entry: variable data by unique id and field id, otherwise a
// slice of one of the two records. Unknown and unplaced fields give empty bytes.
QByteArray fieldBytes(const ItemView &view, int fieldId)
{
    const FieldEntry *e = view.fields ? findField(*view.fields, fieldId) : nullptr;
    if (!e)
        return {};
    // Only varData is tested, so varIndex must be set whenever varData is; itemView sets both.
    if (e->variable)
        return view.varData ? varBytes(*view.varData, *view.varIndex, view.uniqueId, fieldId)
                            : QByteArray();
    if (e->block < 0)
        return {};
    const QByteArray &record = e->block == 0 ? view.fixed : view.fixed2;
    // Two bytes are enough to go on. A four-byte field with three bytes left comes back shortened,
    // so fieldInt uses its fallback while fieldShort still reads a value.
    if (record.size() < qint64(e->offset) + 2)
        return {};
    return record.mid(e->offset, qMax(e->size, 2));
}

// The fallback also covers a field that is present but shorter than four bytes.
quint32 fieldInt(const ItemView &view, int fieldId, quint32 fallback)
{
    const QByteArray b = fieldBytes(view, fieldId);
    return b.size() < 4 ? fallback : lebytes::u32(b, 0);
}

quint16 fieldShort(const ItemView &view, int fieldId, quint16 fallback)
{
    const QByteArray b = fieldBytes(view, fieldId);
    return b.size() < 2 ? fallback : lebytes::u16(b, 0);
}

double fieldDouble(const ItemView &view, int fieldId)
{
    return finiteDouble(fieldBytes(view, fieldId), 0);
}

QDateTime fieldDate(const ItemView &view, int fieldId)
{
    return dateFromBytes(fieldBytes(view, fieldId).left(4));
}

// Adds to the index without clearing it. Each 12-byte record holds the unique id, the offset in
// the variable data and the field type; for a repeated key the last offset wins.
void readVarMeta(VarIndex *index, const QByteArray &bytes)
{
    if (bytes.size() < 24 || lebytes::u32(bytes, 0) != kMetaMagic)
        return;
    // The stored count is capped by the records that fit, and a negative one gives no loop at all.
    const qint64 count = qMin<qint64>(i32(bytes, 8), (bytes.size() - 24) / 12);
    for (qint64 j = 0; j < count; ++j) {
        const qint64 at = 24 + 12 * j;
        const quint32 uid = lebytes::u32(bytes, at);
        const quint64 key = (quint64(uid) << 16) | lebytes::u16(bytes, at + 8);
        index->offsets.insert(key, i32(bytes, at + 4));
        index->uniqueIds.insert(uid);
    }
}

namespace {

quint64 varKey(int uniqueId, int type)
{
    // Must build the same key as readVarMeta: id 5 and type 14 give 5 * 65536 + 14 = 327694.
    // Without the cast to 32 bits a negative id would carry its sign into the upper bits and miss
    // its entry.
    return (quint64(quint32(uniqueId)) << 16) | quint64(type & 0xFFFF);
}

} // namespace

// The offset leads to a four-byte length followed by the value. An absent entry, a damaged one and
// a value of length 0 all give empty bytes.
QByteArray varBytes(const QByteArray &data, const VarIndex &index, int uniqueId, int type)
{
    const auto it = index.offsets.constFind(varKey(uniqueId, type));
    if (it == index.offsets.constEnd())
        return {};
    const qint64 o = it.value();
    if (o < 0 || o + 4 > data.size())
        return {};
    const qint64 n = i32(data, o);
    if (n < 0 || o + 4 + n > data.size())
        return {};
    return data.mid(o + 4, n);
}

QString varText(const QByteArray &data, const VarIndex &index, int uniqueId, int type)
{
    return utf16Text(varBytes(data, index, uniqueId, type));
}

// Asks the index only, so it can be true where varBytes finds the value damaged and returns
// nothing. A negative offset counts as absent.
bool hasVarData(const VarIndex &index, int uniqueId, int type)
{
    const auto it = index.offsets.constFind(varKey(uniqueId, type));
    return it != index.offsets.constEnd() && it.value() >= 0;
}

// Surrogate pairs survive because units are appended in order; an odd last byte is ignored.
QString utf16Text(const QByteArray &bytes)
{
    QString text;
    for (qint64 at = 0; at + 2 <= bytes.size(); at += 2) {
        const quint16 unit = lebytes::u16(bytes, at);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// Bytes 0 and 1 hold the time in steps of six seconds, bytes 2 and 3 the day number. Day 366 with
// time 4800 is 31 December 1984, 28800 seconds after midnight, 08:00.
QDateTime dateFromBytes(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return {};
    const quint16 days = lebytes::u16(bytes, 2);
    // Small day numbers count as no date; the first one accepted, 100, is 9 April 1984.
    if (days < 100 || days == 0xFFFF)
        return {};
    quint16 t = lebytes::u16(bytes, 0);
    // A time of 0xFFFF keeps the date and is read as midnight.
    if (t == 0xFFFF)
        t = 0;
    return localDateTime(baseDate().addDays(days), 6 * qint64(t));
}

// Only the low five bits choose the unit: 37 & 31 = 5 gives hours. Codes 0 and 21 defer to the
// fallback, and if that is 0 or 21 as well the result is days.
QString unitsCode(int units, int fallback)
{
    int code = units & 0x1F;
    if (code == 0 || code == 21)
        code = fallback & 0x1F;
    switch (code) {
    case 3: return QStringLiteral("m");
    case 4: return QStringLiteral("em");
    case 5: return QStringLiteral("h");
    case 6: return QStringLiteral("eh");
    case 8: return QStringLiteral("ed");
    case 9: return QStringLiteral("w");
    case 10: return QStringLiteral("ew");
    case 11: return QStringLiteral("mo");
    case 12: return QStringLiteral("emo");
    case 19: return QStringLiteral("%");
    case 20: return QStringLiteral("e%");
    default: return QStringLiteral("d"); // 7, 13 to 18 and every unknown code
    }
}

// Text after the first zero byte is ignored. What does not start as RTF is decoded as plain text
// in code page 1251.
QString notesText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    if (text.startsWith("{\\rtf"))
        return LegacyFormats::rtfToText(text).trimmed();
    return LegacyFormats::decodeCp1251(text).trimmed();
}

double finiteDouble(const QByteArray &bytes, qint64 at)
{
    if (at < 0 || at + 8 > bytes.size())
        return 0;
    const quint64 raw = lebytes::u64(bytes, at);
    double value = 0;
    // Copying the bits avoids the aliasing problem of reading the integer through a double
    // pointer.
    std::memcpy(&value, &raw, sizeof value);
    return std::isfinite(value) ? value : 0;
}

// Clamps the range to the bytes: of 10 bytes, from 8 with count 16 shows the last two, and from -4
// with count 8 shows the first four.
QString hexBytes(const QByteArray &bytes, qint64 from, qint64 count)
{
    const qint64 start = qBound<qint64>(0, from, bytes.size());
    const qint64 end = qBound<qint64>(start, from + qMax<qint64>(count, 0), bytes.size());
    return QString::fromLatin1(bytes.mid(start, end - start).toHex(' '));
}

// Appends one slice and one offset per meta item, so both lists stay in step with the items.
// Unlike itemView, it ends a slice at the next later item with a higher start and ignores record
// sizes: starts 0, 200, 80 in 300 bytes give slices of 200, 100 and 220.
void splitFixedData(const QList<QByteArray> &metaItems, const QByteArray &data,
                    QList<QByteArray> *slices, QList<qint64> *offsets)
{
    const qint64 size = data.size();
    for (qsizetype i = 0; i < metaItems.size(); ++i) {
        const qint64 start = itemOffset(metaItems.at(i));
        offsets->append(start);
        qint64 end = size;
        for (qsizetype k = i + 1; k < metaItems.size(); ++k) {
            const qint64 next = itemOffset(metaItems.at(k));
            if (next > start) {
                end = qMin(next, size);
                break;
            }
        }
        // A start outside the data still gets an empty slice, which keeps the positions aligned.
        const bool empty = start < 0 || start >= size || end <= start;
        slices->append(empty ? QByteArray() : data.mid(start, end - start));
    }
}

} // namespace mpp
