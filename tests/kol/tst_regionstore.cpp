// The region store and the functions the region-based tools share: point
// lists, the page's default minimum line width and the size of a region.
#include "domains/kol/measuring.h"
#include "domains/kol/regionstore.h"
#include "kol/kolmeta.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

kol::Segment storeSegment(double width, bool darkFill)
{
    kol::Segment s;
    s.a = QPointF(0, 0);
    s.b = QPointF(10, 0);
    s.width = width;
    s.fill = darkFill;
    s.fillColor = darkFill ? 0x202020 : 0xFFFFFF;
    return s;
}

QList<kol::Segment> storeSegments(int darkFills, int strokes, double strokeWidth)
{
    QList<kol::Segment> list;
    // Dark fills are 0.1 pt wide, below the 0.5 limit for strokes, so they can raise the default
    // width by their number alone.
    for (int i = 0; i < darkFills; ++i)
        list << storeSegment(0.1, true);
    for (int i = 0; i < strokes; ++i)
        list << storeSegment(strokeWidth, false);
    return list;
}

QJsonValue storeJson(const char *json)
{
    // fromJson() takes a document whose top level is an array or an object. The added brackets let
    // a row hold any JSON value, and text that does not parse gives an undefined value.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

} // namespace

// The functions are called directly here, without the executor or a PDF. The data rows spell out
// the limits and the refusals, and the exact wording of sizes is part of what they fix.
class TestRegionStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ids count on across orders and chats; a copy comes back, unknown ids none.
    void idsCountAcrossOrders()
    {
        // A store of its own starts counting at r1, so the ids can be written out here, unlike in
        // tests that share RegionStore::instance().
        kol::RegionStore store;
        const QPolygonF square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        QCOMPARE(store.add({"o1", "plan.pdf", 1, square}), QString("r1"));
        QCOMPARE(store.add({"o2", "fasada.pdf", 3, square}), QString("r2"));
        // Two regions are stored already, so these eight take r3 to r10 and the next id is r11.
        // One counter serves the orders together: o1 holds r1 and then r11.
        for (int i = 0; i < 8; ++i)
            (void)store.add({"o3", "plan.pdf", 1, square});
        QCOMPARE(store.add({"o1", "plan.pdf", 2, square}), QString("r11"));
        const std::optional<kol::StoredRegion> second = store.find("r2");
        QVERIFY(second.has_value());
        QCOMPARE(second->orderId, QString("o2"));
        QCOMPARE(second->inputName, QString("fasada.pdf"));
        QCOMPARE(second->page, 3);
        QCOMPARE(second->polygon, square);
        QVERIFY(!store.find("r12").has_value());
        // Ids are matched as they stand; a leading blank is not trimmed away.
        QVERIFY(!store.find(" r1").has_value());
    }

    void pointsSchemaShape()
    {
        const QJsonObject s = kol::pointsSchema("Точки");
        QCOMPARE(s.value("type").toString(), QString("array"));
        QCOMPARE(s.value("description").toString(), QString("Точки"));
        const QJsonObject point = s.value("items").toObject();
        // Equal limits make a point exactly a pair. The outer list has no minItems, so the schema
        // does not rule out an empty list; parsePoints() refuses it.
        QCOMPARE(point.value("minItems").toInt(), 2);
        QCOMPARE(point.value("maxItems").toInt(), 2);
        QCOMPARE(point.value("items").toObject().value("type").toString(), QString("number"));
        QVERIFY(!s.contains("minItems"));
    }

    // Both readers refuse a malformed list whole and leave the points alone;
    // only parsePolygonPoints drops a closing point.
    void pointLists_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QPolygonF>("points");
        QTest::addColumn<bool>("polygonOk");
        QTest::addColumn<QPolygonF>("polygonPoints");
        // This is the value pointLists() puts in before each read. A row that expects it back
        // shows that the refusal left the output untouched.
        const QPolygonF kept({{9, 9}});
        QTest::newRow("pairs") << QByteArray("[[1,2],[3.5,-4]]") << true
                               << QPolygonF({{1, 2}, {3.5, -4}}) << true
                               << QPolygonF({{1, 2}, {3.5, -4}});
        QTest::newRow("string coordinate") << QByteArray(R"([[0,0],[1,"2"]])") << false << kept
                                           << false << kept;
        QTest::newRow("three numbers") << QByteArray("[[0,0],[1,2,3]]") << false << kept << false
                                       << kept;
        QTest::newRow("not a point") << QByteArray("[[0,0],5]") << false << kept << false << kept;
        // Here and in the next row the refusal comes with an emptied output; the old point does
        // not stay in place.
        QTest::newRow("empty") << QByteArray("[]") << false << QPolygonF() << false << QPolygonF();
        QTest::newRow("not an array") << QByteArray(R"({"x":1})") << false << QPolygonF() << false
                                      << QPolygonF();
        QTest::newRow("closing point") << QByteArray("[[0,0],[5,0],[5,5],[0,0]]") << true
                                       << QPolygonF({{0, 0}, {5, 0}, {5, 5}, {0, 0}}) << true
                                       << QPolygonF({{0, 0}, {5, 0}, {5, 5}});
        // Dropping the closing point leaves a single point and the result is still true, so a
        // caller that needs an area has to count the points itself.
        QTest::newRow("two equal") << QByteArray("[[5,5],[5,5]]") << true
                                   << QPolygonF({{5, 5}, {5, 5}}) << true << QPolygonF({{5, 5}});
        // A last point 1e-9 away from the first is kept, so nearly closed lists keep their full
        // length.
        QTest::newRow("nearly equal") << QByteArray("[[1,0],[2,0],[1.000000001,0]]") << true
                                      << QPolygonF({{1, 0}, {2, 0}, {1.000000001, 0}}) << true
                                      << QPolygonF({{1, 0}, {2, 0}, {1.000000001, 0}});
    }
    void pointLists()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QPolygonF, points);
        QFETCH(bool, polygonOk);
        QFETCH(QPolygonF, polygonPoints);
        const QJsonValue value = storeJson(json.constData());
        QPolygonF read({{9, 9}});
        QCOMPARE(kol::parsePoints(value, &read), ok);
        QCOMPARE(read, points);
        // The first reader may have replaced the points, so the start value is set again before
        // the second one runs.
        read = QPolygonF({{9, 9}});
        QCOMPARE(kol::parsePolygonPoints(value, &read), polygonOk);
        QCOMPARE(read, polygonPoints);
    }

    // The number of fills comes first: 50 of them give 1.0 although the 0.7 strokes also meet the
    // 0.5 limit. Below 50, one stroke of at least 0.5 gives 0.5; otherwise the default is 0.
    void defaultMinWidth_data()
    {
        QTest::addColumn<QList<kol::Segment>>("segments");
        QTest::addColumn<double>("width");
        QTest::newRow("49 fills, thin strokes") << storeSegments(49, 3, 0.25) << 0.0;
        QTest::newRow("50 fills") << storeSegments(50, 3, 0.7) << 1.0;
        QTest::newRow("10 fills, one 0.5 stroke") << storeSegments(10, 1, 0.5) << 0.5;
        QTest::newRow("0.49 strokes") << storeSegments(0, 4, 0.49) << 0.0;
        QTest::newRow("empty") << QList<kol::Segment>() << 0.0;
    }
    void defaultMinWidth()
    {
        QFETCH(QList<kol::Segment>, segments);
        QFETCH(double, width);
        QCOMPARE(kol::defaultMinWidth(segments), width);
    }

    // mpp turns points into metres: 100 pt × 0.01 = 1 m. On a calibrated sheet, four corners with
    // equal opposite sides and no hole are written as two side lengths, the other shapes as area
    // and perimeter.
    void regionSize_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<QList<QPolygonF>>("holes");
        QTest::addColumn<double>("mpp");
        QTest::addColumn<QString>("text");
        const QPolygonF rect({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
        const QPolygonF parallelogram({{0, 0}, {100, 0}, {120, 50}, {20, 50}});
        const QList<QPolygonF> hole{QPolygonF({{10, 10}, {20, 10}, {20, 20}, {10, 20}})};
        QTest::newRow("rectangle") << rect << QList<QPolygonF>() << 0.01 << "100 × 50 cm";
        // The second figure is the slanted side, √(20² + 50²) ≈ 53.9, not the height of 50.
        QTest::newRow("parallelogram") << parallelogram << QList<QPolygonF>() << 0.01
                                       << "100 × 53,9 cm";
        QTest::newRow("uncalibrated") << parallelogram << QList<QPolygonF>() << 0.0
                                      << "площ 5000 pt², периметър 307,7 pt (листът не е калибриран)";
        // The hole takes its 100 pt² off the area, 5000 − 100 = 4900, and adds its own edge to the
        // perimeter, 300 + 40 = 340.
        QTest::newRow("with a hole") << rect << hole << 0.01 << "площ 0,49 m², периметър 3,4 m";
        // Sides of 50 and 49 rule out the short form, even though the shape is nearly a rectangle.
        QTest::newRow("unequal sides") << QPolygonF({{0, 0}, {100, 0}, {100, 50}, {0, 49}})
                                       << QList<QPolygonF>() << 0.01
                                       << "площ 0,495 m², периметър 2,99 m";
        QTest::newRow("triangle") << QPolygonF({{0, 0}, {100, 0}, {0, 100}}) << QList<QPolygonF>()
                                  << 0.01 << "площ 0,5 m², периметър 3,41 m";
    }
    void regionSize()
    {
        QFETCH(QPolygonF, polygon);
        QFETCH(QList<QPolygonF>, holes);
        QFETCH(double, mpp);
        QFETCH(QString, text);
        QCOMPARE(kol::regionSizeText(polygon, holes, mpp), text);
    }

    // The spelling must match exactly. A capital letter, an empty text and a missing key fall back
    // to 0, which is also the code of konstruktivna.
    void quantityPartAndKey_data()
    {
        QTest::addColumn<QJsonValue>("part");
        QTest::addColumn<int>("code");
        QTest::newRow("konstruktivna") << QJsonValue("konstruktivna") << 0;
        QTest::newRow("arhitektura") << QJsonValue("arhitektura") << 1;
        QTest::newRow("darvo") << QJsonValue("darvo") << 2;
        QTest::newRow("metal") << QJsonValue("metal") << 3;
        QTest::newRow("capital A") << QJsonValue("Arhitektura") << 0;
        QTest::newRow("empty") << QJsonValue("") << 0;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
    }
    void quantityPartAndKey()
    {
        QFETCH(QJsonValue, part);
        QFETCH(int, code);
        QJsonObject input;
        if (!part.isUndefined())
            input.insert("part", part);
        ToolContext context;
        context.orderId = "o7";
        QCOMPARE(kol::quantityPart(input, context), code);
        QCOMPARE(kol::kolDocumentKey(context), QString("o7/kol"));
    }
};

ZMO_TEST(TestRegionStore)
#include "tst_regionstore.moc"
