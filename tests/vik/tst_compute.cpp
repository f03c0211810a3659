// The quantity computation of the water and sewer book: the earthworks of
// one span, span depths, trench checks, placement on the plan, structures,
// sections without profile, the earthworks rows, the stage order and the
// plan geometry.
#include "domains/vik/compute.h"
#include "domains/vik/plangeometry.h"
#include "domains/vik/plantable.h"
#include "domains/vik/stageorder.h"
#include "support/testmain.h"

#include <QtTest>

#include <algorithm>
#include <functional>

namespace computefix {

using BookChange = std::function<void(vik::Book &)>;

// Turns the flag on and stores the same number twice, so a level built here never differs between
// the two values of the pair. The literal true is needed because tests such as spanDepths expect a
// depth to be derived from it.
vik::Pair level(double value)
{
    return vik::Pair{true, value, value};
}

// Gives only a name, a station and a pipe, with no terrain and no levels, which is the case
// spanDepths needs for its point 3. The pipe text matters too: the diameter is never set here, yet
// spanDepths expects a span with dn 200, read from "PVC DN200".
vik::Point point(const QString &name, double station)
{
    vik::Point p;
    p.name = name;
    p.station = station;
    p.pipe = QStringLiteral("PVC DN200");
    return p;
}

// The flag hasTerrain goes together with the terrain value. A depth can then be derived as terrain
// minus invert plus the bedding of the trench: with 100.00, 98.60 and a bedding of 0.15 it is
// 1.55.
vik::Point levelled(const QString &name, double station, double terrain, double invert)
{
    vik::Point p = point(name, station);
    p.hasTerrain = true;
    p.terrain = terrain;
    p.invert = level(invert);
    return p;
}

// A trench that passes the checks as it stands; the "clean" row of trenchChecks relies on that.
// The other rows spoil one or more of these fields, so changing a default here can change the
// expected messages there.
vik::Trench trench(const QString &id)
{
    vik::Trench t;
    t.id = id;
    t.name = QStringLiteral("канализация");
    t.file = QStringLiteral("detaili.pdf");
    t.width = 0.8;
    t.bedding = 0.10;
    return t;
}

// The entry has to be of kind Set. Without one, a book that holds a trench gets the missing scope
// warning (see the scope test), and tests that compare the whole warning list would fail.
vik::Book withScope()
{
    vik::Book book;
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("всички листове")};
    return book;
}

// With mpp at 0.1 one metre is ten drawing units, so the tests can write a 40 m span as 400 units.
// Changing it shifts each plan length expected below.
kol::Sheet sheet(const QString &id)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("situacia.pdf");
    s.mpp = 0.1;
    return s;
}

// A stub of one section with a depth in trench Т2.
vik::Stub stub(int no, double length, double depth)
{
    vik::Stub s;
    s.no = no;
    s.name = QStringLiteral("СК %1").arg(no);
    s.file = QStringLiteral("situacia.pdf");
    s.pipe = QStringLiteral("PE Ø110");
    s.length = length;
    s.how = QStringLiteral("надпис");
    // A depth of 0 means that the depth is not given, which is how the stubs test gets sections
    // without earthworks.
    s.hasDepth = depth > 0;
    s.depth = depth;
    s.trench = QStringLiteral("Т2");
    s.sheet = QStringLiteral("В1");
    // Ten units per metre matches the 0.1 scale of the sheet, so the drawn line is as long as the
    // stated length and the length comparison in stubChecks stays quiet until a row changes the
    // line.
    s.line = QPolygonF({QPointF(0, 0), QPointF(length * 10, 0)});
    return s;
}

// Trench Т2 (B = D + 0,89) with sand, backfill from the excavation and a
// quarter dug by hand, on the sheet В1.
vik::Book earthworksBook()
{
    vik::Book book = withScope();
    book.sheets << sheet(QStringLiteral("В1"));
    vik::Trench t = trench(QStringLiteral("Т2"));
    // The fixed width is cleared so that the width comes from the diameter: 0.11 + 0.89 = 1.00 m
    // for the PE Ø110 of the stub. At a width of 1 m the excavation in m³ is simply length times
    // depth.
    t.width = 0;
    t.widthPlus = 0.89;
    t.sandOver = 0.20;
    t.backfillFromExcavation = true;
    t.manualPct = 25;
    book.trenches << t;
    // 10.03 m long, 1.00 m wide and 1.00 m deep gives 10.03 m³. Three quarters of that is 7.5225,
    // so the split into machine and hand work also exercises the rounding to two decimals.
    book.stubs << stub(1, 10.03, 1.0);
    // An empty inventory and a sheet that counts nothing keep the drawing
    // checks quiet.
    book.pagesListed = true;
    vik::Seen seen;
    seen.sheet = QStringLiteral("В1");
    seen.notCounted = true;
    book.seen << seen;
    return book;
}

// Flattens the rows into text so that a test can compare keys, quantities, stage parts and their
// order in one go. An empty group means no filtering. Quantities are printed with a decimal point
// and two digits, unlike the decimal commas in the texts of the book itself.
QStringList rowTable(const vik::Result &result, const QString &group = QString())
{
    QStringList out;
    for (const vik::Row &row : result.rows) {
        if (!group.isEmpty() && row.group != group)
            continue;
        QString line = QStringLiteral("%1 = %2").arg(row.key).arg(row.quantity, 0, 'f', 2);
        for (const vik::StagePart &part : row.parts)
            line += QStringLiteral(" | %1 %2").arg(part.first).arg(part.second, 0, 'f', 2);
        out << line;
    }
    return out;
}

} // namespace computefix

// Lets a test row carry a function that edits the book. The macro specialises a Qt template, so it
// has to stand outside the computefix namespace.
Q_DECLARE_METATYPE(computefix::BookChange)

