#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An OLE2 compound file held in memory: a small file system of storages and
// streams inside one file, addressed through a sector allocation table. Only
// reads. Damage inside the file is never reported: chains are cut where they
// leave the table or loop, and streams come back shorter than declared.
class CfbFile
{
public:
    struct Entry
    {
        QString name;
        int type = 0; // 0 empty, 1 storage, 2 stream, 5 root
        quint32 left = 0xFFFFFFFF;
        quint32 right = 0xFFFFFFFF;
        quint32 child = 0xFFFFFFFF;
        quint32 start = 0;
        quint64 size = 0;
    };

    // Where the legacy Word and Excel readers differ from the default.
    struct Options
    {
        qint64 maxBytes = 314572800;
        QString tooLarge = QStringLiteral("Файлът е твърде голям (над 300 MB).");
        QString notOle2 = QStringLiteral("Файлът не е във формат OLE2.");
        bool legacyNames = false; // names not cut at 31 units
    };

    CfbFile() = default;
    explicit CfbFile(Options options) : m_options(std::move(options)) {}

    [[nodiscard]] bool open(const QString &path, QString *error);
    [[nodiscard]] bool openData(const QByteArray &data, QString *error);

    [[nodiscard]] QByteArray sector(quint32 n) const;
    [[nodiscard]] QByteArray chain(quint32 start, qint64 size) const;
    [[nodiscard]] QByteArray miniChain(quint32 start, qint64 size) const;
    void children(quint32 index, QList<int> *out, int depth) const;
    [[nodiscard]] int find(const QString &path) const;
    [[nodiscard]] QByteArray stream(const QString &path) const;
    [[nodiscard]] QByteArray entryStream(int index) const;
    [[nodiscard]] bool hasStream(const QString &path) const;
    [[nodiscard]] bool hasStorage(const QString &path) const;
    [[nodiscard]] QStringList list(const QString &path) const;
    void dumpInto(int index, const QString &prefix, QList<QString> *out, int depth) const;
    [[nodiscard]] QStringList dump() const;

    const QList<Entry> &directory() const { return m_dir; }
    int sectorSize() const { return m_sectorSize; }
    int miniSectorSize() const { return m_miniSectorSize; }

private:
    [[nodiscard]] bool readHeader(QString *error);
    void collectFatSectors(QList<quint32> *fatSectors) const;
    void readDirectory();
    [[nodiscard]] QByteArray walk(quint32 start, qint64 size, bool mini) const;
    void dumpChildren(int index, const QString &prefix, QList<QString> *out, int depth,
                      QList<bool> *seen) const;

    Options m_options;
    QByteArray m_bytes;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_miniStream;
    QList<Entry> m_dir;
};
