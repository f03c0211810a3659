/*
 * Checks the plain-text report that reportText makes from a Diagrams. The golden test goes the
 * whole way, from a fixed plan, book and bill through compute to the text. The other tests take
 * the result for an empty plan and fill in fields by hand, so that they test formatting, rounding
 * and list limits without depending on the calculations.
 */
#include "dgtest.h"
#include "domains/dg/diagrams.h"
#include "domains/kc/priced.h"
#include "support/testmain.h"

#include <QTest>

using namespace dg;
using dgtest::activity;

namespace {

// A small schedule of two stages with analyses for two positions and a
// priced bill for three, planned in a five-day regime from Monday 02.03.2026.
lkg::Plan fixedPlan()
{
    // Rows 0 and 3 are the stage headings, so the indices below skip them. The first two
    // activities overlap on days 8 to 12, where 4 and 6 workers make 10.
    QList<lkg::Row> rows{dgtest::branch(QStringLiteral("Груб строеж"), 1, 26), activity(1, 12, 4), activity(8, 26, 6),
                         dgtest::branch(QStringLiteral("Довършителни работи"), 27, 40), activity(27, 40, 3),
                         activity(30, 33, 2, QStringLiteral("Общ работник[2]; Лек автомобил"))};
    rows[1].kssPosition = QStringLiteral("1");
    rows[1].quantity = 120;
    rows[1].hasQuantity = true;
    rows[2].kssPosition = QStringLiteral("2");
    rows[2].quantity = 45;
    rows[2].hasQuantity = true;
    // Position "2" has no analysis in fixedBook, so its crews, machine and materials must come
    // from these cells.
    rows[2].resources = QStringLiteral("Кофражист[2]; Бетонджия[2]; Арматурист[2]; Автокран");
    rows[2].materials = QStringLiteral("Бетон C25/30; Арматурна стомана");
    rows[4].kssPosition = QStringLiteral("3");
    rows[4].quantity = 300;
    rows[4].hasQuantity = true;
    rows[4].resources = QStringLiteral("Мазач[3]");
    rows[4].materials = QStringLiteral("Шпакловъчна смес");
    // Neither the book nor the bill knows this number, so the report also has a position without a
    // price.
    rows[5].kssPosition = QStringLiteral("4");
    lkg::Plan p = dgtest::plan(40, rows);
    p.startDate = QDate(2026, 3, 2);
    p.workDays = 5;
    return p;
}

an::Book fixedBook()
{
    using dgtest::line;
    an::Book book;
    book.params.hourlyRate = 12;
    // The resources give units and prices to the analysis lines that bear the same name. Sand for
    // position "1" comes to 120 × 0.12 = 14.4 м3.
    book.resources << an::Resource{an::Kind::Materials, QString(), QStringLiteral("Пясък"), QStringLiteral("м3"), 30}
                   << an::Resource{an::Kind::Machinery, QString(), QStringLiteral("Багер JCB"), QStringLiteral("мсм"), 180};
    book.analyses << dgtest::analysis(QStringLiteral("1"),
                                      {line(an::Kind::Labour, QStringLiteral("Общ работник"), 0.8),
                                       line(an::Kind::Labour, QStringLiteral("Технически ръководител"), 0.1),
                                       line(an::Kind::Materials, QStringLiteral("Пясък"), 0.12),
                                       line(an::Kind::Machinery, QStringLiteral("Багер JCB"), 0.03),
                                       line(an::Kind::Machinery, QStringLiteral("Самосвал"), 0.02, 1.5)});
    // Position "3" is in the analyses but not in the bill, so the payments have to draw on both
    // sources.
    book.analyses << dgtest::analysis(QStringLiteral("3"), {line(an::Kind::Labour, QStringLiteral("Мазач"), 0.25),
                                                             line(an::Kind::Materials, QStringLiteral("Шпакловъчна смес"), 1.2)});
    return book;
}

kc::Priced fixedBill()
{
    kc::Priced bill;
    const auto add = [&bill](const char *number, double quantity, double price) {
        kc::Position p;
        p.number = QString::fromUtf8(number);
        p.quantity = quantity;
        p.hasQuantity = true;
        p.unitPrice = price;
        p.hasUnitPrice = true;
        bill.positions << p;
    };
    // Worth 1020, and the next one 9693. Position "1" also has an analysis, so it has a possible
    // price in both sources.
    add("1", 120, 8.5);
    add("2", 45, 215.4);
    return bill;
}

// A valid result with a horizon of one day. It carries the notes of an empty plan, so tests that
// compare the end of the report clear them first.
Diagrams empty()
{
    return compute(lkg::Plan(), nullptr, nullptr, Meta());
}

} // namespace

class TestDgReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goldenReport()
    {
        Meta meta;
        // The first group joins two names under one heading; the "—" group keeps the car out of
        // the machinery list.
        meta.groups = {{QStringLiteral("Багер"), {QStringLiteral("Багер JCB"), QStringLiteral("Багер")}},
                       {QStringLiteral("—"), {QStringLiteral("Лек автомобил")}}};
        // Sets the delivery alone: the empty supplier and -1 leave those two to the built-in
        // choice.
        meta.materials = {{QStringLiteral("Арматурна стомана"), QString(), -1, Delivery::Once}};
        const an::Book book = fixedBook();
        const kc::Priced bill = fixedBill();
        const QString text = reportText(compute(fixedPlan(), &book, &bill, meta));
        QCOMPARE(text, dgtest::golden("report.txt", text));
    }

    void nothing()
    {
        Diagrams d = empty();
        // Without notes the notes section disappears, heading included. The payments section is
        // missing too, since there is no basis for it, while the machinery and materials headings
        // stay even when empty.
        d.notes.clear();
        QCOMPARE(reportText(d),
                 QStringLiteral("Хоризонт: 1 ден · R_макс 0 · R_ср 0 · К1 0 · К2 0\n\n"
                                "Работна ръка по специалности (макс. едновременно):\n\n"
                                "Механизация (група: макс. брой · машинодни по графика · мсм по анализите · "
                                "наименования):\n- няма\n\n"
                                "Материали (0): материал · к-во · доставчик · срок за поръчка · доставки:\n"));
    }

    void figures()
    {
        Diagrams d = empty();
        d.notes.clear();
        // Figures are rounded to two decimals with a decimal comma, and trailing zeros are
        // dropped: 3.456 prints as 3,46 and 0.5 as 0,5.
        d.stats.averageWorkers = 3.456;
        d.stats.k1 = 0.5;
        QVERIFY(reportText(d).startsWith(QStringLiteral("Хоризонт: 1 ден · R_макс 0 · R_ср 3,46 · К1 0,5 · К2 0\n")));
    }

    void groupsAndMaterials()
    {
        Diagrams d = empty();
        d.notes.clear();
        GroupSeries own;
        own.name = QStringLiteral("Кран");
        own.names = {QStringLiteral("Кран")};
        own.peak = 1;
        own.machineDays = 9;
        // Makes nine periods: 1–1, 4–5, 7–8 and so on up to 25–26. A one-day period prints as a
        // single number, and the line ends after the eighth, 22–23.
        for (int i = 0; i < 9; ++i)
            own.periods << qMakePair(i * 3 + 1, i == 0 ? 1 : i * 3 + 2);
        GroupSeries joined;
        joined.name = QStringLiteral("Багер");
        // The names follow an arrow because they differ from the group's name. The crane above has
        // itself as its single name and gets no arrow.
        joined.names = {QStringLiteral("Багер"), QStringLiteral("Багер JCB")};
        joined.machineShifts = 2.346;
        d.groups = {own, joined};
        MaterialFlow m;
        m.name = QStringLiteral("Пясък");
        m.unit = QStringLiteral("м3");
        m.quantity = 12.3456;
        m.hasQuantity = true;
        m.supplier = QStringLiteral("Кариера");
        m.leadDays = 5;
        m.delivery = Delivery::Daily;
        // Eleven days, one more than the line shows; the eleventh becomes an ellipsis.
        for (int day = 1; day <= 11; ++day)
            m.deliveries << day;
        MaterialFlow other = m;
        // The copy keeps the old figure in quantity, so the dash in the report shows that the flag
        // decides and not the number.
        other.hasQuantity = false;
        other.deliveries = {4};
        d.materials = {m};
        for (int i = 0; i < 60; ++i)
            d.materials << other;
        const QString text = reportText(d);
        QVERIFY2(text.contains(QStringLiteral("- Кран: 1 бр. · 9 машинодни · 0 мсм · дни 1, 4–5, 7–8, 10–11, 13–14, "
                                              "16–17, 19–20, 22–23\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("- Багер: 0 бр. · 0 машинодни · 2,35 мсм · дни  ← Багер; Багер JCB\n")));
        QVERIFY(text.contains(QStringLiteral("Материали (61): материал · к-во · доставчик · срок за поръчка · доставки:\n"
                                             "- Пясък · 12,35 м3 · Кариера · 5 дни · в деня на влагането: "
                                             "1, 2, 3, 4, 5, 6, 7, 8, 9, 10…\n"
                                             "- Пясък · — · Кариера · 5 дни · в деня на влагането: 4\n")));
        // Of the 61 materials 60 are printed: the one with a quantity and 59 of these. The last is
        // just counted in the closing line.
        QCOMPARE(text.count(QStringLiteral("- Пясък · — ·")), 59);
        QVERIFY(text.endsWith(QStringLiteral("… и още 1\n")));
    }

    void payments_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("line");
        // 1234.56 of 10000 is 12.3456 %, printed with one decimal.
        QTest::newRow("share") << 10000.0 << "- Месец 1: 1 234,56 € · натрупано 1 234,56 € (12,3 %)\n";
        // A zero total must give a share of 0 % and not a division by zero.
        QTest::newRow("no total") << 0.0 << "- Месец 1: 1 234,56 € · натрупано 1 234,56 € (0 %)\n";
    }
    void payments()
    {
        QFETCH(double, total);
        QFETCH(QString, line);
        Diagrams d = empty();
        // A basis is what makes the payments section appear; the amounts alone would not do.
        d.paymentsBasis = QStringLiteral("анализите");
        d.monthly = {1234.56};
        d.cumulative = {1234.56};
        d.total = total;
        const QString text = reportText(d);
        QVERIFY2(text.contains(QStringLiteral("\nПлащания по анализите (месец = 30 дни), общо %1 € без ДДС:\n")
                                   .arg(kc::money(total)) + line),
                 qPrintable(text));
        // The notes are kept in this test to check that they close the report, after the payments.
        QVERIFY(text.endsWith(QStringLiteral("\nБЕЛЕЖКИ:\n- ") + d.notes.join(QStringLiteral("\n- ")) + QLatin1Char('\n')));
    }
};

ZMO_TEST(TestDgReport)
#include "tst_report.moc"
