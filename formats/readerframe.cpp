/*
 * Turns a DocContent into a flat run of bytes and back. A frame is an eight-byte mark followed by
 * little-endian 32-bit numbers and UTF-16 strings, each string preceded by its length. encode()
 * pushes the fields through Writer, which batches them for the sink and remembers the first
 * failure, while decode() pulls them out through Reader, which refuses to read past the end.
 * Fields carry no tags, so a change of order or content in encode() needs the same change in
 * decode() or readSheet().
 */
#include "formats/readerframe.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace readerframe {

namespace {

// Has no terminating null, so sizeof gives exactly the bytes written and compared.
constexpr char kMagic[8] = {'Z', 'M', 'O', 'R', 'E', 'A', 'D', '1'};

// Writes the frame in pieces of at most BufferBytes to a sink, so that the
// whole frame is never held; past the byte cap nothing more is written.
class Writer
{
public:
    static constexpr qsizetype BufferBytes = 64 * 1024;

    Writer(qint64 maxBytes, const Sink &sink) : m_max(maxBytes), m_sink(sink)
    {
        m_buffer.reserve(BufferBytes);
    }
    void raw(const char *p, qsizetype n)
    {
        // The buffer is emptied as soon as it fills, so each round takes at least one byte. With
        // 65530 bytes held and 10 to add, 6 go in, the buffer is flushed, and the other 4 start
        // the next piece.
        while (n > 0 && m_result == Encoded::Whole) {
            const qsizetype take = std::min(n, BufferBytes - m_buffer.size());
            m_buffer.append(p, take);
            p += take;
            n -= take;
            if (m_buffer.size() == BufferBytes)
                flush();
        }
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        raw(b, 4);
    }
    void string(const QString &s)
    {
        // The length counts UTF-16 units, not bytes: "abc" takes 4 + 6 = 10 bytes.
        u32(quint32(s.size()));
        // In pieces, so that a long text is never copied whole.
        char16_t b[4096];
        const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
        // Checking the result here ends a long text soon after the cap is passed or the sink
        // fails.
        for (qsizetype left = s.size(); left > 0 && m_result == Encoded::Whole;) {
            const qsizetype take = std::min<qsizetype>(left, std::size(b));
            qToLittleEndian<char16_t>(p, take, b);
            raw(reinterpret_cast<const char *>(b), take * 2);
            p += take;
            left -= take;
        }
    }
    // The last, partly filled buffer leaves only here; a frame under 64 KiB reaches the sink in
    // this one call.
    Encoded finish()
    {
        flush();
        return m_result;
    }

private:
    void flush()
    {
        if (m_result != Encoded::Whole || m_buffer.isEmpty())
            return;
        // Tested before the sink sees the piece. With a cap of 100000 the first 65536 bytes go
        // out, and a second full piece, which would make 131072, is refused. A frame of exactly
        // the cap passes.
        if (m_written + m_buffer.size() > m_max)
            m_result = Encoded::TooLarge;
        else if (!m_sink(m_buffer.constData(), m_buffer.size()))
            m_result = Encoded::WriteFailed;
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    qint64 m_max;
    // A reference, so the sink must outlive the Writer.
    const Sink &m_sink;
    QByteArray m_buffer;
    qint64 m_written = 0;
    Encoded m_result = Encoded::Whole;
};

// Reads in sequence from bytes it does not own. After a false the position may already be past a
// length, so callers give up at the first one.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool u32(quint32 *v)
    {
        if (left() < 4)
            return false;
        *v = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    // Negative numbers survive the unsigned form: -1 is written as 0xFFFFFFFF and comes back as
    // -1.
    bool i32(int *v)
    {
        quint32 u = 0;
        if (!u32(&u))
            return false;
        *v = int(qint32(u));
        return true;
    }
    // A count of items that take at least four bytes each.
    bool count(quint32 *n)
    {
        // With 40 bytes left a count of 10 passes and 11 is refused, before any loop or list
        // relies on it.
        return u32(n) && *n <= quint32(left() / 4);
    }
    bool string(QString *s)
    {
        quint32 units = 0;
        // Checked before the allocation. Halving the bytes left, not doubling the length, keeps a
        // huge length from overflowing: 5 units with 9 bytes left are refused, as 9 / 2 is 4.
        if (!u32(&units) || units > quint32(left() / 2))
            return false;
        QString out(qsizetype(units), Qt::Uninitialized);
        qFromLittleEndian<char16_t>(m_bytes.constData() + m_pos, units, out.data());
        m_pos += qsizetype(units) * 2;
        *s = out;
        return true;
    }
    bool skip(qsizetype n)
    {
        if (left() < n)
            return false;
        m_pos += n;
        return true;
    }
    qsizetype left() const { return m_bytes.size() - m_pos; }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

// On false the sheet may be half filled; decode() then drops it with the whole result.
bool readSheet(Reader &in, DocSheet *sheet)
{
    quint32 rows = 0;
    if (!in.string(&sheet->name) || !in.i32(&sheet->rowOffset) || !in.count(&rows))
        return false;
    for (quint32 r = 0; r < rows; ++r) {
        quint32 cells = 0;
        if (!in.count(&cells))
            return false;
        QStringList row;
        for (quint32 c = 0; c < cells; ++c) {
            QString cell;
            if (!in.string(&cell))
                return false;
            row.append(cell);
        }
        sheet->rows.append(row);
    }
    // The filled cells carry a count of their own, which is not compared with the number of rows.
    quint32 filledRows = 0;
    if (!in.count(&filledRows))
        return false;
    for (quint32 r = 0; r < filledRows; ++r) {
        quint32 n = 0;
        if (!in.count(&n))
            return false;
        QList<int> cells;
        for (quint32 c = 0; c < n; ++c) {
            int i = 0;
            if (!in.i32(&i))
                return false;
            cells.append(i);
        }
        sheet->filledCells.append(cells);
    }
    return true;
}

} // namespace

Encoded encode(const DocContent &c, qint64 maxBytes, const Sink &sink)
{
    Writer out(maxBytes, sink);
    out.raw(kMagic, sizeof kMagic);
    out.u32(c.ok ? 1 : 0);
    out.string(c.error);
    out.string(c.kind);
    out.string(c.format);
    out.string(c.text);
    out.u32(quint32(c.pages));
    out.string(c.note);
    out.u32(quint32(c.sheets.size()));
    for (const DocSheet &sheet : c.sheets) {
        out.string(sheet.name);
        out.u32(quint32(sheet.rowOffset));
        out.u32(quint32(sheet.rows.size()));
        for (const QStringList &row : sheet.rows) {
            out.u32(quint32(row.size()));
            for (const QString &cell : row)
                out.string(cell);
        }
        out.u32(quint32(sheet.filledCells.size()));
        for (const QList<int> &cells : sheet.filledCells) {
            out.u32(quint32(cells.size()));
            for (int i : cells)
                out.u32(quint32(i));
        }
    }
    return out.finish();
}

QByteArray encode(const DocContent &c)
{
    // With no real cap and a sink that always accepts, the result can only be Whole, so it is
    // ignored.
    QByteArray bytes;
    (void)encode(c, std::numeric_limits<qint64>::max(), [&bytes](const char *p, qsizetype n) {
        bytes.append(p, n);
        return true;
    });
    return bytes;
}

std::optional<DocContent> decode(const QByteArray &bytes)
{
    // The size comes first, so that memcmp does not read past a short input.
    if (bytes.size() < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Reader in(bytes);
    (void)in.skip(sizeof kMagic);
    DocContent c;
    quint32 ok = 0;
    quint32 sheets = 0;
    // The reads run left to right and stop at the first failure, so their order here is the
    // frame's field order. A flag other than 0 or 1 is refused.
    if (!in.u32(&ok) || ok > 1 || !in.string(&c.error) || !in.string(&c.kind) || !in.string(&c.format)
        || !in.string(&c.text) || !in.i32(&c.pages) || !in.string(&c.note) || !in.count(&sheets))
        return std::nullopt;
    c.ok = ok == 1;
    for (quint32 i = 0; i < sheets; ++i) {
        DocSheet sheet;
        if (!readSheet(in, &sheet))
            return std::nullopt;
        c.sheets.append(sheet);
    }
    // Bytes after the last sheet mean this is not one single frame.
    if (in.left() != 0)
        return std::nullopt;
    return c;
}

} // namespace readerframe
