// Drawn timber members: the search for pairs of parallel lines and the
// stretches of them that markups leave uncovered.
#include "domains/kol/books.h"
#include "domains/kol/findmembers.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>

// Tests two steps that follow each other: kol::findMembers turns parallel line segments into
// candidates with an axis and a width, and kol::markCovered then works out which stretches of a
// candidate's axis no markup covers. Each test has a _data function that fills a table and a body
// that fetches the columns by name, so names and types must agree in both. The helpers build
// segments and timber items and compare axes. The coverage test makes its candidate by hand, so a
// failure there does not come from the search.
Q_DECLARE_METATYPE(kol::Segment)

// Named, so that the unity build does not meet the other files' helpers.
namespace findmembers {

// Leaves dashed and curve at their defaults, so rows that need them set them afterwards. The
// default width of 1 is thick enough to be searched, while the "thin lines" row passes 0.2 and
// expects nothing.
kol::Segment line(QPointF a, QPointF b, double width = 1)
{
    kol::Segment s;
    s.a = a;
    s.b = b;
    s.width = width;
    return s;
}

// Two horizontal lines `apart` pt apart from x to x + length, the first at y.
QList<kol::Segment> pair(double x, double y, double length, double apart)
{
    // Both lines share their x range and direction, so the expected axis has the same ends at y +
    // apart / 2: with y = 100 and apart = 5.5 it lies at 102.75.
    return {line({x, y}, {x + length, y}), line({x, y + apart}, {x + length, y + apart})};
}

// The width b is in metres: 0.06 at the 0.01 m/pt that coverage() gives its sheets makes 6 pt, the
// width of the candidate there.
kol::WoodItem member(const QPolygonF &points, int count)
{
    kol::WoodItem item;
    item.method = kol::WoodMethod::Member;
    item.b = 0.06;
    item.h = 0.16;
    item.count = count;
    item.countBasis = count > 1 ? kol::CountBasis::SamePlace : kol::CountBasis::None;
    item.points = points;
    return item;
}

// Compares start with start and end with end, so an axis that runs the other way fails. The
// direction of an axis is thus part of what the rows check.
bool near(const QLineF &a, const QLineF &b)
{
    const auto close = [](QPointF p, QPointF q) { return QLineF(p, q).length() < 1e-6; };
    return close(a.p1(), b.p1()) && close(a.p2(), b.p2());
}

} // namespace findmembers

class TestFindMembers : public QObject
{
    Q_OBJECT

private slots:
    void pairSearch_data();
    void pairSearch();
    void coverage_data();
    void coverage();
};

