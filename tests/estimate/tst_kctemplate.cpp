/*
 * Checks how a priced bill is written into the client's own workbook: which cells get prices and
 * formulas, which stay empty, and what the note tells the user. A test describes sheets as lists
 * of rows, TemplateOrder attaches them to an order and prices the bill, fill() writes the result,
 * and cells() reads chosen cells back as one string. Expected strings hold both formula and
 * calculated value, so row and column positions matter throughout. The bill may be changed between
 * construction and fill(), which is how several tests make it differ from the template.
 */
#include "analyses/anfixture.h"
#include "estimate/kcexportfixture.h"
#include "domains/kc/export.h"
#include "formats/zipreader.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

namespace {

// These are columns A to F, so the quantity is in D, the unit price in E and the value in F. The
// expected formulas are built on these letters.
const QStringList kHeader{"№", "Наименование", "Мярка", "Количество", "Ед. цена", "Стойност"};

// The client's form: two sections, their totals, contingency, VAT and the
// total with VAT; optionally a total without VAT after the contingency.
QList<QStringList> obrazec(bool withoutVat)
{
    // The index in this list plus one is the sheet row, and the empty second entry counts too. The
    // header is row 3, the positions are rows 5, 6 and 9, the section totals rows 7 and 10, and
    // the grand total row 11.
    QList<QStringList> rows{{"КСС — ремонт на училище"},
                            {},
                            kHeader,
                            {"", "Земни работи"},
                            {"1", "Изкоп", "м3", "100"},
                            {"2", "Насип", "м3", "40"},
                            {"", "Общо за раздела"},
                            {"", "Довършителни работи"},
                            {"3", "Шпакловка", "м2", "250"},
                            {"", "Общо за раздела"},
                            {"", "Общо:"},
                            {"", "Непредвидени 5 %"}};
    // The extra total takes row 13 and moves VAT to row 14 and the total with VAT to row 15.
    if (withoutVat)
        rows << QStringList{"", "Общо без ДДС"};
    rows << QStringList{"", "ДДС 20 %"} << QStringList{"", "Всичко с ДДС"};
    return rows;
}

// Unit prices by position number. A number left out of such a map stays without a price in the
// bill.
const QMap<QString, double> kPrices{{"1", 12}, {"2", 8.5}, {"3", 6.4}};

// An order with the template attached under `name` and its bill priced.
struct TemplateOrder
{
    TemplateOrder(const QList<TemplateSheet> &sheets, const QMap<QString, double> &prices = kPrices,
                  const QString &name = QStringLiteral("obrazec.xlsx"))
    {
        // The template has to be attached before the bill is priced, because the positions of the
        // bill are taken from it.
        f.attach(name, templateBytes(sheets));
        bill = pricedBill(f, prices);
    }
    // Fills the template into out/name; the result of writeTemplate.
    bool fill(const QString &name = QStringLiteral("ksc.xlsx"))
    {
        // The path is stored before writing, so that a test can also check after a failed fill()
        // that no file was left there.
        path = out.filePath(name);
        return kc::writeTemplate(f.store.get(), f.order, bill, path, &error, &note);
    }
    // "F5=ROUND(D5*E5,2)=1200" for each reference; "F6=—" for an empty cell.
    QString cells(const QStringList &refs, int sheet = 2) const
    {
        // The default sheet is 2, where clientBook() has the bill; tests that pass their own
        // sheets give the number. A reference with no cell yields a default SheetCell and prints
        // as a dash. The local list below hides the member directory of the same name.
        const QHash<QString, SheetCell> all = sheetCells(path, sheet);
        QStringList out;
        for (const QString &ref : refs) {
            const SheetCell c = all.value(ref);
            if (c.value.isEmpty() && c.formula.isEmpty())
                out << ref + QStringLiteral("=—");
            else
                out << ref + QLatin1Char('=') + (c.formula.isEmpty() ? QString() : c.formula + QLatin1Char('='))
                           + c.value;
        }
        return out.join(QLatin1Char(' '));
    }

    OrderToolsFixture f;
    QTemporaryDir out;
    // Kept as a plain member so that tests can rename positions, set prices or change the sheet
    // names before calling fill().
    kc::Priced bill;
    QString path;
    QString error;
    QString note;
};

} // namespace

