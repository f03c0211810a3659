// The plan picture of a sheet and the line search near a route's axis:
// picture sizes, probe pixels of what is drawn, snap radii, the line found
// on a drawn sheet and the cap on dense sheets.
#include "domains/kol/picture.h"
#include "domains/vik/planline.h"
#include "domains/vik/planpicture.h"
#include "domains/vik/plangeometry.h"
#include "formats/pdfdocument.h"
#include "support/testmain.h"
#include "vik/planpdfs.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

const QString kSheet = QStringLiteral("В1");

vik::Span span(const QString &route, const QPolygonF &line, vik::Net net = vik::Net::Water)
{
    vik::Span s;
    s.route = route;
    s.net = net;
    s.sheet = kSheet;
    s.planLine = line;
    return s;
}

vik::Item item(int no, const QPolygonF &spots, vik::Net net = vik::Net::Water)
{
    vik::Item it;
    it.no = no;
    it.net = net;
    it.places.append({kSheet, QString(), spots, {}});
    return it;
}

// The colour over white at that alpha.
QColor over(const QColor &c, int alpha)
{
    const auto mix = [alpha](int v) { return (v * alpha + 255 * (255 - alpha) + 127) / 255; };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

bool near(const QColor &a, const QColor &b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString colorText(const QColor &c)
{
    return c.name();
}

// Whether some pixel of the box is darker than a pale grid line.
bool hasInk(const QImage &image, const QRect &box)
{
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.rect().contains(x, y) && QColor(image.pixel(x, y)).value() < 160)
                return true;
        }
    }
    return false;
}


// The nodes of one line style by their definition, comparing every pair:
// ends within 0.4 pt gathered in list order, a lone end kept unless another
// piece's end lies up to 14 pt ahead of it, 0.8 pt aside, parallel within 5°.
QList<QPointF> pairwiseNodes(const QList<kol::Segment> &pieces)
{
    struct End
    {
        QPointF at, dir;
        int piece;
    };
    QList<End> ends;
    for (int i = 0; i < pieces.size(); ++i) {
        const kol::Segment &s = pieces[i];
        const QPointF dir = (s.a - s.b) / s.length();
        ends << End{s.a, dir, i} << End{s.b, -dir, i};
    }
    const auto cross = [](QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); };
    QList<bool> used(ends.size(), false);
    QList<QPointF> nodes;
    for (int i = 0; i < ends.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        QPointF sum = ends[i].at;
        int count = 1;
        for (int j = i + 1; j < ends.size(); ++j) {
            if (!used[j] && QLineF(ends[i].at, ends[j].at).length() <= 0.4) {
                used[j] = true;
                sum += ends[j].at;
                ++count;
            }
        }
        if (count > 1) {
            nodes << sum / count;
            continue;
        }
        bool gap = false;
        for (const End &o : ends) {
            const QPointF d = o.at - ends[i].at;
            const double ahead = QPointF::dotProduct(d, ends[i].dir);
            gap = gap || (o.piece != ends[i].piece && ahead > 0 && ahead <= 14
                          && std::abs(cross(d, ends[i].dir)) <= 0.8
                          && std::abs(cross(ends[i].dir, o.dir)) <= std::sin(5 * M_PI / 180));
        }
        if (!gap)
            nodes << ends[i].at;
    }
    return nodes;
}

} // namespace

class TestPlanPicture : public QObject
{
    Q_OBJECT

    kol::PdfDocument m_blank;
    const QSizeF m_size{1000, 800};

