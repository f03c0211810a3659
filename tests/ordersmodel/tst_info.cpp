// The order information behind the hub, the views whose documents come
// later, and the picture folders of the technical-solutions library.
#include "fixture.h"
#include "orders/paramsdocument.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

// Checks the shapes the model returns for known, unknown and incomplete orders, then the search
// for picture folders, which is static and needs no model.
class TestOrdersModelInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unknownOrderIsEmpty()
    {
        ModelFixture f;
        QCOMPARE(f.model->info("nope"), QVariantMap());
        // An id shaped like a path counts as an unknown order and is not followed out of its
        // folder.
        QCOMPARE(f.model->info("../orders"), QVariantMap());
    }

    void wholeOrder()
    {
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Път II-18"));
        // The second version of the parameters: the new order already has version 1. The version,
        // author and summary checked below all come from this call.
        QCOMPARE(f.model->setParam(id, "Обект", "Ремонт"), QString());
        const QString file = f.root.writeFile("in/КСС.csv", "a;b\n");
        // The result is a list with an entry for the file given, and its "ok" tells whether the
        // file was taken.
        QVERIFY(f.model->attach(id, {file}).first().toMap().value("ok").toBool());
        // Attaching starts extraction of the file; waiting here keeps that work from running on
        // while the information is read.
        f.store().waitForExtractions();

        const QVariantMap info = f.model->info(id, f.model->revision());
        // A missing key would read as an empty map or list in the checks below, so the count helps
        // to guard the shape. A new key must be counted here.
        QCOMPARE(info.keys().size(), 13);
        QCOMPARE(info.value("id").toString(), id);
        QCOMPARE(info.value("name").toString(), QStringLiteral("Път II-18"));
        QVERIFY(!info.value("created").toString().isEmpty());
        QCOMPARE(info.value("dir").toString(), f.store().orderDir(id));
        QCOMPARE(info.value("osnova").toMap(), QVariantMap());
        QCOMPARE(info.value("grafik").toMap(), QVariantMap());
        QCOMPARE(info.value("stale").toStringList(), QStringList());
        QCOMPARE(info.value("staleItems").toList(), QVariantList());
        QCOMPARE(info.value("paramsVersion").toInt(), 2);

        const QVariantList params = info.value("params").toList();
        // There is a row for every known field, set or not, in the order of the field list.
        // "Обект" is the second field, hence index 1.
        QCOMPARE(params.size(), ParamsDocument::fields().size());
        const QVariantMap second = params.at(1).toMap();
        QCOMPARE(second.value("label").toString(), QStringLiteral("Обект"));
        QCOMPARE(second.value("value").toString(), QStringLiteral("Ремонт"));
        QCOMPARE(second.value("kind").toString(), ParamsDocument::fields().at(1).kind);
        QCOMPARE(second.value("hint").toString(), ParamsDocument::fields().at(1).hint);

        const QVariantList inputs = info.value("inputs").toList();
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().toMap().value("name").toString(), QStringLiteral("КСС.csv"));

        const QVariantList docs = info.value("documents").toList();
        // The attached file is an input and not a document, so the parameters stand alone in this
        // list.
        QCOMPARE(docs.size(), 1);
        const QVariantMap params0 = docs.first().toMap();
        QCOMPARE(params0.value("id").toString(), QStringLiteral("params"));
        QCOMPARE(params0.value("title").toString(), QStringLiteral("Параметри на поръчката"));
        QCOMPARE(params0.value("icon").toString(), QStringLiteral("tune"));
        QCOMPARE(params0.value("viewer").toString(), QStringLiteral("params"));
        QCOMPARE(params0.value("version").toInt(), 2);
        QCOMPARE(params0.value("by").toString(), QStringLiteral("потребителят"));
        // The summary names the parameter that was changed.
        QCOMPARE(params0.value("summary").toString(), QStringLiteral("параметри: Обект"));
        QVERIFY(!params0.value("updated").toString().isEmpty());
    }

    // Documents listed in the kinds' order; an order whose parameters file is gone
    // counts as no parameters.
    void documentsAndMissingParams()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        QVERIFY(f.store().write(id, "ksa", "## Параметри\nЧасова ставка, €/ч.ч.: 10\n", "агентът",
                                "нов", 0));
        // Deletes the file behind the back of the store, which still has the document on record.
        QVERIFY(QFile::remove(f.store().docPath(id, "params")));

        const QVariantMap info = f.model->info(id);
        QStringList ids;
        for (const QVariant &d : info.value("documents").toList())
            ids << d.toMap().value("id").toString();
        // The parameters are still listed although their file is gone. By the alphabet "ksa" would
        // come first, so the result shows which order is used.
        QCOMPARE(ids, (QStringList{"params", "ksa"})); // kinds' order, not the ids'

        QCOMPARE(info.value("paramsVersion").toInt(), 0);
        // The fields keep their rows and lose the values: "Обект" and the others read as empty
        // texts.
        for (const QVariant &p : info.value("params").toList())
            QCOMPARE(p.toMap().value("value").toString(), QString());
    }

    // The views of later documents: nothing for an unknown order, the empty
    // shape of the final form for a known one.
    void laterViews()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        // The const reference shows that these views can be read without changing the model.
        const OrdersModel &m = *f.model;
        // Besides a plain unknown id, "..", which would name the parent folder if it were used as
        // a path.
        for (const QString &order : {QStringLiteral("nope"), QStringLiteral("..")}) {
            QCOMPARE(m.drawings(order), QVariantMap());
            QCOMPARE(m.workbooks(order), QVariantMap());
            QCOMPARE(m.montages(order), QVariantMap());
            QCOMPARE(m.scanPdfs(order), QVariantMap());
            QCOMPARE(m.pricedKss(order), QVariantMap());
            QCOMPARE(m.schedule(order), QVariantMap());
            // The inquiries are a bare list and not a map, so an unknown order and one without
            // inquiries look the same.
            QCOMPARE(m.inquiries(order), QVariantList());
        }
        // A known order says "exists" is false, and views that hold several items add an empty
        // list. The workbooks call theirs "books", and the drawings have counts in place of
        // "exists".
        const QVariantMap none{{"exists", false}};
        const QVariantMap noList{{"exists", false}, {"list", QVariantList()}};
        QCOMPARE(m.drawings(id, 1), (QVariantMap{{"drawings", QVariantList()}, {"errors", 0}, {"warnings", 0}}));
        QCOMPARE(m.workbooks(id, 1), (QVariantMap{{"exists", false}, {"books", QVariantList()}}));
        QCOMPARE(m.montages(id, 1), noList);
        QCOMPARE(m.scanPdfs(id, 1), noList);
        QCOMPARE(m.pricedKss(id, 1), none);
        QCOMPARE(m.schedule(id, 1), none);
        QCOMPARE(m.inquiries(id, 1), QVariantList());
    }

    // Each row: the work-programme folders made under the library, and the
    // roots expected after the library itself ("B").
    void imageRoots_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("expected");
        // These four roots close the list in every row, even in the one where no folder is made,
        // so they are listed without a look at the disk.
        const QStringList tail{"/rabotna-programa-3/reference", "/references/baza-4", "/references",
                               "/reference"};
        // With both folders there, 5 is taken and 4 does not appear at all.
        QTest::newRow("both layouts")
            << QStringList{"rabotna-programa-5/references", "rabotna-programa-4/references"}
            << QStringList{"/rabotna-programa-5/references/baza-4", "/rabotna-programa-5/references"} + tail;
        // Folder 5 exists but has no "references" inside, so it does not count and 4 is used. The
        // "baza-4" below it is expected although the test never makes it.
        QTest::newRow("older layout only")
            << QStringList{"rabotna-programa-4/references", "rabotna-programa-5"}
            << QStringList{"/rabotna-programa-4/references/baza-4", "/rabotna-programa-4/references"} + tail;
        QTest::newRow("neither") << QStringList{} << tail;
    }

    void imageRoots()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expected);
        const TempDataRoot root;
        const QString base = root.path() + "/baza";
        QVERIFY(QDir().mkpath(base));
        for (const QString &sub : folders)
            QVERIFY(QDir().mkpath(base + "/" + sub));
        // The library itself comes first. The expected parts begin with a slash and are put
        // straight after its path.
        QStringList want{base};
        for (const QString &e : expected)
            want << base + e;
        QCOMPARE(OrdersModel::imageRootsIn(base), want);
    }

    // An empty path, a folder that does not exist and a plain file give no roots at all, not even
    // the fixed four.
    void noImageRootsWithoutLibrary()
    {
        const TempDataRoot root;
        QCOMPARE(OrdersModel::imageRootsIn(QString()), QStringList());
        QCOMPARE(OrdersModel::imageRootsIn(root.path() + "/none"), QStringList());
        const QString file = root.writeFile("file", "x");
        QCOMPARE(OrdersModel::imageRootsIn(file), QStringList());
    }
};

ZMO_TEST(TestOrdersModelInfo)
#include "tst_info.moc"
