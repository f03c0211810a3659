// Benchmark of the folder text cache and the content search over 1 000
// generated text documents of about 50 KB. Figures, each against the
// simplest honest way of doing the same work in the same run:
// - cold extraction per document (reader, fold-free agent text, compressed
//   store) against reading and decoding the file;
// - a warm hit per document against the cold extraction;
// - the cache's size on disk against the documents' size;
// - searchText with 1, 3 and 12 terms over the warm cache against reading
//   every file and counting each term with a case-insensitive indexOf;
// - the share of the 1-term search spent folding the texts;
// - the growth of the peak resident memory during the 12-term search
//   against the baseline's, and the process's peak against its peak once
//   the documents were generated.
// Times are medians of several runs; one line per figure:
// name value unit baseline ratio.
#include "bench/benchstats.h"
#include "folders/delo.h"
#include "folders/files.h"
#include "folders/passages.h"
#include "folders/textcache.h"
#include "folders/textsearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kDocuments = 1000;
constexpr int kDocumentBytes = 50 * 1024;

const char *const kWords[] = {
    "бетон", "кофраж", "арматура", "гаранция", "срок", "изпълнение", "покрив", "изолация",
    "хидроизолация", "мазилка", "зидария", "стомана", "кран", "изкоп", "насип", "тръба",
    "канализация", "водопровод", "количество", "единична", "цена", "обект", "възложител",
    "изпълнител", "оферта", "договор", "подизпълнител", "м3", "м2", "бр.", "C25/30", "B500B",
    "фундамент", "плоча", "колона", "греда", "стълбище", "дограма", "боя", "шпакловка"};

// A document of running text in lines, about kDocumentBytes of UTF-8.
QByteArray makeDocument(QRandomGenerator &rng)
{
    QByteArray out;
    out.reserve(kDocumentBytes + 128);
    int inLine = 0;
    while (out.size() < kDocumentBytes) {
        out += kWords[rng.bounded(int(std::size(kWords)))];
        out += ++inLine % 12 == 0 ? '\n' : ' ';
    }
    return out;
}

void line(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.3f %s %.3f %.2f\n", name, value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

qint64 folderBytes(const QString &dir)
{
    qint64 n = 0;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        n += fi.size();
    return n;
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The baseline of extraction: read and decode every file.
double bareReadMs(const delo::Walk &w)
{
    QElapsedTimer t;
    t.start();
    qint64 units = 0;
    for (const delo::Entry &e : w.entries) {
        QFile f(e.absPath);
        if (f.open(QIODevice::ReadOnly))
            units += QString::fromUtf8(f.readAll()).size();
    }
    return units > 0 ? msSince(t) : 0;
}

// The baseline of the search: read every file and count each term.
double bareSearchMs(const delo::Walk &w, const QStringList &terms)
{
    QElapsedTimer t;
    t.start();
    qint64 hits = 0;
    for (const delo::Entry &e : w.entries) {
        QFile f(e.absPath);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString &term : terms) {
            for (qsizetype i = text.indexOf(term, 0, Qt::CaseInsensitive); i >= 0;
                 i = text.indexOf(term, i + term.size(), Qt::CaseInsensitive))
                ++hits;
        }
    }
    return hits >= 0 ? msSince(t) : 0;
}

// Time spent folding the warm texts as the search does.
double foldMs(const delo::Walk &w, delo::TextCache *cache)
{
    QList<QStringList> parts;
    for (const delo::Entry &e : w.entries)
        parts.append(folders::textParts(cache->get(e).text));
    QElapsedTimer t;
    t.start();
    qsizetype n = 0;
    for (const QStringList &p : parts)
        n += delo::foldParts(p).size();
    return n > 0 ? msSince(t) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Оферти");
    QDir().mkpath(root);
    QRandomGenerator rng(42);
    for (int i = 0; i < kDocuments; ++i) {
        QFile f(QStringLiteral("%1/документ %2.txt").arg(root).arg(i, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(makeDocument(rng)) < 0)
            return 1;
    }
    const QList<folders::Folder> list{{QStringLiteral("0123456789"), root, QString(), QStringLiteral("Оферти")}};
    QString error;
    const delo::Walk walk = delo::walk(list, delo::Filter(), &error);
    if (!error.isEmpty() || walk.entries.size() != kDocuments)
        return 1;

    const double startPeak = bench::peakMb();
    QList<double> cold, warm, bare;
    qint64 cacheBytes = 0;
    const QString cacheDir = tmp.path() + QStringLiteral("/papki-tekst");
    for (int r = 0; r < reps; ++r) {
        QDir(cacheDir).removeRecursively();
        delo::TextCache cache(cacheDir);
        QElapsedTimer t;
        t.start();
        for (const delo::Entry &e : walk.entries)
            (void)cache.get(e);
        cold << msSince(t) / kDocuments;
        t.restart();
        for (const delo::Entry &e : walk.entries)
            (void)cache.get(e);
        warm << msSince(t) / kDocuments;
        bare << bareReadMs(walk) / kDocuments;
        cacheBytes = folderBytes(cacheDir);
    }
    qint64 sourceBytes = 0;
    for (const delo::Entry &e : walk.entries)
        sourceBytes += e.size;

    delo::TextCache cache(cacheDir);
    const QStringList queries{
        QStringLiteral("бетон"), QStringLiteral("кофраж гаранци срок"),
        QStringLiteral("бетон кофраж арматура гаранци срок изпълнение покрив изолация мазилка "
                       "зидария стомана кран")};
    std::printf("# %d documents of %d KB, %d runs; baselines: read and decode the file, read and "
                "count with indexOf\n", kDocuments, kDocumentBytes / 1024, reps);
    line("cold_extract_per_document_vs_read", bench::median(cold), "ms", bench::median(bare));
    line("warm_hit_per_document_vs_cold", bench::median(warm), "ms", bench::median(cold));
    line("cache_size_vs_documents", double(cacheBytes) / 1048576.0, "MB", double(sourceBytes) / 1048576.0);
    double searchOneMs = 0;
    for (const QString &q : queries) {
        const QStringList terms = delo::queryTerms(q);
        QList<double> ms, baseMs;
        double peak = 0, basePeak = 0;
        for (int r = 0; r < reps; ++r) {
            double before = bench::resetPeak();
            QElapsedTimer t;
            t.start();
            const QString report = delo::searchText(walk, &cache, delo::SearchOptions{q}, &error);
            ms << msSince(t);
            peak = std::max(peak, bench::peakMb() - before);
            before = bench::resetPeak();
            baseMs << bareSearchMs(walk, terms);
            basePeak = std::max(basePeak, bench::peakMb() - before);
            if (report.isEmpty())
                return 1;
        }
        const QByteArray name = QStringLiteral("search_%1_terms_vs_indexof").arg(terms.size()).toLatin1();
        line(name.constData(), bench::median(ms), "ms", bench::median(baseMs));
        if (terms.size() == 1)
            searchOneMs = bench::median(ms);
        if (terms.size() == 12)
            line("peak_memory_growth_search_12_terms", peak, "MB", basePeak);
    }
    QList<double> folds;
    for (int r = 0; r < reps; ++r)
        folds << foldMs(walk, &cache);
    line("fold_share_of_1_term_search", bench::median(folds), "ms", searchOneMs);
    line("peak_memory_process_vs_after_generating", bench::peakMb(), "MB", startPeak);
    return 0;
}
