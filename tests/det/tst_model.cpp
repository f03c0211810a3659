// The drawing model's small functions: number text, layers, point counts and
// the mapping of views onto the sheet.
#include "domains/det/document.h"
#include "support/testmain.h"

#include <QTest>

using namespace det;

// Checks the model's free functions and a default Document without painting anything. Most tests
// are tables: a _data slot adds the rows and the slot of the same name runs once for each. Several
// slots share their name with the function they test, so inside the class the call has to be
// written with det:: in front, or it would find the slot. The sheet mapping tests share one rule:
// the place plus the distance from the view's origin divided by its scale.
class TestDetModel : public QObject
{
    Q_OBJECT

private slots:
    void num_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 10.0 << "10";
        QTest::newRow("half") << 2.5 << "2.5";
        // Numbers are rounded to three decimals at most, and zeros at the end of the fraction are
        // left out.
        QTest::newRow("third") << 0.3333 << "0.333";
        QTest::newRow("rounded up") << 12.3456 << "12.346";
        // Stripping zeros must stop at the decimal point, or 100 would turn into 1.
        QTest::newRow("zeros before the point stay") << 100.0 << "100";
        // This rounds to zero, and the minus sign has to go with it: "0", not "-0".
        QTest::newRow("tiny negative") << -0.0001 << "0";
        QTest::newRow("zero") << 0.0 << "0";
        // 72 / 25.4 is 2.83464…, which rounds up to 2.835.
        QTest::newRow("points per mm") << 72 / 25.4 << "2.835";
        QTest::newRow("large") << 1234567.5 << "1234567.5";
        // Infinity and NaN have no number text the reader could take back, so both are written as
        // 0.
        QTest::newRow("infinite") << qInf() << "0";
        QTest::newRow("nan") << qQNaN() << "0";
    }
    void num()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(det::num(x), text);
    }

    void defaultLayer_data()
    {
        // The kind travels through the table as an int, a type Qt Test already knows, and is cast
        // back to Shape::Kind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("layer");
        // For rectangles and polylines the material decides: with one they go to "construction",
        // without one a rectangle goes to "elements".
        QTest::newRow("rectangle with material") << int(Shape::Rectangle) << "concrete" << "construction";
        QTest::newRow("rectangle without") << int(Shape::Rectangle) << "" << "elements";
        QTest::newRow("outline with material") << int(Shape::Polyline) << "earth" << "construction";
        QTest::newRow("band") << int(Shape::Band) << "xps" << "finishes";
        QTest::newRow("arc") << int(Shape::Arc) << "" << "elements";
        // A material does not move a line out of "elements", nor a position out of "marks" further
        // down.
        QTest::newRow("line with material") << int(Shape::Line) << "x" << "elements";
        QTest::newRow("insert") << int(Shape::Insert) << "" << "elements";
        QTest::newRow("dimension") << int(Shape::Dimension) << "" << "dimensions";
        QTest::newRow("level") << int(Shape::Level) << "" << "dimensions";
        QTest::newRow("text") << int(Shape::Text) << "" << "text";
        QTest::newRow("paragraph") << int(Shape::TextBlock) << "" << "text";
        QTest::newRow("position") << int(Shape::Position) << "xps" << "marks";
        QTest::newRow("break line") << int(Shape::BreakLine) << "" << "marks";
    }
    void defaultLayer()
    {
        QFETCH(int, kind);
        QFETCH(QString, material);
        QFETCH(QString, layer);
        Shape s;
        s.kind = Shape::Kind(kind);
        s.material = material;
        QCOMPARE(det::defaultLayer(s), layer);
    }

    void minimumPoints_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("points");
        QTest::newRow("arc") << int(Shape::Arc) << 3;
        QTest::newRow("dimension") << int(Shape::Dimension) << 3;
        QTest::newRow("insert") << int(Shape::Insert) << 1;
        QTest::newRow("level") << int(Shape::Level) << 1;
        QTest::newRow("line") << int(Shape::Line) << 2;
        // The function takes a plain int, so a number outside the kinds must give 2 and not read
        // past a table.
        QTest::newRow("outside the kinds") << 99 << 2;
        QTest::newRow("negative") << -1 << 2;
    }
    void minimumPoints()
    {
        QFETCH(int, kind);
        QFETCH(int, points);
        QCOMPARE(det::minimumPoints(kind), points);
    }

    void vocabularies()
    {
        // The sizes and the first and last names are fixed here, so adding or moving an entry has
        // to be a deliberate change in this test too.
        QCOMPARE(patterns().size(), 32);
        QCOMPARE(patterns().first(), QStringLiteral("None"));
        QCOMPARE(patterns().last(), QStringLiteral("Rubber"));
        QCOMPARE(shapeKinds().size(), 15);
        QCOMPARE(shapeKinds().at(Shape::Insert), QStringLiteral("Insert"));
        QStringList ids;
        for (const Layer &l : standardLayers())
            ids << l.id;
        // The order is compared as well as the names.
        QCOMPARE(ids, (QStringList{"construction", "finishes", "elements", "dimensions", "marks", "text"}));
        // value() goes from the Bulgarian word to the stored name, word() goes back.
        QCOMPARE(unitWords().value("cm"), QStringLiteral("Centimeters"));
        QCOMPARE(dashWords().word("DashDot"), QStringLiteral("осова"));
        QCOMPARE(alignWords().value("център"), QStringLiteral("Center"));
    }

    void toSheet_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<QPointF>>("clip");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("sheet");
        // Two opposite corners of a cut-out, 340 wide and 103 high in the view's own units.
        const QList<QPointF> clip{{40, -215}, {380, -112}};
        // The smallest x and y of the clip become the origin, so this corner lands exactly on the
        // view's place.
        QTest::newRow("fragment top-left") << 2.0 << clip << QPointF(40, -215) << QPointF(40, 174);
        // (380 - 40) / 2 = 170 and (-112 + 215) / 2 = 51.5, added to the place 40,174.
        QTest::newRow("fragment bottom-right") << 2.0 << clip << QPointF(380, -112) << QPointF(210, 225.5);
        QTest::newRow("corners in any order") << 2.0 << QList<QPointF>{{380, -112}, {40, -215}}
                                              << QPointF(40, -215) << QPointF(40, 174);
        // One point does not make a rectangle, so the origin stays at 0,0: 40 + 40 / 2 = 60 and
        // 174 - 214 / 2 = 67.
        QTest::newRow("one clip point: origin 0,0") << 2.0 << QList<QPointF>{{40, -215}} << QPointF(40, -214)
                                                    << QPointF(60, 67);
        QTest::newRow("view") << 10.0 << QList<QPointF>() << QPointF(250, -130) << QPointF(65, 161);
        // Scales of zero or below count as 1, which avoids dividing by zero or turning the view
        // over: 40 + 5 and 174 + 6.
        QTest::newRow("scale 0 maps as 1") << 0.0 << QList<QPointF>() << QPointF(5, 6) << QPointF(45, 180);
        QTest::newRow("negative scale maps as 1") << -4.0 << QList<QPointF>() << QPointF(5, 6) << QPointF(45, 180);
    }
    void toSheet()
    {
        QFETCH(double, scale);
        QFETCH(QList<QPointF>, clip);
        QFETCH(QPointF, point);
        QFETCH(QPointF, sheet);
        View v;
        v.scale = scale;
        v.place = QPointF(40, 174);
        v.clip = clip;
        // The rows with a clip are tested as fragments, which also name a source view.
        if (!clip.isEmpty())
            v.source = QStringLiteral("r");
        QCOMPARE(det::toSheet(v, point), sheet);
    }

    void viewBounds()
    {
        const Document d;
        View empty;
        empty.place = QPointF(100, 100);
        // With no shapes the result is an empty rectangle at 0,0, not at the view's place.
        QCOMPARE(det::viewBounds(d, empty), QRectF(0, 0, 0, 0));

        View v;
        v.scale = 10;
        v.place = QPointF(100, 100);
        Shape s;
        s.points = {{0, 0}, {200, -100}, {-50, 300}};
        v.shapes << s;
        // x runs from -50 to 200 and y from -100 to 300. Divided by 10 and added to 100 that is 95
        // to 120 and 90 to 130, so 25 by 40.
        QCOMPARE(det::viewBounds(d, v), QRectF(95, 90, 25, 40));

        // A fragment covers its cut-out even where it has no shape.
        View f;
        f.scale = 2;
        f.place = QPointF(40, 174);
        f.source = QStringLiteral("r");
        f.clip = {{40, -215}, {380, -112}};
        QCOMPARE(det::viewBounds(d, f), QRectF(40, 174, 170, 51.5));
    }

    void changesView()
    {
        const View v = det::changesView();
        QCOMPARE(v.id, det::changesViewId());
        // The view is measured in PDF points: the size of an A4 page in points must come out as
        // 210 by 297 mm. The tolerance covers the two-decimal rounding of the point sizes.
        const QPointF p = det::toSheet(v, QPointF(595.28, 841.89));
        QVERIFY(qAbs(p.x() - 210) < 0.01);
        QVERIFY(qAbs(p.y() - 297) < 0.01);
    }

    void lookups()
    {
        Document d;
        Material a;
        a.id = QStringLiteral("xps");
        // The copy keeps the same id, so the document holds a duplicate and the lookup has to
        // choose.
        Material b = a;
        b.name = QStringLiteral("second");
        d.materials << a << b;
        QVERIFY(d.material("xps"));
        QVERIFY(d.material("xps")->name.isEmpty()); // the first with that id
        QVERIFY(!d.material("XPS"));
        // A default Document already contains the paper view; the painting tests rely on it as
        // views[0].
        QVERIFY(d.view("paper") && d.view("paper")->paper);
        QVERIFY(!d.block("anchor"));
        QVERIFY(d.hasLayer("marks"));
        QVERIFY(!d.hasLayer("Marks"));
    }
};

ZMO_TEST(TestDetModel)
#include "tst_model.moc"
