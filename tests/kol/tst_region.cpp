// Region detection: the contour around a clicked point, from lines built in
// code and from the lines of a generated plan PDF.
#include "domains/kol/region.h"
#include "formats/pdfdocument.h"
#include "kol/planfixture.h"
#include "kol/kolmeta.h"
#include "support/testmain.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using kol::RegionOptions;
using kol::RegionResult;
using kol::Segment;

namespace {

const QSizeF A4(595, 842);
// The refusal texts are compared whole with RegionResult::error, so a changed word or dash in the
// detector's messages fails these tests.
const QString Leak = QStringLiteral(
    "Контурът не е затворен (изтича извън зоната на търсене) — увеличете gap_close или подайте точките.");
const QString OffPage = QStringLiteral("Точката е извън страницата.");
const QString OnLine = QStringLiteral(
    "Точката е върху линия и наблизо няма празно място — посочете точка вътре в контура.");
const QString TooSmall = QStringLiteral("Областта е твърде малка.");

Segment wall(QPointF a, QPointF b, double width = 0.7)
{
    Segment s;
    s.a = a;
    s.b = b;
    s.width = width;
    return s;
}

// The sides follow one another as top, right, bottom, left, each starting where the one before
// ended. openRoom() removes index 2 and relies on this order to lose the bottom wall.
QList<Segment> box(const QRectF &r, double width = 0.7)
{
    return {wall(r.topLeft(), r.topRight(), width), wall(r.topRight(), r.bottomRight(), width),
            wall(r.bottomRight(), r.bottomLeft(), width), wall(r.bottomLeft(), r.topLeft(), width)};
}

// The test room 100…300 × 100…250 pt, its bottom wall left out.
QList<Segment> openRoom(double width = 0.7)
{
    QList<Segment> walls = box(QRectF(100, 100, 200, 150), width);
    walls.removeAt(2);
    return walls;
}

// Every point of `expected` is a point of the polygon (within 0.005 pt), and
// the polygon has no others.
bool sameCorners(const QPolygonF &got, const QPolygonF &expected)
{
    // With equal counts, and expected corners more than 0.01 pt apart, finding each expected
    // corner is enough: no corner of the result can be left over. The order and the starting
    // corner do not matter.
    if (got.size() != expected.size())
        return false;
    for (const QPointF &e : expected) {
        const bool found = std::any_of(got.cbegin(), got.cend(), [&](const QPointF &g) {
            return std::hypot(g.x() - e.x(), g.y() - e.y()) < 0.005;
        });
        if (!found)
            return false;
    }
    return true;
}

bool twoDecimals(const QPolygonF &polygon)
{
    // The tolerance is needed because a value such as 100.33 has no exact binary form. An empty
    // polygon passes, so the callers check r.ok first.
    return std::all_of(polygon.cbegin(), polygon.cend(), [](const QPointF &p) {
        return std::fabs(p.x() * 100 - std::round(p.x() * 100)) < 1e-6
            && std::fabs(p.y() * 100 - std::round(p.y() * 100)) < 1e-6;
    });
}

// Clockwise on the page (y downward): a positive shoelace sum.
double signedSum(const QPolygonF &p)
{
    double sum = 0;
    // The modulo joins the last corner to the first, as the polygon does not repeat its first
    // point. For the square (0,0) (10,0) (10,10) (0,10) the terms are 0, 100, 100 and 0: the sum
    // is 200, twice the area.
    for (qsizetype i = 0; i < p.size(); ++i)
        sum += p[i].x() * p[(i + 1) % p.size()].y() - p[i].y() * p[(i + 1) % p.size()].x();
    return sum;
}

QString describe(const RegionResult &r)
{
    QStringList points;
    for (const QPointF &p : r.polygon)
        points << QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
    return r.ok ? QStringLiteral("area %1, %2 snapped: %3")
                      .arg(r.area).arg(r.snappedSides).arg(points.join(QStringLiteral("; ")))
                : r.error;
}

} // namespace

// Options with the defaults changed by `change`.
template <typename Change>
RegionOptions optionsWith(Change change)
{
    // Starting from the defaults lets a data row state just its own changes, inline as a lambda.
    RegionOptions o;
    change(o);
    return o;
}

// boundaries_data() keeps options in a test-data column, which needs the type known to Qt's
// metatype system. The macro specialises a Qt template, so it stands at global scope, after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(kol::RegionOptions)

