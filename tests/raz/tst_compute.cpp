// The cost distribution computed over registers and bills built in code:
// the places of the invoice lines, currencies, needs and shares, and the
// computation's messages.
#include "domains/raz/compute.h"
#include "fixtures.h"
#include "support/testmain.h"

#include <QTest>

#include <cmath>

using namespace raz;
using namespace razfix;

namespace {

// Ф3 of three lines (10, 20, 30 €) and Ф4 without lines (40 €).
fak::Register smallRegister()
{
    // Gives four line items in this order: Ф3.1, Ф3.2, Ф3.3 and Ф4, the last one standing for a
    // whole invoice. They total 100, which messages() expects for every plan it tries.
    fak::Register reg;
    reg.invoices << invoice(QStringLiteral("Ф3"),
        { line(1, 10, 1, QStringLiteral("м3")), line(2, 20, 2, QStringLiteral("м3")),
            line(3, 30, 3, QStringLiteral("м3")) })
                 << invoice(QStringLiteral("Ф4"), {}, 40);
    return reg;
}

// The key cell is empty, and the computation then works by норма: the "norm missing" row gets that
// key's error from this material.
const QString kM1 = QStringLiteral("| М1 | Бетон | м3 | | |");
// Covers all four items of smallRegister(), so a plan using it has no warning about lines without
// a place.
const QStringList kLines { QStringLiteral("| Ф3 | М1 |"), QStringLiteral("| Ф4 | М1 |") };
// Position 1 has a quantity of 10, so the norm of 0,1 gives a need of 1.
const QStringList kPositions { QStringLiteral("| М1 | 1 | 0,1 |") };

// The caller passes the count with its noun, "1 ред" or "2 реда", and the money already formatted
// with a decimal comma.
QString unmappedWarning(const QString &rows, const QString &money)
{
    return QStringLiteral(
        "%1 от фактурите (%2) без място — съпоставете ги с материал или ги отбележете като "
        "неразпределени.")
        .arg(rows, money);
}

// What every result keeps: each line item counted once, and the positions'
// costs adding up to the amount spread over them.
void checkSums(const Result &r)
{
    // QVERIFY returns only from this helper, so after a failure here the calling test is marked
    // failed but runs on. The tolerance is half a cent here, against 1e-6 for the sums over the
    // positions.
    QVERIFY(std::fabs(r.invoiced - (r.toMaterials + r.unallocated + r.unmapped)) < 0.005);
    QVERIFY(std::fabs(r.toMaterials - (r.allocated + r.notDistributed)) < 1e-6);
    double positions = 0;
    for (double c : r.positionCost)
        positions += c;
    QVERIFY(std::fabs(positions - r.allocated) < 1e-6);
}

} // namespace

