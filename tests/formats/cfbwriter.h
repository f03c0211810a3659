/*
 * Builds the whole file in memory from queued streams. add() only records path and content;
 * bytes() turns the records into a node tree, lays out stream data, directory and FAT in that
 * order, and puts the header in front. Sector numbers therefore count from the first sector after
 * the header. A node's index in m_nodes is also its directory entry number, which ties the tree to
 * the written links.
 */
#pragma once
// Writes OLE2 compound files for the tests: streams by path ("sub/s" makes the
// storage "sub"), 512- or 4096-byte sectors, every stream in the FAT (the
// header's mini cutoff is 0). Tests patch the returned bytes to break headers
// and chains.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtEndian>

class CfbWriter
{
public:
    // The shift is the power of two of the sector size: 9 gives 512 bytes, 12 gives 4096.
    explicit CfbWriter(int sectorShift = 9) : m_shift(sectorShift) {}

    void add(const QString &path, const QByteArray &data) { m_streams.append({path, data}); }

    QByteArray bytes() const
    {
        buildEntries();
        const int ss = 1 << m_shift;
        QByteArray body;
        QList<quint32> fat;
        // Appends data as whole sectors together with their FAT chain and returns the first
        // sector. With 512-byte sectors, 1025 bytes placed first take sectors 0 to 2 with the
        // entries 1, 2 and end of chain. Empty data still takes one sector. Body and FAT must grow
        // in step, since the FAT size serves as the next sector number.
        auto place = [&](const QByteArray &data) -> quint32 {
            const quint32 first = quint32(fat.size());
            const int n = qMax(1, int((data.size() + ss - 1) / ss));
            for (int i = 0; i < n; ++i)
                fat.append(i + 1 < n ? first + i + 1 : 0xFFFFFFFE);
            QByteArray padded = data;
            padded.resize(qsizetype(n) * ss, '\0');
            body += padded;
            return first;
        };
        // Has to run before directory(), which writes these start sectors into the entries.
        for (Node &node : m_nodes) {
            if (node.type == 2)
                node.start = place(node.data);
        }
        const quint32 dirStart = place(directory());
        const int perFat = ss / 4;
        int fatCount = 1;
        // The FAT also describes its own sectors, so adding one can call for another. At 128
        // entries per sector, 127 other sectors fit with one FAT sector, but 128 need two.
        while ((fat.size() + fatCount) > fatCount * perFat)
            ++fatCount;
        QList<quint32> fatSectors;
        for (int i = 0; i < fatCount; ++i) {
            fatSectors.append(quint32(fat.size()));
            fat.append(0xFFFFFFFD);
        }
        // Entries past the last sector stay all ones, which marks them as free.
        QByteArray fatBytes(qsizetype(fatCount) * ss, '\xFF');
        for (int i = 0; i < fat.size(); ++i)
            qToLittleEndian<quint32>(fat.at(i), fatBytes.data() + 4 * i);
        body += fatBytes;
        // The header fills a whole sector, also at 4096 bytes, so that sector n starts at (n + 1)
        // sector sizes.
        QByteArray header(ss, '\0');
        header.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
        qToLittleEndian<quint16>(0x3E, header.data() + 24);
        qToLittleEndian<quint16>(m_shift == 9 ? 3 : 4, header.data() + 26);
        qToLittleEndian<quint16>(0xFFFE, header.data() + 28);
        qToLittleEndian<quint16>(quint16(m_shift), header.data() + 30);
        qToLittleEndian<quint16>(6, header.data() + 32);
        qToLittleEndian<quint32>(quint32(fatCount), header.data() + 44);
        qToLittleEndian<quint32>(dirStart, header.data() + 48);
        qToLittleEndian<quint32>(0, header.data() + 56);
        qToLittleEndian<quint32>(0xFFFFFFFE, header.data() + 60);
        qToLittleEndian<quint32>(0xFFFFFFFE, header.data() + 68);
        // The header has room for 109 FAT sector numbers and no further list is written, so the
        // content must fit in that: 109 × 128 sectors at 512 bytes each.
        for (int i = 0; i < 109; ++i)
            qToLittleEndian<quint32>(i < fatSectors.size() ? fatSectors.at(i) : 0xFFFFFFFF,
                                     header.data() + 76 + 4 * i);
        return header + body;
    }

private:
    // Types are 1 for a storage, 2 for a stream and 5 for the root. Kids are indexes into m_nodes,
    // in the order they were added.
    struct Node
    {
        QString name;
        int type = 1;
        QByteArray data;
        quint32 start = 0xFFFFFFFE;
        QList<int> kids;
    };

