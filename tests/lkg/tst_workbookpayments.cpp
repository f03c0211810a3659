/*
 * Builds small payment schedules by hand, saves each as a workbook in a temporary directory and
 * reads the fifth sheet back to compare its texts, formulas, stored values and styles. Payments
 * prepares the plan and the diagrams together, so a test may still change either before it calls
 * writeDiagrams. The chart cannot be seen through the cells, so its helpers open the saved file as
 * a zip archive and search the raw XML. The directory must outlive these reads. Row numbers in the
 * checks follow from the number of groups, as the total rows start right below the last one.
 */
#include "lkg/workbookfixture.h"
#include "support/testmain.h"

#include <QTest>

using namespace wbtest;

namespace paymentstest {

const QString kPaymentsSheet = QStringLiteral("График на плащанията");

// The total is rounded once, after the additions, so binary fractions do not leak into the
// comparison: 100.10 and 200.20 give the 300.3 that threeGroups expects in C7.
dg::StagePayments stage(const QString &name, const QList<double> &months)
{
    dg::StagePayments s{name, months, 0};
    for (double m : months)
        s.total += m;
    s.total = an::round2(s.total);
    return s;
}

// Diagrams over `term` days from 03.03.2025 in months of 30 days, priced
// by the bill unless `basis` is empty; the totals as dg::compute gives them.
struct Payments
{
    // Must stay declared before d: members are initialised in order of declaration, and the
    // initialiser of d already reads plan.
    lkg::Plan plan;
    dg::Diagrams d;

    // The default term of 45 days gives two months, the second one short. The member plan hides
    // the fixture's function of that name inside the struct, hence the wbtest:: in front of the
    // call.
    explicit Payments(const QList<dg::StagePayments> &stages, double vat = 20,
                      const QString &basis = QStringLiteral("остойностената КСС"), int term = 45)
        : plan(wbtest::plan(term, 7, {})), d(dg::compute(plan, nullptr, nullptr, dg::Meta()))
    {
        d.paymentsBasis = basis;
        d.vatPercent = vat;
        d.stages = stages;
        d.monthly = QList<double>(d.months, 0.0);
        d.cumulative.clear();
        for (const dg::StagePayments &s : stages) {
            // QList::value reads 0 past the end, so a group may list fewer months than the
            // schedule has: with {50.05} for the roof, month 1 sums to 100.10 + 50.05 + 0 =
            // 150.15.
            for (int m = 0; m < d.months; ++m)
                d.monthly[m] += s.perMonth.value(m);
            d.total += s.total;
        }
        double running = 0;
        // Rounds each month before adding it, as the running row of the sheet adds the month cells
        // themselves: 150.15, then 150.15 + 1434.76 = 1584.91. Summing unrounded months could
        // drift a cent away from those formulas.
        for (int m = 0; m < d.months; ++m) {
            d.monthly[m] = an::round2(d.monthly.at(m));
            running = an::round2(running + d.monthly.at(m));
            d.cumulative << running;
        }
        d.total = an::round2(d.total);
    }
};

// The chart parts of the saved file whose title is the payments chart.
QByteArray paymentsChart(const QString &path)
{
    // A file that does not open is passed on as empty bytes, so the caller's check on the result
    // fails instead of the read.
    QFile f(path);
    const ZipReader zip(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    for (const ZipEntry &e : zip.entries()) {
        const QByteArray xml = zip.read(e.name).data;
        // The title picks the part, so the order in which charts are numbered does not matter. The
        // part holds UTF-8, hence the conversion. No match ends in an empty array, which
        // nothingPriced takes as proof that there is no chart.
        if (e.name.startsWith(QLatin1String("xl/charts/"))
            && xml.contains(QStringLiteral("Изпълнено по месеци и натрупано").toUtf8()))
            return xml;
    }
    return {};
}

// The drawing that anchors the payments sheet's chart.
QByteArray paymentsDrawing(const QString &path)
{
    // The sheet's relationships name the drawing relative to the worksheets folder, while part()
    // is given paths from the root of the archive: "../drawings/x.xml" becomes
    // "xl/drawings/x.xml". Only the first relationship is followed; with none the result is empty.
    const QByteArray rels = part(path, QStringLiteral("xl/worksheets/_rels/sheet5.xml.rels"));
    const QString target = attributes(rels, QStringLiteral("Relationship"), QStringLiteral("Target")).value(0);
    return target.isEmpty() ? QByteArray() : part(path, QStringLiteral("xl/") + QString(target).remove(QStringLiteral("../")));
}

QStringList elementTexts(const QByteArray &xml, const QString &element)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        // name() is the local name without its prefix, so "f" finds <c:f> as well. readElementText
        // moves on to the closing tag, and a parse error also makes atEnd() true, so broken XML
        // ends the loop.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element)
            out << r.readElementText();
    }
    return out;
}

} // namespace paymentstest

