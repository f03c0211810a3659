// The diagrams view of the orders model: the diagrams of a stored schedule
// and priced bill, and the lists and texts made of computed diagrams.
#include "domains/dg/diagrams.h"
#include "domains/kc/priced.h"
#include "fixture.h"
#include "models/diagramsview.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Position 1 worth 750 on days 1–10 and position 2 worth 1 750 on days
// 31–45 of a 45-day term: two payment months of 30 days.
QString roofPlan()
{
    // The third row is a milestone on day 45 with no workers in it, so the labour of that day
    // stays at the 3 of the roof row. Day 1 falls in the first row alone and gives 2. The keys
    // test reads both ends of the labour list from these rows.
    return lkgText(45, QStringLiteral("03.03.2025"), 7,
                   {{1, {}, QStringLiteral("Изкоп"), {}, {}, QStringLiteral("2"), QStringLiteral("10"),
                     QStringLiteral("1"), QStringLiteral("10"), {}, QStringLiteral("КСС поз. 1"), {}},
                    {1, {}, QStringLiteral("Покрив"), {}, {}, QStringLiteral("3"), QStringLiteral("15"),
                     QStringLiteral("31"), QStringLiteral("45"), QStringLiteral("1"), QStringLiteral("КСС поз. 2"), {}},
                    {1, QStringLiteral("жалон"), QStringLiteral("Край"), {}, {}, {}, {}, QStringLiteral("45"),
                     QStringLiteral("45"), QStringLiteral("2"), {}, {}}});
}

// Prices the two positions the schedule rows refer to. The total is 750 + 1 750 = 2 500, and with
// 9 percent VAT 2 725, which are the texts the keys test expects. A changed price or rate here
// changes the expected totals, shares and largest month as well.
QString roofBill()
{
    kc::Priced bill;
    bill.vatPercent = 9;
    for (const auto &[number, price] : {std::pair{"1", 750.0}, std::pair{"2", 1750.0}}) {
        kc::Position p;
        p.number = QString::fromLatin1(number);
        p.name = QStringLiteral("Позиция ") + p.number;
        p.unit = QStringLiteral("бр");
        // With a quantity of 1 the amount of a position equals its unit price, so the month values
        // can be read straight off the prices above.
        p.quantity = 1;
        p.hasQuantity = true;
        p.unitPrice = price;
        p.hasUnitPrice = true;
        p.source = kc::Source::Manual;
        bill.positions << p;
    }
    // The bill is turned into document text because the test stores it in the order like any other
    // document and lets the model read it back.
    return kc::render(bill);
}

// Ten days: a material used on days 2–4 and 7 without a quantity, one used
// from day 8 to the end, a machine group without machine-shifts and one
// with them, and two payment months of a total of 0.
dg::Diagrams computed()
{
    dg::Diagrams d;
    d.horizon = 10;
    dg::MaterialFlow sand;
    sand.name = QStringLiteral("Пясък");
    // Eleven entries for ten days: the index is the day number itself, so entry 0 stands for no
    // day and day 10 still has a place.
    sand.perDay = QList<double>(11, 0);
    for (int day : {2, 3, 4, 7})
        sand.perDay[day] = 1.5;
    // Copied for the fields not set here. The name and the daily amounts are replaced below,
    // otherwise the days of the sand would show up in the tiles.
    dg::MaterialFlow tiles = sand;
    tiles.name = QStringLiteral("Керемиди");
    tiles.perDay = QList<double>(11, 0);
    // An amount as small as 0.001 still counts as use: the view must report days 8 to 10 and close
    // the period at the horizon, where no zero day follows to end it.
    for (int day = 8; day <= 10; ++day)
        tiles.perDay[day] = 0.001;
    // Three decimals, to show the rounding to two in the view: 12.345 becomes "12,35".
    tiles.quantity = 12.345;
    tiles.hasQuantity = true;
    d.materials << sand << tiles;
    dg::GroupSeries crane;
    crane.name = QStringLiteral("Кран");
    crane.periods << qMakePair(2, 5);
    // Copied before the machine-shifts are set, so the crane keeps none and the mixer has 2.5.
    // Both carry the same name and periods; the test tells them apart by their place in the list.
    dg::GroupSeries mixer = crane;
    mixer.machineShifts = 2.5;
    d.groups << crane << mixer;
    d.months = 2;
    // Zero months make the total 0, the case in which a share cannot be worked out by division.
    // The view is expected to give "0" for both months.
    d.monthly = {0, 0};
    d.cumulative = {0, 0};
    return d;
}

} // namespace

