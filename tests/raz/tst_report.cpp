// The report texts of a computed distribution: the check report's lines and
// blocks, and the page of lines without a place.
#include "domains/raz/report.h"
#include "fixtures.h"
#include "support/testmain.h"

#include <QTest>

using namespace raz;
using namespace razfix;

namespace {

// Checks the wording, order and cut-offs of the two report texts against exact strings. Most tests
// fill a Result by hand, with figures that need not come from a real distribution, and pass it to
// reportText with an empty register, so each line can be tied to the fields behind it. The totals
// and the counts come first; costs, planned figures, errors and warnings follow when there is
// something to tell, which is why tests address lines by index. The last test goes the whole way
// instead: a register and a plan go through compute, and its unmapped lines are paged by
// unmappedText.
const QString kEmptyFirst
    = QStringLiteral("Фактурирано (без ДДС): 0,00 %1 в 0 реда · към материали 0,00 · по позициите "
                     "на КСС 0,00 · неразпределени 0,00 · "
                     "без място 0,00 (0 реда)\n"
                     "Материали: 0 (разпределени по позиции 0) · КСС: 0 позиции, с разходи 0");

// The number goes into both id and name, so 1 gives М1 and Материал 1 as they appear in the
// expected lines.
Material material(int n, const QString &unit = QStringLiteral("м3"))
{
    Material m;
    m.id = QStringLiteral("М%1").arg(n);
    m.name = QStringLiteral("Материал %1").arg(n);
    m.unit = unit;
    return m;
}

// Sets both flags along with the figures; a default MaterialResult stands for a material with
// nothing planned.
MaterialResult planned(double qty, double plannedQty, double amount, double plannedCost)
{
    MaterialResult mr;
    mr.qty = qty;
    mr.plannedQty = plannedQty;
    mr.hasPlannedQty = true;
    mr.amount = amount;
    mr.plannedCost = plannedCost;
    mr.hasPlannedCost = true;
    return mr;
}

// Splits the report so that index 0 is the totals, 1 the counts and 2 the first optional line.
QStringList reportLines(const Plan &plan, const tp::Kss &kss, const Result &r)
{
    return reportText(plan, fak::Register(), kss, r).split(QLatin1Char('\n'));
}

} // namespace

class TestRazReport : public QObject
{
    Q_OBJECT

private slots:
    void totals()
    {
        Plan plan;
        Result r;
        // The row counts in the text are the sizes of these lists, so empty entries are enough.
        r.lines.resize(36);
        r.unmappedLines.resize(2);
        // The sums fit together: 11 900 + 300 + 280 = 12 480 invoiced, and 11 400 + 500 = 11 900
        // to materials. The part about materials without positions shows here because
        // notDistributed is 500; the empty report, where it is 0, leaves it out.
        r.invoiced = 12480;
        r.toMaterials = 11900;
        r.allocated = 11400;
        r.notDistributed = 500;
        r.unallocated = 300;
        r.unmapped = 280;
        QCOMPARE(reportLines(plan, tp::Kss(), r).at(0),
            QStringLiteral("Фактурирано (без ДДС): 12 480,00 € в 36 реда · към материали 11 900,00 "
                           "· по позициите "
                           "на КСС 11 400,00 · неразпределени 300,00 · материали без позиции "
                           "500,00 · без място "
                           "280,00 (2 реда)"));
    }

