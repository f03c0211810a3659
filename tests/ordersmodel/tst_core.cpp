// The order list, order creation, the revision and its signals, the document
// kinds' order, the store opened after the window, and the model as a QML
// singleton.
#include "fixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

class TestOrdersModelCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyFolderHasNoOrders()
    {
        ModelFixture f;
        QCOMPARE(f.model->orders(), QVariantList());
        QCOMPARE(f.model->revision(), 0);
        QCOMPARE(f.model->lastError(), QString());
    }

    void blankNameIsRefusedWithoutRevision()
    {
        ModelFixture f;
        SignalLog log(f.model.get());
        QCOMPARE(f.model->createOrder(QStringLiteral("   ")), QString());
        QCOMPARE(f.model->lastError(), QStringLiteral("Въведете име на поръчката."));
        QCOMPARE(f.model->revision(), 0);
        QCOMPARE(log.names, QStringList{"changed"});
        QVERIFY(QDir(f.root.ordersDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    void createdOrderRaisesRevisionOnce()
    {
        ModelFixture f;
        QVERIFY(f.model->createOrder(QString()).isEmpty()); // leaves an error to clear
        SignalLog log(f.model.get());
        const QString id = f.model->createOrder(QStringLiteral("  Мост  "));
        QVERIFY(!id.isEmpty());
        QCOMPARE(f.model->lastError(), QString());
        QCOMPARE(f.model->revision(), 1);
        QCOMPARE(log.names, (QStringList{"ordersChanged", "changed", "changed"}));
        const QVariantList orders = f.model->orders();
        QCOMPARE(orders.size(), 1);
        const QVariantMap o = orders.first().toMap();
        QCOMPARE(o.value("id").toString(), id);
        QCOMPARE(o.value("name").toString(), QStringLiteral("Мост"));
        QCOMPARE(o.value("inputs").toLongLong(), 0);
        QVERIFY(!o.value("created").toString().isEmpty());
    }

    void storeChangeOfOneOrderReachesEveryView()
    {
        ModelFixture f;
        SignalLog log(f.model.get());
        Q_EMIT f.store().orderChanged(QStringLiteral("X"));
        QCOMPARE(f.model->revision(), 1);
        QCOMPARE(log.names, (QStringList{"orderChanged:X", "ordersChanged", "changed"}));
        f.model->cardImagesReady();
        QCOMPARE(f.model->revision(), 2);
        QCOMPARE(log.names.last(), QStringLiteral("changed"));
        QCOMPARE(log.names.size(), 4);
    }

    // A real change through the store: a written document raises the
    // revision by exactly one.
    void documentWriteRaisesRevisionOnce()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        const int before = f.model->revision();
        QCOMPARE(f.model->setParam(id, QStringLiteral("Обект"), QStringLiteral("Мост")), QString());
        QCOMPARE(f.model->revision(), before + 1);
    }

    // Orders on disk from an older run: a record without inputs lists 0, and
    // the parameters document missing from a record is made at start without
    // raising the revision; newest first.
    void ordersFromDisk()
    {
        ModelFixture f;
        const auto writeRecord = [&](const QString &id, const QString &created) {
            QDir().mkpath(f.root.ordersDir() + "/" + id + "/документи");
            const QJsonObject rec{{"version", 1}, {"id", id}, {"name", "Стар " + id},
                                  {"created", created}, {"updated", created}};
            f.root.writeFile("orders/" + id + "/поръчка.json", QJsonDocument(rec).toJson());
        };
        writeRecord("o1", "2025-01-01T10:00:00");
        writeRecord("o2", "2025-03-01T10:00:00");
        f.open();
        QCOMPARE(f.model->revision(), 0);
        const QVariantList orders = f.model->orders();
        QCOMPARE(orders.size(), 2);
        QCOMPARE(orders.at(0).toMap().value("id").toString(), QStringLiteral("o2"));
        QCOMPARE(orders.at(1).toMap().value("inputs").toLongLong(), 0);
        QCOMPARE(f.store().version("o1", "params"), 1);
        QVERIFY(f.store().document("o1", "params").contains(QStringLiteral("Наименование: Стар o1")));
    }

    // The kinds built so far, in the program's fixed order.
    void documentKindsInFixedOrder()
    {
        ModelFixture f;
        QStringList ids;
        for (const DocumentType *t : f.store().types())
            ids << t->id();
        QCOMPARE(ids, (QStringList{"params", "tp/iziskvania", "tp/karta", "tp/grafik", "tp/glava",
                                    "tp/analiz", "tp/osnova", "ksa", "lkg", "ksc", "srv", "lkd", "ptg", "kol", "kola", "kold", "kolm", "vik", "sglobka", "skanpdf", "zapitvane", "akt-danni", "akt", "chertezh", "fak", "raz", "ing", "tablica"}));
    }

    // Until its store is open the model shows no order and views answer
    // empty; the opening, in the background or forced by an action (also
    // one that comes while the background opening runs), is announced once
    // with a new revision, and the orders on disk are there.
    void storeOpensAfterTheWindow_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("action");
        QTest::newRow("in the background") << true << false;
        QTest::newRow("by the first action") << false << true;
        QTest::newRow("action while opening") << true << true;
    }
    void storeOpensAfterTheWindow()
    {
        QFETCH(bool, background);
        QFETCH(bool, action);
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Склад"));
        f.open(true);
        QVERIFY(!f.model->isOpen());
        QCOMPARE(f.model->orders(), QVariantList());
        QCOMPARE(f.model->info(id), QVariantMap());
        QCOMPARE(f.model->checkResult(id), QVariantMap());
        QCOMPARE(f.model->documentTitle(QStringLiteral("params")), QStringLiteral("params"));
        QCOMPARE(f.model->revision(), 0);
        QSignalSpy opened(f.model.get(), &OrdersModel::opened);
        if (background)
            f.model->openInBackground();
        if (action)
            QVERIFY(!f.model->createOrder(QStringLiteral("Мост")).isEmpty());
        QVERIFY(testmain::waitFor([&] { return f.model->isOpen(); }));
        // A background opening that an action overtook announces nothing more.
        QVERIFY(testmain::waitFor([&] { return !f.model->findChild<QObject *>(); }));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(f.model->orders().size(), action ? 2 : 1);
        QCOMPARE(f.model->info(id).value(QStringLiteral("name")).toString(), QStringLiteral("Склад"));
        QCOMPARE(f.model->revision(), action ? 2 : 1);
        QCOMPARE(f.model->documentTitle(QStringLiteral("params")), QStringLiteral("Параметри на поръчката"));
    }

    void viewsIgnoreTheRevision()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        QCOMPARE(f.model->info(id, 3), f.model->info(id));
        QCOMPARE(f.model->workbooks(id, 7), f.model->workbooks(id));
    }

    // The process's model as the QML engine reaches it: the same object on
    // every lookup, bound views follow the revision, and it outlives the engine.
    void qmlSingleton()
    {
        qmlRegisterSingletonType<QObject>("ZMOfficeTest", 1, 0, "Orders",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return wiring::ordersModel(); });
        QPointer<OrdersModel> model = wiring::ordersModel();
        QCOMPARE(model->store()->root(), OrderStore::defaultRoot());
        auto engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine.get());
        component.setData("import QtQml\nimport ZMOfficeTest\nQtObject {\n"
                          "  property int r: Orders.revision\n"
                          "  property var filters: Orders.fileFilters()\n"
                          "  property int count: Orders.orders.length\n"
                          "  function make() { return Orders.createOrder('От QML') }\n}\n",
                          QUrl::fromLocalFile(QDir::tempPath() + "/t.qml"));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        const int before = object->property("r").toInt();
        QVariant made;
        QMetaObject::invokeMethod(object.get(), "make", Q_RETURN_ARG(QVariant, made));
        QVERIFY(!made.toString().isEmpty());
        QCOMPARE(object->property("r").toInt(), before + 1);
        QCOMPARE(object->property("count").toInt(), model->orders().size());
        QCOMPARE(object->property("filters").toStringList().size(), 2);
        object.reset();
        engine.reset();
        QVERIFY(!model.isNull());
        QCOMPARE(wiring::ordersModel(), model.data());
    }
};

ZMO_TEST(TestOrdersModelCore)
#include "tst_core.moc"
