/*
 * Builds plans and diagrams, saves them as workbooks and checks the sixth sheet, which sums up the
 * others mostly through formulas. Two things move the expected addresses: a section or row that
 * has nothing to show is left out and pulls the later ones up, and the ranges in the formulas
 * depend on the number of plan rows, trades and days on the other sheets. A change to a test plan
 * therefore shifts many checks at once. Figures that need prices or analyses are set on the
 * computed diagrams before the file is written.
 */
#include "lkg/workbookfixture.h"
#include "support/testmain.h"

#include <QTest>

using namespace wbtest;

namespace summarytest {

const QString kSummarySheet = QStringLiteral("Обобщени показатели");

// Twenty rows over 60 days: a stage on days 1–45, three trades, a branch of
// level 2 and one of level 1 without days (neither a stage), two positions
// of the bill and milestones.
lkg::Plan twentyRows()
{
    // The one row with both a quantity and a norm: 40 × 1.5 = 60 is the whole sum expected in C12,
    // and 60 / 8 = 7.5 the one in C13.
    lkg::Row wall = activity(2, QStringLiteral("Зидария"), 1, 20, 3, QStringLiteral("Зидар [3]"));
    wall.kssPosition = QStringLiteral("1.1");
    wall.basis = QStringLiteral("КСС поз. 1.1");
    wall.quantity = 40;
    wall.hasQuantity = true;
    wall.norm = 1.5;
    wall.hasNorm = true;
    // Has a position but no quantity, so it raises the count of positions to 2 and leaves the
    // labour sums alone. The three trades overlap on days 15–20, which makes the peak 3 + 2 + 2 =
    // 7.
    lkg::Row plaster = activity(3, QStringLiteral("Мазилка"), 10, 30, 2, QStringLiteral("Мазач [2]"));
    plaster.kssPosition = QStringLiteral("1.2");
    lkg::Row framework = activity(4, QStringLiteral("Временно строителство"), 1, 2, 0);
    framework.basis = QStringLiteral("Наредба № 3"); // a basis, not a position of the bill
    QList<lkg::Row> rows{branch(1, 1, QStringLiteral("Груб строеж"), 1, 45), wall, plaster, framework,
                         activity(5, QStringLiteral("Боядисване"), 15, 40, 2, QStringLiteral("Бояджия [2]")),
                         branch(6, 2, QStringLiteral("Покрив"), 30, 40), branch(7, 1, QStringLiteral("Без дни"), 0, 0)};
    // Thirteen milestones fill the plan up to twenty rows. The schedule's rows start at 9 on its
    // sheet, so the summed ranges end at 28; another row count would change each of them.
    for (int n = 8; n <= 20; ++n)
        rows << milestone(n, QStringLiteral("Акт %1").arg(n), 60);
    lkg::Plan p = plan(60, 7, rows);
    p.framing = QStringLiteral("pismo");
    return p;
}

// Shifts of 0 mean that none are known: the sheet then shows the machine days alone, as for the
// second group in everySection.
dg::GroupSeries machines(const QString &name, int peak, int days, double shifts)
{
    dg::GroupSeries g;
    g.name = name;
    g.peak = peak;
    g.machineDays = days;
    g.machineShifts = shifts;
    return g;
}

// Sets only what the summary counts, the material itself and the number of its delivery days.
dg::MaterialFlow deliveredOn(const QString &name, const QList<int> &days)
{
    dg::MaterialFlow m;
    m.name = name;
    m.deliveries = days;
    return m;
}

// The diagrams of the plan with analyses, machines, materials and payments.
dg::Diagrams everything(const lkg::Plan &p)
{
    // Computed without analyses or prices, this yields the trades and the daily workforce from the
    // plan; the fields set below supply the rest.
    dg::Diagrams d = dg::compute(p, nullptr, nullptr, dg::Meta());
    d.hasAnalyses = true;
    d.groups = {machines(QStringLiteral("Кранове"), 2, 14, 12.345), machines(QStringLiteral("Багер"), 1, 3, 0)};
    // Three deliveries and two, for the "2 / 5" in section 6.
    d.materials = {deliveredOn(QStringLiteral("Тухла"), {3, 10, 17}), deliveredOn(QStringLiteral("Разтвор"), {5, 12})};
    d.paymentsBasis = QStringLiteral("остойностената КСС");
    // Set by hand and not derived from each other, so the three must be kept in step: 1000 +
    // 2500.5 = 3500.5. The second month is the larger one, which section 7 has to find.
    d.monthly = {1000, 2500.5};
    d.cumulative = {1000, 3500.5};
    d.total = 3500.5;
    return d;
}

} // namespace summarytest

using namespace summarytest;

