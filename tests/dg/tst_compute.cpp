/*
 * Checks how dg::compute and dg::crews turn a plan, an optional analysis book, an optional priced
 * bill and the Meta settings into crews, machines per day, material flows and payments. The
 * helpers build tiny books and bill positions, and flatten result lists into strings that keep
 * both order and counts. A row finds its analysis or price through kssPosition, so that number
 * must match the one in the book or bill. A null book or bill stands for a missing source. Qt Test
 * calls a slot ending in _data first and then repeats its namesake for each row of data.
 */
#include "dgtest.h"
#include "domains/an/money.h"
#include "domains/an/pricing.h"
#include "domains/dg/diagrams.h"
#include "domains/kc/priced.h"
#include "support/testmain.h"

#include <QTest>

using namespace dg;
using dgtest::activity;

namespace {

// "Мазач=0,6; Общ работник=0,2" as labour lines of the analysis "1".
an::Book labourBook(const QString &lines)
{
    an::Book book;
    QList<an::Line> labour;
    // Skipping empty parts lets an empty text give an analysis "1" with no labour lines at all,
    // instead of one nameless line.
    for (const QString &part : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        double norm = -1; // a weight that reads as none when the table is wrong
        (void)an::parseNumber(part.section(QLatin1Char('='), 1), &norm);
        labour << dgtest::line(an::Kind::Labour, part.section(QLatin1Char('='), 0, 0).trimmed(), norm);
    }
    book.analyses << dgtest::analysis(QStringLiteral("1"), labour);
    return book;
}

// The list order is kept, so a comparison with this text checks which trade comes first as well as
// the numbers.
QString crewsText(const QList<Crew> &crews)
{
    QStringList parts;
    for (const Crew &c : crews)
        parts << QStringLiteral("%1:%2").arg(c.trade).arg(c.count);
    return parts.join(QStringLiteral(", "));
}

QString perDayText(const QList<int> &perDay)
{
    QStringList parts;
    // Days count from 1, so index 0 of a per-day list is a spare slot and is left out of the text.
    for (int d = 1; d < perDay.size(); ++d)
        parts << QString::number(perDay.at(d));
    return parts.join(QLatin1Char(' '));
}

// One machinery line "Багер" with the norm over the row's quantity 1.
an::Book machineBook(double norm)
{
    an::Book book;
    book.analyses << dgtest::analysis(QStringLiteral("1"), {dgtest::line(an::Kind::Machinery, QStringLiteral("Багер"), norm)});
    return book;
}

// Sets both presence flags, so the position is worth quantity times price. A test that needs a
// position without a quantity has to clear hasQuantity afterwards.
kc::Position pricedPosition(const QString &number, double quantity, double unitPrice)
{
    kc::Position p;
    p.number = number;
    p.quantity = quantity;
    p.hasQuantity = true;
    p.unitPrice = unitPrice;
    p.hasUnitPrice = true;
    return p;
}

} // namespace

