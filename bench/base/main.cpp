// Benchmark of the technical-solutions index build over a generated library
// of 100 000 sections (1 000 files of 100 sections). Baseline, measured in
// the same run: the same section texts inserted into a bare FTS5 table in
// one transaction. Prints one line per figure: name value unit baseline
// ratio; times are medians of three runs.
#include "bench/benchstats.h"
#include "domains/base/baseindex.h"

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

constexpr int kFiles = 1000;
constexpr int kSections = 100;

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

double rawFts(const QString &path)
{
    QFile::remove(path);
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        q.exec(QStringLiteral("CREATE VIRTUAL TABLE fts USING fts5(body, content='', "
                              "tokenize='unicode61 remove_diacritics 2')"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO fts(rowid, body) VALUES(?, ?)"));
        for (int f = 0; f < kFiles; ++f) {
            for (int s = 0; s < kSections; ++s) {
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
    const double size = QFileInfo(dbPath).size() / 1048576.0;
    const double rawSize = QFileInfo(rawPath).size() / 1048576.0;
    std::printf("base_build_100k_sections %.2f s %.2f %.2f\n", b, r, b / r);
    std::printf("base_index_size %.1f MiB %.1f %.2f\n", size, rawSize, size / rawSize);
    return 0;
}