void TestFindMembers::pairSearch_data()
{
    using namespace findmembers;
    // Values are streamed into a row in the order of these columns and must have exactly their
    // types. That is why a least length is written 25.0: an int 25 would not fit the double
    // column.
    QTest::addColumn<QList<kol::Segment>>("segments");
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<double>("minLength");
    QTest::addColumn<QList<QLineF>>("axes");
    QTest::addColumn<QList<double>>("found");

    QTest::newRow("6 apart") << pair(100, 100, 120, 6) << QList<double>{6} << 25.0
                             << QList<QLineF>{{100, 103, 220, 103}} << QList<double>{6};
    // 5.5 is 0.5 off the wanted 6 and still matches, while the 5.3 of the next row is 0.7 off and
    // does not, in line with the 0.5 that pairSearch() passes. The width found is the listed 6,
    // not the measured 5.5, but the axis lies midway between the lines as drawn.
    QTest::newRow("5,5 apart still") << pair(100, 100, 120, 5.5) << QList<double>{6} << 25.0
                                     << QList<QLineF>{{100, 102.75, 220, 102.75}}
                                     << QList<double>{6};
    QTest::newRow("5,3 apart not") << pair(100, 100, 120, 5.3) << QList<double>{6} << 25.0
                                   << QList<QLineF>{} << QList<double>{};
    QTest::newRow("the last width that matches")
        << pair(100, 100, 120, 6.1) << QList<double>{6, 6.2} << 25.0
        << QList<QLineF>{{100, 103.05, 220, 103.05}} << QList<double>{6.2};
    // The lines lie at 100, 112 and 106. The neighbours are 6 apart and would match too, but the
    // expected result is the one outer pair 12 wide, without two narrow members inside it.
    QList<kol::Segment> three = pair(100, 100, 120, 12);
    three << line({100, 106}, {220, 106});
    QTest::newRow("inner line") << three << QList<double>{6, 12} << 25.0
                                << QList<QLineF>{{100, 106, 220, 106}} << QList<double>{12};
    // The distance here is the gap between line ends: the first pair stops at 220 and the second
    // starts at 225, giving one axis from 100 to 345. With the 10 pt gap of the next row both stay
    // separate.
    QTest::newRow("collinear 5 apart merge")
        << pair(100, 100, 120, 6) + pair(225, 100, 120, 6) << QList<double>{6} << 25.0
        << QList<QLineF>{{100, 103, 345, 103}} << QList<double>{6};
    QTest::newRow("collinear 10 apart stay two")
        << pair(100, 100, 120, 6) + pair(230, 100, 120, 6) << QList<double>{6} << 25.0
        << QList<QLineF>{{100, 103, 220, 103}, {230, 103, 350, 103}} << QList<double>{6, 6};
    // Drawn bottom-up: the axis still runs from the lower end along its
    // direction.
    QTest::newRow("vertical, reversed")
        << QList<kol::Segment>{line({100, 300}, {100, 100}), line({106, 100}, {106, 300})}
        << QList<double>{6} << 25.0 << QList<QLineF>{{103, 100, 103, 300}} << QList<double>{6};
    // This case and the next two keep the pair 6 apart and 120 long that the first row finds, and
    // change one property each. The empty result can therefore be put down to the dashed flag, the
    // curve flag or the 0.2 line width.
    QList<kol::Segment> dashed = pair(100, 100, 120, 6);
    for (kol::Segment &s : dashed)
        s.dashed = true;
    QTest::newRow("dashed") << dashed << QList<double>{6} << 25.0 << QList<QLineF>{}
                            << QList<double>{};
    QList<kol::Segment> chords = pair(100, 100, 120, 6);
    for (kol::Segment &s : chords)
        s.curve = true;
    QTest::newRow("curve chords") << chords << QList<double>{6} << 25.0 << QList<QLineF>{}
                                  << QList<double>{};
    QTest::newRow("thin lines") << QList<kol::Segment>{line({100, 100}, {220, 100}, 0.2),
                                                       line({100, 106}, {220, 106}, 0.2)}
                                << QList<double>{6} << 25.0 << QList<QLineF>{} << QList<double>{};
    QTest::newRow("shorter than the least") << pair(100, 100, 120, 6) << QList<double>{6} << 121.0
                                            << QList<QLineF>{} << QList<double>{};
    // Reaching into the region (x up to 600) with its midpoint outside.
    QTest::newRow("midpoint outside") << pair(500, 100, 300, 6) << QList<double>{6} << 25.0
                                      << QList<QLineF>{} << QList<double>{};
}

void TestFindMembers::pairSearch()
{
    QFETCH(QList<kol::Segment>, segments);
    QFETCH(QList<double>, widths);
    QFETCH(double, minLength);
    QFETCH(QList<QLineF>, axes);
    QFETCH(QList<double>, found);
    const QList<kol::MemberCandidate> members =
        kol::findMembers(segments, QRectF(0, 0, 600, 600), widths, minLength, 0.5);
    // The sizes come first because the loop indexes axes and found by the position of the
    // candidate. A row must list both in the order in which the search returns its candidates.
    QCOMPARE(members.size(), axes.size());
    for (qsizetype k = 0; k < members.size(); ++k) {
        QVERIFY2(findmembers::near(members.at(k).axis, axes.at(k)),
                 qPrintable(QStringLiteral("axis %1: %2,%3 – %4,%5")
                                .arg(k)
                                .arg(members.at(k).axis.x1())
                                .arg(members.at(k).axis.y1())
                                .arg(members.at(k).axis.x2())
                                .arg(members.at(k).axis.y2())));
        QCOMPARE(members.at(k).width, found.at(k));
        // The search leaves the coverage fields untouched; they get their meaning from
        // markCovered().
        QVERIFY(!members.at(k).covered);
        QVERIFY(members.at(k).uncovered.isEmpty());
    }
}

