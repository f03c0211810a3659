/*
 * Loads and checks the water and sewer book of an order and keeps its page inventory in step with
 * the order's PDF inputs. A tool run goes through open, which parses the stored text with load and
 * then lets syncPages rebuild the page list in memory. syncPages resolves each PDF input's path
 * inside the order's folder and asks cachedPageCount for its pages. The counts sit in one cache
 * for the whole process, shared between threads under a mutex and keyed by path.
 */
#include "domains/vik/document.h"

#include "core/safepath.h"
#include "domains/vik/compute.h"
#include "domains/vik/log.h"
#include "domains/vik/text.h"
#include "formats/pdfdocument.h"
#include "orders/orderstore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>

namespace {

// What the cache knows of one drawing file; valid while size and time hold.
struct CountRecord
{
    qint64 size = 0;
    qint64 modified = 0; // ms since the epoch
    // Stays -1 for a file that did not open as a PDF; that failure is cached like a count.
    int count = -1;
};

struct CountCache
{
    // Guards records alone; opens is atomic because it is raised while the lock is not held.
    QMutex mutex;
    QHash<QString, CountRecord> records;
    std::atomic<qint64> opens{0};
};

CountCache &countCache()
{
    static CountCache cache;
    return cache;
}

QString pageKey(const QString &file, int page)
{
    // simplified() turns line breaks inside the name into spaces, so the '\n' can only be the
    // separator and two different pairs cannot give one key. "Plan  A.pdf", page 3, becomes "plan
    // a.pdf", a line break and "3".
    return file.simplified().toLower() + QLatin1Char('\n') + QString::number(page);
}

} // namespace

QString VikDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("количества/vik.md");
}

bool VikDocument::validate(const QString &text, QStringList *messages) const
{
    QStringList found;
    const vik::Book book = vik::parse(text, &found);
    // Only the computation's errors join the reader's messages; its warnings and unfinished notes
    // do not make the text invalid.
    found << vik::compute(book).errors;
    if (messages)
        *messages = found;
    return found.isEmpty();
}

namespace vik {

void addDocumentKinds(OrderStore &store)
{
    store.addType(new VikDocument);
}

int maxInventoryPages()
{
    return 600;
}

qint64 maxDrawingBytes()
{
    return qint64(512) * 1024 * 1024;
}

QString inputPath(const OrderStore *store, const QString &orderId, const QString &file,
                  QString *error)
{
    if (!store) {
        if (error)
            *error = QStringLiteral("Чатът не е към поръчка.");
        return {};
    }
    return safepath::join(store->orderDir(orderId), file, error);
}

int cachedPageCount(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return -1;
    const qint64 size = info.size();
    // Checked before opening, so an oversized drawing is never read and leaves no record in the
    // cache.
    if (size > maxDrawingBytes())
        return -1;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    CountCache &cache = countCache();
    {
        const QMutexLocker guard(&cache.mutex);
        const auto it = cache.records.constFind(path);
        // A hit may return -1: a file that failed to open is not tried again until its size or
        // time changes.
        if (it != cache.records.cend() && it->size == size && it->modified == modified)
            return it->count;
    }
    // Counted outside the lock: opening reads the whole file.
    int count = -1;
    {
        kol::PdfDocument doc;
        cache.opens.fetch_add(1);
        if (doc.open(path, nullptr))
            count = doc.pageCount();
    }
    // Two threads may have counted the same file meanwhile; the later insert simply replaces the
    // earlier one. Size and time were taken before the opening, so if either changes during the
    // count, the next call sees a mismatch and counts again.
    const QMutexLocker guard(&cache.mutex);
    cache.records.insert(path, CountRecord{size, modified, count});
    return count;
}

qint64 pageCountOpens()
{
    return countCache().opens.load();
}

Book load(const OrderStore *store, const QString &orderId, int *version, QStringList *messages)
{
    if (messages)
        messages->clear();
    int current = 0;
    const QString text =
        store ? store->document(orderId, QStringLiteral("vik"), &current) : QString();
    if (version)
        *version = current;
    if (current <= 0 || text.trimmed().isEmpty())
        return Book();
    return parse(text, messages);
}

Book open(const OrderStore *store, const QString &orderId, int *version, bool force,
          QStringList *messages)
{
    Book book = load(store, orderId, version, messages);
    // A book with content but no inventory is returned as it is unless forced. An entirely empty
    // book goes on and gets its first page list.
    if (!force && !book.pagesListed && book.pages.isEmpty()) {
        const bool content = !book.sheets.isEmpty() || !book.trenches.isEmpty()
                             || !book.routes.isEmpty() || !book.stubs.isEmpty()
                             || !book.items.isEmpty() || !book.scope.isEmpty();
        if (content)
            return book;
    }
    book.pagesListed = true;
    syncPages(store, orderId, &book);
    return book;
}

void syncPages(const OrderStore *store, const QString &orderId, Book *book)
{
    if (!store || !book || !store->hasOrder(orderId))
        return;
    // The book's first entry of each file (simplified, lower case) and page:
    // walked backwards, so that the first one stays.
    QHash<QString, int> known;
    for (int i = book->pages.size() - 1; i >= 0; --i) {
        const PageEntry &entry = book->pages.at(i);
        known.insert(pageKey(entry.file, entry.page), i);
    }
    QList<PageEntry> result;
    QSet<QString> taken;
    const QJsonArray inputs = store->inputs(orderId);
    for (const QJsonValue &value : inputs) {
        const QJsonObject input = value.toObject();
        if (input.value(QStringLiteral("format")).toString() != QLatin1String("pdf"))
            continue;
        const QString name = input.value(QStringLiteral("name")).toString();
        const QString lower = name.toLower();
        if (name.isEmpty() || taken.contains(lower))
            continue;
        // Marked before the count is known, so a second input with the same name is skipped even
        // when the first one cannot be counted.
        taken.insert(lower);
        QString error;
        const QString path =
            inputPath(store, orderId, input.value(QStringLiteral("file")).toString(), &error);
        if (path.isEmpty())
            qCWarning(lcVik) << "drawing outside the order's folder not counted:" << error;
        const int count = path.isEmpty() ? -1 : cachedPageCount(path);
        // Without a count the old entries are carried over unchanged, so a drawing that is missing
        // for a while does not lose what was noted on its pages.
        if (count < 0) {
            for (const PageEntry &entry : std::as_const(book->pages)) {
                if (entry.file.toLower() == lower)
                    result << entry;
            }
            continue;
        }
        // Pages past the limit get no entry: a file of 750 pages is listed as 1 to 600.
        const int pages = qMin(count, maxInventoryPages());
        for (int page = 1; page <= pages; ++page) {
            const int at = known.value(pageKey(name, page), -1);
            // A known page keeps its other fields, while file and page are set anew so that the
            // name follows the input's present spelling.
            PageEntry entry = at >= 0 ? book->pages.at(at) : PageEntry();
            entry.file = name;
            entry.page = page;
            result << entry;
        }
    }
    // Assigned last because the loop still reads the old list through the indexes in known.
    // Entries of files that are no longer among the inputs disappear here.
    book->pages = result;
}

} // namespace vik
