/*
 * Drives BaseModel through its start, rebuild, folder change and search, and checks the state
 * names and status texts it shows. ModelFixture supplies the index files, a folder the test can
 * change at any moment, and a log filled from the changed signal. A case sets the folder, may
 * build the index beforehand, then calls make and waits with QTRY_COMPARE, because the start and
 * the indexing need the event loop. Cases that check a time in the text replace the clock before
 * the index is built.
 */
#include "core/clock.h"
#include "models/basemodel.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "searchlibrary.h"

namespace {

// One day in milliseconds, 86 400 000, which fits an int. A delay this long cannot run out while a
// test waits, so it switches the delayed step off.
constexpr int kNever = 24 * 3600 * 1000;

const QDateTime kNow(QDate(2026, 5, 4), QTime(9, 7));

// A model over the fixture's index files whose folder the test sets, with
// every state it passed through recorded.
struct ModelFixture
{
    SearchLibrary lib;
    QString folder;
    QStringList states;
    QStringList texts;
    // Declared last so that it is destroyed first: its callbacks read folder and write to states
    // and texts, which must still exist then.
    std::unique_ptr<BaseModel> model;

    // Both delays are in milliseconds. By default the start comes as soon as the event loop runs,
    // and the check for a changed folder does not come at all.
    void make(int startDelayMs = 0, int staleDelayMs = kNever)
    {
        BaseModelDeps deps;
        deps.indexFile = lib.index.dbPath();
        deps.libraryFile = lib.libraryIndex.dbPath();
        // Read through this at call time, so a test may assign folder after make. The callback
        // holds the fixture's address, so a fixture must not be copied or moved once make has run.
        deps.folder = [this] { return folder; };
        deps.startDelayMs = startDelayMs;
        deps.staleDelayMs = staleDelayMs;
        model = std::make_unique<BaseModel>(deps);
        QObject::connect(model.get(), &BaseModel::changed, [this] {
            // Repeats of the same state are folded, so states lists transitions: building,
            // building, ready is stored as building, ready. texts below keeps an entry for every
            // signal.
            if (states.isEmpty() || states.last() != model->state())
                states.append(model->state());
            texts.append(model->statusText());
        });
    }
    // Builds the index of the fixture's library before the model opens it.
    bool prebuild()
    {
        const bool ok = lib.build();
        // The connection is closed before the model opens the same file; the result is saved first
        // so that it can still be returned.
        lib.index.closeDb();
        return ok;
    }
    // Expected opening of the status text, taken from the model's own index, so make must have
    // run. Only the word for pictures changes with its number: "снимка" for 1, "снимки" otherwise.
    QString counts() const
    {
        const base::IndexStats s = model->index()->stats();
        return QStringLiteral("%1 варианта · %2 %3 · %4 файла").arg(s.variants).arg(s.images).arg(s.images == 1 ? "снимка" : "снимки").arg(s.files);
    }
};

} // namespace

class TstBaseModel : public QObject
{
    Q_OBJECT
private slots:
    void withoutFolder()
    {
        ModelFixture f;
        f.make();
        QTRY_COMPARE(f.model->statusText(),
                     QStringLiteral("Папката не е избрана — без нея моделът не търси в базата."));
        QCOMPARE(f.model->state(), QStringLiteral("none"));
        QCOMPARE(f.model->variants(), 0);
        // Asking for a rebuild without a folder does nothing: no build starts and the recorded
        // states stay at the single "none".
        f.model->rebuild();
        QVERIFY(!f.model->index()->isBuilding());
        QCOMPARE(f.states, QStringList{QStringLiteral("none")});
    }

    void missingFolder()
    {
        ModelFixture f;
        f.folder = QStringLiteral("/missing");
        f.make();
        QTRY_COMPARE(f.model->state(), QStringLiteral("error"));
        QCOMPARE(f.model->statusText(), QStringLiteral("Папката не е достъпна: /missing"));
        QVERIFY(!f.model->index()->isBuilding());
    }

    void firstStartBuildsThenReady()
    {
        // Declared before the fixture, so it is in force when the index is built and outlives the
        // model.
        zclock::Override clock([] { return kNow; });
        ModelFixture f;
        f.folder = f.lib.own;
        f.make();
        QTRY_COMPARE(f.model->state(), QStringLiteral("ready"));
        QCOMPARE(f.states, (QStringList{QStringLiteral("building"), QStringLiteral("ready")}));
        // The first text has no numbers; the file counts appear in later ones.
        QCOMPARE(f.texts.first(), QStringLiteral("Индексиране…"));
        QVERIFY(f.texts.contains(QStringLiteral("Индексиране… 9 от 9 файла")));
        QCOMPARE(f.model->statusText(), f.counts() + QStringLiteral(" · обновено днес в 09:07"));
        QCOMPARE(f.model->variants(), f.model->index()->stats().variants);
        QCOMPARE(f.model->progress(), 1.0);
    }

