#include "formats/ainotice.h"
#include "lkg/workbookfixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace wbtest;

namespace {

const QStringList kSheets = {QStringLiteral("Линеен график"),         QStringLiteral("Диаграма работна ръка"),
                             QStringLiteral("Диаграма механизация"),  QStringLiteral("График на материалите"),
                             QStringLiteral("График на плащанията"),  QStringLiteral("Обобщени показатели")};

// The merged ranges of the day scale's rows (6 and 7 in the file).
QStringList scaleMerges(const QString &path, int sheet)
{
    static const QRegularExpression scaleRow(QStringLiteral("^[A-Z]+[67]:[A-Z]+[67]$"));
    QStringList out;
    for (const QString &m : merges(path, sheet)) {
        if (scaleRow.match(m).hasMatch())
            out << m;
    }
    return out;
}

} // namespace

// The frame: the sheets, the headings, the day scale, the column limit and
// the save.
class TestLkgWorkbookFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetsAndHeadings_data()
    {
        QTest::addColumn<QString>("planObject");
        QTest::addColumn<QString>("object");
        QTest::newRow("the plan's object") << "Училище" << "Обект: Училище";
        QTest::newRow("the header's when the plan has none") << "" << "Обект: Обект от параметрите";
    }
    void sheetsAndHeadings()
    {
        QFETCH(QString, planObject);
        QFETCH(QString, object);
        QTemporaryDir dir;
        const QString path = write(dir, plan(5, 7, {}, planObject));
        QVERIFY(!path.isEmpty());
        QCOMPARE(attributes(part(path, QStringLiteral("xl/workbook.xml")), QStringLiteral("sheet"),
                            QStringLiteral("name")),
                 kSheets);
        QCOMPARE(sheetCells(path, 1).value("A2").value,
                 QStringLiteral("ЛИНЕЕН КАЛЕНДАРЕН ГРАФИК ЗА ИЗПЪЛНЕНИЕ НА ДЕЙНОСТИТЕ ПО СТРОИТЕЛСТВО"));
        for (int sheet = 1; sheet <= 3; ++sheet) {
            const auto cells = sheetCells(path, sheet);
            QCOMPARE(cells.value("A1").value, ainotice::text());
            QCOMPARE(cells.value("A3").value, object);
        }
        for (int sheet = 4; sheet <= 6; ++sheet)
            QCOMPARE(sheetCells(path, sheet).value("A1").value, ainotice::text());
        // Rows 1 to 8 and columns A to W stay in view on the first sheet only.
        QCOMPARE(attributes(sheetXml(path, 1), QStringLiteral("pane"), QStringLiteral("topLeftCell")),
                 QStringList{QStringLiteral("X9")});
        QCOMPARE(attributes(sheetXml(path, 1), QStringLiteral("pane"), QStringLiteral("xSplit")),
                 QStringList{QStringLiteral("23")});
        QCOMPARE(attributes(sheetXml(path, 1), QStringLiteral("pane"), QStringLiteral("ySplit")),
                 QStringList{QStringLiteral("8")});
        QVERIFY(attributes(sheetXml(path, 2), QStringLiteral("pane"), QStringLiteral("topLeftCell")).isEmpty());
    }

    // The day scale from column C of the workforce sheet: 30-day and ten-day
    // blocks merged, a block of one day alone.
    void dayScale_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<QStringList>("labels"); // reference=text
        QTest::newRow("30 days") << 30 << QStringList{"C6:AF6", "C7:L7", "M7:V7", "W7:AF7"}
                                 << QStringList{"C6=М1", "C7=1", "M7=11", "W7=21", "AF8=30"};
        QTest::newRow("31 days") << 31 << QStringList{"C6:AF6", "C7:L7", "M7:V7", "W7:AF7"}
                                 << QStringList{"C6=М1", "AG6=М2", "AG7=31", "AG8=31"};
        QTest::newRow("25 days") << 25 << QStringList{"C6:AA6", "C7:L7", "M7:V7", "W7:AA7"}
                                 << QStringList{"C6=М1", "C7=1", "M7=11", "W7=21", "C8=1", "AA8=25", "AB8="};
        QTest::newRow("one day") << 1 << QStringList() << QStringList{"C6=М1", "C7=1", "C8=1", "D8="};
    }
    void dayScale()
    {
        QFETCH(int, days);
        QFETCH(QStringList, merged);
        QFETCH(QStringList, labels);
        QTemporaryDir dir;
        const QString path = write(dir, plan(days, 7, {}));
        QCOMPARE(scaleMerges(path, 2), merged);
        const auto cells = sheetCells(path, 2);
        for (const QString &label : labels) {
            const QString ref = label.section(QLatin1Char('='), 0, 0);
            QCOMPARE(cells.value(ref).value, label.section(QLatin1Char('='), 1));
        }
        // Every cell of a block carries its style; the linear sheet's days start at X.
        QCOMPARE(cells.value(XlsxBook::colName(days + 2) + QStringLiteral("6")).style, cells.value("C6").style);
        QCOMPARE(sheetCells(path, 1).value("X8").value, QStringLiteral("1"));
    }

    // The widest sheet holds 23 fixed columns, the days, a spacer and a
    // column per trade; past column XFD the export is refused, with no file.
    void columnLimit_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("trades");
        QTest::addColumn<QString>("error");
        QTest::newRow("fits") << 16360 << 0 << "";
        QTest::newRow("one day too many") << 16361 << 0
                                          << "Графикът не се побира в Excel: 16361 дни и 0 специалности са повече "
                                             "от 16 384 колони.";
        QTest::newRow("trades too") << 16358 << 3
                                    << "Графикът не се побира в Excel: 16358 дни и 3 специалности са повече от "
                                       "16 384 колони.";
    }
    void columnLimit()
    {
        QFETCH(int, days);
        QFETCH(int, trades);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const lkg::Plan p = plan(days, 7, {});
        dg::Diagrams d = dg::compute(p, nullptr, nullptr, dg::Meta());
        for (int j = 0; j < trades; ++j) {
            d.trades << QStringLiteral("Специалност %1").arg(j + 1);
            d.tradePerDay << QList<int>();
        }
        const QString path = dir.filePath(QStringLiteral("lkg.xlsx"));
        QString message;
        QCOMPARE(lkg::writeXlsx(p, d, nullptr, kInfo, path, &message), error.isEmpty());
        QCOMPARE(message, error);
        QCOMPARE(QFile::exists(path), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(sheetCells(path, 1).value(XlsxBook::colName(days + 23) + QStringLiteral("8")).value,
                     QString::number(days));
    }

    // A save that cannot open its file: false and the reason, and an
    // earlier file is left as it was.
    void saveFails_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a missing folder") << "missing/lkg.xlsx";
        QTest::newRow("a file in place of the folder") << "lkg.xlsx/lkg.xlsx";
    }
    void saveFails()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString earlier = write(dir, plan(5, 7, {}));
        QVERIFY(!earlier.isEmpty());
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        QString error;
        QVERIFY(!lkg::writeXlsx(plan(9, 7, {}), dir.filePath(target), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("lkg.xlsx")});
    }

    // No rows: the totals, indicators, histogram and closing note right
    // below the header rows.
    void planWithoutRows()
    {
        QTemporaryDir dir;
        const auto cells = sheetCells(write(dir, plan(0, 7, {})), 1);
        QCOMPARE(cells.value("X8").value, QStringLiteral("1")); // still one day
        QVERIFY(!cells.contains(QStringLiteral("A9")));
        QCOMPARE(cells.value("A10").value, QStringLiteral("ОБЩО РАБОТНИЦИ НА ДЕН (работна ръка по графика)"));
        QCOMPARE(cells.value("X10").formula, QStringLiteral("'Диаграма работна ръка'!C9"));
        QCOMPARE(cells.value("A11").value, QStringLiteral("Средно работници (R_ср) и максимум (R_max)"));
        QCOMPARE(cells.value("J11").formula, QStringLiteral("SUM(X10:X10)/1"));
        QCOMPARE(cells.value("L11").formula, QStringLiteral("MAX(X10:X10)"));
        QCOMPARE(cells.value("W13").value, QStringLiteral("1"));
        QVERIFY(!cells.contains(QStringLiteral("W14")));
        QVERIFY(cells.value("A15").value.startsWith(QStringLiteral("Работната ръка по специалности")));
    }

    // The form for a plan alone: diagrams by the default settings, no analyses.
    void planAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lkg.xlsx"));
        QString error;
        const lkg::Plan p = plan(5, 7, {activity(1, QStringLiteral("Зидария"), 1, 5, 2, QStringLiteral("Зидар [2]"))});
        QVERIFY2(lkg::writeXlsx(p, path, &error), qPrintable(error));
        const auto linear = sheetCells(path, 1);
        QVERIFY(linear.value("A5").value.startsWith(QStringLiteral("Нвр по разходните норми")));
        QCOMPARE(linear.value("A4").value,
                 QStringLiteral("Срок за изпълнение на СМР: 5 календарни дни · начало 03.03.2025 · режим 7 дни/седмица"));
        QCOMPARE(sheetCells(path, 2).value("B9").value, QStringLiteral("Зидар"));
        QCOMPARE(sheetCells(path, 2).value("A3").value, QStringLiteral("Обект: Училище"));
    }
};