class TestRegion : public QObject
{
    Q_OBJECT

private slots:
    void roomCorners()
    {
        // Wall lines on fractions of a point: the corners come back rounded to 2 decimals.
        const QRectF room(QPointF(100.333, 100.5), QPointF(300.777, 250.667));
        const RegionResult r = kol::detectRegion(box(room), A4, room.center(), RegionOptions());
        QVERIFY2(r.ok, qPrintable(describe(r)));
        QVERIFY2(sameCorners(r.polygon, QPolygonF({{100.33, 100.5}, {300.78, 100.5},
                                                   {300.78, 250.67}, {100.33, 250.67}})),
                 qPrintable(describe(r)));
        QCOMPARE(r.snappedSides, 4);
        QVERIFY(twoDecimals(r.polygon));
        QVERIFY(signedSum(r.polygon) > 0);
        QVERIFY(r.error.isEmpty());
        // 300.78 − 100.33 = 200.45 and 250.67 − 100.5 = 150.17, an area of about 30101.58. The
        // unrounded walls would give about 30100.07, so the tight tolerance shows that the area
        // belongs to the rounded corners.
        QVERIFY(std::fabs(r.area - 200.45 * 150.17) < 1e-6);
    }

    // With snapping off the exact corners are not fixed, so the area is checked instead. Spread
    // over the 700 pt perimeter, 300 pt² allows a mean offset of about 0.43 pt from the wall
    // lines.
    void unsnapped()
    {
        RegionOptions o;
        o.snapSides = false;
        const RegionResult r = kol::detectRegion(box(QRectF(100, 100, 200, 150)), A4, {200, 175}, o);
        QVERIFY2(r.ok, qPrintable(describe(r)));
        QCOMPARE(r.snappedSides, 0);
        QVERIFY(twoDecimals(r.polygon));
        // The raster contour lies within half a point of the wall lines.
        QVERIFY2(std::fabs(r.area - 30000) < 300, qPrintable(describe(r)));
    }

    void boundaries_data()
    {
        QTest::addColumn<QList<Segment>>("lines");
        QTest::addColumn<RegionOptions>("options");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("area");

        const auto bottom = [](double from, double to, double width = 0.7) {
            return wall({from, 250}, {to, 250}, width);
        };
        // The pieces 300…185 and 180…100 leave a gap of 5 pt; in the next list 300…231 and 180…100
        // leave 51 pt. The default gapClose bridges the first and not the second, which the
        // barrier 180…231 spans exactly.
        QList<Segment> door5 = openRoom();
        door5 << bottom(300, 185) << bottom(180, 100);
        QList<Segment> door51 = openRoom();
        door51 << bottom(300, 231) << bottom(180, 100);
        QTest::newRow("door 5 pt closes") << door5 << RegionOptions() << QString() << 30000.0;
        QTest::newRow("door 51 pt leaks") << door51 << RegionOptions() << Leak << 0.0;
        QTest::newRow("door 51 pt with a barrier")
            << door51 << optionsWith([](RegionOptions &o) { o.barriers = {QPolygonF({{180, 250}, {231, 250}})}; })
            << QString() << 30000.0;
        QTest::newRow("door 5 pt, gapClose 2 leaks")
            << door5 << optionsWith([](RegionOptions &o) { o.gapClose = 2; }) << Leak << 0.0;

        // The bottom wall is complete but marked as dashed. Skipping it, as the defaults do, opens
        // the room again, so the same lines give Leak or 30000 pt² depending on skipDashed alone.
        QList<Segment> dashed = openRoom();
        dashed << bottom(300, 100);
        dashed.last().dashed = true;
        QTest::newRow("dashed wall skipped") << dashed << RegionOptions() << Leak << 0.0;
        QTest::newRow("dashed wall kept")
            << dashed << optionsWith([](RegionOptions &o) { o.skipDashed = false; }) << QString() << 30000.0;

        // Walls of 1.5 pt, a 0.25 pt furniture line across the room at x 150.
        QList<Segment> furnished = box(QRectF(100, 100, 200, 150), 1.5);
        // The click at x 200 lies to the right of this line. Left in, the line cuts the room to
        // 150…300, or 150 × 150 pt; with minWidth 1 it is too thin to count and the full 200 × 150
        // pt returns.
        furnished << wall({150, 100}, {150, 250}, 0.25);
        QTest::newRow("furniture cuts without minWidth")
            << furnished << RegionOptions() << QString() << 150.0 * 150;
        QTest::newRow("furniture passed over with minWidth 1")
            << furnished << optionsWith([](RegionOptions &o) { o.minWidth = 1; }) << QString() << 30000.0;

        // Walls drawn as a dark-filled 0.5 pt path.
        QList<Segment> dark = box(QRectF(100, 100, 200, 150), 0.5);
        // At 0.5 pt these walls fall below the minWidth of 1 in both rows, so it is the dark fill
        // that keeps them. With keepDarkFills off no wall is left and the area leaks.
        for (Segment &s : dark) {
            s.fill = true;
            s.fillColor = 0x282828;
        }
        QTest::newRow("dark fill kept") << dark << optionsWith([](RegionOptions &o) { o.minWidth = 1; }) << QString()
                                        << 30000.0;
        QTest::newRow("dark fill passed over")
            << dark << optionsWith([](RegionOptions &o) {
                   o.minWidth = 1;
                   o.keepDarkFills = false;
               }) << Leak << 0.0;
    }
    void boundaries()
    {
        QFETCH(QList<Segment>, lines);
        QFETCH(RegionOptions, options);
        QFETCH(QString, error);
        QFETCH(double, area);
        const RegionResult r = kol::detectRegion(lines, A4, {200, 175}, options);
        QCOMPARE(r.error, error);
        QCOMPARE(r.ok, error.isEmpty());
        // One percent is 300 pt² for the full room, far less than the 7500 pt² between the results
        // of the two furniture rows.
        if (r.ok)
            QVERIFY2(std::fabs(r.area - area) <= area * 0.01, qPrintable(describe(r)));
        else
            QVERIFY(r.polygon.isEmpty());
    }

