/*
 * Turns an Excel 97–2003 workbook into rows of text for each worksheet. The workbook stream is
 * walked once, record by record, because later records depend on earlier ones: the sheet list,
 * number formats, cell styles and shared strings must be in place before the cells that refer to
 * them. A stack of open substreams decides which sheet receives a cell. Cells gather in sparse
 * maps and become padded rows only after the walk has ended without an error. Field reads past a
 * payload's end give 0, so short records yield empty or zero values.
 */
#include "formats/lebytes.h"
#include "formats/legacyformats.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

// Rows are counted from 0, so indexes 0 to 59999 are kept. Since sheets are filled out densely
// from row 0, this also bounds the output when a single cell lies far down.
constexpr int RowCap = 60000;

// An entry's position in the list is the sheet's index everywhere else. Type 0 is a worksheet;
// other types are kept only to hold their place.
struct SheetEntry
{
    quint32 bofOffset = 0;
    QString name;
    int type = 0;
};

// A BIFF8 string at `at`: count, flags, optional run count and extension
// length, then 8-bit (Latin-1) or 16-bit characters; cut where the payload ends.
QString biffString(const QByteArray &p, qint64 at)
{
    const int count = lebytes::u16(p, at);
    const quint8 flags = lebytes::u8(p, at + 2);
    // The count and flags take 3 bytes; the optional fields before the characters add 2 and 4.
    // With both flags set the text starts 9 bytes in.
    at += 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    if (flags & 0x01) {
        // With a count of 10 but only 7 bytes left, 3 whole characters are read.
        const qint64 units = qMin<qint64>(count, qMax<qint64>(0, (p.size() - at) / 2));
        const QByteArray b = p.mid(at, units * 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()), units);
    }
    return QString::fromLatin1(p.mid(at, count));
}

