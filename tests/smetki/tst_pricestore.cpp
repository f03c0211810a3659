// The price store of a folder over real files in temporary folders: the
// refresh on its thread, the cache, fixes and column mappings.
#include "core/clock.h"
#include "domains/smetki/pricestore.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using smetki::Kind;
using smetki::Override;
using smetki::Parsed;
using smetki::Store;

namespace storetest {

// A reader that counts what it reads and can hold the refresh after a
// given number of files.
struct Reads
{
    // The reader appends from the thread of the refresh while the test asks through taken() and
    // clear(), so both lists are guarded. holdAfter and fake are outside the lock: set them before
    // the refresh starts.
    QMutex mutex;
    QStringList paths;
    QList<bool> mapped; // whether each read had column mappings
    // Compared with the number of reads since the last clear(), so 3 holds the third file after it
    // is read but before its result is handed back. The count is at least 1 by then, so -1 holds
    // nothing.
    int holdAfter = -1; // files read before the hold
    bool fake = false;  // a small record without opening the file
    // Released by the reader when it comes to the hold; a test that acquires it knows the refresh
    // is halfway.
    QSemaphore reached;
    // The held reader waits here without a time limit, so a test that sets holdAfter has to
    // release it, or the thread never ends.
    QSemaphore gate;

    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return paths;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        paths.clear();
        mapped.clear();
    }
};

// The returned function owns a share of the counters, so they stay alive as long as a store can
// still call it. Each call parses first, then counts, then holds if its turn has come.
Store::Reader reader(const std::shared_ptr<Reads> &reads)
{
    return [reads](const QString &folder, const QString &path, const QHash<QString, tp::KssColumns> &columns) {
        Parsed p;
        if (reads->fake) {
            p.path = path;
            p.error = QStringLiteral("няма ред с наименование и цена");
        } else {
            p = smetki::parseFile(folder, path, columns);
        }
        int n = 0;
        {
            // The lock ends with this block, before the hold below. Kept across gate.acquire(), it
            // would block a test calling taken() or clear() while the reader waits.
            QMutexLocker lock(&reads->mutex);
            reads->paths.append(path);
            reads->mapped.append(!columns.isEmpty());
            n = int(reads->paths.size());
        }
        // Equality rather than "at least": reads after the held one pass straight through until
        // clear() restarts the count.
        if (n == reads->holdAfter) {
            reads->reached.release();
            reads->gate.acquire();
        }
        return p;
    };
}

// The priced files and the cache lie in separate temporary folders. Stores from store() share one
// cache folder and one set of counters, so a second store finds what the first one saved. Declare
// the bed before its stores, so the folders outlive them.
struct StoreBed
{
    QTemporaryDir dir;
    QTemporaryDir cache;
    std::shared_ptr<Reads> reads = std::make_shared<Reads>();

