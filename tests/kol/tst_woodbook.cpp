// The timber book: records and lookups, sections, series geometry,
// quantities and totals.
#include "domains/kol/books.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"
#include "domains/kol/woodseries.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>

// Lets a WoodItem travel through the test tables as a QVariant. The macro has to stand outside any
// namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(kol::WoodItem)

// Named, so that the unity build does not meet the other files' helpers.
namespace woodbook {

// The corner order matters for a series: its support is the side between the first two points,
// which is the horizontal side at y.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The scale is in metres per drawing point, so 100 pt make 1 m unless a test passes another value.
kol::Sheet sheet(const QString &id, double mpp = 0.01)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("plan.pdf");
    s.mpp = mpp;
    return s;
}

// A zero b or h means that the side is not given. The results then fall back from volume to length
// or area.
kol::WoodItem item(kol::WoodMethod method, const QPolygonF &points, double b = 0, double h = 0)
{
    kol::WoodItem it;
    it.no = 1;
    it.group = QStringLiteral("roof");
    it.kind = QStringLiteral("Ребра");
    it.sheet = QStringLiteral("Д1");
    it.method = method;
    it.points = points;
    it.b = b;
    it.h = h;
    return it;
}

// A field 9 × 3 m at 0,01 m/pt, the support along its top side, rafters
// across it every 0,5 m.
kol::WoodItem field(double step = 0.5)
{
    // Only the width is set, since it decides where the rafters stand. Without a height the series
    // has no volume until a test sets h.
    kol::WoodItem it = item(kol::WoodMethod::Series, rect(0, 0, 900, 300), 0.06);
    it.step = step;
    return it;
}

// A zero labelLength means that no length is written on the drawing, and an empty slope means that
// the member lies level.
kol::WoodItem member(const QPolygonF &points, double labelLength = 0, const QString &slope = {})
{
    kol::WoodItem it = item(kol::WoodMethod::Member, points);
    it.labelLength = labelLength;
    it.slope = slope;
    return it;
}

// The default tolerance suits expected values written with four decimals. A NaN fails the
// comparison, so it cannot pass as a match.
bool near(double a, double b, double eps = 1e-4)
{
    return std::fabs(a - b) < eps;
}