bool isDateFormat(int number, const QString &text)
{
    if ((number >= 14 && number <= 22) || (number >= 45 && number <= 47))
        return true;
    if (text.isEmpty())
        return false;
    // Quoted text, bracketed parts and escaped characters are removed first: the "d" in [Red]0.00
    // would otherwise make a plain number a date.
    static const QRegularExpression literal(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
    static const QRegularExpression date(QStringLiteral("(?i)[dy]|h{1,2}:m"));
    return QString(text).remove(literal).contains(date);
}

// Unpacks a number of 30 bits and two flags: bit 1 marks a signed integer, bit 0 a value stored
// times 100. For example 0xC0E7 has both set, its upper bits hold 12345, and the result is 123.45.
double rkValue(quint32 rk)
{
    double v = 0;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        // Without the integer flag these are the top 30 bits of a double; the missing low bits are
        // zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// The SST over its record and the CONTINUE records after it; a string that
// runs into the next payload goes on with that payload's flag byte.
class SstReader
{
public:
    explicit SstReader(const QList<QByteArray> &payloads) : m_parts(payloads) {}

    QStringList read()
    {
        QStringList out;
        // The first field, the total of uses, is not needed; the second counts the distinct
        // strings. The loop also stops at the end of the data, so an overstated count does no
        // extra work.
        skip(4);
        const quint32 unique = take(4);
        for (quint32 i = 0; i < unique && !atEnd(); ++i)
            out.append(string());
        return out;
    }

private:
    // Not a pure test: it moves on to the next payload that has bytes. When it returns false,
    // m_part and m_pos point at a readable byte, which take and skip rely on.
    bool atEnd()
    {
        while (m_part < m_parts.size() && m_pos >= m_parts.at(m_part).size()) {
            ++m_part;
            m_pos = 0;
        }
        return m_part >= m_parts.size();
    }
    quint32 take(int width)
    {
        quint32 v = 0;
        for (int i = 0; i < width && !atEnd(); ++i)
            v |= quint32(quint8(m_parts.at(m_part).at(m_pos++))) << (8 * i);
        return v;
    }
    void skip(qint64 n)
    {
        for (qint64 i = 0; i < n && !atEnd(); ++i)
            ++m_pos;
    }
    QString string()
    {
        const quint32 count = take(2);
        const quint32 flags = take(1);
        const quint32 runs = (flags & 0x08) ? take(2) : 0;
        const quint32 ext = (flags & 0x04) ? take(4) : 0;
        bool wide = flags & 0x01;
        QString s;
        for (quint32 i = 0; i < count;) {
            // The boundary must be noticed before atEnd moves past it, as the flag byte stands
            // only there. Past the last payload, value() gives an empty array, so this branch is
            // taken and the loop ends.
            if (m_pos >= m_parts.value(m_part).size()) {
                if (atEnd())
                    break;
                // The width can change midway: with 5 characters, 3 may be single bytes and the
                // other 2, after the boundary, two bytes each.
                wide = take(1) & 0x01; // a continued string starts with a new flag
                continue;
            }
            // A payload that ends inside a 16-bit character: the lone byte is passed over.
            if (wide && m_pos + 2 > m_parts.at(m_part).size()) {
                ++m_pos;
                continue;
            }
            s += QChar(char16_t(wide ? take(2) : take(1)));
            ++i;
        }
        // Formatting runs, 4 bytes each, and extension data follow the characters; the next string
        // starts only after them.
        skip(4 * qint64(runs) + ext);
        return s;
    }

    QList<QByteArray> m_parts;
    int m_part = 0;
    qint64 m_pos = 0;
};

// Keeps a reference to the stream, which must outlive it. Call walk once, and result only if walk
// returned an empty error.
class XlsReader
{
public:
    explicit XlsReader(const QByteArray &stream) : m_stream(stream) {}

    // An empty error on success.
    QString walk()
    {
        for (qint64 at = 0; at + 4 <= m_stream.size();) {
            const quint16 type = lebytes::u16(m_stream, at);
            const quint16 length = lebytes::u16(m_stream, at + 2);
            const QByteArray p = m_stream.mid(at + 4, length);
            // The shared strings are complete at the first record that does not continue them.
            // They are decoded before that record is handled, so cells can look them up.
            if (type != 0x003C && m_collecting)
                finishSst();
            const QString error = record(type, p, at);
            if (!error.isEmpty())
                return error;
            at += 4 + length;
        }
        if (m_collecting)
            finishSst();
        return {};
    }

    DocContent result() const
    {
        DocContent c;
        for (int i = 0; i < m_sheets.size(); ++i) {
            if (m_sheets.at(i).type == 0)
                c.sheets.append(sheet(i));
        }
        if (c.sheets.isEmpty()) {
            c.error = QStringLiteral("Работната книга не съдържа листове с данни.");
            return c;
        }
        c.ok = true;
        c.kind = QStringLiteral("table");
        c.format = QStringLiteral("xls");
        if (m_rowCapped)
            c.note = QStringLiteral("Листовете са прочетени само до ред %1.").arg(RowCap);
        return c;
    }

private:
    DocSheet sheet(int i) const
    {
        DocSheet s;
        s.name = m_sheets.at(i).name;
        const QMap<int, QMap<int, QString>> &cells = m_cells.at(i);
        if (cells.isEmpty())
            return s;
        for (int r = 0; r <= cells.lastKey(); ++r) {
            QStringList row;
            const auto found = cells.constFind(r);
            if (found != cells.constEnd()) {
                for (auto it = found->constBegin(); it != found->constEnd(); ++it) {
                    // Relies on the map's ascending columns: cells in columns 0 and 3 give four
                    // entries, the middle two empty. Rows end at their last cell, so their lengths
                    // differ.
                    while (row.size() < it.key())
                        row.append(QString());
                    row.append(it.value());
                }
            }
            s.rows.append(row);
        }
        return s;
    }

    void finishSst()
    {
        m_sst = SstReader(m_sstParts).read();
        m_sstParts.clear();
        m_collecting = false;
    }

    QString record(quint16 type, const QByteArray &p, qint64 offset)
    {
        switch (type) {
        case 0x0809: return bof(p, offset);
        case 0x000A: if (!m_stack.isEmpty()) m_stack.removeLast(); break;
        case 0x0085: boundSheet(p); break;
        case 0x00FC: m_collecting = true; m_sstParts = {p}; break;
        case 0x003C: if (m_collecting) m_sstParts.append(p); break;
        case 0x041E: m_formats.insert(lebytes::u16(p, 0), biffString(p, 2)); break;
        // Cells name their style by its position in this list, so each style record must add
        // exactly one entry. The format text is looked up now and has to have been read already.
        case 0x00E0: m_xfDate.append(isDateFormat(lebytes::u16(p, 2), m_formats.value(lebytes::u16(p, 2)))); break;
        case 0x0022: if (lebytes::u16(p, 0) == 1) m_1904 = true; break;
        case 0x002F: return QStringLiteral("Файлът е защитен с парола.");
        default: cellRecord(type, p); break;
        }
        return {};
    }

    QString bof(const QByteArray &p, qint64 offset)
    {
        if (m_firstBof) {
            m_firstBof = false;
            if (lebytes::u16(p, 0) != 0x0600)
                return QStringLiteral("Файлът е от стара версия на Excel (преди 97) — не се поддържа. "
                                      "Запишете го като .xlsx.");
            // The first substream holds workbook-wide data; -1 means that cells met inside it are
            // dropped.
            m_stack.append(-1);
            return {};
        }
        int sheet = -1;
        // Only a worksheet substream at the top level is matched to its sheet, by its stream
        // offset. Nested ones get -1, so their cells do not overwrite the enclosing sheet's.
        if (lebytes::u16(p, 2) == 0x0010 && m_stack.isEmpty()) {
            for (int i = 0; i < m_sheets.size() && sheet < 0; ++i) {
                if (m_sheets.at(i).type == 0 && m_sheets.at(i).bofOffset == quint32(offset))
                    sheet = i;
            }
        }
        m_stack.append(sheet);
        return {};
    }

    void boundSheet(const QByteArray &p)
    {
        SheetEntry e;
        e.bofOffset = lebytes::u32(p, 0);
        e.type = lebytes::u8(p, 5);
        const int length = lebytes::u8(p, 6);
        if (lebytes::u8(p, 7) & 0x01) {
            const qint64 units = qMin<qint64>(length, qMax<qint64>(0, (p.size() - 8) / 2));
            const QByteArray b = p.mid(8, units * 2);
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()), units);
        } else {
            e.name = QString::fromLatin1(p.mid(8, length));
        }
        m_sheets.append(e);
        // Grows together with m_sheets, whatever the type, so that one index serves both lists.
        m_cells.append(QMap<int, QMap<int, QString>>());
    }

    void cellRecord(quint16 type, const QByteArray &p)
    {
        const int row = lebytes::u16(p, 0);
        const int col = lebytes::u16(p, 2);
        switch (type) {
        case 0x00FD: {
            const quint32 index = lebytes::u32(p, 6);
            setCell(row, col, index < quint32(m_sst.size()) ? m_sst.at(index) : QString());
            break;
        }
        case 0x0204: setCell(row, col, biffString(p, 6)); break;
        case 0x0203: {
            double v = 0;
            if (p.size() > 13)
                std::memcpy(&v, p.constData() + 6, sizeof v);
            setCell(row, col, number(v, lebytes::u16(p, 4)));
            break;
        }
        case 0x027E: setCell(row, col, number(rkValue(lebytes::u32(p, 6)), lebytes::u16(p, 4))); break;
        case 0x00BD: mulRk(p); break;
        case 0x0205:
            setCell(row, col, (p.size() > 7 && lebytes::u8(p, 7) != 0) ? QStringLiteral("#ГРЕШКА") : boolText(lebytes::u8(p, 6)));
            break;
        case 0x0006: formula(p); break;
        case 0x0207:
            // This record carries no position of its own: it is the text result of an earlier
            // formula, accepted only while the same sheet is on top of the stack, and used once.
            if (m_pendingSheet >= 0 && !m_stack.isEmpty() && m_stack.last() == m_pendingSheet)
                setCell(m_pendingRow, m_pendingCol, biffString(p, 0));
            m_pendingSheet = -1;
            break;
        default: break;
        }
    }

    static QString boolText(quint8 v)
    {
        return v ? QStringLiteral("ИСТИНА") : QStringLiteral("НЕИСТИНА");
    }

    void mulRk(const QByteArray &p)
    {
        if (p.size() < 12)
            return;
        const int row = lebytes::u16(p, 0);
        int col = lebytes::u16(p, 2);
        // The last two bytes repeat the final column and are not a cell. A payload of 18 bytes
        // holds two cells, at 4 and 10.
        for (qint64 at = 4; at + 6 <= p.size() - 2; at += 6, ++col)
            setCell(row, col, number(rkValue(lebytes::u32(p, at + 2)), lebytes::u16(p, at)));
    }

    void formula(const QByteArray &p)
    {
        const int row = lebytes::u16(p, 0);
        const int col = lebytes::u16(p, 2);
        // 0xFFFF in the top two bytes of the result marks a value that is not a number. Kind 0 is
        // text that arrives in a later record, so only its place is remembered; kinds other than 0
        // to 2 leave no cell.
        if (p.size() > 13 && lebytes::u16(p, 12) == 0xFFFF) {
            const quint8 kind = lebytes::u8(p, 6);
            if (kind == 0) {
                m_pendingSheet = m_stack.isEmpty() ? -1 : m_stack.last();
                m_pendingRow = row;
                m_pendingCol = col;
            } else if (kind == 1) {
                setCell(row, col, boolText(lebytes::u8(p, 8)));
            } else if (kind == 2) {
                setCell(row, col, QStringLiteral("#ГРЕШКА"));
            }
            return;
        }
        double v = 0;
        if (p.size() >= 14)
            std::memcpy(&v, p.constData() + 6, sizeof v);
        setCell(row, col, number(v, lebytes::u16(p, 4)));
    }

    void setCell(int row, int col, const QString &text)
    {
        if (m_stack.isEmpty() || m_stack.last() < 0)
            return;
        if (row >= RowCap) {
            m_rowCapped = true;
            return;
        }
        if (col >= 256)
            return;
        m_cells[m_stack.last()][row][col] = text;
    }

    QString number(double v, int xf) const
    {
        if (xf >= m_xfDate.size() || !m_xfDate.at(xf)) {
            // Below 1e15 a whole double is exact and fits qint64, so it prints without an
            // exponent.
            if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
                return QString::number(qint64(v));
            return QString::number(v, 'g', 15);
        }
        // Day 0 of the 1904 system is 01.01.1904, which is 1462 days after the base date below.
        if (m_1904)
            v += 1462;
        const double whole = std::trunc(v);
        const double fraction = v - whole;
        if (!std::isfinite(v) || std::fabs(whole) > 3e6)
            return QString::number(v, 'g', 15);
        // Excel counts a 29.02.1900 that never existed; this base makes serials from 61
        // (01.03.1900) on come out right.
        const QDate day = QDate(1899, 12, 30).addDays(qint64(whole));
        if (fraction < 1e-9)
            return day.toString(QStringLiteral("dd.MM.yyyy"));
        // Rounded to the nearest second, as the product can fall just short of it. 45000.75 gives
        // 15.03.2023 18:00, and 0.75 alone gives 18:00.
        const int seconds = int(fraction * 86400 + 0.5);
        const QString time = QStringLiteral("%1:%2").arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
                                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
        return whole == 0 ? time : day.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + time;
    }

    const QByteArray &m_stream;
    QList<SheetEntry> m_sheets;
    QList<QMap<int, QMap<int, QString>>> m_cells;
    QStringList m_sst;
    QList<QByteArray> m_sstParts;
    bool m_collecting = false;
    QHash<int, QString> m_formats;
    QList<bool> m_xfDate;
    bool m_1904 = false;
    QList<int> m_stack;
    int m_pendingSheet = -1;
    int m_pendingRow = 0;
    int m_pendingCol = 0;
    bool m_rowCapped = false;
    bool m_firstBof = true;
};

bool hasStreamNamed(const CfbFile &cfb, const QString &name)
{
    for (const CfbFile::Entry &e : cfb.directory()) {
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

DocContent LegacyFormats::readXls(const QString &path)
{
    DocContent c;
    CompoundFile cfb;
    if (!openCompound(path, cfb, &c.error)) {
        // The file is opened again for its first bytes, since a recognised other format gives more
        // useful advice than the general error, which otherwise stays.
        QFile f(path);
        const QString advice = otherFormatAdvice(f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray());
        if (!advice.isEmpty())
            c.error = advice;
        return c;
    }
    const QByteArray workbook = compoundStream(cfb, QStringLiteral("Workbook"));
    if (workbook.isEmpty()) {
        c.error = !hasStreamNamed(cfb, QStringLiteral("Book"))
            ? QStringLiteral("Файлът не съдържа Excel работна книга.")
            : QStringLiteral("Файлът е от Excel 5/95 — този стар формат не се поддържа. Запишете го като .xlsx.");
        return c;
    }
    XlsReader reader(workbook);
    const QString error = reader.walk();
    if (!error.isEmpty()) {
        c.error = error;
        return c;
    }
    return reader.result();
}
