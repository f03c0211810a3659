/*
 * Writes small hand-built plans to a workbook, reads the saved sheets back and compares cell
 * values, formulas, fills and borders, along with the XML of charts and drawings. Sheet 1 is the
 * linear schedule, sheet 2 holds workers per day and sheet 3 machines per day; sheet 1 takes its
 * day totals from sheet 2. The expected addresses follow from a plan's rows, trades or machine
 * groups and days, so adding one of these moves them. Each test saves into its own temporary
 * directory, so no test depends on another.
 */
#include "lkg/workbookfixture.h"
#include "support/testmain.h"

#include <QTest>

using namespace wbtest;

namespace {

// The texts of every element of a local name, in document order.
QStringList texts(const QByteArray &xml, const QString &element)
{
    // readElementText moves the reader to the matching end tag and by default raises an error on a
    // child element, so this suits only elements that hold plain text, such as f, col and row.
    // name() leaves out the namespace prefix. On malformed XML atEnd turns true and the list comes
    // out short, which the comparison in the test then shows.
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element)
            out << r.readElementText();
    }
    return out;
}

// Twelve rows over 60 days, three trades that meet on days 15 to 20 with
// seven workers; the rest are stages, milestones and rows without workers.
lkg::Plan sixtyDays(int workDays)
{
    // The row count is fixed by the expected formulas, which span sheet rows 9 to 20. The crews
    // that overlap give 3 + 2 + 2 = 7, which sets the height of the histogram, so changing a crew
    // or a period can move everything below it.
    lkg::Row staff = activity(7, QStringLiteral("Технически ръководител"), 1, 60, 0);
    staff.itr = true;
    return plan(60, workDays,
                {branch(1, 1, QStringLiteral("Груб строеж"), 1, 40),
                 activity(2, QStringLiteral("Зидария"), 1, 20, 3, QStringLiteral("Зидар [3]")),
                 activity(3, QStringLiteral("Мазилка"), 10, 30, 2, QStringLiteral("Мазач [2]")),
                 activity(4, QStringLiteral("Боядисване"), 15, 40, 2, QStringLiteral("Бояджия [2]")),
                 milestone(5, QStringLiteral("Акт 14"), 40), branch(6, 1, QStringLiteral("Довършване"), 41, 60), staff,
                 activity(8, QStringLiteral("Доставка"), 41, 45, 0),
                 row(9, lkg::RowKind::OutsideTerm, 2, QStringLiteral("Гаранция"), 0, 0),
                 branch(10, 2, QStringLiteral("Приемане"), 46, 60),
                 activity(11, QStringLiteral("Почистване"), 46, 50, 0), milestone(12, QStringLiteral("Акт 15"), 60)});
}

// Builds a machine series by hand and derives peak and machineDays from perDay, so the three
// agree. A one-day period gets 2 machines and a longer one 1: {3, 17} and {25, 25} give a peak of
// 2 and 15 + 2 = 17 machine-days. Periods must lie within 1 to days; where two overlap, the later
// one overwrites the earlier.
dg::GroupSeries group(const QString &name, const QStringList &names, const QList<QPair<int, int>> &periods,
                      double shifts, int days)
{
    dg::GroupSeries g;
    g.name = name;
    g.names = names;
    // Days count from 1, so the list has one extra element and index 0 stays unused.
    g.perDay = QList<int>(days + 1, 0);
    for (const QPair<int, int> &p : periods) {
        for (int d = p.first; d <= p.second; ++d)
            g.perDay[d] = p.first == p.second ? 2 : 1;
    }
    for (int d = 1; d <= days; ++d) {
        g.peak = std::max(g.peak, g.perDay.at(d));
        g.machineDays += g.perDay.at(d);
    }
    g.machineShifts = shifts;
    g.periods = periods;
    return g;
}

} // namespace

