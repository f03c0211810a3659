/*
 * Unpacks an OLE2 container from one byte array in stages, each relying on earlier ones: header
 * sizes, the FAT, the directory, then the mini stream and its own table. Lookups start at
 * directory entry 0, follow sibling and child links by index, and end in a sector chain walked
 * through one of the two tables. The stages fill members that the const queries only read, so
 * queries mean something only after a successful open.
 */
#include "formats/cfbfile.h"

#include "formats/lebytes.h"

#include <QFile>


namespace {

constexpr quint32 NoSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 LastRealSector = 0xFFFFFFFD;

// Trailing bytes that do not fill a whole 4-byte entry are dropped.
void appendEntries(const QByteArray &bytes, QList<quint32> *table)
{
    for (qint64 at = 0; at + 4 <= bytes.size(); at += 4)
        table->append(lebytes::u32(bytes, at));
}

const QByteArray &signature()
{
    static const QByteArray sig = QByteArray::fromHex("D0CF11E0A1B11AE1");
    return sig;
}

} // namespace

bool CfbFile::open(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Файлът не може да бъде отворен.");
        return false;
    }
    // Tested before reading, so an oversized file is never loaded; openData itself applies no such
    // limit.
    if (f.size() > m_options.maxBytes) {
        *error = m_options.tooLarge;
        return false;
    }
    return openData(f.readAll(), error);
}

// The error pointer is written without a null check and must be valid. Data from an earlier file
// is cleared first, so one object can be opened again.
bool CfbFile::openData(const QByteArray &data, QString *error)
{
    m_bytes = data;
    m_fat.clear();
    m_miniFat.clear();
    m_miniStream.clear();
    m_dir.clear();
    if (!readHeader(error))
        return false;
    QList<quint32> fatSectors;
    collectFatSectors(&fatSectors);
    // Order matters: a sector's position in this list decides which sector numbers its entries
    // describe. With 512-byte sectors the second one covers numbers 128 to 255.
    for (const quint32 n : std::as_const(fatSectors))
        appendEntries(sector(n), &m_fat);
    if (m_fat.isEmpty()) {
        *error = QStringLiteral("Повреден OLE2 файл (празна FAT таблица).");
        return false;
    }
    readDirectory();
    // Entry 0 must be the root: find starts from it, and its start and size locate the mini
    // stream.
    if (m_dir.isEmpty() || m_dir.first().type != 5) {
        *error = QStringLiteral("Повреден OLE2 файл (няма коренов запис).");
        return false;
    }
    const Entry &root = m_dir.first();
    // The declared size is clamped while still unsigned; a huge value cast directly could turn
    // negative, which chain takes as "no size given".
    m_miniStream = chain(root.start, qint64(qMin<quint64>(root.size, quint64(m_bytes.size()))));
    const qint64 miniFatBytes = qint64(lebytes::u32(m_bytes, 64)) * m_sectorSize;
    appendEntries(chain(lebytes::u32(m_bytes, 60), qMin<qint64>(miniFatBytes, m_bytes.size())), &m_miniFat);
    return true;
}

bool CfbFile::readHeader(QString *error)
{
    if (m_bytes.size() < 512 || !m_bytes.startsWith(signature())) {
        *error = m_options.notOle2;
        return false;
    }
    const int shift = lebytes::u16(m_bytes, 30);
    const int miniShift = lebytes::u16(m_bytes, 32);
    // These bounds keep both shifts below valid: sectors run from 128 to 65536 bytes, and a mini
    // sector from 16 bytes up to a full sector.
    if (shift < 7 || shift > 16 || miniShift < 4 || miniShift > shift) {
        *error = QStringLiteral("Повреден OLE2 заглавен блок.");
        return false;
    }
    m_sectorSize = 1 << shift;
    m_miniSectorSize = 1 << miniShift;
    m_miniCutoff = lebytes::u32(m_bytes, 56);
    return true;
}