    void clickedPoint_data()
    {
        QTest::addColumn<QList<Segment>>("lines");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("maxExtent");
        QTest::addColumn<QString>("error");
        const QList<Segment> room = box(QRectF(100, 100, 200, 150));
        // The hatching has 26 lines, 2 pt apart, from y 150 to 200. The click at y 175 falls
        // between the lines at 174 and 176, in a gap narrower than the 5 pt door that the default
        // gapClose bridges.
        QList<Segment> hatched = room;
        for (double y = 150; y <= 200; y += 2)
            hatched << wall({150, y}, {250, y}, 0.2);
        // 1.5 × 1.5 pt: with gapClose 0 the free inside is 3 × 3 cells.
        const QList<Segment> tiny = box(QRectF(100, 100, 1.5, 1.5));
        QTest::newRow("middle") << room << QPointF(200, 175) << 1200.0 << QString();
        // The stroke of the top wall reaches 0.35 pt to each side of y 100, so y 100.2 lies on the
        // line itself. The whole room is still expected, found from the empty place beside the
        // line.
        QTest::newRow("on a wall line") << room << QPointF(200, 100.2) << 1200.0 << QString();
        QTest::newRow("inside thick hatching") << hatched << QPointF(200, 175) << 1200.0 << OnLine;
        QTest::newRow("too small") << tiny << QPointF(100.75, 100.75) << 10.0 << TooSmall;
        QTest::newRow("0.01 pt left of the page") << room << QPointF(-0.01, 175) << 1200.0 << OffPage;
        QTest::newRow("0.01 pt below the page") << room << QPointF(200, 842.01) << 1200.0 << OffPage;
        QTest::newRow("on the page's edge") << room << QPointF(0, 175) << 1200.0 << Leak;
        QTest::newRow("maxExtent 1") << room << QPointF(200, 175) << 1.0 << Leak;
        // A reach of 60 pt gives the window 140…260 × 115…235, which lies wholly inside the walls
        // at 100…300 × 100…250. No wall is met, so the area runs out of the window.
        QTest::newRow("room beyond the search window") << room << QPointF(200, 175) << 60.0 << Leak;
    }
    void clickedPoint()
    {
        QFETCH(QList<Segment>, lines);
        QFETCH(QPointF, point);
        QFETCH(double, maxExtent);
        QFETCH(QString, error);
        RegionOptions o;
        o.maxExtent = maxExtent;
        // The option is tied to the row's name: renaming the row in clickedPoint_data() would
        // bring the default gapClose back.
        if (QByteArray(QTest::currentDataTag()) == "too small")
            o.gapClose = 0;
        const RegionResult r = kol::detectRegion(lines, A4, point, o);
        QVERIFY2(r.error == error, qPrintable(describe(r)));
        if (error.isEmpty())
            QVERIFY2(sameCorners(r.polygon, QPolygonF({{100, 100}, {300, 100}, {300, 250}, {100, 250}})),
                     qPrintable(describe(r)));
    }