    void empty_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("sign");
        QTest::newRow("EUR") << "EUR"
                             << "€";
        QTest::newRow("BGN") << "BGN"
                             << "лв";
        QTest::newRow("other") << "USD"
                               << "€";
    }

    void empty()
    {
        QFETCH(QString, currency);
        QFETCH(QString, sign);
        Plan plan;
        plan.currency = currency;
        // Compares the whole text, so it also shows that an empty result gives just two lines and
        // no line break at the end.
        QCOMPARE(reportText(plan, fak::Register(), tp::Kss(), Result()), kEmptyFirst.arg(sign));
    }

    // The ten largest costs by absolute value, equal ones in bill order.
    void largestCosts()
    {
        tp::Kss kss;
        Result r;
        // Thirteen costs, twelve of them not zero. Ordered by size without the sign, -900 leads
        // and keeps its minus in the text; the two of 300 keep bill order, and 5 and 1 fall
        // outside the ten.
        const QList<double> costs { 100, -900, 800, 0, 300, 300, 50, 40, 30, 20, 10, 5, 1 };
        for (int i = 0; i < costs.size(); ++i) {
            // The name of 70 characters must come out cut to 60.
            const QString name
                = i == 2 ? QString(70, QLatin1Char('x')) : QStringLiteral("Поз%1").arg(i);
            // The fifth position has an empty number, and the report calls it поз. 5 after its
            // place in the bill.
            kss.positions << position(i == 4 ? QString() : QString::number(i + 1), i + 1, name,
                QStringLiteral("м3"), 1, 1);
            r.positionCost << costs.at(i);
        }
        Plan plan;
        plan.currency = QStringLiteral("BGN");
        plan.materials << material(1) << material(2);
        r.materials.resize(2);
        // A material counts as distributed once it has an entry in shares, even if that entry is
        // 0; the first material has none.
        r.materials[1].shares << 0;
        const QStringList lines = reportLines(plan, kss, r);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1),
            QStringLiteral(
                "Материали: 2 (разпределени по позиции 1) · КСС: 13 позиции, с разходи 12"));
        QCOMPARE(lines.at(2),
            QStringLiteral("Най-големите разходи по СМР: поз. 2 Поз1 — -900,00 лв; поз. 3 ")
                + QString(60, QLatin1Char('x'))
                + QStringLiteral(" — 800,00 лв; поз. 5 Поз4 — 300,00 лв; поз. 6 Поз5 — 300,00 лв; "
                                 "поз. 1 Поз0 — 100,00 лв; поз. 7 Поз6 — 50,00 лв; поз. 8 Поз7 — "
                                 "40,00 лв; поз. 9 Поз8 — 30,00 лв; поз. 10 Поз9 — 20,00 лв; поз. "
                                 "11 Поз10 — 10,00 лв"));
    }

    // One material with a planned cost: its overrun and saving items.
    void plannedAgainstInvoiced_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("plannedCost");
        QTest::addColumn<QString>("overrun");
        QTest::addColumn<QString>("saving");
        // The planned quantity is 100 in each row, so 103 is exactly 3 % over and still within the
        // limit.
        QTest::newRow("3 % is no overrun") << 103.0 << 100.0 << 100.0 << ""
                                           << "";
        QTest::newRow("3,5 %") << 103.5 << 100.0 << 100.0 << "М1 Материал 1: +3,5 м3 (3,5 %)"
                               << "";
        // The difference 10.126 is shown to two decimals as 10,13 and the share to one as 10,1 %.
        QTest::newRow("rounded diff")
            << 110.126 << 100.0 << 100.0 << "М1 Материал 1: +10,13 м3 (10,1 %)"
            << "";
        // The invoiced amount is half a cent below the planned cost, too little to be listed; the
        // next row, one cent below, is.
        QTest::newRow("−0,005 is no saving") << 100.0 << 0.0 << 0.005 << ""
                                             << "";
        QTest::newRow("−0,01") << 100.0 << 99.99 << 100.0 << ""
                               << "М1 Материал 1: -0,01 €";
    }

    void plannedAgainstInvoiced()
    {
        QFETCH(double, qty);
        QFETCH(double, amount);
        QFETCH(double, plannedCost);
        QFETCH(QString, overrun);
        QFETCH(QString, saving);
        Plan plan;
        plan.materials << material(1) << material(2);
        Result r;
        r.anyPlanned = true;
        // The second material has no planned figures and must add nothing to the totals or the
        // lists.
        r.materials << planned(qty, 100, amount, plannedCost) << MaterialResult();
        const QStringList lines = reportLines(plan, tp::Kss(), r);
        QCOMPARE(lines.at(2),
            QStringLiteral(
                "Заложено срещу фактурирано (материалите със заложена цена): заложено %1, "
                "фактурирано %2, отклонение %3 € (минус — икономия)")
                .arg(
                    fak::money(plannedCost), fak::money(amount), fak::money(amount - plannedCost)));
        QStringList rest;
        if (!overrun.isEmpty())
            rest << QStringLiteral("Преразход по количество (над 3 %): ") + overrun;
        if (!saving.isEmpty())
            rest << QStringLiteral("Икономии по стойност: ") + saving;
        // Takes everything from index 3 on, so a heading without items or a line too many fails as
        // well. Overruns come before savings.
        QCOMPARE(lines.mid(3), rest);
    }

    void plannedWithoutMaterials()
    {
        Plan plan;
        plan.materials << material(1);
        Result r;
        // The flag alone brings out the comparison line, with zeros when no material has a planned
        // cost.
        r.anyPlanned = true;
        r.materials << MaterialResult();
        QCOMPARE(reportLines(plan, tp::Kss(), r).mid(2),
            QStringList { "Заложено срещу фактурирано (материалите със заложена цена): заложено "
                          "0,00, фактурирано "
                          "0,00, отклонение 0,00 € (минус — икономия)" });
    }

    // Long lists are cut: ten savings, forty errors with the rest counted.
    void limits()
    {
        Plan plan;
        Result r;
        r.anyPlanned = true;
        QStringList savings;
        for (int i = 1; i <= 15; ++i) {
            plan.materials << material(i);
            // Material i costs 10 against 10 + i planned, a saving of i. The quantities are equal,
            // so no overrun line pushes the savings away from index 3.
            r.materials << planned(1, 1, 10, 10 + i);
            // The expected ten are the first in plan order and not the largest: М15 saves 15 and
            // is still left out.
            if (i <= 10)
                savings << QStringLiteral("М%1 Материал %1: -%2,00 €").arg(i).arg(i);
        }
        for (int i = 1; i <= 45; ++i)
            r.errors << QStringLiteral("грешка %1").arg(i);
        r.warnings << QStringLiteral("внимание");
        const QStringList lines = reportLines(plan, tp::Kss(), r);
        QCOMPARE(lines.at(3),
            QStringLiteral("Икономии по стойност: ") + savings.join(QStringLiteral("; ")));
        QCOMPARE(lines.at(4), QStringLiteral("Грешки (45):"));
        QCOMPARE(lines.at(5), QStringLiteral("- грешка 1"));
        // The heading is at index 4, so forty errors fill 5 to 44; the line after them counts the
        // remaining 45 - 40 = 5, and the warnings follow.
        QCOMPARE(lines.at(44), QStringLiteral("- грешка 40"));
        QCOMPARE(
            lines.mid(45), (QStringList { "- … и още 5", "Предупреждения (1):", "- внимание" }));
    }

    void unmapped_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("third and fourth") << 3 << 2
                                          << "Ф1.3 | Пясък | м3 | 2,5 | 30,00 | Доставчик Ф1\n"
                                             "Ф1.4 | Цимент | т | -1,25 | -45,10 | Доставчик Ф1";
        // Rows are numbered from 1, and a start of 0 is taken as 1. Превоз has no unit and a
        // quantity of 0, and both cells come out empty.
        QTest::newRow("from 0 is 1") << 0 << 2
                                     << "Ф1.1 | Тухли | бр | 100 | 80,00 | Доставчик Ф1\n"
                                        "Ф1.2 | Превоз |  |  | 12,00 | Доставчик Ф1";
        // An invoice without lines takes one row of its own, with its total as the amount. The
        // count of 10 reaches past the end and is cut to what is left.
        QTest::newRow("invoice without lines, last")
            << 5 << 10 << "Ф2 | (фактура без редове) | | | 12,50 | Доставчик Ф2";
        QTest::newRow("past the end") << 6 << 10 << "";
        QTest::newRow("no rows") << 1 << 0 << "";
    }

    // Lines with a material or marked as unallocated never appear.
    void unmapped()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(QString, expected);
        fak::Register reg;
        // In line() the amount comes before the quantity: 80 and 100 for Тухли are printed as 100
        // | 80,00.
        reg.invoices << invoice(
            QStringLiteral("Ф3"), { line(1, 5, 1, QStringLiteral("бр"), QStringLiteral("Офис")) })
                     << invoice(QStringLiteral("Ф1"),
                            { line(1, 80, 100, QStringLiteral("бр"), QStringLiteral("Тухли")),
                                line(2, 12, 0, QString(), QStringLiteral("Превоз")),
                                line(3, 30, 2.5, QStringLiteral("м3"), QStringLiteral("Пясък")),
                                line(4, -45.1, -1.25, QStringLiteral("т"),
                                    QStringLiteral("Цимент")), // a correction
                                line(5, 7, 1, QStringLiteral("бр"), QStringLiteral("Вар")) })
                     << invoice(QStringLiteral("Ф2"), {}, 12.5);
        // Вар, line Ф1.5, goes to М1, and the whole of Ф3 is declared unallocated. Named p because
        // a local called plan would hide the fixture function it is built with.
        const Plan p = plan({ QStringLiteral("| М1 | Вар | бр | | |") },
            { QStringLiteral("| Ф1.5 | М1 |") }, {}, { QStringLiteral("| Ф3 | офис |") });
        const Result r = compute(p, reg, bill());
        // Four lines of Ф1 and the invoice Ф2 without lines make the five.
        QCOMPARE(r.unmappedLines.size(), 5);
        QCOMPARE(unmappedText(r, from, count), expected);
    }
};

ZMO_TEST(TestRazReport)
#include "tst_report.moc"
