/*
 * Builds a real order on disk, replaces parts of it with symbolic links, and checks what the store
 * then reads, writes, loads and removes. The main test is table driven: a row names the spot to
 * replace, the outside target and the operations that must be refused, and a shared list of
 * operations runs in a fixed order against one fixture. The other tests cover links found at
 * startup, an order that turns into a link while the store is open, a data folder that is itself a
 * link, and a link that stays within the order. Text extraction runs in the background, so the
 * tests wait for it before they move or replace folders.
 */
#include "core/fileio.h"
#include "app/wiring.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <memory>

// Symbolic links planted in an order's folder that point out of the orders
// folder: nothing is read or written through them.
class TestOrderLinks : public QObject
{
    Q_OBJECT

    static QString linkRefusal()
    {
        // Every refusal is matched by this fragment with contains(), so the store's messages may
        // put other words around it but must keep this part unchanged.
        return QStringLiteral("сочи извън папката с данни (символна връзка)");
    }
    // The text is one JSON object on a line, so it also passes as a history log line: if the store
    // followed a planted log, "таен" would turn up in the summary that history() returns.
    static constexpr char Secret[] = "{\"summary\":\"таен текст\"}\n";

    // An order with params at version 2 (one history copy, one log line) and
    // an extracted input; beside the orders folder a folder "извън" holding
    // what the planted links point at.
    struct Fixture
    {
        // Declared before the store, so it is destroyed after it: the store is gone by the time
        // its folder's owner is.
        TempDataRoot root;
        // Held by pointer so that a test can close the store, change the folders on disk and open
        // a new one over them.
        std::unique_ptr<OrderStore> store;
        QString order;
        // Id of the latest attached input; the "attach" operation overwrites it and leaves it
        // empty when the store refuses.
        QString input;
        bool ready = false;

        Fixture()
        {
            open();
            order = store->create(QStringLiteral("Тест"));
            // create() already makes params at version 1, so the write expects 1 and produces
            // version 2, with v1.md as the history copy. That copy is what a later undo needs.
            ready = store->write(order, QStringLiteral("params"), params(QStringLiteral("първи")),
                                 QStringLiteral("аз"), QStringLiteral("x"), 1);
            // Must come before the loop below, because two of the outside files are named after
            // the input's id. It also starts a background extraction that may still run when the
            // constructor returns.
            input = store->addInput(order, root.writeFile(QStringLiteral("src/a.txt"), "текст"));
            for (const QString &rel :
                 {QStringLiteral("тайна.txt"), QStringLiteral("папка/params.md"),
                  QStringLiteral("папка/v1.md"), QStringLiteral("папка/") + input + ".txt",
                  QStringLiteral("папка/.текст/") + input + ".txt"})
                root.writeFile(QStringLiteral("извън/") + rel, Secret);
        }
        void open()
        {
            // The new store is built before the old one is destroyed. A test that needs the old
            // one closed first has to reset the pointer itself.
            store = std::make_unique<OrderStore>(root.ordersDir());
            wiring::wireOrderStore(*store);
        }
        static QString params(const QString &object)
        {
            return ParamsDocument::render({{QStringLiteral("Обект"), object}});
        }
        QString orderDir() const { return store->orderDir(order); }
        QString outside() const { return root.path() + QStringLiteral("/извън"); }
        bool extracting() const
        {
            // An extraction counts as running for as long as its watcher is a child of the store,
            // so an empty list means that none is pending.
            return !store->findChildren<QFutureWatcher<InputReading> *>().isEmpty();
        }
        // Every file under "извън" with its mode and content.
        QStringList outsideState() const
        {
            // Folders are listed along with files, so an empty folder created outside would show
            // up as well, and the mode catches a change of permissions that leaves the content
            // alone.
            QStringList state;
            QDirIterator it(outside(),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo fi(it.next());
                state << fi.filePath() + QLatin1Char(' ') + QString::number(fi.permissions(), 8)
                             + QLatin1Char(' ') + readTextFile(fi.filePath());
            }
            // QDirIterator promises no order, so two snapshots can only be compared once sorted.
            state.sort();
            return state;
        }
    };

