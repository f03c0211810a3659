/*
 * Exercises the order store on a temporary folder: creating, listing, renaming and removing
 * orders, and writing, undoing, approving and removing their documents. Each test that needs
 * orders builds its own fixture, changes the store through its public calls and then compares
 * three views: the returned error, the state in memory and the files on disk. Reopening the
 * fixture drops the state in memory, so what is seen afterwards was saved or repaired on loading.
 * Version numbers run through nearly everything: a write names the version it was based on, the
 * history copy carries the number of the replaced version, and approvals and dependency marks
 * refer to versions.
 */
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "core/clock.h"
#include "core/fileio.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"
#include "testkinds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Error texts are compared word for word in many places, so rewording a message in the store means
// changing it here too.
class TestOrderStore : public QObject
{
    Q_OBJECT

    // A store with the parameters kind, "ksa", "lkg" (made from "ksa") and acts.
    struct Fixture
    {
        // Declared first and therefore destroyed last, after the store that works in it.
        TempDataRoot root;
        std::unique_ptr<OrderStore> store;
        // Refers to the kind registered with the current store. open() registers a new one, so a
        // "blocked" text set earlier does not carry over.
        TestKind *ksa = nullptr;
        Fixture() { open(); }
        void open()
        {
            // Closes the old store before the new one is built; assignment alone would have both
            // alive over the same folder for a moment.
            store.reset();
            store = std::make_unique<OrderStore>(root.ordersDir());
            store->addType(new ParamsDocument(anyChoice()));
            // The file name has a folder of its own, so the first write of "ksa" also involves a
            // subfolder of "документи".
            ksa = new TestKind(QStringLiteral("ksa"), QStringLiteral("КСС с анализи"), {},
                               QStringLiteral("ксс/analizi.md"));
            store->addType(ksa);
            store->addType(new TestKind(QStringLiteral("lkg"), QStringLiteral("Линеен календарен график"),
                                        {QStringLiteral("ksa")}, QStringLiteral("график/lkg.md")));
            store->addType(new TestFamily);
        }
        QString dir(const QString &id) const { return store->orderDir(id); }
    };

private Q_SLOTS:
    void createLaysOutFolderAndRecord()
    {
        Fixture f;
        QSignalSpy spy(f.store.get(), &OrderStore::ordersChanged);
        // Blanks at the ends are trimmed but the double space inside stays, as the record and the
        // parameters text below confirm.
        const QString id = f.store->create(QStringLiteral("  Ново  училище "));
        QVERIFY(QRegularExpression(QStringLiteral("^o[0-9a-f]{16}$")).match(id).hasMatch());
        QCOMPARE(spy.count(), 1);
        const QString d = f.dir(id);
        QVERIFY(QFileInfo(d + QStringLiteral("/входящи/.текст")).isDir());
        QVERIFY(QFileInfo(d + QStringLiteral("/история")).isDir());
        // Creation is not logged. That is why the history sizes in the later tests count from the
        // first write after it.
        QVERIFY(!QFileInfo::exists(d + QStringLiteral("/история/params.log")));
        QCOMPARE(readTextFile(d + QStringLiteral("/документи/params.md")),
                 ParamsDocument(anyChoice()).initialText(QStringLiteral("Ново  училище")));

        QFile file(d + QStringLiteral("/поръчка.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // Checked on the raw bytes, because parsing throws the indentation away.
        QVERIFY(raw.contains("\n    \"created\"")); // indented by four spaces
        const QJsonObject rec = QJsonDocument::fromJson(raw).object();
        QCOMPARE(rec.value("version").toInt(), 1);
        QCOMPARE(rec.value("id").toString(), id);
        QCOMPARE(rec.value("name").toString(), QStringLiteral("Ново  училище"));
        // The "named" mark is absent until a rename sets it, so a created name can be told from
        // one given later.
        QVERIFY(!rec.contains("named"));
        QVERIFY(rec.value("inputs").toArray().isEmpty());
        const QJsonObject params = rec.value("documents").toObject().value("params").toObject();
        QCOMPARE(params.value("version").toInt(), 1);
        QCOMPARE(params.value("by").toString(), QStringLiteral("програмата"));
        QCOMPARE(params.value("summary").toString(), QStringLiteral("създаден"));
        QCOMPARE(f.store->documentIds(id), QStringList{QStringLiteral("params")});
    }

    void namesAndRename()
    {
        Fixture f;
        QString err;
        // A name of blanks alone is empty after trimming; it is refused, and no order is listed.
        QVERIFY(f.store->create(QStringLiteral(" \t "), &err).isEmpty());
        QCOMPARE(err, QStringLiteral("Въведете име на поръчката."));
        QVERIFY(f.store->orderIds().isEmpty());

        const QString id = f.store->create(QStringLiteral("Старо"));
        QVERIFY(!f.store->rename(id, QStringLiteral("  "), &err));
        QCOMPARE(err, QStringLiteral("Празно име."));
        // An unknown order is refused with the same text as an empty name.
        QVERIFY(!f.store->rename(QStringLiteral("o0000000000000000"), QStringLiteral("x"), &err));
        QCOMPARE(err, QStringLiteral("Празно име."));

        QStringList order;
        // Both signals append to one list, which fixes their order as well as their number: the
        // list of orders is announced first, then the order itself.
        connect(f.store.get(), &OrderStore::ordersChanged, this, [&] { order << "orders"; });
        connect(f.store.get(), &OrderStore::orderChanged, this, [&] { order << "order"; });
        QVERIFY(f.store->rename(id, QStringLiteral("  Ново  училище "), &err));
        QCOMPARE(order, (QStringList{"orders", "order"}));
        // Rename reduces the inner double space to one, unlike create.
        QCOMPARE(f.store->orderName(id), QStringLiteral("Ново училище"));
        QVERIFY(f.store->orderRecord(id).value("named").toBool());
        f.open(); // written through to disk
        QCOMPARE(f.store->orderName(id), QStringLiteral("Ново училище"));
    }

    void listingNewestFirstAndForeignFoldersSkipped()
    {
        Fixture f;
        // The clock is set to January and then to March, so the expected order cannot depend on
        // how fast the two orders are created.
        zclock::Override clock([] { return QDateTime(QDate(2026, 1, 1), QTime(10, 0)); });
        const QString older = f.store->create(QStringLiteral("А"));
        clock.set([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0)); });
        const QString newer = f.store->create(QStringLiteral("Б"));
        QCOMPARE(f.store->orderIds(), (QStringList{newer, older}));

        // Four folders that must not be listed: one without a record, one with broken JSON, one
        // whose record has version 2, and one whose record carries an id other than the folder's
        // name.
        f.root.writeFile(QStringLiteral("orders/onorecord/x.txt"), "x");
        f.root.writeFile(QStringLiteral("orders/obadjson/поръчка.json"), "{nope");
        f.root.writeFile(QStringLiteral("orders/ov2/поръчка.json"), R"({"version":2,"id":"ov2"})");
        f.root.writeFile(QStringLiteral("orders/oother/поръчка.json"), R"({"version":1,"id":"oX"})");
        f.open();
        QCOMPARE(f.store->orderIds(), (QStringList{newer, older}));
        // Skipping must not turn into cleaning up: the broken and the version 2 records stay on
        // disk.
        QVERIFY(QFileInfo::exists(f.root.ordersDir() + QStringLiteral("/obadjson/поръчка.json")));
        QCOMPARE(readTextFile(f.root.ordersDir() + QStringLiteral("/ov2/поръчка.json")),
                 QStringLiteral(R"({"version":2,"id":"ov2"})"));

        const QString missing = QStringLiteral("o1111111111111111");
        QVERIFY(f.store->orderName(missing).isEmpty());
        // orderDir() just joins the root and the id, so a path comes back even for an order that
        // does not exist; it proves nothing about existence.
        QCOMPARE(f.store->orderDir(missing), f.root.ordersDir() + QStringLiteral("/") + missing);
        // Saving an id that is not an order's neither lists it nor writes it.
        QString err;
        QVERIFY(!f.store->saveOrder(missing, &err));
        QCOMPARE(err, QStringLiteral("Няма такава поръчка."));
        QVERIFY(!f.store->hasOrder(missing));
        QVERIFY(!QFileInfo::exists(f.root.ordersDir() + QStringLiteral("/") + missing));
        QCOMPARE(f.store->orderIds(), (QStringList{newer, older}));
        QSignalSpy spy(f.store.get(), &OrderStore::ordersChanged);
        QVERIFY(!f.store->removeOrder(missing));
        // A removal that did nothing must not announce a change.
        QCOMPARE(spy.count(), 0);
        QVERIFY(f.store->removeOrder(older));
        QVERIFY(!QFileInfo::exists(f.dir(older)));
        QCOMPARE(f.store->orderIds(), QStringList{newer});
    }

