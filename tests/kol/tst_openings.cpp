// Openings in walls found from segment lists built here: a 25 cm wall of
// 0.5 pt face and jamb lines at 1:50 with gaps of several kinds.
#include "domains/kol/openings.h"
#include "kol/kolmeta.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

constexpr double kOpenMpp = 50 * 0.0254 / 72;   // 1:50
const double kOpenWall = 0.25 / kOpenMpp;         // 14.17 pt
constexpr double kOpenTop = 100;                  // the wall's upper face

kol::Segment openLine(QPointF a, QPointF b, double width = 0.5)
{
    kol::Segment s;
    s.a = a;
    s.b = b;
    s.width = width;
    return s;
}

// A horizontal wall from x 0 to 500 with its faces and the two jambs of a
// gap from x0 of `gap` pt; `thick` is the wall's thickness.
QList<kol::Segment> wallWithGap(double x0, double gap, double thick = kOpenWall)
{
    const double y0 = kOpenTop, y1 = kOpenTop + thick, x1 = x0 + gap;
    return {openLine({0, y0}, {x0, y0}),   openLine({x1, y0}, {500, y0}),
            openLine({0, y1}, {x0, y1}),   openLine({x1, y1}, {500, y1}),
            openLine({x0, y0}, {x0, y1}),  openLine({x1, y0}, {x1, y1})};
}

// A dark fill piece of its own path, too short to be a jamb.
kol::Segment darkSpeck(int k)
{
    kol::Segment s = openLine({300 + 3.0 * k, 200 + 3.0 * k}, {301 + 3.0 * k, 200 + 3.0 * k}, 0);
    s.stroke = false;
    s.fill = true;
    s.fillColor = 0x000000;
    s.path = 100 + k;
    return s;
}

// A filled rectangle as one path of four segments.
QList<kol::Segment> filledBox(const QRectF &r, quint32 color, int path)
{
    QList<kol::Segment> out{openLine(r.topLeft(), r.topRight(), 0), openLine(r.topRight(), r.bottomRight(), 0),
                            openLine(r.bottomRight(), r.bottomLeft(), 0), openLine(r.bottomLeft(), r.topLeft(), 0)};
    for (kol::Segment &s : out) {
        s.stroke = false;
        s.fill = true;
        s.fillColor = color;
        s.path = path;
    }
    return out;
}

// The eight curve pieces of a quarter circle about c from angle a0 (degrees).
QList<kol::Segment> swing(QPointF c, double r, double a0)
{
    QList<kol::Segment> out;
    for (int k = 0; k < 8; ++k) {
        const double t0 = (a0 + 90.0 * k / 8) * std::numbers::pi / 180, t1 = (a0 + 90.0 * (k + 1) / 8) * std::numbers::pi / 180;
        kol::Segment s = openLine(c + r * QPointF(std::cos(t0), std::sin(t0)),
                                  c + r * QPointF(std::cos(t1), std::sin(t1)), 0.25);
        s.curve = true;
        out << s;
    }
    return out;
}

const double kDoor = 0.9 / kOpenMpp;   // 51.02 pt

} // namespace