class TestDgCompute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crews_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<QString>("resources");
        QTest::addColumn<QString>("specialists");
        QTest::addColumn<bool>("framework");
        QTest::addColumn<QString>("labour"); // lines of an analysis; empty: none
        QTest::addColumn<QString>("expected");
        // The cell's counts 3 and 2 already make up the 5 workers, so they are taken unchanged.
        QTest::newRow("counts add up") << 5 << "Зидар[3]; Общ работник[2]" << "" << false << "" << "Зидар:3, Общ работник:2";
        // Here the counts serve as weights: 6 workers split 3:2 give 3.6 and 2.4, which round to 4
        // and 2.
        QTest::newRow("counts split") << 6 << "Зидар[3]; Общ работник[2]" << "" << false << "" << "Зидар:4, Общ работник:2";
        QTest::newRow("fewer workers than trades") << 1 << "Зидар; Мазач; Бояджия" << "" << false << "" << "Зидар:1";
        // Neither the machine nor the technical manager is a trade to staff, so all 4 workers fall
        // to the general worker.
        QTest::newRow("machines and staff") << 4 << "Багер; Технически ръководител" << "" << false << ""
                                            << "Общ работник:4";
        // The specialist takes one of the 2 workers and heads the list; the trade of the resources
        // cell gets the one left. In the next case the framework flag makes the specialists cell
        // count for nothing.
        QTest::newRow("specialists first") << 2 << "Зидар" << "Арматурист" << false << "" << "Арматурист:1, Зидар:1";
        QTest::newRow("framework without specialists") << 2 << "Зидар" << "Арматурист" << true << "" << "Зидар:2";
        // The analysis wins over the cell, which names another trade. Weights 0.6 and 0.2 share 5
        // workers as 3.75 and 1.25, rounded to 4 and 1.
        QTest::newRow("analysis") << 5 << "Зидар[5]" << "" << false << "Мазач=0,6; Общ работник=0,2"
                                  << "Мазач:4, Общ работник:1";
        // Two workers cannot cover three trades, so both go to the trade with the largest norm
        // instead of being spread.
        QTest::newRow("analysis, fewer workers") << 2 << "" << "" << false << "Мазач=4; Зидар=0,1; Общ работник=0,1"
                                                 << "Мазач:2";
        // By weight alone the split would be about 2.97 and 0.03, that is 3 and 0. As there are
        // enough workers for both trades, the small one still gets 1 and the large one gives it
        // up.
        QTest::newRow("at least one each") << 3 << "" << "" << false << "Мазач=10; Общ работник=0,1"
                                           << "Мазач:2, Общ работник:1";
    }
    void crews()
    {
        QFETCH(int, workers);
        QFETCH(QString, resources);
        QFETCH(QString, specialists);
        QFETCH(bool, framework);
        QFETCH(QString, labour);
        QFETCH(QString, expected);
        lkg::Row row = activity(1, 5, workers, resources);
        row.specialists = specialists;
        row.framework = framework;
        row.kssPosition = QStringLiteral("1");
        const an::Book book = labourBook(labour);
        // A null book makes crews read the resources and specialists cells. An empty labour text
        // has to pass null here, because the book built from it still holds an analysis "1".
        QCOMPARE(crewsText(dg::crews(row, labour.isEmpty() ? nullptr : &book)), expected);
        // With itr set the row yields no crew whatever its workers, cells or analysis say. The
        // book is passed in all cases here, even when its analysis has no labour.
        row.itr = true;
        QVERIFY(dg::crews(row, &book).isEmpty());
    }

    void machinesPerDay_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("norm"); // below 0: no analysis, the resources cell
        QTest::addColumn<bool>("wholeTerm");
        QTest::addColumn<QString>("expected");
        // 3.2 shifts become four machine-days, spread so that the idle day falls in the middle of
        // the five.
        QTest::newRow("3.2 over 5") << 5 << 3.2 << false << "1 1 0 1 1";
        // More shifts than days stack up: 7 over 3 days is two a day, with the one left over put
        // on the middle day.
        QTest::newRow("7 over 3") << 3 << 7.0 << false << "2 3 2";
        // An analysis line with a zero norm still shows one machine, on the middle day, so that it
        // does not vanish from the diagram.
        QTest::newRow("no shifts") << 5 << 0.0 << false << "0 0 1 0 0";
        // Without an analysis the count in the cell's brackets stands on all days of the activity.
        QTest::newRow("cell, every day") << 3 << -1.0 << false << "2 2 2";
        // A row for the whole term shows its machines on days 1, 8 and 15, seven days apart,
        // instead of on all 20.
        QTest::newRow("whole term") << 20 << -1.0 << true
                                    << "2 0 0 0 0 0 0 2 0 0 0 0 0 0 2 0 0 0 0 0";
    }
    void machinesPerDay()
    {
        QFETCH(int, days);
        QFETCH(double, norm);
        QFETCH(bool, wholeTerm);
        QFETCH(QString, expected);
        lkg::Row row = activity(1, days, 0, QStringLiteral("Багер[2]"));
        row.wholeTerm = wholeTerm;
        row.kssPosition = QStringLiteral("1");
        // A quantity of 1 makes the machine shifts equal to the norm, so the data rows can state
        // shifts directly.
        row.quantity = 1;
        row.hasQuantity = true;
        const an::Book book = machineBook(norm);
        const Diagrams d = compute(dgtest::plan(days, {row}), norm >= 0 ? &book : nullptr, nullptr, Meta());
        QCOMPARE(d.groups.size(), 1);
        QCOMPARE(perDayText(d.groups.first().perDay), expected);
        // The norm -1 only marks the cases without a book, where no shifts are known and the sum
        // stays 0.
        QCOMPARE(d.groups.first().machineShifts, std::max(norm, 0.0));
    }

    // Monday to Friday of one week in a five-day regime: the week-end closes
    // no period, the next working day without machines does.
    void periodOverWeekEnd()
    {
        lkg::Plan p = dgtest::plan(14, {activity(1, 5, 0, QStringLiteral("Багер")), activity(12, 12, 0, QStringLiteral("Багер"))});
        p.startDate = QDate(2026, 3, 2);
        p.workDays = 5;
        const Diagrams d = compute(p, nullptr, nullptr, Meta());
        // Day 1 is a Monday, so days 6 and 7 are free and extend the first period to 7. Working
        // days 8 to 11 have no machine and close it. Day 12 is a Friday, and its period runs on
        // through the week-end to 14. The free days add nothing to machineDays: 5 + 1 = 6.
        QCOMPARE(d.groups.first().periods, (QList<QPair<int, int>>{{1, 7}, {12, 14}}));
        QCOMPARE(d.groups.first().machineDays, 6);
        QCOMPARE(d.groups.first().peak, 1);
    }

    void groups()
    {
        Meta meta;
        // The "—" group takes its machines out of the diagrams. The lower-case name and the
        // doubled space check that names are matched regardless of case and spacing.
        meta.groups = {{QStringLiteral("—"), {QStringLiteral("багер")}},
                       {QStringLiteral("Кранове"), {QStringLiteral("Кран  25 т"), QStringLiteral("Кран 50 т")}}};
        const lkg::Plan p =
            dgtest::plan(4, {activity(1, 2, 0, QStringLiteral("Багер; Кран 25 т")), activity(3, 4, 0, QStringLiteral("Самосвал[3]"))});
        const Diagrams d = compute(p, nullptr, nullptr, meta);
        // The hidden excavator leaves two groups: the configured one, then the tipper under its
        // own name because no group lists it.
        QCOMPARE(d.groups.size(), 2);
        QCOMPARE(d.groups.at(0).name, QStringLiteral("Кранове"));
        // The group lists just the names found in the plan, in the plan's spelling. The 50 t crane
        // goes to missingNames and into a note.
        QCOMPARE(d.groups.at(0).names, QStringList{QStringLiteral("Кран 25 т")});
        QCOMPARE(d.groups.at(1).name, QStringLiteral("Самосвал"));
        QCOMPARE(perDayText(d.groups.at(1).perDay), QStringLiteral("0 0 3 3"));
        QCOMPARE(d.missingNames, QStringList{QStringLiteral("Кран 50 т")});
        QCOMPARE(d.notes.last(), QStringLiteral("В групите машини има наименования, които ги няма в графика: Кран 50 т."));
    }

    void suppliers_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("delivery");
        QTest::newRow("concrete") << "Бетон C25/30" << "Бетонов възел" << 2 << int(Delivery::Daily);
        // The name contains the word for concrete, yet kerbs are ready-made goods with a weekly
        // delivery, not a daily mix. The asphalt case below guards the same overlap, since its
        // name also ends in that word.
        QTest::newRow("precast") << "Бордюри бетонови" << "Търговска мрежа за строителни материали" << 5
                                 << int(Delivery::Weekly);
        QTest::newRow("asphalt") << "Плътен асфалтобетон" << "Асфалтова база" << 2 << int(Delivery::Daily);
        QTest::newRow("aggregates") << "Пясък 0-4 мм" << "Кариера / инертни материали / водоснабдяване" << 5
                                    << int(Delivery::Weekly);
        QTest::newRow("pipes") << "Тръби PE-HD ф110" << "Производител / дистрибутор на ВиК изделия" << 10
                               << int(Delivery::Weekly);
        // Same supplier as the pipes but 21 days of lead instead of 10, so the supplier alone does
        // not settle the lead time.
        QTest::newRow("manholes") << "Шахта ф1000" << "Производител / дистрибутор на ВиК изделия" << 21
                                  << int(Delivery::Weekly);
        QTest::newRow("cable") << "Кабел СВТ 3х2,5" << "Дистрибутор на електроматериали" << 10 << int(Delivery::Weekly);
    }
    void suppliers()
    {
        QFETCH(QString, material);
        QFETCH(QString, supplier);
        QFETCH(int, lead);
        QFETCH(int, delivery);
        lkg::Row row = activity(1, 3);
        row.materials = material;
        const Diagrams d = compute(dgtest::plan(3, {row}), nullptr, nullptr, Meta());
        QCOMPARE(d.materials.size(), 1);
        QCOMPARE(d.materials.first().supplier, supplier);
        QCOMPARE(d.materials.first().leadDays, lead);
        QCOMPARE(int(d.materials.first().delivery), delivery);

        // A setting, found by the name key, wins over every choice.
        Meta meta;
        // Upper case and trailing spaces must not hide the setting. A lead of 0 is a real value
        // and has to replace the default, unlike -1, which stands for unset.
        meta.materials = {{material.toUpper() + QStringLiteral("  "), QStringLiteral("Склад"), 0, Delivery::Once}};
        const MaterialFlow f = compute(dgtest::plan(3, {row}), nullptr, nullptr, meta).materials.first();
        QCOMPARE(f.supplier, QStringLiteral("Склад"));
        QCOMPARE(f.leadDays, 0);
        QCOMPARE(f.deliveries, QList<int>{1});
    }

    void deliveries()
    {
        QList<lkg::Row> rows{activity(3, 4), activity(10, 11), activity(20, 20)};
        // The trailing separator must not produce a second, nameless material.
        for (lkg::Row &r : rows)
            r.materials = QStringLiteral("Тухли; ");
        const Diagrams d = compute(dgtest::plan(20, rows), nullptr, nullptr, Meta());
        QCOMPARE(d.materials.size(), 1);
        const MaterialFlow &f = d.materials.first();
        // Deliveries come two days ahead of use: 3, 10 and 20 give 1, 8 and 18. Day 4 is served by
        // the delivery for day 3, and day 11 by the one for day 10.
        QCOMPARE(f.deliveries, (QList<int>{1, 8, 18}));
        QCOMPARE(f.firstDay, 3);
        QCOMPARE(f.lastDay, 20);
        QVERIFY(!f.hasQuantity);
        QCOMPARE(f.quantity, 0.0);
    }

    // Quantities come from the analysis norms, with the unit of the book's resource.
    void materialQuantities()
    {
        an::Book book;
        book.resources << an::Resource{an::Kind::Materials, QString(), QStringLiteral("Бетон C20/25"), QStringLiteral("м3"), 0};
        book.analyses << dgtest::analysis(QStringLiteral("4"), {dgtest::line(an::Kind::Materials, QStringLiteral("Бетон C20/25"), 1.02)});
        lkg::Row row = activity(1, 4);
        row.kssPosition = QStringLiteral("4");
        row.quantity = 10;
        row.hasQuantity = true;
        // The same row twice must merge into one flow: 2 × 10 × 1.02 = 20.4, and over 4 days 5.1 a
        // day. The position is still listed once.
        const Diagrams d = compute(dgtest::plan(4, {row, row}), &book, nullptr, Meta());
        QCOMPARE(d.materials.size(), 1);
        const MaterialFlow &f = d.materials.first();
        QCOMPARE(f.unit, QStringLiteral("м3"));
        QVERIFY(qFuzzyCompare(f.quantity, 20.4));
        QVERIFY(qFuzzyCompare(f.perDay.at(2), 5.1));
        QCOMPARE(f.positions, QStringList{QStringLiteral("4")});
        // Concrete is delivered on the days it is used, with no days in advance.
        QCOMPARE(f.deliveries, (QList<int>{1, 2, 3, 4}));
    }

    void paymentStages()
    {
        kc::Priced priced;
        priced.vatPercent = 9;
        priced.positions << pricedPosition(QStringLiteral("1"), 1, 100) << pricedPosition(QStringLiteral("2"), 2, 10);
        priced.positions << pricedPosition(QStringLiteral("3"), 1, 5);
        priced.positions.last().hasQuantity = false; // priced, worth 0
        QList<lkg::Row> rows{dgtest::branch(QStringLiteral("Етап 1"), 1, 21), activity(1, 21), activity(0, 0),
                             activity(2, 2), activity(5, 5)};
        rows[1].kssPosition = QStringLiteral("1");
        rows[2].kssPosition = QStringLiteral("2"); // not scheduled: paid on day 1
        // Level 1 takes the row out of the branch before it, so its 20 lands in the general stage
        // and not in the first one.
        rows[2].level = 1;
        rows[3].kssPosition = QStringLiteral("3");
        // No bill position has this number, so it is reported as unpriced. Position "3" is not,
        // because it has a price even though it is worth 0.
        rows[4].kssPosition = QStringLiteral("9");
        Meta meta;
        meta.monthDays = 7;
        const Diagrams d = compute(dgtest::plan(21, rows), nullptr, &priced, meta);
        QCOMPARE(d.months, 3);
        QCOMPARE(d.stages.size(), 2);
        QCOMPARE(d.stages.at(0).name, QStringLiteral("Етап 1"));
        // 100 over 21 days in months of 7 is 33.33 a month; the last month takes the rounding
        // rest, 33.34, so the stage still adds up to 100.
        QCOMPARE(d.stages.at(0).perMonth, (QList<double>{33.33, 33.33, 33.34}));
        QCOMPARE(d.stages.at(1).name, QStringLiteral("СМР"));
        QCOMPARE(d.stages.at(1).perMonth, (QList<double>{20, 0, 0}));
        QCOMPARE(d.monthly, (QList<double>{53.33, 33.33, 33.34}));
        QCOMPARE(d.cumulative, (QList<double>{53.33, 86.66, 120}));
        // 100 + 20 without VAT. The rate is passed on for display and is not added to the total.
        QCOMPARE(d.total, 120.0);
        QCOMPARE(d.vatPercent, 9.0);
        QCOMPARE(d.paymentsBasis, QStringLiteral("остойностената КСС"));
        QCOMPARE(d.unpriced, QStringList{QStringLiteral("9")});
        QVERIFY(d.notes.contains(QStringLiteral("Без цена (не влизат в плащанията): 9.")));
    }

    void paymentSources_data()
    {
        QTest::addColumn<QString>("payments");
        QTest::addColumn<bool>("withPriced");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("note");
        const QString noPrices = QStringLiteral("Няма цени (остойностена КСС или анализи) — графикът на плащанията не се строи.");
        // Position "1" is priced in the bill alone and "2" in the analyses alone, so the basis and
        // the note show which sources were used. A choice of "ksc" without a bill does not fall
        // back to the analyses.
        QTest::newRow("auto, both") << "auto" << true << "остойностената КСС и анализите" << "";
        QTest::newRow("auto, analyses") << "auto" << false << "анализите" << "Без цена (не влизат в плащанията): 1.";
        QTest::newRow("ksa") << "ksa" << true << "анализите" << "Без цена (не влизат в плащанията): 1.";
        QTest::newRow("ksc without a bill") << "ksc" << false << "" << noPrices;
        QTest::newRow("none") << "none" << true << "" << "Графикът на плащанията е изключен.";
    }
    void paymentSources()
    {
        QFETCH(QString, payments);
        QFETCH(bool, withPriced);
        QFETCH(QString, basis);
        QFETCH(QString, note);
        an::Book book;
        book.params.hourlyRate = 10;
        book.analyses << dgtest::analysis(QStringLiteral("2"), {dgtest::line(an::Kind::Labour, QStringLiteral("Мазач"), 1.5)});
        kc::Priced priced;
        priced.positions << pricedPosition(QStringLiteral("1"), 3, 10);
        QList<lkg::Row> rows{activity(1, 2), activity(3, 4)};
        rows[0].kssPosition = QStringLiteral("1");
        rows[1].kssPosition = QStringLiteral("2");
        // An analysis gives just a unit price, so the row must bring the quantity. The bill
        // position brings its own: 3 × 10 = 30.
        rows[1].quantity = 4;
        rows[1].hasQuantity = true;
        Meta meta;
        meta.payments = payments;
        const Diagrams d = compute(dgtest::plan(4, rows), &book, withPriced ? &priced : nullptr, meta);
        QCOMPARE(d.paymentsBasis, basis);
        // mid returns an empty list when there are no notes, where first() would not be allowed.
        QCOMPARE(d.notes.mid(0, 1), note.isEmpty() ? QStringList() : QStringList{note});
        // The expected price comes from an::compute itself, so this test does not depend on how
        // labour and surcharges add up to it.
        const double fromAnalysis = an::round2(an::compute(book, book.analyses.first()).unitPrice * 4);
        QVERIFY(fromAnalysis > 0);
        if (basis == QStringLiteral("остойностената КСС и анализите"))
            QCOMPARE(d.total, an::round2(30 + fromAnalysis));
        if (basis.isEmpty())
            QCOMPARE(d.monthly, QList<double>{0});
    }

    // A plan without term or rows; a term beyond the day bound stays within it.
    void horizon()
    {
        // Even an empty plan gets one day and one month, so the per-day lists have two entries:
        // the spare index 0 and day 1.
        Diagrams d = compute(lkg::Plan(), nullptr, nullptr, Meta());
        QCOMPARE(d.horizon, 1);
        QCOMPARE(d.totalPerDay.size(), 2);
        QCOMPARE(d.months, 1);
        QCOMPARE(d.notes.size(), 2);
        QCOMPARE(d.notes.last(), QStringLiteral("Няма цени (остойностена КСС или анализи) — графикът на плащанията не се строи."));
        lkg::Row row = activity(1, 100000000, 2, QStringLiteral("Зидар; Багер"));
        row.materials = QStringLiteral("Тухли");
        Meta meta;
        // A month of 0 days is raised to 7, the smallest one allowed, and the huge term is cut to
        // kMaxDays before it can size the per-day lists.
        meta.monthDays = 0;
        d = compute(dgtest::plan(100000000, {row}), nullptr, nullptr, meta);
        QCOMPARE(d.horizon, lkg::kMaxDays);
        QCOMPARE(d.tradePerDay.first().size(), lkg::kMaxDays + 1);
        QCOMPARE(d.groups.first().perDay.size(), lkg::kMaxDays + 1);
        QCOMPARE(d.materials.first().perDay.size(), lkg::kMaxDays + 1);
        QCOMPARE(d.monthDays, 7);
    }
};

// The class with Q_OBJECT lives in a source file, so the moc output is included at the end, after
// the class it describes.
ZMO_TEST(TestDgCompute)
#include "tst_compute.moc"
