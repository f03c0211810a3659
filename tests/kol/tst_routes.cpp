// Route nodes, snapping to drawn points and the plain markup book, on
// segment lists and books built here.
#include "domains/kol/plainbook.h"
#include "domains/kol/routes.h"
#include "kol/kolmeta.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// The default width and colour give pieces one shared style, so a test that passes only the ends
// keeps style out of its result.
kol::Segment pipe(QPointF a, QPointF b, double width = 0.5, quint32 color = 0x000000)
{
    kol::Segment s;
    s.a = a;
    s.b = b;
    s.width = width;
    s.strokeColor = color;
    return s;
}

// Pieces of 50 pt along y 100 from x 0, `gap` pt apart.
QList<kol::Segment> brokenPipe(int pieces, double gap)
{
    QList<kol::Segment> out;
    // Each piece starts 50 + gap after the one before: at gap 14 the starts are 0, 64 and 128, so
    // three pieces end at 178.
    for (int i = 0; i < pieces; ++i)
        out << pipe({i * (50 + gap), 100}, {i * (50 + gap) + 50, 100});
    return out;
}

kol::Sheet plainSheet(const QString &id, const QString &file, const QString &drawing, double mpp = 0.02)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.drawing = drawing;
    s.mpp = mpp;
    return s;
}

