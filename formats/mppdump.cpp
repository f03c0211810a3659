// The diagnostic dump of a project file: raw views of its streams, property
// streams, table records and variable data beside the project as read.
#include "formats/mppdump.h"
#include "formats/cfbfile.h"
#include "formats/lebytes.h"
#include "formats/mppblocks.h"
#include "formats/mppproject.h"

#include <QMap>

#include <algorithm>

namespace mpp {

namespace {

// What every section needs of the opened file.
struct DumpFile
{
    // Borrowed from the caller, here the local file of debugDump(), and read without a null check:
    // it has to be set before the first call of stream().
    const CfbFile *file = nullptr;
    FormatInfo format;
    PropMap props; // the project storage's "/Props"

    QByteArray stream(const QString &path) const { return file->stream(path); }
    QString dir(const QString &table) const
    {
        return format.projectStorage + QLatin1Char('/') + table;
    }
};

// Fills %1 … %99 in one pass, so that a filled-in text is never filled again.
QString dumpFill(const QString &pattern, const QStringList &args)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= pattern.size() || !pattern.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        // The number starts with one digit; a second one joins it when an argument with that
        // number exists. With 14 arguments "%12" is the twelfth, with 3 arguments it is the first
        // followed by a plain "2".
        int n = pattern.at(i + 1).digitValue();
        qsizetype used = 1;
        if (i + 2 < pattern.size() && pattern.at(i + 2).isDigit()
            && n * 10 + pattern.at(i + 2).digitValue() <= args.size()) {
            n = n * 10 + pattern.at(i + 2).digitValue();
            used = 2;
        }
        // "%0" and numbers above the argument count stay in the text as written, percent sign
        // included.
        out += n >= 1 && n <= args.size() ? args.at(n - 1) : pattern.mid(i, used + 1);
        // Passes the digits; the loop's own step passes the percent sign.
        i += used;
    }
    return out;
}

