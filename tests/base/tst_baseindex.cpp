/*
 * Tests the index from the folder scan to the records it returns: building, ids, connections per
 * thread, the line cache, staleness, and reading proposals through the thread's scope. Most tests
 * write a fresh library into a temporary folder, build with rebuildNow() and compare with numbers
 * that follow from the fixture texts. Background builds are followed through the progress and
 * finished signals instead. Library access depends on a scope held per thread, so a test that sets
 * one must restore it before the next test runs.
 */
#include "domains/base/baseindex.h"
#include "domains/base/scope.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "baselibraryfixture.h"

using namespace base;

namespace {

// Runs work on one long-lived worker thread and waits for it.
class Worker
{
public:
    // The context object is moved to the new thread, so calls invoked on it run in that thread's
    // event loop.
    Worker()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    // wait() returns only after the event loop has ended, so quit() must come first. The thread
    // has then finished before the members are destroyed.
    ~Worker()
    {
        m_thread.quit();
        m_thread.wait();
    }
    // Blocks until the work is done, so lambdas may capture the caller's locals by reference.
    // Calling it from the worker thread itself would deadlock.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

// A library, a proposal library and their indexes in one temporary folder.
struct Fixture
{
    // Declared first because the paths below are built from it. It is also destroyed last, after
    // both indexes, so the folder is removed when they are gone.
    QTemporaryDir dir;
    QString library = dir.path() + QStringLiteral("/biblioteka");
    QString proposals = dir.path() + QStringLiteral("/predlozheniya");
    BaseIndex index{dir.path() + QStringLiteral("/data/baza/index.sqlite")};
    BaseIndex libraryIndex{dir.path() + QStringLiteral("/data/papka/index.sqlite")};

    Fixture()
    {
        basefixture::writeLibrary(library, dir.path() + QStringLiteral("/vunshno"));
        basefixture::writeProposalLibrary(proposals);
    }
    // The link is set before either build. When the own build fails, the proposal index is not
    // built.
    bool buildBoth()
    {
        index.library = &libraryIndex;
        return index.rebuildNow(library) && libraryIndex.rebuildNow(proposals);
    }
};

// Sets a thread scope for one test and restores the default.
struct ScopeGuard
{
    // The destructor sets the default scope, not the one that was in force before, so a guard
    // inside another would end the outer one's effect early.
    explicit ScopeGuard(const Scope &s) { setThreadScope(s); }
    ~ScopeGuard() { setThreadScope(Scope()); }
};

// Gives "file:line" strings, so that one comparison checks files, lines and order together.
QStringList filesOf(const QList<Record> &records)
{
    QStringList files;
    for (const Record &r : records)
        files.append(r.file + QLatin1Char(':') + QString::number(r.line));
    return files;
}

// Moves the modification time five seconds on, enough to show even where the file system stores
// whole seconds. The file has to be open for setFileTime(), and ReadWrite leaves its content as it
// was.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                          QFileDevice::FileModificationTime));
}

} // namespace