    void writeVersionsAndHistory()
    {
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        const QString initial = f.store->document(id, QStringLiteral("params"));
        QString err;
        // The value contains a colon itself, so the parameters may hold "Ремонт: покрив" after the
        // first colon of the line.
        const QString changed = initial + QStringLiteral("Обект: Ремонт: покрив\n");
        // Creation left params at version 1, so a writer who says they read version 0 is turned
        // away.
        QVERIFY(!f.store->write(id, "params", changed, "аз", "x", 0, &err));
        QCOMPARE(err, QStringLiteral("Документът „Параметри на поръчката“ е променен междувременно (текуща версия 1, "
                                     "прочетена 0). Прочетете го отново и повторете промяната."));
        QSignalSpy changedSpy(f.store.get(), &OrderStore::orderChanged);
        QVERIFY(f.store->write(id, "params", changed, "аз", "обект", 1, &err));
        QCOMPARE(changedSpy.count(), 1);
        QCOMPARE(f.store->version(id, "params"), 2);
        // The copy bears the number of the text it holds, so the write that makes version 2 saves
        // the old text as v1.md, while its log line says version 2.
        QCOMPARE(readTextFile(f.dir(id) + QStringLiteral("/история/params/v1.md")), initial);
        QFile log(f.dir(id) + QStringLiteral("/история/params.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Splitting "line\n" at the line feed gives the line and an empty rest, hence two parts
        // for one entry.
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.size(), 2); // one line and the final line feed
        // QJsonObject keeps its keys sorted, so a compact line starts with "by" and ends with
        // "version".
        QVERIFY(lines.at(0).startsWith("{\"by\":\"аз\",\"summary\":\"обект\",\"time\":\""));
        QVERIFY(lines.at(0).endsWith(",\"version\":2}"));

        // the same text again: nothing changes, not even the time
        const QString updated = f.store->orderRecord(id)["documents"].toObject()["params"].toObject()["updated"].toString();
        // Succeeds without being a change: version, history and "updated" stay as they were, and
        // no signal is sent.
        QVERIFY(f.store->write(id, "params", changed, "аз", "отново", 2, &err));
        QCOMPARE(f.store->version(id, "params"), 2);
        QCOMPARE(f.store->history(id, "params").size(), 1);
        QCOMPARE(changedSpy.count(), 1);
        QCOMPARE(f.store->orderRecord(id)["documents"].toObject()["params"].toObject()["updated"].toString(), updated);

        // a negative expected version skips the check
        QVERIFY(f.store->write(id, "params", initial, "аз", "назад", -1, &err));
        // Going back to the first text still counts as a new version: the number moves from 2 to 3
        // and never returns to 1.
        QCOMPARE(f.store->version(id, "params"), 3);
    }

    void firstWriteValidationAndBlock()
    {
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        QString err;
        // Neither a plain kind nor the family owns this id, so there is nothing to write it with.
        QVERIFY(!f.store->write(id, "nope", "x", "аз", "x", 0, &err));
        QCOMPARE(err, QStringLiteral("Няма документ „nope“ в тази поръчка."));
        QVERIFY(!f.store->write(id, "ksa", "BAD", "аз", "x", 0, &err));
        // The messages from validate() are joined with "; " after the document's title.
        QCOMPARE(err, QStringLiteral("Документът „КСС с анализи“ не е записан: първа грешка; втора грешка"));

        // a file already lying at the path is replaced by the first write,
        // its text kept in the history as "v0"
        QDir().mkpath(f.dir(id) + QStringLiteral("/документи/ксс"));
        // Put there behind the store's back, so the record knows no "ksa" and the version to
        // expect is still 0.
        QVERIFY(writeFileViaTemp(f.dir(id) + QStringLiteral("/документи/ксс/analizi.md"), "стар"));
        QVERIFY(f.store->write(id, "ksa", "v1", "аз", "нов", 0, &err));
        QCOMPARE(f.store->document(id, "ksa"), QStringLiteral("v1"));
        QCOMPARE(QDir(f.dir(id) + QStringLiteral("/история/ksa")).entryList(QDir::Files),
                 QStringList{QStringLiteral("v0.md")});
        QCOMPARE(readTextFile(f.dir(id) + QStringLiteral("/история/ksa/v0.md")), QStringLiteral("стар"));
        // The rescued text gets a file but no entry of its own; the single entry is that of the
        // write.
        QCOMPARE(f.store->history(id, "ksa").size(), 1);

        // Set directly on the registered kind, whose writeBlocked() returns this text; a text that
        // is not empty stops write().
        f.ksa->blocked = QStringLiteral("Заключено сега.");
        // the block is reported before the outdated version
        QVERIFY(!f.store->write(id, "ksa", "v2", "аз", "x", 7, &err));
        QCOMPARE(err, QStringLiteral("Заключено сега."));
        // Passes over the block only. The expected version 1 is given correctly here and the write
        // produces version 2.
        QVERIFY(f.store->writeUnblocked(id, "ksa", "v2", "аз", "x", 1, &err));
        QCOMPARE(f.store->version(id, "ksa"), 2);
    }

    void unsafeDocumentIdsWriteNothingOutside_data()
    {
        QTest::addColumn<QString>("docId");
        // The family owns this id because it starts with "akt/", and its fileName() would give
        // "актове/../../x.md", which leads out of the documents folder.
        QTest::newRow("climb out of a family") << "akt/../../x";
        // No kind owns this id, yet the expected error speaks of an invalid id and not of an
        // unknown document, so the form is checked first.
        QTest::newRow("absolute") << "/tmp/x";
        QTest::newRow("hidden") << "akt/.x";
        // One level below the prefix is the limit: "akt/01" is accepted further down, "akt/a/b" is
        // not.
        QTest::newRow("deeper") << "akt/a/b";
    }
    void unsafeDocumentIdsWriteNothingOutside()
    {
        QFETCH(QString, docId);
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        QString err;
        QVERIFY(!f.store->write(id, docId, "x", "аз", "x", 0, &err));
        QVERIFY(err.startsWith(QStringLiteral("Недопустим идентификатор на документ")));
        // The path is empty for such an id, so a caller gets nothing it could open by mistake.
        QVERIFY(f.store->docPath(id, docId).isEmpty());
        QVERIFY(f.store->document(id, docId).isEmpty());
        QVERIFY(!QFileInfo::exists(f.root.ordersDir() + QStringLiteral("/x.md")));
        QVERIFY(f.store->write(id, "akt/01", "акт", "аз", "x", 0, &err));
        QVERIFY(QFileInfo::exists(f.dir(id) + QStringLiteral("/документи/актове/01.md")));
        // The document's file follows the kind's fileName(), "актове/01.md", while its history
        // follows the id, "akt/01".
        QVERIFY(QFileInfo::exists(f.dir(id) + QStringLiteral("/история/akt/01.log")));
    }

    void undoAndRemove()
    {
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        QString err;
        // Only version 1 exists, so there is nothing to go back to.
        QVERIFY(!f.store->undo(id, "params", "аз", &err));
        QCOMPARE(err, QStringLiteral("Няма предишна версия."));
        // v is the version each write expects: 0 starts the document with "текст 1", and 4 makes
        // version 5 with "текст 5".
        for (int v = 0; v < 5; ++v)
            QVERIFY(f.store->write(id, "ksa", QStringLiteral("текст %1").arg(v + 1), "аз", "x", v, &err));
        QVERIFY(f.store->undo(id, "ksa", "аз", &err));
        // Undo moves forward: it writes the text of version 4 as a new version 6 and keeps "текст
        // 5" as v5.md.
        QCOMPARE(f.store->version(id, "ksa"), 6);
        QCOMPARE(f.store->document(id, "ksa"), QStringLiteral("текст 4"));
        QCOMPARE(f.store->history(id, "ksa").last()["summary"].toString(),
                 QStringLiteral("отменена последната промяна (върната версия 4)"));
        // A second undo takes back the first: the version before 6 is 5, so "текст 5" returns as
        // version 7.
        QVERIFY(f.store->undo(id, "ksa", "аз", &err));
        QCOMPARE(f.store->document(id, "ksa"), QStringLiteral("текст 5"));

        // From version 7 an undo needs v6.md. With that copy gone it must fail and leave the
        // document alone, which the removal below confirms by saving "текст 5".
        QFile::remove(f.dir(id) + QStringLiteral("/история/ksa/v6.md"));
        QVERIFY(!f.store->undo(id, "ksa", "аз", &err));
        QCOMPARE(err, QStringLiteral("Предишната версия не е намерена."));

        QVERIFY(f.store->remove(id, "ksa", "аз", &err));
        // A removed document reports version 0, as one never written does, but its last text stays
        // in the history as v7.md.
        QCOMPARE(f.store->version(id, "ksa"), 0);
        QVERIFY(f.store->document(id, "ksa").isEmpty());
        QCOMPARE(readTextFile(f.dir(id) + QStringLiteral("/история/ksa/v7.md")), QStringLiteral("текст 5"));
        QCOMPARE(f.store->history(id, "ksa").last()["summary"].toString(), QStringLiteral("премахнат"));
        QVERIFY(!f.store->documentIds(id).contains("ksa"));
        QVERIFY(!f.store->remove(id, "ksa", "аз", &err));
        QCOMPARE(err, QStringLiteral("Няма документ „ksa“."));

        // started again: numbering restarts, earlier copies are kept aside
        QVERIFY(f.store->write(id, "ksa", "нов 1", "аз", "x", 0, &err));
        QVERIFY(f.store->write(id, "ksa", "нов 2", "аз", "x", 1, &err));
        // The second write has to save "нов 1" as v1.md, a name taken since the earlier round; the
        // older copy is moved to v1~1.md, not overwritten.
        QCOMPARE(readTextFile(f.dir(id) + QStringLiteral("/история/ksa/v1.md")), QStringLiteral("нов 1"));
        QCOMPARE(readTextFile(f.dir(id) + QStringLiteral("/история/ksa/v1~1.md")), QStringLiteral("текст 1"));
    }

    void approvals()
    {
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        QString err;
        // The kind is registered, but nothing was written yet, so there is no version to approve.
        QVERIFY(!f.store->approve(id, "ksa", 1, "аз", &err));
        QCOMPARE(err, QStringLiteral("Няма документ „ksa“."));
        QVERIFY(f.store->write(id, "params", f.store->document(id, "params") + "Обект: x\n", "аз", "x", 1));
        // The approver was shown version 1 while 2 is current. Accepting it would approve a text
        // the person had not seen.
        QVERIFY(!f.store->approve(id, "params", 1, "аз", &err));
        QCOMPARE(err, QStringLiteral("Документът е променен междувременно (текуща версия 2, показана 1) — "
                                     "одобрението не е записано."));
        // Approval adds a history entry without making a new version; the next write still expects
        // 2.
        QVERIFY(f.store->approve(id, "params", 2, "аз", &err));
        QVERIFY(f.store->isApproved(id, "params"));
        QCOMPARE(f.store->history(id, "params").last()["summary"].toString(), QStringLiteral("одобрена"));
        QVERIFY(f.store->write(id, "params", f.store->document(id, "params") + "Възложител: y\n", "аз", "x", 2));
        // The approval stays on record with its version 2, but it no longer counts once the
        // document is at version 3.
        QVERIFY(!f.store->isApproved(id, "params"));
        QCOMPARE(f.store->approval(id, "params")["version"].toInt(), 2);
    }

    void dependencyMarks()
    {
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        QString err;
        QVERIFY(f.store->write(id, "lkg", "график", "аз", "x", 0)); // made before ksa existed
        // A dependency that does not exist yet is no reason to call a document outdated.
        QVERIFY(f.store->staleItems(id).isEmpty());
        QVERIFY(f.store->write(id, "ksa", "k1", "аз", "x", 0));
        // Now "ksa" exists, but "lkg" has no version of it on record, so the note says "made
        // before" and names only the current version.
        QCOMPARE(f.store->staleNotes(id),
                 QStringList{QStringLiteral("„Линеен календарен график“ е изготвен преди „КСС с анализи“ "
                                            "(сега версия 1) — проверете дали трябва да се обнови.")});
        QVERIFY(f.store->write(id, "ksa", "k2", "аз", "x", 1));
        // Writing "lkg" records the version of "ksa" current at that moment, here 2, which clears
        // the earlier note.
        QVERIFY(f.store->write(id, "lkg", "график 2", "аз", "x", 1)); // made from ksa v2
        QVERIFY(f.store->staleItems(id).isEmpty());
        for (int v = 2; v < 5; ++v)
            QVERIFY(f.store->write(id, "ksa", QStringLiteral("k%1").arg(v + 1), "аз", "x", v));
        const QJsonArray items = f.store->staleItems(id);
        // Versions 3, 4 and 5 of "ksa" still make a single item, with the recorded version and the
        // current one.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]["used"].toInt(), 2);
        QCOMPARE(items[0]["now"].toInt(), 5);
        QCOMPARE(items[0]["text"].toString(),
                 QStringLiteral("„Линеен календарен график“ е изготвен по „КСС с анализи“ версия 2, а "
                                "текущата е 5 — проверете дали трябва да се обнови."));
        // "lkg" lists only "ksa" among its dependencies and has no mark for "params", so there is
        // nothing to confirm.
        QVERIFY(!f.store->acknowledgeStale(id, "lkg", "params", "аз", &err));
        QCOMPARE(err, QStringLiteral("Няма такава зависимост."));
        QVERIFY(f.store->acknowledgeStale(id, "lkg", "ksa", "аз", &err));
        QVERIFY(f.store->staleNotes(id).isEmpty());
        // Confirming moves the mark from 2 to 5 without touching the text, so the version of "lkg"
        // stays 2 and the history entry repeats that number.
        QCOMPARE(f.store->version(id, "lkg"), 2);
        const QJsonObject last = f.store->history(id, "lkg").last().toObject();
        QCOMPARE(last["summary"].toString(),
                 QStringLiteral("потвърдено без обновяване: „КСС с анализи“ версия 2 → 5"));
        QCOMPARE(last["version"].toInt(), 2);

        // a mark outside the kind's list lasts until the next write
        QVERIFY(f.store->setDependency(id, "lkg", "params", 0));
        // The mark says version 0 while params is at 1, so it counts as outdated although the kind
        // does not list it.
        QCOMPARE(f.store->staleItems(id).size(), 1);
        // A write sets the marks anew from the kind's dependsOn(), which names "ksa" alone, so the
        // extra mark disappears.
        QVERIFY(f.store->write(id, "lkg", "график 3", "аз", "x", 2));
        QVERIFY(f.store->staleItems(id).isEmpty());
        // a removed dependency makes no item
        QVERIFY(f.store->remove(id, "ksa", "аз"));
        QVERIFY(f.store->staleItems(id).isEmpty());
    }

    void autoCreatedDocumentRepair()
    {
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        QVERIFY(f.store->write(id, "params", f.store->document(id, "params") + "Обект: x\n", "аз", "x", 1));
        QVERIFY(f.store->approve(id, "params", 2, "аз"));
        const QString path = f.store->docPath(id, "params");
        // The record still says version 2 and approved, but its text is gone; the mismatch is
        // resolved when the store is opened again.
        QFile::remove(path);
        f.open();
        // The document starts over at version 1 with its initial text, and the approval goes too,
        // since the text it was given for no longer exists.
        QCOMPARE(f.store->version(id, "params"), 1);
        QVERIFY(f.store->approval(id, "params").isEmpty());
        QCOMPARE(readTextFile(path), ParamsDocument(anyChoice()).initialText(QStringLiteral("Тест")));

        // a file without its record keeps its text
        QVERIFY(f.store->write(id, "params", f.store->document(id, "params") + "Обект: пазя\n", "аз", "x", 1));
        // The opposite case: the file stays and only its entry is cut from the record on disk.
        QJsonObject rec = f.store->orderRecord(id);
        QJsonObject docs = rec["documents"].toObject();
        docs.remove("params");
        rec["documents"] = docs;
        QVERIFY(writeFileViaTemp(f.dir(id) + QStringLiteral("/поръчка.json"), QJsonDocument(rec).toJson()));
        f.open();
        // The entry is made again at version 1 although the text had reached version 2; what
        // counts is that the existing file is not replaced by the initial text.
        QCOMPARE(f.store->version(id, "params"), 1);
        QVERIFY(f.store->document(id, "params").contains(QStringLiteral("Обект: пазя")));
    }

    // The order record is the commit point: a change whose record cannot be
    // saved did not happen, and says so; a change of the record alone stays
    // in memory for the next save.
    void failedRecordSaveIsReported()
    {
        Fixture f;
        const QString id = f.store->create(QStringLiteral("Тест"));
        const QString recPath = f.dir(id) + QStringLiteral("/поръчка.json");
        const QString params = f.store->document(id, "params");
        // the record's place is taken by a folder: every save of it fails
        QFile::remove(recPath);
        // A file cannot be put where a folder lies, so each save fails for as long as the folder
        // is there, while the rest of the order stays writable.
        QDir().mkpath(recPath);
        QString err;
        QVERIFY(!f.store->write(id, "ksa", "k", "аз", "x", 0, &err));
        QVERIFY(err.startsWith(QStringLiteral("„КСС с анализи“ не е записан, защото записът на поръчката не успя: ")));
        QCOMPARE(f.store->version(id, "ksa"), 0);
        // The document's file must be withdrawn when the record cannot be saved, or a file unknown
        // to the record would remain.
        QVERIFY(!QFileInfo::exists(f.store->docPath(id, "ksa")));
        QVERIFY(!f.store->write(id, "params", params + "Обект: x\n", "аз", "x", 1, &err));
        // Here a file existed before, so withdrawing means putting the old text back, and the
        // history entry must vanish as well.
        QCOMPARE(f.store->document(id, "params"), params);
        QVERIFY(f.store->history(id, "params").isEmpty());
        QVERIFY(!f.store->approve(id, "params", 1, "аз", &err));
        QVERIFY(err.startsWith(QStringLiteral("Одобрението не може да се запише: ")));
        QVERIFY(!f.store->isApproved(id, "params"));
        QVERIFY(!f.store->remove(id, "params", "аз", &err));
        QVERIFY(err.startsWith(
            QStringLiteral("„Параметри на поръчката“ не е премахнат, защото записът на поръчката не успя: ")));
        QCOMPARE(f.store->version(id, "params"), 1);
        QCOMPARE(f.store->document(id, "params"), params);
        // Only the record changes here, so the call returns false but keeps the mark in memory,
        // and the message says so. The rename below behaves alike; both are looked for after the
        // reopening.
        QVERIFY(!f.store->setDependency(id, "params", "ksa", 3, &err));
        QVERIFY(err.startsWith(QStringLiteral("Зависимостта на „Параметри на поръчката“ е отбелязана, но")));
        QVERIFY(!f.store->rename(id, QStringLiteral("Друго"), &err));
        QVERIFY(!err.isEmpty());
        // nothing half done is left behind
        QStringList left;
        // Lists files only, hidden ones included, so a leftover temporary file would be seen while
        // the folder in the record's place is not.
        QDirIterator it(f.dir(id), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << QDir(f.dir(id)).relativeFilePath(it.next());
        left.sort();
        // The copy v1.md may stay, since it holds the text of the current version; a params.log
        // may not, because no change took place.
        QCOMPARE(left, (QStringList{QStringLiteral("документи/params.md"),
                                    QStringLiteral("история/params/v1.md")}));

        QDir(recPath).removeRecursively();
        // Writes out what memory holds now: the new name and the mark made while saving failed,
        // but none of the changes that were withdrawn.
        QVERIFY(f.store->saveOrder(id));
        f.open();
        QCOMPARE(f.store->version(id, "ksa"), 0);
        QCOMPARE(f.store->version(id, "params"), 1);
        QCOMPARE(f.store->orderName(id), QStringLiteral("Друго"));
        // The mark of 3 comes back as it was set, though "ksa" itself does not exist.
        QCOMPARE(f.store->orderRecord(id)["documents"].toObject()["params"].toObject()["deps"].toObject()["ksa"].toInt(), 3);
    }

    void shotRoot()
    {
        // The first variable alone changes nothing; the root moves only when the second one names
        // a folder, to which "/orders" is added.
        qputenv("ZMO_SHOT", "1");
        qunsetenv("ZMO_SHOT_DATA");
        const QString normal = OrderStore::defaultRoot();
        QVERIFY(normal.endsWith(QStringLiteral("/orders")));
        qputenv("ZMO_SHOT_DATA", "/tmp/shot");
        QCOMPARE(OrderStore::defaultRoot(), QStringLiteral("/tmp/shot/orders"));
        // The environment belongs to the whole process, so both variables are cleared, and the
        // last check shows that the usual root is back.
        qunsetenv("ZMO_SHOT");
        qunsetenv("ZMO_SHOT_DATA");
        QCOMPARE(OrderStore::defaultRoot(), normal);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
ZMO_TEST(TestOrderStore)
#include "tst_orderstore.moc"