    // The store's operations; each gives its error, empty on success.
    static QList<std::pair<QString, std::function<QString(Fixture &)>>> writes()
    {
        // Adapts a call that returns bool and fills an error text. The text is dropped on success;
        // on failure it must not be empty, since an empty string is how this list reports success.
        const auto docOp = [](auto call) {
            return [call](Fixture &f) {
                QString err;
                return call(f, &err) ? QString() : err;
            };
        };
        // The order matters, because all operations share one order. Undo comes first, while the
        // copy it restores is still v1.md; after a write it would restore a later copy and miss a
        // link planted at v1.md. Extract follows attach, whose input it checks, and remove comes
        // last because undo and write need the document.
        return {
            {QStringLiteral("undo"), docOp([](Fixture &f, QString *e) {
                 return f.store->undo(f.order, QStringLiteral("params"), QStringLiteral("аз"), e);
             })},
            {QStringLiteral("write"), docOp([](Fixture &f, QString *e) {
                 // The expected version is -1, which skips the version check: params is at version
                 // 3 here if the undo worked and still at 2 if it was refused, and the write has
                 // to suit both.
                 return f.store->write(f.order, QStringLiteral("params"), Fixture::params("нов"),
                                       QStringLiteral("аз"), QStringLiteral("x"), -1, e);
             })},
            {QStringLiteral("attach"),
             [](Fixture &f) {
                 QString err;
                 // addInput reports only whether the file was attached. How the reading of its
                 // text went is known later, which is why "extract" is an entry of its own.
                 f.input = f.store->addInput(
                     f.order, f.root.writeFile(QStringLiteral("src/b.txt"), "б"), &err);
                 return err;
             }},
            {QStringLiteral("extract"),
             [](Fixture &f) {
                 // Without this a refused attach would make "extract" fail too, with an error that
                 // is not about a link.
                 if (f.input.isEmpty()) // nothing to extract after a refused attach
                     return QString();
                 if (!QTest::qWaitFor([&f] { return !f.extracting(); }, 60000))
                     return QStringLiteral("не завърши");
                 // A failed extraction returns no error to a caller; it is recorded in the input's
                 // "status" and "error", so the outcome is read from there once the watcher is
                 // gone.
                 const QJsonObject in = f.store->findInput(f.order, f.input);
                 return in[QStringLiteral("status")].toString() == QLatin1String("ok")
                            ? QString()
                            : in[QStringLiteral("error")].toString();
             }},
            {QStringLiteral("rename"), docOp([](Fixture &f, QString *e) {
                 return f.store->rename(f.order, QStringLiteral("Ново"), e);
             })},
            {QStringLiteral("remove"), docOp([](Fixture &f, QString *e) {
                 return f.store->remove(f.order, QStringLiteral("params"), QStringLiteral("аз"), e);
             })},
        };
    }

