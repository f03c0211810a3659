/*
 * Tests how an order store takes in input files: it copies them under unique names, reads their
 * text in the background, replaces generated inputs and picks up after an interrupted run. Each
 * test builds its own InputsFixture, whose temporary folder outlives the store, so reopen() shows
 * what has really reached the disk. Attaching returns an id while the status is still
 * "extracting"; the result comes in once events are processed, which the QTRY_ macros do while
 * they wait. Checks made before such a wait therefore see the state before the reading, and many
 * tests end by waiting for the readings still running.
 */
#include "core/fileio.h"
#include "app/wiring.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <memory>

#include <sys/stat.h>

// An orders folder with one order, and a folder of source files.
struct InputsFixture
{
    // Declared before the store, so it is destroyed after it: the store closes while its folder
    // still exists.
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;
    // Looked at by each reopen(), so a test can change it and reopen to get a store of the other
    // kind on the same data.
    bool wired; // whether the store gets the program's reader and kinds

    // The order is created once, in the first store. Its id stays good across reopen(), since the
    // data root is the same.
    explicit InputsFixture(bool wired = true)
        : wired(wired)
    {
        reopen();
        order = store->create(QStringLiteral("Училище"));
    }
    void reopen()
    {
        // The old store must be gone before the new one opens the same folder. The assignment
        // alone would build the new store first, and two would work on the same orders for a
        // moment. Pointers to the old store, such as those a QSignalSpy was given, are dead from
        // here on.
        store.reset();
        store = std::make_unique<OrderStore>(root.ordersDir());
        if (wired)
            wiring::wireOrderStore(*store);
    }
    // The name may hold a subfolder, as in "друг/Тайна.txt"; it is taken relative to the folder of
    // sources, which lies outside the orders.
    QString source(const QString &name, const QByteArray &bytes = "данни")
    {
        return root.writeFile(QStringLiteral("източник/") + name, bytes);
    }
    // Returns an empty id when the store refuses the file. The reason goes to the test log, since
    // the caller sees just the failed comparison that follows.
    QString attach(const QString &path)
    {
        QString err;
        const QString id = store->addInput(order, path, &err);
        if (id.isEmpty())
            qWarning("attach failed: %s", qPrintable(err));
        return id;
    }
    // Asks the store afresh at each call, so it can be polled. An unknown id gives an empty
    // object, which is how the tests see that an input is gone.
    QJsonObject record(const QString &id) const
    {
        for (const QJsonValue &v : store->inputs(order))
            if (v.toObject().value(QStringLiteral("id")).toString() == id)
                return v.toObject();
        return {};
    }
    // Takes the status from inputText() rather than from the record, so an id without a record
    // yields "missing" instead of an empty string.
    QString status(const QString &id) const
    {
        QString st;
        store->inputText(order, id, &st);
        return st;
    }
    QString dir() const { return store->orderDir(order); }
    // Texts are filed by input id, not by file name, so the text of an input is found without
    // knowing which numbered name its copy got.
    QString textFile(const QString &id) const
    {
        return dir() + QStringLiteral("/входящи/.текст/") + id + QStringLiteral(".txt");
    }
    // Counts the watchers that are children of the store. A watcher counts until it is deleted,
    // even when its reading has finished, so a test has to wait for zero with QTRY_COMPARE, which
    // lets events and deferred deletions run.
    int runningExtractions() const
    {
        return int(store->findChildren<QFutureWatcher<InputReading> *>().size());
    }
};

