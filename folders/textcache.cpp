#include "folders/textcache.h"

#include "core/clock.h"
#include "core/datafolder.h"
#include "core/fileio.h"
#include "folders/files.h"
#include "folders/log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <optional>
#include <zlib.h>

namespace delo {

namespace {

constexpr qint32 kFormatVersion = 2;
// An entry holds at most kMaxTextUnits code units of text (8 000 000 bytes)
// plus the cut note, the error and a few counts; anything declaring more is
// not one of ours and is not inflated.
constexpr quint32 kMaxEntryBytes = 8 * 1024 * 1024 + 64 * 1024;
// A hit refreshes the entry's time only when it is this many days old.
constexpr int kRefreshDays = 8;

// Reads the uncompressed entry field by field; every length is checked
// against what is left, so a damaged entry is a miss, never a large
// allocation.
class EntryReader
{
public:
    explicit EntryReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool int32(qint32 *out)
    {
        if (left() < 4)
            return false;
        *out = qFromBigEndian<qint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool flag(bool *out)
    {
        if (left() < 1)
            return false;
        *out = m_bytes.at(m_pos++) != 0;
        return true;
    }
    bool string(QString *out)
    {
        qint32 raw = 0;
        if (!int32(&raw))
            return false;
        const quint32 bytes = quint32(raw);
        if (bytes == 0xFFFFFFFFu) {
            *out = QString();
            return true;
        }
        if (bytes % 2 != 0 || bytes > quint32(left()))
            return false;
        QString s(qsizetype(bytes / 2), Qt::Uninitialized);
        qFromBigEndian<char16_t>(m_bytes.constData() + m_pos, bytes / 2, s.data());
        m_pos += bytes;
        *out = s;
        return true;
    }

private:
    qsizetype left() const { return m_bytes.size() - m_pos; }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

// Inflates a qCompress block (4-byte big-endian size, then a zlib stream)
// into exactly the declared number of bytes; nullopt when the size is out
// of bounds or the stream is damaged, longer or shorter than declared.
std::optional<QByteArray> inflateEntry(const QByteArray &file)
{
    if (file.size() < 4)
        return std::nullopt;
    const quint32 declared = qFromBigEndian<quint32>(file.constData());
    if (declared == 0 || declared > kMaxEntryBytes)
        return std::nullopt;
    QByteArray out(qsizetype(declared), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData() + 4));
    zs.avail_in = uInt(file.size() - 4);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(declared);
    const int rc = inflate(&zs, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && zs.total_out == declared;
    inflateEnd(&zs);
    if (!whole)
        return std::nullopt;
    return out;
}

std::optional<CachedText> decodeEntry(const QByteArray &file)
{
    const std::optional<QByteArray> bytes = inflateEntry(file);
    if (!bytes)
        return std::nullopt;
    EntryReader in(*bytes);
    qint32 version = 0;
    if (!in.int32(&version) || version != kFormatVersion)
        return std::nullopt;
    CachedText t;
    qint32 pages = 0;
    qint32 emptyPages = 0;
    if (!in.flag(&t.ok) || !in.string(&t.error) || !in.int32(&pages) || !in.int32(&emptyPages)
        || !in.string(&t.text))
        return std::nullopt;
    t.pages = pages;
    t.emptyPages = emptyPages;
    return t;
}

QByteArray encodeEntry(const CachedText &t)
{
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    out << kFormatVersion << t.ok << t.error << qint32(t.pages) << qint32(t.emptyPages) << t.text;
    return qCompress(raw, 3);
}

// Reads the entry's file when it is small enough to be one of ours.
std::optional<CachedText> readEntry(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Compressed data of an entry is never much larger than the entry.
    if (f.size() > qint64(kMaxEntryBytes) + 1024 * 1024)
        return std::nullopt;
    return decodeEntry(f.readAll());
}

// A hit keeps the entry alive: its modification time is its last use.
void refreshUse(const QString &path)
{
    const QDateTime now = zclock::now();
    if (QFileInfo(path).lastModified().daysTo(now) < kRefreshDays)
        return;
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        (void)f.setFileTime(now, QFileDevice::FileModificationTime);
}

// Counts the PDF pages without text; a PDF with no text at all gives none.
void countEmptyPages(CachedText *t)
{
    static const QRegularExpression mark(QStringLiteral("--- стр\\. \\d+ ---"));
    const QStringList pieces = t->text.split(mark);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (pieces.at(i).trimmed().isEmpty())
            ++t->emptyPages;
    }
    if (t->pages >= 1 && t->emptyPages >= t->pages && !t->text.isEmpty())
        t->text.clear();
}

void cutLong(QString *text)
{
    if (text->size() <= TextCache::kMaxTextUnits)
        return;
    text->truncate(TextCache::kMaxTextUnits);
    text->append(QStringLiteral("\n[Текстът е отрязан — документът е по-дълъг от %1 знака.]")
                     .arg(groupDigits(TextCache::kMaxTextUnits)));
}

// The cache folder, readable by its owner only when it is made here.
bool ensureDir(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    QDir().mkpath(QFileInfo(dir).absolutePath());
    if (QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return true;
    return QFileInfo(dir).isDir(); // another job made it meanwhile
}

bool prunable(const QString &name)
{
    return name.endsWith(QLatin1String(".z")) || name.endsWith(QLatin1String(".tmp"))
           || isTempFileName(name);
}

} // namespace

TextCache::TextCache(const QString &dir, Reader reader)
    : m_dir(dir), m_reader(std::move(reader))
{
    Q_ASSERT(m_reader);
}

TextCache *TextCache::instance()
{
    static TextCache *const cache = new TextCache(appDataFolder() + QStringLiteral("/papki-tekst"));
    return cache;
}

QString TextCache::file(const Entry &entry) const
{
    const QString key = entry.absPath.normalized(QString::NormalizationForm_C) + QLatin1Char('|')
                        + QString::number(entry.size) + QLatin1Char('|')
                        + QString::number(entry.modified.toMSecsSinceEpoch());
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return m_dir + QLatin1Char('/') + QString::fromLatin1(digest.toHex()) + QStringLiteral(".z");
}

bool TextCache::has(const Entry &entry) const
{
    return !m_dir.isEmpty() && QFileInfo::exists(file(entry));
}

CachedText TextCache::get(const Entry &entry) const
{
    CachedText none;
    if (!readable(QFileInfo(entry.absPath).suffix())) {
        none.error = QStringLiteral("не се чете като текст");
        return none;
    }
    if (entry.size > kMaxSourceBytes) {
        none.error = QStringLiteral("по-голям от %1").arg(folders::sizeText(kMaxSourceBytes));
        return none;
    }
    const QString path = m_dir.isEmpty() ? QString() : file(entry);
    if (!path.isEmpty()) {
        if (std::optional<CachedText> hit = readEntry(path)) {
            refreshUse(path);
            return *hit;
        }
    }
    const CachedText fresh = extract(entry.absPath);
    if (!path.isEmpty())
        store(path, fresh);
    return fresh;
}

CachedText TextCache::extract(const QString &absPath) const
{
    const DocContent content = m_reader(absPath);
    CachedText t;
    t.ok = content.ok;
    t.error = content.error;
    t.pages = content.pages;
    if (!t.ok)
        return t;
    t.text = DocReader::toAgentText(content);
    if (content.kind == QLatin1String("pdf"))
        countEmptyPages(&t);
    cutLong(&t.text);
    return t;
}

void TextCache::store(const QString &path, const CachedText &text) const
{
    // A failed store only means the next read extracts again.
    if (!ensureDir(m_dir) || !writeFileViaTemp(path, encodeEntry(text)))
        qCDebug(lcFolders) << "text cache entry not stored:" << path;
}

void TextCache::prune(int days) const
{
    if (m_dir.isEmpty())
        return;
    const QDateTime cutoff = zclock::now().addDays(-days);
    const QFileInfoList files =
        QDir(m_dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &fi : files) {
        if (prunable(fi.fileName()) && fi.lastModified() < cutoff)
            (void)QFile::remove(fi.absoluteFilePath());
    }
}

} // namespace delo
