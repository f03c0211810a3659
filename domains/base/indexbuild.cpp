// Writing a complete index of a library folder.
#include "domains/base/baseindex.h"

#include "core/clock.h"
#include "domains/base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace base {
namespace {

// Writes a complete index file from a library folder's Markdown. build() opens a connection of its
// own, lets createSchema() lay out the tables and then has writeAll() fill them in one
// transaction. BuildWriter holds the prepared inserts: addFile() parses one file, stores its row
// and passes its records to addRecord(), which writes a variants row and an fts row under the same
// id. The tables must exist before the inserts are prepared, and meta is filled last. A build that
// fails leaves no file behind.
const char *const kCreateTables[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE files(path TEXT PRIMARY KEY, size INTEGER, mtime INTEGER, theme TEXT, "
    "records INTEGER)",
    "CREATE TABLE variants(id INTEGER PRIMARY KEY, file TEXT, theme TEXT, kind TEXT, "
    "ord INTEGER, line INTEGER, end_line INTEGER, source TEXT, summary TEXT, title TEXT, "
    "headings TEXT, images TEXT, nimages INTEGER, chars INTEGER)",
};

// With content='' FTS5 keeps the search terms but not the text, so title, source and body can't be
// read back from this table. A hit leads to its record through the rowid, which equals
// variants.id.
const char kCreateFts[] = "CREATE VIRTUAL TABLE fts USING fts5(title, source, body, "
                          "content='', tokenize='unicode61 remove_diacritics 2')";

// Stores a heading as [level, line, text], for example [2,15,"Title"]. recordOfRow() reads the
// parts by position, so the order here and there must change together.
QString buildHeadingsJson(const QList<Heading> &headings)
{
    QJsonArray arr;
    for (const Heading &h : headings)
        arr.append(QJsonArray{h.level, h.line, h.text});
    return QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact));
}

// Finds a number after "ид:" at the start of the source or after a bar: "x | ид: 42" gives 42. No
// match gives 0, and so does a number too large for qint64; addRecord() then takes an id from the
// counter.
qint64 declaredId(const QString &source)
{
    static const QRegularExpression re(QStringLiteral("(?:^|\\|)\\s*ид:\\s*(\\d+)"));
    const QRegularExpressionMatch m = re.match(source);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// The prepared statements and the state of one build.
struct BuildWriter
{
    // Three separate queries, because addRecord() alternates between variants and fts and each
    // keeps its own prepared statement across files.
    QSqlQuery files;
    QSqlQuery variants;
    QSqlQuery fts;
    qint64 counter = 0;
    QString *error = nullptr;

    explicit BuildWriter(const QSqlDatabase &db) : files(db), variants(db), fts(db) {}

    bool prepare()
    {
        return files.prepare(QStringLiteral(
                   "INSERT INTO files(path, size, mtime, theme, records) VALUES(?,?,?,?,?)"))
            && variants.prepare(QStringLiteral(
                   "INSERT INTO variants(id, file, theme, kind, ord, line, end_line, source, "
                   "summary, title, headings, images, nimages, chars) "
                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))
            && fts.prepare(
                   QStringLiteral("INSERT INTO fts(rowid, title, source, body) VALUES(?,?,?,?)"));
    }

    void addRecord(const QString &path, const QString &theme, const ParsedRecord &r)
    {
        qint64 id = declaredId(r.source);
        if (id < 1)
            id = ++counter;
        // Values are bound by position, so this list must follow the column order in prepare().
        // The body isn't stored here, just its size; its text is later read from the Markdown
        // file.
        const QVariantList values{id, path, theme, r.kind, r.ord, r.line, r.endLine, r.source,
                                  r.summary, r.title, buildHeadingsJson(r.headings),
                                  QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(
                                                        r.images)).toJson(QJsonDocument::Compact)),
                                  int(r.images.size()), contentChars(r.body)};
        for (int i = 0; i < values.size(); ++i)
            variants.bindValue(i, values.at(i));
        // A taken id keeps the record out of both tables.
        if (!variants.exec()) {
            qCInfo(lcBase) << "record not stored:" << path << r.line << variants.lastError().text();
            return;
        }
        fts.bindValue(0, id);
        // Summary and theme are indexed as part of the title column, so words from them also find
        // the record.
        fts.bindValue(1, r.title + QLatin1Char(' ') + r.summary + QLatin1Char(' ') + theme);
        fts.bindValue(2, r.source);
        fts.bindValue(3, r.body);
        // exec() comes first in the condition so that the row is written even without an error
        // string.
        if (!fts.exec() && error)
            *error = fts.lastError().text();
    }

    bool addFile(const QString &root, const QString &path)
    {
        const QFileInfo info(root + QLatin1Char('/') + path);
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const ParsedFile parsed = parseFile(QString::fromUtf8(f.readAll()), path);
        // Size and mtime in milliseconds are what isStale() compares later; both sides must use
        // the same unit.
        const QVariantList values{path, info.size(), info.lastModified().toMSecsSinceEpoch(),
                                  parsed.theme, int(parsed.records.size())};
        for (int i = 0; i < values.size(); ++i)
            files.bindValue(i, values.at(i));
        if (!files.exec())
            qCInfo(lcBase) << "file row not stored:" << path << files.lastError().text();
        for (const ParsedRecord &r : parsed.records)
            addRecord(path, parsed.theme, r);
        return true;
    }
};