class TestOpenings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gaps_data()
    {
        QTest::addColumn<QList<kol::Segment>>("segments");
        QTest::addColumn<double>("mpp");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");   // pt, of the first opening
        QTest::addColumn<double>("depth");

        const QList<kol::Segment> door = wallWithGap(200, kDoor);
        QTest::newRow("90 cm door") << door << kOpenMpp << 1 << kDoor << kOpenWall;
        QTest::newRow("uncalibrated: fixed limits") << door << 0.0 << 1 << kDoor << kOpenWall;
        QTest::newRow("40 cm gap") << wallWithGap(200, 0.4 / kOpenMpp) << kOpenMpp << 0 << 0.0 << 0.0;
        QTest::newRow("just over 3 m") << wallWithGap(150, 3 / kOpenMpp + 0.01) << kOpenMpp << 0 << 0.0 << 0.0;
        QTest::newRow("2.9 m gap") << wallWithGap(150, 2.9 / kOpenMpp) << kOpenMpp << 1
                                   << 2.9 / kOpenMpp << kOpenWall;

        // Frame lines along both faces across the gap: the window does not leak.
        const double y1 = kOpenTop + kOpenWall;
        QTest::newRow("window with frame lines")
            << door + QList<kol::Segment>{openLine({200, kOpenTop + 0.3}, {200 + kDoor, kOpenTop + 0.3}),
                                          openLine({200, y1 - 0.3}, {200 + kDoor, y1 - 0.3})}
            << kOpenMpp << 0 << 0.0 << 0.0;
        QTest::newRow("partition through the gap")
            << door + QList<kol::Segment>{openLine({225, 60}, {225, 160})} << kOpenMpp << 0 << 0.0 << 0.0;

        QList<kol::Segment> filled = door, eleven = door;
        for (int k = 0; k < 12; ++k) {
            filled << darkSpeck(k);
            if (k < 11)
                eleven << darkSpeck(k);
        }
        QTest::newRow("12 dark fills: strokes ignored") << filled << kOpenMpp << 0 << 0.0 << 0.0;
        QTest::newRow("11 dark fills: strokes count") << eleven << kOpenMpp << 1 << kDoor << kOpenWall;

        const QList<kol::Segment> hatch = filledBox(QRectF(150, 50, 200, 120), 0x303030, 1);
        QTest::newRow("gap in a dark hatch") << hatch + door << kOpenMpp << 0 << 0.0 << 0.0;
        QTest::newRow("white fill over the hatch")
            << hatch + filledBox(QRectF(195, 95, 60, 30), 0xFFFFFF, 2) + door << kOpenMpp << 1 << kDoor
            << kOpenWall;
    }
    void gaps()
    {
        QFETCH(QList<kol::Segment>, segments);
        QFETCH(double, mpp);
        QFETCH(int, count);
        const QList<kol::Opening> found = kol::findOpenings(segments, QRectF(0, 0, 600, 400), 0.5, mpp);
        QCOMPARE(found.size(), count);
        if (count == 0)
            return;
        QFETCH(double, width);
        QFETCH(double, depth);
        const kol::Opening &o = found.first();
        QVERIFY2(std::abs(o.width - width) < 0.01, qPrintable(QString::number(o.width)));
        QVERIFY2(std::abs(o.depth - depth) < 0.01, qPrintable(QString::number(o.depth)));
        // The two faces run along the wall's faces, the axis between them.
        QCOMPARE(o.face1.y1(), kOpenTop);
        QCOMPARE(o.face1.y2(), kOpenTop);
        QVERIFY(std::abs(o.face2.y1() - (kOpenTop + kOpenWall)) < 0.01);
        QVERIFY(std::abs(o.center.y() - (kOpenTop + kOpenWall / 2)) < 0.01);
        QVERIFY(std::abs(o.axis.length() - o.width) < 1e-9);
    }

    void edgeCases()
    {
        QVERIFY(kol::findOpenings({}, QRectF(0, 0, 600, 400), 0.5, kOpenMpp).isEmpty());
        const QList<kol::Segment> door = wallWithGap(200, kDoor);
        // Thinner walls than the minimum width are no walls.
        QVERIFY(kol::findOpenings(door, QRectF(0, 0, 600, 400), 0.6, kOpenMpp).isEmpty());
        // The centre must lie in the region.
        QVERIFY(kol::findOpenings(door, QRectF(0, 0, 220, 400), 0.5, kOpenMpp).isEmpty());
    }

    // Two detections of one door (jamb pairs in two depths of its frame)
    // give one opening, the one in the thicker wall, in either order.
    void oneDoorTwice_data()
    {
        QTest::addColumn<bool>("thickFirst");
        QTest::newRow("thick first") << true;
        QTest::newRow("thin first") << false;
    }
    void oneDoorTwice()
    {
        QFETCH(bool, thickFirst);
        const double y0 = kOpenTop, mid = kOpenTop + 9, y1 = mid + 0.4;
        const QList<kol::Segment> thick{openLine({200, y0}, {200, mid}),
                                        openLine({200 + kDoor, y0}, {200 + kDoor, mid})};
        const QList<kol::Segment> thin{openLine({203, y1}, {203, y1 + 5}),
                                       openLine({197 + kDoor, y1}, {197 + kDoor, y1 + 5})};
        const QList<kol::Opening> found = kol::findOpenings(thickFirst ? thick + thin : thin + thick,
                                                            QRectF(0, 0, 600, 400), 0.5, kOpenMpp);
        QCOMPARE(found.size(), 1);
        QVERIFY2(std::abs(found.first().depth - 9) < 1e-6, qPrintable(QString::number(found.first().depth)));
    }

    // A single jamb facing a crossing wall is a door only with its swing.
    void singleJamb_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("withSwing");
        QTest::addColumn<int>("count");
        QTest::newRow("door with swing") << kDoor << true << 1;
        QTest::newRow("no swing") << kDoor << false << 0;
        QTest::newRow("just over 1.6 m") << 1.6 / kOpenMpp + 0.01 << true << 0;
        QTest::newRow("1.5 m") << 1.5 / kOpenMpp << true << 1;
    }
    void singleJamb()
    {
        QFETCH(double, gap);
        QFETCH(bool, withSwing);
        QFETCH(int, count);
        const double y0 = kOpenTop, y1 = kOpenTop + kOpenWall, x = 200 + gap;
        QList<kol::Segment> segments{openLine({0, y0}, {200, y0}), openLine({0, y1}, {200, y1}),
                                     openLine({200, y0}, {200, y1}), openLine({x, 40}, {x, 200}),
                                     openLine({x + kOpenWall, 40}, {x + kOpenWall, 200})};
        if (withSwing)
            segments << swing(QPointF(200, y0), gap, -90);
        const QList<kol::Opening> found =
            kol::findOpenings(segments, QRectF(0, 0, 600, 400), 0.5, kOpenMpp);
        QCOMPARE(found.size(), count);
        if (count == 1) {
            QVERIFY(std::abs(found.first().width - gap) < 0.01);
            QVERIFY(std::abs(found.first().center.x() - (200 + gap / 2)) < 0.01);
        }
    }

    // Openings are listed row by row from the top, left to right in a row.
    void order()
    {
        QList<kol::Segment> segments;
        const double y1 = kOpenTop + kOpenWall;
        for (const double x : {50.0, 200.0, 350.0})
            segments << openLine({x, kOpenTop}, {x, y1}) << openLine({x + kDoor, kOpenTop}, {x + kDoor, y1});
        // A door in a lower wall comes last though it lies furthest left; one
        // 0.8 pt lower than the top row still belongs to it.
        segments << openLine({5, 300}, {5, 300 + kOpenWall}) << openLine({5 + kDoor, 300}, {5 + kDoor, 300 + kOpenWall});
        segments << openLine({480, kOpenTop + 0.8}, {480, y1 + 0.8})
                 << openLine({480 + kDoor, kOpenTop + 0.8}, {480 + kDoor, y1 + 0.8});
        const QList<kol::Opening> found =
            kol::findOpenings(segments, QRectF(0, 0, 600, 400), 0.5, kOpenMpp);
        QList<double> xs;
        for (const kol::Opening &o : found)
            xs << std::round(o.center.x() - kDoor / 2);
        QCOMPARE(xs, QList<double>({50, 200, 350, 480, 5}));
    }
};

ZMO_TEST(TestOpenings)
#include "tst_openings.moc"