// The summary sheet: its sections, their rows and the formulas over the
// other sheets.
class TestLkgWorkbookSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every section present, row by row.
    void everySection()
    {
        const lkg::Plan p = twentyRows();
        const dg::Diagrams d = everything(p);
        // The row addresses on the workforce sheet rest on this: three trades take rows 9–11 and
        // the daily total comes in row 12.
        QCOMPARE(d.trades.size(), 3);
        QTemporaryDir dir;
        const QString path = writeDiagrams(dir, p, d);
        const Saved s = saved(path, 6);
        QCOMPARE(s.value("A2"), QStringLiteral("ОБОБЩЕНИ ПОКАЗАТЕЛИ И КОЕФИЦИЕНТИ"));
        QCOMPARE(s.look("A2").size, QStringLiteral("14"));
        QCOMPARE(s.value("A3"), QStringLiteral("Обект: Училище"));
        QCOMPARE(s.value("A4"), QStringLiteral("Участник: Строител ООД"));
        // 1. The term and the one stage.
        QCOMPARE(s.value("A6"), QStringLiteral("1. Срок и етапи"));
        QCOMPARE(s.look("A6").fill, QStringLiteral("1F3864"));
        QVERIFY(merges(path, 6).contains(QStringLiteral("A6:D6")));
        QCOMPARE(s.value("B7"), QStringLiteral("Срок за изпълнение на СМР"));
        QCOMPARE(s.value("C7"), QStringLiteral("60 календарни дни"));
        QCOMPARE(s.value("D7"), QStringLiteral("От възлагателното писмо до Акт 15"));
        QCOMPARE(s.value("B8"), QStringLiteral("Груб строеж"));
        QCOMPARE(s.value("C8"), QStringLiteral("дни 1–45"));
        QCOMPARE(s.value("D8"), QStringLiteral("45 дни (75 % от срока)"));
        // Neither the branch of level 2 nor the one without days may become a stage. Row 9 stays
        // blank and the next section starts at 10.
        QVERIFY(!s.cells.contains(QStringLiteral("B9")));
        // 2. The binding to the bill and the analyses.
        QCOMPARE(s.value("A10"), QStringLiteral("2. Обвързаност с КСС и анализите"));
        // Counts 1.1 and 1.2. The temporary works have a basis too, but no position, and must not
        // be counted.
        QCOMPARE(s.value("C11"), QStringLiteral("2"));
        QVERIFY(s.cells.contains(QStringLiteral("D11")));
        QCOMPARE(s.formula("C12"), QStringLiteral("SUM('Линеен график'!L9:L28)"));
        QCOMPARE(s.value("C12"), QStringLiteral("60"));
        QCOMPARE(s.look("C12").format, QStringLiteral("#,##0.00"));
        QCOMPARE(s.value("D12"), QStringLiteral("Колона „Ч.Ч. общо“ — нормите за труд от анализите"));
        QCOMPARE(s.formula("C13"), QStringLiteral("SUM('Линеен график'!M9:M28)"));
        QCOMPARE(s.value("C13"), QStringLiteral("7.5"));
        // One column a day from C: sixty days end at BJ.
        QCOMPARE(s.formula("C14"), QStringLiteral("SUM('Диаграма работна ръка'!C12:BJ12)"));
        QVERIFY(s.look("C14").format.isEmpty());
        // This row exists because the diagrams have analyses; bareSchedule shows the section
        // without it.
        QCOMPARE(s.formula("C15"), QStringLiteral("SUM('Линеен график'!U9:U28)"));
        QCOMPARE(s.value("D15"), QStringLiteral("Колона „Мсм общо (водеща)“"));
        // 3. The workforce over R.
        QCOMPARE(s.value("A17"), QStringLiteral("3. Работна ръка (от листа „Диаграма работна ръка“)"));
        QCOMPARE(s.formula("C18"), QStringLiteral("MAX('Диаграма работна ръка'!C12:BJ12)"));
        QCOMPARE(s.value("C18"), QStringLiteral("7"));
        // The average is taken over the whole term, 60 days, and not only over the days with
        // people at work.
        QCOMPARE(s.formula("C19"), QStringLiteral("SUM('Диаграма работна ръка'!C12:BJ12)/60"));
        // The average divided by the peak. The test for 0 comes first because a plan without
        // workers would otherwise divide by zero.
        QCOMPARE(s.formula("C20"), QStringLiteral("IF(MAX('Диаграма работна ръка'!C12:BJ12)=0,0,SUM('Диаграма "
                                                  "работна ръка'!C12:BJ12)/60/MAX('Диаграма работна ръка'!C12:BJ12))"));
        QCOMPARE(s.value("D20"), QStringLiteral("≥ 0,5 (методиката на умението)"));
        // The share of days above the average. COUNTIF takes its condition as text, so the sign is
        // joined to the computed average.
        QCOMPARE(s.formula("C21"), QStringLiteral("COUNTIF('Диаграма работна ръка'!C12:BJ12,\">\"&SUM('Диаграма "
                                                  "работна ръка'!C12:BJ12)/60)/60"));
        // 4. The trades, each over its row of the diagram.
        QCOMPARE(s.value("A23"), QStringLiteral("4. Бригади по специалности (максимален брой, по диаграмата)"));
        QCOMPARE(s.value("B24"), QStringLiteral("Зидар"));
        QCOMPARE(s.formula("C24"), QStringLiteral("MAX('Диаграма работна ръка'!C9:BJ9)"));
        QCOMPARE(s.value("C24"), QStringLiteral("3"));
        QCOMPARE(s.formula("C25"), QStringLiteral("MAX('Диаграма работна ръка'!C10:BJ10)"));
        QCOMPARE(s.formula("C26"), QStringLiteral("MAX('Диаграма работна ръка'!C11:BJ11)"));
        // 5. The machine groups.
        QCOMPARE(s.value("A28"), QStringLiteral("5. Механизация (максимален брой и машинодни по графика)"));
        QCOMPARE(s.value("B29"), QStringLiteral("Кранове"));
        QCOMPARE(s.value("C29"), QStringLiteral("2"));
        // Shown to two decimals with a decimal comma, so 12.345 reads 12,35.
        QCOMPARE(s.value("D29"), QStringLiteral("машинодни: 14 · мсм по анализите: 12,35"));
        QCOMPARE(s.value("D30"), QStringLiteral("машинодни: 3"));
        // 6. Materials, 7. payments.
        QCOMPARE(s.value("A32"), QStringLiteral("6. Материали"));
        QCOMPARE(s.value("B33"), QStringLiteral("Видове материали / доставки"));
        QCOMPARE(s.value("C33"), QStringLiteral("2 / 5"));
        QCOMPARE(s.value("D33"), QStringLiteral("По нормите на разход от анализите"));
        QCOMPARE(s.value("A35"), QStringLiteral("7. Плащания"));
        QCOMPARE(s.value("C36"), QStringLiteral("3 500,50 €"));
        QCOMPARE(s.value("D36"), QStringLiteral("По остойностената КСС"));
        QCOMPARE(s.value("C37"), QStringLiteral("Месец 2"));
        QCOMPARE(s.value("D37"), QStringLiteral("2 500,50 € без ДДС"));
        // Section 7 is the last one, so nothing may follow its second row.
        QVERIFY(!s.cells.contains(QStringLiteral("B38")));
        const QStringList wrong = staleCaches(path, kSummarySheet);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // The framing of the term, and a stage's share of it.
    void term_data()
    {
        // Each row gives the framing and the term, then the two texts that depend on them. The
        // stage stays on days 1–45 throughout, so its share changes with the term alone.
        QTest::addColumn<QString>("framing");
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("share");
        QTest::newRow("from the letter") << "pismo" << 120 << "От възлагателното писмо до Акт 15"
                                         << "45 дни (37,5 % от срока)";
        QTest::newRow("from Act 2") << "akt2" << 120 << "От Акт 2 до Констативен акт обр. 15"
                                    << "45 дни (37,5 % от срока)";
        // Without a framing the text is the same as for Act 2. 45 of 90 days is a whole
        // percentage, written without decimals.
        QTest::newRow("no framing") << "" << 90 << "От Акт 2 до Констативен акт обр. 15" << "45 дни (50 % от срока)";
        // A term of 0 must not divide by zero: the share comes out as it would for a term of one
        // day, 45 / 1 = 4500 %.
        QTest::newRow("no term") << "pismo" << 0 << "От възлагателното писмо до Акт 15" << "45 дни (4500 % от срока)";
    }
    void term()
    {
        QFETCH(QString, framing);
        QFETCH(int, term);
        QFETCH(QString, from);
        QFETCH(QString, share);
        lkg::Plan p = plan(term, 7, {branch(1, 1, QStringLiteral("Етап 1"), 1, 45),
                                     activity(2, QStringLiteral("Изкоп"), 1, 45, 2)});
        p.framing = framing;
        QTemporaryDir dir;
        const Saved s = saved(write(dir, p), 6);
        QCOMPARE(s.value("C7"), QStringLiteral("%1 календарни дни").arg(term));
        QCOMPARE(s.value("D7"), from);
        QCOMPARE(s.value("C8"), QStringLiteral("дни 1–45"));
        QCOMPARE(s.value("D8"), share);
    }

    // The least there is: no participant, no stage, no analyses, trades,
    // machines or prices.
    void bareSchedule()
    {
        // Supervising staff with no workers: the only row yields neither a trade nor a head count,
        // so the section on trades disappears and the peak is 0.
        lkg::Row staff = activity(1, QStringLiteral("Технически ръководител"), 1, 5, 0);
        staff.itr = true;
        QTemporaryDir dir;
        const QString path = write(dir, plan(5, 7, {staff}), nullptr, an::ExportInfo{});
        const Saved s = saved(path, 6);
        QCOMPARE(s.value("A3"), QStringLiteral("Обект: Училище"));
        // Without a participant the line is left out, but its row stays blank: section 1 still
        // starts at row 6.
        QVERIFY(!s.cells.contains(QStringLiteral("A4")));
        QCOMPARE(s.value("A6"), QStringLiteral("1. Срок и етапи"));
        // No stage: section 2 from row 9 of the file.
        QCOMPARE(s.value("A9"), QStringLiteral("2. Обвързаност с КСС и анализите"));
        QCOMPARE(s.value("C10"), QStringLiteral("0"));
        QCOMPARE(s.value("D11"), QStringLiteral("Колона „Ч.Ч. общо“ — разходните норми"));
        // With no trades the daily total moves up to row 9, from row 12 in everySection, and the
        // five days end at column G.
        QCOMPARE(s.formula("C13"), QStringLiteral("SUM('Диаграма работна ръка'!C9:G9)"));
        // No machine-shift row: section 3 one row higher.
        QVERIFY(!s.cells.contains(QStringLiteral("B14")));
        QCOMPARE(s.value("A15"), QStringLiteral("3. Работна ръка (от листа „Диаграма работна ръка“)"));
        QCOMPARE(s.value("C16"), QStringLiteral("0"));
        QCOMPARE(s.value("C18"), QStringLiteral("0")); // K1 through its guard
        // No trades, no machines: "6. Материали" at s+7, then the end.
        QCOMPARE(s.value("A21"), QStringLiteral("6. Материали"));
        QCOMPARE(s.value("C22"), QStringLiteral("0 / 0"));
        QCOMPARE(s.value("D22"), QStringLiteral("Без количества — няма анализи"));
        // Nothing priced: no section 7, the sheet ends with the materials.
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it)
            QVERIFY2(QString(it.key()).remove(0, 1).toInt() <= 22, qPrintable(it.key()));
        // Matters here most for the formulas over an empty workforce, where the stored zeros have
        // to agree with the guards.
        const QStringList wrong = staleCaches(path, kSummarySheet);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // The month of the largest value: the earlier of equal ones.
    void bestMonth_data()
    {
        // Each row gives the monthly values, then the month and the amount the last row of the
        // sheet should name.
        QTest::addColumn<QList<double>>("months");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("value");
        // Months 2 and 3 tie at 300, so a later month must be strictly larger to replace the one
        // found.
        QTest::newRow("two equal") << QList<double>{100, 300, 300} << "Месец 2" << "300,00 € без ДДС";
        QTest::newRow("the first") << QList<double>{500, 300, 300} << "Месец 1" << "500,00 € без ДДС";
        // One value for a schedule of three months: the search must cope with the missing ones,
        // and a largest value of 0 still names month 1.
        QTest::newRow("a short list") << QList<double>{0} << "Месец 1" << "0,00 € без ДДС";
    }
    void bestMonth()
    {
        QFETCH(QList<double>, months);
        QFETCH(QString, month);
        QFETCH(QString, value);
        // Ninety days make exactly three months, confirmed below before the values are replaced.
        const lkg::Plan p = plan(90, 7, {});
        dg::Diagrams d = dg::compute(p, nullptr, nullptr, dg::Meta());
        QCOMPARE(d.months, 3);
        d.paymentsBasis = QStringLiteral("анализите");
        d.monthly = months;
        // The same for each data row although only the first adds up to it (100 + 300 + 300), so
        // C25 must show the given total and not a new sum of the months.
        d.total = 700;
        QTemporaryDir dir;
        const Saved s = saved(writeDiagrams(dir, p, d), 6);
        // No stages, trades or machines, so the materials start at row 21 as in bareSchedule.
        // Their single line and a blank row put the payments at 24.
        QCOMPARE(s.value("A21"), QStringLiteral("6. Материали"));
        QCOMPARE(s.value("A24"), QStringLiteral("7. Плащания"));
        QCOMPARE(s.value("C25"), QStringLiteral("700,00 €"));
        QCOMPARE(s.value("D25"), QStringLiteral("По анализите"));
        QCOMPARE(s.value("C26"), month);
        QCOMPARE(s.value("D26"), value);
    }
};

ZMO_TEST(TestLkgWorkbookSummary)
#include "tst_workbooksummary.moc"
