// The own workbook over its base and the workbook check: the combined
// sheets, cells, clears, styles and extent; the structural and formula
// messages of the check over small workbooks.
#include "domains/xl/calc.h"
#include "domains/xl/check.h"
#include "domains/xl/computed.h"
#include "domains/xl/refs.h"
#include "support/testmain.h"
#include "xlbase.h"

#include <QTest>

using namespace xl;

namespace {

// These tests run an own workbook, parsed from the program's text form, over the base built in
// xlbase.h, and compare the results with exact values and messages. The first class lays a
// Computed view over the two books and reads cells through a Calc on that view, with valueAt
// turning a reference such as "A3" into row and column. The second class feeds small texts to
// check() and compares its errors, warnings and formula counts. Rows are counted from 1 and
// columns from 0 throughout, so A3 is row 3, column 0. A reference that does not parse gives an
// error value, so a typo fails the comparison instead of reading some other cell.
Value valueAt(Calc &calc, const Computed &view, const QString &sheet, const QString &ref)
{
    int row = 0, col = 0;
    if (!parseCellRef(ref, &row, &col))
        return Value::error(QStringLiteral("bad ref"));
    return calc.value(view.sheetIndex(sheet), row, col);
}

} // namespace

class TestXlComputed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sheet "Данни" exists in both books, "Лист1" only in the base and "Нов" only in the own text,
    // so one view covers the three ways a sheet can come about.
    void sheetsAndCells()
    {
        const BookData base = xltest::baseBook();
        const Workbook own = parse(QStringLiteral("Основа: смета.xlsx\n"
                                                  "## Лист: данни\nИзчистени: C:C\nA3 | 20\nB5 | =XYZ(A2)\n"
                                                  "## Лист: Нов\nA2 | =Лист1!B2+Данни!B3\n"));
        QVERIFY(own.errors.isEmpty());
        Computed view(&own, &base);
        // Base sheets keep their order and new own sheets follow. ownIndex gives the place in the
        // own book, or -1 for a sheet only the base has, so "Данни" is 1 in the view but 0 in the
        // own book.
        QCOMPARE(view.names, (QStringList{"Лист1", "Данни", "Нов"}));
        QCOMPARE(view.ownIndex, (QList<int>{-1, 0, 1}));
        // The view points into the base's sheets instead of copying them, so the base must outlive
        // the view. A sheet that is new in the own book has a null base pointer.
        QVERIFY(view.baseSheets.at(1) == &base.sheets.at(1) && !view.baseSheets.at(2));
        // Names are matched without regard to case and outer spaces; an unknown name gives -1.
        QCOMPARE(view.sheetIndex(QStringLiteral(" ДАННИ ")), 1);
        QCOMPARE(view.sheetIndex(QStringLiteral("Липсва")), -1);

        Calc calc(&view);
        // The own number hides the base number; the base formula over it sees it.
        QCOMPARE(valueAt(calc, view, "Данни", "A3"), Value::num(20));
        // The base stores 4 for B3, which is A3*2 with its own A3 = 2. Getting 2 * 20 = 40 shows
        // that the formula is computed again over the combined cells and the stored result is not
        // used.
        QCOMPARE(valueAt(calc, view, "Данни", "B3"), Value::num(40));
        // The cleared column hides the base cells it does not set.
        QVERIFY(view.cleared(1, 2, 2) && !view.cleared(1, 2, 1) && !view.cleared(0, 2, 2));
        CellView cv;
        // The base does hold C2 (10) and C3 (a text), so these two misses come from the clearing
        // alone. A2 is outside column C and still shows through from the base.
        QVERIFY(!view.cell(1, 2, 2, &cv));
        QVERIFY(!view.cell(1, 3, 2, &cv));
        QVERIFY(view.cell(1, 2, 0, &cv));
        // A base formula the program does not compute keeps its stored
        // value; the same formula of the own book is "?".
        QCOMPARE(valueAt(calc, view, "Лист1", "B2"), Value::num(42));
        QCOMPARE(valueAt(calc, view, "Данни", "B5").display(QString(), true), QStringLiteral("?"));
        // This crosses both sheets: the stored 42 of Лист1!B2 plus the recomputed 40 of Данни!B3.
        QCOMPARE(valueAt(calc, view, "Нов", "A2"), Value::num(82));
        // The view has sheets 0 to 2; an index past them finds no cell.
        QVERIFY(!view.cell(3, 1, 0, &cv));

        int rows = 0, cols = 0;
        view.extent(1, &rows, &cols);
        QCOMPARE(rows, 5); // own B5 beyond the base's row 4
        QCOMPARE(cols, 3); // the base's C beyond the own B
        view.extent(2, &rows, &cols);
        QCOMPARE(rows, 2);
        QCOMPARE(cols, 1);
        // The variables still hold 2 and 1 from the previous call, so the zeros prove that
        // extent() writes both outputs even for a sheet that does not exist.
        view.extent(7, &rows, &cols);
        QCOMPARE(rows, 0);
        QCOMPARE(cols, 0);
    }

    // With a null base the own sheets stand alone in their written order, and references between
    // them still resolve: 1 * 3 = 3.
    void noBase()
    {
        const Workbook own = parse(QStringLiteral("## Лист: А\nA2 | 1\n## Лист: Б\nA2 | =А!A2*3\n"));
        Computed view(&own, nullptr);
        QVERIFY(!view.hasBase);
        QCOMPARE(view.names, (QStringList{"А", "Б"}));
        Calc calc(&view);
        QCOMPARE(valueAt(calc, view, "Б", "A2"), Value::num(3));
    }

    // Several style lines may cover one cell. They merge property by property in written order,
    // and a later line replaces only what it names.
    void styles()
    {
        const Workbook own = parse(QStringLiteral("## Лист: Л\n"
                                                  "Стил: A2:C9 = получер; фон D9E1F2; цвят 112233; ляво; размер 12\n"
                                                  "Стил: B:B = курсив; рамка; фон FFFF00; формат 0,00\n"
                                                  "Стил: B3 = пренос; дясно\n"
                                                  "A2 | 1\n"));
        QVERIFY(own.errors.isEmpty());
        const Computed view(&own, nullptr);
        // Row 3, column 1 is B3, which all three lines cover. Bold, colour and size stay from the
        // first, italic, border and format come from the second, whose fill replaces D9E1F2, and
        // the third adds wrap and turns left alignment into right.
        const Style s = view.styleAt(0, 3, 1);
        QVERIFY(s.bold && s.italic && s.border && s.wrap);
        QCOMPARE(s.fill, QStringLiteral("FFFF00"));
        QCOMPARE(s.color, QStringLiteral("112233"));
        QCOMPARE(s.format, QStringLiteral("0,00"));
        QCOMPARE(s.align, QStringLiteral("дясно"));
        QCOMPARE(s.size, 12.0);
        // A2 lies only in A2:C9, so nothing from the column B lines may leak into it.
        const Style a = view.styleAt(0, 2, 0);
        QVERIFY(a.bold && !a.italic && !a.wrap);
        QCOMPARE(a.fill, QStringLiteral("D9E1F2"));
        QCOMPARE(a.align, QStringLiteral("ляво"));
        // Row 10 is just below A2:C9 and gets the default style, while B:B has no last row and
        // still applies at row 1000. An unknown sheet index also gives the default style.
        QVERIFY(view.styleAt(0, 10, 0) == Style());
        QVERIFY(view.styleAt(0, 1000, 1).italic);
        QVERIFY(view.styleAt(3, 2, 0) == Style());
    }
};

class TestXlCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a workbook text and the complete expected lists. They are compared whole, so
    // an extra message or another order fails the row.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QList<int>>("counts"); // formulas, errorFormulas, uncomputed
        const QStringList none;
        const QList<int> zero{0, 0, 0};
        const QString base = QStringLiteral("Основа: смета.xlsx\n");
        // The lambda's typed parameters let the rows below pass brace lists and plain literals,
        // which the stream operator of newRow would not accept.
        auto row = [](const char *name, const QString &text, const QStringList &errors, const QStringList &warnings,
                      const QList<int> &counts) { QTest::newRow(name) << text << errors << warnings << counts; };

        // Structure.
        row("no sheets", "# Таблица: x\nНещо: друго\n",
            {"ред 2: непознат ред преди листовете: „Нещо: друго“", "Таблицата няма листове."}, none, zero);
        // A2 holds =1/0, yet no formula is counted and no warning appears: an error of structure
        // ends the check before the formulas are examined.
        row("row 1 in a new book", "## Лист: Лист1\nA1 | 1\nA2 | =1/0\n",
            {"Лист „Лист1“: ред 1 е за бележката за ИИ, която програмата слага — започни от ред 2."}, none, zero);
        row("empty sheet in a new book", "## Лист: Лист1\n", none, {"Лист „Лист1“ е празен."}, zero);
        row("cleared in a new book", "## Лист: Лист1\nИзчистени: A2\nA2 | 1\n",
            {"Лист „Лист1“: „Изчистени“ важи само за книга върху основа."}, none, zero);
        row("bad sheet name", "## Лист: a*b\nA2 | 1\n",
            {"в името на листа „a*b“ има забранен знак ([ ] : * ? / \\)."}, none, zero);
        row("widths on a base sheet", base + "## Лист: Данни\nШирини: A=12\nA5 | 1\n",
            {"Лист „Данни“: оформлението (ширини, сливания, стилове, замразяване) остава от основата — в книга върху "
             "основа се задават само клетки."},
            none, zero);
        row("styled new sheet over a base", base + "## Лист: Нов\nСтил: A1 = получер\nA1 | 1\n",
            {"Лист „Нов“: нов лист в книга върху основа е без оформление — задават се само клетки."},
            {"Лист „Нов“ го няма в основата — добавя се като нов, без оформление."}, zero);
        // A value in A1 is accepted here, although row 1 is refused in a new book.
        row("plain new sheet over a base", base + "## Лист: Нов\nA1 | 1\n", none,
            {"Лист „Нов“ го няма в основата — добавя се като нов, без оформление."}, zero);
        // A merge needs a bounded range of more than one cell: a single cell and whole columns are
        // each reported, and A1:B1 passes.
        row("merges", "## Лист: Л\nСливания: A1; C:D; A1:B1\nA2 | 1\n",
            {"Лист „Л“: „A1“ не е обхват за сливане.", "Лист „Л“: „C:D“ не е обхват за сливане."}, none, zero);
        row("cleared whole columns over a base", base + "## Лист: Данни\nИзчистени: C:D\n", none, none, zero);
        row("bad cleared range", base + "## Лист: Данни\nИзчистени: 5\n", {"Лист „Данни“: „5“ не е обхват."}, none,
            zero);
        row("freeze", "## Лист: Л\nЗамразени: 4A\nA2 | 1\n",
            {"Лист „Л“: „Замразени“ е клетка (A4 — редовете над нея и колоните вляво остават на място)."}, none,
            zero);

        // Formulas.
        row("clean formula", "## Лист: Лист1\nA2 | =SUM(B2:B3)\n", none, none, {1, 0, 0});
        // A3 only refers to A2 but takes over its error, so both formulas are counted and listed.
        row("error results", "## Лист: Лист1\nA2 | =1/0\nA3 | =A2\n", none,
            {"Формули с резултат грешка (2): A2 = #DIV/0!; A3 = #DIV/0! — провери данните им."}, {2, 2, 0});
        // Once the book has a second sheet, the labels carry the sheet name; with one sheet they
        // are bare, as in the row above.
        row("labels with two sheets", "## Лист: Лист1\nA2 | =1/0\n## Лист: Друг\nA2 | 1\n", none,
            {"Формули с резултат грешка (1): Лист1!A2 = #DIV/0! — провери данните им."}, {1, 1, 0});
        // Cells in a cycle count as error formulas, but they are reported as an error and not
        // repeated in the warning about error results.
        row("cycle", "## Лист: Лист1\nA2 | =B2\nB2 | =A2\n",
            {"Кръгови препратки (формулата зависи от себе си): A2, B2"}, none, {2, 2, 0});
        row("missing sheet", "## Лист: Лист1\nA2 | =Няма!A1\n",
            {"Формули с препратка към лист или клетка, които ги няма: A2 „=Няма!A1“"}, none, {1, 1, 0});
        // Function names are gathered over all formulas, without repeats and in alphabetical
        // order. These formulas count as uncomputed, not as errors.
        row("not computed", "## Лист: Лист1\nA2 | =XYZ(1)\nA3 | =ABC(2)+XYZ(3)\n", none,
            {"2 формули програмата не смята (функции: ABC, XYZ) — Excel ще ги изчисли при отваряне; в прегледа "
             "стойността им е „?“."},
            {2, 0, 2});
        // The leading apostrophe makes B2 a text, so the sum skips it and gives 2; the warning
        // names the skipped cell.
        row("summed text", "## Лист: Лист1\nB2 | '1,5\nB3 | 2\nA2 | =SUM(B2:B3)\n", none,
            {"Сборовете прескачат клетки с ТЕКСТ, който изглежда като число: B2 — ако са числа, подай ги като "
             "числа, не като текст."},
            {1, 0, 0});
        // The base's B4 is the formula A4*2. Replacing it with a number is allowed but warned
        // about, and the base's remaining formulas are not counted.
        row("number over a base formula", base + "## Лист: Данни\nB4 | 7\n", none,
            {"Заменяш формули от основата със стойности: Данни!B4."}, zero);
        // B2 in the base calls a function that is not computed, but its stored 42 serves C2, so
        // only the own formula counts and nothing is uncomputed.
        row("base formula not examined", base + "## Лист: Лист1\nC2 | =B2+1\n", none, none, {1, 0, 0});
    }

    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        QFETCH(QList<int>, counts);
        const Workbook book = parse(text);
        const BookData base = xltest::baseBook();
        // The base is handed over only when the text names one, so a row chooses between a new
        // book and a book over a base by its first line.
        const CheckResult r = check(book, book.base.isEmpty() ? nullptr : &base, QString());
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.warnings, warnings);
        QCOMPARE((QList<int>{r.formulas, r.errorFormulas, r.uncomputed}), counts);
    }

    // The base's reading message comes after the text's own, and stops
    // the check before the formulas.
    void baseMessage()
    {
        const Workbook book = parse(QStringLiteral("Основа: x.xlsx\n"));
        const QString why = QStringLiteral("Основата „x.xlsx“ не е сред входящите документи на обекта.");
        CheckResult r = check(book, nullptr, why);
        QCOMPARE(r.errors, (QStringList{why, "Таблицата няма листове."}));
        // Had the formulas been reached, =1/0 would have raised the count to 1 and added a
        // warning.
        r = check(parse(QStringLiteral("Основа: x.xlsx\n## Лист: Л\nA2 | =1/0\n")), nullptr, why);
        QCOMPARE(r.errors, QStringList{why});
        QCOMPARE(r.formulas, 0);
        // A new book ignores the message and any contents passed.
        const BookData base = xltest::baseBook();
        // In the base, Данни!B2 is A2*2, so combining the books would make A2 = B2 circular. The
        // empty error list therefore shows that the base was left out.
        r = check(parse(QStringLiteral("## Лист: Данни\nA2 | =B2\n")), &base, why);
        QVERIFY(r.errors.isEmpty());
        QVERIFY(r.warnings.isEmpty());
    }

    // Twenty broken formulas, A2 to A21, make a single message: its heading gives the full count
    // of 20 while the list stops after 15 entries.
    void syntaxErrorsCut()
    {
        QString text = QStringLiteral("## Лист: Лист1\n");
        for (int r = 2; r < 22; ++r)
            text += QStringLiteral("A%1 | =1+\n").arg(r);
        const CheckResult r = check(parse(text), nullptr, QString());
        QCOMPARE(r.errors.size(), 1);
        const QString head = QStringLiteral("Формули с грешка в записа (20): ");
        QVERIFY2(r.errors.first().startsWith(head), qPrintable(r.errors.first()));
        // The entries are split at "; ", so the count of 15 holds only while no entry contains
        // that separator itself.
        const QStringList entries = r.errors.first().mid(head.size()).split(QStringLiteral("; "));
        QCOMPARE(entries.size(), 15);
        QVERIFY2(entries.first().startsWith(QStringLiteral("A2 „=1+“ — ")), qPrintable(entries.first()));
        QCOMPARE(r.formulas, 20);
    }

    void cellLimit_data()
    {
        QTest::addColumn<int>("cells");
        QTest::newRow("at the limit") << 500000;
        QTest::newRow("one more") << 500001;
    }

    void cellLimit()
    {
        QFETCH(int, cells);
        Workbook book;
        book.sheets.append(Sheet{});
        Sheet &s = book.sheets.first();
        s.name = QStringLiteral("Лист1");
        // The loop adds cells - 1 numbers, 100 to a row starting at row 2, and the formula below
        // makes the total exact. In both cases the numbers end in row 5001, so the formula at row
        // 900000 cannot overwrite one.
        for (int i = 0; i < cells - 1; ++i) {
            TCell c;
            c.number = i;
            s.cells.insert(cellKey(2 + i / 100, i % 100), c);
        }
        TCell f;
        f.kind = TCell::Formula;
        f.text = QStringLiteral("1/0");
        s.cells.insert(cellKey(900000, 0), f);
        const CheckResult r = check(book, nullptr, QString());
        // At the limit the formula is still computed and its division by zero counted. One cell
        // more gives the size error alone, with no formula examined.
        if (cells <= kMaxBookCellsChecked) {
            QVERIFY(r.errors.isEmpty());
            QCOMPARE(r.errorFormulas, 1);
        } else {
            QCOMPARE(r.errors,
                     QStringList{"Таблицата е с 500001 клетки — над ограничението от 500000."});
            QCOMPARE(r.formulas, 0);
            QVERIFY(r.warnings.isEmpty());
        }
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output included after these lines is
// needed for the build.
ZMO_TEST(TestXlComputed)
ZMO_TEST(TestXlCheck)
#include "tst_workbooks.moc"