// The client's bill-of-quantities workbook filled in place.
class TestKcTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clientForm_data()
    {
        QTest::addColumn<bool>("withoutVat");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("sums");
        // Worked through: 100 × 12 = 1200 and 40 × 8.5 = 340 give 1540; 250 × 6.4 = 1600. F11
        // spans the section totals too, but SUBTOTAL skips them, so it is 3140. Contingency is 5 %
        // of that, 157, and VAT is 20 % of 3297, 659.4. The sum is 3956.4. The six sums are F7 and
        // F10 to F14.
        QTest::newRow("sections, contingency, VAT")
            << false
            << "E5=12 F5=ROUND(D5*E5,2)=1200 F6=ROUND(D6*E6,2)=340 F7=SUBTOTAL(9,F5:F6)=1540 "
               "E9=6.4 F9=ROUND(D9*E9,2)=1600 F10=SUBTOTAL(9,F9:F9)=1600 F11=SUBTOTAL(9,F4:F10)=3140 "
               "F12=ROUND(F11*5/100,2)=157 F13=ROUND((F11+F12)*20/100,2)=659.4 F14=F11+F12+F13=3956.4 F15=—"
            << 6;
        // A total without VAT after the base is base plus contingency.
        QTest::newRow("total without VAT")
            << true
            << "E5=12 F5=ROUND(D5*E5,2)=1200 F6=ROUND(D6*E6,2)=340 F7=SUBTOTAL(9,F5:F6)=1540 "
               "E9=6.4 F9=ROUND(D9*E9,2)=1600 F10=SUBTOTAL(9,F9:F9)=1600 F11=SUBTOTAL(9,F4:F10)=3140 "
               "F12=ROUND(F11*5/100,2)=157 F13=F11+F12=3297 F14=ROUND((F11+F12)*20/100,2)=659.4 "
               "F15=F11+F12+F14=3956.4"
            << 7;
    }
    void clientForm()
    {
        QFETCH(bool, withoutVat);
        QFETCH(QString, cells);
        QFETCH(int, sums);
        TemplateOrder t(clientBook(obrazec(withoutVat)));
        QVERIFY2(t.fill(), qPrintable(t.error));
        QCOMPARE(t.cells(QString("E5 F5 F6 F7 E9 F9 F10 F11 F12 F13 F14 F15").split(' ')), cells);
        QCOMPARE(t.note, QStringLiteral("попълнен образецът „obrazec.xlsx“, лист „КСС“: 3 позиции с цена, "
                                        "%1 реда със суми").arg(sums));
    }

    // Only the filled sheet changes (the template already asks for a
    // recalculation on load); the other parts are the template's bytes.
    void changedParts()
    {
        TemplateOrder t(clientBook(obrazec(false)));
        QVERIFY2(t.fill(), qPrintable(t.error));
        // The template is built a second time from the same rows, which works as long as
        // templateBytes() gives equal parts for equal input. Parts are compared by their unpacked
        // bytes, so compression plays no role.
        const ZipReader before(templateBytes(clientBook(obrazec(false))));
        const ZipReader after(fileBytes(t.path));
        QByteArray changed;
        QStringList names;
        for (const ZipEntry &e : after.entries()) {
            const QByteArray bytes = after.read(e.name).data;
            if (bytes == before.read(e.name).data)
                continue;
            names << e.name;
            // Changed parts are collected under a heading with their name, so one golden file can
            // show the whole difference.
            changed += "=== " + e.name.toUtf8() + '\n' + golden::canonicalXml(bytes);
        }
        QCOMPARE(names, QStringList({"xl/worksheets/sheet2.xml"}));
        const QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("obrazec.fill.txt"), changed);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Labels after a group of three positions (values 20, 20 and 10) from
    // row 6 on; the value column is F.
    void summaryRows_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("cells");
        // The first label closes the section under the heading in row 2 and sums F3:F5. The next
        // one covers the whole bill from row 2 and skips the subtotal in F6, so both are 50. VAT
        // is taken on base plus contingency: 55 × 20 % = 11, and the last row adds up to 66.
        QTest::newRow("section, whole, contingency, VAT, with VAT")
            << QStringList{"Общо за раздела", "Общо:", "Непредвидени 10 %", "ДДС 20 %", "Всичко с ДДС"}
            << "F6=SUBTOTAL(9,F3:F5)=50 F7=SUBTOTAL(9,F2:F6)=50 F8=ROUND(F7*10/100,2)=5 "
               "F9=ROUND((F7+F8)*20/100,2)=11 F10=F7+F8+F9=66";
        QTest::newRow("VAT from the label, with a decimal comma")
            << QStringList{"Общо:", "ДДС 9,5 %"} << "F6=SUBTOTAL(9,F2:F5)=50 F7=ROUND(F6*9.5/100,2)=4.75";
        // The bill's own rate, 20 % here, is used when the label has no number: 50 × 20 / 100 =
        // 10.
        QTest::newRow("VAT without a percent takes the bill's")
            << QStringList{"Общо:", "ДДС"} << "F6=SUBTOTAL(9,F2:F5)=50 F7=ROUND(F6*20/100,2)=10";
        // A contingency has no rate to fall back on, so its cell stays empty and the total with
        // VAT leaves it out: F8 is just F6.
        QTest::newRow("contingency without a percent gets nothing")
            << QStringList{"Общо:", "Непредвидени разходи", "Всичко с ДДС"} << "F6=SUBTOTAL(9,F2:F5)=50 F7=— F8=F6=50";
        // With no total above it there is no base for VAT, so the row gets the section's subtotal
        // instead of a percentage.
        QTest::newRow("VAT before any total closes the section")
            << QStringList{"ДДС 20 %", "Общо:"} << "F6=SUBTOTAL(9,F3:F5)=50 F7=SUBTOTAL(9,F2:F6)=50";
        QTest::newRow("remark, also one that names VAT")
            << QStringList{"Общо:", "Забележка: цените са без ДДС", "Забележки"} << "F6=SUBTOTAL(9,F2:F5)=50 F7=— F8=—";
        // The Latin and Cyrillic letters look the same in an editor. Retyping these labels in one
        // alphabet would quietly remove what this case and the next one test.
        QTest::newRow("КСС with two Latin C is the whole bill")
            << QStringList{"Общо КCC"} << "F6=SUBTOTAL(9,F2:F5)=50";
        QTest::newRow("after по only the Cyrillic word")
            << QStringList{"Общо по КCC", "Общо по КСС"} << "F6=SUBTOTAL(9,F3:F5)=50 F7=SUBTOTAL(9,F2:F6)=50";
    }
    void summaryRows()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, cells);
        // Positions stand in rows 3 to 5. With the prices given below the values are 10 × 2 = 20,
        // 5 × 4 = 20 and 10 × 1 = 10, hence the 50 in the expected cells.
        QList<QStringList> rows{kHeader,
                                {"", "Зидарии"},
                                {"1", "Зидария", "м2", "10"},
                                {"2", "Мазилка", "м2", "5"},
                                {"3", "Боя", "м2", "10"}};
        for (const QString &label : labels)
            rows << QStringList{"", label};
        TemplateOrder t(clientBook(rows), {{"1", 2}, {"2", 4}, {"3", 1}});
        QVERIFY2(t.fill(), qPrintable(t.error));
        QStringList refs;
        for (int i = 0; i < labels.size(); ++i)
            refs << QStringLiteral("F%1").arg(6 + i);
        QCOMPARE(t.cells(refs), cells);
    }

    // Rows without a price, with another name or with a quantity as text.
    void positionsLeftAlone()
    {
        const QList<QStringList> rows{kHeader,
                                      {"1", "Изкоп", "м3", "100"},
                                      {"2", "Насип", "м3", "40"},
                                      {"3", "Кофраж", "м2", "20"},
                                      {"4", "Бетон", "м3", "12,5"},
                                      {"5", "Шпакловка", "м2"},
                                      {"6", "  БОЯ  по стени", "м2", "10"},
                                      {"", "Общо:"}};
        TemplateOrder t(clientBook(rows), {{"1", 2}, {"3", 5}, {"4", 10}, {"5", 3}, {"6", 1}});
        // Renaming happens in the bill after pricing, so the template keeps the old names. Number
        // 3 now differs in wording and must be skipped; number 6 differs only in case and spacing
        // and must still match.
        t.bill.positions[t.bill.indexOf("3")].name = QStringLiteral("Армировка");
        t.bill.positions[t.bill.indexOf("6")].name = QStringLiteral("Боя по стени");
        QVERIFY2(t.fill(), qPrintable(t.error));
        // Row 3 has no price and row 4 has another name, so both stay empty. The quantity 12,5 in
        // row 5 is text, which a formula could not rely on, so the product 125 is written as a
        // number. Row 6 has no quantity and its formula gives 0. The total is 200 + 125 + 0 + 10 =
        // 335.
        QCOMPARE(t.cells(QString("E2 F2 E3 F3 E4 F4 E5 F5 E6 F6 F7 F8").split(' ')),
                 QStringLiteral("E2=2 F2=ROUND(D2*E2,2)=200 E3=— F3=— E4=— F4=— E5=10 F5=125 "
                                "E6=3 F6=ROUND(D6*E6,2)=0 F7=ROUND(D7*E7,2)=10 F8=SUBTOTAL(9,F2:F7)=335"));
        // Priced rows are numbers 1, 4, 5 and 6. Number 2 is counted as having no price, and
        // number 3 is reported by sheet, row and the name found in the bill.
        QCOMPARE(t.note, QStringLiteral("попълнен образецът „obrazec.xlsx“, лист „КСС“: 4 позиции с цена "
                                        "(1 без цена — празни), 1 ред със суми; празни без съответствие в "
                                        "остойностената КСС: „КСС“ ред 4 (№ 3 е „Армировка“)"));
    }

    // Forms without a unit-price or a value column get them at the right.
    void addedColumns_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("refs");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("added");
        // The form fills columns A to G, so the new ones are H and I. The quantity is in E here,
        // which shows that the formula follows the header and not fixed letters: 10 × 2 = 20.
        QTest::newRow("header ending in G")
            << QStringList{"№", "Шифър", "Наименование", "Мярка", "Количество", "Забележка", "Срок"} << "H1 I1 H2 I2"
            << "H1=Ед. цена, € I1=Стойност, € H2=2 I2=ROUND(E2*H2,2)=20"
            << "; добавена колона „Ед. цена“ (H) и колона „Стойност“ (I)";
        // The value column already exists in E, so the unit price lands to the right of it in F
        // and the formula refers to a later column. The existing header keeps its text, and the
        // added one carries the currency.
        QTest::newRow("value column only")
            << QStringList{"№", "Наименование", "Мярка", "Количество", "Стойност"} << "F1 E1 F2 E2"
            << "F1=Ед. цена, € E1=Стойност F2=2 E2=ROUND(D2*F2,2)=20" << "; добавена колона „Ед. цена“ (F)";
        QTest::newRow("unit-price column only")
            << QStringList{"№", "Наименование", "Мярка", "Количество", "Ед. цена", "Бележка"} << "E1 F1 E2 F2 F3"
            << "E1=Ед. цена F1=Стойност, € E2=2 F2=ROUND(D2*E2,2)=20 F3=ROUND(D3*E3,2)=20"
            << "; добавена колона „Стойност“ (F)";
    }
    void addedColumns()
    {
        QFETCH(QStringList, header);
        QFETCH(QString, refs);
        QFETCH(QString, cells);
        QFETCH(QString, added);
        QList<QStringList> rows{header};
        for (int n = 1; n <= 3; ++n) {
            // Creates one empty string per header column, so cells can be set by the index of
            // their heading whatever the column order is.
            QStringList row(header.size());
            row[0] = QString::number(n);
            row[header.indexOf("Наименование")] = QStringLiteral("Позиция %1").arg(n);
            row[header.indexOf("Мярка")] = QStringLiteral("м2");
            row[header.indexOf("Количество")] = QStringLiteral("10");
            if (header.contains("Бележка"))
                row[header.indexOf("Бележка")] = QStringLiteral("бележка");
            rows << row;
        }
        TemplateOrder t(clientBook(rows), {{"1", 2}, {"2", 2}, {"3", 2}});
        QVERIFY2(t.fill(), qPrintable(t.error));
        QCOMPARE(t.cells(refs.split(' ')), cells);
        // Only the end of the note is compared, since the columns added are what differs between
        // the cases.
        QVERIFY2(t.note.endsWith(added), qPrintable(t.note));
    }

    // Two sheets of one bill: one running numbering, notes per sheet.
    void twoSheets()
    {
        // Builds a sheet with a header and three positions numbered from the given one, so
        // position n stands in row n − first + 2.
        const auto sheet = [](const char *name, int first) {
            TemplateSheet s{QString::fromUtf8(name), {{"№", "Наименование", "Мярка", "Количество"}}};
            for (int n = first; n < first + 3; ++n)
                s.rows << QStringList{QString::number(n), QStringLiteral("Позиция %1").arg(n), "м2", "10"};
            return s;
        };
        // Number 4 gets no price, so the first position of the second sheet stays empty and the
        // note counts five priced positions and one without.
        TemplateOrder t({sheet("Сграда А", 1), sheet("Сграда Б", 4)}, {{"1", 1}, {"2", 2}, {"3", 3}, {"5", 5}, {"6", 6}});
        QCOMPARE(t.bill.kssSheets, QStringList({"Сграда А", "Сграда Б"}));
        QVERIFY2(t.fill(), qPrintable(t.error));
        QCOMPARE(t.cells({"E4", "F4"}, 1), QStringLiteral("E4=3 F4=ROUND(D4*E4,2)=30"));
        QCOMPARE(t.cells({"E2", "F2", "E3", "F3", "F4"}, 2),
                 QStringLiteral("E2=— F2=— E3=5 F3=ROUND(D3*E3,2)=50 F4=ROUND(D4*E4,2)=60"));
        QCOMPARE(t.note, QStringLiteral("попълнен образецът „obrazec.xlsx“, листове „Сграда А“, „Сграда Б“: "
                                        "5 позиции с цена (1 без цена — празни), 0 реда със суми; добавена "
                                        "колона „Ед. цена“ (E, лист „Сграда А“) и колона „Стойност“ (F, лист „Сграда А“) и "
                                        "колона „Ед. цена“ (E, лист „Сграда Б“) и колона „Стойност“ (F, лист „Сграда Б“)"));
    }

    // Two sheets that each number from 1: every row takes the price of the
    // position on its own sheet; a number repeated on one sheet keeps a key
    // of its own, so each of its rows takes its own price.
    void restartedNumbering_data()
    {
        QTest::addColumn<double>("secondRebar");
        QTest::addColumn<QString>("concrete");
        QTest::addColumn<QString>("note");
        const QString start = QStringLiteral("попълнен образецът „obrazec.xlsx“, листове „Земни“, „Бетонови“: ");
        const QString added = QStringLiteral(
            "; добавена колона „Ед. цена“ (E, лист „Земни“) и колона „Стойност“ (F, лист „Земни“) и колона „Ед. "
            "цена“ (E, лист „Бетонови“) и колона „Стойност“ (F, лист „Бетонови“)");
        // Number 3 is on both sheets under the same name, with price 7 on the first and 9 on the
        // second, so number and name alone do not identify a row. On the second sheet 5 × 9 = 45,
        // and the two rows numbered 4 give 300 × 2.1 = 630 and 200 × 2.3 = 460.
        QTest::newRow("one number, two prices")
            << 2.3 << "E2=25 E3=150 E4=9 F4=ROUND(D4*E4,2)=45 E5=2.1 F5=ROUND(D5*E5,2)=630 E6=2.3 F6=ROUND(D6*E6,2)=460"
            << start + QStringLiteral("8 позиции с цена, 0 реда със суми") + added;
        // Equal prices must not merge the two rows: both are filled and the note still counts
        // eight positions.
        QTest::newRow("one number, one price")
            << 2.1 << "E2=25 E3=150 E4=9 F4=ROUND(D4*E4,2)=45 E5=2.1 F5=ROUND(D5*E5,2)=630 E6=2.1 F6=ROUND(D6*E6,2)=420"
            << start + QStringLiteral("8 позиции с цена, 0 реда със суми") + added;
    }
    void restartedNumbering()
    {
        QFETCH(double, secondRebar);
        QFETCH(QString, concrete);
        QFETCH(QString, note);
        const QStringList header{"№", "Наименование", "Мярка", "Количество"};
        const TemplateSheet earth{QStringLiteral("Земни"),
                                  {header, {"1", "Изкоп", "м3", "100"}, {"2", "Насип", "м3", "40"}, {"3", "Извозване", "м3", "60"}}};
        const TemplateSheet concreteSheet{QStringLiteral("Бетонови"),
                                          {header,
                                           {"1", "Кофраж", "м2", "20"},
                                           {"2", "Бетон C20/25", "м3", "12"},
                                           {"3", "Извозване", "м3", "5"},
                                           {"4", "Армировка", "кг", "300"},
                                           {"4", "Армировка", "кг", "200"}}};
        // The price map stays empty because it is keyed by number, and numbers repeat here. The
        // prices are set directly on the positions below.
        TemplateOrder t({earth, concreteSheet}, {});
        // Prices in bill order, as the agent gives them sheet by sheet.
        const QList<double> prices{12, 8.5, 7, 25, 150, 9, 2.1, secondRebar};
        int n = 0;
        for (kc::Position &p : t.bill.positions) {
            if (p.isGroup)
                continue;
            // QList::value() gives 0 past the end instead of failing, so the count is compared
            // after the loop to make sure that prices and positions pair up one to one.
            p.unitPrice = prices.value(n++);
            p.hasUnitPrice = true;
        }
        QCOMPARE(n, prices.size());
        QVERIFY2(t.fill(), qPrintable(t.error));
        QCOMPARE(t.cells({"E2", "E3", "E4", "F4"}, 1), QStringLiteral("E2=12 E3=8.5 E4=7 F4=ROUND(D4*E4,2)=420"));
        QCOMPARE(t.cells(QString("E2 E3 E4 F4 E5 F5 E6 F6").split(' '), 2), concrete);
        QCOMPARE(t.note, note);
    }

    // Without a usable template a new workbook is written; a template
    // without positions writes nothing.
    void fallbacks()
    {
        {
            // A csv cannot be filled in place, so writing succeeds with a new workbook and the
            // note gives the reason. The title in A2 shows that the new layout was used.
            OrderToolsFixture f;
            f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
            const kc::Priced bill = pricedBill(f, kPrices);
            QTemporaryDir out;
            QString note;
            QVERIFY(kc::writeTemplate(f.store.get(), f.order, bill, out.filePath("a.xlsx"), nullptr, &note));
            QCOMPARE(note, QStringLiteral("образецът е .csv (не .xlsx) — нов файл с колоните на КСС"));
            QCOMPARE(sheetCells(out.filePath("a.xlsx"), 1).value("A2").value,
                     QStringLiteral("КОЛИЧЕСТВЕНО-СТОЙНОСТНА СМЕТКА"));
            // The bill now names a source that is not an attached file. The csv is still attached
            // to the order, yet the note says that there is no template: the name in the bill
            // decides, not the attachments.
            kc::Priced own = bill;
            own.kssFile = QStringLiteral("Инженерингова сметка (документът ksc)");
            QVERIFY(kc::writeTemplate(f.store.get(), f.order, own, out.filePath("b.xlsx"), nullptr, &note));
            QCOMPARE(note, QStringLiteral("няма прикачен образец — нов файл с колоните на КСС"));
        }
        // The recorded sheet is gone: the first sheet with positions serves.
        TemplateOrder t(clientBook(obrazec(false)));
        t.bill.kssSheets = QStringList{QStringLiteral("Стар лист")};
        QVERIFY2(t.fill(), qPrintable(t.error));
        QVERIFY(t.note.startsWith(QStringLiteral("попълнен образецът „obrazec.xlsx“, лист „КСС“: 3 позиции")));

        const TemplateSheet notes{QStringLiteral("Лист1"), {QStringList{QStringLiteral("Бележки")}}};
        // A sheet with no positions gives no bill of its own, so the priced one from above is
        // borrowed. The failure then comes from the template and not from an empty bill.
        TemplateOrder empty(QList<TemplateSheet>{notes});
        empty.bill = t.bill;
        QVERIFY(!empty.fill());
        QCOMPARE(empty.error, QStringLiteral("В образеца „obrazec.xlsx“ не са намерени позициите на КСС."));
        QVERIFY(!QFile::exists(empty.path));
    }

    void labelPercent_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("percent");
        QTest::newRow("blank before the sign") << "ДДС 20 %" << 20.0;
        QTest::newRow("decimal comma") << "Непредвидени 2,5%" << 2.5;
        // The first percent in the label wins, so the later 100 % is ignored.
        QTest::newRow("decimal point, first match") << "ДДС 9.5 % от 100 %" << 9.5;
        QTest::newRow("none") << "ДДС" << -1.0;
    }
    void labelPercent()
    {
        QFETCH(QString, label);
        QFETCH(double, percent);
        // The second argument is returned when the label has no percent; −1 cannot be confused
        // with a real rate.
        QCOMPARE(kc::labelPercent(label, -1), percent);
    }
};

ZMO_TEST(TestKcTemplate)
#include "tst_kctemplate.moc"
