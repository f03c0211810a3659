// Reading records, theme files and texts of an index and its library index.
#include "domains/base/baseindex.h"

#include "domains/base/recordrow.h"
#include "domains/base/scope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace base {
namespace {

// Turns index rows back into records and joins two indexes, the own one and the attached library,
// behind one set of calls. Methods ending in Own query a single database; their counterparts
// choose the index by id or path prefix, strip the prefix on the way in and put it back on the
// files they return. That prefix is what later sends a returned record to the library again, for
// its text or root. Record texts come from the Markdown files by line range, not from the
// database.
QJsonArray jsonArrayOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// Used only outside the library index, which stores plain relative paths. Code that passes a path
// to it must cut the prefix first, and code that hands its files out must add it.
const QString kLibraryPrefix = QStringLiteral("@папка/");
constexpr qint64 kLibraryIds = 10000000;

QString recordSql(const char *where)
{
    return QStringLiteral("SELECT %1 FROM variants v %2")
        .arg(QLatin1String(kRecordColumns), QLatin1String(where));
}

// The first theme entry that fits key: path or file name, part of the path,
// part of the title. -1 when none fits.
int findTheme(const QList<ThemeEntry> &entries, const QString &key)
{
    // The passes form the outer loop so that an exact match late in the list beats a partial one
    // early on. For key "vik.md" and the paths "a/old-vik.md" and "b/vik.md", pass 0 returns 1,
    // although the first path contains the key too. The key must be in lower case, as the entries
    // are lowered here.
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < entries.size(); ++i) {
            const QString path = entries.at(i).first.toLower();
            const bool fits =
                pass == 0 ? (path == key || path.section(QLatin1Char('/'), -1) == key)
                : pass == 1 ? path.contains(key)
                            : entries.at(i).second.toLower().contains(key);
            if (fits)
                return i;
        }
    }
    return -1;
}

} // namespace

// recordOfRow() reads these columns by number, 0 to 12. A new column belongs at the end, or the
// numbers there must move with it.
const char kRecordColumns[] = "v.id, v.file, v.theme, v.kind, v.ord, v.line, v.end_line, "
                              "v.source, v.summary, v.title, v.headings, v.images, v.chars";

// Expects the query to stand on a row selected with kRecordColumns in first place.
Record recordOfRow(const QSqlQuery &q)
{
    Record r;
    r.id = q.value(0).toLongLong();
    r.file = q.value(1).toString();
    r.theme = q.value(2).toString();
    r.kind = q.value(3).toString();
    r.ord = q.value(4).toInt();
    r.line = q.value(5).toInt();
    r.endLine = q.value(6).toInt();
    r.source = q.value(7).toString();
    r.summary = q.value(8).toString();
    r.title = q.value(9).toString();
    // Text that isn't valid JSON yields an empty array and so no headings.
    for (const QJsonValue &h : jsonArrayOf(q.value(10).toString())) {
        const QJsonArray a = h.toArray();
        // Stored as level, line, text, while Heading takes level, text, line; hence index 2 before
        // index 1.
        r.headings.append(Heading{a.at(0).toInt(), a.at(2).toString(), a.at(1).toInt()});
    }
    for (const QJsonValue &img : jsonArrayOf(q.value(11).toString()))
        r.images.append(img.toString());
    r.chars = q.value(12).toInt();
    return r;
}

bool BaseIndex::libraryAllowed(const QString &path)
{
    const Scope scope = threadScope();
    // The first part of the path decides: "norms/a.md" is visible if roots holds "norms". A file
    // directly in the library root has no slash, so its whole name is looked up.
    return scope.library && scope.roots.contains(path.section(QLatin1Char('/'), 0, 0));
}

QString BaseIndex::relFile(const Record &record)
{
    return isLibraryFile(record.file) ? record.file.mid(kLibraryPrefix.size()) : record.file;
}

bool BaseIndex::isLibraryFile(const QString &path)
{
    return path.startsWith(kLibraryPrefix);
}

// An index that won't open, a failed query and an unknown id all give nullopt.
std::optional<Record> BaseIndex::recordOwn(qint64 id) const
{
    if (!openDb())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(connName(), false));
    if (!q.prepare(recordSql("WHERE v.id = ?")))
        return std::nullopt;
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return recordOfRow(q);
}

std::optional<Record> BaseIndex::record(qint64 id) const
{
    // Without a library even high ids are looked up here.
    if (id < kLibraryIds || !library)
        return recordOwn(id);
    std::optional<Record> r = library->recordOwn(id);
    // Lets text() and rootOf() recognize the record as the library's.
    if (r)
        r->file.prepend(kLibraryPrefix);
    return r;
}