void TestFindMembers::coverage_data()
{
    QTest::addColumn<QList<QPolygonF>>("markups");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("minGap");
    QTest::addColumn<QList<QLineF>>("uncovered");
    // The candidate: (100, 100) to (220, 100), 6 pt wide, at 0,01 m/pt; the
    // markups are members 6 cm wide.
    const QLineF whole(100, 100, 220, 100);
    const QString d1 = QStringLiteral("Д1");
    // Gives the two-point axis of a markup, by default as long as the candidate, so a row that
    // changes y alone tests the sideways distance.
    const auto along = [](double y, double x0 = 100, double x1 = 220) {
        return QPolygonF({{x0, y}, {x1, y}});
    };
    // Two pieces side by side reach further than one: 9.6 is covered and 9.7 is not, against 6.6
    // and 6.7 for a single piece. The difference of 3 pt is half the width of the second piece.
    QTest::newRow("2 on one place, 9,6 off") << QList<QPolygonF>{along(109.6)} << 2 << d1 << 25.0
                                             << QList<QLineF>{};
    QTest::newRow("2 on one place, 9,7 off") << QList<QPolygonF>{along(109.7)} << 2 << d1 << 25.0
                                             << QList<QLineF>{whole};
    QTest::newRow("one, 6,6 off") << QList<QPolygonF>{along(106.6)} << 1 << d1 << 25.0
                                  << QList<QLineF>{};
    QTest::newRow("one, 6,7 off") << QList<QPolygonF>{along(106.7)} << 1 << d1 << 25.0
                                  << QList<QLineF>{whole};
    // The markup is turned about the candidate's middle (160, 100) and keeps its half length of
    // 60. Its ends are 60 × sin 5° ≈ 5.2 pt off the axis, within the 6.6 that a single piece may
    // be off, so it is the angle that rules it out.
    const double rad = 5 * M_PI / 180;
    const QPolygonF turned({{160 - 60 * std::cos(rad), 100 - 60 * std::sin(rad)},
                            {160 + 60 * std::cos(rad), 100 + 60 * std::sin(rad)}});
    QTest::newRow("5° to the axis") << QList<QPolygonF>{turned} << 1 << d1 << 25.0
                                    << QList<QLineF>{whole};
    QTest::newRow("half covered") << QList<QPolygonF>{along(100, 100, 160)} << 1 << d1 << 25.0
                                  << QList<QLineF>{{160, 100, 220, 100}};
    // The inner gap from 159 to 161 is longer than the least gap of 1 and is still not reported. A
    // stretch of the same 2 pt at the end of the axis is reported in the next row.
    QTest::newRow("a 2 pt gap") << QList<QPolygonF>{along(100, 100, 159), along(100, 161, 220)}
                                << 1 << d1 << 1.0 << QList<QLineF>{};
    // A stretch exactly as long as the least gap counts. With 2.1 in the next row the same 2 pt
    // are dropped and the candidate is covered.
    QTest::newRow("an end of 2 pt") << QList<QPolygonF>{along(100, 100, 218)} << 1 << d1 << 2.0
                                    << QList<QLineF>{{218, 100, 220, 100}};
    QTest::newRow("an end below the least") << QList<QPolygonF>{along(100, 100, 218)} << 1 << d1
                                            << 2.1 << QList<QLineF>{};
    QTest::newRow("another sheet") << QList<QPolygonF>{along(100)} << 1 << QStringLiteral("Д2")
                                   << 25.0 << QList<QLineF>{whole};
    QTest::newRow("the sheet trimmed, any case") << QList<QPolygonF>{along(100)} << 1
                                                 << QStringLiteral(" д1 ") << 25.0
                                                 << QList<QLineF>{};
}

void TestFindMembers::coverage()
{
    QFETCH(QList<QPolygonF>, markups);
    QFETCH(int, count);
    QFETCH(QString, sheet);
    QFETCH(double, minGap);
    QFETCH(QList<QLineF>, uncovered);
    kol::WoodBook book;
    // Both sheets are in the book with the same scale, so the "another sheet" row differs from a
    // covered one by nothing but the sheet id.
    for (const QString &id : {QStringLiteral("Д1"), QStringLiteral("Д2")}) {
        kol::Sheet s;
        s.id = id;
        s.mpp = 0.01;
        book.sheets << s;
    }
    for (const QPolygonF &points : markups) {
        kol::WoodItem item = findmembers::member(points, count);
        item.no = int(book.items.size()) + 1;
        item.sheet = sheet;
        book.items << item;
    }
    kol::MemberCandidate c;
    c.axis = QLineF(100, 100, 220, 100);
    c.width = 6;
    QList<kol::MemberCandidate> candidates{c};
    kol::markCovered(&candidates, book, QStringLiteral("Д1"), minGap);
    QCOMPARE(candidates.first().uncovered.size(), uncovered.size());
    for (qsizetype k = 0; k < uncovered.size(); ++k)
        QVERIFY(findmembers::near(candidates.first().uncovered.at(k), uncovered.at(k)));
    // A candidate is covered exactly when no uncovered stretch is left, which also holds when a
    // short rest was dropped.
    QCOMPARE(candidates.first().covered, uncovered.isEmpty());
}

ZMO_TEST(TestFindMembers)
#include "tst_findmembers.moc"