using computefix::BookChange;
using namespace computefix;

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// that QFETCH reads. Most checks build a book that raises no complaint, change it and compare
// complete message lists. An extra message or a different order therefore fails as well, and so
// does a reworded text.
class TestCompute : public QObject
{
    Q_OBJECT

private slots:
    // The rows vary one input at a time around a 30 m span that is 1 m wide and 2 m deep. They fix
    // three rules: shoring needs a depth strictly above the limit, the top cut comes off the
    // excavation and the shored area, and a cut deeper than the trench leaves zeros instead of
    // negative volumes.
    void spanEarthworks_data()
    {
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("topCut");
        QTest::addColumn<double>("shoringFrom");
        QTest::addColumn<QList<double>>("volumes"); // excavation, bedding, sand, backfill
        QTest::addColumn<bool>("shored");
        QTest::addColumn<double>("shoring");

        // Excavation is 30 × 1.0 × 2.0 = 60 and bedding 30 × 1.0 × 0.10 = 3. Sand fills the pipe
        // height plus 0.20, so 30 × 0.36 = 10.80 less the pipe volume 0.603 is 10.20. Backfill is
        // what remains, 60 − 3 − 10.80 = 46.20. Shoring counts both walls: 2 × 30 × 2.0 = 120.
        QTest::newRow("shored from 1.5") << 2.0 << 0.0 << 1.5
                                         << QList<double>{60.00, 3.00, 10.20, 46.20} << true << 120.0;
        QTest::newRow("mean must exceed 2.0") << 2.0 << 0.0 << 2.0
                                              << QList<double>{60.00, 3.00, 10.20, 46.20} << false
                                              << 0.0;
        // The cut depth is 2.0 − 0.3 = 1.7, so the excavation is 51 and the shoring 2 × 30 × 1.7 =
        // 102. Bedding and sand lie at the bottom and stay the same; the backfill alone absorbs
        // the loss: 51 − 3 − 10.80 = 37.20.
        QTest::newRow("top cut 0.3") << 2.0 << 0.3 << 1.5
                                     << QList<double>{51.00, 3.00, 10.20, 37.20} << true << 102.0;
        QTest::newRow("cut deeper than the mean") << 0.2 << 0.3 << 1.5
                                                  << QList<double>{0, 0, 0, 0} << false << 0.0;
    }