    // A subfolder that does not exist until write() makes it; tests without files create it
    // themselves. Its own name matters, as it becomes the first part of the paths in the library.
    QString folder() const { return dir.path() + QStringLiteral("/Сметки"); }
    // Replaces the content if the file exists, which is how tests change a file between refreshes.
    // Failure aborts the run, because QVERIFY cannot be used in a function that returns a value.
    QString write(const QString &rel, const QByteArray &bytes) const
    {
        const QString path = folder() + u'/' + rel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // One header and one row, so each file yields a single entry and the entry count of a library
    // equals its file count. The price is text, to allow a decimal comma.
    QString csv(const QString &rel, const char *name, const char *price) const
    {
        return write(rel, QByteArray("Наименование;Мярка;Количество;Ед. цена\n") + name + ";м2;20;" + price + "\n");
    }
    std::unique_ptr<Store> store() const { return std::make_unique<Store>(cache.path(), nullptr, reader(reads)); }
};

// Looks at reading() alone, so it cannot tell a completed refresh from one that never began. Tests
// that need the difference check ready() or the finished signal.
bool settle(Store &store)
{
    return testmain::waitFor([&] { return !store.reading(); });
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns each file into path, time and entry count joined by bars, so two states compare with one
// QCOMPARE. Prices are not included; a test that cares about them compares the library as well.
QStringList pathsOf(const QList<Parsed> &files)
{
    QStringList out;
    for (const Parsed &p : files)
        out.append(p.path + u'|' + QString::number(p.mtime) + u'|' + QString::number(p.entries.size()));
    return out;
}

// Replaces the cache of a store whose folder is set already, since the path follows from the
// folder. Call it after settle(): a refresh still running could write its own cache over this one.
// A failed QVERIFY here leaves only the helper, not the calling test.
void writeCache(const Store &store, const QJsonObject &o)
{
    QDir().mkpath(QFileInfo(store.cachePath()).path());
    QFile f(store.cachePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace storetest

using namespace storetest;

class TestPriceStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<zclock::Override> m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        // Held in a member because the fixed time has to last through all the tests; a local
        // object would end with this function.
        m_clock = std::make_unique<zclock::Override>([] { return QDateTime(QDate(2026, 6, 1), QTime(12, 0)); });
    }
    void cleanupTestCase() { m_clock.reset(); }

    // Twelve files: progress after 1, 6, 11 and 12; the cache then spares
    // every file but the one whose time moved by a millisecond.
    void refreshAndCache()
    {
        StoreBed bed;
        // Even numbers go to "А 2024" and odd ones to "б 2024", six files each, so number 5 is "б
        // 2024/Оферта 05.csv", the file touched further down.
        for (int i = 0; i < 12; ++i)
            bed.csv(QStringLiteral("%1 2024/Оферта %2.csv").arg(i % 2 ? "б" : "А").arg(i, 2, 10, QLatin1Char('0')),
                    "Мазилка", "19,56");
        auto store = bed.store();
        QList<int> seen;
        // Notes a count only while reading, above zero and different from the last one, so
        // repeated signals at the same count do not upset the list.
        connect(store.get(), &Store::changed, this, [&] {
            if (store->reading() && store->done() > 0 && (seen.isEmpty() || seen.last() != store->done()))
                seen.append(store->done());
        });
        QSignalSpy finished(store.get(), &Store::finished);
        store->setFolder(bed.folder());
        QVERIFY(store->reading());
        QVERIFY(!store->ready());
        QVERIFY(settle(*store));
        // Progress is told at the first file, then every fifth (1 + 5 = 6, 6 + 5 = 11), and at the
        // last one although only a single file came after 11.
        QCOMPARE(seen, (QList<int>{1, 6, 11, 12}));
        QCOMPARE(store->total(), 12);
        QCOMPARE(finished.size(), 1);
        QVERIFY(store->ready());
        QCOMPARE(store->files().size(), 12);
        QVERIFY(store->files().first().path.startsWith(u"А 2024/"));
        QCOMPARE(store->library()->entries.size(), 12);
        // Paths in files() are relative to the folder, while the library puts the folder's name in
        // front.
        QCOMPARE(store->library()->files.first().path.section(u'/', 0, 0), QStringLiteral("Сметки"));
        // 19,56 / 1,95583 = 10,0009, which has to be rounded to cents to equal 10,00.
        QCOMPARE(store->library()->entries.first().priceEur, 10.0); // dated 2024 by its folder: leva
        QVERIFY(QFile::exists(store->cachePath()));
        QCOMPARE(bed.reads->taken().size(), 12);

        bed.reads->clear();
        auto again = bed.store();
        // The trailing slash must not lead to another cache file, or the next line would find no
        // files.
        again->setFolder(bed.folder() + u'/');
        QCOMPARE(again->files().size(), 12); // the cache, published before the refresh ends
        QVERIFY(!again->ready());
        QVERIFY(settle(*again));
        QVERIFY(bed.reads->taken().isEmpty());

        const QString moved = bed.folder() + QStringLiteral("/б 2024/Оферта 05.csv");
        QFile f(moved);
        // ReadWrite keeps the content, where WriteOnly would truncate it and change the size too.
        // This way the time alone differs, by one millisecond, and that must be enough for a new
        // read.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addMSecs(1),
                              QFileDevice::FileModificationTime));
        f.close();
        again->refresh();
        QVERIFY(settle(*again));
        QCOMPARE(bed.reads->taken(), QStringList{QStringLiteral("б 2024/Оферта 05.csv")});
    }