class TestRazCompute : public QObject
{
    Q_OBJECT

private slots:
    void emptyPlan()
    {
        fak::Register reg;
        reg.invoices << invoice(QStringLiteral("Ф1"), { line(1, 1200.5) })
                     << invoice(QStringLiteral("Ф2"), { line(1, 79.5) });
        const Result r = compute(Plan(), reg, bill());
        QCOMPARE(r.lines.size(), 2);
        QCOMPARE(r.lines.at(0).key, QStringLiteral("Ф1.1"));
        // The items point into the register that was passed in, so it must outlive the result and
        // stay unchanged while the result is in use. at() is used because it never detaches the
        // list.
        QCOMPARE(r.lines.at(1).invoice, &reg.invoices.at(1));
        QCOMPARE(r.lines.at(1).line, &reg.invoices.at(1).lines.at(0));
        QCOMPARE(r.unmappedLines.size(), 2);
        // 1200.5 + 79.5 = 1280, all of it unmapped since the plan is empty. That is a warning, not
        // an error.
        QCOMPARE(r.invoiced, 1280.0);
        QCOMPARE(r.unmapped, r.invoiced);
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.warnings,
            QStringList { unmappedWarning(QStringLiteral("2 реда"), QStringLiteral("1 280,00")) });
        // The list has an entry for each of the bill's seven positions, even when nothing is
        // spread over them.
        QCOMPARE(r.positionCost, QList<double>(7, 0.0));
        checkSums(r);
    }

    // Each line goes to one place: the first claimant keeps it.
    void claims()
    {
        Plan p;
        Material m1;
        m1.id = QStringLiteral("М1");
        m1.name = QStringLiteral("Бетон");
        // Lower case on purpose: the reference still matches Ф3 and claims all three of its lines.
        m1.lines << LineRef { QStringLiteral("ф3"), 0.5, {} };
        Material m2 = m1;
        m2.id = QStringLiteral("М2");
        m2.lines = { LineRef { QStringLiteral("Ф3.2"), 1, {} } };
        // Keeps the copied id М1, so this third material is also the case of a repeated id.
        Material again = m1;
        again.lines = { LineRef { QStringLiteral("Ф3.1"), 1, {} },
            LineRef { QStringLiteral("Ф4"), 0, {} } };
        // The order matters: materials claim lines in list order, and the unallocated rows come
        // after all of them.
        p.materials << m1 << m2 << again;
        p.unallocated << Unallocated { QStringLiteral("Ф3.3"), QStringLiteral(" офис ") };
        const fak::Register reg = smallRegister();
        const Result r = compute(p, reg, bill());
        QList<int> places;
        for (const LineItem &item : r.lines)
            places << item.material;
        // The values are indexes into p.materials. Ф3.2 stays with material 0 although М2 names
        // it, and Ф4 belongs to material 2 despite its coefficient of 0.
        QCOMPARE(places, (QList<int> { 0, 0, 0, 2 }));
        QCOMPARE(r.lines.at(3).coef, 0.0);
        // The line was already taken by М1, so the reason from the later unallocated row is not
        // stored.
        QCOMPARE(r.lines.at(2).reason, QString());
        // Errors follow the plan: material by material, the repeated id before that material's own
        // lines, then the unallocated rows. The clash over Ф3.1 reads "М1 и М1" because the
        // message names ids, and both materials have the same one.
        QCOMPARE(r.errors,
            (QStringList {
                "Ф3.2 е посочен два пъти (М1 и М2) — всеки ред от фактура отива на едно място.",
                "М1 е записан два пъти.",
                "Ф3.1 е посочен два пъти (М1 и М1) — всеки ред от фактура отива на едно място.",
                "М1, Ф4: коефициентът е над 0 (мярката на фактурата → мярката на материала).",
                "Ф3.3 е посочен два пъти (М1 и „Неразпределени“) — всеки ред от фактура отива на "
                "едно "
                "място." }));
        // A coefficient of 0 still brings the amount, but no quantity.
        QCOMPARE(r.materials.at(0).amount, 60.0);
        // The quantities 1, 2 and 3 add up to 6, times the coefficient 0.5.
        QCOMPARE(r.materials.at(0).qty, 3.0);
        // Three lines of one invoice list it once, spelled as in the register and not as in the
        // plan.
        QCOMPARE(r.materials.at(0).invoices, QStringList { "Ф3" });
        QCOMPARE(r.materials.at(2).amount, 40.0);
        QCOMPARE(r.materials.at(2).qty, 0.0);
        // 60 from the first material and 40 from the third; М2 won no line and adds nothing.
        QCOMPARE(r.toMaterials, 100.0);
        QCOMPARE(r.unallocated, 0.0);
        checkSums(r);
    }

    void unallocatedLines()
    {
        // Splits the four items three ways: Ф3.1 (10) to the material, Ф3.2 (20) and Ф4 (40) to
        // the unallocated, and Ф3.3 (30) to no place at all.
        const Plan p = plan({ kM1 }, { QStringLiteral("| Ф3.1 | М1 |") }, kPositions,
            { QStringLiteral("| Ф3.2 | офис |"), QStringLiteral("| ф4 | |") });
        const fak::Register reg = smallRegister();
        const Result r = compute(p, reg, bill());
        QCOMPARE(r.lines.at(1).reason, QStringLiteral("офис"));
        QCOMPARE(r.lines.at(3).reason, QStringLiteral("без причина"));
        QCOMPARE(r.unallocated, 60.0);
        QCOMPARE(r.unmapped, 30.0);
        QCOMPARE(r.unmappedLines.size(), 1);
        QCOMPARE(r.unmappedLines.at(0).key, QStringLiteral("Ф3.3"));
        // The message quotes the reference as the plan wrote it, in lower case, while the item's
        // key above comes from the register.
        QCOMPARE(r.errors, QStringList { "Неразпределени, ф4: без причина." });
        checkSums(r);
    }

    void currency_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("planCurrency");
        QTest::addColumn<double>("expected");
        // The register holds the credit note's value as positive; its kind turns the sign, even
        // when no conversion is needed.
        QTest::newRow("lev credit, lev plan")
            << "BGN"
            << "кредитно известие" << 0.0 << 100.0 << "BGN" << -100.0;
        QTest::newRow("lev credit, euro plan")
            << "BGN"
            << "кредитно известие" << 0.0 << 100.0 << "EUR" << -51.13;
        QTest::newRow("lev, euro plan") << "BGN"
                                        << "фактура" << 0.0 << 100.0 << "EUR" << 51.13;
        // At the fixed rate of 1.95583 lev per euro, 10 € is 19.5583, rounded to 19.56. The other
        // way, 100 / 1.95583 gives 51.13.
        QTest::newRow("euro, lev plan") << "EUR"
                                        << "фактура" << 0.0 << 10.0 << "BGN" << 19.56;
        QTest::newRow("euro, euro plan") << "EUR"
                                         << "фактура" << 0.0 << 10.0 << "EUR" << 10.0;
        // 100 × 0.9 = 90,00 € → 176,0247 лв
        QTest::newRow("dollar, lev plan") << "USD"
                                          << "фактура" << 0.9 << 100.0 << "BGN" << 176.02;
        QTest::newRow("dollar credit, lev plan")
            << "USD"
            << "кредитно известие" << 0.9 << 100.0 << "BGN" << -176.02;
        // The rate leads to euro, so a euro plan needs one step only: 100 × 0.9 = 90.
        QTest::newRow("dollar, euro plan") << "USD"
                                           << "фактура" << 0.9 << 100.0 << "EUR" << 90.0;
        // With no rate the amount is 0, not the unconverted 100, so a foreign sum can't pass for
        // one in the plan's currency.
        QTest::newRow("dollar without rate") << "USD"
                                             << "фактура" << 0.0 << 100.0 << "BGN" << 0.0;
        // 2.675 has no exact binary form and is stored slightly below it. Plain rounding of that
        // double could give 2.67, and the row demands 2.68.
        QTest::newRow("lev half cent") << "BGN"
                                       << "фактура" << 0.0 << 2.675 << "BGN" << 2.68;
    }

    void currency()
    {
        QFETCH(QString, currency);
        QFETCH(QString, kind);
        QFETCH(double, rate);
        QFETCH(double, value);
        QFETCH(QString, planCurrency);
        QFETCH(double, expected);
        fak::Register reg;
        // The same value comes once as a line and once as the base of an invoice without lines, so
        // both sources of an amount must convert alike.
        reg.invoices << invoice(QStringLiteral("Ф1"), { line(1, value, 5) }, 0, currency)
                     << invoice(QStringLiteral("Ф2"), {}, value, currency);
        for (fak::Invoice &inv : reg.invoices) {
            inv.kind = kind;
            inv.rate = rate;
        }
        // The sign belongs to the conversion itself: the value passed for a credit note is
        // positive and the result is negative.
        QCOMPARE(toCurrency(reg.invoices.at(0), value, planCurrency), expected);
        Plan p;
        p.currency = planCurrency;
        const Result r = compute(p, reg, bill());
        QCOMPARE(r.lines.at(0).amount, expected);
        QCOMPARE(r.lines.at(1).amount, expected);
        // A credit note turns the quantity's sign too, so returned material reduces what was
        // bought.
        QCOMPARE(r.lines.at(0).qty, kind == QStringLiteral("кредитно известие") ? -5.0 : 5.0);
        // An invoice without lines brings an amount but no quantity.
        QCOMPARE(r.lines.at(1).qty, 0.0);
        QCOMPARE(r.invoiced, 2 * expected);
    }

    // Key норма, norm 0.1 over positions of 30 and 10.
    void shares()
    {
        // The invoices give 200 in money and 5 in quantity, which the two positions are to share.
        fak::Register reg;
        reg.invoices << invoice(QStringLiteral("Ф1"), { line(1, 120, 3), line(2, 80, 2) });
        const Plan p = plan({ QStringLiteral("| М1 | Бетон | м3 | норма | 40 |") },
            { QStringLiteral("| Ф1 | М1 |") },
            { QStringLiteral("| М1 | 2 | 0,1 |"), QStringLiteral("| М1 | 1 | 0,1 |") });
        const Result r = compute(p, reg, bill());
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.warnings, QStringList());
        QCOMPARE(r.shares.size(), 2);
        const Share &a = r.shares.at(0);
        const Share &b = r.shares.at(1);
        // Shares follow the order of the plan's rows, not the bill's: position "2", index 1, is
        // named first.
        QCOMPARE(a.position, 1);
        QCOMPARE(b.position, 0);
        // The need is quantity times norm: 30 × 0.1 = 3 and 10 × 0.1 = 1. The fractions are 3/4
        // and 1/4, so the 200 splits into 150 and 50.
        QCOMPARE(a.need, 3.0);
        QCOMPARE(b.need, 1.0);
        QCOMPARE(a.fraction, 0.75);
        QCOMPARE(b.fraction, 0.25);
        QCOMPARE(a.amount, 150.0);
        QCOMPARE(b.amount, 50.0);
        // The invoiced quantity is split by the same fraction: 5 × 0.75 = 3.75.
        QCOMPARE(a.qty, 3.75);
        // The planned cost takes the need, not the invoiced share: 3 × the planned price 40 = 120.
        QCOMPARE(a.planned, 120.0);
        QCOMPARE(b.planned, 40.0);
        QVERIFY(a.hasPlanned && b.hasPlanned);
        const MaterialResult &m = r.materials.at(0);
        // These are indexes into r.shares, where the shares of all materials are kept together.
        QCOMPARE(m.shares, (QList<int> { 0, 1 }));
        QCOMPARE(m.need, 4.0);
        QVERIFY(m.hasPlannedQty && m.hasPlannedCost);
        QCOMPARE(m.plannedQty, 4.0);
        QCOMPARE(m.plannedCost, 160.0);
        QVERIFY(r.anyPlanned);
        // The lists by position follow the bill's order, so the values appear here the other way
        // round than in the shares.
        QCOMPARE(r.positionCost.at(0), 50.0);
        QCOMPARE(r.positionCost.at(1), 150.0);
        QCOMPARE(r.positionPlanned.at(0), 40.0);
        QCOMPARE(r.positionPlanned.at(1), 120.0);
        // Equal to positionCost here because both shares have a planned cost to compare with.
        QCOMPARE(r.positionCostOfPlanned.at(0), 50.0);
        QCOMPARE(r.positionCostOfPlanned.at(1), 150.0);
        QCOMPARE(r.positionShareCount, (QList<int> { 1, 1, 0, 0, 0, 0, 0 }));
        QCOMPARE(r.allocated, 200.0);
        checkSums(r);
    }

    // The need per selected position by key; a planned quantity only when
    // every share has a norm.
    void needs_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<QList<double>>("needs");
        QTest::addColumn<bool>("plannedQty");
        // The need is the position's own quantity, as if the norm were 1, so a planned quantity
        // exists without any norm in the plan.
        QTest::newRow("количество") << "количество" << QStringList { "| М1 | 1 |", "| М1 | 1.1 |" }
                                    << QList<double> { 10, 20 } << true;
        // The need is quantity times price: 10 × 5 = 50 and 30 × 100 = 3000. Such needs are money
        // weights, so no planned quantity can come from them. One cell may name several positions.
        QTest::newRow("стойност") << "стойност" << QStringList { "| М1 | 1, 2 |" }
                                  << QList<double> { 50, 3000 } << false;
        // Position 3 has no price to weigh by, but as the only one it takes everything, so its
        // need is set to 1.
        QTest::newRow("стойност, one position without price")
            << "стойност" << QStringList { "| М1 | 3 |" } << QList<double> { 1 } << false;
        // The same fallback for a missing quantity. The 1 is only a weight, so it must not show up
        // as a planned quantity.
        QTest::newRow("норма, one position without quantity")
            << "норма" << QStringList { "| М1 | 1.3 | 0,1 |" } << QList<double> { 1 } << false;
        // The norm applies to each position in the range: 20 × 2 = 40 and 500 × 2 = 1000.
        QTest::newRow("норма over a range") << "норма" << QStringList { "| М1 | 1.1–1.2 | 2 |" }
                                            << QList<double> { 40, 1000 } << true;
        // 1.2 keeps its first need of 500 and the range adds only 1.1 with 20. The repeated 1.2
        // and the quantityless 1.3 give no share, so the planned quantity survives.
        QTest::newRow("one position twice")
            << "норма" << QStringList { "| М1 | 1.2 | 1 |", "| М1 | 1.1–1.3 | 1 |" }
            << QList<double> { 500, 20 } << true;
    }

    void needs()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, positions);
        QFETCH(QList<double>, needs);
        QFETCH(bool, plannedQty);
        const fak::Register reg = smallRegister();
        // The planned price of 10 is always set, so whether there is a planned cost depends only
        // on the planned quantity.
        const Plan p
            = plan({ QStringLiteral("| М1 | Бетон | | %1 | 10 |").arg(key) }, kLines, positions);
        const Result r = compute(p, reg, bill());
        QList<double> got;
        for (const Share &s : r.shares)
            got << s.need;
        QCOMPARE(got, needs);
        QCOMPARE(r.materials.at(0).hasPlannedQty, plannedQty);
        QCOMPARE(r.materials.at(0).hasPlannedCost, plannedQty);
        QCOMPARE(r.anyPlanned, plannedQty);
        double amounts = 0;
        for (const Share &s : r.shares)
            amounts += s.amount;
        // Whatever the key, the full 100 must reach the shares, fallbacks included.
        QVERIFY(std::fabs(amounts - 100) < 1e-9);
        checkSums(r);
    }

    void units_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("normal");
        // The expected forms use Cyrillic letters and a plain digit. Latin look-alikes,
        // superscripts, dots, inner spaces, case and word forms must all lead to them, otherwise
        // equal units would be reported as different.
        QTest::newRow("м²") << "м²"
                            << "м2";
        QTest::newRow("m2") << "m2"
                            << "м2";
        QTest::newRow("кв. м") << "кв. м"
                               << "м2";
        QTest::newRow("кв.м") << "кв.м"
                              << "м2";
        // Surrounding spaces and the capital letter go as well.
        QTest::newRow("М2") << " М2 "
                            << "м2";
        QTest::newRow("куб.м") << "куб.м"
                               << "м3";
        QTest::newRow("m³") << "m³"
                            << "м3";
        QTest::newRow("бр.") << "бр."
                             << "бр";
        QTest::newRow("броя") << "Броя"
                              << "бр";
        QTest::newRow("kg") << "kg"
                            << "кг";
        QTest::newRow("л м") << "л. м"
                             << "лм";
    }

    void units()
    {
        QFETCH(QString, unit);
        QFETCH(QString, normal);
        QCOMPARE(normalizeUnit(unit), normal);
    }

    // The messages of the computation, each in its place among the others.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        const QString pyasak = QStringLiteral("| М2 | Пясък | м3 | | |");
        // The baseline for the rows below: every line has a place, the norm is given and the
        // totals close, so nothing is reported.
        QTest::newRow("clean") << planText({ kM1 }, kLines, kPositions) << QStringList()
                               << QStringList();
        // The leading zero makes the id invalid, but lines and positions still find the material
        // by it, so no further messages follow.
        QTest::newRow("id") << planText(
            { "| М01 | Бетон |" }, { "| Ф3 | М01 |", "| Ф4 | М01 |" }, { "| М01 | 1 | 0,1 |" })
                            << QStringList { "„М01“: ключът на материала е М1, М2…" }
                            << QStringList();
        // Lines and positions go to the first М1. The second has none, hence the extra warning
        // under its own name.
        QTest::newRow("id twice") << planText({ kM1, "| М1 | Пясък |" }, kLines, kPositions)
                                  << QStringList { "М1 е записан два пъти." }
                                  << QStringList { "М1 „Пясък“: няма редове от фактури." };
        QTest::newRow("no name") << planText({ "| М1 | |" }, kLines, kPositions)
                                 << QStringList { "М1: без наименование." } << QStringList();
        // Both 0 and a negative coefficient are refused, yet the lines keep their place: there is
        // no warning about unmapped ones.
        QTest::newRow("coefficient")
            << planText({ kM1 }, { "| Ф3 | М1 | 0 |", "| Ф4 | М1 | -1 |" }, kPositions)
            << QStringList { "М1, Ф3: коефициентът е над 0 (мярката на фактурата → мярката на "
                             "материала).",
                   "М1, Ф4: коефициентът е над 0 (мярката на фактурата → мярката на "
                   "материала)." }
            << QStringList();
        // A missing invoice and a missing line of an existing invoice get the same message.
        QTest::newRow("no such line")
            << planText(
                   { kM1 }, kLines + QStringList { "| Ф12 | М1 |", "| Ф3.9 | М1 |" }, kPositions)
            << QStringList { "М1: няма ред „Ф12“ в регистъра на фактурите.",
                   "М1: няма ред „Ф3.9“ в регистъра на фактурите." }
            << QStringList();
        // М2 does name a line, so it is not warned for having none. It lost that line to М1 and
        // has no positions, hence the amount of 0,00.
        QTest::newRow("line twice")
            << planText({ kM1, pyasak }, kLines + QStringList { "| Ф3.2 | М2 |" }, kPositions)
            << QStringList { "Ф3.2 е посочен два пъти (М1 и М2) — всеки ред от фактура отива на "
                             "едно място." }
            << QStringList { "М2 „Пясък“: не е разпределен по позиции (0,00)." };
        QTest::newRow("unallocated twice")
            << planText({ kM1 }, kLines, kPositions, { "| Ф3.1 | офис |" })
            << QStringList { "Ф3.1 е посочен два пъти (М1 и „Неразпределени“) — всеки ред от "
                             "фактура отива на едно място." }
            << QStringList();
        // The missing reason is an error, but Ф4 still has a place, so it is not also reported as
        // unmapped.
        QTest::newRow("unallocated without reason")
            << planText({ kM1 }, { "| Ф3 | М1 |" }, kPositions, { "| Ф4 | |" })
            << QStringList { "Неразпределени, Ф4: без причина." } << QStringList();
        QTest::newRow("unallocated, no such line")
            << planText({ kM1 }, kLines, kPositions, { "| Ф9 | офис |" })
            << QStringList { "Неразпределени: няма ред „Ф9“ в регистъра на фактурите." }
            << QStringList();
        // The faulty row is skipped and position 1 still takes the whole amount.
        QTest::newRow("position without number")
            << planText({ kM1 }, kLines, kPositions + QStringList { "| М1 | | 0,1 |" })
            << QStringList { "М1: позиция без номер." } << QStringList();
        QTest::newRow("empty selection")
            << planText({ kM1 }, kLines, kPositions + QStringList { "| М1 | 9.9 | 0,1 |" })
            << QStringList { "М1: „9.9“ не избира нито една позиция на КСС." } << QStringList();
        // An empty norm and a norm of 0 are treated alike.
        QTest::newRow("norm missing")
            << planText(
                   { kM1 }, kLines, kPositions + QStringList { "| М1 | 2 | |", "| М1 | 1.1 | 0 |" })
            << QStringList { "М1, поз. 2: ключ „норма“ без норма (к-во материал за единица от "
                             "позицията).",
                   "М1, поз. 1.1: ключ „норма“ без норма (к-во материал за единица "
                   "от позицията)." }
            << QStringList();
        // Within the range, messages come in the bill's order: the repeated 1.2, then 1.3 without
        // a quantity.
        QTest::newRow("position twice") << planText({ kM1 }, kLines,
            kPositions + QStringList { "| М1 | 1.2 | 0,1 |", "| М1 | 1.1–1.3 | 0,1 |" })
                                        << QStringList { "М1: поз. 1.2 е посочена два пъти.",
                                               "М1: поз. 1.3 е без количество в КСС." }
                                        << QStringList();
        // A position repeated across materials is normal; only a repeat within one material is an
        // error.
        QTest::newRow("one position, two materials") << planText({ kM1, pyasak },
            { "| Ф3 | М1 |", "| Ф4 | М2 |" }, kPositions + QStringList { "| М2 | 1 | 0,5 |" })
                                                     << QStringList() << QStringList();
        // The fallback need of 1 is for a sole position. Next to position 1 it would be compared
        // with a sum of money, so this is an error.
        QTest::newRow("value without price")
            << planText(
                   { "| М1 | Бетон | м3 | стойност |" }, kLines, { "| М1 | 3 |", "| М1 | 1 |" })
            << QStringList { "М1: ключ „стойност“, а поз. 3 е без количество или цена в КСС." }
            << QStringList();
        QTest::newRow("no quantity")
            << planText({ kM1 }, kLines, kPositions + QStringList { "| М1 | 1.3 | 0,1 |" })
            << QStringList { "М1: поз. 1.3 е без количество в КСС." } << QStringList();
        // The only position does have a quantity, -5, so the fallback does not apply. The total
        // need is not above 0 and no fractions can be formed.
        QTest::newRow("need not above 0")
            << planText({ "| М1 | Бетон | м3 | количество |" }, kLines, { "| М1 | 4 |" })
            << QStringList { "М1: потребността по позициите е 0 — дяловете не могат да се "
                             "сметнат." }
            << QStringList();
        // This key takes the norm as 1, which makes sense only if both units are the same. It
        // stays a warning, and the shares are still computed.
        QTest::newRow("units differ")
            << planText({ "| М1 | Бетон | бр | количество |" }, kLines, { "| М1 | 1 |" })
            << QStringList()
            << QStringList { "М1: ключ „количество“, а мярката на поз. 1 е „м3“, на материала — "
                             "„бр“ (нормата не е 1?)." };
        // "кв.м" and "м2" are compared after normalizeUnit(), so the different spelling is no
        // mismatch.
        QTest::newRow("units agree")
            << planText({ "| М1 | Кофраж | кв.м | количество |" }, kLines, { "| М1 | 1.1 |" })
            << QStringList() << QStringList();
        // Warnings about materials come before the one about unmapped lines, which here covers all
        // four items.
        QTest::newRow("no lines") << planText({ kM1 }, {}, kPositions) << QStringList()
                                  << QStringList { "М1 „Бетон“: няма редове от фактури.",
                                         unmappedWarning(
                                             QStringLiteral("4 реда"), QStringLiteral("100,00")) };
        QTest::newRow("no positions")
            << planText({ kM1 }, kLines, {}) << QStringList()
            << QStringList { "М1 „Бетон“: не е разпределен по позиции (100,00)." };
        QTest::newRow("one line without place")
            << planText({ kM1 }, { "| Ф3 | М1 |" }, kPositions) << QStringList()
            << QStringList { unmappedWarning(QStringLiteral("1 ред"), QStringLiteral("40,00")) };
    }

    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        QStringList parsed;
        const Plan p = parse(text, &parsed);
        // The text must parse cleanly, so that each message compared below comes from compute()
        // and not from the parser.
        QVERIFY2(parsed.isEmpty(), qPrintable(parsed.join(QLatin1Char('\n'))));
        const fak::Register reg = smallRegister();
        const Result r = compute(p, reg, bill());
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.warnings, warnings);
        // Errors in the plan never change what was invoiced: 10 + 20 + 30 + 40.
        QCOMPARE(r.invoiced, 100.0);
        checkSums(r);
    }

    // A reference that selects nothing leaves the material's amount outside
    // the positions, without the warning for a material with no positions.
    void notDistributed()
    {
        const fak::Register reg = smallRegister();
        const Result r
            = compute(plan({ kM1 }, kLines, { QStringLiteral("| М1 | 9.9 | 0,1 |") }), reg, bill());
        QCOMPARE(r.errors, QStringList { "М1: „9.9“ не избира нито една позиция на КСС." });
        QCOMPARE(r.warnings, QStringList());
        QVERIFY(r.shares.isEmpty());
        // The lines are still claimed by the material, so the 100 counts as toMaterials but
        // reaches no position.
        QCOMPARE(r.notDistributed, 100.0);
        QCOMPARE(r.allocated, 0.0);
        QVERIFY(!r.materials.at(0).hasPlannedQty);
        checkSums(r);
    }

    void withoutBill()
    {
        const fak::Register reg = smallRegister();
        const Plan p = plan({ kM1, QStringLiteral("| М2 |") }, kLines,
            kPositions + QStringList { QStringLiteral("| М2 | всички |") });
        // An empty bill has no positions, so neither a number nor "всички" can select one.
        const Result r = compute(p, reg, tp::Kss());
        // The missing name is found in the pass over the materials, before the positions are
        // resolved; the message about the bill closes the list.
        QCOMPARE(r.errors,
            (QStringList { "М2: без наименование.", "М1: „1“ не избира нито една позиция на КСС.",
                "М2: „всички“ не избира нито една позиция на КСС.",
                "Няма КСС — прикачете я (Excel) и я изберете с update_order_params kss." }));
        // The list is as long as the bill, so it is empty, and checkSums() compares its sum of 0
        // with an allocated amount of 0.
        QVERIFY(r.positionCost.isEmpty());
        QCOMPARE(r.notDistributed, 100.0);
        checkSums(r);
    }
};

ZMO_TEST(TestRazCompute)
#include "tst_compute.moc"
