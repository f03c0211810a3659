// Benchmark of the technical-solutions index build over a generated library
// of 100 000 sections (1 000 files of 100 sections). Baseline, measured in
// the same run: the same section texts inserted into a bare FTS5 table in
// one transaction. Then the search: p50 and p95 of 2–3-word queries through
// BaseIndex::search (top 20) against the bare bm25 statement on the same
// index. Prints one line per figure: name value unit baseline ratio; build
// times are medians of three runs.
#include "bench/benchstats.h"
#include "domains/base/baseindex.h"
#include "domains/base/terms.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// With kSections this gives 1000 * 100 = 100 000 sections, and both builds loop over the same two
// bounds, so they index the same amount of text.
constexpr int kFiles = 1000;
constexpr int kSections = 100;

// Both makeLibrary and rawFts take their text from here, which keeps the two builds comparable.
// The last number differs in every section: f = 2, s = 5 gives "Раздел 6 от тема 3" and building
// number 205.
QString sectionText(int f, int s)
{
    return QStringLiteral("## Раздел %1 от тема %2\nПолагане на хидроизолация по покрива на "
                          "сграда номер %3, ремонт на улица и тротоари, подмяна на дограма.\n\n")
        .arg(s + 1)
        .arg(f + 1)
        .arg(f * kSections + s);
}

bool makeLibrary(const QString &root)
{
    if (!QDir().mkpath(root + QStringLiteral("/reference")))
        return false;
    for (int f = 0; f < kFiles; ++f) {
        QString text = QStringLiteral("# Тема %1\n\n").arg(f + 1);
        for (int s = 0; s < kSections; ++s)
            text += sectionText(f, s);
        QFile file(QStringLiteral("%1/reference/tema-%2.md").arg(root).arg(f));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return false;
    }
    return true;
}

// Returns seconds. The old file is removed before the timer starts, so each run fills an empty
// database and the deletion is not counted; opening, committing and closing are.
double rawFts(const QString &path)
{
    QFile::remove(path);
    QElapsedTimer t;
    t.start();
    {
        // The inner block destroys db and q before removeDatabase is called, because Qt requires
        // that no handle to a connection is left when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // content='' keeps only the full-text index and not the section texts, so the size of this
        // file is that of a bare index.
        q.exec(QStringLiteral("CREATE VIRTUAL TABLE fts USING fts5(body, content='', "
                              "tokenize='unicode61 remove_diacritics 2')"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO fts(rowid, body) VALUES(?, ?)"));
        for (int f = 0; f < kFiles; ++f) {
            for (int s = 0; s < kSections; ++s) {
                // Rowids run without gaps from 1 (f = 0, s = 0) to 100 000 (f = 999, s = 99).
                q.bindValue(0, f * kSections + s + 1);
                q.bindValue(1, sectionText(f, s));
                q.exec();
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return t.elapsed() / 1000.0;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty. With 60 samples p =
// 0.5 reads index 30 and p = 0.95 index 57; the min keeps p = 1 at the last element.
double percentile(QList<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size()))));
}

// The words come from sectionText, some in another form (покрив for покрива), so the queries aim
// at text repeated in every section and ranking has many candidates.
const char *const kQueries[] = {
    "хидроизолация покрив",    "ремонт улица",          "подмяна дограма",
    "тротоари сграда",         "полагане хидроизолация", "покрива сграда ремонт",
    "улица тротоари дограма",  "раздел тема",           "номер сграда",
    "подмяна хидроизолация покрив", "ремонт дограма",   "полагане тротоари",
};
// Counted rounds: 12 queries over 5 rounds give 60 samples for each side.
constexpr int kRounds = 5;

// The bare statement: all words, ranked by bm25 alone, top 20.
double rawOnce(QSqlQuery &q, const QString &text)
{
    QElapsedTimer t;
    t.start();
    q.bindValue(0, base::ftsQuery(base::queryTerms(text, 4), true));
    q.exec();
    // SQLite produces rows as they are stepped, so the empty loop is needed to time the fetching
    // of the whole result.
    while (q.next()) {
    }
    return t.nsecsElapsed() / 1e6;
}

double searchOnce(const base::BaseIndex &index, const QString &text)
{
    QElapsedTimer t;
    t.start();
    const QList<base::Hit> hits = index.search(text, {}, 20);
    // Read before the check for hits, so the message is not timed. A query without hits still
    // counts as a sample.
    const double ms = t.nsecsElapsed() / 1e6;
    if (hits.isEmpty())
        std::fprintf(stderr, "no hits for %s\n", qPrintable(text));
    return ms;
}

// Each query through the index and as the bare statement, one right after
// the other so that both meet the same load; the first round is not counted.
void reportSearch(const QString &dbPath)
{
    base::BaseIndex index(dbPath);
    QList<double> search, raw;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("q"));
        db.setDatabaseName(dbPath);
        // Connect options take effect only when set before open().
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        QSqlQuery q(db);
        // Must come before prepare(); it spares Qt from caching the rows already passed.
        q.setForwardOnly(true);
        // FTS5's bm25 is lower for better matches, so ascending order puts the best first. The
        // weights apply to the table's columns in order.
        q.prepare(QStringLiteral("SELECT rowid, bm25(fts, 6.0, 2.0, 1.0) AS score FROM fts "
                                 "WHERE fts MATCH ? ORDER BY score LIMIT 20"));
        for (int round = 0; round <= kRounds; ++round) {
            for (const char *text : kQueries) {
                const double r = rawOnce(q, QString::fromUtf8(text));
                const double s = searchOnce(index, QString::fromUtf8(text));
                if (round > 0) {
                    raw.append(r);
                    search.append(s);
                }
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("q"));
    for (const double p : {0.5, 0.95}) {
        const double s = percentile(search, p), r = percentile(raw, p);
        std::printf("base_search_p%d %.2f ms %.2f %.2f\n", int(p * 100), s, r, s / r);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString lib = dir.path() + QStringLiteral("/lib");
    if (!dir.isValid() || !makeLibrary(lib)) {
        std::fprintf(stderr, "cannot write the library\n");
        return 1;
    }
    QList<double> build, raw;
    const QString dbPath = dir.path() + QStringLiteral("/index.sqlite");
    const QString rawPath = dir.path() + QStringLiteral("/raw.sqlite");
    // The two builds alternate, so a change in the machine's load tends to touch both.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!base::BaseIndex::build(lib, dbPath, {}, &error)) {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(error));
            return 1;
        }
        build.append(t.elapsed() / 1000.0);
        raw.append(rawFts(rawPath));
    }
    const double b = bench::median(build), r = bench::median(raw);
    // Both sizes are of the files left by the last run, and the search below reads that same
    // index.
    const double size = QFileInfo(dbPath).size() / 1048576.0;
    const double rawSize = QFileInfo(rawPath).size() / 1048576.0;
    std::printf("base_build_100k_sections %.2f s %.2f %.2f\n", b, r, b / r);
    std::printf("base_index_size %.1f MiB %.1f %.2f\n", size, rawSize, size / rawSize);
    reportSearch(dbPath);
    return 0;
}