    void sameFolder()
    {
        StoreBed bed;
        bed.csv(QStringLiteral("a.csv"), "Мазилка", "10");
        Store a(bed.cache.path());
        Store b(bed.cache.path());
        a.setFolder(bed.folder() + QStringLiteral("//"));
        b.setFolder(bed.folder());
        QCOMPARE(a.cachePath(), b.cachePath());
        QCOMPARE(a.folder(), bed.folder());
        QVERIFY(settle(a) && settle(b));
        // Giving the same folder in another spelling must do nothing at all: no new generation, no
        // signal, no second refresh.
        const int generation = a.generation();
        QSignalSpy changed(&a, &Store::changed);
        a.setFolder(bed.folder() + u'/');
        QCOMPARE(a.generation(), generation);
        QCOMPARE(changed.size(), 0);

        // No folder: emptied, no cache read or written.
        QSignalSpy finished(&a, &Store::finished);
        // Nothing is awaited between this call and the checks, so both signals have to be sent
        // inside setFolder(). The spy on finished was made after the first refresh and counts only
        // this one.
        a.setFolder(QString());
        QVERIFY(a.files().isEmpty() && a.library()->files.isEmpty());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(finished.size(), 1);
    }

    void missingFolder()
    {
        StoreBed bed;
        Store store(bed.cache.path());
        QSignalSpy finished(&store, &Store::finished);
        // The refresh ends inside the call: finished has been sent by the time it returns, while
        // ready() stays false because nothing was read.
        store.setFolder(bed.dir.path() + QStringLiteral("/няма"));
        QVERIFY(!store.reading() && !store.ready());
        QCOMPARE(finished.size(), 1);
        QVERIFY(!QFile::exists(store.cachePath()));
    }

