// The steel book on the small test catalogue: vocabulary and look-ups,
// quantities by method, the book check, double counting with the layers and
// pages, the schedule, and the coverage of drawn markups by page lines.
#include "domains/kol/documents.h"
#include "domains/kol/layers.h"
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/steelschedule.h"
#include "kol/steel/steelfixture.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>
#include <functional>

using BookFn = std::function<kol::SteelBook()>;
// These types travel through QtTest's data columns as metatypes. The macro has to stand outside
// any namespace, so the declarations come before steelbooktest.
Q_DECLARE_METATYPE(BookFn)
Q_DECLARE_METATYPE(kol::SteelItem)
Q_DECLARE_METATYPE(QList<kol::Segment>)

namespace steelbooktest {

// The test catalogue stands in for the built-in one before its first use.
const bool seamSet =
    kol::steel::Catalog::setBuiltInForTests(kol::steel::Catalog::parse(steelfix::testCatalogBytes()));

// The expected figures below work out to about 11.435 kg and 0.345 m² per metre of this profile,
// so 6 m weigh 68.61 kg. A change to its entry in the test catalogue moves them all.
const QString kRhs = QStringLiteral("RHS 120x60x4.4");
const QString kEmbedded = QStringLiteral("Закладни части и анкери");

// Four corners without repeating the first. The side from the first to the second corner runs
// along x, which matters for a series, whose members are spaced along that first side.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// At the default 0.02 m/pt, 50 pt are one metre, so most lengths below can be checked by halving
// the points and dividing by 25.
kol::Sheet sheet(const QString &id, double mpp = 0.02)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("plan.pdf");
    s.page = 1;
    s.drawing = QStringLiteral("План колони");
    s.mpp = mpp;
    return s;
}

// The sheet is fixed to М1, the one that book() supplies. An item put in a book without that sheet
// would have no calibration to measure by.
kol::SteelItem item(int no, kol::SteelMethod method, const QString &profile, const QPolygonF &points,
                    const QString &group = QStringLiteral("columns"))
{
    kol::SteelItem it;
    it.no = no;
    it.group = group;
    it.level = QStringLiteral("+0,00");
    it.kind = QStringLiteral("Колона");
    it.sheet = QStringLiteral("М1");
    it.method = method;
    it.profile = profile;
    it.grade = QStringLiteral("S235");
    it.points = points;
    return it;
}

// The drawn 300 pt at 0.02 are 6 m as well, so label and drawing agree on the default sheet. On a
// sheet with another scale they would not.
kol::SteelItem member6m(int no, const QString &mark = QString())
{
    kol::SteelItem it = item(no, kol::SteelMethod::Member, kRhs, QPolygonF({{0, 0}, {300, 0}}));
    it.labelLength = 6;
    it.mark = mark;
    return it;
}

// The values are given by position, so they must follow the order of SteelMark's fields: name,
// count, basis, weight of one piece in kg.
kol::SteelMark mark(const QString &name, int count, const QString &basis = QString(), double kg = 0)
{
    return kol::SteelMark{name, count, basis, kg};
}

// A book on one calibrated sheet with a described scope, so that only the
// messages of the case itself appear.
kol::SteelBook book(const QList<kol::SteelItem> &items, const QList<kol::SteelMark> &marks = {})
{
    kol::SteelBook b;
    b.sheets = {sheet(QStringLiteral("М1"))};
    // The requirement is written in the "text → без ред: reason" form that parseSteelRequirement
    // reads.
    b.scope = {{kol::ScopeKind::Set, QStringLiteral("листове М1")},
               {kol::ScopeKind::Requirement, QStringLiteral("Боя → без ред: в цената")}};
    b.items = items;
    b.marks = marks;
    return b;
}

// Whole hundredths compare exactly, which leaves out floating-point noise: 68.61 becomes 6861.
qint64 cents(double v) { return std::llround(v * 100); }

} // namespace steelbooktest

using namespace steelbooktest;