class TestOrderInputs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The number goes before the last suffix: "a.b.XLSX" becomes "a.b (2).XLSX", and the format is
    // that suffix in lower case, "xlsx". A final point leaves the format empty and is dropped from
    // the numbered name, while the first copy keeps it.
    void namesAreMadeUnique_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("format");
        QTest::newRow("suffix") << "Оферта.pdf" << "Оферта (2).pdf" << "pdf";
        QTest::newRow("no suffix") << "README" << "README (2)" << "";
        QTest::newRow("two points") << "a.b.XLSX" << "a.b (2).XLSX" << "xlsx";
        QTest::newRow("final point") << "бележка." << "бележка (2)" << "";
    }
    void namesAreMadeUnique()
    {
        QFETCH(QString, source);
        QFETCH(QString, second);
        QFETCH(QString, format);
        InputsFixture f;
        QSignalSpy changed(f.store.get(), &OrderStore::orderChanged);
        const QString path = f.source(source, "1234567");
        const QString a = f.attach(path);
        const QString b = f.attach(path);
        const QRegularExpression idRe(QStringLiteral("^i[0-9a-f]{12}$"));
        QVERIFY(idRe.match(a).hasMatch());
        QVERIFY(idRe.match(b).hasMatch());
        QVERIFY(a != b);
        // One signal for each attachment. No events have been processed since, so the end of a
        // reading cannot have added to the count.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), f.order);

        const QJsonObject ra = f.record(a);
        const QJsonObject rb = f.record(b);
        QCOMPARE(ra.value(QStringLiteral("name")).toString(), source);
        QCOMPARE(rb.value(QStringLiteral("name")).toString(), second);
        QCOMPARE(rb.value(QStringLiteral("file")).toString(), QStringLiteral("входящи/") + second);
        // Searches by three characters from inside the name. For "Оферта.pdf" that is "фер", which
        // both copies contain, so the earlier one must win; for "a.b.XLSX" it is ".b.", which "a.b
        // (2).XLSX" does not contain.
        QCOMPARE(f.store->findInput(f.order, source.mid(1, 3)).value(QStringLiteral("id")).toString(), a);
        QCOMPARE(rb.value(QStringLiteral("format")).toString(), format);
        QCOMPARE(rb.value(QStringLiteral("size")).toInt(), 7);
        QVERIFY(!rb.value(QStringLiteral("added")).toString().isEmpty());
        QCOMPARE(rb.value(QStringLiteral("status")).toString(), QStringLiteral("extracting"));
        QCOMPARE(readTextFile(f.dir() + QStringLiteral("/входящи/") + second), QStringLiteral("1234567"));

        // The copy is read-only and for its owner alone.
        // (The mode bits themselves: the user's own rights say nothing when run as root.)
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(f.dir() + QStringLiteral("/входящи/") + source).constData(), &st), 0);
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode
        // has to be exactly 0400.
        QCOMPARE(st.st_mode & 07777, mode_t(0400));

        // The record is on disk.
        f.reopen();
        QCOMPARE(f.store->inputs(f.order).size(), 2);
        // The reopened store starts the unfinished readings again; they are waited for before the
        // fixture and its folder go.
        QTRY_COMPARE(f.runningExtractions(), 0);
    }

    // Both spellings of the name must end up as the composed one, on disk and in the record. They
    // therefore compete for the same name: the first gets "Тайна.txt", the next "(2)", and the
    // third goes past both to "(3)".
    void namesAreKeptComposed()
    {
        InputsFixture f;
        const QString nfd = QStringLiteral("Таи\u0306на.txt"); // "Тайна" with a combining breve
        const QString nfc = QStringLiteral("Тайна.txt");
        QVERIFY(nfd != nfc);
        const QString a = f.attach(f.source(nfd));
        QCOMPARE(f.record(a).value(QStringLiteral("name")).toString(), nfc);
        QVERIFY(QFileInfo::exists(f.dir() + QStringLiteral("/входящи/") + nfc));
        // The subfolder keeps this source apart from the decomposed one even on a file system that
        // takes the two spellings for the same name.
        const QString b = f.attach(f.source(QStringLiteral("друг/") + nfc));
        QCOMPARE(f.record(b).value(QStringLiteral("name")).toString(), QStringLiteral("Тайна (2).txt"));
        const QString c = f.attach(f.source(nfd));
        QCOMPARE(f.record(c).value(QStringLiteral("name")).toString(), QStringLiteral("Тайна (3).txt"));
        // The query is decomposed and in lower case, so it matches only if the search composes it
        // and ignores case as well.
        QCOMPARE(f.store->findInput(f.order, QStringLiteral("таи\u0306на")).value(QStringLiteral("id")).toString(), a);
        QTRY_COMPARE(f.runningExtractions(), 0);
    }

    void unrecordedFileTakesItsName()
    {
        InputsFixture f;
        // Written past the store, so no record names this file. A free name must be looked for on
        // disk too, or the copy would overwrite it.
        f.root.writeFile(QStringLiteral("orders/") + f.order + QStringLiteral("/входящи/план.txt"), "чужд");
        const QString id = f.attach(f.source(QStringLiteral("план.txt")));
        QCOMPARE(f.record(id).value(QStringLiteral("name")).toString(), QStringLiteral("план (2).txt"));
        QCOMPARE(readTextFile(f.dir() + QStringLiteral("/входящи/план.txt")), QStringLiteral("чужд"));
        QTRY_COMPARE(f.runningExtractions(), 0);
    }

    // The first column picks the case that refusals() sets up; the second is the full message,
    // compared word for word.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder") << "folder" << "„папка“ не е файл.";
        QTest::newRow("missing") << "missing" << "„няма.txt“ не е файл.";
        QTest::newRow("unknown order") << "order" << "Няма такава поръчка.";
        QTest::newRow("hidden name") << "hidden" << "Недопустимо име на файл „.env“.";
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, error);
        InputsFixture f;
        QString path;
        QString order = f.order;
        if (what == QLatin1String("folder")) {
            path = f.root.path() + QStringLiteral("/папка");
            QDir().mkpath(path);
        } else if (what == QLatin1String("missing")) {
            path = f.root.path() + QStringLiteral("/няма.txt");
        } else if (what == QLatin1String("order")) {
            // The source is a good file here, so the unknown order is the one thing left to
            // refuse.
            path = f.source(QStringLiteral("a.txt"));
            order = QStringLiteral("o-no-such");
        } else {
            path = f.source(QStringLiteral(".env"));
        }
        QSignalSpy changed(f.store.get(), &OrderStore::orderChanged);
        QString err;
        QVERIFY(f.store->addInput(order, path, &err).isEmpty());
        QCOMPARE(err, error);
        // A refusal must leave no trace: no signal, no record and no copy in the inputs folder.
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.store->inputs(f.order).isEmpty());
        QCOMPARE(QDir(f.dir() + QStringLiteral("/входящи")).entryList(QDir::Files).size(), 0);
    }

    void csvIsExtractedInTheBackground()
    {
        InputsFixture f;
        // The sheet takes its name from the file's base name, "КСС". Its two lines give "2 реда",
        // so the heading counts as a row, and the cells split at ";" come back joined by " | "
        // after the row number.
        const QString id = f.attach(f.source(QStringLiteral("КСС.csv"), "№;Наименование;Мярка\n1;Изкоп;м3\n"));
        // Attaching returns before the reading: the text is not there yet.
        QString st;
        QCOMPARE(f.store->inputText(f.order, id, &st), QString());
        QCOMPARE(st, QStringLiteral("extracting"));
        QSignalSpy changed(f.store.get(), &OrderStore::orderChanged);

        QTRY_COMPARE(f.status(id), QStringLiteral("ok"));
        // The spy was set up after attaching, so this one signal is the end of the reading.
        QCOMPARE(changed.count(), 1);
        const QString text = f.store->inputText(f.order, id, &st);
        QVERIFY(text.startsWith(QStringLiteral("## Лист: КСС (2 реда)\n1: № | Наименование | Мярка")));
        QCOMPARE(readTextFile(f.textFile(id)), text);
        const QJsonObject r = f.record(id);
        QCOMPARE(r.value(QStringLiteral("sheets")).toArray(), QJsonArray{QStringLiteral("КСС")});
        // The length is that of the QString, in UTF-16 units and not in bytes: a Cyrillic letter
        // counts as one here though it takes two bytes in UTF-8.
        QCOMPARE(r.value(QStringLiteral("chars")).toInt(), text.size());
        // Keys that do not apply are left out of the record rather than stored empty, so
        // contains() is the right check.
        QVERIFY(!r.contains(QStringLiteral("error")));
        QVERIFY(!r.contains(QStringLiteral("pages")));

        // Plain text has no sheets.
        const QString txt = f.attach(f.source(QStringLiteral("бележка.txt"), "Срок: 30 дни"));
        QTRY_COMPARE(f.status(txt), QStringLiteral("ok"));
        QCOMPARE(f.store->inputText(f.order, txt), QStringLiteral("Срок: 30 дни"));
        QVERIFY(!f.record(txt).contains(QStringLiteral("sheets")));

        // The result is on disk.
        f.reopen();
        QCOMPARE(f.status(id), QStringLiteral("ok"));
        QCOMPARE(f.store->inputText(f.order, id), text);
    }

    // The second result is handed to finishExtraction() directly, so it is checked without
    // waiting. By then the text file already has mode 0400, so the store must be able to replace a
    // file that its owner may not open for writing.
    void extractedTextIsReadOnlyForItsOwner()
    {
        InputsFixture f;
        const QString id = f.attach(f.source(QStringLiteral("a.txt"), "първи"));
        QTRY_COMPARE(f.status(id), QStringLiteral("ok"));
        struct stat st;
        const QByteArray path = QFile::encodeName(f.textFile(id));
        QCOMPARE(::stat(path.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0400));
        // A reading that comes back again (its record was not saved the first
        // time) still stores its text, and the mode stays.
        f.store->finishExtraction(f.order, id, QStringLiteral("втори"), true, QString(), 0,
                                  QString(), {});
        QCOMPARE(f.status(id), QStringLiteral("ok"));
        QCOMPARE(f.store->inputText(f.order, id), QStringLiteral("втори"));
        QCOMPARE(::stat(path.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0400));
    }

    void unreadableFormatEndsInError()
    {
        InputsFixture f;
        const QString id = f.attach(f.source(QStringLiteral("чертеж.xyz")));
        QTRY_COMPARE(f.status(id), QStringLiteral("error"));
        const QJsonObject r = f.record(id);
        // The default of -1 tells a missing "chars" from a stored 0; a failed reading must record
        // the 0.
        QCOMPARE(r.value(QStringLiteral("chars")).toInt(-1), 0);
        QCOMPARE(r.value(QStringLiteral("error")).toString(), QStringLiteral("Форматът .xyz не се поддържа за четене."));
        QVERIFY(!QFileInfo::exists(f.textFile(id)));
        QVERIFY(QFileInfo::exists(f.dir() + QStringLiteral("/входящи/чертеж.xyz"))); // the file is kept
        QString st;
        // The id has the right form but belongs to no input. That is "missing", which callers can
        // tell from a reading that failed.
        QCOMPARE(f.store->inputText(f.order, QStringLiteral("i000000000000"), &st), QString());
        QCOMPARE(st, QStringLiteral("missing"));
    }

    void unwritableTextIsAnError()
    {
        InputsFixture f;
        // A file where the texts' folder should be: the text cannot be stored.
        const QString texts = f.dir() + QStringLiteral("/входящи/.текст");
        // The folder has to go before a file can take its name. removeRecursively() also succeeds
        // when there is no such folder.
        QVERIFY(QDir(texts).removeRecursively());
        f.root.writeFile(QStringLiteral("orders/") + f.order + QStringLiteral("/входящи/.текст"), "x");
        // Attaching still works, since the copy goes into the folder above. The failure comes up
        // only when the text is to be stored, and so it lands in the record instead of in the
        // error of addInput().
        const QString id = f.attach(f.source(QStringLiteral("a.txt"), "текст"));
        QTRY_COMPARE(f.status(id), QStringLiteral("error"));
        const QJsonObject r = f.record(id);
        QCOMPARE(r.value(QStringLiteral("chars")).toInt(-1), 0);
        QVERIFY(r.value(QStringLiteral("error")).toString().startsWith(
            QStringLiteral("Текстът на „a.txt“ не може да се запише")));
    }

    // Runs in release builds only. A new attachment to a store without a reader ends in an error,
    // unlike an input already waiting when such a store is opened: that one stays "extracting", as
    // unfinishedExtractionResumes() shows.
    void withoutReaderExtractionFails()
    {
#ifndef QT_NO_DEBUG
        QSKIP("a debug build asserts on a store without a reader");
#endif
        InputsFixture f(false);
        const QString id = f.attach(f.source(QStringLiteral("a.txt")));
        QCOMPARE(f.status(id), QStringLiteral("extracting"));
        QTRY_COMPARE(f.status(id), QStringLiteral("error"));
        QVERIFY(!f.record(id).value(QStringLiteral("error")).toString().isEmpty());
    }

    // The order of attaching matters: "Оферта-допълнение.pdf" comes first, so a plain search for a
    // part would return it for "оферта" too. An input with that very base name has to win over the
    // earlier partial match.
    void findInput()
    {
        InputsFixture f;
        const QString part = f.attach(f.source(QStringLiteral("Оферта-допълнение.pdf")));
        const QString offer = f.attach(f.source(QStringLiteral("Оферта.pdf")));
        const QString bill = f.attach(f.source(QStringLiteral("КСС.xlsx")));
        // No match gives an empty object and so an empty id, which can be compared like the
        // others.
        const auto found = [&f](const QString &q) {
            return f.store->findInput(f.order, q).value(QStringLiteral("id")).toString();
        };
        QCOMPARE(found(QStringLiteral("ферт")), part);         // part of a name: the earlier wins
        QCOMPARE(found(QStringLiteral(" оферта ")), offer);    // base name ignoring case beats a part
        QCOMPARE(found(QStringLiteral("ОФЕРТА.PDF")), offer);
        QCOMPARE(found(QStringLiteral("КСС.xlsx")), bill);
        QCOMPARE(found(bill), bill);
        QCOMPARE(found(QStringLiteral("няма")), QString());
        // An empty query must find nothing, although an empty string is part of any name.
        QCOMPARE(found(QString()), QString());
        QVERIFY(f.store->findInput(QStringLiteral("o-no-such"), QStringLiteral("КСС")).isEmpty());
        QTRY_COMPARE(f.runningExtractions(), 0);
    }

    // The last argument is a key: putting again under the same key replaces the input that carries
    // it. The user's file has the same name but no key, so it must survive with its text, and the
    // generated one has to take "(2)".
    void generatedInputIsReplaced()
    {
        InputsFixture f;
        const QString user = f.attach(f.source(QStringLiteral("екзекутив.txt"), "потребителски"));
        const QString first = f.store->putGeneratedInput(f.order, QStringLiteral("екзекутив.txt"), "първи",
                                                         QStringLiteral("det1"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(f.record(first).value(QStringLiteral("name")).toString(), QStringLiteral("екзекутив (2).txt"));
        QCOMPARE(f.record(first).value(QStringLiteral("generated")).toString(), QStringLiteral("det1"));
        QTRY_COMPARE(f.status(first), QStringLiteral("ok"));
        QVERIFY(QFileInfo::exists(f.textFile(first)));
        f.reopen(); // the key is on disk
        QCOMPARE(f.record(first).value(QStringLiteral("generated")).toString(), QStringLiteral("det1"));

        QString err;
        const QString second = f.store->putGeneratedInput(f.order, QStringLiteral("екзекутив.txt"), "втори",
                                                          QStringLiteral("det1"), &err);
        QVERIFY2(!second.isEmpty(), qPrintable(err));
        QVERIFY(second != first);
        // Two inputs, not three: the user's file and the second generated one. The first is gone
        // together with its record and its text.
        QCOMPARE(f.store->inputs(f.order).size(), 2);
        QVERIFY(f.record(first).isEmpty());
        QVERIFY(!QFileInfo::exists(f.textFile(first)));
        // The replaced input gives its name back, so the new one is "(2)" again and not "(3)".
        QCOMPARE(f.record(second).value(QStringLiteral("name")).toString(), QStringLiteral("екзекутив (2).txt"));
        QTRY_COMPARE(f.status(second), QStringLiteral("ok"));
        QCOMPARE(f.store->inputText(f.order, second), QStringLiteral("втори"));
        QCOMPARE(f.store->inputText(f.order, user), QStringLiteral("потребителски"));
        // No scratch folder is left in the order.
        QStringList dirs = QDir(f.dir()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        dirs.sort();
        // The listing includes hidden folders, since the name of a scratch folder begins with a
        // point and would otherwise go unseen.
        QCOMPARE(dirs, QStringList({QStringLiteral("входящи"), QStringLiteral("документи"),
                                    QStringLiteral("история")}));

        // A name that cannot be a file name changes nothing.
        QVERIFY(f.store->putGeneratedInput(f.order, QStringLiteral("../x.txt"), "x", QStringLiteral("det1"), &err)
                    .isEmpty());
        QVERIFY(!err.isEmpty());
        // The refusal must come before anything is removed: the input that already holds the key
        // "det1" is still there.
        QVERIFY(!f.record(second).isEmpty());
        QVERIFY(f.store->putGeneratedInput(QStringLiteral("o-no-such"), QStringLiteral("a.txt"), "x",
                                           QStringLiteral("k"), &err)
                    .isEmpty());
        QCOMPARE(err, QStringLiteral("Няма такава поръчка."));
    }

    // A program killed while it replaced a generated input leaves the
    // earlier input's files in a scratch folder and its lock behind: at the
    // next opening they go back while the record still names them, and the
    // scratch folder goes.
    void interruptedReplacementIsUndoneAtOpening()
    {
        InputsFixture f;
        const QString first = f.store->putGeneratedInput(f.order, QStringLiteral("план.txt"), "първи",
                                                         QStringLiteral("det1"));
        QTRY_COMPARE(f.status(first), QStringLiteral("ok"));
        const QString copy = f.dir() + QStringLiteral("/входящи/план.txt");
        const QString scratch = f.dir() + QStringLiteral("/.generated-Ab12Cd");
        QVERIFY(QDir().mkpath(scratch));
        // The copy is 0400 when it is moved away. It gets write permission here so that the check
        // for 0400 after reopening shows that the store sets the mode again, not just that the
        // move kept it.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::rename(copy, scratch + QStringLiteral("/old-0")));
        QVERIFY(QFile::rename(f.textFile(first), scratch + QStringLiteral("/old-1")));
        QVERIFY(writeFileViaTemp(scratch + QStringLiteral("/old-2"), "чужд"));
        // Maps each file in the scratch folder to its place relative to the order's folder. The
        // record names the first two places but not "друг.txt", so "old-2" must be dropped with
        // the scratch folder instead of being put back.
        const QJsonObject manifest{{"old-0", "входящи/план.txt"},
                                   {"old-1", "входящи/.текст/" + first + ".txt"},
                                   {"old-2", "входящи/друг.txt"}};
        QVERIFY(writeFileViaTemp(scratch + QStringLiteral("/manifest.json"), QJsonDocument(manifest).toJson()));
        // the lock of a program that is gone
        QVERIFY(writeFileViaTemp(f.dir() + QLatin1Char('/') + OrderStore::LockFile,
                                 "999999999\nzmo-dev\n" + QSysInfo::machineHostName().toUtf8() + "\n"));

        // Opening the store is what starts the recovery. The lock names this machine because a
        // process number can be checked only on the host it belongs to; with another host's name
        // the lock could not be known to be stale.
        f.reopen();
        QCOMPARE(readTextFile(copy), QStringLiteral("първи"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0400));
        QCOMPARE(f.store->inputText(f.order, first), QStringLiteral("първи"));
        QVERIFY(!QFileInfo::exists(scratch));
        QVERIFY(!QFileInfo::exists(f.dir() + QStringLiteral("/входящи/друг.txt")));
        QVERIFY(!QFileInfo::exists(f.dir() + QLatin1Char('/') + OrderStore::LockFile));
    }

    void columnsAreSetAndRemoved()
    {
        InputsFixture f;
        const QString id = f.attach(f.source(QStringLiteral("КСС.csv"), "a;b\n"));
        QSignalSpy changed(f.store.get(), &OrderStore::orderChanged);
        const QJsonObject cols{{QStringLiteral("КСС"), QJsonArray{2, 0, -1, 1, -1, -1, -1, -1}}};
        QVERIFY(f.store->setInputColumns(f.order, id, cols));
        // Counted before reopen(), which destroys the store this spy watches. No events have run,
        // so the signal comes from setInputColumns() itself.
        QCOMPARE(changed.count(), 1);
        f.reopen();
        QCOMPARE(f.record(id).value(QStringLiteral("columns")).toObject(), cols);
        // An empty object removes the key from the record instead of storing an empty value.
        QVERIFY(f.store->setInputColumns(f.order, id, {}));
        QVERIFY(!f.record(id).contains(QStringLiteral("columns")));
        QVERIFY(!f.store->setInputColumns(f.order, QStringLiteral("i000000000000"), cols));
        QVERIFY(!f.store->setInputColumns(QStringLiteral("o-no-such"), id, cols));
        QTRY_COMPARE(f.status(id), QStringLiteral("ok"));
    }

    void extractionAfterRemovalWritesNothing()
    {
        InputsFixture f;
        // Taken while the order still exists, so the last check does not depend on what orderDir()
        // gives for a removed order.
        const QString dir = f.dir();
        f.attach(f.source(QStringLiteral("a.csv"), "1,2\n"));
        QVERIFY(f.store->removeOrder(f.order));
        // The reading is still under way when the order goes. Its late result must be dropped, as
        // storing it would bring the folder back.
        QTRY_COMPARE(f.runningExtractions(), 0);
        QVERIFY(!QFileInfo::exists(dir));
    }

    void unfinishedExtractionResumes()
    {
        InputsFixture f;
        const QString id = f.attach(f.source(QStringLiteral("a.csv"), "1,2\n"));
        // The program ends before the reading has come back.
        f.store.reset();

        // Without a reader the input keeps waiting.
        f.wired = false;
        f.reopen();
        // Gives a start put off to the event loop its chance, so that finding no reading
        // afterwards means something.
        QCoreApplication::processEvents();
        QCOMPARE(f.status(id), QStringLiteral("extracting"));
        QCOMPARE(f.runningExtractions(), 0);

        f.wired = true;
        f.reopen();
        f.store->reload(); // loading again does not start a second reading
        // Checked before events run, while the reading started by the opening still counts. Two
        // here would mean that reload() had started the same input again.
        QCOMPARE(f.runningExtractions(), 1);
        QTRY_COMPARE(f.status(id), QStringLiteral("ok"));
        QVERIFY(f.store->inputText(f.order, id).startsWith(QStringLiteral("## Лист: a")));
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file.
ZMO_TEST(TestOrderInputs)
#include "tst_orderinputs.moc"
