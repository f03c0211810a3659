// xl::readBook: the process-wide cache of the last books read, the full read
// of workbook packages and the values-only read of every other format
// through the document reader.
#include "domains/xl/book.h"

#include "domains/xl/log.h"
#include "domains/xl/refs.h"
#include "domains/xl/workbook.h"
#include "formats/isolatedread.h"
#include "formats/zipreader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>

namespace xl {

namespace {

// One cached read with the file time and size it was read under; a lookup that finds either
// changed treats the entry as a miss.
struct Entry
{
    QDateTime modified;
    qint64 size = 0;
    BookData book;
};

// The cache: entries by absolute path and the paths in the order stored,
// oldest first. The mutex is held only to look up and to store.
struct BookCache
{
    QMutex mutex;
    QHash<QString, Entry> entries;
    QStringList order;
};

// A function-local static is constructed once, on first use, even when several threads arrive
// together.
BookCache &cache()
{
    static BookCache c;
    return c;
}

// Atomic because it is raised outside the cache's mutex. Failed reads count too; cache hits and
// missing files do not.
std::atomic<qint64> g_diskReads{0};

BookData readValues(const QString &path, const QString &suffix)
{
    BookData book;
    const DocContent content = formats::readIsolated(path);
    if (!content.ok || content.sheets.isEmpty()) {
        book.error = content.error.isEmpty() ? QStringLiteral("Файлът не е таблица.") : content.error;
        return book;
    }
    // The reader gives text only, so the spelling decides the kind: "-3.5e2" becomes the number
    // -350, while "1,5" and "+5" stay text.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?$"));
    for (const DocSheet &ds : content.sheets) {
        BookSheet sheet;
        sheet.name = ds.name;
        for (int i = 0; i < ds.rows.size(); ++i) {
            // Rows are 1-based and columns 0-based: with an offset of 2, the first text row
            // becomes row 3.
            const int row = ds.rowOffset + i + 1;
            if (row < 1 || row > kMaxRow)
                continue;
            const QStringList &texts = ds.rows.at(i);
            for (int j = 0; j < texts.size() && j <= kMaxCol; ++j) {
                const QString &text = texts.at(j);
                if (text.isEmpty())
                    continue;
                Cell cell;
                cell.value = number.match(text).hasMatch() ? Value::num(text.toDouble()) : Value::str(text);
                sheet.cells.insert(cellKey(row, j), cell);
                sheet.rows = std::max(sheet.rows, row);
                sheet.cols = std::max(sheet.cols, j + 1);
            }
        }
        book.sheets.append(sheet);
    }
    book.ok = true;
    book.note = QStringLiteral("От .%1 се четат само стойностите — без формулите, оформлението и слетите клетки%2.")
                    .arg(suffix, content.note.isEmpty() ? QString() : QStringLiteral("; ") + content.note);
    return book;
}

} // namespace

qint64 bookDiskReads()
{
    return g_diskReads.load();
}

BookData readBook(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        BookData missing;
        missing.error = QStringLiteral("Файлът не съществува.");
        return missing;
    }
    const QString key = info.absoluteFilePath();
    // Time and size are taken before the read. If the file changes meanwhile, the stored entry
    // carries the old stamp and the next call reads again.
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    BookCache &c = cache();
    {
        QMutexLocker lock(&c.mutex);
        const auto it = c.entries.constFind(key);
        if (it != c.entries.cend() && it->modified == modified && it->size == size)
            return it->book;
    }
    // The lock is released here, so a slow read does not hold up other threads. Two threads may
    // therefore read the same file at once; the later store replaces the earlier one.
    ++g_diskReads;
    const QString suffix = info.suffix().toLower();
    BookData book;
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")) {
        const ZipReader zip(path);
        book = readPackage(zip);
    } else {
        book = readValues(path, suffix);
    }
    // A failed read is not stored, so the next call tries the file again.
    if (!book.ok) {
        qCDebug(lcXl) << "workbook not read:" << key << book.error;
        return book;
    }
    QMutexLocker lock(&c.mutex);
    c.entries.insert(key, {modified, size, book});
    // Drops the path's older place before adding it at the end. Left twice in the list, the path
    // would make the eviction below remove an entry just refreshed. A hit does not move a path, so
    // eviction goes by time of storing, not of use.
    c.order.removeAll(key);
    c.order.append(key);
    while (c.order.size() > kMaxCachedBooks)
        c.entries.remove(c.order.takeFirst());
    return book;
}

} // namespace xl