// The tests call the book's functions directly on items built by the helpers above, without an
// order or a drawing. Lengths and areas are chosen so that they can be worked out by hand at 0,01
// m/pt.
class TestWoodBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void records()
    {
        kol::WoodMethod m = kol::WoodMethod::Board;
        // Methods are found by Bulgarian name or by key, with outer spaces and letter case
        // ignored.
        QVERIFY(kol::findWoodMethod(" Греда ", &m));
        QCOMPARE(m, kol::WoodMethod::Member);
        QVERIFY(kol::findWoodMethod("SERIES", &m));
        QCOMPARE(m, kol::WoodMethod::Series);
        // An unknown word, a doubled inner space and an empty text are all refused, and the output
        // keeps the value from the last good lookup.
        for (const QString &bad : {QString("beam"), QString("през  стъпка"), QString()})
            QVERIFY2(!kol::findWoodMethod(bad, &m) && m == kol::WoodMethod::Series, qPrintable(bad));
        QCOMPARE(kol::woodMethodName(kol::WoodMethod::Board), QString("обшивка"));
        QCOMPARE(kol::woodMethodKey(kol::WoodMethod(7)), QString());

        kol::CountBasis c = kol::CountBasis::None;
        // The Bulgarian name may be followed by a colon and a note. Below, the key with a note is
        // refused, and so is a wording that only resembles the name.
        QVERIFY(kol::findCountBasis("На едно място: надпис 2x5/15", &c));
        QCOMPARE(c, kol::CountBasis::SamePlace);
        QVERIFY(kol::findCountBasis("not_drawn", &c));
        QCOMPARE(c, kol::CountBasis::NotDrawn);
        QVERIFY(!kol::findCountBasis("same_place: 2 дъски", &c));
        QVERIFY(!kol::findCountBasis("на 1 място", &c));
        QVERIFY(!kol::findCountBasis("", &c));
        QCOMPARE(c, kol::CountBasis::NotDrawn);
        QCOMPARE(kol::countBasisKey(kol::CountBasis::None), QString());

        kol::SeriesDir d = kol::SeriesDir::Across;
        QVERIFY(kol::findSeriesDir(" Успоредно", &d));
        QCOMPARE(d, kol::SeriesDir::Along);
        // A value outside the enum falls back to "across" here, while the method key and the scope
        // name give an empty string for one.
        QCOMPARE(kol::seriesDirKey(kol::SeriesDir(5)), QString("across"));

        kol::ScopeKind k = kol::ScopeKind::Set;
        QVERIFY(kol::findScopeKind(" ИЗИСКВАНЕ ", &k));
        QCOMPARE(k, kol::ScopeKind::Requirement);
        QVERIFY(kol::findScopeKind("допускане", &k));
        QCOMPARE(k, kol::ScopeKind::Assumption);
        // The whole word has to match; the plural is refused although it begins like the accepted
        // name.
        QVERIFY(!kol::findScopeKind("Допускания", &k));
        QCOMPARE(kol::scopeKindName(kol::ScopeKind(5)), QString());

        QCOMPARE(kol::woodGroups().size(), 5);
        // Pointers are compared, so woodGroup() must return an entry of the very list that
        // woodGroups() gives, and that list must stay in place between calls.
        QCOMPARE(kol::woodGroup("ROOF"), &kol::woodGroups().at(0));
        QCOMPARE(kol::woodGroup("покривна конструкция"), &kol::woodGroups().at(0));
        QCOMPARE(kol::woodGroup(" Летвене и обшивки")->key, QString("roofing"));
        // The beginning of a group's name is not enough, and a failed lookup gives a null pointer.
        QVERIFY(!kol::woodGroup("Покрив"));
        QCOMPARE(kol::woodGroups().at(4).color, QColor(106, 27, 154));
    }

    void lookups()
    {
        kol::WoodBook book;
        QCOMPARE(book.nextSheetId(), QString("Д1"));
        QCOMPARE(book.nextNo(), 1);
        // The first id is in lower case and still has to count, or the next free id would be
        // wrong.
        book.sheets = {sheet("д1"), sheet("Д2", 0.02)};
        QCOMPARE(book.nextSheetId(), QString("Д3"));
        QCOMPARE(book.mpp(" д2 "), 0.02);
        // A sheet that is not in the book has scale 0, the same value that the quantities treat as
        // uncalibrated.
        QCOMPARE(book.mpp("Д9"), 0.0);
        // Numbers of zero and below do not pull the next one down: it starts at 1.
        kol::WoodItem a, b;
        a.no = 0;
        b.no = -2;
        book.items = {a, b};
        QCOMPARE(book.nextNo(), 1);
        book.items[1].no = 7;
        // The next number is the highest plus one. The free numbers between 1 and 7 are not
        // filled.
        QCOMPARE(book.nextNo(), 8);
        QCOMPARE(book.indexOf(7), 1);
        QCOMPARE(book.indexOf(3), -1);

        // A sheet changed in place does not change a copy of the book.
        const kol::WoodBook copy = book;
        // The lookup finds the sheet stored as "д1" and returns a pointer into the book, so the
        // change is made in place.
        book.sheet("Д1")->mpp = 0.5;
        QCOMPARE(book.mpp("Д1"), 0.5);
        QCOMPARE(copy.mpp("Д1"), 0.01);
    }

    void sections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("wantB");
        QTest::addColumn<double>("wantH");
        // A failed read leaves the outputs at -1.
        QTest::newRow("slash cm") << "10/22 см" << true << 0.10 << 0.22;
        // Without a unit the numbers are centimetres, so 12 becomes 0,12 m.
        QTest::newRow("star") << "12*12" << true << 0.12 << 0.12;
        QTest::newRow("latin x cm") << "8 x 14 cm" << true << 0.08 << 0.14;
        QTest::newRow("cyrillic х") << "8х14" << true << 0.08 << 0.14;
        // A single number is a thickness: it goes into h, and b is set to 0. The decimal comma is
        // accepted, so 3,2 cm gives 0,032 m.
        QTest::newRow("thickness") << "3,2" << true << 0.0 << 0.032;
        QTest::newRow("delta") << "δ2,5 см" << true << 0.0 << 0.025;
        QTest::newRow("one side") << "10×" << false << -1.0 << -1.0;
        QTest::newRow("three sides") << "5×5×5" << false << -1.0 << -1.0;
        // A written zero is refused, although b = 0 is what a lone thickness gives. This keeps
        // "not given" apart from a wrong section.
        QTest::newRow("zero side") << "0×14" << false << -1.0 << -1.0;
        // Millimetres are refused outright; reading the number as centimetres would make the board
        // ten times thicker.
        QTest::newRow("millimetres") << "22 мм" << false << -1.0 << -1.0;
        QTest::newRow("empty") << " см " << false << -1.0 << -1.0;
    }

    void sections()
    {
        QFETCH(QString, text);
        QFETCH(double, wantB);
        QFETCH(double, wantH);
        // Both outputs start at -1, which no good read can give, so a failed read that still
        // writes to them shows up.
        double b = -1;
        double h = -1;
        QTEST(kol::parseSection(text, &b, &h), "ok");
        QVERIFY2(near(b, wantB, 1e-12) && near(h, wantH, 1e-12),
                 qPrintable(QString("%1 %2").arg(b).arg(h)));
    }

    void sectionTexts()
    {
        QCOMPARE(kol::describeSection(0.105, 0.2249), QString("10,5×22,5"));
        QCOMPARE(kol::describeSection(0.0825, 0.14), QString("8,3×14"));
        // One unknown side is shown as a question mark, while a section with neither side becomes
        // a single dash.
        QCOMPARE(kol::describeSection(0, 0.14), QString("?×14"));
        QCOMPARE(kol::describeSection(0, 0), QString("—"));
        QCOMPARE(kol::describeThickness(0.024), QString("δ 2,4"));
        QCOMPARE(kol::describeThickness(0.0125), QString("δ 1,3"));
        QCOMPARE(kol::describeThickness(0), QString("—"));
        // For a boarding only the thickness h is written, even when b is set. An item without any
        // section gives an empty text, not the dash of describeSection.
        QCOMPARE(item(kol::WoodMethod::Board, {}, 0.1, 0.025).sectionText(), QString("2,5"));
        QCOMPARE(item(kol::WoodMethod::Member, {}, 0.075, 0.2).sectionText(), QString("7,5×20"));
        QCOMPARE(item(kol::WoodMethod::Series, {}).sectionText(), QString());
    }

    // Members, positions and the last gap of a series.
    void series_data()
    {
        QTest::addColumn<kol::WoodItem>("series");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("positions");
        QTest::addColumn<double>("length"); // m, all members together
        QTest::addColumn<double>("lastGap"); // m, between the last two positions; -1 unchecked

        // The rafter's own width comes off the field: 9 − 0,06 = 8,94 m between the first and last
        // axis. Seventeen full steps reach 8,5 m and one more rafter closes the end, so there are
        // 19 with a last gap of 0,44 m.
        QTest::newRow("level across") << field() << 19 << 19 << 57.0 << 0.44;
        kol::WoodItem exact = field();
        // Here 6,06 − 0,06 = 6 m is exactly 12 steps, which gives 13 rafters. Rounding must not
        // add another one on top of the last.
        exact.points = rect(0, 0, 606, 300);
        QTest::newRow("exact steps") << exact << 13 << 13 << 39.0 << 0.5;
        kol::WoodItem opening = field();
        // The rafters at 4,03 and 4,53 m cross the opening. Each loses 1 m and falls into two
        // pieces, so there are 21 members on 19 positions and 57 − 2 = 55 m.
        opening.openings = {rect(400, 100, 100, 100)};
        QTest::newRow("opening splits") << opening << 21 << 19 << 55.0 << 0.44;
        kol::WoodItem twoPoints = field();
        // Two points enclose no area, so such an opening cuts nothing.
        twoPoints.openings = {QPolygonF({{400, 100}, {500, 200}})};
        QTest::newRow("two-point opening") << twoPoints << 19 << 19 << 57.0 << 0.44;
        // A step of 1 mm gives 8,94 / 0,001 + 1 = 8941 positions. No members are laid for so many,
        // but the count is still reported.
        QTest::newRow("too many steps") << field(0.001) << 0 << 8941 << 0.0 << -1.0;
        kol::WoodItem degenerate = field();
        // The first two points coincide, so the support has no direction. Positions are then -1,
        // which differs from a count of 0; a zero step gives the same.
        degenerate.points = QPolygonF({{0, 0}, {0, 0}, {900, 300}, {0, 300}});
        QTest::newRow("first side empty") << degenerate << 0 << -1 << 0.0 << -1.0;
        kol::WoodItem narrow = field();
        // The field is 0,04 m wide and the rafter 0,06 m, so one rafter is laid and there is no
        // gap to check.
        narrow.points = rect(0, 0, 4, 300);
        QTest::newRow("narrower than a member") << narrow << 1 << 1 << 3.0 << -1.0;
        kol::WoodItem unreadable = field();
        // A slope that cannot be read counts as level, so the numbers are those of the first row.
        unreadable.slope = "стръмно";
        QTest::newRow("unreadable slope") << unreadable << 19 << 19 << 57.0 << 0.44;
        kol::WoodItem sloped = field();
        // Rafters across the support run up the slope, so each is longer by 1 / cos 30° =
        // 1,154701. Their spacing is measured along the support and does not change.
        sloped.slope = "30°";
        QTest::newRow("across on a slope") << sloped << 19 << 19 << 57.0 * 1.154701 << 0.44;
        QTest::newRow("no step") << field(0) << 0 << -1 << 0.0 << -1.0;
    }

    void series()
    {
        QFETCH(kol::WoodItem, series);
        QFETCH(int, members);
        QFETCH(double, length);
        QFETCH(double, lastGap);
        const QList<kol::SeriesMember> laid = kol::seriesMembers(series, 0.01);
        QCOMPARE(int(laid.size()), members);
        QTEST(kol::seriesPositions(series, 0.01), "positions");
        // The checks below take the first and last member, which an empty list does not have.
        if (members == 0)
            return;
        double total = 0;
        for (const kol::SeriesMember &m : laid)
            total += m.length;
        QVERIFY2(near(total, length), qPrintable(QString::number(total)));
        if (lastGap >= 0) {
            // Takes the last two members as neighbours, so a row that checks the gap must not have
            // an opening at its far end: two pieces of one rafter would give a gap of 0.
            const double gap = (laid.last().line.x1() - laid.at(laid.size() - 2).line.x1()) * 0.01;
            QVERIFY2(near(gap, lastGap), qPrintable(QString::number(gap)));
        }
        // Every member runs from its lower end to its higher one.
        QVERIFY(laid.first().line.y1() < laid.first().line.y2());
    }

    void seriesAlongTheSlope()
    {
        kol::WoodItem battens = field(0.4);
        // Battens run parallel to the support, so here the slope changes their spacing and not
        // their length.
        battens.direction = kol::SeriesDir::Along;
        battens.slope = "45°";
        const QList<kol::SeriesMember> laid = kol::seriesMembers(battens, 0.01);
        QVERIFY(laid.size() > 2);
        // The step is measured on the slope, while the lines lie in plan: 0,4 × cos 45° = 0,2828
        // m.
        QVERIFY2(near((laid.at(1).line.y1() - laid.at(0).line.y1()) * 0.01, 0.2828),
                 qPrintable(QString::number(laid.at(1).line.y1() - laid.at(0).line.y1())));
        QVERIFY(near(laid.first().length, 9.0));
        QCOMPARE(laid.first().line.y1(), laid.first().line.y2());
        // The field is 27 m² in plan and is stretched by 1 / cos 45° = √2 to its true area.
        QVERIFY(near(kol::seriesFieldArea(battens, 0.01), 27 * std::sqrt(2.0)));
    }

    void memberGeometry_data()
    {
        QTest::addColumn<double>("label");
        QTest::addColumn<double>("drawnMetres");
        QTest::addColumn<bool>("mismatch");
        // The allowed difference grows with the length: 12 cm is too much at 3 m, while 20 cm
        // passes at 8 m.
        QTest::newRow("4 cm off 3 m") << 3.0 << 3.04 << false;
        QTest::newRow("12 cm off 3 m") << 3.0 << 3.12 << true;
        QTest::newRow("20 cm off 8 m") << 8.0 << 8.2 << false;
        // Without a written length there is nothing to compare, so no drawn length is a mismatch.
        QTest::newRow("no label") << 0.0 << 5.0 << false;
    }

    void memberGeometry()
    {
        QFETCH(double, label);
        QFETCH(double, drawnMetres);
        const kol::WoodItem m = member(QPolygonF({{0, 0}, {drawnMetres * 100, 0}}), label);
        QTEST(kol::labelMismatch(m, 0.01), "mismatch");
        // Without a scale the drawn length is unknown, so even the row that differs is not
        // reported.
        QVERIFY(!kol::labelMismatch(m, 0));
    }

    void drawnAndExported()
    {
        // The plan length is 3 + 4 = 7 m. A slope of 60% lengthens it by √(1 + 0,6²) = 1,1662, to
        // 8,1633 m.
        const auto [along, plan] =
            kol::drawnLength(member(QPolygonF({{0, 0}, {300, 0}, {300, 400}}), 0, "60%"), 0.01);
        QVERIFY2(near(along, 8.1633) && near(plan, 7), qPrintable(QString::number(along)));

        const kol::WoodItem two = member(QPolygonF({{100, 100}, {300, 100}}), 2.5);
        // The line is drawn 2 m long and labelled 2,5 m, so it grows by 25 pt at each end and its
        // middle stays at 200.
        QCOMPARE(kol::exportPoints(two, 0.01), QPolygonF({{75, 100}, {325, 100}}));
        const kol::WoodItem three = member(QPolygonF({{100, 100}, {300, 100}, {300, 200}}), 2.5);
        // A line with a bend keeps its points, although its label differs from the drawn length
        // too. Without a scale the straight one is left alone as well.
        QCOMPARE(kol::exportPoints(three, 0.01), three.points);
        QCOMPARE(kol::exportPoints(two, 0), two.points);
    }

    void quantities_data()
    {
        QTest::addColumn<kol::WoodItem>("markup");
        QTest::addColumn<double>("mpp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<double>("quantity");

        // One piece is 0,1 × 0,2 × 3 = 0,06 m³. The count of 2 multiplies both the length and the
        // volume, and the text shows one piece before the total.
        kol::WoodItem doubled = member(QPolygonF({{0, 0}, {300, 0}}));
        doubled.b = 0.1;
        doubled.h = 0.2;
        doubled.count = 2;
        doubled.countBasis = kol::CountBasis::SamePlace;
        QTest::newRow("doubled member") << doubled << 0.01
                                        << "2 × 3 m · 0,06 m³ = 6 m · 0,12 m³" << "m³" << 2 << 0.12;
        // The written 4,7 m replaces the drawn length and is not stretched by the slope. The slope
        // goes only into the drawn length in the note: 3 × 1,1547 = 3,46 m.
        kol::WoodItem labelled = member(QPolygonF({{0, 0}, {300, 0}}), 4.7, "30°");
        labelled.b = 0.08;
        labelled.h = 0.14;
        QTest::newRow("written length")
            << labelled << 0.01 << "4,7 m · 0,053 m³ (по надписа L=470; начертано 3,46 m)" << "m³"
            << 1 << 0.08 * 0.14 * 4.7;
        // Without a section the volume is 0, so the quantity is the length and the unit becomes
        // metres.
        kol::WoodItem sloped = member(QPolygonF({{0, 0}, {300, 0}}), 0, "30°");
        QTest::newRow("slope note") << sloped << 0.01 << "3,46 m · 0 m³ (наклон 30°, ×1,1547)" << "m"
                                    << 1 << 3.4641;
        kol::WoodItem rafters = field();
        rafters.h = 0.16;
        QTest::newRow("series") << rafters << 0.01 << "19 бр. · 57 m · 0,547 m³; поле 27 m²" << "m³"
                                << 19 << 0.06 * 0.16 * 57;
        // No rafters can be laid without a step, but the field's area does not depend on it and is
        // still given.
        QTest::newRow("series without step")
            << field(0) << 0.01 << "0 бр. · 0 m · 0 m³; поле 27 m²" << "m" << 0 << 0.0;
        kol::WoodItem boarding = item(kol::WoodMethod::Board, rect(0, 0, 800, 500), 0, 0.022);
        QTest::newRow("boarding") << boarding << 0.01 << "40 m² · 0,88 m³" << "m³" << 1 << 0.88;
        // The opening of 1 m² comes off the area before the volume is taken: 39 × 0,022 = 0,858
        // m³.
        kol::WoodItem cut = boarding;
        cut.openings = {rect(100, 100, 100, 100)};
        QTest::newRow("boarding with opening")
            << cut << 0.01 << "39 m² · 0,858 m³, 1 изрязан отвор" << "m³" << 1 << 0.858;
        // Without a scale there is no volume, so the unit drops from m³ to m² and the piece count
        // is 0. The member in the next row drops to metres, while its text still shows the count
        // of 2.
        QTest::newRow("boarding uncalibrated") << boarding << 0.0 << "0 m² · 0 m³" << "m²" << 0 << 0.0;
        QTest::newRow("member uncalibrated") << doubled << 0.0 << "2 × 0 m · 0 m³ = 0 m · 0 m³" << "m"
                                             << 0 << 0.0;
        const kol::WoodItem bare = member(QPolygonF({{0, 0}, {300, 0}}));
        QTest::newRow("no section") << bare << 0.01 << "3 m · 0 m³" << "m" << 1 << 3.0;
        kol::WoodItem board = bare;
        // A height without a width gives an area: 3 × 0,025 = 0,075 m². The text still describes
        // the length and a volume of 0.
        board.h = 0.025;
        QTest::newRow("height only") << board << 0.01 << "3 m · 0 m³" << "m²" << 1 << 0.075;
        // A point given twice makes a segment of no length, which must add nothing to the result
        // and not spoil it.
        const kol::WoodItem zeroSegment = member(QPolygonF({{0, 0}, {300, 0}, {300, 0}}));
        QTest::newRow("zero segment") << zeroSegment << 0.01 << "3 m · 0 m³" << "m" << 1 << 3.0;
    }

    void quantities()
    {
        QFETCH(kol::WoodItem, markup);
        QFETCH(double, mpp);
        QFETCH(double, quantity);
        // The text is made from the same result that is checked below, so the wording and the
        // numbers cannot come from different calculations.
        const kol::WoodQ q = kol::compute(markup, mpp);
        QTEST(kol::quantityText(markup, q), "text");
        QTEST(q.unit, "unit");
        QTEST(q.pieces, "pieces");
        QVERIFY2(near(q.quantity, quantity), qPrintable(QString::number(q.quantity)));
    }

    void totals()
    {
        kol::WoodBook book;
        book.sheets = {sheet("Д1")};
        // The item is taken by value, so one sample can be added many times. Its number comes from
        // the book at that moment, which keeps the numbers unique.
        const auto add = [&book](const QString &group, const QString &kind, kol::WoodItem it,
                                 const QString &level) {
            it.no = book.nextNo();
            it.group = group;
            it.kind = kind;
            it.level = level;
            book.items << it;
        };
        // One boarding is 1 m² and 0,02 m³; one beam is 1 m and 0,01 m³. The sums below are built
        // from these.
        const kol::WoodItem boards = item(kol::WoodMethod::Board, rect(0, 0, 100, 100), 0, 0.02);
        const kol::WoodItem beam = item(kol::WoodMethod::Member, QPolygonF({{0, 0}, {100, 0}}), 0.1, 0.1);
        add("roofing", "Летви 3/5", beam, "покрив");
        // Outer spaces are trimmed and this item joins the one before it. The next one differs in
        // its first letter's case and gets a row of its own.
        add("roofing", " Летви 3/5 ", beam, "покрив");
        add("roofing", "летви 3/5", beam, "покрив");
        add("roof", "Обшивка", boards, "покрив");
        add("roof", "Обшивка", boards, "таван");
        add("roof", "Дъски", boards, "покрив");
        add("roof", "Дъски", beam, "таван");
        // This group is not one of the known ones, so the item appears in no row, although its
        // kind matches one in "roof".
        add("другo", "Дъски", beam, "таван");

        const QList<kol::WoodTotal> rows = kol::woodTotals(book);
        QStringList keys;
        for (const kol::WoodTotal &t : rows)
            keys << t.group + "/" + t.kind + "/" + QString::number(t.itemCount);
        // Rows follow the order of the groups, so "roof" comes first although "roofing" was added
        // earlier. Within a group the kinds stand in the order they were first added, not by
        // alphabet.
        QCOMPARE(keys, QStringList({"roof/Обшивка/2", "roof/Дъски/2", "roofing/Летви 3/5/2",
                                    "roofing/летви 3/5/1"}));
        // Boardings only: areas by level.
        QVERIFY(rows.at(0).allBoards);
        QCOMPARE(rows.at(0).byLevel.size(), 2);
        QCOMPARE(rows.at(0).byLevel.at(0).first, QString("покрив"));
        QVERIFY(near(rows.at(0).byLevel.at(1).second, 1.0));
        QVERIFY(near(rows.at(0).area, 2.0));
        // Boardings are not counted as pieces in the totals, although compute() gives one piece
        // for each.
        QCOMPARE(rows.at(0).pieces, 0);
        // One member turns the row's levels into volumes.
        QVERIFY(!rows.at(1).allBoards);
        // The roof level holds the boarding's 0,02 m³ and the attic level the beam's 0,01 m³. The
        // row's area still comes from the boarding alone.
        QVERIFY(near(rows.at(1).byLevel.at(0).second, 0.02));
        QVERIFY(near(rows.at(1).byLevel.at(1).second, 0.01));
        QVERIFY(near(rows.at(1).area, 1.0));
        QCOMPARE(rows.at(1).pieces, 1);
        // Two beams of 1 m each. The item spelled in lower case is not included here.
        QVERIFY(near(rows.at(2).length, 2.0));
        QVERIFY(near(rows.at(2).volume, 0.02));
    }
};

// Stands inside the namespace so that the class can be named without a prefix; the moc include
// comes after the namespace is closed.
ZMO_TEST(TestWoodBook)

} // namespace woodbook

#include "tst_woodbook.moc"
