// Several programs on one orders folder, and programs killed in the middle
// of a change: the store's lock, its commit point and its repair at opening.
#include "app/wiring.h"
#include "core/fileio.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"
#include "testkinds.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString writersStale = QStringLiteral("Документът „Параметри на поръчката“ е променен междувременно");
const QString writersBusy = QStringLiteral("в момента се променя от друга програма");

std::unique_ptr<OrderStore> writersOpen(const QString &root)
{
    auto store = std::make_unique<OrderStore>(root);
    // Registered first, so that it owns "ksa" before the program's kind.
    store->addType(new TestKind(QStringLiteral("ksa"), QStringLiteral("КСС с анализи")));
    wiring::wireOrderStore(*store);
    return store;
}

// Files the store leaves only while a change runs.
QStringList writersLeftovers(const QString &orderDir)
{
    QStringList left;
    QDirIterator it(orderDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (isTempFileName(name) || name == OrderStore::LockFile || name == OrderStore::JournalFile)
            left << name;
    }
    return left;
}

QList<int> writersLogVersions(const OrderStore &store, const QString &order, const QString &docId)
{
    QList<int> versions;
    for (const QJsonValue &v : store.history(order, docId))
        versions << v.toObject().value(QStringLiteral("version")).toInt();
    return versions;
}

QString writersParams(const OrderStore &store, const QString &order, const QString &object)
{
    return store.document(order, QStringLiteral("params")) + QStringLiteral("Обект: ") + object
           + QLatin1Char('\n');
}

// zmo-dev on the data folder above root, with extra environment.
QProcess *writersStart(const QString &dataDir, const QStringList &args, const QString &killAfter = {})
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!killAfter.isEmpty())
        env.insert(QStringLiteral("ZMO_FAULT_KILL_AFTER"), killAfter);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(ZMO_DEV_PATH), QStringList{QStringLiteral("--data"), dataDir} + args);
    return p;
}

} // namespace