kol::PlainMarkup markup(const QString &sheet, const QString &part)
{
    kol::PlainMarkup m;
    m.sheet = sheet;
    m.part = part;
    return m;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the rows for the slot of the same name, which then runs once per row and reads its columns with
// QFETCH by name and type.
class TestRoutes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Gaps of up to 14 pt along one line are a broken line, not ends.
    void gaps_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<QList<QPointF>>("nodes");
        QTest::newRow("14 pt") << 14.0 << QList<QPointF>({{0, 100}, {178, 100}});
        QTest::newRow("15 pt") << 15.0 << QList<QPointF>({{0, 100}, {50, 100}, {65, 100}, {115, 100}});
    }
    void gaps()
    {
        QFETCH(double, gap);
        QFETCH(QList<QPointF>, nodes);
        // Three pieces at 14 pt show that joining carries on across several gaps. At 15 pt two
        // pieces are enough to leave the four ends 0, 50, 65 and 115.
        const QList<kol::Segment> segments = brokenPipe(gap == 14 ? 3 : 2, gap);
        // The route lies 1 to 2 pt off the pipe and stops short of x 178, yet the expected nodes
        // are the exact pipe ends: nodes come from the segments, and the route only picks them.
        const QPolygonF route({{2, 102}, {170, 101}});
        const kol::RouteNodes found = kol::findRouteNodes(segments, route, 5);
        QVERIFY(found.found);
        QCOMPARE(found.nodes, nodes);
    }

    void style()
    {
        const QPolygonF route({{0, 100}, {200, 100}});
        // The thick black line covers 100 of the route's 200 pt and wins over the thin blue one
        // that covers all of it. Width decides once a line covers enough.
        QList<kol::Segment> segments{pipe({0, 101}, {200, 101}, 0.25, 0x0000FF),
                                     pipe({0, 99}, {100, 99}, 1.0)};
        kol::RouteNodes found = kol::findRouteNodes(segments, route, 3);
        QVERIFY(found.found);
        QCOMPARE(found.color, quint32(0x000000));
        QCOMPARE(found.width, 1.0);
        QCOMPARE(found.nodes, QList<QPointF>({{0, 99}, {100, 99}}));

        // Under a third of the route the thick line does not qualify.
        segments[1] = pipe({0, 99}, {60, 99}, 1.0);
        // 60 of 200 pt is 0.3, just under a third, so the choice falls back to the thin line
        // although the thick one is still there.
        found = kol::findRouteNodes(segments, route, 3);
        QCOMPARE(found.color, quint32(0x0000FF));
        QCOMPARE(found.width, 0.25);

        // Lines beyond the tolerance, across the route or shorter than 3 pt never vote.
        found = kol::findRouteNodes({pipe({0, 110}, {200, 110}), pipe({100, 60}, {100, 140}),
                                     pipe({0, 100}, {2.9, 100})},
                                    route, 3);
        QVERIFY(!found.found);
        QVERIFY(found.nodes.isEmpty());
        // A route of one point has no length to follow, so nothing is found even with good
        // segments at hand.
        QVERIFY(!kol::findRouteNodes(segments, QPolygonF({{0, 100}}), 3).found);
    }

    // Pieces meeting at a bend or a junction give one node at their ends'
    // average; a branch touching the middle of a main pipe gives its end.
    void bendsAndBranches()
    {
        // The ends at x 100 and 100.2 merge at 100.1. The branch starts on the middle of the
        // upright pipe, where no other end lies, so its node stays at (100.2, 150).
        const QList<kol::Segment> segments{pipe({0, 100}, {100, 100}), pipe({100.2, 100}, {100.2, 200}),
                                           pipe({100.2, 150}, {160, 150}),
                                           pipe({110, 200}, {113, 200})};   // too short for a piece
        const kol::RouteNodes found =
            kol::findRouteNodes(segments, QPolygonF({{0, 100}, {100, 100}, {100, 200}}), 3);
        // The comparison depends on order: nodes come in the order their ends first appear in the
        // segment list. The branch's far end counts too, although it is 60 pt from the route.
        QCOMPARE(found.nodes, QList<QPointF>({{0, 100}, {100.1, 100}, {100.2, 200}, {100.2, 150},
                                              {160, 150}}));
    }

    void snapToNode_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("snaps");
        // The node (13, 14) is 3 across and 4 down from (10, 10), exactly 5 away, so the tolerance
        // is inclusive here.
        QTest::newRow("5") << 5.0 << true;
        QTest::newRow("4.9") << 4.9 << false;
    }
    void snapToNode()
    {
        QFETCH(double, tolerance);
        QFETCH(bool, snaps);
        // The start value (-1, -1) shows that a failed snap leaves the output as it was.
        QPointF out(-1, -1);
        QCOMPARE(kol::snapToNode({{13, 14}}, QPointF(10, 10), tolerance, &out), snaps);
        QCOMPARE(out, snaps ? QPointF(13, 14) : QPointF(-1, -1));
        QCOMPARE(kol::snapToNode({{13, 14}}, QPointF(10, 10), tolerance, nullptr), snaps);
    }

    void snapTies()
    {
        QPointF out;
        QVERIFY(kol::snapToNode({{7, 10}, {13, 10}, {10, 20}}, QPointF(10, 10), 5, &out));
        QCOMPARE(out, QPointF(13, 10));   // the later of two equally near nodes
        QVERIFY(!kol::snapToNode({}, QPointF(10, 10), 5, &out));

        // The ends (7, 0) and (13, 0) are both 3 pt from (10, 0). Here the first wins, the reverse
        // of snapToNode, and the limit is exclusive where snapToNode's is inclusive.
        const QList<kol::Segment> segments{pipe({7, 0}, {50, 50}), pipe({60, 60}, {13, 0}),
                                           pipe({100, 0}, {103, 0})};
        // Of equally near ends the earlier segment's; beyond the tolerance: kept.
        QCOMPARE(kol::snapPointsToEnds(QPolygonF({{10, 0}, {30, 30}}), segments, 5),
                 QPolygonF({{7, 0}, {30, 30}}));
        // An end exactly at the tolerance does not move the point.
        QCOMPARE(kol::snapPointsToEnds(QPolygonF({{100, 3}}), segments, 3), QPolygonF({{100, 3}}));
        QCOMPARE(kol::snapPointsToEnds(QPolygonF({{100, 3}}), segments, 3.01), QPolygonF({{100, 0}}));
    }

    void plainPages_data()
    {
        QTest::addColumn<QStringList>("parts");   // of markups on Л1
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("no markups") << QStringList() << QStringList({"План", "plan.old"});
        QTest::newRow("parts in first order")
            << QStringList({"Водопровод", "Канализация", "Водопровод"})
            << QStringList({"План — Водопровод", "План — Канализация", "plan.old"});
        // Parts differ by case, so "B" and "b" get a page each, while an empty part keeps the bare
        // drawing name.
        QTest::newRow("empty part first") << QStringList({"", "B", "b"})
                                          << QStringList({"План", "План — B", "План — b", "plan.old"});
    }
    void plainPages()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, captions);
        kol::PlainBook book;
        // The second sheet has no drawing name, so its title comes from the file name without
        // folder and last suffix: plan.old.
        book.sheets << plainSheet("Л1", "plan.pdf", "План") << plainSheet("В2", "чертежи/plan.old.pdf", "");
        for (const QString &part : parts)
            book.markups << markup("л1", part);
        // No sheet Л9 is in the book, so this markup must add no page.
        book.markups << markup("Л9", "извън листовете");
        QStringList got;
        for (const kol::ZmqPage &p : kol::plainPages(book))
            got << p.title;
        QCOMPARE(got, captions);
        const QList<kol::ZmqPage> pages = kol::plainPages(book);
        // The markups say "л1", but the page carries the sheet's own spelling.
        QCOMPARE(pages.first().sheet, QString("Л1"));
        QCOMPARE(pages.first().layer, parts.value(0));
        QCOMPARE(pages.last().sheet, QString("В2"));
        QVERIFY(pages.last().layer.isEmpty());
    }

    void plainSheetsAndLengths()
    {
        kol::PlainBook book;
        book.sheets << plainSheet("Л1", "plan.pdf", "План", 0.5);
        // Comparing addresses shows that the look-up returns the book's own element, not a copy.
        // It ignores case and outer blanks.
        QCOMPARE(book.sheet(" л1 "), &book.sheets.constFirst());
        QVERIFY(!book.sheet("Л2"));
        QCOMPARE(book.mpp("Л1"), 0.5);
        QCOMPARE(book.mpp("Л2"), 0.0);

        // The sides are 5 and 4, together 9 pt, or 4.5 m at 0.5 m/pt.
        const QPolygonF line({{0, 0}, {3, 4}, {3, 0}});
        QCOMPARE(kol::plainPolylineLength(line), 9.0);
        QCOMPARE(kol::plainPolylineLength(QPolygonF({{3, 4}})), 0.0);
        QCOMPARE(kol::plainPolylineLength(QPolygonF()), 0.0);
        kol::PlainMarkup m;
        m.points = line;
        QCOMPARE(kol::plainLength(m, 0.5), 4.5);
        // A counted markup has no length, even though its points are still set.
        m.counted = true;
        QCOMPARE(kol::plainLength(m, 0.5), 0.0);
    }
};

ZMO_TEST(TestRoutes)
#include "tst_routes.moc"