using namespace paymentstest;

// The payments sheet: groups by month, the five total rows and the chart.
class TestLkgWorkbookPayments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three groups in two months of 30 days over 45 days.
    void threeGroups()
    {
        const Payments p({stage(QStringLiteral("Груб строеж"), {100.10, 200.20}),
                          stage(QStringLiteral("Покрив"), {50.05}),
                          stage(QStringLiteral("Довършителни"), {0, 1234.56})});
        QTemporaryDir dir;
        const QString path = writeDiagrams(dir, p.plan, p.d);
        const Saved s = saved(path, 5);
        QCOMPARE(s.value("A2"), QStringLiteral("ГРАФИК НА ПЛАЩАНИЯТА (изпълнено по месеци)"));
        QCOMPARE(s.value("A4"), QStringLiteral("Стойността на позициите е по остойностената КСС (без ДДС), "
                                               "разпределена равномерно в работните дни на дейността от ЛКГ; месец "
                                               "= 30 календарни дни от началото. Рамковите дейности са в "
                                               "допълнителните разходи на цените."));
        QVERIFY(merges(path, 5).contains(QStringLiteral("A4:E4")));
        QCOMPARE(s.value("A6"), QStringLiteral("№"));
        QCOMPARE(s.value("B6"), QStringLiteral("Група (клон на графика)"));
        QCOMPARE(s.value("C6"), QStringLiteral("Стойност без ДДС, €"));
        // Both ends count: 03.03 plus 29 days is 01.04. Month 2 stops at the term, day 45, which
        // is 16.04, and not after a full 30 days.
        QCOMPARE(s.value("D6"), QStringLiteral("Месец 1\n(дни 1–30)\n03.03–01.04.25"));
        QCOMPARE(s.value("E6"), QStringLiteral("Месец 2\n(дни 31–45)\n02.04–16.04.25"));
        QVERIFY(!s.cells.contains(QStringLiteral("F6")));
        QCOMPARE(s.value("A7"), QStringLiteral("1"));
        QCOMPARE(s.value("B8"), QStringLiteral("Покрив"));
        QCOMPARE(s.formula("C7"), QStringLiteral("SUM(D7:E7)"));
        QCOMPARE(s.value("C7"), QStringLiteral("300.3"));
        QVERIFY(s.look("C7").bold);
        QCOMPARE(s.value("E8"), QStringLiteral("0")); // a shorter list reads 0
        QCOMPARE(s.look("E8").format, QStringLiteral("#,##0.00"));
        QCOMPARE(s.value("B10"), QStringLiteral("ИЗПЪЛНЕНО ЗА МЕСЕЦА, без ДДС"));
        QCOMPARE(s.look("B10").fill, QStringLiteral("DDEBF7"));
        QCOMPARE(s.formula("C10"), QStringLiteral("SUM(C7:C9)"));
        // The three group totals, 300.30 + 50.05 + 1234.56.
        QCOMPARE(s.value("C10"), QStringLiteral("1584.91"));
        QCOMPARE(s.formula("D10"), QStringLiteral("SUM(D7:D9)"));
        QCOMPARE(s.value("D10"), QStringLiteral("150.15"));
        QCOMPARE(s.value("B11"), QStringLiteral("НАТРУПАНО, без ДДС"));
        QVERIFY(s.cells.value(QStringLiteral("C11")).formula.isEmpty());
        // The first month has nothing to its left to add to, so it only repeats the month's value;
        // from the second on the formula adds the previous running cell.
        QCOMPARE(s.formula("D11"), QStringLiteral("D10"));
        QCOMPARE(s.formula("E11"), QStringLiteral("D11+E10"));
        QCOMPARE(s.value("E11"), QStringLiteral("1584.91"));
        QCOMPARE(s.formula("E12"), QStringLiteral("IF($C$10=0,0,E11/$C$10)"));
        QCOMPARE(s.value("E12"), QStringLiteral("1"));
        QCOMPARE(s.look("E12").format, QStringLiteral("0.0%"));
        QCOMPARE(s.value("B13"), QStringLiteral("ДДС 20 % за месеца"));
        QCOMPARE(s.formula("D13"), QStringLiteral("ROUND(D10*20/100,2)"));
        QCOMPARE(s.value("D13"), QStringLiteral("30.03"));
        QCOMPARE(s.value("B14"), QStringLiteral("ЗА ПЛАЩАНЕ ЗА МЕСЕЦА, с ДДС"));
        QCOMPARE(s.formula("D14"), QStringLiteral("D10+D13"));
        QCOMPARE(s.value("D14"), QStringLiteral("180.18"));
        // Row 16 is kept for the positions without a price: the five total rows end at 14 and one
        // row stays blank. Nothing is unpriced here, so it must not be written.
        QVERIFY(!s.cells.contains(QStringLiteral("B16")));
        const QStringList wrong = staleCaches(path, kPaymentsSheet);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));

        // The chart: the month and running rows, from column B two rows
        // below the unpriced line to column 8.
        const QByteArray chart = paymentsChart(path);
        QVERIFY(!chart.isEmpty());
        // The whole list is compared, so an extra reference in the chart, or the two series in the
        // other order, fails too.
        QCOMPARE(elementTexts(chart, QStringLiteral("f")),
                 (QStringList{"'График на плащанията'!$D$10:$E$10", "'График на плащанията'!$D$11:$E$11"}));
        QVERIFY(chart.contains("<c:lineChart>"));
        QVERIFY(chart.contains("C00000"));
        const QByteArray anchor = paymentsDrawing(path);
        // Anchors count from 0: columns 1 and 7 are B and H, rows 17 and 37 are 18 and 38 on the
        // sheet. The start is two below row 16, though that line is absent here.
        QCOMPARE(elementTexts(anchor, QStringLiteral("col")), (QStringList{"1", "7"}));
        QCOMPARE(elementTexts(anchor, QStringLiteral("row")), (QStringList{"17", "37"}));
    }

    // The VAT rate: a decimal comma in the label, a point in the formula.
    void vat_data()
    {
        // With one group the month's value is in row 8 and the VAT in row 11. Month 1 is 100.10,
        // so 9.5 % gives 9.5095, stored as 9.51.
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        QTest::newRow("20") << 20.0 << "ДДС 20 % за месеца" << "ROUND(D8*20/100,2)" << "20.02";
        QTest::newRow("none") << 0.0 << "ДДС 0 % за месеца" << "ROUND(D8*0/100,2)" << "0";
        QTest::newRow("9.5") << 9.5 << "ДДС 9,5 % за месеца" << "ROUND(D8*9.5/100,2)" << "9.51";
    }
    void vat()
    {
        QFETCH(double, rate);
        QFETCH(QString, label);
        QFETCH(QString, formula);
        QFETCH(QString, value);
        const Payments p({stage(QStringLiteral("СМР"), {100.10, 3})}, rate);
        QTemporaryDir dir;
        const QString path = writeDiagrams(dir, p.plan, p.d);
        const Saved s = saved(path, 5);
        QCOMPARE(s.value("B11"), label);
        QCOMPARE(s.formula("D11"), formula);
        QCOMPARE(s.value("D11"), value);
        QCOMPARE(s.formula("C8"), QStringLiteral("SUM(C7:C7)")); // one group
        const QStringList wrong = staleCaches(path, kPaymentsSheet);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Nothing priced: the note, the headers and the total rows of zeros,
    // the positions without a price in red, no chart.
    void nothingPriced()
    {
        Payments p({}, 20, QString());
        p.d.unpriced = {QStringLiteral("4.1"), QStringLiteral("4.2")};
        // Set after the diagrams were computed, so the headers have to take their dates from the
        // plan handed to the writer.
        p.plan.startDate = QDate(); // and no dates in the headers
        QTemporaryDir dir;
        const QString path = writeDiagrams(dir, p.plan, p.d);
        const Saved s = saved(path, 5);
        QCOMPARE(s.value("A4"), QStringLiteral("Няма цени (остойностена КСС или анализи на единичните цени) — "
                                               "графикът на плащанията не е построен."));
        QCOMPARE(s.value("D6"), QStringLiteral("Месец 1\n(дни 1–30)"));
        QCOMPARE(s.value("E6"), QStringLiteral("Месец 2\n(дни 31–45)"));
        QCOMPARE(s.value("B7"), QStringLiteral("ИЗПЪЛНЕНО ЗА МЕСЕЦА, без ДДС"));
        for (const char *ref : {"C7", "D7", "E7"}) {
            // With no group rows the totals start at row 7 themselves. A literal 0 stands in for
            // the sum, as a range built the usual way would run from row 7 back to row 6 and
            // include its own cell.
            QCOMPARE(s.formula(ref), QStringLiteral("0"));
            QCOMPARE(s.value(ref), QStringLiteral("0"));
        }
        QCOMPARE(s.formula("D8"), QStringLiteral("D7"));
        QCOMPARE(s.formula("E8"), QStringLiteral("D8+E7"));
        QCOMPARE(s.formula("D9"), QStringLiteral("IF($C$7=0,0,D8/$C$7)"));
        QCOMPARE(s.value("D9"), QStringLiteral("0"));
        QCOMPARE(s.value("B13"), QStringLiteral("Без цена (не са включени): 4.1, 4.2"));
        QCOMPARE(s.look("B13").color, QStringLiteral("C00000"));
        QVERIFY(paymentsChart(path).isEmpty());
        QVERIFY(part(path, QStringLiteral("xl/worksheets/_rels/sheet5.xml.rels")).isEmpty());
        const QStringList wrong = staleCaches(path, kPaymentsSheet);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // 400 days in months of 30: fourteen month columns, the last one short,
    // and the chart widened with them.
    void longSchedule()
    {
        // Thirteen full months cover 390 days and the fourteenth holds days 391–400. Counting from
        // D, the fourteenth month column is Q.
        const Payments p({stage(QStringLiteral("СМР"), {10})}, 20, QStringLiteral("анализите"), 400);
        QCOMPARE(p.d.months, 14);
        QTemporaryDir dir;
        const QString path = writeDiagrams(dir, p.plan, p.d);
        const Saved s = saved(path, 5);
        QVERIFY(s.value("Q6").startsWith(QStringLiteral("Месец 14\n(дни 391–400)\n")));
        QCOMPARE(s.formula("C7"), QStringLiteral("SUM(D7:Q7)"));
        QCOMPARE(s.formula("Q9"), QStringLiteral("P9+Q8"));
        QCOMPARE(elementTexts(paymentsChart(path), QStringLiteral("f")).value(1),
                 QStringLiteral("'График на плащанията'!$D$9:$Q$9"));
        // Counted from 0, 17 is column R, one past the last month. With two months the right edge
        // was 7, well beyond their last column E.
        QCOMPARE(elementTexts(paymentsDrawing(path), QStringLiteral("col")), (QStringList{"1", "17"}));
        const QStringList wrong = staleCaches(path, kPaymentsSheet);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

ZMO_TEST(TestLkgWorkbookPayments)
#include "tst_workbookpayments.moc"