// The FAT sectors: the header's 109, then the DIFAT chain. The chain is walked
// for no more sectors than the file holds, so a looping chain with a huge
// declared count ends, and no more FAT sectors are taken than the file could
// hold either.
void CfbFile::collectFatSectors(QList<quint32> *fatSectors) const
{
    const qint64 fileSectors = m_bytes.size() / m_sectorSize + 1;
    for (int i = 0; i < 109; ++i) {
        const quint32 n = lebytes::u32(m_bytes, 76 + 4 * i);
        if (n <= LastRealSector)
            fatSectors->append(n);
    }
    const quint32 count = lebytes::u32(m_bytes, 72);
    quint32 next = lebytes::u32(m_bytes, 68);
    if (count == 0 || next > LastRealSector)
        return;
    // The last 4 bytes of a DIFAT sector number the next one. A 512-byte sector thus holds 127 FAT
    // sector numbers, with the link at offset 508.
    const int perSector = m_sectorSize / 4 - 1;
    const qint64 limit = qMin<qint64>(count, fileSectors);
    for (qint64 taken = 0; taken < limit && next < EndOfChain; ++taken) {
        const QByteArray s = sector(next);
        for (int i = 0; i < perSector && fatSectors->size() <= fileSectors; ++i) {
            const quint32 n = lebytes::u32(s, 4 * i);
            if (n <= LastRealSector)
                fatSectors->append(n);
        }
        next = lebytes::u32(s, 4 * perSector);
    }
}

void CfbFile::readDirectory()
{
    // No directory length is taken from the header, so -1 follows the chain to its end, with the
    // file size as the cap.
    const QByteArray dir = chain(lebytes::u32(m_bytes, 48), -1);
    for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
        Entry e;
        const int nameBytes = lebytes::u16(dir, at + 64);
        int units = 0;
        // The stored length is in bytes and includes the terminator: 22 bytes give 22 / 2 - 1 = 10
        // characters. By default a name stays within its 64-byte field; legacy names are bounded
        // only by the directory bytes left.
        if (m_options.legacyNames)
            units = nameBytes < 4 ? 0 : int(qMin<qint64>(nameBytes / 2 - 1, (dir.size() - at) / 2));
        else
            units = qMax(0, qMin(nameBytes / 2, 32) - 1);
        e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at), units);
        e.type = uchar(dir.at(at + 66));
        e.left = lebytes::u32(dir, at + 68);
        e.right = lebytes::u32(dir, at + 72);
        e.child = lebytes::u32(dir, at + 76);
        e.start = lebytes::u32(dir, at + 116);
        e.size = lebytes::u32(dir, at + 120);
        // With 512-byte sectors the upper half of the size is ignored, so stray bytes there cannot
        // inflate it.
        if (m_sectorSize != 512)
            e.size |= quint64(lebytes::u32(dir, at + 124)) << 32;
        // Empty entries are kept too, because left, right and child refer to entries by their
        // position in this list.
        m_dir.append(e);
    }
}

QByteArray CfbFile::sector(quint32 n) const
{
    // The header takes the place of one sector, so sector 0 begins one sector size into the file.
    // A last sector cut by the end of the file comes back short.
    const qint64 begin = (qint64(n) + 1) * m_sectorSize;
    if (begin >= m_bytes.size())
        return {};
    return m_bytes.mid(begin, m_sectorSize);
}

QByteArray CfbFile::chain(quint32 start, qint64 size) const
{
    return walk(start, size, false);
}

QByteArray CfbFile::miniChain(quint32 start, qint64 size) const
{
    // Unlike in chain, a negative size here means nothing to read, not "up to the end".
    if (size < 0)
        size = 0;
    return walk(start, size, true);
}

// Follows a chain for at most table length + 1 steps and never gathers more
// bytes than the file (or the mini stream) holds, so a loop ends whatever
// size was declared.
QByteArray CfbFile::walk(quint32 start, qint64 size, bool mini) const
{
    QByteArray out;
    if (start > LastRealSector)
        return out;
    const QList<quint32> &table = mini ? m_miniFat : m_fat;
    const qint64 unit = mini ? m_miniSectorSize : m_sectorSize;
    const qint64 cap = mini ? m_miniStream.size() : m_bytes.size();
    const qint64 want = size < 0 ? cap : qMin(size, cap);
    quint32 n = start;
    for (qint64 taken = 0; n < EndOfChain; ++taken) {
        // Checked before the table is indexed below. The step count also ends loops over sectors
        // past the end of the file, which add no bytes and would never reach the wanted size.
        if (n >= quint32(table.size()) || taken > table.size())
            break;
        out += mini ? m_miniStream.mid(qint64(n) * unit, unit) : sector(n);
        if (out.size() >= want)
            break;
        n = table.at(n);
    }
    // Whole sectors were gathered, so the surplus goes: a size of 1000 in 512-byte sectors
    // collects 1024 bytes and drops 24.
    if (size >= 0 && out.size() > size)
        out.truncate(size);
    return out;
}

