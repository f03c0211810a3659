#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

// Builds a ZIP archive in memory: entries in the order added, each deflated
// when that makes it smaller and stored otherwise. An entry can also come in
// pieces (begin, write, end): one that stays small is kept whole until its
// end and added as add() adds it, a larger one is deflated as its pieces
// come, so that only its compressed bytes are kept. Archives stay below
// 4 GiB (no Zip64); a larger one is refused by finish().
class ZipWriter
{
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void add(const QString &name, const QByteArray &data);
    // A streamed entry; add() and finish() wait until it has ended.
    void begin(const QString &name);
    void write(const char *data, qsizetype size);
    void end();
    // The whole archive; false when it outgrew the plain ZIP limits or
    // zlib failed.
    [[nodiscard]] bool finish(QByteArray *out);

private:
    struct Stream;
    void header(const QByteArray &fileName, quint16 method, quint32 when, quint32 crc, quint32 packed,
                quint32 size);
    void directory(const QByteArray &fileName, quint16 method, quint32 when, quint32 crc, quint32 packed,
                   quint32 size, quint32 offset);
    void startDeflate();
    void deflateInto(const char *data, qsizetype size, bool last);

    QByteArray m_body;
    QByteArray m_directory;
    std::unique_ptr<Stream> m_stream;
    int m_count = 0;
    bool m_overflow = false;
};
