// Benchmark of the folder walk and the inventory text over a generated tree
// of 50 000 files. Baselines, measured in the same run: find(1) listing the
// tree with sizes and times, and a bare QDirIterator loop that keeps path,
// size and time of every file (also the baseline of the peak memory, since a
// child's peak cannot be told apart from the forking parent's). Prints one
// line per figure: name value unit baseline ratio; times are medians of
// several runs, memory is the peak resident size of the process.
#include "bench/benchstats.h"
#include "folders/delo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

const char *const kSuffixes[] = {"pdf", "docx", "xlsx", "dwg", "jpg", "txt", "zip", "bin"};

// 50 folders, each with 10 subfolders of 100 files of a few bytes.
bool makeTree(const QString &root)
{
    int n = 0;
    for (int a = 0; a < 50; ++a) {
        for (int b = 0; b < 10; ++b) {
            const QString dir = QStringLiteral("%1/Обект %2/Папка %3").arg(root).arg(a).arg(b);
            if (!QDir().mkpath(dir))
                return false;
            for (int i = 0; i < 100; ++i, ++n) {
                QFile f(QStringLiteral("%1/файл %2.%3").arg(dir).arg(i).arg(QLatin1String(kSuffixes[n % 8])));
                if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(n % 97, 'x')) < 0)
                    return false;
            }
        }
    }
    return true;
}

struct Bare
{
    QString path;
    qint64 size;
    QDateTime modified;
};

// The simplest honest walk: every file below root with its size and time.
QList<Bare> bareWalk(const QString &root)
{
    QList<Bare> out;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        out.append(Bare{fi.filePath(), fi.size(), fi.lastModified()});
    }
    return out;
}

// The simplest tally of a walk: files per suffix.
int bareTally(const delo::Walk &w)
{
    QHash<QString, int> bySuffix;
    for (const delo::Entry &e : w.entries)
        ++bySuffix[QFileInfo(e.absPath).suffix()];
    return int(bySuffix.size());
}

double findMs(const QString &root, qsizetype *listed)
{
    QElapsedTimer t;
    t.start();
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"),
                                        QStringLiteral("-printf"), QStringLiteral("%s %T@ %p\\n")});
    find.waitForFinished(-1);
    *listed = find.readAllStandardOutput().count('\n');
    return t.nsecsElapsed() / 1e6;
}

void line(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.1f %s %.1f %.2f\n", name, value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Оферти");
    if (!tmp.isValid() || !makeTree(root)) {
        std::fprintf(stderr, "the tree could not be made\n");
        return 1;
    }
    const QList<folders::Folder> list{{QStringLiteral("0123456789"), root, QString(), QStringLiteral("Оферти")}};

    QList<double> walkMs, inventoryMs, find, bareMs, tallyMs;
    double walkPeak = 0, barePeak = 0;
    for (int r = 0; r < reps; ++r) {
        bench::resetPeak();
        QElapsedTimer t;
        t.start();
        const qsizetype bare = bareWalk(root).size();
        bareMs << t.nsecsElapsed() / 1e6;
        barePeak = std::max(barePeak, bench::peakMb());

        bench::resetPeak();
        t.restart();
        QString error;
        const delo::Walk w = delo::walk(list, delo::Filter(), &error);
        walkMs << t.nsecsElapsed() / 1e6;
        t.restart();
        const QString text = delo::inventoryText(w, delo::Filter(), 1, false, QDate::currentDate());
        inventoryMs << t.nsecsElapsed() / 1e6;
        walkPeak = std::max(walkPeak, bench::peakMb());
        t.restart();
        const int suffixes = bareTally(w);
        tallyMs << t.nsecsElapsed() / 1e6;

        qsizetype listed = 0;
        find << findMs(root, &listed);
        if (!error.isEmpty() || text.isEmpty() || w.capped || suffixes == 0
            || listed != w.entries.size() || bare != w.entries.size()) {
            std::fprintf(stderr, "the walks disagree\n");
            return 1;
        }
    }
    std::printf("# 50000 files, %d runs; baselines: find -type f -printf, a bare QDirIterator "
                "loop, a bare count by suffix\n", reps);
    line("walk_50000_files_vs_find", bench::median(walkMs), "ms", bench::median(find));
    line("walk_50000_files_vs_qdiriterator", bench::median(walkMs), "ms", bench::median(bareMs));
    line("walk_and_inventory_vs_find", bench::median(walkMs) + bench::median(inventoryMs), "ms", bench::median(find));
    line("inventory_text_50000_entries", bench::median(inventoryMs), "ms", bench::median(tallyMs));
    line("peak_memory_walk_and_inventory", walkPeak, "MB", barePeak);
    return 0;
}