    // Removes what lies at path, however deep, without following links.
    static void clear(const QString &path)
    {
        // isDir() follows links and is true for a link to a folder. The isSymLink() check keeps
        // removeRecursively() from emptying the folder the link points to.
        const QFileInfo fi(path);
        if (fi.isDir() && !fi.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

private Q_SLOTS:
    void linksOutAreNotFollowed_data()
    {
        QTest::addColumn<QString>("link"); // inside the order folder; empty: the folder itself
        QTest::addColumn<QString>("target"); // inside "извън"
        QTest::addColumn<QStringList>("refused");
        // Undo, write and remove each touch the document, its history folder and its log, so a
        // link at one of these spots has to stop all three.
        const QStringList docWrites{"undo", "write", "remove"};
        // "extract" is absent on purpose: with attach refused there is no input, and the operation
        // then returns an empty error.
        const QStringList all{"undo", "write", "attach", "rename", "remove"};
        QTest::newRow("document file") << "документи/params.md" << "тайна.txt" << docWrites;
        QTest::newRow("documents folder") << "документи" << "папка" << docWrites;
        QTest::newRow("history folder") << "история/params" << "папка" << docWrites;
        QTest::newRow("history log") << "история/params.log" << "тайна.txt" << docWrites;
        // Only undo opens v1.md. The write and the remove that follow save copies under higher
        // numbers, from v2.md on, so they are expected to work.
        QTest::newRow("history copy") << "история/params/v1.md" << "тайна.txt"
                                      << QStringList{"undo"};
        // Attaching still works here, because the file goes into "входящи" itself; only the
        // extracted text would land behind the link.
        QTest::newRow("text cache") << "входящи/.текст" << "папка" << QStringList{"extract"};
        QTest::newRow("inputs folder") << "входящи" << "папка" << QStringList{"attach"};
        // With the record itself linked away, even rename is refused, though it touches no
        // document.
        QTest::newRow("order record") << "поръчка.json" << "тайна.txt" << all;
        QTest::newRow("order folder") << "" << "папка" << all;
    }
    void linksOutAreNotFollowed()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QStringList, refused);
        Fixture f;
        QVERIFY(f.ready);
        // An extraction still under way could write into the very folder that is about to be
        // cleared and replaced.
        QTRY_VERIFY_WITH_TIMEOUT(!f.extracting(), 60000);
        QCOMPARE(f.store->version(f.order, QStringLiteral("params")), 2);
        // An empty link stands for the order's own folder, so in that row the whole order is
        // swapped for a link.
        const QString at = link.isEmpty() ? f.orderDir() : f.orderDir() + QLatin1Char('/') + link;
        clear(at);
        QVERIFY(QFile::link(f.outside() + QLatin1Char('/') + target, at));
        // Taken after the link is planted and before the first read, so the comparison at the end
        // covers all operations and the removal of the order.
        const QStringList before = f.outsideState();

        // Reads give nothing from outside.
        QVERIFY(
            !f.store->document(f.order, QStringLiteral("params")).contains(QStringLiteral("таен")));
        // The whole history is turned into text, so the secret is found in whichever field it
        // might appear.
        const QByteArray history
            = QJsonDocument(f.store->history(f.order, QStringLiteral("params"))).toJson();
        QVERIFY(!QString::fromUtf8(history).contains(QStringLiteral("таен")));
        QVERIFY(!f.store->inputText(f.order, f.input).contains(QStringLiteral("таен")));

        // Writes through the link fail with the Bulgarian reason; the others work.
        for (const auto &[name, run] : writes()) {
            // Operations run even after an earlier one was refused, so each row also shows that a
            // refusal leaves the store usable for the others.
            const QString err = run(f);
            if (refused.contains(name))
                QVERIFY2(err.contains(linkRefusal()), qPrintable(name + ": " + err));
            else
                QVERIFY2(err.isEmpty(), qPrintable(name + ": " + err));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.extracting(), 60000);

        // Removing the order removes links as links.
        QVERIFY(f.store->removeOrder(f.order));
        // exists() follows a link and answers for its target, so a dangling link would pass the
        // next check; this one asks about the link itself.
        QVERIFY(!QFileInfo(f.orderDir()).isSymLink());
        QVERIFY(!QFileInfo::exists(f.orderDir()));
        QCOMPARE(f.outsideState(), before);
    }