// Eight lower-case hex digits with leading zeros: 255 gives "000000ff".
QString dumpHex8(quint32 v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

// Aligned right with spaces, so that offsets of different lengths line up: 16 in a width of 6 has
// four spaces before it.
QString dumpPadded(qint64 v, int width)
{
    return QStringLiteral("%1").arg(v, width);
}

// The fewest digits that still read back as the same double, without an exponent: 480.0 gives
// "480" and 0.1 gives "0.1".
QString dumpShortest(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// An unsigned decimal argument; 0 when it is none; values are capped far
// beyond any file so that sums cannot overflow.
qint64 dumpNumber(const QString &text, bool *isNumber = nullptr)
{
    // The conversion fails for an empty text, a minus sign, letters and numbers beyond 64 bits,
    // and those give 0, not the cap.
    bool fits = false;
    const qulonglong v = text.toULongLong(&fits, 10);
    if (isNumber)
        *isNumber = fits;
    // Two capped values add up to at most 2^41, well inside qint64; dumpBytes() relies on this for
    // offset + length.
    return fits ? qint64(qMin<qulonglong>(v, 1ULL << 40)) : 0;
}

// A property of the project "/Props" by an id as given; ids of 2^32 or more match none.
QByteArray dumpProperty(const DumpFile &f, const QString &idText)
{
    bool fits = false;
    const qulonglong id = idText.toULongLong(&fits, 10);
    // The two failures differ: a text that is no number looks up id 0, while a number that is too
    // large gives an empty property.
    if (!fits || id > 0xFFFFFFFFULL)
        return fits ? QByteArray() : f.props.value(0);
    // Through quint32 to the signed key, so that ids of 2^31 and above can be given unsigned:
    // 4294967295 looks up key -1, which dumpProps() shows as 0xffffffff.
    return f.props.value(qint32(quint32(id)));
}

// An invalid time gives an empty text, which keeps its place in the line. The quoted T is a
// literal, not a format letter.
QString dumpIso(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) : QString();
}

// The lag is the stored whole number, not the converted one, and is left out when 0. A minus sign
// comes with the number, a plus is added: predecessor 5 of type FS with raw lag 4800 and units "d"
// gives "5FS+4800/d".
QString dumpLinkText(const Link &l)
{
    QString lag;
    if (l.lagRaw != 0)
        lag = (l.lagRaw > 0 ? QStringLiteral("+") : QString()) + QString::number(l.lagRaw)
            + QLatin1Char('/') + l.lagUnits;
    return QString::number(l.predecessorUid) + l.type + lag;
}

// Tab-separated fields, then raw bytes of the two meta records, so that the values read can be
// compared with their source. A blank row shows a fixed text in place of its name.
QString dumpTaskLine(const Task &t)
{
    QStringList links;
    for (const Link &l : t.predecessors)
        links << dumpLinkText(l);
    const QString minuteForm = QStringLiteral("yyyy-MM-dd'T'HH:mm");
    // The pattern has fourteen places, and %4%5%6 stand together on purpose: duration, units and
    // the mark of an estimate read as one word, such as "2400d?". The last argument also carries
    // the stored row position with six decimals.
    return dumpFill(
        QStringLiteral("%1\t%2\t%3\t%4%5%6\t%7\t%8\t%9\t[%10]\t[%11]\t%12 | %13 | %14\n"),
        { QString::number(t.id), QString::number(t.uid), QString::number(t.outlineLevel),
            dumpShortest(t.duration), t.durationUnits,
            t.estimated ? QStringLiteral("?") : QString(),
            t.start.isValid() ? t.start.toString(minuteForm) : QString(),
            t.finish.isValid() ? t.finish.toString(minuteForm) : QString(),
            dumpShortest(t.percentComplete), links.join(QLatin1Char(';')),
            t.resourceNames.join(QLatin1Char(';')),
            t.isNull ? QStringLiteral("(празен ред)") : t.name.left(50),
            hexBytes(t.fixedMeta, 8, 20),
            hexBytes(t.fixed2Meta, 8, 8) + QStringLiteral(" | ред=")
                + QString::number(t.row, 'f', 6) });
}

QString dumpCalendarLine(const Calendar &c)
{
    QString days;
    // Sunday first. An inherited day shows a dot whatever its working flag holds, so the flag is
    // looked at only after that test; the default flags of Calendar give "0111110".
    for (size_t d = 0; d < 7; ++d)
        days += c.inherited[d] ? QLatin1Char('.')
            : c.working[d]     ? QLatin1Char('1')
                               : QLatin1Char('0');
    return QStringLiteral("  календар %1 „%2“ основа %3 ресурс %4 дни %5 изключения %6\n")
        .arg(QString::number(c.uid), c.name, QString::number(c.baseUid),
            QString::number(c.resourceUid), days, QString::number(c.exceptions.size()));
}

QString dumpTasks(const DumpFile &f)
{
    // Reads the project again from the compound file already open. The result is written even when
    // ok is 0, so the error stands beside whatever was read before it.
    const Project p = readCompound(*f.file);
    QString out = dumpFill(
        QStringLiteral("ok=%1 %2 | %3 | начало %4 край %5 | задачи %6, ресурси %7, назначения %8, "
                       "календари %9 | %10\n"),
        { p.ok ? QStringLiteral("1") : QStringLiteral("0"), p.error, p.title, dumpIso(p.start),
            dumpIso(p.finish), QString::number(p.tasks.size()), QString::number(p.resources.size()),
            QString::number(p.assignments.size()), QString::number(p.calendars.size()),
            p.warnings.join(QStringLiteral("; ")) });
    // fieldAliases is a QHash, so the order of these lines is not fixed and can differ between
    // runs.
    for (auto it = p.fieldAliases.cbegin(); it != p.fieldAliases.cend(); ++it)
        out += QStringLiteral("  %1 = „%2“\n").arg(it.key(), it.value());
    for (const Calendar &c : p.calendars)
        out += dumpCalendarLine(c);
    for (const Task &t : p.tasks)
        out += dumpTaskLine(t);
    return out;
}

// join() puts line ends between the lines only; the last one is added here so that the next
// section starts on its own line.
QString dumpTree(const DumpFile &f)
{
    return f.file->dump().join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A value that reads as UTF-16LE text of printable characters, or its bytes.
QString dumpValue(const QByteArray &value)
{
    const QString text = utf16Text(value);
    const bool printable
        = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    // Text has to account for the whole value but for one closing character of two bytes. Four
    // characters in 10 bytes pass (2*4+2 = 10); three characters in 10 bytes give 8 and are shown
    // as bytes.
    if (text.size() >= 2 && 2 * text.size() + 2 >= value.size() && printable)
        return QStringLiteral("„%1“").arg(text.left(80));
    QString out = hexBytes(value, 0, 24);
    // Only four-byte values are tried as a date, and the date is added beside the bytes, since a
    // plain number of that size may happen to form a valid one.
    const QDateTime date = value.size() == 4 ? dateFromBytes(value) : QDateTime();
    if (date.isValid())
        out += QStringLiteral("  → ") + date.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return out;
}

// The path is that of the stream within the compound file, not a table name as in dumpRec() and
// dumpVar(). The result of readProps() is ignored: what reached the map is listed, possibly
// nothing.
QString dumpProps(const DumpFile &f, const QString &path)
{
    PropMap map;
    (void)readProps(f.stream(path), &map);
    QString out = QStringLiteral("--- %1: %2 записа\n").arg(path).arg(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out += QStringLiteral("%1 (0x%2) [%3]: %4\n")
                   .arg(QString::number(it.key()), dumpHex8(quint32(it.key())),
                       QString::number(it.value().size()), dumpValue(it.value()));
    return out;
}

// One exception record of a calendar's data at r; the offset of the next, or -1 to stop.
qint64 dumpCalendarException(const QByteArray &d, qint64 r, QString *out)
{
    // A record is 92 fixed bytes, with the byte length of the name at 88, and then the name padded
    // to a multiple of 4. A length of 10 becomes 12, so the next record starts at r + 104.
    qint64 length = mpp::i32(d, r + 88);
    if (length >= 0 && length % 4 != 0)
        length += 4 - length % 4;
    // Dates are stored as day counts from this base: 1 is 1 January 1984.
    const QDate base(1983, 12, 31);
    // A negative length takes the name to the end of the data; a positive one is cut there.
    const qint64 textEnd = length < 0 ? d.size() : qMin<qint64>(r + 92 + length, d.size());
    const QString name = utf16Text(d.mid(r + 92, qMax<qint64>(0, textEnd - (r + 92))));
    *out += dumpFill(QStringLiteral("  %1–%2 периоди %3 вид %4 | %5 | „%6“\n"),
        { base.addDays(lebytes::u16(d, r)).toString(QStringLiteral("dd.MM.yyyy")),
            base.addDays(lebytes::u16(d, r + 2)).toString(QStringLiteral("dd.MM.yyyy")),
            QString::number(lebytes::u16(d, r + 14)), QString::number(lebytes::u16(d, r + 72)),
            hexBytes(d, r, 16) + QStringLiteral(" … ") + hexBytes(d, r + 68, 24), name });
    // Tested after the record is written, so the record with the odd length is still seen. The
    // length is the padded one: 2048 goes on, 2049 has become 2052 and stops.
    if (length < 0 || length >= 2049)
        return -1;
    return r + 92 + length;
}

QString dumpCalx(const DumpFile &f)
{
    VarIndex index;
    readVarMeta(&index, f.stream(f.dir(QStringLiteral("TBkndCal/VarMeta"))));
    const QByteArray data = f.stream(f.dir(QStringLiteral("TBkndCal/Var2Data")));
    QList<quint32> uids(index.uniqueIds.cbegin(), index.uniqueIds.cend());
    // Sorted so that the order of the output depends on the ids alone.
    std::sort(uids.begin(), uids.end());
    QString out;
    for (const quint32 uid : std::as_const(uids)) {
        // In the calendar table, variable data of type 8 holds the exceptions and type 1 the name.
        const QByteArray d = varBytes(data, index, int(uid), 8);
        // The count is at 420 and the records start at 424; shorter data has no room for them and
        // its calendar is passed over.
        if (d.size() < 425)
            continue;
        const int n = lebytes::u16(d, 420);
        out += QStringLiteral("календар %1 „%2“: %3 изключения, данни %4 байта\n")
                   .arg(QString::number(uid), varText(data, index, int(uid), 1), QString::number(n),
                       QString::number(d.size()));
        qint64 r = 424;
        // Ends at the stored count, at a -1 from the record, or when fewer than 92 bytes remain
        // for the fixed part. The heading gives the stored count, so fewer records may follow it.
        for (int k = 0; k < n && r >= 0 && r + 92 <= d.size(); ++k)
            r = dumpCalendarException(d, r, &out);
    }
    return out;
}

// Characters other than hex digits are dropped, so "0A 1B" and "0A-1B" give the same two bytes.
QByteArray dumpHexPattern(const QString &text)
{
    QByteArray digits;
    for (const QChar c : text) {
        if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            digits += char(c.toLatin1());
    }
    // Clears the lowest bit, which drops an odd last digit: "0A1" searches for 0A. fromHex() pairs
    // digits from the end and would otherwise read it as 00 A1.
    digits.truncate(digits.size() & ~qsizetype(1));
    return QByteArray::fromHex(digits);
}

// Offsets of the needle, searching again one byte after each hit.
QList<qint64> dumpHits(const QByteArray &haystack, const QByteArray &needle, int limit)
{
    QList<qint64> hits;
    // indexOf() finds an empty needle at every position, so it has to be turned away first.
    if (needle.isEmpty())
        return hits;
    // Hits may overlap: 00 00 in four zero bytes is found at 0, 1 and 2. A negative limit means no
    // limit.
    for (qsizetype at = haystack.indexOf(needle); at >= 0 && (limit < 0 || hits.size() < limit);
         at = haystack.indexOf(needle, at + 1))
        hits.append(at);
    return hits;
}

QString dumpGrep(const DumpFile &f, const QString &entry)
{
    // The entry still has its "grep:" in front, so the path is part 1 and ends at the second
    // colon. What follows that colon is the pattern; without it the pattern is empty and only the
    // stream's size is reported.
    const QString path = entry.section(QLatin1Char(':'), 1, 1);
    const qsizetype second = entry.indexOf(QLatin1Char(':'), entry.indexOf(QLatin1Char(':')) + 1);
    const QByteArray pattern = second < 0 ? QByteArray() : dumpHexPattern(entry.mid(second + 1));
    const QByteArray bytes = f.stream(path);
    QStringList offsets;
    // The list ends after 40 offsets without a mark, so exactly 40 may mean there are more.
    for (const qint64 at : dumpHits(bytes, pattern, 40))
        offsets << QString::number(at);
    return QStringLiteral("--- %1 (%2 байта): %3\n")
        .arg(path, QString::number(bytes.size()), offsets.join(QLatin1Char(' ')));
}

QString dumpFind(const DumpFile &f, const QString &text)
{
    // Low byte first, as the text is stored: "A" becomes 41 00. The comparison is of bytes, so
    // case matters.
    QByteArray needle;
    for (const QChar c : text) {
        needle += char(c.unicode() & 0xFF);
        needle += char(c.unicode() >> 8);
    }
    QString out;
    for (const QString &line : f.file->dump()) {
        // Lines of the tree that end in a slash name no stream to search.
        if (line.endsWith(QLatin1Char('/')))
            continue;
        // The path is what precedes the last "  (" of the line; searching from the end keeps a
        // path that contains the same characters whole.
        const QString path = line.left(line.lastIndexOf(QStringLiteral("  (")));
        for (const qint64 at : dumpHits(f.stream(path), needle, -1))
            out += QStringLiteral("  %1 @ %2\n").arg(path).arg(at);
    }
    for (auto it = f.props.cbegin(); it != f.props.cend(); ++it) {
        // One hit is enough here, because a property is reported once with its first offset.
        const QList<qint64> hits = dumpHits(it.value(), needle, 1);
        if (!hits.isEmpty())
            out += QStringLiteral("  свойство %1 (0x%2), %3 байта, @ %4\n")
                       .arg(QString::number(it.key()), dumpHex8(quint32(it.key())),
                           QString::number(it.value().size()), QString::number(hits.first()));
    }
    return out;
}

// A header of the title, the length and the offset from the "@offset+length"
// part of "prop:" and "hex:", then 16 bytes a line.
QString dumpBytes(
    const QString &pattern, const QString &title, const QByteArray &bytes, const QString &range)
{
    // "100+32" starts at 100 for 32 bytes, "100" and "100+" take 256 bytes, and an empty range
    // takes 256 from the start. "100+0" leaves the header alone.
    const qint64 offset = dumpNumber(range.section(QLatin1Char('+'), 0, 0));
    const bool hasLength = range.contains(QLatin1Char('+'));
    const QString lengthText = range.section(QLatin1Char('+'), 1);
    const qint64 length = !hasLength || lengthText.isEmpty() ? 256 : dumpNumber(lengthText);
    QString out
        = dumpFill(pattern, { title, QString::number(bytes.size()), QString::number(offset) });
    // An offset past the end gives no lines, but the header still shows the size. The end decides
    // how many lines are started, and each asks for 16 bytes: a length of 20 gives two.
    const qint64 end = qMin<qint64>(offset + length, bytes.size());
    for (qint64 pos = offset; pos < end; pos += 16)
        out += QStringLiteral("%1  %2\n").arg(dumpPadded(pos, 6), hexBytes(bytes, pos, 16));
    return out;
}

QString dumpProp(const DumpFile &f, const QString &arg)
{
    // The part before the first "@" serves both as the title and as the id, so the header repeats
    // what was asked for, even if nothing is found.
    const QString id = arg.section(QLatin1Char('@'), 0, 0);
    return dumpBytes(QStringLiteral("--- свойство %1 (%2 байта) от %3:\n"), id, dumpProperty(f, id),
        arg.section(QLatin1Char('@'), 1));
}

QString dumpHexStream(const DumpFile &f, const QString &arg)
{
    const QString path = arg.section(QLatin1Char('@'), 0, 0);
    return dumpBytes(QStringLiteral("--- %1 (%2 байта) от %3:\n"), path, f.stream(path),
        arg.section(QLatin1Char('@'), 1));
}

QString dumpMap(const DumpFile &f, const QString &arg)
{
    const QByteArray v = dumpProperty(f, arg);
    QString out = QStringLiteral("--- карта %1: %2 байта, %3 записа\n")
                      .arg(arg, QString::number(v.size()), QString::number(v.size() / 28));
    // Entries are 28 bytes and only whole ones are shown: a property of 60 bytes gives two, and
    // its last 4 bytes are left out.
    for (qint64 k = 0; (k + 1) * 28 <= v.size(); ++k) {
        const qint64 r = k * 28;
        // The field is shown whole in hex and then its low 16 bits in decimal: 0x00010005 is
        // followed by (5).
        out += dumpFill(QStringLiteral("%1: mask=%2 off=%3 b6=%4 w8=%5 field=0x%6 (%7) w16=%8 "
                                       "cat=0x%9 size=%10 w24=%11\n"),
            { dumpPadded(k, 4), dumpHex8(lebytes::u32(v, r)),
                QString::number(lebytes::u16(v, r + 4)), QString::number(lebytes::u16(v, r + 6)),
                QString::number(lebytes::u32(v, r + 8)), dumpHex8(lebytes::u32(v, r + 12)),
                QString::number(lebytes::u16(v, r + 12)), QString::number(lebytes::u32(v, r + 16)),
                QStringLiteral("%1").arg(lebytes::u16(v, r + 20), 2, 16, QLatin1Char('0')),
                QString::number(lebytes::u16(v, r + 22)),
                QString::number(lebytes::u32(v, r + 24)) });
    }
    return out;
}

// Positions count from the start of the slice, not of the stream; an empty slice gives no lines.
QString dumpSlice(const QString &prefix, const QByteArray &slice)
{
    QString out;
    for (qint64 pos = 0; pos < slice.size(); pos += 32)
        out += QStringLiteral("%1%2  %3\n")
                   .arg(prefix, dumpPadded(pos, 4), hexBytes(slice, pos, 32));
    return out;
}

// The meta records of one table block and its data cut into one slice each.
struct DumpBlock
{
    // The three lists are parallel: dumpRec() uses one index for a record's meta bytes, data and
    // data offset.
    QList<QByteArray> meta;
    QList<QByteArray> slices;
    QList<qint64> offsets;
};

// The meta records have to be read first, since splitFixedData() cuts the data by them. The prefix
// picks the pair of streams: "Fixed" gives FixedMeta and FixedData.
DumpBlock dumpBlock(const DumpFile &f, const QString &dir, const QString &prefix, int recordSize)
{
    DumpBlock b;
    (void)readMetaItems(
        f.stream(dir + QStringLiteral("/") + prefix + QStringLiteral("Meta")), recordSize, &b.meta);
    splitFixedData(b.meta, f.stream(dir + QStringLiteral("/") + prefix + QStringLiteral("Data")),
        &b.slices, &b.offsets);
    return b;
}

QString dumpRec(const DumpFile &f, const QString &entry)
{
    // Part 0 is the word "rec", so the table is part 1. value() gives an empty text for a part
    // left out, which counts as 0: without a count the heading stands alone.
    const QStringList parts = entry.split(QLatin1Char(':'));
    const QString dir = f.dir(parts.value(1));
    const int recordSize = int(qMin<qint64>(dumpNumber(parts.value(2)), 1 << 30));
    const DumpBlock fixed = dumpBlock(f, dir, QStringLiteral("Fixed"), recordSize);
    const qint64 n = fixed.meta.size();
    // The second meta stream's record size is not given but derived: its bytes after a 16-byte
    // header, shared among the records of the first. 1016 bytes and 10 records give 100.
    const qint64 r2 = n >= 1 ? (f.stream(dir + QStringLiteral("/Fixed2Meta")).size() - 16) / n : 0;
    // A derived size of 0 or less is replaced by 1 so that the reader gets a positive record size;
    // the heading still shows the derived one.
    const DumpBlock fixed2
        = dumpBlock(f, dir, QStringLiteral("Fixed2"), r2 > 0 ? int(qMin<qint64>(r2, 1 << 30)) : 1);
    QString out = QStringLiteral("--- %1: %2 записа; мета2 по %3 байта (%4 записа)\n")
                      .arg(dir, QString::number(n), QString::number(r2),
                          QString::number(fixed2.meta.size()));
    // Signed, unlike the other numbers, and bounded so that from + count cannot overflow.
    const qint64 from = qBound<qint64>(-(1LL << 40), parts.value(3).toLongLong(), 1LL << 40);
    const qint64 count = qBound<qint64>(-(1LL << 40), parts.value(4).toLongLong(), 1LL << 40);
    // A negative first record uses up part of the count: from -2 with a count of 5 shows records 0
    // to 2.
    for (qint64 i = qMax<qint64>(from, 0); i < qMin(from + count, n); ++i) {
        out += QStringLiteral("[%1] мета: %2\n")
                   .arg(QString::number(i), hexBytes(fixed.meta.at(i), 0, 64));
        out += QStringLiteral("     данни (%1 б. от %2):\n")
                   .arg(QString::number(fixed.slices.at(i).size()),
                       QString::number(fixed.offsets.at(i)));
        out += dumpSlice(QStringLiteral("       "), fixed.slices.at(i));
        // The second block may have fewer records than the first; the records beyond it are shown
        // without these lines.
        if (i < fixed2.meta.size()) {
            out += QStringLiteral("     мета2: %1\n").arg(hexBytes(fixed2.meta.at(i), 0, 96));
            out += dumpSlice(QStringLiteral("     данни2 "), fixed2.slices.at(i));
        }
    }
    return out;
}

// Format 9 keeps 8-byte items: the unique id in the low 24 bits, the type in the high byte.
void dumpVarMeta9(VarIndex *index, const QByteArray &bytes)
{
    // Without a full 24-byte header and this opening value the index stays empty, and dumpVar()
    // reports no records.
    if (bytes.size() < 24 || lebytes::u32(bytes, 0) != 0xFADFADBA)
        return;
    // The stored count is limited to the whole items present: 100 bytes have room for 9. A
    // negative count reads none.
    const qint64 count = qMin<qint64>(mpp::i32(bytes, 8), (bytes.size() - 24) / 8);
    for (qint64 j = 0; j < count; ++j) {
        const quint32 word = lebytes::u32(bytes, 24 + 8 * j);
        const quint32 uid = word & 0xFFFFFF;
        // The key has the layout that dumpVar() takes apart, unique id above 16 bits of type. The
        // word 0x05000012 is id 18 of type 5 and gives the key 0x120005.
        index->offsets.insert((quint64(uid) << 16) | (word >> 24), mpp::i32(bytes, 24 + 8 * j + 4));
        index->uniqueIds.insert(uid);
    }
}

QString dumpVar(const DumpFile &f, const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char(':'));
    const QString dir = f.dir(parts.value(1));
    VarIndex index;
    const QByteArray meta = f.stream(dir + QStringLiteral("/VarMeta"));
    // Both readers fill the same index, so the rest of the section does not depend on the format.
    if (f.format.number == 9)
        dumpVarMeta9(&index, meta);
    else
        readVarMeta(&index, meta);
    const QByteArray data = f.stream(dir + QStringLiteral("/Var2Data"));
    QList<quint32> uids(index.uniqueIds.cbegin(), index.uniqueIds.cend());
    std::sort(uids.begin(), uids.end());
    QStringList shown;
    for (qsizetype i = 0; i < qMin<qsizetype>(30, uids.size()); ++i)
        shown << QString::number(uids.at(i));
    QString out = QStringLiteral("--- %1: %2 записа с данни, %3 полета; номера: %4…\n")
                      .arg(dir, QString::number(uids.size()), QString::number(index.offsets.size()),
                          shown.join(QLatin1Char(' ')));
    QList<quint64> keys = index.offsets.keys();
    // With the id in the upper bits, sorting the keys orders them by id and then by type.
    std::sort(keys.begin(), keys.end());
    QMap<int, int> perType;
    // Without an id this is -1, which no key can give, so the section has totals but no values. A
    // text that is no number gives 0 and so selects id 0.
    const qint64 wanted = parts.size() >= 3 ? dumpNumber(parts.at(2)) : -1;
    for (const quint64 key : std::as_const(keys)) {
        const int type = int(key & 0xFFFF);
        const qint64 uid = qint64(key >> 16);
        // Counted before the id is compared, so that the totals by type cover the whole table.
        ++perType[type];
        if (uid != wanted)
            continue;
        const QByteArray value = varBytes(data, index, int(uid), type);
        const QString text = utf16Text(value);
        // The length test of dumpValue() without its test for printable characters; the text is an
        // addition here, as the bytes are shown in either case.
        const QString shownText = text.size() >= 2 && 2 * text.size() + 2 >= value.size()
            ? QStringLiteral("  „%1“").arg(text.left(70))
            : QString();
        out += QStringLiteral("  %1 [%2]: %3%4\n")
                   .arg(QString::number(type), QString::number(value.size()),
                       hexBytes(value, 0, 24), shownText);
    }
    for (auto it = perType.cbegin(); it != perType.cend(); ++it)
        out += QStringLiteral("  вид %1: %2\n").arg(it.key()).arg(it.value());
    return out;
}

// Every entry that begins with the prefix, with the rest of the entry.
QStringList dumpArguments(const QStringList &commands, const QString &prefix)
{
    // Repeated entries are kept in their given order, and each gives its own section. The colon in
    // the prefix keeps "prop:" from matching "props:" entries.
    QStringList out;
    for (const QString &c : commands) {
        if (c.startsWith(prefix))
            out << c.mid(prefix.size());
    }
    return out;
}

// Has to run before the sections: it fills the format, from which dir() builds its paths, and then
// the project properties, which are read through dir() themselves.
QString dumpHeader(const CfbFile &file, DumpFile *f)
{
    QString last;
    for (const QString &name : file.list(QString())) {
        // Compared by its ending because the stream's name starts with a control character.
        // Without such a stream the default CompObj is used.
        if (name.endsWith(QLatin1String("CompObj")))
            last = name;
    }
    const CompObj comp = last.isEmpty() ? CompObj() : readCompObj(file.stream(last));
    QString out
        = QStringLiteral("Програма: %1; формат: %2\n").arg(comp.application, comp.formatString);
    // An unknown format is noted but does not end the dump, since the tree and the raw streams can
    // be shown without it.
    if (!detectFormat(comp.formatString, &f->format))
        out += QStringLiteral("Непознат формат.\n");
    (void)readProps(f->stream(f->dir(QStringLiteral("Props"))), &f->props);
    return out;
}

} // namespace

QString debugDump(const QString &path, const QStringList &commands)
{
    CfbFile file;
    QString error;
    // The error text is then the whole result, with nothing to tell it from a dump.
    if (!file.open(path, &error))
        return error;
    DumpFile f;
    // Set before dumpHeader(), which already reads streams through it; the file outlives the
    // sections, as they run within this function.
    f.file = &file;
    QString out = dumpHeader(file, &f);
    // The commands without arguments must match exactly and run once even if repeated. Entries
    // that fit no command are ignored.
    if (commands.contains(QStringLiteral("tasks")))
        out += dumpTasks(f);
    if (commands.contains(QStringLiteral("tree")))
        out += dumpTree(f);
    for (const QString &arg : dumpArguments(commands, QStringLiteral("props:")))
        out += dumpProps(f, arg);
    if (commands.contains(QStringLiteral("calx")))
        out += dumpCalx(f);
    // dumpArguments() took the prefix off and it is put back here, because dumpGrep() counts its
    // colon-separated parts from the command word; dumpRec() and dumpVar() do the same.
    for (const QString &arg : dumpArguments(commands, QStringLiteral("grep:")))
        out += dumpGrep(f, QStringLiteral("grep:") + arg);
    for (const QString &arg : dumpArguments(commands, QStringLiteral("find:")))
        out += dumpFind(f, arg);
    for (const QString &arg : dumpArguments(commands, QStringLiteral("prop:")))
        out += dumpProp(f, arg);
    for (const QString &arg : dumpArguments(commands, QStringLiteral("map:")))
        out += dumpMap(f, arg);
    for (const QString &arg : dumpArguments(commands, QStringLiteral("rec:")))
        out += dumpRec(f, QStringLiteral("rec:") + arg);
    for (const QString &arg : dumpArguments(commands, QStringLiteral("var:")))
        out += dumpVar(f, QStringLiteral("var:") + arg);
    for (const QString &arg : dumpArguments(commands, QStringLiteral("hex:")))
        out += dumpHexStream(f, arg);
    return out;
}

} // namespace mpp
