// Polygon measures and tests, and the finishing of raster contours: vertex
// clean-up and snapping of sides onto drawn lines.
#include "domains/kol/geometry.h"
#include "domains/kol/snap.h"
#include "kol/kolmeta.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>

using kol::Segment;

namespace {

// Tests polygon measures and predicates on plain point lists, then the clean-up of traced contours
// and their snapping onto drawn lines. The builders here make polygons and segments, and
// samePoints() compares contours point by point, so the snapping tests check vertex order and
// starting vertex as well as shape. Snapping cleans its input first, which is why the clean-up
// cases also show what the snapping works on.
QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

// The ring is left open: four points and no repeat of the first. Tests that need the closed form
// append the closing point themselves.
QPolygonF square(double x, double y, double side)
{
    return poly({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

Segment line(QPointF a, QPointF b)
{
    Segment s;
    s.a = a;
    s.b = b;
    s.width = 0.7;
    return s;
}

// Equal point lists within 10⁻⁶ pt, the same first point.
bool samePoints(const QPolygonF &a, const QPolygonF &b)
{
    // Besides telling the lists apart, this keeps b[i] within range below. A repeated closing
    // point makes two otherwise equal rings differ.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::hypot(a[i].x() - b[i].x(), a[i].y() - b[i].y()) > 1e-6)
            return false;
    return true;
}

} // namespace


class TestPolygonGeometry : public QObject
{
    Q_OBJECT

private slots:
    void measures_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("perimeter");
        QTest::addColumn<bool>("simple");
        const QPolygonF sq = square(0, 0, 10);
        QTest::newRow("square") << sq << 100.0 << 40.0 << true;
        // Appending with << changes its left operand and returns the list base type. A copy
        // therefore takes the extra point, and the result is wrapped again to match the type of
        // the column.
        QTest::newRow("square with its closing point") << QPolygonF(QPolygonF(sq) << QPointF(0, 0)) << 100.0
                                                       << 40.0 << true;
        // A last point this close to the first counts as the closing point. Taken as a vertex of
        // its own, it would add a tiny side next to the first corner.
        QTest::newRow("closing point 1e-13 off") << QPolygonF(QPolygonF(sq) << QPointF(1e-13, 0)) << 100.0
                                                 << 40.0 << true;
        // The area is the same 100 for either direction of the ring, so callers cannot read the
        // orientation from its sign.
        QTest::newRow("clockwise") << poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}}) << 100.0 << 40.0
                                   << true;
        QTest::newRow("empty") << QPolygonF() << 0.0 << 0.0 << false;
        // The way back to the first point counts: 5 out and 5 back make 10. The collinear row
        // below gets its 20 in the same way.
        QTest::newRow("two points") << poly({{0, 0}, {3, 4}}) << 0.0 << 10.0 << false;
        QTest::newRow("triangle") << poly({{0, 0}, {4, 0}, {0, 3}}) << 6.0 << 12.0 << true;
        // The lobes run in opposite directions and cancel in part: the cross products are 0, -100,
        // 120 and 0, and half their sum is 10. The area of a crossing ring is thus not the surface
        // it encloses.
        QTest::newRow("bow-tie") << poly({{0, 0}, {10, 10}, {10, 0}, {0, 12}}) << 10.0 << 51.7626350
                                 << false;
        QTest::newRow("collinear") << poly({{0, 0}, {5, 0}, {10, 0}}) << 0.0 << 20.0 << false;
        // The vertex (5, 0) touches the edge from (0, 0) to (10, 0)'s line
        // only at a vertex of its own: touching is no crossing.
        QTest::newRow("vertex on a non-adjacent edge")
            << poly({{0, 0}, {10, 0}, {10, 10}, {5, 0.0}, {0, 10}}) << 50.0 << 52.3606798 << true;
    }
    void measures()
    {
        QFETCH(QPolygonF, polygon);
        QFETCH(double, area);
        QFETCH(double, perimeter);
        QCOMPARE(kol::polygonArea(polygon), area);
        // The expected perimeters are rounded to seven decimals, so a fixed margin is used.
        // QCOMPARE allows doubles a relative difference of only about 1e-12 and would refuse them.
        QVERIFY2(std::fabs(kol::polygonPerimeter(polygon) - perimeter) < 1e-6,
                 qPrintable(QString::number(kol::polygonPerimeter(polygon), 'f', 7)));
        QTEST(kol::isSimplePolygon(polygon), "simple");
    }

    void containment()
    {
        const QPolygonF sq = square(0, 0, 10) << QPointF(0, 0);
        QVERIFY(kol::polygonContains(sq, {5, 5}));
        QVERIFY(!kol::polygonContains(sq, {15, 5}));
        // An empty polygon contains no point, not even the origin.
        QVERIFY(!kol::polygonContains(QPolygonF(), {0, 0}));
        // Even-odd: the middle of a self-overlapping star-like ring is outside.
        const QPolygonF twice = square(0, 0, 10) + square(0, 0, 10);
        // The ring runs round the same square twice, so a ray from (5, 5) meets two sides lying on
        // each other, and the even count means outside.
        QVERIFY(!kol::polygonContains(twice, {5, 5}));
    }

    void holes_data()
    {
        QTest::addColumn<QList<QPolygonF>>("holes");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("perimeter");
        QTest::newRow("none") << QList<QPolygonF>{} << 10000.0 << 400.0;
        // A hole takes its area away but adds its perimeter: 10000 - 400 = 9600 and 400 + 80 =
        // 480. In the next row 10000 - 6400 - 6400 would be -2800 and becomes 0, while the
        // perimeter still grows to 400 + 320 + 320 = 1040.
        QTest::newRow("one") << QList<QPolygonF>{square(10, 10, 20)} << 9600.0 << 480.0;
        // Overlapping holes are subtracted twice, and the net area stops at 0.
        QTest::newRow("larger than the outline")
            << QList<QPolygonF>{square(0, 0, 80), square(10, 10, 80)} << 0.0 << 1040.0;
    }
    void holes()
    {
        QFETCH(QList<QPolygonF>, holes);
        const QPolygonF outline = square(0, 0, 100);
        QTEST(kol::areaWithHoles(outline, holes), "area");
        QTEST(kol::perimeterWithHoles(outline, holes), "perimeter");
    }

    void overlap_data()
    {
        QTest::addColumn<QPolygonF>("b");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("overlaps");
        QTest::newRow("1 x 100 strip, tolerance 0") << square(99, 0, 100) << 0.0 << true;
        // The shared strip is 1 deep and has an area of 100, so the tolerance of 10 is not
        // compared with the area. The "inside" row shares the same area of 100 but is 10 deep, and
        // overlaps at tolerance 5.
        QTest::newRow("1 x 100 strip, tolerance 10") << square(99, 0, 100) << 10.0 << false;
        QTest::newRow("sharing an edge") << square(100, 0, 100) << 0.0 << false;
        QTest::newRow("apart") << square(300, 300, 10) << 0.0 << false;
        QTest::newRow("inside") << square(40, 40, 10) << 5.0 << true;
        QTest::newRow("empty") << QPolygonF() << 0.0 << false;
    }
    void overlap()
    {
        QFETCH(QPolygonF, b);
        QFETCH(double, tolerance);
        // One ring is closed and the other open, and the call is made both ways round, so neither
        // the closing point nor the order of the arguments may change the answer.
        const QPolygonF a = square(0, 0, 100) << QPointF(0, 0);
        QTEST(kol::polygonsOverlap(a, b, tolerance), "overlaps");
        QTEST(kol::polygonsOverlap(b, a, tolerance), "overlaps");
    }
};