    void linkedOrderFoldersAreNotLoaded()
    {
        Fixture f;
        const QString second = f.store->create(QStringLiteral("Второ"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.extracting(), 60000);
        // Has to be read before the reset, because orderDir() asks the store.
        const QString dir = f.orderDir();
        f.store.reset();
        // One order moved out of the orders folder and linked back, a second
        // folder that is a link to another order.
        const QString moved = f.outside() + QStringLiteral("/поръчка");
        QVERIFY(QDir().rename(dir, moved));
        QVERIFY(QFile::link(moved, dir));
        // The name has the shape of a created id, "o" and sixteen hex digits, so its form gives no
        // reason to skip the folder.
        const QString twin = QStringLiteral("o0123456789abcdef");
        QVERIFY(QFile::link(f.root.ordersDir() + QLatin1Char('/') + second,
                            f.root.ordersDir() + QLatin1Char('/') + twin));
        const QString record = readTextFile(moved + QStringLiteral("/поръчка.json"));
        f.open();
        // Three entries lie in the orders folder now, two of them links; only the real folder is
        // listed.
        QCOMPARE(f.store->orderIds(), QStringList{second});
        // An order that was not loaded cannot be removed either, so the record behind the link
        // must stay byte for byte as it was.
        QVERIFY(!f.store->removeOrder(f.order));
        QCOMPARE(readTextFile(moved + QStringLiteral("/поръчка.json")), record);
    }

    void removingAnOrderThatBecameALink()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(!f.extracting(), 60000);
        const QString moved = f.outside() + QStringLiteral("/поръчка");
        QVERIFY(QDir().rename(f.orderDir(), moved));
        // Unlike the test before, the store stays open, so it still knows the order and learns of
        // the link only when it comes to remove it.
        QVERIFY(QFile::link(moved, f.orderDir()));
        // Removal succeeds by deleting the link alone; the checks below find the record and the
        // document still in place at the target.
        QVERIFY(f.store->removeOrder(f.order));
        QVERIFY(!QFileInfo(f.orderDir()).isSymLink());
        QVERIFY(QFileInfo::exists(moved + QStringLiteral("/поръчка.json")));
        QVERIFY(QFileInfo::exists(moved + QStringLiteral("/документи/params.md")));
    }

    // The orders folder's link pointed elsewhere while the store is open: a
    // link there back into where the folder led before leads out of it now.
    void ordersFolderLinkPointedElsewhere()
    {
        TempDataRoot first;
        TempDataRoot second;
        TempDataRoot other;
        QVERIFY(QDir().mkpath(first.ordersDir()));
        const QString linked = other.path() + QStringLiteral("/данни");
        QVERIFY(QFile::link(first.path(), linked));
        // The store is given the path through the link. That path stays the same throughout the
        // test, while what it leads to changes from the first folder to the second.
        OrderStore store(linked + QStringLiteral("/orders"));
        wiring::wireOrderStore(store);
        QString err;
        const QString id = store.create(QStringLiteral("Тест"), &err);
        QVERIFY2(store.write(id, QStringLiteral("params"), Fixture::params(QStringLiteral("първи")),
                             QStringLiteral("аз"), QStringLiteral("x"), 1, &err),
                 qPrintable(err));
        const QString firstDocs = first.ordersDir() + QLatin1Char('/') + id + QStringLiteral("/документи");
        const QString text = readTextFile(firstDocs + QStringLiteral("/params.md"));

        // The same order in the second folder, its documents a link to the first's.
        const QString twin = second.ordersDir() + QLatin1Char('/') + id;
        // The second folder gets a real history folder and a copy of the record, so the documents
        // folder is the only part of the order that leads elsewhere.
        QVERIFY(QDir().mkpath(twin + QStringLiteral("/история")));
        QVERIFY(QFile::copy(first.ordersDir() + QLatin1Char('/') + id + QStringLiteral("/поръчка.json"),
                            twin + QStringLiteral("/поръчка.json")));
        QVERIFY(QFile::link(firstDocs, twin + QStringLiteral("/документи")));
        // QFile::remove takes away the link, not the folder behind it. A store that had resolved
        // its root once, at opening, would still count the first folder as inside and follow the
        // documents link.
        QVERIFY(QFile::remove(linked));
        QVERIFY(QFile::link(second.path(), linked));

        QVERIFY(store.document(id, QStringLiteral("params")).isEmpty());
        // The expected version 2 is the current one, so the refusal cannot come from the version
        // check.
        QVERIFY(!store.write(id, QStringLiteral("params"), Fixture::params(QStringLiteral("втори")),
                             QStringLiteral("аз"), QStringLiteral("x"), 2, &err));
        QVERIFY2(err.contains(linkRefusal()), qPrintable(err));
        QCOMPARE(readTextFile(firstDocs + QStringLiteral("/params.md")), text);
    }