class TestWriters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two stores on one folder stand for two programs: each change starts
    // from the record on disk, so the second writer's stale version is
    // caught although its own memory still held the old record.
    void secondStoreSeesTheFirstStoresChange()
    {
        TempDataRoot root;
        auto a = writersOpen(root.ordersDir());
        const QString order = a->create(QStringLiteral("Обект"));
        auto b = writersOpen(root.ordersDir());
        const QString first = writersParams(*a, order, QStringLiteral("А"));
        QString err;
        QVERIFY2(a->write(order, "params", first, "а", "x", 1, &err), qPrintable(err));
        QVERIFY(!b->write(order, "params", writersParams(*b, order, QStringLiteral("Б")), "б", "x", 1, &err));
        QCOMPARE(err, QStringLiteral("Документът „Параметри на поръчката“ е променен междувременно (текуща версия 2, "
                                     "прочетена 1). Прочетете го отново и повторете промяната."));
        QCOMPARE(b->version(order, "params"), 2); // read again with the change
        QVERIFY2(b->write(order, "params", first + "Възложител: Б\n", "б", "x", 2, &err), qPrintable(err));
        QVERIFY(a->approve(order, "params", 3, "а", &err)); // a's memory said 2
        QCOMPARE(readTextFile(a->orderDir(order) + QStringLiteral("/история/params/v2.md")), first);
        QCOMPARE(writersLogVersions(*a, order, "params"), (QList<int>{2, 3, 3}));

        // A rename from a store whose memory is behind keeps the other's change.
        QVERIFY2(a->write(order, "ksa", QStringLiteral("анализ"), "а", "x", 0, &err), qPrintable(err));
        QVERIFY2(b->rename(order, QStringLiteral("Друго име"), &err), qPrintable(err));
        auto c = writersOpen(root.ordersDir());
        QCOMPARE(c->orderName(order), QStringLiteral("Друго име"));
        QCOMPARE(c->version(order, "ksa"), 1);
        QVERIFY(c->isApproved(order, "params"));
    }

    // While another program holds the order's lock, every change gives up
    // with the "busy" sentence after the wait and changes nothing.
    void heldLockMakesChangesBusy_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("write") << "write";
        QTest::newRow("undo") << "undo";
        QTest::newRow("remove") << "remove";
        QTest::newRow("approve") << "approve";
        QTest::newRow("dependency") << "dependency";
        QTest::newRow("attach") << "attach";
        QTest::newRow("rename") << "rename";
    }
    void heldLockMakesChangesBusy()
    {
        QFETCH(QString, op);
        TempDataRoot root;
        auto store = writersOpen(root.ordersDir());
        const QString order = store->create(QStringLiteral("Обект"));
        QVERIFY(store->write(order, "ksa", "едно", "а", "x", 0));
        QVERIFY(store->write(order, "ksa", "две", "а", "x", 1));
        const QByteArray before = QFile(store->orderDir(order) + QStringLiteral("/поръчка.json")).exists()
                                      ? readTextFile(store->orderDir(order) + QStringLiteral("/поръчка.json")).toUtf8()
                                      : QByteArray();
        QLockFile other(store->orderDir(order) + QLatin1Char('/') + OrderStore::LockFile);
        QVERIFY(other.tryLock(0));
        store->setLockWait(0);
        QString err;
        bool ok = true;
        if (op == QLatin1String("write"))
            ok = store->write(order, "ksa", "три", "а", "x", 2, &err);
        else if (op == QLatin1String("undo"))
            ok = store->undo(order, "ksa", "а", &err);
        else if (op == QLatin1String("remove"))
            ok = store->remove(order, "ksa", "а", &err);
        else if (op == QLatin1String("approve"))
            ok = store->approve(order, "ksa", 2, "а", &err);
        else if (op == QLatin1String("dependency"))
            ok = store->setDependency(order, "ksa", "params", 1, &err);
        else if (op == QLatin1String("rename"))
            ok = store->rename(order, QStringLiteral("Ново"), &err);
        else
            ok = !store->addInput(order, root.writeFile(QStringLiteral("a.txt"), "a"), &err).isEmpty();
        QVERIFY(!ok);
        QCOMPARE(err, QStringLiteral("Поръчката „Обект“ в момента се променя от друга програма. "
                                     "Опитайте отново след малко."));
        QCOMPARE(readTextFile(store->orderDir(order) + QStringLiteral("/поръчка.json")).toUtf8(), before);
        QCOMPARE(store->document(order, "ksa"), QStringLiteral("две"));
        other.unlock();
        QVERIFY2(store->write(order, "ksa", "три", "а", "x", 2, &err), qPrintable(err));
    }

    // A removal that cannot be done keeps the order, in memory and on disk,
    // and says why: another program is changing it, or its folder cannot be
    // moved aside. Once that has passed the order goes for every program.
    void failedRemovalKeepsTheOrder_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("error");
        QTest::newRow("another program changes it")
            << true << "Поръчката „Обект“ в момента се променя от друга програма. Опитайте отново след малко.";
        QTest::newRow("folder cannot move") << false << "Поръчката „Обект“ не е премахната: Папката „";
    }
    void failedRemovalKeepsTheOrder()
    {
        QFETCH(bool, busy);
        QFETCH(QString, error);
        TempDataRoot root;
        auto store = writersOpen(root.ordersDir());
        const QString order = store->create(QStringLiteral("Обект"));
        QVERIFY(store->write(order, "ksa", "едно", "а", "x", 0));
        const QString dir = store->orderDir(order);
        const QString record = readTextFile(dir + QStringLiteral("/поръчка.json"));
        QLockFile other(dir + QLatin1Char('/') + OrderStore::LockFile);
        const QString aside = root.ordersDir() + QStringLiteral("/.removed-") + order;
        if (busy)
            QVERIFY(other.tryLock(0));
        else
            QVERIFY(writeFileViaTemp(aside, "чужд")); // the name the folder moves to is taken
        store->setLockWait(0);
        QSignalSpy listChanged(store.get(), &OrderStore::ordersChanged);
        QString err;
        QVERIFY(!store->removeOrder(order, &err));
        QVERIFY2(err.startsWith(error), qPrintable(err));
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(store->orderIds(), QStringList{order});
        QCOMPARE(readTextFile(dir + QStringLiteral("/поръчка.json")), record);
        QCOMPARE(store->document(order, "ksa"), QStringLiteral("едно"));
        QCOMPARE(writersOpen(root.ordersDir())->orderIds(), QStringList{order});

        other.unlock();
        QVERIFY(busy || QFile::remove(aside));
        QVERIFY2(store->removeOrder(order, &err), qPrintable(err));
        QVERIFY(!store->hasOrder(order));
        QCOMPARE(QDir(root.ordersDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A program killed while it took an order's lock leaves the lock file
    // empty: the next program takes it as stale at once (here, left five
    // seconds before; Qt's own stale time is 30 s). A new order's folder so
    // left is removed at the next opening, never one that a running program
    // is still making.
    void emptyLockFileIsStaleAtOnce()
    {
        TempDataRoot root;
        QString order;
        {
            auto store = writersOpen(root.ordersDir());
            order = store->create(QStringLiteral("Обект"));
        }
        const auto leaveEmptyLock = [](const QString &path) {
            QVERIFY(writeFileViaTemp(path, QByteArray()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
        };
        leaveEmptyLock(root.ordersDir() + QLatin1Char('/') + order + QLatin1Char('/') + OrderStore::LockFile);
        const QString killed = root.ordersDir() + QStringLiteral("/.new-o0123456789abcdef");
        const QString making = root.ordersDir() + QStringLiteral("/.new-ofedcba9876543210");
        for (const QString &d : {killed, making}) {
            QVERIFY(QDir().mkpath(d + QStringLiteral("/документи")));
            QVERIFY(writeFileViaTemp(d + QStringLiteral("/поръчка.json"), "{}"));
        }
        leaveEmptyLock(killed + QLatin1Char('/') + OrderStore::LockFile);
        QLockFile maker(making + QLatin1Char('/') + OrderStore::LockFile);
        QVERIFY(maker.tryLock(0));

        auto store = writersOpen(root.ordersDir());
        store->setLockWait(0);
        QString err;
        QVERIFY2(store->rename(order, QStringLiteral("Ново"), &err), qPrintable(err));
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(making + QStringLiteral("/поръчка.json")));
        QCOMPARE(store->orderIds(), QStringList{order});
        maker.unlock();
        store = writersOpen(root.ordersDir());
        QVERIFY(!QFileInfo::exists(making));
    }

    // A record whose version (or the document's whole entry) has the wrong
    // type never lets a write drop a text that is on disk.
    void malformedRecordLosesNoText_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("version as text") << QByteArray(R"({"version":"2"})");
        QTest::newRow("version as object") << QByteArray(R"({"version":{"n":2}})");
        QTest::newRow("huge version") << QByteArray(R"({"version":1e300})");
        QTest::newRow("largest int") << QByteArray(R"({"version":2147483647})");
        QTest::newRow("negative version") << QByteArray(R"({"version":-4})");
        QTest::newRow("fraction") << QByteArray(R"({"version":1.5})");
        QTest::newRow("entry as text") << QByteArray(R"("ksa")");
    }
    void malformedRecordLosesNoText()
    {
        QFETCH(QByteArray, entry);
        TempDataRoot root;
        auto store = writersOpen(root.ordersDir());
        const QString order = store->create(QStringLiteral("Обект"));
        QVERIFY(store->write(order, "ksa", "първи", "а", "x", 0));
        QVERIFY(store->write(order, "ksa", "втори", "а", "x", 1));
        QJsonObject rec = store->orderRecord(order);
        QJsonObject docs = rec.value("documents").toObject();
        docs.insert("ksa", QJsonDocument::fromJson("[" + entry + "]").array().at(0));
        rec.insert("documents", docs);
        QVERIFY(writeFileViaTemp(store->orderDir(order) + QStringLiteral("/поръчка.json"),
                                 QJsonDocument(rec).toJson()));
        store = writersOpen(root.ordersDir());
        QCOMPARE(store->version(order, "ksa"), 0);

        QString err;
        QVERIFY2(store->write(order, "ksa", "трети", "а", "x", -1, &err), qPrintable(err));
        QVERIFY2(store->write(order, "ksa", "четвърти", "а", "x", 1, &err), qPrintable(err));
        QCOMPARE(store->document(order, "ksa"), QStringLiteral("четвърти"));
        QStringList kept;
        const QDir hist(store->orderDir(order) + QStringLiteral("/история/ksa"));
        for (const QString &name : hist.entryList(QDir::Files))
            kept << readTextFile(hist.filePath(name));
        kept.sort();
        QCOMPARE(kept, (QStringList{"втори", "първи", "трети"}));
    }

    // Opening repairs what a crash left: a journal whose record was never
    // written is dropped, the store's own temporary files go, and nothing
    // else is touched, not even through a journal that names paths outside
    // the order. A log whose last line was torn gets the next line apart.
    void openingRepairsOnlyWhatIsItsOwn()
    {
        TempDataRoot root;
        auto store = writersOpen(root.ordersDir());
        const QString order = store->create(QStringLiteral("Обект"));
        QVERIFY(store->write(order, "ksa", "едно", "а", "x", 0));
        const QString dir = store->orderDir(order);
        const QString docs = dir + QStringLiteral("/документи/");
        const QStringList kept{docs + QStringLiteral(".бележка"), docs + QStringLiteral("план.tmp-abc123"),
                               docs + QStringLiteral(".план.tmp-abc12"), root.path() + QStringLiteral("/жертва.txt")};
        for (const QString &p : kept)
            QVERIFY(writeFileViaTemp(p, "чужд"));
        const QString staged = docs + QStringLiteral(".ksa.md.tmp-Zx81qP");
        QVERIFY(writeFileViaTemp(staged, "недовършен"));
        QVERIFY(writeFileViaTemp(dir + QStringLiteral("/история/.ksa.log.tmp-000000"), "x"));
        const auto journal = [&](const QByteArray &hash, const QString &removePath) {
            const QJsonObject j{{"record", QString::fromLatin1(hash)},
                                {"move", QJsonObject{{"from", "документи/.ksa.md.tmp-Zx81qP"}, {"to", "документи/ksa.md"}}},
                                {"remove", removePath}};
            QVERIFY(writeFileViaTemp(dir + QLatin1Char('/') + OrderStore::JournalFile, QJsonDocument(j).toJson()));
        };
        journal("0000", QStringLiteral("документи/ksa.md")); // its record was never written
        store = writersOpen(root.ordersDir());
        QCOMPARE(store->document(order, "ksa"), QStringLiteral("едно"));
        QCOMPARE(writersLeftovers(dir), QStringList());
        for (const QString &p : kept)
            QCOMPARE(readTextFile(p), QStringLiteral("чужд"));

        // A journal that matches the record but names a path outside the order.
        QFile rec(dir + QStringLiteral("/поръчка.json"));
        QVERIFY(rec.open(QIODevice::ReadOnly));
        journal(QCryptographicHash::hash(rec.readAll(), QCryptographicHash::Sha256).toHex(),
                QStringLiteral("../../жертва.txt"));
        store = writersOpen(root.ordersDir());
        QCOMPARE(readTextFile(root.path() + QStringLiteral("/жертва.txt")), QStringLiteral("чужд"));
        QCOMPARE(writersLeftovers(dir), QStringList());

        QFile log(dir + QStringLiteral("/история/ksa.log"));
        QVERIFY(log.open(QIODevice::Append));
        log.write("{\"by\":\"а\",\"summ");
        log.close();
        QVERIFY(store->write(order, "ksa", "две", "а", "нова", 1));
        const QJsonArray history = store->history(order, "ksa");
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.last()["summary"].toString(), QStringLiteral("нова"));
        QCOMPARE(history.last()["version"].toInt(), 2);
    }

    // The journal is written in place, so a crash can leave it cut short or
    // with its last block unwritten. Such a journal counts as none although
    // what it holds names the record on disk: the record is written only
    // after a whole journal, so the change it began is rolled back.
    void tornJournalIsRolledBack_data()
    {
        QTest::addColumn<int>("cut");    // bytes left off the end
        QTest::addColumn<int>("zeros");  // zero bytes after what is left
        QTest::newRow("cut short") << 1 << 0;
        QTest::newRow("last block unwritten") << 0 << 512;
    }
    void tornJournalIsRolledBack()
    {
        QFETCH(int, cut);
        QFETCH(int, zeros);
        TempDataRoot root;
        auto store = writersOpen(root.ordersDir());
        const QString order = store->create(QStringLiteral("Обект"));
        QVERIFY(store->write(order, "ksa", "едно", "а", "x", 0));
        const QString dir = store->orderDir(order);
        QVERIFY(writeFileViaTemp(dir + QStringLiteral("/документи/.ksa.md.tmp-Zx81qP"), "недовършен"));
        QFile rec(dir + QStringLiteral("/поръчка.json"));
        QVERIFY(rec.open(QIODevice::ReadOnly));
        const QJsonObject j{
            {"record", QString::fromLatin1(QCryptographicHash::hash(rec.readAll(), QCryptographicHash::Sha256).toHex())},
            {"move", QJsonObject{{"from", "документи/.ksa.md.tmp-Zx81qP"}, {"to", "документи/ksa.md"}}}};
        const QByteArray whole = QJsonDocument(j).toJson(QJsonDocument::Compact);
        QVERIFY(writeFileViaTemp(dir + QLatin1Char('/') + OrderStore::JournalFile,
                                 whole.left(whole.size() - cut) + QByteArray(zeros, '\0')));
        store = writersOpen(root.ordersDir());
        QCOMPARE(store->document(order, "ksa"), QStringLiteral("едно"));
        QCOMPARE(writersLeftovers(dir), QStringList());
    }

    // Two programs write the same document from the same version at once,
    // twenty pairs in parallel, in three rounds: one of each pair gets the
    // new version, the other is told the version is stale or the order busy,
    // and every text written is the current one or in the history.
    void parallelWritersLoseNothing()
    {
        TempDataRoot root;
        QStringList orders;
        QString initial;
        {
            auto store = writersOpen(root.ordersDir());
            for (int i = 0; i < 20; ++i)
                orders << store->create(QStringLiteral("Обект %1").arg(i));
            initial = store->document(orders.first(), "params");
        }
        QHash<QString, QStringList> winners;
        for (int round = 1; round <= 3; ++round) {
            std::vector<std::unique_ptr<QProcess>> procs;
            for (const QString &order : std::as_const(orders)) {
                for (const QString &side : {QStringLiteral("A"), QStringLiteral("B")}) {
                    const QString name = QStringLiteral("%1-%2-%3").arg(order, side).arg(round);
                    const QString text = readTextFile(root.ordersDir() + QLatin1Char('/') + order
                                                      + QStringLiteral("/документи/params.md"))
                                         + QStringLiteral("Обект: ") + name + QLatin1Char('\n');
                    const QString file = root.writeFile(QStringLiteral("texts/") + name, text.toUtf8());
                    procs.emplace_back(writersStart(root.path(), {"doc", "write", order, "params", file,
                                                                  "--expect", QString::number(round)}));
                    procs.back()->setObjectName(name);
                }
            }
            for (size_t i = 0; i < procs.size(); i += 2) {
                int won = 0;
                for (size_t k = i; k < i + 2; ++k) {
                    QProcess &p = *procs[k];
                    QVERIFY(p.waitForFinished(60000));
                    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
                    const QString errText = QString::fromUtf8(p.readAllStandardError());
                    if (p.exitCode() == 0) {
                        QCOMPARE(out, QStringLiteral("версия %1").arg(round + 1));
                        winners[orders.at(int(i / 2))] << p.objectName();
                        ++won;
                    } else {
                        QVERIFY2(errText.contains(writersStale) || errText.contains(writersBusy),
                                 qPrintable(errText));
                    }
                }
                QCOMPARE(won, 1);
            }
        }
        auto store = writersOpen(root.ordersDir());
        for (const QString &order : std::as_const(orders)) {
            QCOMPARE(store->version(order, "params"), 4);
            const QStringList names = winners.value(order);
            QCOMPARE(names.size(), 3);
            QVERIFY(store->document(order, "params").endsWith(names.at(2) + QLatin1Char('\n')));
            for (int v = 2; v <= 3; ++v)
                QVERIFY(readTextFile(store->orderDir(order) + QStringLiteral("/история/params/v%1.md").arg(v))
                            .endsWith(names.at(v - 2) + QLatin1Char('\n')));
            QCOMPARE(readTextFile(store->orderDir(order) + QStringLiteral("/история/params/v1.md")),
                     QString(initial).replace(QStringLiteral("Обект 0"), store->orderName(order)));
            QCOMPARE(writersLogVersions(*store, order, "params"), (QList<int>{2, 3, 4}));
            QCOMPARE(writersLeftovers(store->orderDir(order)), QStringList());
        }
    }

    // A program killed before each file operation of "order create" or
    // "input attach" in turn (k = 0, 1, 2 … until one run completes) leaves,
    // after the next opening, no folder that is not a listed order and no
    // copy in "входящи" that the record does not name; what the record
    // names is whole.
    void killedCreateOrAttachLeavesNothingHidden_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("order create") << "create";
        QTest::newRow("input attach") << "attach";
    }
    void killedCreateOrAttachLeavesNothingHidden()
    {
        QFETCH(QString, op);
        const QByteArray bytes = "№;Наименование;Мярка\n1;Изкоп;м3\n";
        bool completed = false;
        for (int k = 0; k < 80 && !completed; ++k) {
            TempDataRoot root;
            QString order;
            if (op == QLatin1String("attach"))
                order = writersOpen(root.ordersDir())->create(QStringLiteral("Обект"));
            const QString source = root.writeFile(QStringLiteral("КСС.csv"), bytes);
            const QStringList args = op == QLatin1String("create")
                                         ? QStringList{"order", "create", "Обект"}
                                         : QStringList{"input", "attach", order, source};
            std::unique_ptr<QProcess> child(writersStart(root.path(), args, QString::number(k)));
            QVERIFY(child->waitForFinished(60000));
            completed = child->exitStatus() == QProcess::NormalExit;
            if (completed)
                QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());

            auto store = writersOpen(root.ordersDir());
            store->waitForExtractions();
            QStringList ids = store->orderIds();
            ids.sort();
            QStringList entries = QDir(root.ordersDir())
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            entries.sort();
            QVERIFY2(entries == ids, qPrintable(QStringLiteral("k=%1: %2").arg(k).arg(entries.join(' '))));
            if (op == QLatin1String("create")) {
                QVERIFY(ids.size() <= 1);
                if (completed)
                    QCOMPARE(ids.size(), 1);
                for (const QString &id : std::as_const(ids)) {
                    QCOMPARE(store->version(id, "params"), 1);
                    QVERIFY(!store->document(id, "params").isEmpty());
                    QCOMPARE(writersLeftovers(store->orderDir(id)), QStringList());
                }
                continue;
            }
            const QString dir = store->orderDir(order);
            QStringList named;
            for (const QJsonValue &v : store->inputs(order)) {
                const QString name = v.toObject().value("name").toString();
                named << name;
                QFile copy(dir + QStringLiteral("/входящи/") + name);
                QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("k=%1").arg(k)));
                QCOMPARE(copy.readAll(), bytes);
            }
            QVERIFY(named.size() <= 1);
            if (completed)
                QCOMPARE(named.size(), 1);
            QCOMPARE(QDir(dir + QStringLiteral("/входящи")).entryList(QDir::Files | QDir::Hidden | QDir::System), named);
            QCOMPARE(writersLeftovers(dir), QStringList());
        }
        QVERIFY(completed);
    }

    // A program killed before each file operation of a change in turn (k =
    // 0, 1, 2 … until one run completes) leaves the order whole: after
    // opening, the text on disk is that of the version the record names,
    // each version has its history copy and one log line, undo brings back
    // the previous text, and nothing of the change is left lying about.
    void killedChangeIsFinishedOrRolledBack_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("write") << "write";
        QTest::newRow("undo") << "undo";
        QTest::newRow("remove") << "remove";
        QTest::newRow("approve") << "approve";
    }
    void killedChangeIsFinishedOrRolledBack()
    {
        QFETCH(QString, op);
        bool completed = false;
        for (int k = 0; k < 60 && !completed; ++k) {
            TempDataRoot root;
            QString order;
            QStringList texts; // the text of each version, from version 1
            {
                auto store = writersOpen(root.ordersDir());
                order = store->create(QStringLiteral("Обект"));
                texts << store->document(order, "params") << writersParams(*store, order, QStringLiteral("две"));
                QVERIFY(store->write(order, "params", texts.at(1), "тест", "x", 1));
            }
            const QString next = texts.at(1) + QStringLiteral("Възложител: три\n");
            QStringList args{QStringLiteral("doc"), op, order, QStringLiteral("params")};
            if (op == QLatin1String("write"))
                args << root.writeFile(QStringLiteral("next.md"), next.toUtf8()) << "--expect" << "2";
            if (op == QLatin1String("approve"))
                args << "--shown" << "2";
            std::unique_ptr<QProcess> child(writersStart(root.path(), args, QString::number(k)));
            QVERIFY(child->waitForFinished(60000));
            completed = child->exitStatus() == QProcess::NormalExit;
            if (completed)
                QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
            else
                QCOMPARE(child->exitStatus(), QProcess::CrashExit);

            // A removed "params" would be made again by its kind: look at the
            // removal without kinds.
            auto store = op == QLatin1String("remove") ? std::make_unique<OrderStore>(root.ordersDir())
                                                       : writersOpen(root.ordersDir());
            const QString dir = store->orderDir(order);
            QCOMPARE(writersLeftovers(dir), QStringList());
            const int v = store->version(order, "params");
            const QList<int> log = writersLogVersions(*store, order, "params");
            const QString v2 = readTextFile(dir + QStringLiteral("/история/params/v2.md"));
            QCOMPARE(readTextFile(dir + QStringLiteral("/история/params/v1.md")), texts.at(0));
            if (op == QLatin1String("write") || op == QLatin1String("undo")) {
                QVERIFY2(v == 2 || v == 3, qPrintable(QString::number(v)));
                const QString now = v == 2 ? texts.at(1) : op == QLatin1String("write") ? next : texts.at(0);
                QCOMPARE(store->document(order, "params"), now);
                QCOMPARE(log, (v == 2 ? QList<int>{2} : QList<int>{2, 3}));
                if (v == 3)
                    QCOMPARE(v2, texts.at(1));
                QString err;
                QVERIFY2(store->undo(order, "params", "тест", &err), qPrintable(err));
                QCOMPARE(store->document(order, "params"), v == 2 ? texts.at(0) : texts.at(1));
            } else if (op == QLatin1String("remove")) {
                QVERIFY(v == 2 || v == 0);
                QCOMPARE(store->document(order, "params"), v == 2 ? texts.at(1) : QString());
                QCOMPARE(log, (v == 2 ? QList<int>{2} : QList<int>{2, 2}));
                if (v == 0)
                    QCOMPARE(v2, texts.at(1));
            } else {
                QCOMPARE(v, 2);
                QCOMPARE(log, (store->isApproved(order, "params") ? QList<int>{2, 2} : QList<int>{2}));
            }
            if (completed && op != QLatin1String("write") && op != QLatin1String("undo"))
                QVERIFY(v == 0 || store->isApproved(order, "params"));
            if (completed && (op == QLatin1String("write") || op == QLatin1String("undo")))
                QCOMPARE(v, 3);
        }
        QVERIFY(completed);
    }
};

ZMO_TEST(TestWriters)
#include "tst_writers.moc"