// The workforce and machinery diagram sheets.
class TestLkgWorkbookDiagrams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // N 12, T 60, three trades, R_max 7, a five-day week.
    void workforce()
    {
        QTemporaryDir dir;
        // Three trades take rows 9 to 11, the total row 12 and the working-day row 13. Day 1 is
        // column C, so day 6 is H and day 60 is BJ.
        const QString path = write(dir, sixtyDays(5));
        const Saved w = saved(path, 2);
        QCOMPARE(w.value("B9"), QStringLiteral("Зидар"));
        QCOMPARE(w.value("B11"), QStringLiteral("Бояджия"));
        // For each plan row the first two factors are 1 only if the day in C8 lies between its
        // start in P and its end in Q; the third is the trade's workers in that row. On day 1 only
        // the first trade is active, so the sum is 3, times 1 for a working day.
        QCOMPARE(w.formula("C9"), QStringLiteral("SUMPRODUCT(('Линеен график'!$P$9:$P$20<=C$8)*('Линеен график'!$Q$9:"
                                                 "$Q$20>=C$8)*('Линеен график'!CG$9:CG$20))*C$13"));
        QCOMPARE(w.value("C9"), QStringLiteral("3"));
        QCOMPARE(w.look("C9").fill, QStringLiteral("DDEBF7"));
        QVERIFY(w.look("C10").fill.isEmpty()); // no plasterer on day 1
        // The trade rows already carry the working-day factor, so the total is a plain sum.
        QCOMPARE(w.formula("C12"), QStringLiteral("SUM(C9:C11)"));
        QCOMPARE(w.value("B12"), QStringLiteral("ОБЩО РАБОТНИЦИ НА ДЕН"));
        QCOMPARE(w.value("B13"), QStringLiteral("Работен ден (1/0)"));
        QCOMPARE(w.value("C13"), QStringLiteral("1"));
        QCOMPARE(w.value("H13"), QStringLiteral("0")); // day 6, a Saturday
        QVERIFY(w.value("A4").contains(QStringLiteral("; почивните дни (ред „Работен ден“) не се броят. ")));
        // Histogram of 7 levels from row 16, the indicators below it.
        QCOMPARE(w.value("B15"), QStringLiteral("Хистограма (1 клетка = 1 работник)"));
        QCOMPARE(w.value("B16"), QStringLiteral("7"));
        QCOMPARE(w.value("B22"), QStringLiteral("1"));
        QCOMPARE(w.value("B25"), QStringLiteral("Показатели на равномерността"));
        // The indicators build on each other: worker-days, days, peak, mean, days above the mean,
        // days with workers, then the ratios. The ratios that divide by the peak, the mean or the
        // days with workers need an IF, because these can be 0; the number of days needs none.
        QCOMPARE(w.formula("C26"), QStringLiteral("SUM(C12:BJ12)"));
        QCOMPARE(w.value("C27"), QStringLiteral("60"));
        QCOMPARE(w.formula("C28"), QStringLiteral("MAX(C12:BJ12)"));
        QCOMPARE(w.value("C28"), QStringLiteral("7"));
        QCOMPARE(w.formula("C29"), QStringLiteral("C26/C27"));
        QCOMPARE(w.formula("C30"), QStringLiteral("COUNTIF(C12:BJ12,\">\"&C29)"));
        QCOMPARE(w.formula("C31"), QStringLiteral("COUNTIF(C12:BJ12,\">0\")"));
        QCOMPARE(w.formula("C32"), QStringLiteral("IF(C28>0,C29/C28,0)"));
        QCOMPARE(w.look("C32").color, QStringLiteral("C00000"));
        QCOMPARE(w.look("C32").format, QStringLiteral("0.000"));
        QCOMPARE(w.formula("C33"), QStringLiteral("C30/C27"));
        QCOMPARE(w.formula("C34"), QStringLiteral("IF(C29>0,C28/C29,0)"));
        QCOMPARE(w.formula("C35"), QStringLiteral("IF(C31>0,C30/C31,0)"));
        // The red line on the level of R_ср rounded.
        const int level = int(std::floor(w.value("C29").toDouble() + 0.5));
        const QString line = QString::number(16 + 7 - level);
        QCOMPARE(w.look("B" + line).color, QStringLiteral("C00000"));
        QCOMPARE(w.look("C" + line).top, QStringLiteral("C00000"));
        QVERIFY(w.value("BK" + line).startsWith(QStringLiteral("◄ R_ср = ")));
        // The chart over the total row, two rows below the indicators, up to column 40.
        const QByteArray chart = part(path, QStringLiteral("xl/charts/chart1.xml"));
        // The f elements are the chart's cell references: first the day numbers of row 8, then the
        // totals.
        QCOMPARE(texts(chart, QStringLiteral("f")),
                 (QStringList{"'Диаграма работна ръка'!$C$8:$BJ$8", "'Диаграма работна ръка'!$C$12:$BJ$12"}));
        const QByteArray drawing = part(path, QStringLiteral("xl/drawings/drawing1.xml"));
        // Drawing anchors count from 0, so 1 and 39 are columns B and AN, and row 37 is sheet row
        // 38. The indicators end on row 35, which leaves rows 36 and 37 blank.
        QCOMPARE(texts(drawing, QStringLiteral("col")), (QStringList{"1", "39"}));
        QCOMPARE(texts(drawing, QStringLiteral("row")), (QStringList{"37", "59"}));
        // The linear sheet: the trades after the spacer, its day totals from this sheet.
        const Saved l = saved(path, 1);
        // On this sheet the days run from X to CE, CF is the spacer and CG to CI hold the trades.
        // The first trade's activity is the second plan row, hence sheet row 10, and it has
        // workers in its own column only.
        QCOMPARE(l.value("CG6"), QStringLiteral("Зидар"));
        QCOMPARE(l.value("CG10"), QStringLiteral("3"));
        QCOMPARE(l.value("CI12"), QStringLiteral("2"));
        QVERIFY(l.value("CH10").isEmpty());
        // The plan rows end at 20, the day totals are on row 22 and the mean on row 23. The totals
        // are links, so they must follow the total row of the other sheet wherever the number of
        // trades puts it.
        QCOMPARE(l.formula("X22"), QStringLiteral("'Диаграма работна ръка'!C12"));
        QCOMPARE(l.value("AM22"), QStringLiteral("7")); // day 16
        QCOMPARE(l.formula("J23"), QStringLiteral("SUM(X22:CE22)/60"));
        QCOMPARE(l.value("J23"), w.value("C29"));
        QCOMPARE(l.formula("L23"), QStringLiteral("MAX(X22:CE22)"));
    }

    // Seven working days a week: no working-day row and no factor.
    void sevenDayWeek()
    {
        QTemporaryDir dir;
        const Saved w = saved(write(dir, sixtyDays(7)), 2);
        // The formula has to end with the brackets of SUMPRODUCT: a factor pointing at an empty
        // cell would turn each count into 0. The note in A4 drops its clause on days off as well.
        QVERIFY(w.formula("C9").endsWith(QStringLiteral("('Линеен график'!CG$9:CG$20))")));
        QVERIFY(!w.cells.contains(QStringLiteral("B13")));
        QVERIFY(!w.cells.contains(QStringLiteral("C13")));
        QVERIFY(w.value("A4").contains(QStringLiteral("Ден край). Средната")));
    }

    // No trades: the total row is row 9 of zeros, the histogram one red level.
    void noTrades()
    {
        lkg::Row staff = activity(1, QStringLiteral("Технически ръководител"), 1, 5, 0);
        staff.itr = true;
        QTemporaryDir dir;
        const QString path = write(dir, plan(5, 5, {staff, milestone(2, QStringLiteral("Акт 15"), 5)}));
        const Saved w = saved(path, 2);
        QCOMPARE(w.value("B9"), QStringLiteral("ОБЩО РАБОТНИЦИ НА ДЕН"));
        QCOMPARE(w.value("C9"), QStringLiteral("0"));
        // With no trade rows above it the total is a plain 0. A sum built as for other plans would
        // run from row 9 to row 8 and so include its own cell.
        QVERIFY(w.formula("C9").isEmpty());
        QCOMPARE(w.value("B10"), QStringLiteral("Работен ден (1/0)"));
        QCOMPARE(w.value("B12"), QStringLiteral("Хистограма (1 клетка = 1 работник)"));
        QCOMPARE(w.value("B13"), QStringLiteral("1"));
        // A mean of 0 rounds to level 0, which has no row, so the line is expected on level 1.
        // Days 1 to 5 fill C to G, which puts the label in H.
        QCOMPARE(w.look("B13").color, QStringLiteral("C00000"));
        QCOMPARE(w.look("G13").top, QStringLiteral("C00000"));
        QCOMPARE(w.value("H13"), QStringLiteral("◄ R_ср = 0"));
        QVERIFY(!w.cells.contains(QStringLiteral("B14")));
        QCOMPARE(w.formula("C17"), QStringLiteral("SUM(C9:G9)"));
        QCOMPARE(w.value("C17"), QStringLiteral("0"));
        // These are mean over peak, peak over mean, and days above the mean over days with
        // workers. Each divisor is 0 here, so the IF guards must give 0 and not a division error.
        for (const char *ref : {"C23", "C25", "C26"})
            QCOMPARE(w.value(ref), QStringLiteral("0"));
        QVERIFY(!part(path, QStringLiteral("xl/charts/chart1.xml")).isEmpty());
        QCOMPARE(saved(path, 1).formula("X12"), QStringLiteral("'Диаграма работна ръка'!C9"));
    }

    // Two and three workers: R_ср 2,5 draws the red line on level 3 of 3.
    void averageLine()
    {
        QTemporaryDir dir;
        // The second activity covers day 2 only, so the days have 2 and 3 workers and the mean is
        // 5 / 2 = 2.5. floor(2.5 + 0.5) is 3, the top level, on row 14.
        const QString path = write(dir, plan(2, 7,
                                             {activity(1, QStringLiteral("Зидария"), 1, 2, 2, QStringLiteral("Зидар [2]")),
                                              activity(2, QStringLiteral("Ъгли"), 2, 2, 1, QStringLiteral("Зидар [1]"))}));
        const Saved w = saved(path, 2);
        QCOMPARE(w.value("B14"), QStringLiteral("3"));
        QCOMPARE(w.look("B14").color, QStringLiteral("C00000"));
        QCOMPARE(w.look("C14").top, QStringLiteral("C00000"));
        // The line crosses every day, so C14 has the red border although day 1 does not reach
        // level 3. The border and the fill are therefore checked apart.
        QVERIFY(w.look("C14").fill.isEmpty());            // 2 workers on day 1
        QCOMPARE(w.look("D14").fill, QStringLiteral("1F4E79")); // the peak
        QCOMPARE(w.look("C15").fill, QStringLiteral("5B9BD5"));
        QVERIFY(w.look("C15").top.isEmpty());
        // The label is text with a decimal comma, while the mean on the linear sheet is stored as
        // a number with a point.
        QCOMPARE(w.value("E14"), QStringLiteral("◄ R_ср = 2,5"));
        QCOMPARE(w.look("B15").color, QStringLiteral("1F3864"));
        const Saved l = saved(path, 1);
        // The linear sheet has a histogram of its own with the level numbers in W, left of the
        // days, so day 2 is column Y here and D on the other sheet.
        QCOMPARE(l.value("W15"), QStringLiteral("3"));
        QCOMPARE(l.look("W15").top, QStringLiteral("C00000"));
        QCOMPARE(l.look("Y15").fill, QStringLiteral("1F4E79"));
        QCOMPARE(l.value("J13"), QStringLiteral("2.5"));
    }

    void noMachines()
    {
        QTemporaryDir dir;
        const QString path = write(dir, plan(5, 7, {activity(1, QStringLiteral("Зидария"), 1, 5, 2)}));
        const Saved m = saved(path, 3);
        QCOMPARE(m.value("B8"), QStringLiteral("СЕКЦИЯ 1 – брой машини × ден"));
        QCOMPARE(m.value("B9"), QStringLiteral("ОБЩО МАШИНИ НА ДЕН"));
        QCOMPARE(m.value("G9"), QStringLiteral("0"));
        QCOMPARE(m.value("B11"), QStringLiteral("СЕКЦИЯ 2 – ленти: периоди на използване (за договорите за наем)"));
        QVERIFY(m.value("B13").startsWith(QStringLiteral("Съответствие: група машини")));
        QCOMPARE(m.value("B14"), QStringLiteral("Група"));
        // Row 14 is the heading of the table of groups, so an empty row 15 shows that no group was
        // written.
        QVERIFY(!m.cells.contains(QStringLiteral("B15")));
        // A sheet has a rels part only if it links to another part, such as a drawing. Here the
        // machinery sheet gets no chart, while the workforce sheet keeps its own.
        QVERIFY(part(path, QStringLiteral("xl/worksheets/_rels/sheet3.xml.rels")).isEmpty());
        QVERIFY(!part(path, QStringLiteral("xl/worksheets/_rels/sheet2.xml.rels")).isEmpty());
    }

    // Two groups over 30 days: one used on days 3–17 and 25, one never.
    void machinery_data()
    {
        // The source of the counts changes only the note in A4 and the heading of the names
        // column; the groups and the other expected cells are the same for both rows.
        QTest::addColumn<bool>("fromAnalyses");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("names");
        QTest::newRow("from the analyses") << true << "Брой машини по дни според машиносмените"
                                           << "Наименования в анализите на единичните цени";
        QTest::newRow("from the schedule") << false << "Брой машини по дни по колоната „Механизация“"
                                           << "Наименования в графика";
    }
    void machinery()
    {
        QFETCH(bool, fromAnalyses);
        QFETCH(QString, note);
        QFETCH(QString, names);
        const lkg::Plan p = plan(30, 7, {});
        // compute supplies the rest of the diagrams for an empty plan. The flag and the groups are
        // then set by hand, so the sheet is tested apart from how machines are counted.
        dg::Diagrams d = dg::compute(p, nullptr, nullptr, dg::Meta());
        d.hasAnalyses = fromAnalyses;
        d.groups = {group(QStringLiteral("Кранове"), {QStringLiteral("Автокран"), QStringLiteral("Кран 25 т")},
                          {{3, 17}, {25, 25}}, 12.345, 30),
                    group(QStringLiteral("Багер"), {QStringLiteral("Багер")}, {}, 0, 30)};
        QTemporaryDir dir;
        const QString path = writeDiagrams(dir, p, d);
        const Saved m = saved(path, 3);
        QVERIFY(m.value("A4").startsWith(note));
        // The groups take rows 9 and 10, the total row 11 and the bars rows 14 and 15. Day 3 is
        // column E, day 25 is AA and day 30 is AF.
        QCOMPARE(m.value("A9"), QStringLiteral("1"));
        QCOMPARE(m.value("B9"), QStringLiteral("Кранове"));
        QCOMPARE(m.value("E9"), QStringLiteral("1"));
        QCOMPARE(m.look("E9").fill, QStringLiteral("FCE4D6"));
        // A day without machines is a cell that exists but has no value, not a 0.
        QVERIFY(m.cells.contains(QStringLiteral("D9")));
        QVERIFY(m.value("D9").isEmpty());
        QCOMPARE(m.formula("AA11"), QStringLiteral("SUM(AA9:AA10)"));
        QCOMPARE(m.value("AA11"), QStringLiteral("2"));
        QCOMPARE(m.look("E14").fill, QStringLiteral("ED7D31"));
        QVERIFY(m.look("D14").fill.isEmpty());
        QCOMPARE(m.look("AA14").fill, QStringLiteral("ED7D31"));
        QCOMPARE(m.value("AH14"), QStringLiteral("дни 3–17, 25"));
        QCOMPARE(m.value("AH15"), QStringLiteral("дни "));
        QVERIFY(m.look("E15").fill.isEmpty());
        QCOMPARE(m.value("C18"), names);
        const QStringList merged = merges(path, 3);
        // The table lies under the day columns, so each of its cells is merged over several of
        // them. The value of a merged range is in its first cell, hence the reads from C, AM, AQ
        // and AU.
        for (const char *range : {"C18:AL18", "AM18:AP18", "AQ18:AT18", "AU18:AX18", "C19:AL19", "AU20:AX20"})
            QVERIFY2(merged.contains(QString::fromLatin1(range)), range);
        QCOMPARE(m.value("C19"), QStringLiteral("Автокран; Кран 25 т"));
        QCOMPARE(m.formula("AM19"), QStringLiteral("MAX(C9:AF9)"));
        QCOMPARE(m.value("AM19"), QStringLiteral("2"));
        // 12.345 is rounded in the stored value and not only by the format. The group with 0
        // shifts shows a dash instead of a number.
        QCOMPARE(m.value("AQ19"), QStringLiteral("12.35"));
        QCOMPARE(m.look("AQ19").format, QStringLiteral("0.00"));
        QCOMPARE(m.formula("AU19"), QStringLiteral("SUM(C9:AF9)"));
        QCOMPARE(m.value("AU19"), QStringLiteral("17"));
        QCOMPARE(m.value("AQ20"), QStringLiteral("—"));
        const QByteArray chart = part(path, QStringLiteral("xl/charts/chart2.xml"));
        QCOMPARE(texts(chart, QStringLiteral("f")),
                 (QStringList{"'Диаграма механизация'!$C$8:$AF$8", "'Диаграма механизация'!$C$11:$AF$11"}));
        // The table ends on row 20, and the zero-based 22 is sheet row 23, so two blank rows stay
        // between them.
        QCOMPARE(texts(part(path, QStringLiteral("xl/drawings/drawing2.xml")), QStringLiteral("row")),
                 (QStringList{"22", "42"}));
        // The workforce sheet does not change with the machines' source.
        QVERIFY(saved(path, 2).value("A4").startsWith(QStringLiteral("Матрица „специалност × ден“")));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
ZMO_TEST(TestLkgWorkbookDiagrams)
#include "tst_workbookdiagrams.moc"
