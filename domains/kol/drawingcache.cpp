/*
 * Keeps opened PDF documents and the words and segments read from their pages, shared by callers
 * through one instance. The list m_recent orders the paths from newest to oldest, and both limits,
 * the document count and the byte budget, evict whole documents from its old end. One mutex guards
 * all the state; methods ending in Locked expect the caller to hold it. Page numbers count from 1
 * here and from 0 in PdfDocument.
 */
#include "domains/kol/drawingcache.h"

#include "domains/kol/log.h"

#include <QMutexLocker>

namespace kol {

namespace {

// Shortest vector line kept for a page (pt).
constexpr double MinSegmentLength = 0.2;

qint64 listBytes(const QList<Word> &words)
{
    qint64 bytes = 0;
    // An estimate: a word of 5 characters counts as sizeof(Word) plus 10 bytes.
    for (const Word &w : words)
        bytes += qint64(sizeof(Word)) + w.text.size() * qint64(sizeof(QChar));
    return bytes;
}

qint64 listBytes(const QList<Segment> &segments)
{
    return segments.size() * qint64(sizeof(Segment));
}

} // namespace

DrawingCache::DrawingCache(qint64 byteBudget)
    : m_budget(byteBudget)
{
}

DrawingCache &DrawingCache::instance()
{
    // A function-local static is initialised once, even when threads race to the first call.
    static DrawingCache cache;
    return cache;
}

QString DrawingCache::pageKey(const QString &path, int page)
{
    return path + QLatin1Char('#') + QString::number(page);
}

std::shared_ptr<PdfDocument> DrawingCache::open(const QString &path, QString *error)
{
    QMutexLocker lock(&m_mutex);
    if (const auto it = m_docs.constFind(path); it != m_docs.cend()) {
        m_recent.removeAll(path);
        m_recent.prepend(path);
        return it.value();
    }
    auto doc = std::make_shared<PdfDocument>();
    // A failed open is not remembered, so the next call tries the file again.
    if (!doc->open(path, error))
        return {};
    m_docs.insert(path, doc);
    m_recent.prepend(path);
    // The new path is at the front, so the oldest go first. Callers that still hold an evicted
    // document keep it alive through their shared_ptr.
    while (m_recent.size() > MaxDocuments)
        evictLocked(m_recent.constLast());
    return doc;
}

// The path is taken by value because open() passes a reference into m_recent, which removeAll()
// would invalidate while it is still needed.
void DrawingCache::evictLocked(QString path)
{
    qCDebug(lcKol) << "drawing cache: evicting" << path;
    m_recent.removeAll(path);
    m_docs.remove(path);
    // The separator keeps plan from also matching the pages of plan2.
    const QString prefix = path + QLatin1Char('#');
    for (auto it = m_keyBytes.begin(); it != m_keyBytes.end();) {
        if (it.key().startsWith(prefix)) {
            m_words.remove(it.key());
            m_segments.remove(it.key());
            m_bytes -= it.value();
            it = m_keyBytes.erase(it);
        } else {
            ++it;
        }
    }
}

void DrawingCache::trimToBudgetLocked(const QString &keep)
{
    // Walking backwards keeps the index valid while entries are removed. The kept path is passed
    // over, so with a budget of 100, a kept 120 and another 30, the total stops at 120.
    for (int i = int(m_recent.size()) - 1; i >= 0 && m_bytes > m_budget; --i) {
        const QString path = m_recent.at(i);
        if (path != keep)
            evictLocked(path);
    }
}

template<typename T>
void DrawingCache::storeLocked(QHash<QString, QList<T>> &map, const QString &path,
                               const QString &key, const QList<T> &list, qint64 bytes)
{
    // Two threads may read the same page at once; the second store takes off the first one's bytes
    // so they are not counted twice. m_keyBytes sums words and segments per page.
    if (const auto old = map.constFind(key); old != map.cend()) {
        const qint64 oldBytes = listBytes(old.value());
        m_bytes -= oldBytes;
        m_keyBytes[key] -= oldBytes;
    }
    map.insert(key, list);
    m_bytes += bytes;
    m_keyBytes[key] += bytes;
    trimToBudgetLocked(path);
}

QList<Word> DrawingCache::words(const QString &path, int page)
{
    const QString key = pageKey(path, page);
    {
        // The lock ends with this block because open() and countRead() take it themselves, and the
        // slow read should not block others.
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_words.constFind(key); it != m_words.cend())
            return it.value();
    }
    const std::shared_ptr<PdfDocument> doc = open(path, nullptr);
    countRead();
    const QList<Word> list = doc ? doc->words(page - 1) : QList<Word>();
    QMutexLocker lock(&m_mutex);
    // The document may have been evicted during the read. Storing then would leave bytes that no
    // entry in m_recent leads to.
    if (m_docs.contains(path))
        storeLocked(m_words, path, key, list, listBytes(list));
    return list;
}

QList<Segment> DrawingCache::segments(const QString &path, int page)
{
    const QString key = pageKey(path, page);
    {
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_segments.constFind(key); it != m_segments.cend())
            return it.value();
    }
    const std::shared_ptr<PdfDocument> doc = open(path, nullptr);
    countRead();
    // Shorter lines are dropped at reading, so they are absent from the cached list too.
    const QList<Segment> list = doc ? doc->segments(page - 1, MinSegmentLength) : QList<Segment>();
    QMutexLocker lock(&m_mutex);
    if (m_docs.contains(path))
        storeLocked(m_segments, path, key, list, listBytes(list));
    return list;
}

QStringList DrawingCache::recent() const
{
    QMutexLocker lock(&m_mutex);
    return m_recent;
}

bool DrawingCache::holdsWords(const QString &path, int page) const
{
    QMutexLocker lock(&m_mutex);
    return m_words.contains(pageKey(path, page));
}

bool DrawingCache::holdsSegments(const QString &path, int page) const
{
    QMutexLocker lock(&m_mutex);
    return m_segments.contains(pageKey(path, page));
}

qint64 DrawingCache::pageBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

void DrawingCache::countRead()
{
    // Counts lookups that missed the cache, including those whose document failed to open.
    QMutexLocker lock(&m_mutex);
    ++m_reads;
}

qint64 DrawingCache::pageReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_reads;
}

std::shared_ptr<PdfDocument> openCachedPdf(const QString &path, QString *error)
{
    return DrawingCache::instance().open(path, error);
}

QList<Word> cachedWords(const QString &path, int page)
{
    return DrawingCache::instance().words(path, page);
}

QList<Segment> cachedSegments(const QString &path, int page)
{
    return DrawingCache::instance().segments(path, page);
}

} // namespace kol