bool createSchema(QSqlDatabase &db, QString *error)
{
    // The file is new and build() removes it on failure, so it does without a journal and disk
    // syncs. SQLite doesn't let these settings change inside a transaction, so they come before
    // writeAll() starts one.
    QSqlQuery q(db);
    (void)q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    (void)q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    for (const char *statement : kCreateTables) {
        if (!q.exec(QString::fromLatin1(statement))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    if (!q.exec(QString::fromLatin1(kCreateFts))) {
        if (error)
            *error = QStringLiteral("SQLite без пълнотекстово търсене (FTS5): %1")
                         .arg(q.lastError().text());
        return false;
    }
    return true;
}

bool writeAll(QSqlDatabase &db, const QString &root,
              const std::function<void(int, int)> &progress, QString *error)
{
    const QStringList paths = markdownFiles(root);
    const int total = int(paths.size());
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    BuildWriter writer(db);
    writer.error = error;
    if (!writer.prepare()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    for (int i = 0; i < total; ++i) {
        // A file that can't be opened is skipped without a report. With three files and the second
        // unreadable, progress gets (1, 3) and (3, 3).
        if (writer.addFile(root, paths.at(i)) && progress)
            progress(i + 1, total);
    }
    QSqlQuery meta(db);
    (void)meta.prepare(QStringLiteral("INSERT INTO meta(key, value) VALUES(?, ?)"));
    // Keys and values alternate, hence the step of 2 below. The root is cleaned exactly as
    // isStale() cleans its folder, or the two would never compare equal. stats() accepts schema 2
    // alone, so a new number must be changed there too.
    const QStringList rows{QStringLiteral("root"), QDir::cleanPath(QDir::fromNativeSeparators(root)),
                           QStringLiteral("updated"), zclock::now().toString(Qt::ISODate),
                           QStringLiteral("schema"), QStringLiteral("2")};
    for (int i = 0; i < rows.size(); i += 2) {
        meta.bindValue(0, rows.at(i));
        meta.bindValue(1, rows.at(i + 1));
        (void)meta.exec();
    }
    if (db.commit())
        return true;
    if (error)
        *error = db.lastError().text();
    return false;
}

} // namespace

bool BaseIndex::build(const QString &root, const QString &dbPath,
                      const std::function<void(int, int)> &progress, QString *error)
{
    // A fresh name keeps this connection apart from the reading ones and from other builds;
    // addDatabase() with a name in use would replace that connection.
    const QString name = QStringLiteral("zmo-base-build-") + QUuid::createUuid().toString(QUuid::Id128);
    // Clears what an interrupted build may have left, since CREATE TABLE fails on existing tables.
    QFile::remove(dbPath);
    bool ok = false;
    {
        // The handle lives in an inner block because removeDatabase() needs it gone; otherwise Qt
        // warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = createSchema(db, error) && writeAll(db, root, progress, error);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(dbPath);
    return ok;
}

} // namespace base