    void rebuildTwiceStartsOne()
    {
        ModelFixture f;
        f.folder = f.lib.own;
        // The automatic start is held back, so a build can come only from the two calls below.
        f.make(kNever);
        f.model->rebuild();
        f.model->rebuild();
        QTRY_COMPARE(f.model->state(), QStringLiteral("ready"));
        // count matches whole strings, so progress texts with numbers are not included. A single
        // bare text means the second call did not start another build.
        QCOMPARE(f.texts.count(QStringLiteral("Индексиране…")), 1);
    }

    void startCompareFolder_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("states");
        const QStringList ready{QStringLiteral("ready")};
        QTest::newRow("same") << "" << ready;
        QTest::newRow("trailing separator") << "/" << ready;
        // Cleaned up, the path leads back to the library root. The folder is compared by where it
        // points and not by its spelling, so no rebuild follows.
        QTest::newRow("dot parts") << "/./reference/.." << ready;
        QTest::newRow("another folder") << "/reference"
                                        << QStringList{QStringLiteral("building"), QStringLiteral("ready")};
    }

    void startCompareFolder()
    {
        QFETCH(QString, suffix);
        QFETCH(QStringList, states);
        ModelFixture f;
        QVERIFY(f.prebuild());
        f.folder = f.lib.own + suffix;
        f.make();
        QTRY_COMPARE(f.model->state(), QStringLiteral("ready"));
        // A lone "ready" shows that the existing index was used as it was; "building" before it
        // shows that it was made anew.
        QCOMPARE(f.states, states);
    }

    void staleCheckAfterStart()
    {
        ModelFixture f;
        QVERIFY(f.prebuild());
        QFile file(f.lib.own + QStringLiteral("/reference/21-drugo.md"));
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("\nДобавен ред.\n") > 0);
        // Closing flushes the added line to disk before the model looks at the folder.
        file.close();
        f.folder = f.lib.own;
        f.make(0, 0);
        QTRY_COMPARE(f.model->state(), QStringLiteral("stale"));
        // The real clock is used here, so the time of the build is not known in advance. Only the
        // parts before and after it are compared.
        QVERIFY(f.model->statusText().startsWith(f.counts() + QStringLiteral(" · папката е променена "
                                                                             "след индексирането (днес в ")));
        QVERIFY(f.model->statusText().endsWith(QStringLiteral(") — преиндексирайте.")));
    }

    void updateTimeOfAnotherDay()
    {
        zclock::Override clock([] { return kNow; });
        ModelFixture f;
        QVERIFY(f.prebuild());
        // The index was built at kNow and "today" is now one day later, so the text gives the full
        // date in place of "днес в".
        clock.set([] { return kNow.addDays(1); });
        f.folder = f.lib.own;
        f.make();
        QTRY_COMPARE(f.model->state(), QStringLiteral("ready"));
        QCOMPARE(f.model->statusText(), f.counts() + QStringLiteral(" · обновено 04.05.2026 09:07"));
    }

    void folderChangedRebuildsOrClears()
    {
        ModelFixture f;
        QVERIFY(f.prebuild());
        f.folder = f.lib.own;
        f.make();
        QTRY_COMPARE(f.model->state(), QStringLiteral("ready"));
        f.folder = f.lib.own + QStringLiteral("/reference");
        f.model->folderChanged();
        // Compared without waiting: folderChanged has to switch the state before it returns. The
        // same holds for "none" further down.
        QCOMPARE(f.model->state(), QStringLiteral("building"));
        QTRY_COMPARE(f.model->state(), QStringLiteral("ready"));
        QCOMPARE(f.model->index()->stats().root, f.lib.own + QStringLiteral("/reference"));
        f.folder.clear();
        f.model->folderChanged();
        QCOMPARE(f.model->state(), QStringLiteral("none"));
    }

    void searchForViews()
    {
        ModelFixture f;
        QVERIFY(f.prebuild());
        f.folder = f.lib.own;
        // The delayed start never comes, yet search must already answer from the index on disk.
        f.make(kNever);
        const QVariantList hits = f.model->search(QStringLiteral("покрив ремонт"));
        QCOMPARE(hits.size(), 6);
        // Names that start with "@" mark files of the shared library; the views get only the
        // user's own.
        for (const QVariant &v : hits)
            QVERIFY(!v.toMap().value(QStringLiteral("file")).toString().startsWith(QLatin1Char('@')));
        const QVariantMap first = hits.first().toMap();
        // QVariantMap keeps its keys sorted, so the expected list must stay in alphabetical order.
        QCOMPARE(QStringList(first.keys()),
                 (QStringList{"chars", "file", "id", "images", "path", "snippet", "source", "theme", "title"}));
        // Here images is the number of pictures, not a list of them.
        QCOMPARE(first.value(QStringLiteral("images")).typeId(), QMetaType::Int);
        QVERIFY(f.model->search(QStringLiteral("и на")).isEmpty());
    }
};

ZMO_TEST(TstBaseModel)

#include "tst_basemodel.moc"