    // The window reaches maxExtent from the point to each side and is cut to the page. The scale
    // is 4 cells per pt, or less when the longer side would pass 3000 cells: 842 pt gives 3000 /
    // 842 ≈ 3.563, and 595 pt at that scale makes 2120 columns.
    void searchGrid_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("maxExtent");
        QTest::addColumn<QRectF>("window");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::newRow("maxExtent 1") << A4 << QPointF(200, 175) << 1.0 << QRectF(199, 174, 2, 2)
                                     << 4.0 << 8 << 8;
        QTest::newRow("A4, cut to the page") << A4 << QPointF(200, 175) << 1200.0
                                             << QRectF(0, 0, 595, 842) << 3000.0 / 842 << 2120
                                             << 3000;
        QTest::newRow("large sheet: 3000 cells a side")
            << QSizeF(5000, 5000) << QPointF(2500, 2500) << 1200.0 << QRectF(1300, 1300, 2400, 2400)
            << 1.25 << 3000 << 3000;
        QTest::newRow("small window: 4 cells per pt")
            << A4 << QPointF(10, 10) << 100.0 << QRectF(0, 0, 110, 110) << 4.0 << 440 << 440;
    }
    void searchGrid()
    {
        QFETCH(QSizeF, page);
        QFETCH(QPointF, point);
        QFETCH(double, maxExtent);
        QFETCH(QRectF, window);
        QFETCH(double, scale);
        const kol::RegionGrid g = kol::regionGrid(page, point, maxExtent);
        QCOMPARE(g.window, window);
        QCOMPARE(g.scale, scale);
        // QTEST fetches the column by its name, so cols and rows need no QFETCH; the column must
        // have the same type as the field.
        QTEST(g.cols, "cols");
        QTEST(g.rows, "rows");
    }

    void simplify_data()
    {
        QTest::addColumn<QPolygonF>("line");
        QTest::addColumn<QPolygonF>("simplified");
        QTest::newRow("two points") << QPolygonF({{0, 0}, {5, 5}}) << QPolygonF({{0, 0}, {5, 5}});
        QTest::newRow("straight run") << QPolygonF({{0, 0}, {1, 0.5}, {2, 0}, {3, -0.5}, {4, 0}})
                                      << QPolygonF({{0, 0}, {4, 0}});
        // Together with the 1.2 row this pins the tolerance between 1.2 and 1.3, since the middle
        // point's distance to the line between the ends is its y.
        QTest::newRow("bump of 1.3 kept") << QPolygonF({{0, 0}, {2, 1.3}, {4, 0}})
                                          << QPolygonF({{0, 0}, {2, 1.3}, {4, 0}});
        QTest::newRow("bump of 1.2 dropped") << QPolygonF({{0, 0}, {2, 1.2}, {4, 0}})
                                             << QPolygonF({{0, 0}, {4, 0}});
        // The corner (10,0) is about 7.07 from the diagonal between the ends and stays; (5,0) and
        // (10,5) then lie on the two kept sides and go.
        QTest::newRow("L shape") << QPolygonF({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}})
                                 << QPolygonF({{0, 0}, {10, 0}, {10, 10}});
        // Ends that coincide: distances are measured to the first point.
        QTest::newRow("closed loop") << QPolygonF({{0, 0}, {2.5, 2.6}, {5, 5}, {0, 0}})
                                     << QPolygonF({{0, 0}, {5, 5}, {0, 0}});
    }
    void simplify()
    {
        QFETCH(QPolygonF, line);
        QTEST(kol::simplifyPolyline(line), "simplified");
    }

    void roomOnGeneratedPlan()
    {
        kol::PdfDocument doc;
        QString error;
        QVERIFY2(doc.openData(kolfix::twoRoomPlan(), &error), qPrintable(error));
        const QList<Segment> lines = doc.segments(0, 0.2);
        // A plan that yields too few lines fails here, not later as a puzzling leak.
        QVERIFY(lines.size() >= 6);
        // The left room; its door to the right room closes at the default gapClose.
        const RegionResult r = kol::detectRegion(lines, doc.pageInfo(0).size, {175, 175}, {});
        QVERIFY2(r.ok, qPrintable(describe(r)));
        QVERIFY2(sameCorners(r.polygon, QPolygonF({{100, 100}, {250, 100}, {250, 250}, {100, 250}})),
                 qPrintable(describe(r)));
        // The side with the closed door counts as snapped like the other three.
        QCOMPARE(r.snappedSides, 4);
        QCOMPARE(r.area, 22500.0);
    }

};

ZMO_TEST(TestRegion)

#include "tst_region.moc"
