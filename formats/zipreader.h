#pragma once
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>

class ZipPartStream;

// One entry of a ZIP package's central directory.
struct ZipEntry
{
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    quint32 crc32 = 0;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    qint64 localHeaderOffset = 0;
};

// The bytes of one package part. A part is cut when its data go on past the
// size its headers declare, or when its headers declare more than
// ZipReader::MaxPartBytes (it is then not inflated at all); readers treat a
// cut part as a broken one.
struct ZipPart
{
    QByteArray data;
    bool found = false; // the name is an entry of the package
    bool cut = false;
};

// Reads the parts of a ZIP package (DOCX, XLSX …): the central directory with
// its Zip64 form, lookup by name, and stored or deflated data inflated no
// further than the declared size; a part declared past a fixed cap is not
// inflated at all. The end record is found as ZIP readers find it, also with
// stray bytes after the archive. Damaged structures read as missing: a file
// that is not a ZIP has no entries. One reader serves one thread at a time
// (reading moves its file position).
class ZipReader
{
public:
    explicit ZipReader(const QString &path);
    explicit ZipReader(const QByteArray &bytes);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Why the central directory was not read whole.
    enum class Directory {
        Ok,
        NoEndRecord, // not a ZIP, or cut short
        BadZip64, // the Zip64 locator or record is damaged
        BadDirectory, // too large, past the end, or fewer headers than declared
        Unreadable, // the directory reads short
    };

    // False when the file could not be opened for reading.
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] Directory directory() const { return m_directory; }
    // Bytes that follow the end record and its comment (stray bytes appended
    // to the archive); 0 for a well-formed file.
    [[nodiscard]] qint64 trailingBytes() const { return m_trailing; }
    const QList<ZipEntry> &entries() const { return m_entries; }
    [[nodiscard]] bool contains(const QString &name) const { return m_index.contains(name); }
    // The part of that name; a missing, encrypted or unknown-method entry has
    // no data.
    [[nodiscard]] ZipPart read(const QString &name) const;
    // The same part inflated as it is read, for parts too large to hold
    // whole (a document's body, a sheet). Always an open device; a missing,
    // unreadable or too large part reads as empty. It reads through this
    // reader, which must outlive it.
    [[nodiscard]] std::unique_ptr<ZipPartStream> stream(const QString &name) const;

    // A part whose headers declare more than this is not inflated.
    static constexpr qint64 MaxPartBytes = 256LL * 1024 * 1024;
    // A central directory larger than this is not read.
    static constexpr qint64 MaxDirectoryBytes = 128LL * 1024 * 1024;

private:
    friend class ZipPartStream;
    void readDirectory();
    [[nodiscard]] Directory locateDirectory(qint64 *offset, qint64 *size, quint64 *count);
    void walkDirectory(const QByteArray &dir);
    [[nodiscard]] qint64 dataOffset(const ZipEntry &e) const;
    [[nodiscard]] QByteArray readAt(qint64 offset, qint64 length) const;

    std::unique_ptr<QIODevice> m_device;
    qint64 m_size = 0;
    bool m_open = false;
    Directory m_directory = Directory::NoEndRecord;
    qint64 m_trailing = 0;
    QList<ZipEntry> m_entries;
    QHash<QString, int> m_index;
};

// One part of a package read as it inflates, under the same bounds as
// ZipReader::read: no further than the declared size, and nothing of a part
// declared past ZipReader::MaxPartBytes. Sequential and read-only; whether
// the part went on past its declared size is known once it has been read to
// its end.
class ZipPartStream : public QIODevice
{
public:
    ~ZipPartStream() override;

    [[nodiscard]] bool found() const { return m_found; }
    // The part's name in the package.
    [[nodiscard]] const QString &name() const { return m_name; }
    // The data went on past the declared size, or the part is too large.
    [[nodiscard]] bool cut() const { return m_cut; }
    // The headers declare more than MaxPartBytes: nothing was inflated.
    [[nodiscard]] bool tooLarge() const { return m_tooLarge; }
    // Bytes given so far.
    [[nodiscard]] qint64 inflated() const { return m_given; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    friend class ZipReader;
    struct Inflate;
    ZipPartStream(const ZipReader *zip, const QString &name, const ZipEntry *entry);
    [[nodiscard]] qint64 inflateInto(char *data, qint64 maxSize);

    const ZipReader *m_zip = nullptr;
    QString m_name;
    qint64 m_pos = 0; // next compressed byte in the file
    qint64 m_remaining = 0; // compressed bytes left
    qint64 m_limit = 0; // uncompressed bytes to give at most
    qint64 m_given = 0;
    quint16 m_method = 0;
    bool m_found = false;
    bool m_cut = false;
    bool m_tooLarge = false;
    bool m_done = false;
    std::unique_ptr<Inflate> m_inflate;
};