// Checks the view map one value at a time. A row names a source and a path, and the single test
// function builds that view anew and compares the value found there.
class TestDiagramsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the source ("stored" the roof order, "computed" the
    // diagrams above, "-" an order without schedule, "?" an unknown order),
    // a path into the view and its value.
    void keys_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("path");
        // A QVariant column lets one table hold numbers, texts, lists and whole maps.
        QTest::addColumn<QVariant>("value");
        // An empty path compares the view as a whole. An unknown order gives an empty map, while a
        // known one without a schedule still says that nothing exists.
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        QTest::newRow("no schedule") << "-" << "" << QVariant(QVariantMap{{"exists", false}});
        QTest::newRow("no settings") << "stored" << "version" << QVariant(0);
        QTest::newRow("default month") << "stored" << "pay.monthDays" << QVariant(30);
        QTest::newRow("horizon") << "stored" << "days" << QVariant(45);
        // The path ends in the length of the list: one entry for each of the 45 days, with no
        // spare entry for day 0 as in the computed diagrams. Entry 0 is therefore day 1 and entry
        // 44 is day 45.
        QTest::newRow("a day per entry") << "stored" << "labour.total.#" << QVariant(45);
        QTest::newRow("first entry is day 1") << "stored" << "labour.total.0" << QVariant(2);
        QTest::newRow("last entry is day 45") << "stored" << "labour.total.44" << QVariant(3);
        QTest::newRow("start") << "stored" << "startDate" << QVariant("03.03.2025");
        QTest::newRow("total") << "stored" << "pay.total" << QVariant("2 500,00");
        QTest::newRow("vat") << "stored" << "pay.vat" << QVariant("9");
        QTest::newRow("with vat") << "stored" << "pay.withVat" << QVariant("2 725,00");
        QTest::newRow("month value") << "stored" << "pay.months.0.value" << QVariant(750.0);
        QTest::newRow("month text") << "stored" << "pay.months.1.text" << QVariant("1 750,00");
        // The share is cumulative: 750 of 2 500 is 30 percent after the first month, and 2 500 of
        // 2 500 is 100 percent after the second, not the 70 percent the second month adds.
        QTest::newRow("month share") << "stored" << "pay.months.0.pct" << QVariant("30");
        QTest::newRow("last month share") << "stored" << "pay.months.1.pct" << QVariant("100");
        // The largest single month, not the largest cumulative value, which would be 2 500.
        QTest::newRow("largest month") << "stored" << "pay.max" << QVariant(1750.0);
        QTest::newRow("cumulative text") << "stored" << "pay.months.1.cumText" << QVariant("2 500,00");
        // Neighbouring days are joined into pairs of first and last day. Days 2, 3, 4 and 7 give
        // 2–4 and 7–7, so a lone day is a pair with equal ends.
        QTest::newRow("split use") << "computed" << "materials.0.use"
                                   << QVariant(QVariantList{QVariantList{2, 4}, QVariantList{7, 7}});
        QTest::newRow("use to the end") << "computed" << "materials.1.use" << QVariant(QVariantList{QVariantList{8, 10}});
        QTest::newRow("no quantity") << "computed" << "materials.0.qty" << QVariant("—");
        QTest::newRow("quantity") << "computed" << "materials.1.qty" << QVariant("12,35");
        // Missing machine-shifts give an empty text, unlike a missing material quantity, which
        // gives a dash.
        QTest::newRow("no machine shifts") << "computed" << "machines.0.msm" << QVariant("");
        QTest::newRow("machine shifts") << "computed" << "machines.1.msm" << QVariant("2,5");
        QTest::newRow("hire periods") << "computed" << "machines.0.periods" << QVariant(QVariantList{QVariantList{2, 5}});
        QTest::newRow("no total, first") << "computed" << "pay.months.0.pct" << QVariant("0");
        QTest::newRow("no total, second") << "computed" << "pay.months.1.pct" << QVariant("0");
        QTest::newRow("no start") << "computed" << "startDate" << QVariant("");
    }

    void keys()
    {
        QFETCH(QString, source);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        QVariantMap view;
        // The computed diagrams go straight to the map builder, without an order or a store. The
        // invalid date is what the row expecting an empty start relies on.
        if (source == u"computed") {
            view = diagramsViewMap(computed(), 0, QDate());
        } else {
            ModelFixture f;
            // An id that no order has; it stays in use for the "?" rows, since those create no
            // order.
            QString id = QStringLiteral("нищо");
            if (source != u"?")
                id = f.newOrder(QStringLiteral("Покрив"));
            if (source == u"stored") {
                QVERIFY(f.write(id, QStringLiteral("lkg"), roofPlan()));
                QVERIFY(f.write(id, QStringLiteral("ksc"), roofBill()));
            }
            view = f.model->diagrams(id);
        }
        // Pins the number of keys at three levels, so a key added to or dropped from the view must
        // be entered here too. The rows whose view does not exist skip this, as they have no such
        // parts.
        if (view.value(QStringLiteral("exists")).toBool()) {
            QCOMPARE(view.size(), 10);
            QCOMPARE(view.value(QStringLiteral("labour")).toMap().size(), 6);
            QCOMPARE(view.value(QStringLiteral("pay")).toMap().size(), 8);
        }
        const QVariant actual = valueAt(view, path);
        // The message carries both values, because the path alone would not tell what the view
        // held.
        QVERIFY2(sameValue(actual, value), shown(actual) + " != " + shown(value));
    }
};

// The moc include below is needed because the class with Q_OBJECT is defined in a .cpp and not in
// a header.
ZMO_TEST(TestDiagramsView)
#include "tst_diagramsview.moc"