// Returns 0 for no match as well as for a failure. The kind test keeps out other records that
// carry the same ord in that file.
qint64 BaseIndex::variantIdOwn(const QString &file, int number) const
{
    if (!openDb())
        return 0;
    QSqlQuery q(QSqlDatabase::database(connName(), false));
    if (!q.prepare(QStringLiteral(
            "SELECT id FROM variants WHERE file = ? AND ord = ? AND kind = 'variant'")))
        return 0;
    q.addBindValue(file);
    q.addBindValue(number);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

qint64 BaseIndex::variantId(const QString &file, int number) const
{
    if (library && isLibraryFile(file))
        return library->variantIdOwn(file.mid(kLibraryPrefix.size()), number);
    return variantIdOwn(file, number);
}

QList<ThemeEntry> BaseIndex::themesOwn() const
{
    QList<ThemeEntry> entries;
    if (!openDb())
        return entries;
    QSqlQuery q(QSqlDatabase::database(connName(), false));
    // The order by path also settles which entry findTheme() meets first when several fit equally
    // well.
    if (q.exec(QStringLiteral("SELECT path, theme FROM files ORDER BY path")))
        while (q.next())
            entries.append({q.value(0).toString(), q.value(1).toString()});
    return entries;
}

QList<ThemeEntry> BaseIndex::themes() const
{
    // Scope matters only once a library is attached; without one the own list is returned whole.
    if (!library)
        return themesOwn();
    const Scope scope = threadScope();
    QList<ThemeEntry> entries;
    if (scope.own)
        entries = themesOwn();
    if (scope.library) {
        for (const ThemeEntry &e : library->themesOwn())
            if (libraryAllowed(e.first))
                entries.append({kLibraryPrefix + e.first, e.second});
    }
    return entries;
}

QList<Record> BaseIndex::listFileOwn(const QString &name, QString *foundFile,
                                     QString *error) const
{
    QList<Record> records;
    QString openError;
    if (!openDb(&openError)) {
        if (error)
            *error = openError;
        return records;
    }
    // The name is resolved to one stored path first, so the query below can compare exactly.
    const QList<ThemeEntry> entries = themesOwn();
    const int found = findTheme(entries, name.trimmed().toLower());
    if (found < 0) {
        if (error)
            *error = QStringLiteral("Няма тема „%1“ в базата.").arg(name);
        return records;
    }
    const QString file = entries.at(found).first;
    // Set before the records are read: a file without records gives its name, an empty list and no
    // error.
    if (foundFile)
        *foundFile = file;
    QSqlQuery q(QSqlDatabase::database(connName(), false));
    if (!q.prepare(recordSql("WHERE v.file = ? ORDER BY v.line")))
        return records;
    q.addBindValue(file);
    if (q.exec())
        while (q.next())
            records.append(recordOfRow(q));
    return records;
}

QList<Record> BaseIndex::listFile(const QString &name, QString *foundFile, QString *error) const
{
    if (!library)
        return listFileOwn(name, foundFile, error);
    const Scope scope = threadScope();
    const QString key = name.trimmed();
    // A name with the prefix can only mean the library, so the own index is passed over.
    const bool named = isLibraryFile(key);
    QString ownFailure;
    if (scope.own && !named) {
        const QList<Record> own = listFileOwn(name, foundFile, &ownFailure);
        // An empty own result isn't final; the same name is tried in the library next, and the own
        // error is kept for the end.
        if (!own.isEmpty())
            return own;
    }
    if (scope.library) {
        const QString key2 = named ? key.mid(kLibraryPrefix.size()) : key;
        // Filtered before matching, so that a file outside the scope can't take the match from an
        // allowed one.
        QList<ThemeEntry> allowed;
        for (const ThemeEntry &e : library->themesOwn())
            if (libraryAllowed(e.first))
                allowed.append(e);
        const int found = findTheme(allowed, key2.toLower());
        if (found >= 0) {
            // Passes the path already chosen, not the caller's name, which could fit another file
            // in the unfiltered list.
            QList<Record> records = library->listFileOwn(allowed.at(found).first);
            for (Record &r : records)
                r.file.prepend(kLibraryPrefix);
            if (foundFile)
                *foundFile = kLibraryPrefix + allowed.at(found).first;
            return records;
        }
    }
    if (error)
        *error = ownFailure.isEmpty() ? QStringLiteral("Няма тема „%1“.").arg(name) : ownFailure;
    return {};
}

QString BaseIndex::textOwn(const Record &record, const QString &section, QString *error) const
{
    const QStringList lines = fileLines(record.file);
    if (lines.isEmpty()) {
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да се прочете от папката на базата.")
                         .arg(record.file);
        return {};
    }
    // A variant's own heading line is left out, other kinds start at their first line. Line
    // numbers count from 1 and endLine is included.
    int first = record.kind == QLatin1String("variant") ? record.line + 1 : record.line;
    int last = record.endLine;
    QString key = section.trimmed();
    if (!key.isEmpty()) {
        // Outline numbers are compared with a closing dot, so "2.1" and "2.1." select the same
        // section.
        if (!key.endsWith(QLatin1Char('.')))
            key += QLatin1Char('.');
        bool found = false;
        for (const OutlineItem &item : outline(record)) {
            if (item.number == key) {
                // A section replaces both bounds and begins with its own line, unlike a whole
                // variant.
                first = item.line;
                last = item.endLine;
                found = true;
                break;
            }
        }
        if (!found) {
            if (error)
                *error = QStringLiteral("Във варианта няма раздел %1.").arg(section);
            return {};
        }
    }
    if (last < first)
        return {};
    return lines.mid(first - 1, qMin(int(lines.size()), last) - first + 1).join(QLatin1Char('\n'));
}

QString BaseIndex::text(const Record &record, const QString &section, QString *error) const
{
    if (library && isLibraryFile(record.file)) {
        // Works on a copy, since the library reads files by relative path and the caller's record
        // must keep its prefix.
        Record rel = record;
        rel.file = relFile(record);
        return library->textOwn(rel, section, error);
    }
    return textOwn(record, section, error);
}

QString BaseIndex::root() const
{
    if (!openDb())
        return {};
    // The cached root is shared between threads, so it is copied under the mutex. QMutex isn't
    // recursive by default; keep calls that may lock it, such as openDb(), ahead of this line.
    QMutexLocker lock(&m_connMutex);
    return m_cachedRoot;
}

QString BaseIndex::rootOf(const Record &record) const
{
    if (library && isLibraryFile(record.file))
        return library->root();
    return root();
}

// One usable index within the thread's scope is enough. The own scope flag counts here even
// without a library, unlike in themes().
bool BaseIndex::ready() const
{
    const Scope scope = threadScope();
    if (scope.own && stats().ok)
        return true;
    return scope.library && library && library->stats().ok;
}

} // namespace base