    // A cache of the first version keeps its fixes and columns; every file
    // is read again.
    void oldCache()
    {
        StoreBed bed;
        bed.csv(QStringLiteral("a.csv"), "Мазилка", "10");
        bed.csv(QStringLiteral("b.csv"), "Шпакловка", "12");
        auto store = bed.store();
        const QString folder = bed.folder();
        // Size and time are those of the real a.csv, so the old version is the only reason left to
        // read it again. With made-up values the test would pass even if the version were ignored.
        QJsonObject files{{QStringLiteral("path"), QStringLiteral("a.csv")},
                          {QStringLiteral("size"), double(QFileInfo(folder + QStringLiteral("/a.csv")).size())},
                          {QStringLiteral("mtime"),
                           double(QFileInfo(folder + QStringLiteral("/a.csv")).lastModified().toMSecsSinceEpoch())}};
        // The fix for "../x.csv" points out of the folder and must be dropped while the one for
        // a.csv stays. In the eight numbers of the mapping the single 0 is in fourth place, and it
        // is what the check on name looks for.
        const QJsonObject cache{
            {QStringLiteral("version"), 1},
            {QStringLiteral("folder"), folder},
            {QStringLiteral("fixes"),
             QJsonObject{{QStringLiteral("a.csv"), QJsonObject{{QStringLiteral("currency"), QStringLiteral("EUR")}}},
                         {QStringLiteral("../x.csv"), QJsonObject{{QStringLiteral("vat"), 1}}}}},
            {QStringLiteral("columns"),
             QJsonObject{{QStringLiteral("b.csv"), QJsonObject{{QStringLiteral("b"), QJsonArray{1, -1, -1, 0, 1, 2, 3, -1}}}}}},
            {QStringLiteral("files"), QJsonArray{files}}};
        {
            // The cache path depends on the folder only.
            Store at(bed.cache.path());
            at.setFolder(folder);
            // Let this store finish first: its refresh saves a cache of its own, which would
            // otherwise replace the prepared one.
            QVERIFY(settle(at));
            writeCache(at, cache);
        }
        bed.reads->clear();
        store->setFolder(folder);
        // Checked before the refresh ends: the old file records are not shown even for a moment,
        // but fixes and columns are there at once.
        QVERIFY(store->files().isEmpty());
        QCOMPARE(store->fixes().keys(), QStringList{QStringLiteral("a.csv")});
        QCOMPARE(store->fixes().value(QStringLiteral("a.csv")).currency, QStringLiteral("EUR"));
        // The cached fix has no "vat" key, and a missing one reads as -1, not as 0.
        QCOMPARE(store->fixes().value(QStringLiteral("a.csv")).vat, -1);
        QCOMPARE(store->columns().value(QStringLiteral("b.csv")).value(QStringLiteral("b")).name, 0);
        QVERIFY(settle(*store));
        QStringList read = bed.reads->taken();
        read.sort();
        QCOMPARE(read, (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv")}));
        QCOMPARE(store->library()->entries.first().priceEur, 10.0); // the fix: euros
    }

    // Cached lines: kinds clamped, flags split, a path out of the folder dropped.
    void cachedLines()
    {
        StoreBed bed;
        // The folder exists but stays empty, so whatever the store shows first comes from the
        // cache, and the refresh then has nothing to keep.
        QDir().mkpath(bed.folder());
        // Kinds -2 and 7 are out of range and come out as Smr and Labour. The flags 6 are 2 + 4,
        // the two bits for a known currency and for VAT, with the euro bit not set. The first line
        // has no "q" and the second has "q" of 0: presence decides hasQty, not the value.
        QJsonObject fileA{{QStringLiteral("path"), QStringLiteral("a.csv")},
                          {QStringLiteral("date"), QStringLiteral("2024-03-01")},
                          {QStringLiteral("entries"),
                           QJsonArray{QJsonObject{{QStringLiteral("k"), -2}, {QStringLiteral("n"), QStringLiteral("Мазилка")},
                                                  {QStringLiteral("u"), QStringLiteral("м2")}, {QStringLiteral("r"), 24},
                                                  {QStringLiteral("f"), 6}},
                                      QJsonObject{{QStringLiteral("k"), 7}, {QStringLiteral("n"), QStringLiteral("Общ работник")},
                                                  {QStringLiteral("u"), QStringLiteral("ч.ч.")}, {QStringLiteral("r"), 10},
                                                  {QStringLiteral("q"), 0}}}}};
        QJsonObject outside{{QStringLiteral("path"), QStringLiteral("../../etc/passwd.csv")}};
        Store store(bed.cache.path(), nullptr, reader(bed.reads));
        {
            Store at(bed.cache.path());
            at.setFolder(bed.folder());
            QVERIFY(settle(at));
            writeCache(at, QJsonObject{{QStringLiteral("version"), 2},
                                       {QStringLiteral("folder"), bed.folder()},
                                       {QStringLiteral("files"), QJsonArray{fileA, outside}}});
        }
        store.setFolder(bed.folder());
        QCOMPARE(store.files().size(), 1);
        // Use this reference only before settle() below, since the refresh replaces the files it
        // points into.
        const QList<smetki::Entry> &lines = store.files().first().entries;
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).kind, Kind::Smr);
        QVERIFY(lines.at(0).currencyKnown && lines.at(0).withVat && !lines.at(0).eur);
        QVERIFY(!lines.at(0).hasQty);
        QCOMPARE(lines.at(1).kind, Kind::Labour);
        QVERIFY(lines.at(1).hasQty);
        QCOMPARE(store.files().first().date, QDate(2024, 3, 1));
        QCOMPARE(store.library()->files.first().path, QStringLiteral("Сметки/a.csv"));
        // 24 / 1,2 = 20 leva without VAT, and 20 / 1,95583 = 10,2258, rounded to 10,23.
        QCOMPARE(store.library()->entries.first().priceEur, 10.23); // 24 leva with VAT
        QVERIFY(settle(store));
        QVERIFY(store.files().isEmpty()); // the folder holds no such file
    }