class TestContourSnap : public QObject
{
    Q_OBJECT

private slots:
    void cleanUp_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<QPolygonF>("cleaned");
        const QPolygonF sq = square(0, 0, 10);
        QTest::newRow("clean") << sq << sq;
        QTest::newRow("vertex 0.01 off a straight side")
            << poly({{0, 0}, {5, 0.01}, {10, 0}, {10, 10}, {0, 10}}) << poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        QTest::newRow("repeated vertex")
            << poly({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}) << sq;
        // Taking away the tip (20, 5) leaves (10, 5) twice, and that point then lies on the
        // straight side from (10, 0) to (10, 10). One removal makes the next possible, and in the
        // end only the square remains.
        QTest::newRow("spike out and back")
            << poly({{0, 0}, {10, 0}, {10, 5}, {20, 5}, {10, 5}, {10, 10}, {0, 10}}) << sq;
        // The clean-up may return fewer than three points. Of the two vertices 0.04 apart the
        // second is kept, and code that uses the result must cope with a contour that is no
        // polygon any more.
        QTest::newRow("triangle with a 0.04 pt side")
            << poly({{0, 0}, {0.04, 0}, {0, 10}}) << poly({{0.04, 0}, {0, 10}});
    }
    void cleanUp()
    {
        QFETCH(QPolygonF, polygon);
        QFETCH(QPolygonF, cleaned);
        const QPolygonF got = kol::removeDegenerateVertices(polygon);
        QVERIFY2(samePoints(got, cleaned), qPrintable(QStringLiteral("%1 points").arg(got.size())));
    }

    void squareInsideWalls()
    {
        // Traced 1 pt inside the four wall lines of 100…200 × 100…180.
        const QList<Segment> walls{line({100, 100}, {200, 100}), line({200, 100}, {200, 180}),
                                   line({200, 180}, {100, 180}), line({100, 180}, {100, 100})};
        const QPolygonF traced = poly({{101, 101}, {199, 101}, {199, 179}, {101, 179}});
        // The start value of -1 shows that the count is really written, since 0 is a valid result.
        int count = -1;
        // Each side moves 1 pt outwards onto its wall and the corners are found anew where the
        // moved sides meet: (101, 101) becomes (100, 100).
        const QPolygonF snapped = kol::snapPolygonToSegments(traced, walls, 4, &count);
        QCOMPARE(count, 4);
        QVERIFY(samePoints(snapped, poly({{100, 100}, {200, 100}, {200, 180}, {100, 180}})));
        // Beyond the tolerance nothing moves.
        QVERIFY(samePoints(kol::snapPolygonToSegments(traced, walls, 0.5, &count), traced));
        // The count is set anew on each call and not added to: the 4 of the first call is gone.
        QCOMPARE(count, 0);
        QVERIFY(samePoints(kol::snapPolygonToSegments(traced, walls, 4, nullptr), snapped));
    }

    void chosenLine_data()
    {
        QTest::addColumn<QPolygonF>("contour");
        QTest::addColumn<QList<Segment>>("lines");
        QTest::addColumn<int>("count");
        QTest::addColumn<QPolygonF>("expected");
        // A line that rises by 2 × t over a width of 100 and passes through the middle of the side
        // is tilted by exactly the angle. t4 is about 3.5 pt, still within the snapping distance
        // of 4, so the 4 degree row fails by its angle and not by its distance.
        const double t2 = 50 * std::tan(2 * M_PI / 180);
        const double t4 = 50 * std::tan(4 * M_PI / 180);
        const QPolygonF sq = square(0, 0, 100);
        // Both lines are within 4 pt and the one 1 pt away wins. The other three sides find no
        // line and stay, so the moved corners slide along them and keep x = 0 and x = 100.
        QTest::newRow("nearer of two parallels")
            << sq << QList<Segment>{line({0, -3}, {100, -3}), line({0, -1}, {100, -1})} << 1
            << poly({{0, -1}, {100, -1}, {100, 100}, {0, 100}});
        // With equal distances the order of the segment list decides the result, so sorting the
        // lines differently can change a contour.
        QTest::newRow("equal distance: the later wins")
            << sq << QList<Segment>{line({0, -2}, {100, -2}), line({0, 2}, {100, 2})} << 1
            << poly({{0, 2}, {100, 2}, {100, 100}, {0, 100}});
        QTest::newRow("tilted 2 degrees") << sq << QList<Segment>{line({0, -t2}, {100, t2})} << 1
                                          << poly({{0, -t2}, {100, t2}, {100, 100}, {0, 100}});
        QTest::newRow("tilted 4 degrees") << sq << QList<Segment>{line({0, -t4}, {100, t4})} << 0
                                          << sq;
        // min(0.25 × 100, 1) = 1 pt of the side must be covered.
        QTest::newRow("covering 0.9 pt") << sq << QList<Segment>{line({-10, 1}, {0.9, 1})} << 0
                                         << sq;
        // The line covers the side from x = 0 to 1, exactly the least length, and that is enough.
        // The whole side then moves, not just the covered part.
        QTest::newRow("covering 1 pt") << sq << QList<Segment>{line({-10, 1}, {1, 1})} << 1
                                       << poly({{0, 1}, {100, 1}, {100, 100}, {0, 100}});
        // This line covers 1.9 pt of the side, more than the 1 pt asked for, so it is refused for
        // its own length.
        QTest::newRow("line shorter than 2 pt") << sq << QList<Segment>{line({40, 1}, {41.9, 1})}
                                                << 0 << sq;
        // A narrow room's contour laid onto a far line would grow by 30 %.
        const QPolygonF narrow = poly({{0, 0}, {100, 0}, {100, 10}, {0, 10}});
        QTest::newRow("area change over 15 %")
            << narrow << QList<Segment>{line({0, -3}, {100, -3})} << 0 << narrow;
        // The area grows from 1000 to 1100, by 10 %, and the snap is kept. In the row above a
        // single side that moves too much area brings back the whole contour with a count of 0.
        QTest::newRow("area change under 15 %")
            << narrow << QList<Segment>{line({0, -1}, {100, -1})} << 1
            << poly({{0, -1}, {100, -1}, {100, 10}, {0, 10}});
    }
    void chosenLine()
    {
        QFETCH(QPolygonF, contour);
        QFETCH(QList<Segment>, lines);
        QFETCH(QPolygonF, expected);
        int count = -1;
        const QPolygonF got = kol::snapPolygonToSegments(contour, lines, 4, &count);
        QTEST(count, "count");
        // value(0) gives a default point when the result is empty, where an index would run past
        // the end while the message is built.
        QVERIFY2(samePoints(got, expected),
                 qPrintable(QStringLiteral("first point %1 %2").arg(got.value(0).x()).arg(got.value(0).y())));
    }

    void degenerateInputIsReturnedCleaned()
    {
        int count = -1;
        // The clean-up leaves two points, too few to snap. They are returned as they are with a
        // count of 0, although the given line lies right beside them.
        const QPolygonF got = kol::snapPolygonToSegments(poly({{0, 0}, {0.04, 0}, {0, 10}}),
                                                         {line({0, 0}, {0, 10})}, 4, &count);
        QCOMPARE(got.size(), 2);
        QCOMPARE(count, 0);
    }
};

ZMO_TEST(TestPolygonGeometry)
ZMO_TEST(TestContourSnap)

#include "tst_geometry.moc"
