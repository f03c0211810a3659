/*
 * Saves books of analyses as workbooks in a temporary folder, opens the files again and checks
 * single cells by sheet number and reference. Both the formula and the cached value of a cell are
 * compared, because a reader that does not recalculate shows only the latter. Most books come from
 * the shared wall text, changed by extra parameters or by other analyses, so the wall's amounts
 * serve as the reference for the layout. Sheets are numbered from 1 in the order that
 * sheetsInOrder() checks: КСС, Анализи, Труд, Материали, Механизация, Параметри.
 */
#include "analyses/anexportfixture.h"
#include "domains/an/export.h"
#include "formats/ainotice.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes the book into a fresh folder; the path of the workbook.
QString written(const QTemporaryDir &dir, const an::Book &book, const an::ExportInfo &info = kSchool)
{
    const QString path = dir.filePath(QStringLiteral("ksa.xlsx"));
    QString error;
    // A failed save is only logged and the path is returned all the same; the caller's cell checks
    // then fail, with the reason in the log.
    if (!an::writeXlsx(book, info, path, &error))
        qWarning("%s", qPrintable(error));
    return path;
}

} // namespace

class TestAnXlsx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The wall in the saved file (notice in row 1): formulas and their
    // cached values on every sheet.
    void wallCells_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        // An empty formula stands for a cell that holds a plain constant.
        const auto row = [](const char *name, int sheet, const char *ref, const char *formula, const char *value) {
            QTest::newRow(name) << sheet << QString::fromUtf8(ref) << QString::fromUtf8(formula)
                                << QString::fromUtf8(value);
        };
        row("КСС object", 1, "A3", "", "Ремонт на училище");
        row("КСС price", 1, "F6", "'Анализи'!$G$33", "84.36");
        // 45 × 84.36 = 3796.20; VAT at 0.2 adds 759.24, which makes 4555.44.
        row("КСС value", 1, "G6", "ROUND(E6*F6,2)", "3796.2");
        row("КСС quantity", 1, "E6", "", "45");
        row("КСС total", 1, "G8", "SUBTOTAL(9,G6:G6)", "3796.2");
        row("КСС VAT", 1, "G9", "ROUND(G8*0.2,2)", "759.24");
        row("КСС with VAT", 1, "G10", "G8+G9", "4555.44");
        row("band", 2, "A9", "", "2.1. Зидария с тухли");
        row("band unit", 2, "G9", "", "за м2");
        // 1.1 × 15 = 16.50 and 0.4 × 15 = 6.00 make 22.50. The man-hours in D11 add the norms: 1.1
        // + 0.4 = 1.5.
        row("labour sum", 2, "G11", "SUM(G12:G13)", "22.5");
        row("man-hours", 2, "D11", "SUM(D12:D13)", "1.5");
        // The lookup range starts at column B, so index 2 is the unit in C and index 3 the price
        // in D. FALSE asks for an exact name, and IFERROR turns an unknown one into an empty unit
        // or a price of 0.
        row("unit lookup", 2, "C12", "IFERROR(VLOOKUP($B12,'Труд'!$B:$D,2,FALSE),\"\")", "ч.ч.");
        row("price lookup", 2, "F12", "IFERROR(VLOOKUP($B12,'Труд'!$B:$D,3,FALSE),0)", "15");
        row("line", 2, "G12", "ROUND(D12*E12*F12,2)", "16.5");
        // 0.06 × 1.05 × 95 = 5.985, rounded to 5.99 on the line itself. The sum above adds rounded
        // lines: 52 × 0.42 = 21.84 and 5.99 make 27.83.
        row("mortar", 2, "G17", "ROUND(D17*E17*F17,2)", "5.99");
        row("materials", 2, "G15", "SUM(G16:G17)", "27.83");
        row("machinery", 2, "G19", "SUM(G20:G20)", "0.9");
        // 100 % of labour is 22.50, 10 % of materials 2.78 and 20 % of machinery 0.18, together
        // 25.46.
        row("overheads", 2, "G22", "SUM(G23:G25)", "25.46");
        row("labour percent", 2, "D23", "'Параметри'!$B$5", "100");
        row("labour base", 2, "F23", "G11", "22.5");
        row("overhead materials", 2, "G24", "ROUND(D24*F24/100,2)", "2.78");
        // 22.50 + 27.83 + 0.90 = 51.23; with overheads of 25.46 the cost is 76.69, 10 % profit is
        // 7.67, and the unit price comes to 84.36.
        row("direct", 2, "G28", "G11+G15+G19", "51.23");
        row("cost", 2, "G30", "G28+G22", "76.69");
        row("profit", 2, "G31", "ROUND(D31*F31/100,2)", "7.67");
        row("profit percent", 2, "D31", "'Параметри'!$B$8", "10");
        row("unit price", 2, "G33", "G30+G31", "84.36");
        row("client label", 2, "A37", "", "Възложител:");
        // With kSchool the signature shows bracketed placeholders; groups() passes a client and
        // expects that name in the sheet.
        row("client placeholder", 2, "B38", "", "/[възложител]/");
        row("participant placeholder", 2, "B41", "", "/[изпълнител]/");
        row("labour rate", 3, "D5", "'Параметри'!$B$10", "15");
        row("brick price", 4, "D5", "", "0.42");
        row("shift note", 5, "B3", "", "Цената е за цяла машиносмяна (мсм) с включен машинист; 1 мсм = 8 раб. часа.");
        row("hourly rate", 6, "B10", "", "15");
        row("shift", 6, "B11", "", "8");
    }
    void wallCells()
    {
        QFETCH(int, sheet);
        QFETCH(QString, ref);
        QFETCH(QString, formula);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const auto cells = sheetCells(written(dir, bookOf(wallBookText())), sheet);
        // value() gives an empty cell for an unknown reference, which would pass for one without a
        // formula, so the cell's presence is checked first.
        QVERIFY2(cells.contains(ref), qPrintable(ref));
        QCOMPARE(cells.value(ref).formula, formula);
        QCOMPARE(cells.value(ref).value, value);
        QCOMPARE(cells.value(QStringLiteral("A1")).value, ainotice::text());
    }

    void sheetsInOrder()
    {
        QTemporaryDir dir;
        QFile f(written(dir, bookOf(wallBookText())));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray wb = ZipReader(f.readAll()).read(QStringLiteral("xl/workbook.xml")).data;
        const QString text = QString::fromUtf8(wb);
        qsizetype at = 0;
        for (const char *name : {"КСС", "Анализи", "Труд", "Материали", "Механизация", "Параметри"}) {
            // Searching on from the previous hit makes a sheet that is missing or out of order
            // return -1, which fails the check below.
            const qsizetype next = text.indexOf(QStringLiteral("name=\"%1\"").arg(QString::fromUtf8(name)), at);
            QVERIFY2(next > at, name);
            at = next;
        }
    }

    // А › Б, А › В, А: headings with their depth, each subtotal over its own rows.
    void groups()
    {
        QTemporaryDir dir;
        const an::Book book = bookOf(wallBookText({}, wallAnalysis("1", "1", "А › Б") + wallAnalysis("2", "2", "А › В")
                                                          + wallAnalysis("3", "3", "А")));
        const an::ExportInfo info{{}, QStringLiteral("Община"), QStringLiteral("Строител ООД")};
        const auto cells = sheetCells(written(dir, book, info), 1);
        QVERIFY(!cells.contains(QStringLiteral("A3"))); // no object, no line
        // Row 6 is А, row 7 Б with position 1 in row 8, row 9 В with position 2 in row 10.
        // Position 3 belongs to А itself and follows in row 11. Each level indents by three
        // spaces.
        QCOMPARE(cells.value("C6").value, QStringLiteral("А"));
        QCOMPARE(cells.value("C7").value, QStringLiteral("   Б"));
        QCOMPARE(cells.value("A8").value, QStringLiteral("1"));
        QCOMPARE(cells.value("C9").value, QStringLiteral("   В"));
        QCOMPARE(cells.value("A10").value, QStringLiteral("2"));
        QCOMPARE(cells.value("A11").value, QStringLiteral("3"));
        QCOMPARE(cells.value("G7").formula, QStringLiteral("SUBTOTAL(9,G8:G8)"));
        QCOMPARE(cells.value("G9").formula, QStringLiteral("SUBTOTAL(9,G10:G10)"));
        // The range of А also covers the subtotals of Б and В. SUBTOTAL skips cells that are
        // subtotals themselves, so the result is 1 + 2 + 3 = 6 unit prices and nothing counts
        // twice.
        QCOMPARE(cells.value("G6").formula, QStringLiteral("SUBTOTAL(9,G7:G11)"));
        const double unit = cells.value("F8").value.toDouble();
        QCOMPARE(cells.value("G7").value.toDouble(), unit);
        QCOMPARE(cells.value("G9").value.toDouble(), 2 * unit);
        QCOMPARE(cells.value("G6").value.toDouble(), 6 * unit);
        QCOMPARE(cells.value("G13").formula, QStringLiteral("SUBTOTAL(9,G6:G11)"));
        QCOMPARE(cells.value("G13").value.toDouble(), 6 * unit);
        const auto analyses = sheetCells(dir.filePath("ksa.xlsx"), 2);
        const QString lastPrice = cells.value("F11").formula; // 'Анализи'!$G$N
        // Cutting the link after the exclamation mark and dropping the dollar signs leaves a plain
        // reference such as G33, so the test need not know in which row the third analysis ends.
        QCOMPARE(analyses.value(lastPrice.mid(lastPrice.indexOf('!') + 1).remove('$')).value.toDouble(), unit);
        QVERIFY(analyses.values().size() > 0);
        bool client = false;
        for (auto it = analyses.cbegin(); it != analyses.cend(); ++it)
            client = client || it.value().value == QStringLiteral("Община");
        QVERIFY(client);
    }

    // No analyses: the head and the signature on Анализи, totals of 0 on КСС.
    void emptyBook()
    {
        QTemporaryDir dir;
        const QString path = written(dir, an::Book());
        const auto bill = sheetCells(path, 1);
        QVERIFY(!bill.contains(QStringLiteral("A6")));
        // With no rows the range still covers the empty row 6, so the formula stays valid and
        // gives 0.
        QCOMPARE(bill.value("G7").formula, QStringLiteral("SUBTOTAL(9,G6:G6)"));
        QCOMPARE(bill.value("G7").value, QStringLiteral("0"));
        QCOMPARE(bill.value("G9").value, QStringLiteral("0"));
        const auto an = sheetCells(path, 2);
        // With no analysis above it the signature moves up from row 37 to row 10 and keeps its
        // shape: the contractor stands four rows below, in row 14 instead of 41.
        QCOMPARE(an.value("A10").value, QStringLiteral("Възложител:"));
        QCOMPARE(an.value("B14").value, QStringLiteral("/[изпълнител]/"));
        QCOMPARE(sheetCells(path, 3).value("A2").value, QStringLiteral("ТРУД"));
    }

    // A shift of 7,5 hours is written and shown as such, not rounded to 8.
    void halfShift()
    {
        QTemporaryDir dir;
        const QString path = written(dir, bookOf(wallBookText(QStringLiteral("Машиносмяна, ч: 7,5\n"))));
        const auto params = sheetCells(path, 6);
        // The number in the cell has a decimal point, while the book's text and the note on sheet
        // 5 use a comma.
        QCOMPARE(params.value("B11").value, QStringLiteral("7.5"));
        QCOMPARE(params.value("B11").style, params.value("A11").style); // General, as the plain label
        QVERIFY(sheetCells(path, 5).value("B3").value.endsWith(QStringLiteral("1 мсм = 7,5 раб. часа.")));
    }

    // A kind without lines shows 0 and no man-hours; a missing resource shows
    // the line's own text and prices at 0; no quantity leaves E empty and G 0;
    // outside text never becomes a formula.
    void gaps()
    {
        QTemporaryDir dir;
        // This one line sets up all the gaps: a name that starts with an equals sign, no unit, no
        // quantity, and a material that the book does not list.
        const QString text = wallBookText({}, QStringLiteral("### [7] =SUM(A1)\n| Материали | Непознат | 2 | | |\n"));
        const QString path = written(dir, bookOf(text));
        const auto an = sheetCells(path, 2);
        QCOMPARE(an.value("G11").value, QStringLiteral("0"));
        QVERIFY(an.value("G11").formula.isEmpty());
        QVERIFY(!an.contains(QStringLiteral("D11")));
        QVERIFY(an.value("G9").value.isEmpty()); // no unit
        // Labour has no lines here, so everything below moves up two rows: the first material
        // stands in row 14, not 16.
        QCOMPARE(an.value("B14").value, QStringLiteral("Непознат"));
        QCOMPARE(an.value("C14").value, QString());
        QCOMPARE(an.value("F14").value, QStringLiteral("0"));
        const auto bill = sheetCells(path, 1);
        // The quantity cell exists but is empty, unlike D11 above, which is not written at all.
        QVERIFY(bill.contains(QStringLiteral("E6")));
        QVERIFY(bill.value("E6").value.isEmpty());
        QCOMPARE(bill.value("G6").value, QStringLiteral("0"));
        // A name that looks like a formula stays text.
        QCOMPARE(bill.value("C6").value, QStringLiteral("=SUM(A1)"));
        QVERIFY(bill.value("C6").formula.isEmpty());
    }

    // Two analyses of one code both link to the later price row, and the
    // cached price is that row's.
    void sharedCode()
    {
        QTemporaryDir dir;
        const QString second = QStringLiteral("### [5] Друга\nКоличество: 1\n| Материали | Тухла | 10 | | |\n");
        const auto bill = sheetCells(written(dir, bookOf(wallBookText({}, wallAnalysis("5", "1") + second))), 1);
        QCOMPARE(bill.value("F6").formula, bill.value("F7").formula);
        QCOMPARE(bill.value("F6").value, bill.value("F7").value);
        // Ten bricks cost 4,20, 10 % overheads add 0,42, and 10 % profit on 4,62 adds 0,46. F6 is
        // the row of the first analysis, so this price there shows that its link leads to the
        // second one.
        QCOMPARE(bill.value("F6").value, QStringLiteral("5.08")); // 4,20 + 0,42 + 0,46
    }

    void saveFails()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!an::writeXlsx(an::Book(), kSchool, dir.filePath("missing/ksa.xlsx"), &error));
        // Only the fixed start of the message is compared, since the reason after it can differ
        // between systems.
        QVERIFY2(error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
    }
};

ZMO_TEST(TestAnXlsx)
#include "tst_anxlsx.moc"
