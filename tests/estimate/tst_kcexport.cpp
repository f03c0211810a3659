/*
 * Checks what a priced bill looks like once it leaves the program: a newly written xlsx workbook,
 * the zm7 XML, and the save that ResultExporters offers for a whole order. The workbook tests need
 * no order and start from the bill built by groupedBill(); the XML tests also pass a store and an
 * order, which priceWithTotal() fills by running the pricing tools. Small readers turn the output
 * back into strings that can be compared. Whole files are checked against golden files, where an
 * empty diff means a match.
 */
#include "analyses/anfixture.h"
#include "estimate/kcexportfixture.h"
#include "domains/kc/document.h"
#include "domains/kc/export.h"
#include "models/exporters.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

// A zero quantity or price counts as not given: the number is stored, but its flag stays false.
// The source follows the price, so position("3", "Бетон", "А", 2, 0) has a quantity, no unit price
// and Source::None.
kc::Position position(const char *number, const char *name, const char *group, double qty, double price)
{
    kc::Position p;
    p.number = QString::fromUtf8(number);
    p.name = QString::fromUtf8(name);
    p.unit = QStringLiteral("м3");
    p.group = QString::fromUtf8(group);
    p.quantity = qty;
    p.hasQuantity = qty > 0;
    p.unitPrice = price;
    p.hasUnitPrice = price > 0;
    p.source = p.hasUnitPrice ? kc::Source::Manual : kc::Source::None;
    return p;
}

// Three positions in the groups А › Б, А › В and А (the last without a
// price), VAT 9,5 % and the pricing indicators.
kc::Priced groupedBill()
{
    kc::Priced bill;
    bill.kssFile = QStringLiteral("КСС.csv");
    bill.vatPercent = 9.5;
    bill.hasIndicators = true;
    bill.hourlyRate = 12.5;
    bill.labourPercent = 100;
    bill.materialsPercent = 12;
    bill.machineryPercent = 20;
    bill.profitPercent = 8.5;
    // The heading takes index 0 of the positions, so positions[1] is number 1 and positions[2] is
    // number 2. zm7WithoutAnalyses() relies on these indexes when it changes the sources.
    kc::Position heading;
    heading.isGroup = true;
    heading.name = QStringLiteral("А");
    bill.positions << heading << position("1", "Изкоп", "А › Б", 10, 2.5) << position("2", "Насип", "А › В", 4, 1.25)
                   << position("3", "Бетон", "А", 2, 0);
    return bill;
}

// The analysis of position 3 and the estimates of 1 and 2 (the pricing
// tests' order), distributed to a total of 9000.
const char *const kAnalysis =
    R"({"base_version":0,"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},)"
    R"("analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]})";
const char *const kEstimates =
    R"({"base_version":0,"estimates":[{"id":"1","estimate":8.5,"basis":"ръчно"},{"id":"2","estimate":84,"basis":"пазар"}]})";

void priceWithTotal(OrderToolsFixture &f)
{
    f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
    setHourlyRate(f, 15);
    // The order of the list matters. The estimates go in with base_version 0 and the total with
    // base_version 1, so the total has to come after them; it needs estimates that it can scale.
    for (const auto &[tool, json] : {std::pair{"write_analyses", kAnalysis}, std::pair{"price_kss", kEstimates},
                                     std::pair{"price_kss", R"({"base_version":1,"total":9000})"}}) {
        const ToolResult r = f.run(QString::fromLatin1(tool), jsonObject(json));
        // QVERIFY2 returns from the enclosing function when it fails, so this helper has to be
        // void, and the tools after a failed one are not run.
        QVERIFY2(!r.isError, qPrintable(r.text));
    }
}

// "Notes → UnitPriceWithProfitRate" of every row, in document order, with
// the row's type.
QStringList zm7Rows(const QByteArray &xml)
{
    // The row type and the notes are remembered until the price element arrives, and that element
    // emits the line. This works because a row gives RowBase first, then Notes, then
    // UnitPriceWithProfitRate. The reader also reports its end after a parse error, so malformed
    // XML yields the rows read so far.
    QXmlStreamReader r(xml);
    QStringList rows;
    QString type;
    QString notes;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"RowBase")
            type = r.attributes().value(QStringLiteral("xsi:type")).toString();
        else if (r.name() == u"Notes")
            notes = r.readElementText();
        else if (r.name() == u"UnitPriceWithProfitRate") {
            const QString price = r.readElementText();
            if (!price.isEmpty()) // folders have none
                rows << type + QLatin1Char(' ') + notes + QStringLiteral(" → ") + price;
        }
    }
    return rows;
}

// Gives the text of the first element with this name in document order, or an empty string if
// there is none. Elements that repeat further down are not looked at.
QString textOf(const QByteArray &xml, const char *element)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String(element))
            return r.readElementText();
    }
    return {};
}

} // namespace