// Each test builds its own books, so the only state they share is the test catalogue, put in place
// during static initialisation before any slot runs.
class TestSteelBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this slot first and skips the tests if it fails, so a catalogue that could not
    // be set stops the run here instead of showing up as many wrong weights.
    void initTestCase() { QVERIFY(seamSet); }

    void vocabulary()
    {
        // Starts at a value that no look-up below expects, so a match that forgot to write its
        // result would show.
        kol::SteelMethod m = kol::SteelMethod::Count;
        QVERIFY(kol::findSteelMethod(QStringLiteral(" профил "), &m));
        QCOMPARE(m, kol::SteelMethod::Member);
        QVERIFY(kol::findSteelMethod(QStringLiteral("PLATE"), &m));
        QCOMPARE(m, kol::SteelMethod::Plate);
        // An unknown word leaves the output alone: it still holds Plate from the look-up before.
        QVERIFY(!kol::findSteelMethod(QStringLiteral("греда"), &m));
        QCOMPARE(m, kol::SteelMethod::Plate);
        // A value outside the enum gives an empty key.
        QCOMPARE(kol::steelMethodKey(kol::SteelMethod(9)), QString());

        QVERIFY(kol::steelGroup(QStringLiteral(" columns")));
        QCOMPARE(kol::steelGroup(QStringLiteral(" columns"))->name, QStringLiteral("Колони"));
        // A group is found by key or by name, without regard to case, and the result points into
        // the shared table, hence the comparison of addresses.
        QCOMPARE(kol::steelGroup(QStringLiteral("колони")), &kol::steelGroups().first());
        QVERIFY(!kol::steelGroup(QString()));
        QCOMPARE(kol::steelGroups().size(), 9);

        kol::SteelBook b;
        // "м2" in lower case still takes number 2, so the next free id is М3.
        b.sheets = {sheet(QStringLiteral("М1")), sheet(QStringLiteral("м2"))};
        QCOMPARE(b.nextSheetId(), QStringLiteral("М3"));
        // Sheet ids fill the lowest gap: with only М2 present the next is М1. Item numbers below
        // work differently.
        b.sheets = {sheet(QStringLiteral("М2"))};
        QCOMPARE(b.nextSheetId(), QStringLiteral("М1"));
        QCOMPARE(b.mpp(QStringLiteral("М9")), 0.0);
        QCOMPARE(b.nextNo(), 1);
        // Item numbers go on from the highest, 7 + 1 = 8, and leave the gap after 3 unfilled.
        b.items = {member6m(3), member6m(7)};
        QCOMPARE(b.nextNo(), 8);
        QCOMPARE(b.indexOf(7), 1);
        // Zero and negative numbers do not pull the next one below 1.
        b.items = {member6m(0), member6m(-2)};
        QCOMPARE(b.nextNo(), 1);

        // A mark with count 0 and a mark missing from the list both count as 1, so their items are
        // still counted once.
        b.marks = {mark(QStringLiteral("К1"), 0), mark(QStringLiteral("К2"), 4, QStringLiteral("оси"))};
        QCOMPARE(b.mark(QStringLiteral(" к1 ")), &b.marks.constFirst());
        QCOMPARE(b.markCount(QStringLiteral("К1")), 1);
        QCOMPARE(b.markCount(QStringLiteral("к2")), 4);
        QCOMPARE(b.markCount(QStringLiteral("К7")), 1);
        QVERIFY(!b.mark(QStringLiteral("  ")));

        // asWood hands over the geometry: points, openings and slope. A plate becomes a board, and
        // group and kind stay empty.
        kol::SteelItem plate = item(5, kol::SteelMethod::Plate, QStringLiteral("PL 8"), rect(0, 0, 100, 50));
        plate.openings = {rect(10, 10, 5, 5)};
        plate.slope = QStringLiteral("5%");
        const kol::WoodItem w = plate.asWood();
        QCOMPARE(w.method, kol::WoodMethod::Board);
        QCOMPARE(w.no, 5);
        QCOMPARE(w.points, plate.points);
        QCOMPARE(w.openings, plate.openings);
        QCOMPARE(w.count, 1);
        QCOMPARE(w.slope, QStringLiteral("5%"));
        QVERIFY(w.group.isEmpty() && w.kind.isEmpty());
    }

    void materialName_data()
    {
        QTest::addColumn<double>("density");
        QTest::addColumn<QString>("name");
        // Zero stands for plain steel, and a negative density is treated the same way. Neither
        // gets a name.
        QTest::newRow("zero is steel") << 0.0 << QString();
        QTest::newRow("negative") << -5.0 << QString();
        // A density close to a known one takes its name: 7850.3 is 0.3 off and 7900.4 is 0.4 off.
        QTest::newRow("near steel") << 7850.3 << QString();
        QTest::newRow("stainless") << 7900.4 << QStringLiteral("неръждаема 1.4301");
        QTest::newRow("other") << 7000.0 << QStringLiteral("7000 kg/m³");
        // Half a unit off is already too far for a name, so the number itself is shown, with
        // 2700.5 rounded up to 2701.
        QTest::newRow("exactly half off") << 2700.5 << QStringLiteral("2701 kg/m³");
    }
    void materialName()
    {
        QFETCH(double, density);
        QFETCH(QString, name);
        QCOMPARE(kol::steelMaterialName(density), name);
    }

    void requirementText()
    {
        // Both a row and a reason for having none are given. The reason wins and row 7 is not
        // written, so reading the text back gives an empty row.
        const QString text = kol::steelRequirementText({QStringLiteral("Боя"), QStringLiteral("7"),
                                                        QStringLiteral("няма")});
        QCOMPARE(text, QStringLiteral("Боя → без ред: няма"));
        const kol::SteelRequirement back = kol::parseSteelRequirement(text);
        QCOMPARE(back.text, QStringLiteral("Боя"));
        QCOMPARE(back.noRow, QStringLiteral("няма"));
        QVERIFY(back.row.isEmpty());
        QCOMPARE(kol::parseSteelRequirement(QStringLiteral(" Огнезащита → ред 12 ")).row, QStringLiteral("12"));
    }

    void quantityText_data()
    {
        QTest::addColumn<kol::SteelItem>("markup");
        QTest::addColumn<int>("markCount");
        QTest::addColumn<double>("mpp");
        QTest::addColumn<QString>("text");

        // The legs are 200 and 150 pt, 4 m and 3 m at 0.02, which makes two pieces and 7 m in
        // total.
        const kol::SteelItem drawn =
            item(1, kol::SteelMethod::Member, kRhs, QPolygonF({{0, 0}, {200, 0}, {200, 150}}));
        QTest::newRow("two pieces by formula") << drawn << 1 << 0.02
                                               << QStringLiteral("2 парч. · 7 m · 80,05 kg · 2,41 m²");
        // The labelled 6 m replaces the drawn 7 m and makes it a single piece, so the text shows
        // no piece count.
        kol::SteelItem labelled = drawn;
        labelled.labelLength = 6;
        QTest::newRow("labelled length") << labelled << 1 << 0.02
                                         << QStringLiteral("6 m · 68,61 kg · 2,07 m²");
        QTest::newRow("mark built 4 times")
            << labelled << 4 << 0.02 << QStringLiteral("6 m · 68,61 kg × 4 = 274,44 kg · 8,28 m²");
        // The field is 4 m by 2 m. A step of 1 m along the first side gives positions 0 to 4, five
        // members of 2 m each, 10 m in all.
        kol::SteelItem series = item(6, kol::SteelMethod::Series, kRhs, rect(0, 0, 200, 100));
        series.step = 1;
        QTest::newRow("series across its first side")
            << series << 1 << 0.02 << QStringLiteral("5 парч. · 10 m · 114,35 kg · 3,45 m²");
        // The outline is 2 m by 1 m. 2 m² × 0.008 m × 7850 kg/m³ is 125.6 kg, and the surface
        // counts both faces, 4 m².
        const kol::SteelItem plate = item(2, kol::SteelMethod::Plate, QStringLiteral("PL 8"), rect(0, 0, 100, 50));
        QTest::newRow("plate") << plate << 1 << 0.02 << QStringLiteral("2 m² · 125,6 kg · 4 m²");
        kol::SteelItem stainless = plate;
        stainless.density = 7900;
        QTest::newRow("plate at 7900") << stainless << 1 << 0.02 << QStringLiteral("2 m² · 126,4 kg · 4 m²");
        // 100 pt at 0.01 are 1 m on plan. The true length is 1 / cos 60° = 2 m.
        kol::SteelItem slope = drawn;
        slope.points = QPolygonF({{0, 0}, {100, 0}});
        slope.slope = QStringLiteral("60°");
        QTest::newRow("slope doubles a drawn piece") << slope << 1 << 0.01 << QStringLiteral("2 m · 22,87 kg · 0,69 m²");
        slope.slope = QStringLiteral("стръмно");
        QTest::newRow("unread slope is flat") << slope << 1 << 0.01 << QStringLiteral("1 m · 11,44 kg · 0,34 m²");
        QTest::newRow("count on a profile")
            << item(3, kol::SteelMethod::Count, kRhs, QPolygonF({{0, 0}})) << 1 << 0.02
            << QStringLiteral("— (броят иска болт, гайка, шайба или анкер („M16x60“))");
        QTest::newRow("member on a plate label")
            << item(4, kol::SteelMethod::Member, QStringLiteral("PL 10"), QPolygonF({{0, 0}, {10, 0}})) << 1
            << 0.02 << QStringLiteral("— („PL 10“ не е профил за линия)");
        // Even with a labelled length, a line on a sheet with scale 0 is an error. Bolts are
        // counted by their points, so the last row needs no scale.
        QTest::newRow("uncalibrated sheet") << labelled << 1 << 0.0
                                            << QStringLiteral("— (листът не е калибриран)");
        QTest::newRow("count needs no calibration")
            << item(5, kol::SteelMethod::Count, QStringLiteral("M16x60"), QPolygonF({{0, 0}, {5, 5}, {9, 9}, {1, 1}}))
            << 1 << 0.0 << QStringLiteral("4 бр.");
    }
    void quantityText()
    {
        QFETCH(kol::SteelItem, markup);
        QFETCH(int, markCount);
        QFETCH(double, mpp);
        QFETCH(QString, text);
        kol::SteelBook b;
        b.sheets = {sheet(QStringLiteral("М1"), mpp)};
        // Every row gets the mark Р2 while the book lists "р2", so the count is only found if
        // marks ignore case. The uncounted rows pass 1.
        markup.mark = QStringLiteral("Р2");
        b.marks = {mark(QStringLiteral("р2"), markCount, QStringLiteral("оси"))};
        const kol::SteelResult r = kol::computeSteel(b, markup);
        // Fasteners' masses are the test catalogue's own; only their count is compared.
        QString shown = kol::steelQuantityText(r);
        if (markup.profile == QStringLiteral("M16x60"))
            shown = shown.section(QStringLiteral(" · "), 0, 0);
        QCOMPARE(shown, text);
        // A failed result must carry no partial figures, or a caller that adds up masses without
        // looking at the error would count them.
        if (!r.error.isEmpty())
            QVERIFY(r.mass == 0 && r.length == 0 && r.pieceLengths.isEmpty());
    }

    // Pieces are rounded to centimetres, ties to even.
    void pieceRounding()
    {
        kol::SteelBook b;
        // 0.0625 is exact in binary, so both pieces are true ties: 2 pt are 0.125 m and go down to
        // 0.12, 6 pt are 0.375 m and go up to 0.38.
        b.sheets = {sheet(QStringLiteral("М1"), 0.0625)};
        const kol::SteelItem m = item(1, kol::SteelMethod::Member, kRhs, QPolygonF({{0, 0}, {2, 0}, {8, 0}}));
        const kol::SteelResult r = kol::computeSteel(b, m);
        QCOMPARE(r.pieceLengths, QList<double>({0.12, 0.38}));
        QCOMPARE(r.length, 0.5);
    }

    // A step far too small is refused by counting, before any member is laid,
    // and every reader of the book finishes.
    void seriesCap()
    {
        kol::SteelItem s = item(1, kol::SteelMethod::Series, kRhs, rect(0, 0, 500, 300), QStringLiteral("purlins"));
        // The first side is 10 m long, so this step asks for about 10 thousand million members.
        // Laying them before counting would not finish in any useful time.
        s.step = 1e-9;
        const kol::SteelBook b = book({s});
        const kol::SteelResult r = kol::computeSteel(b, s);
        QVERIFY2(r.error.endsWith(QStringLiteral(" елемента — над 5000 (грешна стъпка или калибрация)")),
                 qPrintable(r.error));
        // The message opens with the number of positions. It is read as a 64-bit value because it
        // does not fit in 32 bits, and it must have no digit grouping to be read at all.
        const QString positions = r.error.section(QLatin1Char(' '), 0, 0);
        QVERIFY(positions.toLongLong() > 5000);
        const kol::Issues issues = kol::check(b);
        // The check reports the same text as computeSteel, once, with the item's number, kind and
        // profile in front.
        QCOMPARE(issues.errors.filter(QStringLiteral("над 5000")),
                 QStringList{QStringLiteral("№ 1 (Колона RHS 120x60x4.4): %1.").arg(r.error)});
        QCOMPARE(kol::steelSchedule(b).rows.last().section, kol::SteelSection::Unrecognised);
        QStringList errors;
        // Written to 0,001 m the step reads back as 0, which the check refuses.
        QVERIFY(!kol::SteelDocument().validate(kol::renderSteel(b), &errors));
    }

    void checkMessages_data()
    {
        // The column holds a function and not a finished book, so each book is built when its row
        // runs.
        QTest::addColumn<BookFn>("make");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message"); // ending in "…": any message with that start
        QTest::addColumn<int>("times");

        QTest::newRow("mark without basis")
            << BookFn([] { return book({member6m(1, QStringLiteral("Р2"))}, {mark(QStringLiteral("Р2"), 3)}); })
            << true
            << QStringLiteral("Марка „Р2“ × 3 без основание — откъде е броят (осите на плана, надпис „6 "
                              "бр.“, детайлът).")
            << 1;
        // The open message "№ …" matches any error about an item, so two are expected in all for
        // the three items: the pair sharing number 5 must not be reported once for each.
        QTest::newRow("numbers 0, 5 and 5")
            << BookFn([] { return book({member6m(0), member6m(5), member6m(5)}); }) << true
            << QStringLiteral("№ …") << 2;
        // With a blank profile the name in brackets is the kind alone.
        QTest::newRow("blank label") << BookFn([] {
            kol::SteelItem it = member6m(4);
            it.profile = QStringLiteral("  ");
            return book({it});
        }) << true << QStringLiteral("№ 4 (Колона): без профил — надписът от чертежа („HEA 200“, „PL 10“, „M16x60“).")
                                     << 1;
        QTest::newRow("thin plate") << BookFn([] {
            return book({item(1, kol::SteelMethod::Plate, QStringLiteral("PL 0.5"), rect(0, 0, 10, 10))});
        }) << false << QStringLiteral("№ 1 (Колона PL 0.5): дебелина 0,5 mm — проверете.")
                                    << 1;
        // 68.61 / 64 is 1.072, hence +7.2 % in the message.
        QTest::newRow("designer mass off by 7,2 %")
            << BookFn([] { return book({member6m(1, QStringLiteral("Р2"))}, {mark(QStringLiteral("Р2"), 1, {}, 64)}); })
            << false
            << QStringLiteral("Марка „Р2“: сметнати 68,61 kg/бр, а по спецификацията на проектанта 64 kg/бр "
                              "(+7,2 %) — обясни разликата.")
            << 1;
        // Divides the book's own computed weight by the factor, so the computed weight is that
        // many times the designer's. Working from the computed value puts the 5 % limit in the
        // right place without typing a rounded weight.
        const auto designerAt = [](double factor) {
            return BookFn([factor] {
                kol::SteelBook b = book({member6m(1, QStringLiteral("Р2"))});
                b.marks = {mark(QStringLiteral("Р2"), 1, {}, b.markWeight(QStringLiteral("Р2")) / factor)};
                return b;
            });
        };
        // Exactly 5.0 % gives no message; the limit has to be passed. The -10 % row shows that it
        // works in both directions.
        QTest::newRow("exactly 5,0 %") << designerAt(1.05) << false << QStringLiteral("Марка „Р2“: сметнати…") << 0;
        QTest::newRow("5,1 %") << designerAt(1.051) << false << QStringLiteral("Марка „Р2“: сметнати…") << 1;
        QTest::newRow("-10 %") << designerAt(0.9) << false << QStringLiteral("Марка „Р2“: сметнати…") << 1;
        // Members stand at 0, 0.99, 1.98, 2.97 and 3.96 m, and one more closes the 4 m field,
        // which leaves the last two 4 cm apart.
        QTest::newRow("series field almost a multiple of the step") << BookFn([] {
            kol::SteelItem it = item(1, kol::SteelMethod::Series, kRhs, rect(0, 0, 200, 100));
            it.step = 0.99;
            return book({it});
        }) << false << QStringLiteral("№ 1 (Колона RHS 120x60x4.4): крайните два елемента са на 4 cm един от друг…")
                                                                    << 1;
        // A length of 6000 in an item means metres, so a label in millimetres copied unchanged is
        // an error.
        QTest::newRow("L in millimetres") << BookFn([] {
            kol::SteelItem it = member6m(1);
            it.labelLength = 6000;
            return book({it});
        }) << true << QStringLiteral("№ 1 (Колона RHS 120x60x4.4): L=6000 m — L е в mm от надписа (L=6000 → 6000).")
                                          << 1;
        // Openings are numbered from 1. The first lies in the corner of the 100 by 50 pt plate,
        // the second reaches to (110, 60) and passes two sides.
        QTest::newRow("opening outside")
            << BookFn([] {
                   kol::SteelItem it = item(1, kol::SteelMethod::Plate, QStringLiteral("PL 10"), rect(0, 0, 100, 50));
                   it.openings = {rect(0, 0, 10, 10), rect(90, 40, 20, 20)};
                   return book({it});
               })
            << true << QStringLiteral("№ 1 (Колона PL 10): отвор 2 излиза извън контура.") << 1;
        // Two items lie on the sheet, but the missing scale is reported once for the sheet, not
        // once for each item.
        QTest::newRow("uncalibrated once per sheet") << BookFn([] {
            kol::SteelBook b = book({member6m(1), member6m(2)});
            b.sheets.first().mpp = 0;
            return b;
        }) << true << QStringLiteral("Лист М1 не е калибриран (m/pt).")
                                                     << 1;
        QTest::newRow("no scope") << BookFn([] {
            kol::SteelBook b = book({member6m(1)});
            b.scope.clear();
            return b;
        }) << false << QStringLiteral("Обхватът не е описан…")
                                  << 1;
        // An empty message asks for no errors and no warnings at all. The other two columns are
        // not read in that case.
        QTest::newRow("empty book") << BookFn([] { return kol::SteelBook(); }) << true << QString() << 0;
    }
    void checkMessages()
    {
        QFETCH(BookFn, make);
        QFETCH(bool, error);
        QFETCH(QString, message);
        QFETCH(int, times);
        const kol::Issues issues = kol::check(make());
        if (message.isEmpty()) {
            QCOMPARE(issues.errors + issues.warnings, QStringList());
            return;
        }
        const QStringList &list = error ? issues.errors : issues.warnings;
        int found = 0;
        for (const QString &m : list) {
            // 0x2026 is the "…" that marks an open message. The part before it is compared as a
            // prefix, while other messages must match in full.
            if (message.endsWith(QChar(0x2026)) ? m.startsWith(message.chopped(1)) : m == message)
                ++found;
        }
        QVERIFY2(found == times, qPrintable((issues.errors + issues.warnings).join(QLatin1Char('\n'))));
    }

    void doubleCountingAndLayers_data()
    {
        QTest::addColumn<BookFn>("make");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("pages");

        // The captures are by value because the returned function runs after this lambda's
        // parameters are gone.
        const auto plates = [](double secondX, const QString &secondMark) {
            return BookFn([=] {
                kol::SteelItem a = item(1, kol::SteelMethod::Plate, QStringLiteral("PL 10"), rect(0, 0, 100, 50),
                                        QStringLiteral("embedded"));
                kol::SteelItem b = a;
                b.no = 2;
                // The plates are 100 pt wide, so a start at 96 overlaps by 4 pt and a start at 100
                // only shares an edge.
                b.points = rect(secondX, 0, 100, 50);
                b.mark = secondMark;
                kol::SteelItem anchors = item(3, kol::SteelMethod::Count, QStringLiteral("M16x60"),
                                              QPolygonF({{10, 10}}), QStringLiteral("embedded"));
                return book({a, b, anchors});
            });
        };
        QTest::newRow("overlap by 4 %")
            << plates(96, QString())
            << QStringList{QStringLiteral("№ 1 и № 2 („PL 10“, лист М1) се застъпват — количеството би се броило "
                                          "два пъти.")}
            << QStringList{QStringLiteral("План колони — ") + kEmbedded,
                           QStringLiteral("План колони — ") + kEmbedded + QStringLiteral(": PL 10")};
        // The overlap is the same as above, but the second plate belongs to another mark, so it is
        // no double count. It still gets a page of its own, named with the mark.
        QTest::newRow("another mark")
            << plates(96, QStringLiteral("М3")) << QStringList()
            << QStringList{QStringLiteral("План колони — ") + kEmbedded,
                           QStringLiteral("План колони — ") + kEmbedded + QStringLiteral(": PL 10"),
                           QStringLiteral("План колони — ") + kEmbedded + QStringLiteral(": PL 10 М3")};
        // Without an overlap both plates and the anchor fit on one page, although the anchor lies
        // within the first plate.
        QTest::newRow("touching") << plates(100, QString()) << QStringList()
                                  << QStringList{QStringLiteral("План колони — ") + kEmbedded};
        // Pages follow the order of the groups and not of the items: the beam comes first in the
        // book, yet the columns' page leads.
        QTest::newRow("beams before columns") << BookFn([] {
            kol::SteelItem beam = member6m(1);
            beam.group = QStringLiteral("beams");
            return book({beam, member6m(2)});
        }) << QStringList()
                                              << QStringList{QStringLiteral("План колони — Колони"),
                                                             QStringLiteral("План колони — Греди и ригели")};
        QTest::newRow("sheet without markups")
            << BookFn([] { return book({}); }) << QStringList() << QStringList{QStringLiteral("План колони")};
    }
    void doubleCountingAndLayers()
    {
        QFETCH(BookFn, make);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, pages);
        const kol::SteelBook b = make();
        // The whole list is compared, so an error of any other kind fails the row as well.
        QCOMPARE(kol::check(b).errors, errors);
        QStringList names;
        for (const kol::LayerPage &p : kol::steelPages(b))
            names << p.title;
        QCOMPARE(names, pages);
    }

    void scheduleOfMark()
    {
        // One mark of one 6 m member, built three times: 68.61 kg and 6 m each, 205.83 kg and 18 m
        // together.
        const kol::SteelBook b = book({member6m(1, QStringLiteral("К1"))}, {mark(QStringLiteral("К1"), 3, QStringLiteral("оси 1–3"))});
        const kol::SteelSchedule s = kol::steelSchedule(b);
        QList<kol::SteelScheduleRow> byMark, byProfile;
        for (const kol::SteelScheduleRow &r : s.rows) {
            if (r.section == kol::SteelSection::ByMark)
                byMark << r;
            else if (r.section == kol::SteelSection::ByProfile)
                byProfile << r;
        }
        QCOMPARE(byMark.size(), 2);
        // The item's row by mark describes one built piece. The multiplication by 3 appears only
        // in the mark's total row.
        QCOMPARE(byMark.at(0).count, 1);
        QCOMPARE(byMark.at(0).pieceLength, 6.0);
        QCOMPARE(cents(byMark.at(0).weight), 6861);
        QCOMPARE(byMark.at(0).key, QStringLiteral("S|1"));
        QCOMPARE(byMark.at(0).pages, QStringLiteral("1"));
        QCOMPARE(byMark.at(1).label, QStringLiteral("Общо К1: 68,61 kg × 3 бр."));
        QVERIFY(byMark.at(1).total);
        QCOMPARE(byMark.at(1).unit, QStringLiteral("kg/марка"));
        QCOMPARE(cents(byMark.at(1).weight), 20583);
        QCOMPARE(byMark.at(1).length, 18.0);
        QCOMPARE(byProfile.size(), 1);
        // The rows by profile already include the mark's count, so they show three pieces and 18
        // m.
        QCOMPARE(byProfile.at(0).count, 3);
        QCOMPARE(byProfile.at(0).length, 18.0);
        QCOMPARE(cents(s.weight), 20583);
        QCOMPARE(s.rows.last().label, QStringLiteral("Общо стомана"));
        // Numbers run on from 1 through all the sections without starting again.
        for (int i = 0; i < s.rows.size(); ++i)
            QCOMPARE(s.rows.at(i).number, i + 1);
    }

    void scheduleOrder()
    {
        QList<kol::SteelItem> items;
        // Chosen for the order: M10 must come after M2, which plain text sorting would reverse,
        // "m1" and "M1" must share a total, and the item without a mark goes last.
        const QStringList marks{QString(), QStringLiteral("M10"), QStringLiteral("m1"), QStringLiteral("M2"),
                                QStringLiteral("M1")};
        for (int i = 0; i < marks.size(); ++i) {
            kol::SteelItem it = member6m(i + 1, marks.at(i));
            // Only the item marked "m1" has its grade in lower case.
            it.grade = i == 2 ? QStringLiteral("s235") : QStringLiteral("S235");
            items << it;
        }
        kol::SteelItem unknown = member6m(9);
        unknown.profile = QStringLiteral("XYZ 7");
        items << unknown;
        const kol::SteelSchedule s = kol::steelSchedule(book(items));
        QStringList totals, profileGrades, gradeRows, failed;
        for (const kol::SteelScheduleRow &r : s.rows) {
            if (r.section == kol::SteelSection::ByMark && r.total)
                totals << r.mark;
            else if (r.section == kol::SteelSection::ByProfile)
                profileGrades << r.grade;
            else if (r.section == kol::SteelSection::ByGrade)
                gradeRows << r.grade;
            else if (r.section == kol::SteelSection::Unrecognised)
                failed << r.key;
        }
        QCOMPARE(totals, QStringList({QStringLiteral("m1"), QStringLiteral("M2"), QStringLiteral("M10"),
                                      QStringLiteral("без марка")}));
        // The two spellings of the grade stay two rows by profile but become one row by grade.
        QCOMPARE(profileGrades.size(), 2);
        QCOMPARE(gradeRows, QStringList{QStringLiteral("S235")});
        // A profile that is not recognised still gets a row, found by the item's number, so it
        // does not vanish from the schedule.
        QCOMPARE(failed, QStringList{QStringLiteral("S|9")});
        // The sum holds the five known members only; the unrecognised one adds no weight.
        QCOMPARE(cents(s.weight), cents(5 * kol::computeSteel(book(items), items.first()).mass));
        QCOMPARE(kol::steelSectionTitle(kol::SteelSection(8)), QString());
    }

    // Plates and bolts in their own sections, each kind of steel a row of its
    // grade, and plates of another density in a row of their own.
    void scheduleKinds()
    {
        kol::SteelItem plate = item(1, kol::SteelMethod::Plate, QStringLiteral("PL 8"), rect(0, 0, 100, 50));
        kol::SteelItem stainless = plate;
        stainless.no = 2;
        stainless.density = 7900;
        const kol::SteelItem bolts =
            item(3, kol::SteelMethod::Count, QStringLiteral("M16x60"), QPolygonF({{1, 1}, {2, 2}, {3, 3}}));
        // The items come in mixed order on purpose: the grade rows must still run profiles,
        // plates, fasteners.
        const kol::SteelSchedule s = kol::steelSchedule(book({bolts, plate, member6m(4), stainless}));
        QStringList gradeKinds;
        QList<kol::SteelScheduleRow> plates, fasteners;
        for (const kol::SteelScheduleRow &r : s.rows) {
            if (r.section == kol::SteelSection::ByGrade)
                gradeKinds << r.label;
            else if (r.section == kol::SteelSection::Plates)
                plates << r;
            else if (r.section == kol::SteelSection::Fasteners)
                fasteners << r;
        }
        QCOMPARE(gradeKinds, QStringList({QStringLiteral("Профили"), QStringLiteral("Листова стомана"),
                                          QStringLiteral("Болтове и анкери")}));
        // The two plates differ only in density. That keeps them apart here, while the grade
        // section above has a single row for plates.
        QCOMPARE(plates.size(), 2);
        QCOMPARE(plates.at(0).keys, QList<QString>{QStringLiteral("S|1")});
        QCOMPARE(plates.at(0).area, 2.0);
        // 2 m² × 0.008 m × 7900 kg/m³ is 126.4 kg.
        QCOMPARE(cents(plates.at(1).weight), 12640);
        QCOMPARE(plates.at(1).unit, QStringLiteral("kg/m²"));
        QCOMPARE(fasteners.size(), 1);
        // One count markup with three points makes one row of three bolts, and bolts add no
        // surface.
        QCOMPARE(fasteners.at(0).count, 3);
        QCOMPARE(fasteners.at(0).surface, 0.0);
        QCOMPARE(fasteners.at(0).unit, QStringLiteral("kg/бр"));
    }

    void coverage_data()
    {
        QTest::addColumn<kol::SteelItem>("markup");
        QTest::addColumn<QList<kol::Segment>>("segments");
        QTest::addColumn<double>("share");

        const auto seg = [](QPointF a, QPointF b) {
            kol::Segment s;
            s.a = a;
            s.b = b;
            return s;
        };
        const kol::SteelItem beam = item(1, kol::SteelMethod::Member, kRhs, QPolygonF({{0, 0}, {100, 0}}));
        QTest::newRow("beside a parallel line") << beam << QList<kol::Segment>{seg({0, 2}, {100, 2})} << 1.0;
        QTest::newRow("only crossing") << beam << QList<kol::Segment>{seg({50, -50}, {50, 50})} << 0.0;
        QTest::newRow("no lines") << beam << QList<kol::Segment>() << 0.0;
        // A series is judged by its field: one short line inside is enough for full coverage, and
        // the line outside does not lower it.
        QTest::newRow("series field")
            << item(2, kol::SteelMethod::Series, kRhs, rect(0, 0, 100, 100))
            << QList<kol::Segment>{seg({200, 0}, {300, 0}), seg({10, 10}, {20, 10})} << 1.0;
        // Each bolt counts separately. The first is 7 pt from the line and is covered, the second
        // is 20 pt away and is not, which gives one half.
        QTest::newRow("bolts near a line")
            << item(3, kol::SteelMethod::Count, QStringLiteral("M16x60"), QPolygonF({{0, 7}, {50, 20}}))
            << QList<kol::Segment>{seg({-10, 0}, {60, 0})} << 0.5;
    }
    void coverage()
    {
        QFETCH(kol::SteelItem, markup);
        QFETCH(QList<kol::Segment>, segments);
        QFETCH(double, share);
        QCOMPARE(kol::steelCoverage(markup, 0.02, segments), share);
    }

    void notDrawn()
    {
        // A note that already says the item is not drawn is only trimmed and keeps its own capital
        // letter. Any other note gets the phrase put in front.
        QCOMPARE(kol::steelNotDrawnNote(QStringLiteral(" Не е начертан, по детайл ")),
                 QStringLiteral("Не е начертан, по детайл"));
        QCOMPARE(kol::steelNotDrawnNote(QStringLiteral(" по детайл 3 ")), QStringLiteral("не е начертан: по детайл 3"));
        kol::SteelItem it;
        // The phrase is recognised in capitals and after leading blanks, so a note typed by hand
        // works like one made by steelNotDrawnNote.
        it.note = QStringLiteral("  НЕ Е НАЧЕРТАН: x");
        QVERIFY(kol::steelNotDrawn(it));
    }
};

ZMO_TEST(TestSteelBook)
#include "tst_steelbook.moc"