// Appends the sibling tree under index in order, left subtree first: entry 2 with left 1 and right
// 3 gives 1, 2, 3. The depth and count limits stop links that form a loop.
void CfbFile::children(quint32 index, QList<int> *out, int depth) const
{
    if (index == NoSector || depth > 64 || index >= quint32(m_dir.size()) || out->size() > m_dir.size())
        return;
    const Entry &e = m_dir.at(index);
    children(e.left, out, depth + 1);
    out->append(int(index));
    children(e.right, out, depth + 1);
}

// Returns a directory index, or -1 when a part is missing. Empty parts are skipped, so an empty
// path or "/" gives the root, 0. Names match regardless of case, and among equal siblings the last
// one wins.
int CfbFile::find(const QString &path) const
{
    if (m_dir.isEmpty())
        return -1;
    int at = 0;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QList<int> kids;
        children(m_dir.at(at).child, &kids, 0);
        int match = -1;
        for (const int k : std::as_const(kids)) {
            if (m_dir.at(k).name.compare(part, Qt::CaseInsensitive) == 0)
                match = k;
        }
        if (match < 0)
            return -1;
        at = match;
    }
    return at;
}

QByteArray CfbFile::entryStream(int index) const
{
    if (index < 0 || index >= m_dir.size() || m_dir.at(index).type != 2)
        return {};
    const Entry &e = m_dir.at(index);
    const qint64 size = qint64(qMin<quint64>(e.size, quint64(m_bytes.size())));
    // The declared size, not the clamped one, selects the storage: with a cutoff of 4096, a
    // 4095-byte stream lies in the mini stream and a 4096-byte one in ordinary sectors.
    if (e.size < m_miniCutoff)
        return miniChain(e.start, size);
    return chain(e.start, size);
}

// A missing path and an empty stream both give an empty array; hasStream tells them apart.
QByteArray CfbFile::stream(const QString &path) const
{
    return entryStream(find(path));
}

bool CfbFile::hasStream(const QString &path) const
{
    const int i = find(path);
    return i >= 0 && m_dir.at(i).type == 2;
}

// The root counts as a storage, so an empty path is true once a file is open.
bool CfbFile::hasStorage(const QString &path) const
{
    const int i = find(path);
    return i >= 0 && (m_dir.at(i).type == 1 || m_dir.at(i).type == 5);
}

QStringList CfbFile::list(const QString &path) const
{
    QStringList names;
    const int at = find(path);
    if (at < 0 || (m_dir.at(at).type != 1 && m_dir.at(at).type != 5))
        return names;
    QList<int> kids;
    children(m_dir.at(at).child, &kids, 0);
    // The trailing slash is what distinguishes a storage from a stream in the result.
    for (const int k : std::as_const(kids))
        names.append(m_dir.at(k).type == 1 ? m_dir.at(k).name + QLatin1Char('/') : m_dir.at(k).name);
    return names;
}

void CfbFile::dumpInto(int index, const QString &prefix, QList<QString> *out, int depth) const
{
    // One flag per directory entry, shared by the whole recursion and not by a single branch.
    QList<bool> seen(m_dir.size(), false);
    dumpChildren(index, prefix, out, depth, &seen);
}

// Every entry is listed at most once, so storages that lead back to one
// another cannot make the listing grow.
void CfbFile::dumpChildren(int index, const QString &prefix, QList<QString> *out, int depth,
                           QList<bool> *seen) const
{
    if (depth > 16 || index < 0 || index >= m_dir.size())
        return;
    QList<int> kids;
    children(m_dir.at(index).child, &kids, 0);
    for (const int k : std::as_const(kids)) {
        if (seen->at(k))
            continue;
        (*seen)[k] = true;
        const Entry &e = m_dir.at(k);
        const QString path = prefix + e.name;
        if (e.type == 1) {
            out->append(path + QLatin1Char('/'));
            dumpChildren(k, path + QLatin1Char('/'), out, depth + 1, seen);
        } else {
            out->append(QStringLiteral("%1  (%2)").arg(path).arg(e.size));
        }
    }
}

// The root itself gets no line; the listing starts with its children.
QStringList CfbFile::dump() const
{
    QStringList out;
    if (!m_dir.isEmpty())
        dumpInto(0, QString(), &out, 0);
    return out;
}