    // A cache written for another folder (a shared file name) is ignored whole.
    void foreignCache()
    {
        StoreBed bed;
        bed.csv(QStringLiteral("a.csv"), "Мазилка", "10");
        Store store(bed.cache.path(), nullptr, reader(bed.reads));
        {
            Store at(bed.cache.path());
            at.setFolder(bed.folder());
            QVERIFY(settle(at));
            // The cache lies at the path of this folder but names another one inside. Had its fix
            // been taken over, a.csv would be excluded and the library would not have its one
            // entry at the end.
            writeCache(at, QJsonObject{{QStringLiteral("version"), 2},
                                       {QStringLiteral("folder"), bed.folder() + QStringLiteral("/друга")},
                                       {QStringLiteral("fixes"),
                                        QJsonObject{{QStringLiteral("a.csv"),
                                                     QJsonObject{{QStringLiteral("excluded"), true}}}}},
                                       {QStringLiteral("files"),
                                        QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("a.csv")}}}}});
        }
        store.setFolder(bed.folder());
        QVERIFY(store.files().isEmpty() && store.fixes().isEmpty());
        QVERIFY(settle(store));
        QCOMPARE(bed.reads->taken(), QStringList{QStringLiteral("a.csv")});
        QCOMPARE(store.library()->entries.size(), 1);
    }

    // Abandoned after its third file: files, library and cache stay as they were.
    void stopKeepsAll()
    {
        StoreBed bed;
        for (int i = 0; i < 6; ++i)
            bed.csv(QStringLiteral("f%1.csv").arg(i), "Мазилка", "10");
        auto store = bed.store();
        store->setFolder(bed.folder());
        QVERIFY(settle(*store));
        const QByteArray cache = bytesOf(store->cachePath());
        const auto library = store->library();
        const QStringList files = pathsOf(store->files());
        // The new name and price are longer than the old ones, so the size of every file changes
        // and the refresh has reason to read them all.
        for (int i = 0; i < 6; ++i)
            bed.csv(QStringLiteral("f%1.csv").arg(i), "Шпакловка", "12,50");
        bed.reads->clear();
        bed.reads->holdAfter = 3;
        store->refresh();
        QVERIFY(bed.reads->reached.tryAcquire(1, 60000));
        // Called while the reader is still held, so stop() must not wait for the thread: the gate
        // opens only two lines later. reading() has to be false at once.
        store->stop();
        QVERIFY(!store->reading());
        bed.reads->gate.release();
        QVERIFY(store->wait(60000));
        // Delivers whatever the thread queued before it ended, so a late result would show in the
        // checks below.
        QCoreApplication::processEvents();
        // After the gate opens no fourth file may be read.
        QCOMPARE(bed.reads->taken().size(), 3);
        // Compares pointers, so the very same library must still be published, not an equal one
        // built anew.
        QCOMPARE(store->library(), library);
        QCOMPARE(pathsOf(store->files()), files);
        QCOMPARE(bytesOf(store->cachePath()), cache);
    }

    // A mapping given while a refresh runs: that file is read with it when
    // the refresh completes.
    void remappedDuringRefresh()
    {
        StoreBed bed;
        bed.csv(QStringLiteral("a.csv"), "Мазилка", "10");
        bed.csv(QStringLiteral("b.csv"), "Шпакловка", "12");
        auto store = bed.store();
        store->setFolder(bed.folder());
        QVERIFY(settle(*store));
        // Only a.csv is changed, so the refresh has one file to read and is held on it; b.csv
        // would be kept from before.
        bed.csv(QStringLiteral("a.csv"), "Мазилка", "11");
        bed.reads->clear();
        bed.reads->holdAfter = 1;
        store->refresh();
        QVERIFY(bed.reads->reached.tryAcquire(1, 60000));
        const QHash<QString, tp::KssColumns> sheets{{QStringLiteral("b"), tp::KssColumns{1, -1, -1, 0, 1, 2, 3, -1}}};
        // The refresh is held until the gate opens further down, so setColumns() has to return
        // without waiting for it, and the mapping must show in columns() right away.
        QVERIFY(store->setColumns(QStringLiteral("b.csv"), sheets));
        QCOMPARE(store->columns().value(QStringLiteral("b.csv")), sheets);
        bed.reads->gate.release();
        QVERIFY(settle(*store));
        QCOMPARE(bed.reads->taken(),
                 (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("b.csv")}));
        // The refresh began when no mapping existed, so a read of b.csv with what it knew then
        // would show false here.
        QCOMPARE(bed.reads->mapped, (QList<bool>{false, true, true})); // the refresh kept b, then read it again
        // The list is sorted, so index 1 is b.csv.
        QCOMPARE(store->files().at(1).mapping, Store::mappingPrint(sheets));
        QVERIFY(!store->setColumns(QStringLiteral("c.csv"), sheets));
    }

    void fixes()
    {
        StoreBed bed;
        bed.csv(QStringLiteral("a 2024.csv"), "Мазилка", "23,47");
        auto store = bed.store();
        store->setFolder(bed.folder());
        QVERIFY(settle(*store));
        QString error;
        QVERIFY(!store->setOverride(QStringLiteral("b.csv"), Override{{}, 1, false}, &error));
        QCOMPARE(error, QStringLiteral("В папката няма файл „b.csv“."));
        const auto before = store->library();
        QSignalSpy changed(store.get(), &Store::changed);
        // The fix says that the price includes VAT. Before it 23,47 / 1,95583 = 12,00; with it
        // 23,47 / 1,2 / 1,95583 = 10,00.
        QVERIFY(store->setOverride(QStringLiteral("a 2024.csv"), Override{{}, 1, false}));
        QCOMPARE(changed.size(), 1);
        QVERIFY(store->library() != before);
        QCOMPARE(store->library()->entries.first().priceEur, 10.0);
        // A fix publishes a new library and leaves the old one untouched, so code still holding
        // the old pointer keeps consistent prices.
        QCOMPARE(before->entries.first().priceEur, 12.0);
        // The fix reaches the library's copy of the file only; files() keeps what was read, which
        // is what makes undoing a fix possible.
        QVERIFY(store->library()->files.first().vat == 1 && store->files().first().vat == -1);

        // 0 is a fix in its own right, unlike -1, which means that nothing is said about VAT. The
        // cache is read without waiting, so it has to be saved inside setOverride().
        QVERIFY(store->setOverride(QStringLiteral("a 2024.csv"), Override{{}, 0, false}));
        const QJsonObject cached = QJsonDocument::fromJson(bytesOf(store->cachePath())).object();
        QCOMPARE(cached.value(QStringLiteral("fixes")).toObject().value(QStringLiteral("a 2024.csv")).toObject(),
                 (QJsonObject{{QStringLiteral("currency"), QString()}, {QStringLiteral("vat"), 0},
                              {QStringLiteral("excluded"), false}}));
        // A default Override removes the entry for the file instead of storing an empty one.
        QVERIFY(store->setOverride(QStringLiteral("a 2024.csv"), Override{}));
        QVERIFY(store->fixes().isEmpty());
        QVERIFY(QJsonDocument::fromJson(bytesOf(store->cachePath())).object().value(QStringLiteral("fixes")).toObject().isEmpty());
    }

    // At most 5 000 files are listed, sorted without regard to case.
    void cap()
    {
        StoreBed bed;
        QDir().mkpath(bed.folder());
        // Runs to 5000 inclusive, which makes 5001 files, one over the limit. Odd numbers start
        // with "a" and even ones with "B": sorted by character code, every "B" would come before
        // every "a", so the first and last path show how the sort treats case.
        for (int i = 0; i <= 5000; ++i) {
            QFile f(bed.folder() + QStringLiteral("/%1%2.csv").arg(i % 2 ? "a" : "B").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        bed.reads->fake = true;
        auto store = bed.store();
        store->setFolder(bed.folder());
        QVERIFY(settle(*store));
        QCOMPARE(store->files().size(), 5000);
        // The total for the progress is taken after the cut, so it can be reached.
        QCOMPARE(store->total(), 5000);
        QVERIFY(store->files().at(0).path.startsWith(u'a'));
        QVERIFY(store->files().last().path.startsWith(u'B'));
    }

    // A FIFO, a link out of the folder, hidden files and an Office lock
    // file are never opened, and the refresh ends.
    void specialFiles()
    {
        StoreBed bed;
        bed.csv(QStringLiteral("real.csv"), "Мазилка", "10");
        // Opening a FIFO for reading blocks until somebody writes to it, so one attempt would hang
        // the refresh. The name ends in .csv, so the extension alone does not keep it out.
        QVERIFY(::mkfifo(QFile::encodeName(bed.folder() + QStringLiteral("/x.csv")).constData(), 0600) == 0);
        const QString outside = bed.dir.path() + QStringLiteral("/out.csv");
        QFile o(outside);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.close();
        // The target is an ordinary file that could be opened; it is left out because it lies
        // outside the folder.
        QVERIFY(QFile::link(outside, bed.folder() + QStringLiteral("/link.csv")));
        bed.csv(QStringLiteral(".hidden.csv"), "Мазилка", "10");
        bed.csv(QStringLiteral("~$a.xlsx"), "Мазилка", "10");
        auto store = bed.store();
        store->setFolder(bed.folder());
        QVERIFY(settle(*store));
        QCOMPARE(bed.reads->taken(), QStringList{QStringLiteral("real.csv")});
        QCOMPARE(store->files().size(), 1);
    }
};

ZMO_TEST(TestPriceStore)
#include "tst_pricestore.moc"