// The linear schedule sheet, row by row.
class TestLkgWorkbookLinear : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An activity of three workers priced by an analysis with a mixer: every
    // formula of its row, with the value cached beside it.
    void firstRow()
    {
        const an::Book b = book(QStringLiteral("### [1] Зидария\nМярка: м2\nКоличество: 10\n"
                                               "| Труд | Зидар | 2 | | |\n| Механизация | Бъркачка | 0,5 | | |\n"));
        lkg::Row r = analysed(activity(1, QStringLiteral("Зидария"), 1, 5, 3), QStringLiteral("1"), 10, 2);
        r.unit = QStringLiteral("м2");
        QTemporaryDir dir;
        const Saved s = saved(write(dir, plan(5, 7, {r}), &b), 1);
        QCOMPARE(s.formula("X9"), QStringLiteral("IF(AND(X$8>=$P9,X$8<=$Q9,$N9>0),$N9,\"\")"));
        QCOMPARE(s.value("X9"), QStringLiteral("3"));
        QCOMPARE(s.look("X9").fill, QStringLiteral("ED7D31")); // priced by an analysis
        QCOMPARE(s.formula("Q9"), QStringLiteral("P9+O9-1"));
        QCOMPARE(s.value("Q9"), QStringLiteral("5"));
        QCOMPARE(s.formula("L9"), QStringLiteral("J9*K9"));
        QCOMPARE(s.value("L9"), QStringLiteral("20"));
        QCOMPARE(s.formula("M9"), QStringLiteral("L9/8"));
        QCOMPARE(s.value("M9"), QStringLiteral("2.5"));
        QCOMPARE(s.formula("U9"), QStringLiteral("J9*T9"));
        QCOMPARE(s.value("U9"), QStringLiteral("5"));
        QCOMPARE(s.value("T9"), QStringLiteral("0.5"));
        QCOMPARE(s.value("V9"), QStringLiteral("1"));
        QCOMPARE(s.value("S9"), QStringLiteral("Бъркачка"));
        QCOMPARE(s.formula("O9"),
                 QStringLiteral("MAX(IF(AND(M9>0,N9>0),ROUNDUP(M9/N9,0),0),IF(V9>0,ROUNDUP(U9/V9,0),0),W9,1)"));
        QCOMPARE(s.value("O9"), QStringLiteral("5"));
        QCOMPARE(s.value("W9"), QStringLiteral("0"));
        QCOMPARE(s.value("B9"), QStringLiteral("Зидар – 3 бр."));
        QCOMPARE(s.value("C9"), QStringLiteral("Бъркачка – 1 бр."));
        QCOMPARE(s.value("E9"), QStringLiteral("Не се влагат материали"));
        QCOMPARE(s.value("G9"), QStringLiteral("Анализ № 1"));
        QCOMPARE(s.value("H9"), QStringLiteral("  Зидария")); // level 2
        QCOMPARE(s.value("AB9"), QStringLiteral("3")); // the last day of the span
        QCOMPARE(s.look("J9").format, QStringLiteral("#,##0.0##"));
        QCOMPARE(s.look("J9").color, QStringLiteral("0000FF"));
        QCOMPARE(s.look("T9").format, QStringLiteral("0.000##"));
        // The trade column after the days and the spacer.
        QCOMPARE(s.value("AD9"), QStringLiteral("3"));
        QCOMPARE(s.value("AD6"), QStringLiteral("Зидар"));
        QCOMPARE(s.look("AD6").rotation, QStringLiteral("90"));
        QCOMPARE(s.value("AD5"), QStringLiteral("Работници по специалности (за диаграмата на работната ръка)"));
        QVERIFY(s.value("A5").startsWith(QStringLiteral("Ресурсите (труд, механизация, материали)")));
        QCOMPARE(s.value("A4"), QStringLiteral("Участник: Строител ООД   ·   Срок за изпълнение на СМР: 5 календарни "
                                               "дни · начало 03.03.2025 · режим 7 дни/седмица"));
    }

    // Quantity 10, norm 2, one worker: 2,5 man-days give 3 days by labour.
    void days_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("technological");
        QTest::addColumn<bool>("formula");
        QTest::newRow("longer than the labour") << 5 << "5" << true;
        QTest::newRow("as long as the labour") << 3 << "0" << true;
        QTest::newRow("shorter than the labour") << 2 << "0" << false;
    }
    void days()
    {
        QFETCH(int, days);
        QFETCH(QString, technological);
        QFETCH(bool, formula);
        lkg::Row r = activity(1, QStringLiteral("Кофраж"), 1, days, 1);
        r.quantity = 10;
        r.hasQuantity = true;
        r.norm = 2;
        r.hasNorm = true;
        QTemporaryDir dir;
        const auto cells = sheetCells(write(dir, plan(5, 7, {r})), 1);
        QCOMPARE(cells.value("W9").value, technological);
        QCOMPARE(cells.value("O9").value, QString::number(days));
        QCOMPARE(!cells.value("O9").formula.isEmpty(), formula);
        // Without a leading machine its four columns are empty.
        for (const char *ref : {"S9", "T9", "U9", "V9"}) {
            QVERIFY(cells.contains(QString::fromLatin1(ref)));
            QVERIFY(cells.value(ref).value.isEmpty());
        }
    }

    // A machine of an analysis on a row of 4 days: machines = shifts / days,
    // rounded up but for an exact quotient.
    void machines_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10 shifts") << "10" << "Бъркачка – 3 бр.";
        QTest::newRow("8 shifts") << "8" << "Бъркачка – 2 бр.";
    }
    void machines()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, shown);
        const an::Book b = book(QStringLiteral("### [1] Бетон\n| Механизация | Бъркачка | 1 | | |\n"));
        const lkg::Row r = analysed(activity(1, QStringLiteral("Бетон"), 1, 4, 0), QStringLiteral("1"),
                                    quantity.toDouble(), 0);
        QTemporaryDir dir;
        const auto cells = sheetCells(write(dir, plan(4, 7, {r}), &b), 1);
        QCOMPARE(cells.value("C9").value, shown);
        QCOMPARE(cells.value("V9").value, shown.section(QLatin1Char(' '), 2, 2));
        QCOMPARE(cells.value("U9").value, quantity);
    }

    // Column E from the analysis, else the row's own text; column G names
    // the analysis found, or the framework row.
    void materials_data()
    {
        QTest::addColumn<bool>("withBook");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("framework");
        QTest::addColumn<QString>("materials");
        QTest::addColumn<QString>("norm");
        QTest::newRow("analysis with materials") << true << "1" << false << "Тухла – 520 бр; Разтвор – 0,63 м3"
                                                 << "Анализ № 1";
        QTest::newRow("analysis without materials") << true << "2" << false << "Не се влагат материали"
                                                    << "Анализ № 2";
        QTest::newRow("no book") << false << "1" << false << "Пясък; Цимент" << "";
        QTest::newRow("a code the book lacks") << true << "9" << false << "Пясък; Цимент" << "";
        QTest::newRow("framework row") << false << "" << true << "Пясък; Цимент"
                                       << "Организационна дейност (в ДР)";
    }
    void materials()
    {
        QFETCH(bool, withBook);
        QFETCH(QString, code);
        QFETCH(bool, framework);
        QFETCH(QString, materials);
        QFETCH(QString, norm);
        const an::Book b = book(QStringLiteral("### [1] Стена\n| Материали | Тухла | 52 | | |\n"
                                               "| Материали | Разтвор | 0,06 | 1,05 | |\n"
                                               "### [2] Шпакловка\n| Труд | Мазач | 0,3 | | |\n"));
        lkg::Row r = activity(1, QStringLiteral("Стена"), 1, 2, 1);
        if (!code.isEmpty())
            r = analysed(r, code, 10, 1);
        r.materials = QStringLiteral("Пясък; Цимент");
        r.framework = framework;
        r.specialists = QStringLiteral("Отговорник по качеството");
        QTemporaryDir dir;
        const auto cells = sheetCells(write(dir, plan(2, 7, {r}), withBook ? &b : nullptr), 1);
        QCOMPARE(cells.value("E9").value, materials);
        QCOMPARE(cells.value("G9").value, norm);
        QCOMPARE(cells.value("D9").value, framework ? QStringLiteral("Отговорник по качеството") : QString());
    }

    // A milestone: one red cell on its end day and plain numbers.
    void milestone()
    {
        QTemporaryDir dir;
        const Saved s = saved(write(dir, plan(4, 7, {wbtest::milestone(1, QStringLiteral("Акт 15"), 3)})), 1);
        QCOMPARE(s.look("Z9").fill, QStringLiteral("C00000"));
        for (const char *ref : {"X9", "Y9", "AA9"})
            QVERIFY(s.look(ref).fill.isEmpty());
        for (const char *ref : {"X9", "Y9", "Z9", "AA9", "O9", "Q9"})
            QVERIFY2(s.formula(ref).isEmpty(), ref);
        QCOMPARE(s.value("P9"), QStringLiteral("3"));
        QCOMPARE(s.value("Q9"), QStringLiteral("3"));
        QCOMPARE(s.value("O9"), QStringLiteral("0"));
        QVERIFY(s.value("B9").isEmpty());
    }

    // Branch rows, staff, whole-term and outside-term rows of the fixture.
    void rowKinds()
    {
        QTemporaryDir dir;
        const lkg::Plan p = fixturePlan();
        const an::Book b = fixtureBook();
        const QString path = write(dir, p, &b, kInfo, fixtureMeta());
        const Saved s = saved(path, 1);
        // Level-1 branch: merged A:W, days in its text, its fill over its span.
        QVERIFY(merges(path, 1).contains(QStringLiteral("A9:W9")));
        QCOMPARE(s.value("A9"), QStringLiteral("Подготовка (дни 1–3)"));
        QCOMPARE(s.look("A9").fill, QStringLiteral("1F3864"));
        QCOMPARE(s.look("W9").fill, QStringLiteral("1F3864"));
        QCOMPARE(s.look("Z9").fill, QStringLiteral("8EA9C1"));
        QVERIFY(s.look("AA9").fill.isEmpty());
        QCOMPARE(s.value("A16"), QStringLiteral("  Общи дейности (дни 1–12)"));
        QCOMPARE(s.look("A16").fill, QStringLiteral("D6DCE4"));
        QCOMPARE(s.look("X16").fill, QStringLiteral("ADB9CA"));
        // Framework row: key staff and the organisational norm.
        QCOMPARE(s.value("D10"), QStringLiteral("Технически ръководител"));
        QCOMPARE(s.value("G10"), QStringLiteral("Организационна дейност (в ДР)"));
        QCOMPARE(s.look("X10").fill, QStringLiteral("7F7F7F"));
        // Links.
        QCOMPARE(s.value("R13"), QStringLiteral("2"));
        QCOMPARE(s.value("R14"), QStringLiteral("5; 7SS+2"));
        // Machines from the row's text: a count and no leading machine.
        QCOMPARE(s.value("C15"), QStringLiteral("Багер – 1 бр."));
        QVERIFY(s.value("S15").isEmpty());
        // The second group's palette colour; priced rows stay orange.
        QCOMPARE(s.look("AB15").fill, QStringLiteral("ED7D31"));
        // Whole term: a grey bar; level 3 is indented by four blanks.
        QCOMPARE(s.value("H17"), QStringLiteral("    Охрана на обекта"));
        QCOMPARE(s.look("X17").fill, QStringLiteral("A5A5A5"));
        QCOMPARE(s.value("C17"), QStringLiteral("Осветителна мачта – 1 бр. при нужда"));
        // Technical staff: key staff, no crew and no trade cells.
        QCOMPARE(s.value("D18"), QStringLiteral("Технически ръководител"));
        QVERIFY(s.value("B18").isEmpty());
        // Outside the term: italic grey, no days, no formulas in the day cells.
        QVERIFY(s.look("H19").italic);
        QCOMPARE(s.look("H19").color, QStringLiteral("595959"));
        for (const char *ref : {"O19", "P19", "Q19", "W19"}) {
            QVERIFY(s.cells.contains(QString::fromLatin1(ref)));
            QVERIFY(s.value(ref).isEmpty());
        }
        QVERIFY(s.formula("X19").isEmpty());
        QCOMPARE(s.value("N19"), QStringLiteral("2"));
        // Row N+8 stays empty, the totals follow.
        QVERIFY(!s.cells.contains(QStringLiteral("A20")));
        QCOMPARE(s.formula("X21"), QStringLiteral("'Диаграма работна ръка'!C12")); // three trades
    }

    // Activities before the first level-1 branch take the first colour,
    // the seventh group starts the palette again.
    void palette()
    {
        QList<lkg::Row> rows{activity(1, QStringLiteral("Преди етапите"), 1, 1, 1)};
        for (int g = 0; g < 7; ++g) {
            rows << branch(2 * g + 2, 1, QStringLiteral("Етап %1").arg(g + 1), 1, 1)
                 << activity(2 * g + 3, QStringLiteral("Дейност %1").arg(g + 1), 1, 1, 1);
        }
        rows << branch(16, 2, QStringLiteral("Без дни"), 0, 0);
        QTemporaryDir dir;
        const Saved s = saved(write(dir, plan(1, 7, rows)), 1);
        const QStringList expected = {"7F7F7F", "7F7F7F", "ED7D31", "70AD47", "4472C4", "FFC000", "5B9BD5", "7F7F7F"};
        for (int k = 0; k < expected.size(); ++k)
            QCOMPARE(s.look(QStringLiteral("X%1").arg(9 + 2 * k)).fill, expected.at(k));
        // A branch without a start day: no days in its text, no fill.
        QCOMPARE(s.value("A24"), QStringLiteral("  Без дни"));
        QVERIFY(s.look("X24").fill.isEmpty());
    }
};

ZMO_TEST(TestLkgWorkbookFrame)
ZMO_TEST(TestLkgWorkbookLinear)
#include "tst_workbook.moc"