    // A document file that is a link to another file of the order is read
    // and written as before; its history copy is a file of its own.
    void documentLinkedWithinTheOrder()
    {
        Fixture f;
        QVERIFY(f.ready);
        const QString docs = f.orderDir() + QStringLiteral("/документи/");
        const QString text = readTextFile(docs + QStringLiteral("params.md"));
        QVERIFY(QDir().rename(docs + QStringLiteral("params.md"), docs + QStringLiteral("друг.md")));
        // The target is relative, so it resolves beside the link and stays inside the order.
        QVERIFY(QFile::link(QStringLiteral("друг.md"), docs + QStringLiteral("params.md")));
        QString err;
        QVERIFY2(f.store->write(f.order, QStringLiteral("params"), Fixture::params(QStringLiteral("нов")),
                                QStringLiteral("аз"), QStringLiteral("x"), 2, &err),
                 qPrintable(err));
        // The write replaces version 2, so the old text is kept as v2.md. It must be a plain file
        // with that text: a copied link would show whatever its target holds later.
        const QFileInfo copy(f.orderDir() + QStringLiteral("/история/params/v2.md"));
        QVERIFY(!copy.isSymLink());
        QCOMPARE(readTextFile(copy.filePath()), text);
        QCOMPARE(f.store->document(f.order, QStringLiteral("params")), Fixture::params(QStringLiteral("нов")));
        // The target still has the old text while the document reads as the new one, so the write
        // did not go through the link.
        QCOMPARE(readTextFile(docs + QStringLiteral("друг.md")), text);
    }

    // The data folder itself may lie elsewhere behind a link: orders work as usual.
    void ordersFolderReachedThroughALink()
    {
        TempDataRoot real;
        TempDataRoot other;
        QVERIFY(QDir().mkpath(real.ordersDir()));
        const QString linked = other.path() + QStringLiteral("/данни");
        QVERIFY(QFile::link(real.path(), linked));
        OrderStore store(linked + QStringLiteral("/orders"));
        wiring::wireOrderStore(store);
        QString err;
        const QString id = store.create(QStringLiteral("Тест"), &err);
        QVERIFY2(!id.isEmpty(), qPrintable(err));
        QVERIFY2(store.write(id, QStringLiteral("params"), Fixture::params(QStringLiteral("x")),
                             QStringLiteral("аз"), QStringLiteral("x"), 1, &err),
                 qPrintable(err));
        const QString input
            = store.addInput(id, real.writeFile(QStringLiteral("src/a.txt"), "текст"), &err);
        QVERIFY2(!input.isEmpty(), qPrintable(err));
        // addInput returns before the text is extracted, so the comparison is retried until the
        // text appears or the time runs out.
        QTRY_COMPARE(store.inputText(id, input), QStringLiteral("текст"));
        QVERIFY(store.undo(id, QStringLiteral("params"), QStringLiteral("аз"), &err));
        // The write and the undo add one entry each; creating the order adds none.
        QCOMPARE(store.history(id, QStringLiteral("params")).size(), 2);
        // Looks along the real path, which shows that the files landed in the folder behind the
        // link.
        QVERIFY(QFileInfo::exists(real.ordersDir() + QLatin1Char('/') + id
                                  + QStringLiteral("/поръчка.json")));
        OrderStore again(linked + QStringLiteral("/orders"));
        QCOMPARE(again.orderIds(), QStringList{id});
    }
};

ZMO_TEST(TestOrderLinks)
#include "tst_links.moc"