    // Calls spanEarthworks directly with a hand-made span, without a book, so length, diameter and
    // mean depth are given here instead of being derived by compute.
    void spanEarthworks()
    {
        QFETCH(double, mean);
        QFETCH(double, topCut);
        QFETCH(double, shoringFrom);
        QFETCH(QList<double>, volumes);
        QFETCH(bool, shored);
        QFETCH(double, shoring);

        vik::Trench t = trench(QStringLiteral("Т1"));
        t.width = 1.0;
        t.sandOver = 0.20;
        t.shoring = vik::Shoring::Tight;
        t.shoringFrom = shoringFrom;
        t.topCut = topCut;
        vik::Span span;
        span.length = 30;
        span.dn = 160;
        span.depthMean = mean;
        span.trench = t.id;
        vik::spanEarthworks(span, &t);

        QVERIFY(span.computed);
        QCOMPARE(span.width, 1.0);
        // The mean depth itself is kept and the reduced one goes to depthCut, which stops at zero
        // when the top cut is larger, as with 0.2 and 0.3.
        QCOMPARE(span.depthCut, std::max(mean - topCut, 0.0));
        // π/4 × 0.16² × 30 is about 0.60319. This value is not cut to two decimals, while the
        // volumes compared next are: 10.197 of sand is expected as 10.20.
        QVERIFY(qAbs(span.pipeVolume - 0.60319) < 1e-5);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QList<double>{span.excavation, span.bedding, span.sand, span.backfill}), volumes);
        QCOMPARE(span.shored, shored);
        QCOMPARE(span.shoring, shoring);
    }

    // The rows also fix which reason wins. A shared span reports the shared excavation even though
    // its trench id is unknown too, and an empty trench id gets a different note from an id that
    // cannot be found.
    void spanWithoutEarthworks_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("trenchId");
        QTest::addColumn<int>("dn");
        QTest::addColumn<QString>("note");

        QTest::newRow("shared, even without a trench")
            << true << QStringLiteral("Т9") << 200 << QStringLiteral("общ изкоп с друго трасе");
        QTest::newRow("unknown trench") << false << QStringLiteral("Т9") << 200
                                        << QStringLiteral("непозната траншея „Т9“");
        QTest::newRow("no trench") << false << QString() << 200 << QStringLiteral("няма траншея");
        // The table of widths holds 200 alone. Once there is such a table, a missing diameter
        // counts as a missing width; falling back to 0.25 + 0.5 would hide a gap in the data.
        QTest::newRow("no width for the diameter, D+x ignored")
            << false << QStringLiteral("Т1") << 250 << QStringLiteral("траншеята Т1 няма ширина за Ø250");
    }

    void spanWithoutEarthworks()
    {
        QFETCH(bool, shared);
        QFETCH(QString, trenchId);
        QFETCH(int, dn);
        QFETCH(QString, note);

        vik::Trench t = trench(QStringLiteral("Т1"));
        t.width = 0;
        t.widths = {{200, 0.8}};
        t.widthPlus = 0.5;
        vik::Span span;
        span.length = 10;
        span.dn = dn;
        span.depthMean = 1.5;
        span.shared = shared;
        span.trench = trenchId;
        // The caller looks up the trench and passes null when there is none. The id left in the
        // span is what lets the function tell "no trench" from "unknown trench" in its note.
        vik::spanEarthworks(span, trenchId == t.id ? &t : nullptr);
        QVERIFY(!span.computed);
        QCOMPARE(span.note, note);
        QCOMPARE(span.excavation, 0.0);
    }

    // A route of five points: levels at both ends, a given bottom level,
    // profile depths carried over a point without levels, then ends again.
    void spanDepths()
    {
        vik::Book book = withScope();
        vik::Trench t = trench(QStringLiteral("Т1"));
        t.bedding = 0.15;
        book.trenches << t;
        vik::Route route;
        route.name = QStringLiteral("Клон 3");
        route.net = vik::Net::Domestic;
        route.trench = QStringLiteral("Т1");
        // The levels alone would give 100.20 − 98.50 + 0.15 = 1.85 here. The bottom level set next
        // must win and gives 100.20 − 98.30 = 1.90, so the expected number shows which source was
        // used.
        vik::Point p2 = levelled(QStringLiteral("2"), 30, 100.20, 98.50);
        p2.bottom = level(98.30);
        // These depths describe the excavation after point 2. They hold for 2 → 3 and, because
        // point 3 has no levels, for 3 → 4 as well; point 4 has its own levels and ends their
        // reach.
        p2.depths = {1.1, 1.4, 2.0};
        route.points << levelled(QStringLiteral("1"), 0, 100.00, 98.60) << p2
                     << point(QStringLiteral("3"), 60)
                     << levelled(QStringLiteral("4"), 90, 100.50, 98.90)
                     << levelled(QStringLiteral("5"), 120, 100.60, 99.00);
        book.routes << route;

        const vik::Result result = vik::compute(book);
        // Must come before the loop: a failed QCOMPARE leaves the test, so at() below is not
        // called with an index past the end.
        QCOMPARE(result.spans.size(), 4);
        const QString basis = QStringLiteral("средна от 3 дълбочини на изкопа по профила");
        struct Expect
        {
            QString key;
            QString label;
            double start, end, mean, max;
            QString basis;
        };
        // In the first span the ends are 1.55 and 1.90, with mean 1.725 and the deeper end as
        // maximum. In the next two the mean of 1.1, 1.4 and 2.0 is 1.5, used for start, end and
        // mean alike, while the maximum stays 2.0. The last has 1.60 + 0.15 = 1.75 at both ends.
        // The basis text is filled only where profile depths were used.
        const QList<Expect> golden = {
            {QStringLiteral("У|Клон 3|1"), QStringLiteral("1 → 2"), 1.55, 1.90, 1.725, 1.90, {}},
            {QStringLiteral("У|Клон 3|2"), QStringLiteral("2 → 3"), 1.5, 1.5, 1.5, 2.0, basis},
            {QStringLiteral("У|Клон 3|3"), QStringLiteral("3 → 4"), 1.5, 1.5, 1.5, 2.0, basis},
            {QStringLiteral("У|Клон 3|4"), QStringLiteral("4 → 5"), 1.75, 1.75, 1.75, 1.75, {}},
        };
        for (int k = 0; k < golden.size(); ++k) {
            const vik::Span &s = result.spans.at(k);
            const Expect &e = golden.at(k);
            QCOMPARE(s.key, e.key);
            QCOMPARE(s.label, e.label);
            // The depths are results of floating-point subtraction, so they are compared with a
            // relative tolerance. That works because no expected depth is zero.
            QVERIFY2(qFuzzyCompare(s.depthStart, e.start), qPrintable(e.key));
            QVERIFY2(qFuzzyCompare(s.depthEnd, e.end), qPrintable(e.key));
            QVERIFY2(qFuzzyCompare(s.depthMean, e.mean), qPrintable(e.key));
            QVERIFY2(qFuzzyCompare(s.depthMax, e.max), qPrintable(e.key));
            QCOMPARE(s.depthBasis, e.basis);
            QVERIFY(s.computed);
            QCOMPARE(s.pipe, QStringLiteral("PVC DN200"));
            QCOMPARE(s.dn, 200);
            QCOMPARE(s.length, 30.0);
        }
    }

    // Errors and warnings are kept apart. An implausible but usable number, such as a width in
    // centimetres, is a warning; a value that cannot be used or a missing identity is an error.
    void trenchChecks_data()
    {
        QTest::addColumn<BookChange>("change");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("clean") << BookChange([](vik::Book &) {}) << QStringList() << QStringList();
        QTest::newRow("width in cm") << BookChange([](vik::Book &b) { b.trenches[0].width = 7.5; })
                                     << QStringList()
                                     << QStringList{QStringLiteral("Траншея Т3: ширина 7,5 m — в метри ли е?")};
        // The check goes through the table of widths as well and names the diameter concerned: 0.8
        // for Ø200 passes, 80 for Ø315 does not.
        QTest::newRow("per-diameter width")
            << BookChange([](vik::Book &b) {
                   b.trenches[0].width = 0;
                   b.trenches[0].widths = {{200, 0.8}, {315, 80}};
               })
            << QStringList()
            << QStringList{QStringLiteral("Траншея Т3: ширина 80 m за Ø315 — в метри ли е?")};
        QTest::newRow("bedding") << BookChange([](vik::Book &b) { b.trenches[0].bedding = 0.6; })
                                 << QStringList()
                                 << QStringList{QStringLiteral("Траншея Т3: подложка 60 cm — провери.")};
        // The limit itself is allowed: 0.5 gives no message, while 0.6 in the row above does.
        QTest::newRow("bedding 0.5 passes")
            << BookChange([](vik::Book &b) { b.trenches[0].bedding = 0.5; }) << QStringList()
            << QStringList();
        QTest::newRow("manual share")
            << BookChange([](vik::Book &b) { b.trenches[0].manualPct = 120; })
            << QStringList{QStringLiteral("Траншея Т3: ръчният изкоп е от 0 до 100 %.")}
            << QStringList();
        QTest::newRow("no name, no width, no sheet")
            << BookChange([](vik::Book &b) {
                   b.trenches[0].name = QStringLiteral(" ");
                   b.trenches[0].width = 0;
                   b.trenches[0].file.clear();
               })
            << QStringList{QStringLiteral("Траншея Т3: няма описание (влиза в наименованията на сметката)."),
                           QStringLiteral("Траншея Т3: няма ширина.")}
            << QStringList{QStringLiteral("Траншея Т3: не е посочен листът с типовия напречен профил.")};
        // The comparison ignores case and surrounding spaces, so "т3 " repeats "Т3". The message
        // quotes the id exactly as written, which is why the expected text has two spaces after
        // it.
        QTest::newRow("repeated as written")
            << BookChange([](vik::Book &b) { b.trenches << trench(QStringLiteral("т3 ")); })
            << QStringList{QStringLiteral("Траншея т3  се повтаря.")} << QStringList();
        // Trimmed, both ids are empty and equal. Each gets the message about a missing id and
        // neither is reported as a repetition, so one mistake is not counted twice.
        QTest::newRow("blank ids are not repetitions")
            << BookChange([](vik::Book &b) {
                   b.trenches << trench(QStringLiteral("  ")) << trench(QString());
               })
            << QStringList{QStringLiteral("Траншея без означение."),
                           QStringLiteral("Траншея без означение.")}
            << QStringList();
    }

    // The book holds trenches and a scope but no routes, so the complete lists can be compared
    // without messages from other checks.
    void trenchChecks()
    {
        QFETCH(BookChange, change);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        vik::Book book = withScope();
        book.trenches << trench(QStringLiteral("Т3"));
        change(book);
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.errors, errors);
        QCOMPARE(result.warnings, warnings);
    }

    // The part starts at 0 and the points lie at 0, 40, 80 and 120. An end of 80.008 is 8 mm from
    // a point and is taken as that point. An end of 80.02 is 20 mm off and is reported itself, yet
    // the uncovered stretch is still given from 80,00.
    void placement_data()
    {
        QTest::addColumn<double>("toKm");
        QTest::addColumn<QStringList>("unfinished");

        const QString notEnding = QStringLiteral(
            "Трасе „Клон 3“: частта върху лист В1 (км 0,00 – %1) не започва и не свършва в точка "
            "на профила — посочи я пак с place_vik_route.");
        const QString runs = QStringLiteral(
            "Трасе „Клон 3“: %1 още не е върху ситуацията — place_vik_route със sheet, from_km и "
            "to_km за тази част.");
        QTest::newRow("one part 0–40") << 40.0 << QStringList{runs.arg(QStringLiteral("км 40,00 – 120,00"))};
        QTest::newRow("ends within 11 mm") << 80.008
                                           << QStringList{runs.arg(QStringLiteral("км 80,00 – 120,00"))};
        QTest::newRow("ends 20 mm off") << 80.02
                                        << QStringList{notEnding.arg(QStringLiteral("80,02")),
                                                       runs.arg(QStringLiteral("км 80,00 – 120,00"))};
    }

    void placement()
    {
        QFETCH(double, toKm);
        QFETCH(QStringList, unfinished);
        vik::Book book = withScope();
        book.sheets << sheet(QStringLiteral("В1"));
        vik::Route route;
        route.name = QStringLiteral("Клон 3");
        vik::Part part;
        part.sheet = QStringLiteral("В1");
        part.toKm = toKm;
        // The axis is drawn over the full 120 m whatever toKm says. What counts as covered follows
        // from the range of the part, not from the drawn axis.
        part.axis = QPolygonF({QPointF(0, 0), QPointF(1200, 0)});
        route.parts << part;
        for (int k = 0; k < 4; ++k) {
            vik::Point p = point(QString::number(k + 1), 40.0 * k);
            // Each point has a place on the sheet, at ten units per metre of station. The
            // uncovered stretch is still reported, so having places does not replace a part that
            // covers the range.
            p.setPlace(QStringLiteral("В1"), QPointF(400.0 * k, 0));
            route.points << p;
        }
        book.routes << route;
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.unfinished, unfinished);
        // The first span lies on the sheet: its plan line and length.
        QCOMPARE(result.spans.first().sheet, QStringLiteral("В1"));
        QCOMPARE(result.spans.first().planLine, QPolygonF({QPointF(0, 0), QPointF(400, 0)}));
        // 400 units at 0.1 m per unit are 40 m, the same as the difference of the stations.
        QCOMPARE(result.spans.first().planLength, 40.0);
    }


    // The span is 20 m by its stations, so these rows bracket the tolerance: a difference of 1.4 m
    // is accepted and one of 1.6 m is not.
    void planLengthCheck_data()
    {
        QTest::addColumn<double>("endX");
        QTest::addColumn<bool>("warns");
        QTest::newRow("21.4 m on a 20 m span passes") << 214.0 << false;
        QTest::newRow("21.6 m warns") << 216.0 << true;
    }

    void planLengthCheck()
    {
        QFETCH(double, endX);
        QFETCH(bool, warns);
        vik::Book book = withScope();
        book.sheets << sheet(QStringLiteral("В1"));
        vik::Route route;
        route.name = QStringLiteral("Клон 3");
        vik::Part part;
        part.sheet = QStringLiteral("В1");
        // A part marked whole needs no from and to range: it stands for the entire route.
        part.whole = true;
        route.parts << part;
        vik::Point a = point(QStringLiteral("1"), 0);
        a.setPlace(QStringLiteral("В1"), QPointF(0, 0));
        vik::Point b = point(QStringLiteral("2"), 20);
        b.setPlace(QStringLiteral("В1"), QPointF(endX, 0));
        route.points << a << b;
        book.routes << route;
        const QStringList warnings = vik::compute(book).warnings;
        const QString warning = QStringLiteral(
            "Трасе „Клон 3“, 1 → 2: по ситуацията 21,6 m, по профила 20 m — провери местата на "
            "двете точки (place_vik_route) и мащаба на лист В1.");
        // Looks for this one text instead of comparing the whole list, so other warnings do not
        // affect the result.
        QCOMPARE(warnings.contains(warning), warns);
    }

    // A route that is not on the plan is unfinished, not wrong: its span is still produced from
    // the profile. A part that names a sheet absent from the book is an error.
    void placementMissing()
    {
        vik::Book book = withScope();
        vik::Route route;
        route.name = QStringLiteral("Клон 3");
        route.points << point(QStringLiteral("1"), 0) << point(QStringLiteral("2"), 40);
        book.routes << route;
        vik::Result result = vik::compute(book);
        QCOMPARE(result.unfinished,
                 QStringList{QStringLiteral("Трасе „Клон 3“ още не е посочено върху ситуацията — "
                                            "place_vik_route (листът и оста му).")});
        QCOMPARE(result.spans.size(), 1);

        vik::Part part;
        part.sheet = QStringLiteral("В7");
        part.whole = true;
        book.routes[0].parts << part;
        result = vik::compute(book);
        QVERIFY(result.errors.contains(
            QStringLiteral("Трасе „Клон 3“: няма лист „В7“ (set_vik_sheet).")));
    }

    // The depth class is the depth rounded up to the next half metre: 120.50 − 118.30 = 2.20 gives
    // 2.5, and 120.50 − 110.30 = 10.20 gives 10.5. Terrain levels in two routes may differ by 2 cm
    // without a message, but not by 4 cm.
    void structures_data()
    {
        QTest::addColumn<double>("terrainB");
        QTest::addColumn<double>("invert");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<double>("depthClass");

        QTest::newRow("same terrain within 2.5 cm") << 120.52 << 118.30 << QStringList() << 2.5;
        QTest::newRow("terrain 4 cm apart")
            << 120.54 << 118.30
            << QStringList{QStringLiteral("Ш1: кота терен 120,50 в трасе „А“ и 120,54 в трасе „Б“ — "
                                          "една и съща точка, провери.")}
            << 2.5;
        QTest::newRow("too deep") << 120.50 << 110.30
                                  << QStringList{QStringLiteral("Ш1 (РШ): дълбочина 10,2 m — провери котите.")}
                                  << 10.5;
    }

    // The manhole Ш1 in two routes: one structure, the deeper levels.
    void structures()
    {
        QFETCH(double, terrainB);
        QFETCH(double, invert);
        QFETCH(QStringList, warnings);
        QFETCH(double, depthClass);
        vik::Book book = withScope();
        // Builds a route of a single point, which has no spans, so the test is about the structure
        // alone. The depth is given explicitly as terrain minus invert.
        const auto route = [](const QString &name, double terrain, double inv) {
            vik::Route r;
            r.name = name;
            vik::Point a = point(QStringLiteral("Ш1"), 0);
            a.structure = QStringLiteral("РШ");
            a.hasTerrain = true;
            a.terrain = terrain;
            a.invert = level(inv);
            a.depth = level(terrain - inv);
            r.points << a;
            return r;
        };
        book.routes << route(QStringLiteral("А"), 120.50, 118.30)
                    << route(QStringLiteral("Б"), terrainB, invert);
        const vik::Result result = vik::compute(book);
        QStringList structureWarnings = result.warnings;
        // Keeps only the messages that start with the name of the manhole, since warnings about
        // the routes are not the subject here.
        structureWarnings.removeIf([](const QString &w) { return !w.startsWith(QStringLiteral("Ш1")); });
        QCOMPARE(structureWarnings, warnings);
        QCOMPARE(result.structures.size(), 1);
        const vik::Structure &s = result.structures.first();
        // Both routes name the point Ш1, so it is merged under one key and the routes are listed
        // in book order. Counting it once per route would double the manholes.
        QCOMPARE(s.key, QStringLiteral("Ш|Ш1"));
        QCOMPARE(s.routes, (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
        QCOMPARE(s.depthClass, depthClass);
    }

    // Sections without a depth still become spans, with a note and a plan length, but give no
    // earthworks rows. The shared section has no depth either, yet it stays out of the warning,
    // which adds 15 + 7.25 = 22.25 m over two sections; its excavation belongs to another route.
    void stubs()
    {
        vik::Book book = earthworksBook();
        book.stubs.clear();
        book.stubs << stub(1, 15, 0) << stub(2, 7.25, 0);
        vik::Stub shared = stub(3, 4, 0);
        shared.shared = true;
        book.stubs << shared;
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.warnings,
                 QStringList{QStringLiteral(
                     "Без дълбочина са 2 участъка без профил (общо 22,25 m) — за тях няма земни "
                     "работи. Дай дълбочината (от котите на двата края или от записката) или опиши "
                     "в обхвата защо не се смятат.")});
        QCOMPARE(result.spans.size(), 3);
        QCOMPARE(result.spans.at(0).note, QStringLiteral("няма дълбочина"));
        QCOMPARE(result.spans.at(2).note, QStringLiteral("общ изкоп с друго трасе"));
        QCOMPARE(result.spans.at(1).key, QStringLiteral("Б|2"));
        // The line is 72.5 units long, which at 0.1 m per unit is 7.25 m.
        QCOMPARE(result.spans.at(1).planLength, 7.25);
        QVERIFY(rowTable(result, QStringLiteral("Земни работи")).isEmpty());
    }

    // The starting book gives no messages at all, so whatever a row lists comes from its own
    // change. The rows sort problems into three kinds: wrong data, doubtful data and a section not
    // yet placed on the plan.
    void stubChecks_data()
    {
        QTest::addColumn<BookChange>("change");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("unfinished");
        const QString label = QStringLiteral("Участък без профил № 1");

        // Both messages carry the number 1. The first is about the changed stub and the second
        // about the added one, which repeats the number.
        QTest::newRow("count 0, repeated number")
            << BookChange([](vik::Book &b) {
                   b.stubs[0].count = 0;
                   b.stubs << stub(1, 10.03, 1.0);
               })
            << QStringList{label + QStringLiteral(": броят е поне 1."),
                           label + QStringLiteral(": номерът липсва или се повтаря.")}
            << QStringList() << QStringList();
        // 115 units are 11.5 m against a stated 10.03 m, almost 15 % apart. The row also sets the
        // length as measured ("мерено"), and the message repeats that word.
        QTest::newRow("measured off by more than 2 %")
            << BookChange([](vik::Book &b) {
                   b.stubs[0].how = QStringLiteral("мерено");
                   b.stubs[0].line = QPolygonF({QPointF(0, 0), QPointF(115, 0)});
               })
            << QStringList()
            << QStringList{label + QStringLiteral(" „СК 1“: по ситуацията 11,5 m, а L е 10,03 m (мерено) — "
                                                   "провери точките на линията и дължината.")}
            << QStringList();
        QTest::newRow("no sheet")
            << BookChange([](vik::Book &b) { b.stubs[0].sheet.clear(); }) << QStringList()
            << QStringList()
            << QStringList{label + QStringLiteral(" „СК 1“ не е посочен върху ситуацията — подай го пак "
                                                   "с sheet и points (write_vik_sections).")};
        QTest::newRow("unknown sheet and trench")
            << BookChange([](vik::Book &b) {
                   b.stubs[0].sheet = QStringLiteral("В9");
                   b.stubs[0].trench = QStringLiteral("Т7");
               })
            << QStringList{label + QStringLiteral(": няма лист „В9“ (set_vik_sheet)."),
                           label + QStringLiteral(": няма траншея „Т7“ (set_vik_trenches).")}
            << QStringList() << QStringList();
        QTest::newRow("depth out of range")
            << BookChange([](vik::Book &b) { b.stubs[0].depth = 10.5; }) << QStringList()
            << QStringList{label + QStringLiteral(": дълбочина 10,5 m — провери.")} << QStringList();
    }

    void stubChecks()
    {
        QFETCH(BookChange, change);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, unfinished);
        vik::Book book = earthworksBook();
        change(book);
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.errors, errors);
        QCOMPARE(result.warnings, warnings);
        QCOMPARE(result.unfinished, unfinished);
    }

    // The expected lists fix the order of the rows as well as the numbers. Other rows refer to
    // them by position in their queries, as earthworksTexts shows.
    void earthworksRows_data()
    {
        QTest::addColumn<BookChange>("change");
        QTest::addColumn<QStringList>("rows");

        // Machine work is 10.03 × 0.75 = 7.52 and hand work is the remainder, 10.03 − 7.52 = 2.51,
        // so the two always add up. Sand is 10.03 × 0.31 less the pipe, 3.01. Backfill is 10.03 −
        // 1.003 − 3.109 = 5.92, and the haul is what does not go back: 10.03 − 5.92 = 4.11.
        QTest::newRow("quarter by hand")
            << BookChange([](vik::Book &) {})
            << QStringList{QStringLiteral("изкоп машинен: Т2 = 7.52"),
                           QStringLiteral("изкоп ръчен: Т2 = 2.51"),
                           QStringLiteral("подложка: Т2 = 1.00"), QStringLiteral("пясък: Т2 = 3.01"),
                           QStringLiteral("засипка: Т2 = 5.92"), QStringLiteral("извозване = 4.11")};
        // A negative sandOver means no sand, so the backfill grows to 10.03 − 1.00 − 0.10 = 8.93.
        // It is not taken from the excavation, so the whole 10.03 is hauled away. The depth of 1.0
        // exceeds the limit of 0.9 and both walls are shored: 2 × 10.03 × 1.0 = 20.06.
        QTest::newRow("by machine, no sand, shored")
            << BookChange([](vik::Book &b) {
                   vik::Trench &t = b.trenches[0];
                   t.manualPct = 0;
                   t.sandOver = -1;
                   t.backfillFromExcavation = false;
                   t.shoring = vik::Shoring::Open;
                   t.shoringFrom = 0.9;
               })
            << QStringList{QStringLiteral("изкоп: Т2 = 10.03"), QStringLiteral("подложка: Т2 = 1.00"),
                           QStringLiteral("засипка: Т2 = 8.93"), QStringLiteral("укрепване: Т2 = 20.06"),
                           QStringLiteral("извозване = 10.03")};
        // "2" and "етап 1" are brought to the form "Етап N", and a stub without a stage goes under
        // "без етап", which sorts last. Each part is rounded before the sum: 3 × 7.52 = 22.56,
        // where rounding the total of 22.5675 would give 22.57 and the parts would no longer add
        // up to their row.
        QTest::newRow("staged")
            << BookChange([](vik::Book &b) {
                   b.stubs[0].stage = QStringLiteral("2");
                   b.stubs << stub(2, 10.03, 1.0);
                   b.stubs[1].stage = QStringLiteral("етап 1");
                   b.stubs << stub(3, 10.03, 1.0);
               })
            << QStringList{QStringLiteral("изкоп машинен: Т2 = 22.56 | Етап 1 7.52 | Етап 2 7.52 | без етап 7.52"),
                           QStringLiteral("изкоп ръчен: Т2 = 7.53 | Етап 1 2.51 | Етап 2 2.51 | без етап 2.51"),
                           QStringLiteral("подложка: Т2 = 3.00 | Етап 1 1.00 | Етап 2 1.00 | без етап 1.00"),
                           QStringLiteral("пясък: Т2 = 9.03 | Етап 1 3.01 | Етап 2 3.01 | без етап 3.01"),
                           QStringLiteral("засипка: Т2 = 17.76 | Етап 1 5.92 | Етап 2 5.92 | без етап 5.92"),
                           QStringLiteral("извозване = 12.33 | Етап 1 4.11 | Етап 2 4.11 | без етап 4.11")};
        QTest::newRow("no computed span, no rows")
            << BookChange([](vik::Book &b) { b.stubs[0].hasDepth = false; }) << QStringList();
    }

    // Filters by the earthworks group, so rows of other groups do not disturb the comparison.
    void earthworksRows()
    {
        QFETCH(BookChange, change);
        QFETCH(QStringList, rows);
        vik::Book book = earthworksBook();
        change(book);
        QCOMPARE(rowTable(vik::compute(book), QStringLiteral("Земни работи")), rows);
    }

    void earthworksTexts()
    {
        vik::Result result = vik::compute(earthworksBook());
        // The key is written with other letter case and a doubled space on purpose: the lookup
        // must ignore both. The pointer is checked first, because a key that is not found must not
        // be dereferenced.
        const vik::Row *machine = result.row(QStringLiteral("ИЗКОП  машинен: т2"));
        QVERIFY(machine);
        QCOMPARE(machine->group, QStringLiteral("Земни работи"));
        QCOMPARE(machine->element, QStringLiteral("изкоп машинен"));
        QCOMPARE(machine->reference, QStringLiteral("Т2"));
        QCOMPARE(machine->name,
                 QStringLiteral("Изкоп за канализация с дълбочина до 1 m — машинен (75 %)"));
        QCOMPARE(machine->basis, QStringLiteral("Т2: без профил · 10,03 m изкоп"));
        QCOMPARE(machine->query,
                 QStringLiteral("СУМА [Изкоп] * 0,75 ОТ МАРКИРОВКИ КЪДЕТО [Траншея] = „Т2“"));
        // Hand work is queried as the whole excavation minus row 1.1, not as a quarter of it. The
        // rounded machine and hand quantities then still add up to the total.
        QCOMPARE(result.row(QStringLiteral("изкоп ръчен: Т2"))->query,
                 QStringLiteral("(СУМА [Изкоп] ОТ МАРКИРОВКИ КЪДЕТО [Траншея] = „Т2“) - РЕД 1.1"));
        QCOMPARE(result.row(QStringLiteral("засипка: Т2"))->basis,
                 QStringLiteral("Т2: без профил · 10,03 m изкоп · с изкопаната земна маса"));
        // Rows 1.1 and 1.2 are the two excavations and 1.5 the backfill, counted in the order
        // shown in earthworksRows. Adding a row before the backfill changes these numbers.
        QCOMPARE(result.row(QStringLiteral("извозване"))->query,
                 QStringLiteral("РЕД 1.1 + РЕД 1.2 - РЕД 1.5"));

        vik::Book book = earthworksBook();
        // The asterisk in the id has to come out escaped in the query, as the expected text below
        // shows; otherwise it would not be certain to stand for itself.
        book.trenches[0].id = QStringLiteral("Т*");
        book.trenches[0].manualPct = 0;
        book.trenches[0].topCut = 0.25;
        book.stubs[0].trench = QStringLiteral("Т*");
        // 1.25 less the top cut of 0.25 leaves 1.00, so the excavation stays at 10.03 m³ and the
        // basis differs only by the remark about the road structure.
        book.stubs[0].depth = 1.25;
        book.stubs[0].stage = QStringLiteral("3");
        result = vik::compute(book);
        const vik::Row *one = result.row(QStringLiteral("изкоп: Т*"));
        QVERIFY(one);
        // With no hand work the name ends at the word for machine work, without a percentage, and
        // the query has no factor.
        QVERIFY(one->name.endsWith(QStringLiteral("машинен")));
        QCOMPARE(one->basis,
                 QStringLiteral("Т*: без профил · 10,03 m изкоп · от кота пътна конструкция (−0,25 m)"));
        QCOMPARE(one->query,
                 QStringLiteral("СУМА [Изкоп] ОТ МАРКИРОВКИ КЪДЕТО [Траншея] = „Т\\*“ ПО [Етап]"));
        // Once the book has stages, the haul is summed from its own column per stage instead of
        // being built from row numbers. That column exists in the staged plan table (see
        // planTable).
        QCOMPARE(result.row(QStringLiteral("извозване"))->query,
                 QStringLiteral("СУМА [Извозване] ОТ МАРКИРОВКИ КЪДЕТО [Група] = „участък“ ПО [Етап]"));
    }

    // A Missing entry says what is absent and does not count as a scope. The book without any
    // content is still quiet; the warning comes with the first trench.
    void scope()
    {
        vik::Book book;
        book.scope << vik::ScopeEntry{vik::ScopeKind::Missing, QStringLiteral("дренаж")};
        QVERIFY(vik::compute(book).warnings.isEmpty());
        book.trenches << trench(QStringLiteral("Т1"));
        QCOMPARE(vik::compute(book).warnings,
                 QStringList{QStringLiteral("Няма обхват — запиши с set_vik_scope кои чертежи са в "
                                            "комплекта, какво липсва и допусканията.")});
    }

    // Without stages the parts are added as they are, 1.4 + 1.4 = 2.8, and then dropped. With
    // stages each part is rounded first, so 1 + 1 = 2 and not 2.8 or 3, and the parts come out in
    // stage order although they were given in reverse.
    void addRowRounding()
    {
        vik::Result result;
        const vik::StageParts parts = {{QStringLiteral("Етап 2"), 1.4}, {QStringLiteral("Етап 1"), 1.4}};
        QVERIFY(vik::addRow(result, QStringLiteral("шахта: 1"), QStringLiteral("Канализация"),
                            QStringLiteral("Шахта"), QStringLiteral("бр."), parts, {}, QStringLiteral("q"),
                            0, {}, 0, true));
        QCOMPARE(result.rows.first().quantity, 2.8);
        QVERIFY(result.rows.first().parts.isEmpty());
        // The flag must be set before the row is added: rounding, parts and the grouping suffix of
        // the query are all decided during the call. The first row keeps its form.
        result.staged = true;
        QVERIFY(vik::addRow(result, QStringLiteral("шахта: 1"), QStringLiteral("Канализация"),
                            QStringLiteral("Шахта"), QStringLiteral("бр."), parts, {}, QStringLiteral("q"),
                            0, {}, 0, true));
        const vik::Row &staged = result.rows.last();
        QCOMPARE(staged.quantity, 2.0);
        QCOMPARE(staged.parts, (vik::StageParts{{QStringLiteral("Етап 1"), 1.0}, {QStringLiteral("Етап 2"), 1.0}}));
        QCOMPARE(staged.query, QStringLiteral("q ПО [Етап]"));
        // A zero quantity is refused and reported through the return value, and no row is left
        // behind. The count of 2 also shows that the earlier repeated key was added again and not
        // merged.
        QVERIFY(!vik::addRow(result, QStringLiteral("x"), {}, {}, QStringLiteral("m"),
                             {{QString(), 0.0}}, {}, {}, 0, {}, 0, true));
        QCOMPARE(result.rows.size(), 2);
    }

    // A factor is written with a decimal comma, at most six decimals here and no trailing zeros.
    // Stage parts merge by exact name, even when another lies between them: 1 + 3 = 4, while the
    // lower-case name stays separate. Names therefore have to be normalised before they are added.
    void smallTexts()
    {
        QCOMPARE(vik::factorText(0.7), QStringLiteral("0,7"));
        QCOMPARE(vik::factorText(1), QStringLiteral("1"));
        QCOMPARE(vik::factorText(0.125), QStringLiteral("0,125"));
        QCOMPARE(vik::factorText(1.0 / 3), QStringLiteral("0,333333"));
        vik::StageParts parts;
        vik::addStagePart(parts, QStringLiteral("Етап 1"), 1);
        vik::addStagePart(parts, QStringLiteral("етап 1"), 2);
        vik::addStagePart(parts, QStringLiteral("Етап 1"), 3);
        QCOMPARE(parts, (vik::StageParts{{QStringLiteral("Етап 1"), 4.0}, {QStringLiteral("етап 1"), 2.0}}));
    }

    // Numbers compare as numbers, so 3 comes before 12, which a plain text sort would reverse. A
    // letter suffix follows its bare number, names without a number come next and "без етап" is
    // last.
    void stageOrder()
    {
        QStringList stages = {QStringLiteral("без етап"), QStringLiteral("Етап 12"),
                              QStringLiteral("Етап 3а"), QStringLiteral("Етап 3"),
                              QStringLiteral("Подобект")};
        std::stable_sort(stages.begin(), stages.end(), vik::stageLess);
        QCOMPARE(stages, (QStringList{QStringLiteral("Етап 3"), QStringLiteral("Етап 3а"),
                                      QStringLiteral("Етап 12"), QStringLiteral("Подобект"),
                                      QStringLiteral("без етап")}));
        // An element must not be less than itself, even in the special last case, or the order
        // would be invalid for std::stable_sort.
        QVERIFY(!vik::stageLess(QStringLiteral("без етап"), QStringLiteral("без етап")));
        // Eleven digits do not fit a 32-bit int. Such a stage is expected before "Етап 1", so
        // order by value does not hold at that size.
        QVERIFY(vik::stageLess(QStringLiteral("Етап 99999999999"), QStringLiteral("Етап 1")));
    }


    // A domestic sewer route on В1 with a placed manhole, and an item marked
    // at three places of which one has no spots and one is on no sheet.
    void planTable()
    {
        vik::Book book = withScope();
        book.sheets << sheet(QStringLiteral("В1"));
        book.trenches << trench(QStringLiteral("Т1"));
        vik::Route route;
        route.name = QStringLiteral("Клон 3");
        route.net = vik::Net::Domestic;
        route.trench = QStringLiteral("Т1");
        vik::Part part;
        part.sheet = QStringLiteral("В1");
        part.whole = true;
        part.axis = QPolygonF({QPointF(0, 0), QPointF(300, 0)});
        route.parts << part;
        vik::Point a = levelled(QStringLiteral("1"), 0, 100.00, 98.50);
        a.structure = QStringLiteral("РШ");
        a.setPlace(QStringLiteral("В1"), QPointF(0, 0));
        vik::Point b = levelled(QStringLiteral("2"), 30, 100.00, 98.50);
        // 310 units are 31 m while the stations give 30 m. The difference is small enough to pass
        // the length check but is mentioned in the note of the span.
        b.setPlace(QStringLiteral("В1"), QPointF(310, 0));
        route.points << a << b;
        book.routes << route;
        vik::Item item;
        item.no = 4;
        item.group = QStringLiteral("armatura");
        item.name = QStringLiteral(" Спирателен  кран ");
        item.unit = QStringLiteral("бр.");
        item.places << vik::ItemPlace{QStringLiteral("в1"), {}, QPolygonF({QPointF(1, 1), QPointF(2, 2)}),
                                      {QStringLiteral(" СК1 "), QStringLiteral("СК1"), QString()}}
                    << vik::ItemPlace{QStringLiteral("В1"), {}, {}, {}}
                    << vik::ItemPlace{QStringLiteral("В9"), {}, QPolygonF({QPointF(3, 3)}), {}}
                    << vik::ItemPlace{QStringLiteral("В1"), {}, QPolygonF({QPointF(4, 4)}), {}};
        book.items << item;

        vik::Result result = vik::compute(book);
        QVERIFY(!result.staged);
        QCOMPARE(vik::planColumns(result).size(), 17);
        kol::PlainBook plain = vik::plan(book, result);
        QStringList ids;
        for (const kol::PlainMarkup &m : plain.markups)
            ids << m.id;
        // Markups come in the order spans, structures, items. The places without spots and on the
        // unknown sheet В9 are skipped, and the numbering skips them too: the fourth place gets
        // the suffix 2. The sheet id "в1" matches В1 despite its case.
        QCOMPARE(ids, (QStringList{QStringLiteral("У|Клон 3|1"), QStringLiteral("Ш|1"),
                                   QStringLiteral("Е|4"), QStringLiteral("Е|4|2")}));
        const kol::PlainMarkup &span = plain.markups.at(0);
        QCOMPARE(span.title, QStringLiteral("Канализация PVC DN200"));
        QCOMPARE(span.part, QStringLiteral("битова канализация"));
        QCOMPARE(span.color, QColor(QStringLiteral("#c2571a")));
        // There is one value per column, so the indexes used below are column positions. Inserting
        // a column moves them all.
        QCOMPARE(span.values.size(), 17);
        QCOMPARE(span.values.at(3).text, QStringLiteral("Клон 3"));
        QCOMPARE(span.values.at(7).kind, kol::ks::Value::Kind::Nothing);
        // The excavation: 30 × 0.8 × 1.6 = 38.4, where 1.6 is the levels' 1.50 plus the bedding of
        // 0.10. The manhole below keeps 1.50, since bedding belongs to the trench.
        QCOMPARE(span.values.at(12).number, 38.4);
        QCOMPARE(span.notes, QStringLiteral("L 30 m · дълбочина 1,6 / 1,6 m · B 0,8 m — по ситуацията 31 m"));
        const kol::PlainMarkup &manhole = plain.markups.at(1);
        QVERIFY(manhole.counted);
        QCOMPARE(manhole.values.at(10).number, 1.5);
        QCOMPARE(manhole.notes, QStringLiteral("кота терен 100,00 · кота дъно 98,50 · дълбочина 1,50 m"));
        QCOMPARE(plain.markups.at(2).title, QStringLiteral("Спирателен кран"));
        QCOMPARE(plain.markups.at(2).values.at(0).text, QStringLiteral("Арматура"));
        // The three labels shrink to one: they are trimmed, repeated ones are dropped and the
        // empty one is left out.
        QCOMPARE(plain.markups.at(2).notes, QStringLiteral("СК1"));

        // Staged, with a derived item: two more columns and the quantity
        // last; the haul of a span without backfill from the excavation is
        // its excavation.
        book.routes[0].stage = QStringLiteral("1");
        book.items[0].qtyOf << vik::ItemTerm{QStringLiteral("РШ"), 2};
        result = vik::compute(book);
        // The mark is added to the result by hand after compute and before the columns are asked
        // for, because the quantity column and the derived markup come from it. The number 4 ties
        // it to the item. The note uses "РШ" as written in the term, not the "рш" passed here.
        vik::addMark(result, 4, book.items[0].qtyOf.first(), QStringLiteral("рш"), QStringLiteral("В1"),
                     QStringLiteral("Етап 1"), QPointF(0, 0));
        const QList<kol::PlainColumn> columns = vik::planColumns(result);
        QCOMPARE(columns.size(), 20);
        QCOMPARE(columns.at(17).title, QStringLiteral("Етап"));
        QCOMPARE(columns.at(18).title, QStringLiteral("Извозване"));
        QCOMPARE(columns.last().title, QStringLiteral("Количество"));
        plain = vik::plan(book, result);
        QCOMPARE(plain.markups.first().values.at(17).text, QStringLiteral("Етап 1"));
        QCOMPARE(plain.markups.first().values.at(18).number, 38.4);
        const kol::PlainMarkup &derived = plain.markups.last();
        QCOMPARE(derived.id, QStringLiteral("П|4|1"));
        // One marked place times 2 per place, as the term of the item says.
        QCOMPARE(derived.values.at(19).number, 2.0);
        QCOMPARE(derived.notes, QStringLiteral("по 2 на всяко „РШ“ — 1 места"));
    }

    void geometry()
    {
        const QPolygonF line({QPointF(0, 0), QPointF(30, 0), QPointF(30, 40)});
        // The line is 30 + 40 = 70 long. A quarter is 17.5 on the first leg; three quarters are
        // 52.5, which is 22.5 up the second. Fractions outside 0 to 1 stop at the ends, and an
        // empty line gives the origin.
        QCOMPARE(vik::alongAxis(line, 0.25), QPointF(17.5, 0));
        QCOMPARE(vik::alongAxis(line, 0.75), QPointF(30, 22.5));
        QCOMPARE(vik::alongAxis(line, 2), QPointF(30, 40));
        QCOMPARE(vik::alongAxis(line, -1), QPointF(0, 0));
        QCOMPARE(vik::alongAxis(QPolygonF(), 0.5), QPointF(0, 0));
        // The position is the distance along the line to the nearest point on it, so (30, 10)
        // gives 30 + 10 = 40 and a point 5 beside the first leg still gives 12. A single point has
        // no length and gives 0.
        QCOMPARE(vik::axisPosition(line, QPointF(30, 10)), 40.0);
        QCOMPARE(vik::axisPosition(line, QPointF(12, -5)), 12.0);
        QCOMPARE(vik::axisPosition(QPolygonF({QPointF(1, 1)}), QPointF(5, 5)), 0.0);

        const QPolygonF axis({QPointF(0, 0), QPointF(30, 0), QPointF(30, 40), QPointF(60, 40)});
        QCOMPARE(vik::sectionLine(axis, QPointF(10, 0), QPointF(40, 40)),
                 QPolygonF({QPointF(10, 0), QPointF(30, 0), QPointF(30, 40), QPointF(40, 40)}));
        // The same ends in reverse order must give the vertices in reverse too, so the line runs
        // from the first argument to the second.
        QCOMPARE(vik::sectionLine(axis, QPointF(40, 40), QPointF(10, 0)),
                 QPolygonF({QPointF(40, 40), QPointF(30, 40), QPointF(30, 0), QPointF(10, 0)}));
        // A vertex within half a point of an end is not repeated.
        QCOMPARE(vik::sectionLine(axis, QPointF(30.3, 0), QPointF(30, 20)),
                 QPolygonF({QPointF(30.3, 0), QPointF(30, 20)}));
        // Both points project onto (3, 3) of the axis, so there is nothing between them and the
        // result is a straight line. The ends are returned as given, not moved onto the axis.
        QCOMPARE(vik::sectionLine(QPolygonF({QPointF(0, 0), QPointF(9, 9)}), QPointF(5, 1), QPointF(1, 5)),
                 QPolygonF({QPointF(5, 1), QPointF(1, 5)}));
        QCOMPARE(vik::netColor(vik::Net::Domestic), QColor(QStringLiteral("#c2571a")));
        // A value outside the enumeration must still give a usable colour, so the fallback is
        // checked with a cast number.
        QCOMPARE(vik::netColor(static_cast<vik::Net>(9)), QColor(QStringLiteral("#2b5797")));
    }
};

// The generated moc source is included after this because the class with Q_OBJECT is declared in a
// source file and not in a header.
ZMO_TEST(TestCompute)
#include "tst_compute.moc"
