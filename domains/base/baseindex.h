#pragma once
#include "domains/base/library.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace base {

struct IndexStats
{
    bool ok = false;
    QString root;
    int files = 0;
    int variants = 0;
    int records = 0;
    int images = 0;
    qint64 chars = 0;
    QString updated;
    QString error;
};

// (file path, theme title)
using ThemeEntry = QPair<QString, QString>;

// One search result: the record, its bm25 value (lower is better), one
// cleaned line around the first query word, the headings above that line
// (outermost first) and the line's number in the file (0 without snippet).
struct Hit : Record
{
    double score = 0;
    QString snippet;
    QStringList path;
    int snippetLine = 0;
};

// One SQLite full-text index of a technical-solutions library. Every thread
// reads it through its own read-only connection; a rebuild writes a new file
// beside the index and renames it over the old one.
class BaseIndex : public QObject
{
    Q_OBJECT
public:
    explicit BaseIndex(const QString &dbPath, QObject *parent = nullptr);
    ~BaseIndex() override;

    // The attached-folder library's index, not owned; null when there is none.
    BaseIndex *library = nullptr;

    QString dbPath() const { return m_dbPath; }
    bool isBuilding() const { return m_building; }
    QString lastError() const { return m_lastError; }

    // Connections.
    QString connName() const;
    [[nodiscard]] bool openDb(QString *error = nullptr) const;
    void closeDb() const;
    void releaseThreadConnection() const;

    // Library files under the stored root.
    QString readFile(const QString &path) const;
    QStringList fileLines(const QString &path) const;
    void clearLines() const;

    [[nodiscard]] static bool build(const QString &root, const QString &dbPath,
                                    const std::function<void(int, int)> &progress,
                                    QString *error = nullptr);

    // Rebuild, statistics and staleness.
    [[nodiscard]] bool rebuildNow(const QString &folder, QString *error = nullptr);
    void rebuild(const QString &folder);
    IndexStats stats() const;
    bool isStale(const QString &folder) const;

    // Whether the thread's scope lets a library file (relative to the
    // library root) be seen.
    static bool libraryAllowed(const QString &path);

    // Records, themes, listings and texts. The forms ending in Own work on
    // this index alone; the others route "@папка/" paths and ids from
    // 10 000 000 to the library index and honour the thread's scope.
    std::optional<Record> recordOwn(qint64 id) const;
    std::optional<Record> record(qint64 id) const;
    qint64 variantIdOwn(const QString &file, int number) const;
    qint64 variantId(const QString &file, int number) const;
    QList<ThemeEntry> themesOwn() const;
    QList<ThemeEntry> themes() const;
    QList<Record> listFileOwn(const QString &name, QString *foundFile = nullptr,
                              QString *error = nullptr) const;
    QList<Record> listFile(const QString &name, QString *foundFile = nullptr,
                           QString *error = nullptr) const;
    QString textOwn(const Record &record, const QString &section = {},
                    QString *error = nullptr) const;
    QString text(const Record &record, const QString &section = {},
                 QString *error = nullptr) const;
    QString root() const;
    QString rootOf(const Record &record) const;
    bool ready() const;
    static QString relFile(const Record &record);
    static bool isLibraryFile(const QString &path);

    // Full-text search: variants first, with snippets and heading paths.
    // searchOwn sets the error only when it fails; search, over two indexes,
    // sets it whenever the result is empty (empty when nothing failed).
    // themeFiles, when given, restrict the hits to those files (and, in the
    // library, to files of the same families).
    QList<Hit> searchOwn(const QString &query, const QString &kind, int limit,
                         QString *error = nullptr, const QStringList &themeFiles = {}) const;
    QList<Hit> search(const QString &query, const QString &kind, int limit,
                      QString *error = nullptr, const QStringList &themeFiles = {}) const;
    // Median size of the variants of the given files; 0 without any.
    int medianCharsOwn(const QStringList &themeFiles) const;
    int medianChars(const QStringList &themeFiles) const;

signals:
    void progress(int done, int total);
    void finished(bool ok, const QString &message);

private:
    // Whether the index holds any variant; read once per opening.
    bool hasVariants() const;
    void endRebuild(const QString &result, const QString &newPath);
    [[nodiscard]] bool swapIn(const QString &newPath);

    QString m_dbPath;
    QString m_connBase;
    bool m_building = false;

    mutable QMutex m_linesMutex;
    mutable QHash<QString, QStringList> m_lines;
    mutable QStringList m_linesOrder;
    mutable qint64 m_linesChars = 0;

    mutable QMutex m_connMutex;
    mutable QHash<QString, int> m_connections;
    mutable int m_generation = 0;
    mutable QString m_cachedRoot;
    mutable int m_variantsGeneration = -1;
    mutable bool m_hasVariants = true;

    QString m_lastError;
};

// The library's Markdown files relative to root, sorted; hidden parts,
// the scratch folder and linked files are left out.
QStringList markdownFiles(const QString &root);

} // namespace base