    QImage picture(const vik::Book &book, const vik::Result &result, const QRectF &crop = {},
                   int rotation = 0, const QString &route = {})
    {
        return vik::planPicture(book, result, m_blank, kSheet, 1, m_size, rotation, route, 1500,
                                crop);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_blank.openData(vikfix::blankPage(m_size), &error), qPrintable(error));
        QCOMPARE(m_blank.pageInfo(0).size, m_size);
    }

    void sizes_data()
    {
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("size");
        // 100 × 100 pt at 8 px/pt, plus the rulers.
        QTest::newRow("corner crop") << QRectF(900, 700, 200, 200) << 0 << QSize(888, 888);
        QTest::newRow("crop over the edge") << QRectF(-50, -50, 100, 100) << 0 << QSize(488, 488);
        // The whole page at 1500 / 1000 px/pt.
        QTest::newRow("width 0") << QRectF(0, 0, 0, 100) << 0 << QSize(1588, 1288);
        QTest::newRow("outside the page") << QRectF(2000, 2000, 50, 50) << 0 << QSize(1588, 1288);
        QTest::newRow("turned") << QRectF() << 90 << QSize(1288, 1588);
        QTest::newRow("turned crop") << QRectF(0, 0, 500, 250) << 270 << QSize(838, 1588);
    }
    void sizes()
    {
        QFETCH(QRectF, crop);
        QFETCH(int, rotation);
        QFETCH(QSize, size);
        QCOMPARE(picture({}, {}, crop, rotation).size(), size);
    }

    // A stretch is drawn in its network's colour at alpha 200, another
    // route's at 90; a turned picture puts it where the turned page shows it.
    void stretchColour_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("alpha");
        QTest::newRow("no route named") << QString() << 0 << 200;
        QTest::newRow("its route") << QStringLiteral("  клон 4 ") << 0 << 200;
        QTest::newRow("another route") << QStringLiteral("Клон 5") << 0 << 90;
        QTest::newRow("turned") << QString() << 90 << 200;
    }
    void stretchColour()
    {
        QFETCH(QString, route);
        QFETCH(int, rotation);
        QFETCH(int, alpha);
        vik::Result result;
        result.spans << span(QStringLiteral("Клон 4"), QPolygonF({{100, 430}, {900, 430}}),
                             vik::Net::Domestic);
        const QImage image = picture({}, result, {}, rotation, route);
        const QSize rendered(image.width() - 88, image.height() - 88);
        const QSize unturned = rotation == 90 ? rendered.transposed() : rendered;
        const QPoint probe =
            kol::annotatedPoint(unturned, QRectF(0, 0, 1000, 800), rotation, {650, 430}).toPoint();
        const QColor expected = over(vik::netColor(vik::Net::Domestic), alpha);
        const QColor got = image.pixelColor(probe);
        QVERIFY2(near(got, expected), qPrintable(colorText(got) + " ≠ " + colorText(expected)));
        // Off the line the page stays white.
        QCOMPARE(image.pixelColor(probe + QPoint(rotation == 90 ? 20 : 0, rotation == 90 ? 0 : 20)),
                 QColor(Qt::white));
    }

    // A route point is filled pale in its network colour when it has a
    // structure, white when its structure is blank; it is drawn on its sheet only.
    void routePoints()
    {
        vik::Book book;
        vik::Route r;
        r.name = QStringLiteral("Клон 4");
        r.net = vik::Net::Water;
        vik::Point a;
        a.name = QStringLiteral("A");
        a.structure = QStringLiteral("РШ");
        a.setPlace(kSheet, {200, 200});
        vik::Point b;
        b.name = QStringLiteral("B");
        b.structure = QStringLiteral("   ");
        b.setPlace(kSheet, {600, 200});
        vik::Point c;
        c.name = QStringLiteral("C");
        c.structure = QStringLiteral("РШ");
        c.setPlace(QStringLiteral("В2"), {430, 630});
        r.points << a << b << c;
        book.routes << r;
        const QImage image = picture(book, {});
        const auto at = [&](QPointF pt) {
            return kol::annotatedPoint(QSize(1500, 1200), QRectF(0, 0, 1000, 800), 0, pt).toPoint();
        };
        const QColor pale = vik::netColor(vik::Net::Water).lighter(165);
        QVERIFY(near(image.pixelColor(at({200, 200})), pale));
        QCOMPARE(image.pixelColor(at({600, 200})), QColor(Qt::white));
        // The ring around it is the colour darkened by 140.
        const QColor ring = vik::netColor(vik::Net::Water).darker(140);
        QVERIFY(near(image.pixelColor(at({600, 200}) + QPoint(5, 0)), ring, 40));
        QCOMPARE(image.pixelColor(at({430, 630})), QColor(Qt::white));
        // Its name is written above right of it.
        const QPoint ap = at({200, 200});
        QVERIFY(hasInk(image, QRect(ap.x() + 8, ap.y() - 18, 12, 12)));
    }

    // Counted marks: squares always, labels only up to 150 groups; spots
    // that round to the same tenth of a point share one group; nothing of it
    // with a route named.
    void marks_data()
    {
        QTest::addColumn<int>("spots");
        QTest::addColumn<bool>("twin"); // one more spot 0.03 pt from the first
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("labelled");
        QTest::addColumn<bool>("squares");
        QTest::newRow("150 groups") << 150 << false << QString() << true << true;
        QTest::newRow("151 groups") << 151 << false << QString() << false << true;
        QTest::newRow("151 spots in 150 groups") << 150 << true << QString() << true << true;
        QTest::newRow("route named") << 10 << false << QStringLiteral("Клон 4") << false << false;
    }
    void marks()
    {
        QFETCH(int, spots);
        QFETCH(bool, twin);
        QFETCH(QString, route);
        QFETCH(bool, labelled);
        QFETCH(bool, squares);
        QPolygonF first, second;
        for (int i = 0; i < spots; ++i)
            (i % 2 ? second : first) << QPointF(40 + 60 * (i % 15), 40 + 60 * (i / 15));
        if (twin)
            second << first.first() + QPointF(0.03, 0.02);
        vik::Book book;
        book.items << item(1, first) << item(2, second, vik::Net::Storm);
        const QImage image = picture(book, {}, {}, 0, route);
        const QPoint c =
            kol::annotatedPoint(QSize(1500, 1200), QRectF(0, 0, 1000, 800), 0, {40, 40}).toPoint();
        const QColor fill = vik::netColor(vik::Net::Water).lighter(150);
        QCOMPARE(near(image.pixelColor(c), fill), squares);
        QCOMPARE(hasInk(image, QRect(c.x() + 8, c.y() - 18, 30, 12)), labelled);
    }

    void snapRadius_data()
    {
        QTest::addColumn<double>("mpp");
        QTest::addColumn<double>("radius");
        QTest::newRow("1:1000") << 1000 * 0.0254 / 72 << 4.25;
        QTest::newRow("1:500") << 500 * 0.0254 / 72 << 8.5;
        QTest::newRow("1:250") << 250 * 0.0254 / 72 << 12.0;
        QTest::newRow("1:5000") << 5000 * 0.0254 / 72 << 4.0;
        QTest::newRow("no scale") << 0.0 << 6.0;
    }
    void snapRadius()
    {
        QFETCH(double, mpp);
        QFETCH(double, radius);
        QCOMPARE(std::round(vik::snapRadius(mpp) * 100) / 100, radius);
    }

    // On the drawn sheet the blue pipe is found along a rough axis, with its
    // two free ends and the bend as nodes; the broken line's gaps are no nodes.
    void lineOnSheet()
    {
        kol::PdfDocument pdf;
        QString error;
        QVERIFY2(pdf.openData(vikfix::planSheet(), &error), qPrintable(error));
        const QList<kol::Segment> segments = pdf.segments(0, 3);
        kol::RouteNodes line = vik::findPlanLine(segments, QPolygonF({{201, 302}, {503, 299}, {499, 498}}));
        QVERIFY(line.found);
        QCOMPARE(line.color, quint32(0x1f6fd0));
        QCOMPARE(line.width, 1.0);
        QPointF bend;
        QVERIFY(kol::snapToNode(line.nodes, {503, 300}, vik::snapRadius(0), &bend));
        QVERIFY(QLineF(bend, QPointF(500, 300)).length() < 0.5);
        QVERIFY(kol::snapToNode(line.nodes, {200, 300}, 0.5, nullptr));
        QVERIFY(kol::snapToNode(line.nodes, {500, 500}, 0.5, nullptr));

        line = vik::findPlanLine(segments, QPolygonF({{200, 801}, {1000, 801}}));
        QVERIFY(line.found);
        QVERIFY(!kol::snapToNode(line.nodes, {245, 800}, 4, nullptr));
        QVERIFY(kol::snapToNode(line.nodes, {200, 800}, 0.5, nullptr));

        QVERIFY(!vik::findPlanLine(segments, QPolygonF({{1500, 1200}, {2000, 1200}})).found);
    }

    // The grid the node search uses finds what comparing every pair finds,
    // also for ends on the cells' borders and runs broken by short gaps.
    void nodesAsPairwise()
    {
        QRandomGenerator random(5);
        QList<kol::Segment> pieces;
        for (int i = 0; i < 3000; ++i) {
            kol::Segment s;
            s.width = 1;
            // Ends on a lattice of 0.2 pt, so that many meet or nearly meet.
            const auto lattice = [&](double v) { return std::round(v * 5) / 5; };
            s.a = QPointF(lattice(random.bounded(400.0)), lattice(random.bounded(400.0)));
            if (i % 3 == 0) {
                // Along x with a gap of up to 16 pt, 0 … 1 pt aside.
                s.b = s.a + QPointF(10 + random.bounded(20.0), 0);
                pieces << s;
                kol::Segment next = s;
                next.a = s.b + QPointF(random.bounded(16.0), lattice(random.bounded(1.0)));
                next.b = next.a + QPointF(10, 0);
                pieces << next;
                continue;
            }
            s.b = s.a + QPointF(lattice(random.bounded(30.0)) - 15, lattice(random.bounded(30.0)) - 15);
            if (s.length() >= 6)
                pieces << s;
        }
        const QPolygonF axis({{0, 0}, {400, 400}});
        const kol::RouteNodes found = kol::findRouteNodes(pieces, axis, 400);
        QVERIFY(found.found);
        QCOMPARE(found.nodes, pairwiseNodes(pieces));
    }

    // Over the cap of ends near the axis the line is not searched.
    void denseSheet()
    {
        QList<kol::Segment> segments;
        kol::Segment s;
        s.width = 1;
        for (int i = 0; i < vik::maxLineEnds() / 2 + 1; ++i) {
            const double y = 100 + (i % 10) * 0.5;
            s.a = QPointF(100 + (i / 10) * 0.01, y);
            s.b = s.a + QPointF(10, 0);
            segments << s;
        }
        const QPolygonF axis({{100, 102}, {300, 102}});
        QCOMPARE(vik::lineEndsNear(segments, axis), qsizetype(vik::maxLineEnds() + 2));
        QVERIFY(!vik::findPlanLine(segments, axis).found);
        segments.removeLast();
        QCOMPARE(vik::lineEndsNear(segments, axis), qsizetype(vik::maxLineEnds()));
    }

    void unseenText_data()
    {
        QTest::addColumn<QList<QRectF>>("regions");
        QTest::addColumn<bool>("notCounted");
        QTest::addColumn<QString>("text");
        QTest::newRow("no pieces") << QList<QRectF>() << false
                                   << "Лист В1 още не е преглеждан парче по парче (mark_vik_items).";
        QTest::newRow("not counted") << QList<QRectF>{{0, 0, 100, 100}} << true
                                     << "Лист В1 е обявен за лист без броене (set_vik_sheet с counted: false).";
        QTest::newRow("whole") << QList<QRectF>{{0, 0, 3400, 2550}} << false
                               << "Лист В1 е прегледан целият.";
        // 4 × 3 tiles of 850 pt, the top left one viewed: 11 left.
        QTest::newRow("eleven") << QList<QRectF>{{0, 0, 850, 850}} << false
                                << "От лист В1 остават непрегледани 11 парчета [x, y, ширина, височина]: "
                                   "[850, 0, 850, 850]; [1700, 0, 850, 850]; [2550, 0, 850, 850]; "
                                   "[0, 850, 850, 850]; [850, 850, 850, 850]; [1700, 850, 850, 850]; "
                                   "[2550, 850, 850, 850]; [0, 1700, 850, 850]; [850, 1700, 850, 850]; "
                                   "[1700, 1700, 850, 850]; [2550, 1700, 850, 850].";
    }
    void unseenText()
    {
        QFETCH(QList<QRectF>, regions);
        QFETCH(bool, notCounted);
        QFETCH(QString, text);
        vik::Book book;
        book.seen.append({QStringLiteral("в1"), 3400, 2550, regions, notCounted});
        QCOMPARE(vik::unseenText(book, kSheet), text);
    }

    // Fifteen unviewed pieces: the first 12 and " …"; twelve: no " …".
    void unseenMany()
    {
        vik::Book book;
        book.seen.append({kSheet, 850 * 5, 850 * 3, {{0, 0, 1, 1}}, false});
        const QString fifteen = vik::unseenText(book, kSheet);
        QVERIFY2(fifteen.startsWith("От лист В1 остават непрегледани 15 парчета"), qPrintable(fifteen));
        QVERIFY(fifteen.endsWith("[850, 1700, 850, 850] …."));
        QCOMPARE(fifteen.count(u'['), 13);
        book.seen[0].width = 850 * 4;
        const QString twelve = vik::unseenText(book, kSheet);
        QVERIFY(twelve.endsWith("[2550, 1700, 850, 850]."));
        QCOMPARE(twelve.count(u'['), 13);
    }
};

ZMO_TEST(TestPlanPicture)
#include "tst_planpicture.moc"