    // Follows the first `upto` parts down from the root and creates storages that don't exist yet.
    // It works with indexes because append may move the nodes and would leave references dangling.
    int nodeFor(const QStringList &parts, int upto) const
    {
        int at = 0;
        for (int i = 0; i < upto; ++i) {
            int found = -1;
            for (const int k : std::as_const(m_nodes[at].kids)) {
                if (m_nodes[k].name == parts[i])
                    found = k;
            }
            if (found < 0) {
                m_nodes.append({parts[i], 1, {}, 0xFFFFFFFE, {}});
                found = int(m_nodes.size() - 1);
                m_nodes[at].kids.append(found);
            }
            at = found;
        }
        return at;
    }

    void buildEntries() const
    {
        // Starts afresh with the root at index 0, so bytes() can be called again after more add()
        // calls.
        m_nodes = {{QStringLiteral("Root Entry"), 5, {}, 0xFFFFFFFE, {}}};
        for (const auto &[path, data] : m_streams) {
            const QStringList parts = path.split(QLatin1Char('/'));
            const int parent = nodeFor(parts, int(parts.size() - 1));
            m_nodes.append({parts.last(), 2, data, 0, {}});
            m_nodes[parent].kids.append(int(m_nodes.size() - 1));
        }
    }

    // Siblings as a chain of right links: a valid, if unbalanced, tree.
    QByteArray directory() const
    {
        QByteArray dir(m_nodes.size() * 128, '\0');
        for (int i = 0; i < m_nodes.size(); ++i) {
            char *e = dir.data() + 128 * i;
            const Node &n = m_nodes[i];
            // The name field is 64 bytes with its terminator, so a name may have at most 31 UTF-16
            // units; a longer one would run into the fields behind it.
            for (int c = 0; c < n.name.size(); ++c)
                qToLittleEndian<quint16>(n.name.at(c).unicode(), e + 2 * c);
            // Length in bytes with the terminator: "Props" gives 12.
            qToLittleEndian<quint16>(quint16(2 * (n.name.size() + 1)), e + 64);
            e[66] = char(n.type);
            qToLittleEndian<quint32>(0xFFFFFFFF, e + 68);
            qToLittleEndian<quint32>(0xFFFFFFFF, e + 72);
            qToLittleEndian<quint32>(n.kids.isEmpty() ? 0xFFFFFFFF : quint32(n.kids.first()), e + 76);
            qToLittleEndian<quint32>(n.type == 2 ? n.start : 0xFFFFFFFE, e + 116);
            qToLittleEndian<quint32>(quint32(n.data.size()), e + 120);
        }
        for (const Node &n : m_nodes) {
            // For kids 3, 5 and 7, entry 3 links to 5 and 5 to 7; entry 7 keeps the "none" written
            // above.
            for (int k = 0; k + 1 < n.kids.size(); ++k)
                qToLittleEndian<quint32>(quint32(n.kids[k + 1]), dir.data() + 128 * n.kids[k] + 72);
        }
        return dir;
    }

    int m_shift;
    QList<std::pair<QString, QByteArray>> m_streams;
    // Scratch space of bytes(), mutable because that method is const.
    mutable QList<Node> m_nodes;
};