// Qt Test runs the private slots as tests, in order of declaration. A failed check returns from
// its slot, so cleanup that must happen belongs in destructors.
class TstBaseIndex : public QObject
{
    Q_OBJECT
private slots:
    void buildIndexesOnlyLibraryFiles()
    {
        Fixture fx;
        // The hidden folder, "_claude_tmp", the text file and the link are left out. The
        // supplement comes first because "-" sorts before ".".
        QCOMPARE(markdownFiles(fx.library),
                 (QStringList{QStringLiteral("reference/01-pokrivi-2.md"),
                              QStringLiteral("reference/01-pokrivi.md"),
                              QStringLiteral("reference/pytishta/02-ulici.md")}));
        // A relative root gives the same paths.
        const QString cwd = QDir::currentPath();
        // The current folder belongs to the whole process, so it is put back before the
        // comparison, which could return early.
        QVERIFY(QDir::setCurrent(fx.dir.path()));
        const QStringList relative = markdownFiles(QStringLiteral("biblioteka"));
        QVERIFY(QDir::setCurrent(cwd));
        QCOMPARE(relative, markdownFiles(fx.library));
        QVERIFY(fx.index.rebuildNow(fx.library));
        const IndexStats s = fx.index.stats();
        QVERIFY(s.ok);
        QCOMPARE(s.root, QDir::cleanPath(fx.library));
        QCOMPARE(s.files, 3);
        // Two variants in the roofs file and one in its supplement.
        QCOMPARE(s.variants, 3);
        // The three variants count as well: 3 + 1 + 3 = 7.
        QCOMPARE(s.records, 7); // theme record of the roofs and three sections of the streets
        QCOMPARE(s.images, 3);
        QVERIFY(s.error.isEmpty());
        // Looked up by name, so the index must already have registered its connection.
        QSqlDatabase db = QSqlDatabase::database(fx.index.connName());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2"));
        // Declared ids 12 and 30; the others counted from 1.
        QVERIFY(q.exec(QStringLiteral("SELECT id FROM variants ORDER BY id")));
        QList<qint64> ids;
        while (q.next())
            ids.append(q.value(0).toLongLong());
        // Five records declare no id: the roofs theme, the second roofs variant and the three
        // street sections. They take 1 to 5.
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5, 12, 30}));
        // A prefix search on the full text; its rowid is the record id. The word stands in a level
        // 4 section of variant 12, so a variant's deeper sections are searched as part of it.
        QVERIFY(q.exec(QStringLiteral("SELECT rowid FROM fts WHERE fts MATCH '\"извозв\"*'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 12);
    }

    // Three sources want the same id: two declare 1 and the third is given 1 by the counter. The
    // first one keeps it, the others are left out, and the build still succeeds.
    void takenIdIsSkipped()
    {
        QTemporaryDir dir;
        basefixture::write(dir.path() + QStringLiteral("/lib/a.md"),
                           QStringLiteral("**ИЗТОЧНИК:** А | ид: 1\nа\n**ИЗТОЧНИК:** Б | ид: 1\nб\n"
                                          "**ИЗТОЧНИК:** В\nв\n"));
        BaseIndex index(dir.path() + QStringLiteral("/i.sqlite"));
        QVERIFY(index.rebuildNow(dir.path() + QStringLiteral("/lib")));
        QCOMPARE(index.stats().records, 1); // the counter's first value is 1 as well
    }

    void connectionsPerThread()
    {
        Fixture fx;
        QVERIFY(fx.index.rebuildNow(fx.library));
        QVERIFY(fx.index.openDb());
        QCOMPARE(fx.index.connName().left(9), QStringLiteral("zmo-base-"));
        // A second openDb does not open again: the file is gone and it still succeeds.
        QVERIFY(QFile::rename(fx.index.dbPath(), fx.index.dbPath() + QStringLiteral(".away")));
        QVERIFY(fx.index.openDb());
        // Moved back before the worker needs to open the file for itself.
        QVERIFY(QFile::rename(fx.index.dbPath() + QStringLiteral(".away"), fx.index.dbPath()));

        QString workerName;
        QString workerRoot;
        {
            Worker worker;
            // A const pointer is enough: connName() and root() can be called on a const index,
            // even where that opens a connection for the thread.
            const BaseIndex *index = &fx.index;
            worker.run([index, &workerName, &workerRoot] {
                workerName = index->connName();
                workerRoot = index->root();
            });
            // The worker's connection name is the owner's name with a "-t" suffix, so the two
            // threads do not share a connection.
            QVERIFY(workerName.startsWith(fx.index.connName() + QStringLiteral("-t")));
            QCOMPARE(workerRoot, QDir::cleanPath(fx.library));
            // The owner swaps in an index of another folder; the worker reopens.
            QVERIFY(fx.index.rebuildNow(fx.proposals));
            worker.run([index, &workerRoot] { workerRoot = index->root(); });
            QCOMPARE(workerRoot, QDir::cleanPath(fx.proposals));
            QVERIFY(QSqlDatabase::contains(workerName));
        }
        // The connection goes with its thread.
        QVERIFY(!QSqlDatabase::contains(workerName));

        QVERIFY(fx.index.openDb());
        fx.index.releaseThreadConnection(); // the owner's connection stays
        QVERIFY(QSqlDatabase::contains(fx.index.connName()));
    }

    // The cache holds 96 files. Reading f0 to f95 fills it, reading f0 again leaves f1 as the
    // oldest, and f96 then pushes f1 out.
    void lineCacheDropsLeastRecent()
    {
        QTemporaryDir dir;
        const QString lib = dir.path() + QStringLiteral("/lib");
        for (int i = 0; i < 97; ++i)
            basefixture::write(lib + QStringLiteral("/f%1.md").arg(i), QStringLiteral("старо"));
        BaseIndex index(dir.path() + QStringLiteral("/i.sqlite"));
        QVERIFY(index.rebuildNow(lib));
        for (int i = 0; i < 96; ++i)
            QCOMPARE(index.fileLines(QStringLiteral("f%1.md").arg(i)).size(), 1);
        (void)index.fileLines(QStringLiteral("f0.md")); // f0 becomes the most recent
        (void)index.fileLines(QStringLiteral("f96.md")); // the 97th drops f1
        // Rewriting the files on disk shows where the lines come from: f0 still gives the old text
        // from the cache, while f1 is read anew.
        basefixture::write(lib + QStringLiteral("/f0.md"), QStringLiteral("ново"));
        basefixture::write(lib + QStringLiteral("/f1.md"), QStringLiteral("ново"));
        QCOMPARE(index.fileLines(QStringLiteral("f0.md")), QStringList{QStringLiteral("старо")});
        QCOMPARE(index.fileLines(QStringLiteral("f1.md")), QStringList{QStringLiteral("ново")});
    }

    // The file outside exists and has text, so an empty result means the path was refused and not
    // that nothing was there. One path leaves the root through a link, the other through "..".
    void readFileStaysInsideRoot()
    {
        Fixture fx;
        QVERIFY(fx.index.rebuildNow(fx.library));
        QVERIFY(!fx.index.readFile(QStringLiteral("reference/01-pokrivi.md")).isEmpty());
        QVERIFY(fx.index.readFile(QStringLiteral("reference/vruzka.md")).isEmpty());
        QVERIFY(fx.index.readFile(QStringLiteral("../vunshno/vunshna.md")).isEmpty());
    }

    void backgroundRebuild()
    {
        QTemporaryDir dir;
        const QString lib = dir.path() + QStringLiteral("/lib");
        basefixture::writeGenerated(lib, 18, 120, 340);
        BaseIndex index(dir.path() + QStringLiteral("/i.sqlite"));
        // The spies are connected before the build starts, so no signal can be missed.
        QSignalSpy progress(&index, &BaseIndex::progress);
        QSignalSpy finished(&index, &BaseIndex::finished);
        index.rebuild(lib);
        // Already true when rebuild() returns, which is what lets the second call be ignored.
        QVERIFY(index.isBuilding());
        index.rebuild(lib); // ignored while the first runs
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(finished.first().at(1).toString(),
                 QStringLiteral("120 варианта · 340 снимки · 18 файла"));
        // One signal per file, the last one reporting 18 of 18.
        QCOMPARE(progress.size(), 18);
        QCOMPARE(progress.last().at(0).toInt(), 18);
        QCOMPARE(progress.last().at(1).toInt(), 18);
        QVERIFY(!index.isBuilding());
        // The build writes to a ".new" file beside the index, and none may be left after success.
        QVERIFY(!QFile::exists(index.dbPath() + QStringLiteral(".new")));
        // Gives a second finished signal, had the ignored call caused one, a chance to arrive
        // before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);

        // A missing folder is reported before rebuild() returns, so the signal is counted here
        // without waiting.
        index.rebuild(QStringLiteral("/nonexistent"));
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.last().at(0).toBool(), false);
        QCOMPARE(finished.last().at(1).toString(),
                 QStringLiteral("Папката „/nonexistent“ не съществува."));
        QVERIFY(!index.isBuilding());
    }

    void failedBuildKeepsOldIndex()
    {
        Fixture fx;
        QVERIFY(fx.index.rebuildNow(fx.library));
        // A folder in the place of the new file: the build cannot open it.
        const QString newPath = fx.index.dbPath() + QStringLiteral(".new");
        QVERIFY(QDir().mkpath(newPath));
        QSignalSpy finished(&fx.index, &BaseIndex::finished);
        fx.index.rebuild(fx.library);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QVERIFY(!finished.first().at(1).toString().isEmpty());
        // The folder made above may remain; the check is only that no half-built file stands
        // there.
        QVERIFY(!QFileInfo(newPath).isFile());
        const IndexStats s = fx.index.stats();
        // After a failed build the index stays usable: ok is true and the old records can be read,
        // while error holds the message of the failure.
        QVERIFY(s.ok);
        QCOMPARE(s.error, finished.first().at(1).toString());
        QVERIFY(fx.index.recordOwn(12).has_value());
    }

    void staleness()
    {
        Fixture fx;
        QVERIFY(fx.index.isStale(fx.library)); // no index yet
        QVERIFY(fx.index.rebuildNow(fx.library));
        QVERIFY(!fx.index.isStale(fx.library));
        // A trailing slash does not make it another folder.
        QVERIFY(!fx.index.isStale(fx.library + QStringLiteral("/")));
        QVERIFY(fx.index.isStale(fx.proposals));
        const QString ref = fx.library + QStringLiteral("/reference/");
        // Changed and new files in skipped folders do not count, since the scan does not list
        // them.
        touch(ref + QStringLiteral(".skrito/skrita.md"));
        basefixture::write(ref + QStringLiteral("_claude_tmp/nova.md"), QStringLiteral("# Н"));
        basefixture::write(ref + QStringLiteral(".skrito/nova.md"), QStringLiteral("# Н"));
        QVERIFY(!fx.index.isStale(fx.library));
        touch(ref + QStringLiteral("pytishta/02-ulici.md"));
        QVERIFY(fx.index.isStale(fx.library));
        // Built again so that the index is fresh, and the staleness below can only come from the
        // missing file.
        QVERIFY(fx.index.rebuildNow(fx.library));
        QVERIFY(QFile::remove(fx.index.dbPath()));
        // An open connection goes on working after its file is removed, so it must be closed for
        // the loss to be noticed.
        fx.index.closeDb();
        QVERIFY(fx.index.isStale(fx.library));
        QVERIFY(!fx.index.stats().ok);
    }

    // Rows for the test of the same name; QFETCH finds the columns by name and type, so both must
    // match there.
    void libraryAllowedByScope_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("in a root") << true << "Обект А/a.md" << true;
        QTest::newRow("library off") << false << "Обект А/a.md" << false;
        // Root names are compared with case, unlike the file names in listFile().
        QTest::newRow("other case") << true << "обект а/a.md" << false;
        QTest::newRow("the root itself") << true << "Обект А" << true;
        // A file at the top lies in no root, so a scope with roots shuts it out.
        QTest::newRow("file at the top") << true << "a.md" << false;
    }
    void libraryAllowedByScope()
    {
        QFETCH(bool, library);
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        // libraryAllowed() is static and goes by the thread's scope, so no index is built.
        ScopeGuard guard(Scope{true, library, {QStringLiteral("Обект А")}});
        QCOMPARE(BaseIndex::libraryAllowed(path), allowed);
    }

    void listingsAndTexts()
    {
        Fixture fx;
        QVERIFY(fx.buildBoth());
        QString found;
        // Part of a title, then a file name in other letter case.
        QCOMPARE(fx.index.listFile(QStringLiteral(" улици "), &found).size(), 3);
        // The spaces around the query are ignored, and the title "Ремонт на улици" contains the
        // rest.
        QCOMPARE(found, QStringLiteral("reference/pytishta/02-ulici.md"));
        const QList<Record> roofs = fx.index.listFile(QStringLiteral("01-POKRIVI.md"), &found);
        QCOMPARE(found, QStringLiteral("reference/01-pokrivi.md"));
        QCOMPARE(filesOf(roofs), (QStringList{QStringLiteral("reference/01-pokrivi.md:1"),
                                              QStringLiteral("reference/01-pokrivi.md:5"),
                                              QStringLiteral("reference/01-pokrivi.md:23")}));
        QString error;
        QVERIFY(fx.index.listFile(QStringLiteral("nope"), nullptr, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Няма тема „nope“ в базата."));

        const Record variant = roofs.at(1);
        QCOMPARE(variant.id, 12);
        const QString body = fx.index.text(variant);
        // The text begins on the line after the source line, here a blank one.
        QVERIFY(body.startsWith(QStringLiteral("\n# Технология")));
        QVERIFY(!body.contains(QStringLiteral("ИЗТОЧНИК")));
        // Sections are numbered by heading depth: "Технология" is 1, "Подготовка" 1.1 and
        // "Демонтаж" 1.1.1. The text runs on through the deeper "Извозване" and stops before
        // "Изпълнение", which is 1.2.
        const QString section = fx.index.text(variant, QStringLiteral("1.1.1"));
        QCOMPARE(section, QStringLiteral("### Демонтаж\nДемонтаж на старата покривка.\n\n"
                                         "#### Извозване\nИзвозване на отпадъците.\n"));
        QCOMPARE(fx.index.text(variant, QStringLiteral("1.1")),
                 fx.index.text(variant, QStringLiteral("1.1.")));
        QVERIFY(fx.index.text(variant, QStringLiteral("9"), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Във варианта няма раздел 9."));
        // Variants are counted from 1 and the theme record is not among them, so number 2 is the
        // third entry of the listing.
        QCOMPARE(fx.index.variantId(QStringLiteral("reference/01-pokrivi.md"), 2), roofs.at(2).id);
    }

    void libraryRecordsThroughScope()
    {
        Fixture fx;
        QVERIFY(fx.buildBoth());
        QString error;
        // The default scope: no library.
        QVERIFY(fx.index.listFile(QStringLiteral("@папка/x"), nullptr, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Няма тема „@папка/x“."));
        // Only the three own files, although the proposal index is built and linked.
        QCOMPARE(fx.index.themes().size(), 3);

        // Comes after the checks of the default scope; from here on the proposals in "Обект А" can
        // be read.
        ScopeGuard guard(Scope{true, true, {QStringLiteral("Обект А")}});
        QString found;
        const QList<Record> school = fx.index.listFile(QStringLiteral("училище"), &found);
        // Paths from the proposal index carry the "@папка/" prefix, which keeps them apart from
        // own paths.
        QCOMPARE(found, QStringLiteral("@папка/Обект А/saniране.md"));
        QCOMPARE(school.size(), 2);
        QCOMPARE(school.first().file, found);
        QCOMPARE(school.first().id, 10000001);
        QVERIFY(fx.index.text(school.first()).contains(QStringLiteral("топлоизолация")));
        // The record leads back to the proposal folder, not to the root of the index that was
        // asked.
        QCOMPARE(fx.index.rootOf(school.first()), QDir::cleanPath(fx.proposals));
        // Not in the scope's roots.
        QVERIFY(fx.index.listFile(QStringLiteral("@папка/Обект Б/vik.md")).isEmpty());

        // The own index is asked, but the record comes from the linked one.
        const std::optional<Record> rec = fx.index.record(10000002);
        QVERIFY(rec.has_value());
        QCOMPARE(rec->file, QStringLiteral("@папка/Обект А/saniране.md"));
        QVERIFY(!fx.index.record(10000099).has_value());
        QCOMPARE(fx.index.variantId(QStringLiteral("@папка/Обект А/saniране.md"), 2), 10000002);

        const QList<ThemeEntry> themes = fx.index.themes();
        // Three own files and one proposal file; "Обект Б" is outside the scope. Proposals are
        // listed after the own themes.
        QCOMPARE(themes.size(), 4);
        QCOMPARE(themes.last().first, QStringLiteral("@папка/Обект А/saniране.md"));
        QVERIFY(fx.index.ready());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
ZMO_TEST(TstBaseIndex)
#include "tst_baseindex.moc"