// The new priced-bill workbook, the Zamrik XML and the order-level save.
class TestKcExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cells of the saved file (the notice in row 1 moves every row down).
    void newWorkbook_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        const auto row = [](const char *ref, const char *formula, const char *value) {
            // The cell reference doubles as the name of the data row, so each reference can be
            // listed once and a failure names its cell.
            QTest::newRow(ref) << QString::fromUtf8(ref) << QString::fromUtf8(formula) << QString::fromUtf8(value);
        };
        row("A2", "", "КОЛИЧЕСТВЕНО-СТОЙНОСТНА СМЕТКА");
        row("A3", "", "Ремонт на училище");
        row("B5", "", "Наименование на СМР");
        row("B6", "", "А");
        row("B7", "", "   Б");
        // Group Б holds position 1 alone: 10 × 2.5 = 25 in F8, which the group row repeats as its
        // subtotal.
        row("F7", "SUBTOTAL(9,F8:F8)", "25");
        row("F8", "ROUND(D8*E8,2)", "25");
        row("B9", "", "   В");
        row("F9", "SUBTOTAL(9,F10:F10)", "5");
        row("A11", "", "3");
        // Position 3 has no price, yet its row keeps the product formula. The empty price makes it
        // 0, and the value follows once a price is typed in.
        row("F11", "ROUND(D11*E11,2)", "0");
        // SUBTOTAL skips cells that are themselves SUBTOTAL formulas. The range F7:F11 therefore
        // adds 25, 5 and 0 to 30 and does not count the subtotals of Б and В again; F13 relies on
        // the same rule.
        row("F6", "SUBTOTAL(9,F7:F11)", "30");
        row("E13", "", "Общо без ДДС:");
        row("F13", "SUBTOTAL(9,F6:F11)", "30");
        row("E14", "", "ДДС 9,5 %:");
        // The percent has a decimal comma in the label but a point in the formula, as the file
        // format requires. The value is 30 × 9.5 / 100 = 2.85, which brings F15 to 32.85.
        row("F14", "ROUND(F13*9.5/100,2)", "2.85");
        row("F15", "F13+F14", "32.85");
        row("B17", "", "Показатели за ценообразуване");
        // The indicators are text with a decimal comma. The hourly rate keeps two decimals
        // (12,50), while the percents drop trailing zeros (12 and 8,5).
        row("D18", "", "12,50");
        row("D20", "", "12");
        row("D22", "", "8,5");
    }
    void newWorkbook()
    {
        QFETCH(QString, ref);
        QFETCH(QString, formula);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ksc.xlsx"));
        QString error;
        QVERIFY2(kc::writeNewXlsx(groupedBill(), kSchool, path, &error), qPrintable(error));
        const SheetCell cell = sheetCells(path, 1).value(ref);
        QCOMPARE(cell.formula, formula);
        QCOMPARE(cell.value, value);
    }

    void newWorkbookGolden()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ksc.xlsx"));
        QVERIFY(kc::writeNewXlsx(groupedBill(), kSchool, path, nullptr));
        const QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("ksc.xlsx.txt"),
                                             golden::canonicalPackage(fileBytes(path)));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // An empty bill: the head, an empty row and the totals under it.
    void emptyNewWorkbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ksc.xlsx"));
        // A default bill has VAT of 20 % and no indicators. The subtotal still needs a range, so
        // it takes the empty row 6, and the totals follow in rows 7 to 9. With indicators, their
        // heading would stand two rows below the last total, in B11, as B17 follows F15 in the
        // full bill.
        kc::Priced bill;
        QVERIFY(kc::writeNewXlsx(bill, an::ExportInfo(), path, nullptr));
        const QHash<QString, SheetCell> cells = sheetCells(path, 1);
        QVERIFY(!cells.contains("A3"));
        QCOMPARE(cells.value("F7").formula, QStringLiteral("SUBTOTAL(9,F6:F6)"));
        QCOMPARE(cells.value("E8").value, QStringLiteral("ДДС 20 %:"));
        QCOMPARE(cells.value("F9").formula, QStringLiteral("F7+F8"));
        QVERIFY(!cells.contains("B11"));
    }

    // The distributed bill: flat rows with the bill's prices, the analysis
    // row showing the book's analysis.
    void zm7OfThePricedBill()
    {
        OrderToolsFixture f;
        priceWithTotal(f);
        kc::Priced bill = kc::loadPriced(f.store.get(), f.order);
        const QByteArray xml = kc::zm7Xml(f.store.get(), f.order, bill, kSchool);
        // Distributing the total scales the estimates 8.5 and 84 by about 1.256, to 10.68 and
        // 105.52. Position 3 is priced by its analysis, so it appears as a RowModel without the
        // distribution remark.
        QCOMPARE(zm7Rows(xml), QStringList({"FlatRowModel № по КСС: 1 · разпределение → 10.68",
                                            "FlatRowModel № по КСС: 2 · разпределение → 105.52",
                                            "RowModel № по КСС: 3 → 9.9"}));
        QCOMPARE(textOf(xml, "Percentege"), QStringLiteral("0.2"));
        const QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("ksc.zm7"),
                                             golden::canonicalXml(xml));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        // The rate changes in the loaded copy alone, after the golden comparison, so the golden
        // file keeps 20 %. The XML holds the rate as a fraction (9.5 becomes 0.095), while the
        // description prints it as a percent with a comma.
        bill.vatPercent = 9.5;
        const QByteArray vat = kc::zm7Xml(f.store.get(), f.order, bill, kSchool);
        QCOMPARE(textOf(vat, "Percentege"), QStringLiteral("0.095"));
        QCOMPARE(textOf(vat, "PercentegeMinimum"), QStringLiteral("0.095"));
        QVERIFY(vat.contains("<Description>Данък добавена стойност, който е 9,5% върху крайната цена с печалба."
                             "</Description>"));
    }

    // Without analyses every position is a flat row (an analysis position
    // without its analysis too; the event row gives none) and the bill's
    // indicators are the rates.
    void zm7WithoutAnalyses()
    {
        OrderToolsFixture f;
        kc::Priced bill = groupedBill();
        kc::Position event = position("С1", "Старт", "", 0, 0);
        event.source = kc::Source::Event;
        bill.positions << event;
        // The sources are changed but the prices stay. Number 1 gets the analysis remark and keeps
        // 2.5, number 2 loses its remark and keeps 1.25, and number 3 has no price and is written
        // as 0, not as an empty element.
        bill.positions[1].source = kc::Source::Analysis;
        bill.positions[2].source = kc::Source::None;
        const QByteArray xml = kc::zm7Xml(f.store.get(), f.order, bill, kSchool);
        QCOMPARE(zm7Rows(xml), QStringList({"FlatRowModel № по КСС: 1 · анализ → 2.5",
                                            "FlatRowModel № по КСС: 2 → 1.25",
                                            "FlatRowModel № по КСС: 3 → 0"}));
        QCOMPARE(textOf(xml, "RecommendedHourPrice"), QStringLiteral("12.5"));
        QCOMPARE(textOf(xml, "MaterialRate"), QStringLiteral("0.12"));
        // The percents stay in the bill, but without the flag they are ignored: the material rate
        // goes from 0.12 to the default 0.1.
        bill.hasIndicators = false;
        QCOMPARE(textOf(kc::zm7Xml(f.store.get(), f.order, bill, kSchool), "MaterialRate"), QStringLiteral("0.1"));
    }

    // The orders model's save: refusals, the extension by the template and
    // the note of the filled template.
    void savesThroughTheExporter()
    {
        OrderToolsFixture f;
        QTemporaryDir out;
        ResultExporters x(f.store.get());
        const QUrl url = QUrl::fromLocalFile(out.filePath(QStringLiteral("КСС.xlsx")));
        // The unknown order is tried first, then a known order without a priced bill. Each gives
        // its own error text, so the two checks cannot be mistaken for each other.
        QCOMPARE(x.saveKsc(QStringLiteral("няма"), url, "xlsx").value("error").toString(),
                 QStringLiteral("Няма такава поръчка."));
        QCOMPARE(x.saveKsc(f.order, url, "xlsx").value("error").toString(), QStringLiteral("Още няма остойностена КСС."));

        // The template is an xlsm while the caller asks for an xlsx. The saved path must take the
        // template's extension, which is why the result is read from the returned path and not
        // from the url.
        f.attach(QStringLiteral("obrazec.xlsm"), templateBytes(clientBook({{"№", "Наименование", "Мярка", "Количество"},
                                                                            {"1", "Изкоп", "м3", "100"},
                                                                            {"2", "Насип", "м3", "40"},
                                                                            {"3", "Шпакловка", "м2", "250"}})));
        QVERIFY(f.write(QStringLiteral("ksc"), kc::render(pricedBill(f, {{"1", 12}, {"2", 8.5}, {"3", 6.4}}))));
        QVariantMap r = x.saveKsc(f.order, url, "xlsx");
        QCOMPARE(r.value("path").toString(), out.filePath(QStringLiteral("КСС.xlsm")));
        QCOMPARE(r.value("note").toString(),
                 QStringLiteral("попълнен образецът „obrazec.xlsm“, лист „КСС“: 3 позиции с цена, 0 реда със суми; "
                                "добавена колона „Ед. цена“ (E) и колона „Стойност“ (F)"));
        QCOMPARE(sheetCells(r.value("path").toString(), 2).value("F4").formula, QStringLiteral("ROUND(D4*E4,2)"));

        // This name has no extension, so the exporter appends the one of the format. The note
        // stays empty because no template is filled for zm7.
        r = x.saveKsc(f.order, QUrl::fromLocalFile(out.filePath(QStringLiteral("КСС"))), "zm7");
        QCOMPARE(r.value("path").toString(), out.filePath(QStringLiteral("КСС.zm7")));
        QCOMPARE(r.value("note").toString(), QString());
        QCOMPARE(zm7Rows(fileBytes(r.value("path").toString())).size(), 3);

        // A url that is not a local file is refused, and the message quotes it in full.
        r = x.saveKsc(f.order, QUrl(QStringLiteral("https://example.com/k.xlsx")), "xlsx");
        QCOMPARE(r.value("error").toString(), QStringLiteral("„https://example.com/k.xlsx“ не е файл на диска."));
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included below
// it in this same file.
ZMO_TEST(TestKcExport)
#include "tst_kcexport.moc"
