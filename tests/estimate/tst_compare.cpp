/*
 * Checks the price comparison from matching sources to the saved workbook. Sources built in
 * memory, or read from an order's inputs and documents, go through cmp::build into rows, which
 * cmp::render writes as text and cmp::writeXlsx as a workbook. The stored text is also an input:
 * cmp::parseSetup takes sources, threshold and forecast back out of it, and cmp::loadTable
 * rebuilds the table from the order as it is now. Tests on an order create their own
 * OrderToolsFixture and must attach files before calling compare_tables, whose base_version has to
 * match the stored version.
 */
#include "analyses/anfixture.h"
#include "estimate/kcexportfixture.h"
#include "domains/kc/compare.h"
#include "domains/kc/document.h"
#include "domains/kc/export.h"
#include "models/exporters.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

// The two flags follow from the figures: a quantity of 0 counts as no quantity, while a price of 0
// is still a price and only a negative one means none. Tests of a zero base price and of missing
// quantities rely on this difference.
cmp::Item item(const QString &number, const QString &name, const QString &unit, double qty, double price)
{
    return cmp::Item{number, name, unit, qty, qty > 0, price, price >= 0};
}

// Name and unit depend only on n, so items of the same n in two sources also meet by name and
// unit, whatever is later done to their numbers.
cmp::Item numbered(int n, double price = 10)
{
    return item(QString::number(n), QStringLiteral("Поз %1").arg(n), QStringLiteral("м2"), 1, price);
}

// Items 1…count numbered, or, from `from` on, numbered with letters that the
// base does not hold.
cmp::Source numberedSource(const QString &id, int count, int shared = -1)
{
    // The id doubles as the label, since the matching tests look at neither.
    cmp::Source s{id, id, {}};
    for (int i = 1; i <= count; ++i) {
        s.items << numbered(i);
        // With count 8 and shared 5, items 1 to 5 keep their numbers and 6 to 8 become x6, x7 and
        // x8. The default of -1 switches this off. Only the number changes, so matching by name
        // and unit stays possible as the fallback.
        if (shared >= 0 && i > shared)
            s.items.last().number = QStringLiteral("x%1").arg(i);
    }
    return s;
}

// Must stay above the two offers: constants of one source file are initialised in the order they
// are written, and both offers are built from this one.
const QByteArray kCsvHead("№;Наименование;Мярка;Количество;Ед. цена\n");
// Comes to 120 × 9 + 45 × 95 + 300 × 9.50 = 8205, the total expected in the answers and the
// workbook. Against the other offer it has position 2 alone and shares 1 and 3.
const QByteArray kOfferA = kCsvHead + "1;Разваляне на настилка;м2;120;9,00\n"
                                      "2;Зидария с тухли;м2;45;95,00\n"
                                      "3;Шпакловка по стени;м2;300;9,50\n";
// Comes to 1320 + 2760 + 540 = 4620. Position 1 is 22.2 % dearer than in the first offer, position
// 3 is 3.2 % cheaper and position 4 is new, which gives one marked row, one unmarked row and two
// with a missing source.
const QByteArray kOfferB = kCsvHead + "1;Разваляне на настилка;м2;120;11,00\n"
                                      "3;Шпакловка по стени;м2;300;9,20\n"
                                      "4;Грундиране;м2;300;1,80\n";

// The two offers of the order as sources, read as a workbook reader reads them.
QList<cmp::Source> offers()
{
    // The figures repeat those of the CSV constants above. Change both together, because the text,
    // workbook and tool tests expect the same totals from either form.
    cmp::Source a{QStringLiteral("input:oferta-a.csv"), QStringLiteral("oferta-a.csv"), {}};
    a.items << item("1", "Разваляне на настилка", "м2", 120, 9) << item("2", "Зидария с тухли", "м2", 45, 95)
            << item("3", "Шпакловка по стени", "м2", 300, 9.5);
    cmp::Source b{QStringLiteral("input:oferta-b.csv"), QStringLiteral("oferta-b.csv"), {}};
    b.items << item("1", "Разваляне на настилка", "м2", 120, 11) << item("3", "Шпакловка по стени", "м2", 300, 9.2)
            << item("4", "Грундиране", "м2", 300, 1.8);
    return {a, b};
}

// Builds the arguments of a compare_tables call. A baseVersion of 0 fits an order that has no
// stored comparison yet; after one successful call the same 0 is stale and is refused.
QJsonObject compareCall(const QJsonArray &sources, int baseVersion = 0)
{
    return QJsonObject{{"base_version", baseVersion}, {"sources", sources}};
}

// Names each source by its input name. The order counts, as the first source becomes the base.
QJsonArray inputs(const QStringList &names)
{
    QJsonArray a;
    for (const QString &n : names)
        a.append(QJsonObject{{"input", n}});
    return a;
}

// The fill colour (RRGGBB, empty for none) of every cell style of a saved workbook.
QStringList styleFills(const QString &path)
{
    // Reads the style part straight from the package, so the colours checked are those really
    // saved. The result is indexed by a cell's style number.
    const ZipReader zip(fileBytes(path));
    QXmlStreamReader r(zip.read(QStringLiteral("xl/styles.xml")).data);
    QStringList fills;
    QList<int> xfFill;
    // The two flags limit the reading to the fills and cellXfs sections. Elements called fill and
    // xf also occur elsewhere in a style part, for example xf under cellStyleXfs, and counting
    // those would shift the indexes.
    bool inFills = false;
    bool inXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const QStringView n = r.name();
        if (r.isStartElement()) {
            if (n == u"fills" || n == u"cellXfs")
                (n == u"fills" ? inFills : inXfs) = true;
            else if (inFills && n == u"fill")
                fills << QString();
            else if (inFills && n == u"fgColor")
                fills.last() = r.attributes().value("rgb").toString().mid(2);
            else if (inXfs && n == u"xf")
                xfFill << r.attributes().value("fillId").toInt();
        } else if (r.isEndElement() && (n == u"fills" || n == u"cellXfs")) {
            (n == u"fills" ? inFills : inXfs) = false;
        }
    }
    // Joins the two lists only after the whole part is read: a cell style points to a fill by
    // index, and the fill holds the colour. Its ARGB value lost the two alpha digits above, so
    // FFF8CBAD is F8CBAD here. A fill without a foreground colour, or an index out of range, gives
    // an empty string.
    QStringList out;
    for (int f : xfFill)
        out << fills.value(f);
    return out;
}

// The order of the priced-bill tests: the analysis of position 3, the
// estimates of 1 and 2, distributed to a total of 9000.
void priceWithTotal(OrderToolsFixture &f)
{
    // The steps build on each other: the bill and the hourly rate must be there before the
    // analysis and the estimates are written.
    f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
    setHourlyRate(f, 15);
    const char *const analysis =
        R"({"base_version":0,"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},)"
        R"("analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]})";
    const char *const estimates =
        R"({"base_version":0,"estimates":[{"id":"1","estimate":8.5,"basis":"ръчно"},{"id":"2","estimate":84,"basis":"пазар"}]})";
    // The calls must run in this order. The first price_kss starts from version 0 and leaves
    // version 1, which the second names as its base when it distributes the total.
    for (const auto &[tool, json] : {std::pair{"write_analyses", analysis}, std::pair{"price_kss", estimates},
                                     std::pair{"price_kss", R"({"base_version":1,"total":9000})"}}) {
        const ToolResult r = f.run(QString::fromLatin1(tool), jsonObject(json));
        // A failure here returns from this helper only. The calling test is marked as failed but
        // goes on, so later failures in the same test may just follow from this one.
        QVERIFY2(!r.isError, qPrintable(r.text));
    }
}

// Puts an item on one line for comparing, with "-" for a missing quantity or price, so that
// missing and 0 stay apart. QString::number writes at most six significant digits, which hides
// rounding noise in computed prices such as 105.52.
QString itemText(const cmp::Item &i)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(i.number, i.name, i.unit,
                                               i.hasQuantity ? QString::number(i.quantity) : QStringLiteral("-"),
                                               i.hasUnitPrice ? QString::number(i.unitPrice) : QStringLiteral("-"));
}

QStringList itemTexts(const QList<cmp::Item> &items)
{
    QStringList out;
    for (const cmp::Item &i : items)
        out << itemText(i);
    return out;
}

} // namespace

// The matching of sources into rows, the row comparisons and the text form.
class TestCmpModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matching_data()
    {
        // The column type is a template argument of this call, and QFETCH in the test must name
        // the same type and column.
        QTest::addColumn<QList<cmp::Source>>("sources");
        QTest::addColumn<QString>("matchedBy");
        // Ten items, of which the sources compared with it have eight, so the share is counted
        // over the later source's items and not over the base's.
        const cmp::Source base = numberedSource("a", 10);
        // Five of eight, or 62.5 %, is enough to match by number, while the next row shows that
        // exactly half is not. Together they pin the limit from both sides.
        QTest::newRow("5 of 8 numbers shared") << QList<cmp::Source>{base, numberedSource("b", 8, 5)} << "номер";
        QTest::newRow("4 of 8 numbers shared")
            << QList<cmp::Source>{base, numberedSource("b", 8, 4)} << "наименование и мярка";
        // The second source shares all its numbers, the third only 2 of 8. One failing source
        // moves the whole table to names, since all columns share the same rows.
        QTest::newRow("a third source fails")
            << QList<cmp::Source>{base, numberedSource("b", 8, 8), numberedSource("c", 8, 2)} << "наименование и мярка";
        // A source without items has no number that could miss, so it does not push the others to
        // matching by name.
        QTest::newRow("a source without items passes")
            << QList<cmp::Source>{base, cmp::Source{"b", "b", {}}} << "номер";
        QTest::newRow("base alone with numbers") << QList<cmp::Source>{base} << "номер";
        // The base loses its numbers while the other source keeps them. Without numbers in the
        // base there is nothing to match against, even though names and units agree.
        cmp::Source unnumbered = numberedSource("a", 3);
        for (cmp::Item &i : unnumbered.items)
            i.number.clear();
        QTest::newRow("base without numbers")
            << QList<cmp::Source>{unnumbered, numberedSource("b", 3)} << "наименование и мярка";
        // Two sheets that each number from 1 meet by number only when both
        // sources repeat the numbers alike.
        cmp::Source sheets = numberedSource("a", 6);
        // Turns the numbers 1 to 6 into 1, 2, 3, 1, 2, 3, as two sheets each counting from 1 would
        // give. The names stay distinct, so matching by name can still tell the items apart.
        for (int i = 3; i < 6; ++i)
            sheets.items[i].number = QString::number(i - 2);
        QTest::newRow("numbers repeated alike") << QList<cmp::Source>{sheets, sheets} << "номер";
        QTest::newRow("numbers repeated in the base only") << QList<cmp::Source>{sheets, base} << "наименование и мярка";
        // The reverse of the row above: the base is numbered 1 to 6 and the later source repeats 1
        // to 3. Repetition on either side alone is enough to rule numbers out.
        QTest::newRow("numbers repeated in a later source only")
            << QList<cmp::Source>{numberedSource("c", 6), sheets} << "наименование и мярка";
        // Without any source there is no matching to name, so the text is empty and the loops of
        // the test do not run.
        QTest::newRow("no source") << QList<cmp::Source>{} << "";
    }
    void matching()
    {
        QFETCH(QList<cmp::Source>, sources);
        QFETCH(QString, matchedBy);
        // Threshold and forecast play no part in matching; 15 and 0 are just neutral values here.
        const cmp::Table t = cmp::build(sources, 15, 0);
        QCOMPARE(t.matchedBy, matchedBy);
        // A row holds one index per source, with -1 where the source lacks the position, so
        // itemIndex can be read at any source's place.
        for (const cmp::Row &row : t.rows)
            QCOMPARE(row.itemIndex.size(), sources.size());
        // The keys within each source here are distinct: every item has its row.
        for (qsizetype s = 0; s < sources.size(); ++s) {
            // Collects the item indexes found in this source's column. If matching dropped an
            // item, the set would be smaller than the item list. This holds only because no source
            // here has two items with the same key.
            QSet<int> placed;
            for (const cmp::Row &row : t.rows) {
                if (row.itemIndex.at(s) >= 0)
                    placed.insert(row.itemIndex.at(s));
            }
            QCOMPARE(placed.size(), sources.at(s).items.size());
        }
    }

    // Names that differ in case, blanks, punctuation or ё, with kinds of
    // writing one unit, share a row; another unit does not; a second item
    // of one key in a source is left out, an unnumbered item never joins a
    // numbered row.
    void rowsByNameAndUnit()
    {
        // Items 0 and 2 reduce to the same key: the comma goes, and "кв. м" and "м2" are one unit.
        // Item 0 comes first and keeps the row, so index 2 must not turn up in any row below.
        cmp::Source a{"a", "a", {item("", "Шпакловка по стени, ёмкост", "кв. м", 10, 2),
                                 item("", "Бетон", "м3", 1, 100), item("", "Шпакловка по стени ёмкост", "м2", 5, 3)}};
        // The concrete in "бр" comes before the one in "куб.м." on purpose. Matching by name alone
        // would pair the base with index 1, while name and unit together lead it to index 2.
        cmp::Source b{"b", "b", {item("", " шпакловка  по-стени (емкост)", "М2", 10, 2.4),
                                 item("", "Бетон", "бр", 1, 100), item("", "БЕТОН", "куб.м.", 1, 80)}};
        const cmp::Table t = cmp::build({a, b}, 15, 0);
        QCOMPARE(t.matchedBy, QStringLiteral("наименование и мярка"));
        QCOMPARE(t.rows.size(), 3);
        QCOMPARE(t.rows.at(0).itemIndex, (QList<int>{0, 0}));
        QCOMPARE(t.rows.at(1).itemIndex, (QList<int>{1, 2}));
        // Found only in the second source, so it comes after the base's rows, has -1 for the base
        // and takes its unit from the source that has it.
        QCOMPARE(t.rows.at(2).itemIndex, (QList<int>{-1, 1}));
        QCOMPARE(t.rows.at(2).unit, QStringLiteral("бр"));

        // Both items of each source have the same name and unit, but only one has a number. Were
        // the table matched by name they would fall into one row, so the two rows also show that
        // numbers were used.
        cmp::Source numbers{"n", "n", {numbered(1), item("", "Поз 1", "м2", 1, 5)}};
        cmp::Source other{"o", "o", {numbered(1), item("", "Поз 1", "м2", 1, 6)}};
        const cmp::Table byNumber = cmp::build({numbers, other}, 15, 0);
        QCOMPARE(byNumber.rows.size(), 2);
        // The unnumbered items still find each other across the two sources, by name and unit, in
        // a row of their own.
        QCOMPARE(byNumber.rows.at(1).itemIndex, (QList<int>{1, 1}));
    }

    void maxPct_data()
    {
        // Unit prices of the second and third source, set against a base price of 10, so that 12
        // is +20 % and 8.5 is -15 %.
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("third");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("maxPct");
        QTest::addColumn<QString>("mark");
        // The two deviations are equally large, and the first one found stays. The next row shows
        // that size is compared without the sign, while the result keeps it.
        QTest::newRow("+20 and -20") << 12.0 << 8.0 << 15.0 << 20.0 << "▲ 20 %";
        QTest::newRow("+20 and -25") << 12.0 << 7.5 << 15.0 << -25.0 << "▲ -25 %";
        // The threshold itself already counts as a deviation, in the downward direction too.
        QTest::newRow("exactly -15") << 8.5 << 10.0 << 15.0 << -15.0 << "▲ -15 %";
        QTest::newRow("below the threshold") << 11.0 << 10.5 << 15.0 << 10.0 << "";
        // The 16 % and 14 % of these two rows lie on either side of the default of 15. A threshold
        // of -5 taken as given would mark the second one.
        QTest::newRow("threshold 0 is 15") << 11.6 << 10.0 << 0.0 << 16.0 << "▲ 16 %";
        QTest::newRow("threshold -5 is 15") << 11.4 << 10.0 << -5.0 << 14.0 << "";
    }
    void maxPct()
    {
        QFETCH(double, second);
        QFETCH(double, third);
        QFETCH(double, threshold);
        QFETCH(double, maxPct);
        QFETCH(QString, mark);
        const cmp::Table t = cmp::build({cmp::Source{"a", "a", {numbered(1, 10)}}, cmp::Source{"b", "b", {numbered(1, second)}},
                                         cmp::Source{"c", "c", {numbered(1, third)}}},
                                        threshold, 0);
        // The table keeps the threshold after the default was applied, so the code that reads it
        // never meets 0 or less.
        QVERIFY(t.threshold > 0);
        QCOMPARE(cmp::round1(t.maxPct(0)), maxPct);
        // The table has a single row, so the end of the text is that row's last cell. An empty
        // mark must leave the cell empty and not drop it.
        QVERIFY(cmp::render(t).endsWith(QStringLiteral(" | %1 |\n").arg(mark)));
    }

    // A base price of 0 gives 0 %; a price without quantity has value 0; a
    // row only a later source has gives no difference.
    void differences()
    {
        // The first item has a price of 0, the second a quantity of 0, which item() turns into no
        // quantity. The second source has figures for both.
        cmp::Source a{"a", "a", {item("1", "А", "м", 10, 0), item("2", "Б", "м", 0, 4)}};
        cmp::Source b{"b", "b", {item("1", "А", "м", 10, 50), item("2", "Б", "м", 3, 5), item("3", "В", "м", 1, 1)}};
        const cmp::Table t = cmp::build({a, b}, 15, 0);
        // Starts at -1, a value that none of the expected results has, so the checks below show
        // that diff really filled both variables.
        double money = -1;
        double pct = -1;
        QVERIFY(t.diff(0, 1, &money, &pct));
        // Money compares the values, 10 × 50 - 10 × 0 = 500. The percentage would divide by the
        // base price of 0 and is set to 0 instead.
        QCOMPARE(money, 500.0);
        QCOMPARE(pct, 0.0);
        QCOMPARE(t.maxPct(0), 0.0);
        QVERIFY(t.diff(1, 1, &money, &pct));
        // Each side uses its own quantity: 3 × 5 = 15 against 0 for the base, which has none. The
        // percentage comes from the unit prices alone, (5 - 4) / 4 = 25 %, and so does not need a
        // quantity.
        QCOMPARE(money, 15.0);
        QCOMPARE(pct, 25.0);
        // No difference exists where the base lacks the row, nor for source 0, which is the base
        // itself. Callers must look at the return value before using the two results.
        QVERIFY(!t.diff(2, 1, &money, &pct));
        QVERIFY(!t.diff(1, 0, &money, &pct));
        const QString text = cmp::render(t);
        // The quantity cell is empty although the second source has 3: where the base holds the
        // row, its quantity is the one shown. In the row below the base is missing, so the
        // quantity comes from the later source.
        QVERIFY2(text.contains(QStringLiteral("| 2 | Б | м |  | 4,00 | 0,00 | 5,00 | 15,00 | 15,00 | 25 | ▲ 25 % |\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("| 3 | В | м | 1 | — | — | 1,00 | 1,00 |  |  | липсва в източник |\n")));
    }

    // The offers of the order: the whole text form.
    void renderedText()
    {
        cmp::Table t = cmp::build(offers(), 15, 0);
        // A bar in a name would open a new column in the table, so render has to escape it. The
        // name is set after build to leave the matching untouched.
        t.rows[0].name = QStringLiteral("Разваляне | настилка");
        QCOMPARE(cmp::render(t),
                 QStringLiteral("# Сравнителна таблица\n\n## Източници\n"
                                "1. oferta-a.csv [input:oferta-a.csv] — 3 позиции, 8 205,00 € (база)\n"
                                "2. oferta-b.csv [input:oferta-b.csv] — 3 позиции, 4 620,00 €\n"
                                "Праг за отклонение, %: 15\nПрогнозна стойност, €: \nСъпоставка по: номер\n"
                                "\n## Позиции\n| № | Наименование | м-ка | к-во | 1: цена | 1: стойност | 2: цена | "
                                "2: стойност | Δ2, € | Δ2, % | Отклонение |\n|---|---|---|---|---|---|---|---|---|---|---|\n"
                                "| 1 | Разваляне \\| настилка | м2 | 120 | 9,00 | 1080,00 | 11,00 | 1320,00 | 240,00 | 22,2 "
                                "| ▲ 22,2 % |\n"
                                "| 2 | Зидария с тухли | м2 | 45 | 95,00 | 4275,00 | — | — |  |  | липсва в източник |\n"
                                "| 3 | Шпакловка по стени | м2 | 300 | 9,50 | 2850,00 | 9,20 | 2760,00 | -90,00 | -3,2 |  |\n"
                                "| 4 | Грундиране | м2 | 300 | — | — | 1,80 | 540,00 |  |  | липсва в източник |\n"));
        // A table of one source has no difference columns, which leaves seven. Threshold and
        // forecast are written with a decimal comma, the forecast rounded to two decimals.
        const cmp::Table one = cmp::build({offers().first()}, 7.5, 12345.678);
        QVERIFY(cmp::render(one).contains(QStringLiteral("Праг за отклонение, %: 7,5\nПрогнозна стойност, €: 12345,68\n")));
        QVERIFY(cmp::render(one).contains(QStringLiteral("| Отклонение |\n|---|---|---|---|---|---|---|\n")));
    }

    // Ids and labels read back as written: a label with brackets or a line
    // break is written on one line with round brackets, an id keeps its own.
    void readBack_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("labelRead");
        QTest::newRow("plain") << "doc:ksc" << "Остойностена КСС (програмата)" << "Остойностена КСС (програмата)";
        // The id has to stay exact because the source is looked up by it again. The label is only
        // shown, so its brackets can give way and leave the square ones on the line to the id.
        QTest::newRow("brackets in the name") << "input:Оферта [v2].csv" << "Оферта [v2].csv" << "Оферта (v2).csv";
        // The id itself contains the characters that close an id on its line, so a reader that
        // stopped at the first "]" would cut it short.
        QTest::newRow("] — in the name") << "input:a] — b.csv" << "a] — b.csv" << "a) — b.csv";
        // Written unchanged, the second line of this label would look like a source of its own,
        // and the setup would read back with a third source.
        QTest::newRow("line break in the label") << "input:x.csv" << "Оферта\n2. Фалшив [doc:ksa] — 1"
                                                 << "Оферта 2. Фалшив (doc:ksa) — 1";
    }
    void readBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, labelRead);
        // The second source has no items and must still be listed, otherwise its column would be
        // lost when the table is loaded again.
        const cmp::Table t = cmp::build({cmp::Source{id, label, {numbered(1)}}, cmp::Source{"doc:ksa", "Б", {}}}, 7.5, 1234.5);
        const cmp::Setup setup = cmp::parseSetup(cmp::render(t));
        QCOMPARE(setup.sources.size(), 2);
        QCOMPARE(setup.sources.at(0).first, id);
        QCOMPARE(setup.sources.at(0).second, labelRead);
        QCOMPARE(setup.sources.at(1), (QPair<QString, QString>{"doc:ksa", "Б"}));
        QCOMPARE(setup.threshold, 7.5);
        QCOMPARE(setup.prognozna, 1234.5);
    }

    // What parseSetup reads and skips, and the document kind's check.
    void specAndValidation()
    {
        // Covers the limits of the reader: blanks before a number are accepted, the part after the
        // id may be missing, and an empty forecast is 0. Reading stops at the positions heading,
        // so neither the third source nor the threshold of 9 below it counts.
        const QString text = QStringLiteral("Праг за отклонение, %: 0\nПрогнозна стойност, €: \n"
                                            "  1. А [doc:ksc] — 1 позиция\n2. Б [input:x]\n"
                                            "## Позиции\n3. В [doc:ksa] — 1 позиция\nПраг за отклонение, %: 9\n");
        const cmp::Setup setup = cmp::parseSetup(text);
        QCOMPARE(setup.sources.size(), 2);
        QCOMPARE(setup.sources.at(1), (QPair<QString, QString>{"input:x", "Б"}));
        QCOMPARE(setup.threshold, 0.0);
        QCOMPARE(setup.prognozna, 0.0);
        // parseSetup hands over the 0 as written; only build replaces it with 15. Code that uses a
        // setup directly therefore cannot count on a positive threshold.
        QCOMPARE(cmp::build({}, setup.threshold, 0).threshold, 15.0);

        cmp::ComparisonDocument kind;
        QStringList messages;
        QVERIFY(kind.validate(text, &messages));
        QVERIFY(!kind.validate(QStringLiteral("1. А [doc:ksc] — 1 позиция\n"), &messages));
        // Exactly one message also proves that the valid text before it left none behind, as both
        // calls use the same list.
        QCOMPARE(messages, QStringList{QStringLiteral("Сравнението има нужда от поне два източника.")});
        QCOMPARE(kind.fileName("srv"), QStringLiteral("ксс/sravnenie.md"));
    }
};

// Reading sources from the order, loading the stored comparison and the
// compare_tables tool.
class TestCmpSources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<QJsonArray>("sources");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing input") << inputs({"oferta-a.csv", "nyama.xlsx"})
                                       << "Нищо не е записано:\n- Няма входящ документ „nyama.xlsx“.";
        // Both sources fail and both are named in the answer: reading goes on after the first
        // failure, so the user learns of all of them at once.
        QTest::newRow("both unreadable")
            << QJsonArray{QJsonObject{{"document", "ksc"}}, QJsonObject{{"input", ""}}}
            << "Нищо не е записано:\n- „Остойностена КСС (програмата)“: няма позиции с цени.\n- Няма входящ документ „“.";
        QTest::newRow("a file without tables")
            << inputs({"oferta-a.csv", "belezhka.txt"}) << "Нищо не е записано:\n- „belezhka.txt“: няма позиции с цени.";
    }
    void refusals()
    {
        QFETCH(QJsonArray, sources);
        QFETCH(QString, error);
        OrderToolsFixture f;
        f.attach(QStringLiteral("oferta-a.csv"), kOfferA);
        f.attach(QStringLiteral("belezhka.txt"), "Само текст.");
        const ToolResult r = f.run(QStringLiteral("compare_tables"), compareCall(sources));
        QVERIFY(r.isError);
        QCOMPARE(r.text, error);
        // Version 0 means that nothing was stored, even where the first source of the call was
        // readable. A comparison is written whole or not at all.
        QCOMPARE(f.store->version(f.order, "srv"), 0);
        // A single readable source is refused as well, since there would be nothing to compare it
        // with.
        QVERIFY(f.run(QStringLiteral("compare_tables"), compareCall(inputs({"oferta-a.csv"}))).isError);
    }

    void comparesTwoOffers()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("oferta-a.csv"), kOfferA);
        f.attach(QStringLiteral("oferta-b.csv"), kOfferB);
        const ToolResult r = f.run(QStringLiteral("compare_tables"), compareCall(inputs({"oferta-a.csv", "oferta-b.csv"})));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The second total is (4620 - 8205) / 8205 = -43.7 % against the base. Only position 1
        // reaches the threshold; positions 2 and 4 are each missing from one offer and are counted
        // apart from the deviations.
        const QString expected = QStringLiteral("Сравнителна таблица (версия 1), съпоставка по номер, 4 позиции.\n"
                                        "1. oferta-a.csv — 8 205,00 €\n"
                                        "2. oferta-b.csv — 4 620,00 € ( -43,7 % спрямо базата)\n"
                                        "\nОтклонение над 15 % (1 позиция), най-големите:\n"
                                        "- [1] Разваляне на настилка: 22,2 %\n"
                                        "\n2 позиции липсват в поне един източник (вижте колоната „Отклонение“).\n"
                                        "\nКажи на потребителя, че може да изтегли таблицата в Excel с бутона под този "
                                        "инструмент (разликите са с формули, отклоненията — оцветени).");
        QVERIFY2(r.text == expected, qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("2 източника · 4 позиции · 1 с отклонение"));
        QCOMPARE(r.ui.value("actions").toStringList(), (QStringList{"open-srv", "save-srv-xlsx"}));
        // The call gave no threshold, and the default is written out in the document, so a later
        // load does not depend on it.
        QVERIFY(f.store->document(f.order, "srv").contains(QStringLiteral("Праг за отклонение, %: 15\n")));

        // A stale version is the store's refusal; the text stays.
        const QString before = f.store->document(f.order, "srv");
        // The call still names version 0 while the store is at 1. The sources are swapped so that
        // a wrongly accepted write would change the text and fail the comparison below.
        const ToolResult stale = f.run(QStringLiteral("compare_tables"), compareCall(inputs({"oferta-b.csv", "oferta-a.csv"})));
        QVERIFY(stale.isError);
        QVERIFY2(stale.text.startsWith(QStringLiteral("Документът „Сравнителна таблица“ е променен междувременно")), qPrintable(stale.text));
        QCOMPARE(f.store->document(f.order, "srv"), before);
    }

    // The forecast, the base of total 0, a source equal to the base, a
    // document given with an input, labels and ids.
    void answerLines()
    {
        OrderToolsFixture f;
        // The first source is given by this id and the last by its file name, and both must lead
        // to the same input.
        const QString id = f.attach(QStringLiteral("oferta-a.csv"), kOfferA);
        QJsonObject call = compareCall(QJsonArray{QJsonObject{{"input", id}, {"label", "  Фирма\n А "}},
                                                  QJsonObject{{"input", "oferta-a.csv"}, {"document", "ksa"}},
                                                  QJsonObject{{"input", "oferta-a.csv"}}});
        call.insert("prognozna", 10000);
        call.insert("threshold", 7.5);
        // The order has no analyses: the document is the source, not the input.
        ToolResult r = f.run(QStringLiteral("compare_tables"), call);
        // The refused call wrote nothing, so the order is still at version 0 and the corrected
        // call below can keep its base_version.
        QCOMPARE(r.text, QStringLiteral("Нищо не е записано:\n- „Анализи ()“: няма позиции с цени."));
        QJsonArray sources = call.value("sources").toArray();
        sources.removeAt(1);
        call.insert("sources", sources);
        r = f.run(QStringLiteral("compare_tables"), call);
        // The forecast share is (8205 - 10000) / 10000, shown as -18 %. Equal totals still get
        // their line, with 0 %. As no row deviates or is missing, the closing sentence follows the
        // totals directly.
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Сравнителна таблица (версия 1), съпоставка по номер, 3 позиции.\n"
                     "1. Фирма А — 8 205,00 € · спрямо прогнозната: -18 %\n"
                     "2. oferta-a.csv — 8 205,00 € (+ 0 % спрямо базата) · спрямо прогнозната: -18 %\n\nКажи")),
                 qPrintable(r.text));
        const cmp::Setup setup = cmp::parseSetup(f.store->document(f.order, "srv"));
        // The stored id holds the file name although the call gave the input's id, and the label
        // has its blanks and line break reduced to single blanks.
        QCOMPARE(setup.sources.at(0), (QPair<QString, QString>{"input:oferta-a.csv", "Фирма А"}));
        QCOMPARE(setup.threshold, 7.5);
        QCOMPARE(setup.prognozna, 10000.0);
    }

    // Twenty deviating rows: all counted, fifteen listed, the largest first,
    // names cut at 70 characters.
    void manyDeviations()
    {
        OrderToolsFixture f;
        QByteArray a = kCsvHead;
        QByteArray b = kCsvHead;
        const QString longName = QString(100, QChar(u'ж'));
        for (int i = 1; i <= 20; ++i) {
            // Only the last row gets the long name. It also has the largest deviation and so heads
            // the list, where the cut can be checked.
            const QByteArray name = i == 20 ? longName.toUtf8() : "Позиция " + QByteArray::number(i);
            a += QByteArray::number(i) + ";" + name + ";м2;1;10,00\n";
            // Row i costs 20 + i against 10, a deviation of 100 + 10 × i percent: 300 % for row 20
            // and 160 % for row 6. The file's order is thus the reverse of the order expected in
            // the answer.
            b += QByteArray::number(i) + ";" + name + ";м2;1;" + QByteArray::number(20 + i) + ",00\n";
        }
        f.attach(QStringLiteral("a.csv"), a);
        f.attach(QStringLiteral("b.csv"), b);
        const ToolResult r = f.run(QStringLiteral("compare_tables"), compareCall(inputs({"a.csv", "b.csv"})));
        QVERIFY(r.text.contains(QStringLiteral("Отклонение над 15 % (20 позиции), най-големите:\n- [20] ")
                                + longName.left(70) + QStringLiteral(": 300 %\n- [19] Позиция 19: 290 %\n")));
        QCOMPARE(r.text.count(QStringLiteral("\n- [")), 15);
        // Fifteen rows counted down from 20 end at row 6, which must be the last one before the
        // closing sentence.
        QVERIFY(r.text.contains(QStringLiteral("- [6] Позиция 6: 160 %\n\nКажи")));
    }

    // Sources of the order's own documents, ids of no known kind, inputs by id.
    void documentSources()
    {
        OrderToolsFixture f;
        QString error;
        cmp::Source s = cmp::readSource(*f.store, f.order, "doc:ksc", QString(), &error);
        QCOMPARE(error, QStringLiteral("„Остойностена КСС (програмата)“: няма позиции с цени."));
        // Ids are matched exactly: capitals, an unknown document after the prefix and a missing
        // prefix are all refused with the id quoted back.
        for (const QString id : {"DOC:KSC", "doc:lkg", "ksc"}) {
            error.clear();
            s = cmp::readSource(*f.store, f.order, id, QString(), &error);
            QCOMPARE(error, QStringLiteral("Непознат източник „%1“.").arg(id));
        }
        priceWithTotal(f);
        // A group row and an event give no item.
        kc::Priced bill = kc::parse(f.store->document(f.order, "ksc"));
        kc::Position group;
        group.isGroup = true;
        group.name = QStringLiteral("Земни");
        kc::Position event;
        event.number = QStringLiteral("С1");
        event.name = QStringLiteral("Старт");
        event.source = kc::Source::Event;
        bill.positions.prepend(group);
        bill.positions << event;
        QVERIFY(f.write("ksc", kc::render(bill)));
        error.clear();
        s = cmp::readSource(*f.store, f.order, "doc:ksc", QString(), &error);
        QCOMPARE(error, QString());
        // The prices are those after distribution: 120 × 10.68 + 45 × 105.52 + 300 × 9.90 = 9000,
        // the total asked for.
        QCOMPARE(itemTexts(s.items), (QStringList{"1|Разваляне на настилка|м2|120|10.68", "2|Зидария с тухли|м2|45|105.52",
                                                  "3|Шпакловка по стени|м2|300|9.9"}));
        s = cmp::readSource(*f.store, f.order, "doc:ksa", QString(), &error);
        QCOMPARE(s.label, QStringLiteral("Анализи (КСС с анализи (документът ksa, версия 1))"));
        // Only position 3 has an analysis, so the analyses give one item, at the same price as in
        // the bill.
        QCOMPARE(itemTexts(s.items), QStringList{"3|Шпакловка по стени|м2|300|9.9"});
    }

    // The flat rows of the priced bill's Zamrik file; the same file attached
    // gives its analyses first (a row without a bill number loses it).
    void zamrikSources()
    {
        OrderToolsFixture f;
        priceWithTotal(f);
        QByteArray xml = kc::zm7Xml(f.store.get(), f.order, kc::loadPriced(f.store.get(), f.order), kSchool);
        // Position 3 is missing here because it is written as an analysis and not as a flat row.
        // Reading the whole file as a source, as below, brings it back.
        QCOMPARE(itemTexts(cmp::zm7FlatItems(xml)),
                 (QStringList{"1|Разваляне на настилка|м2|120|10.68", "2|Зидария с тухли|м2|45|105.52"}));

        OrderToolsFixture g;
        // Keeps the untouched bytes, since replace works on xml itself. The check after it makes
        // sure that the note was found; otherwise the test would go on with two equal files.
        const QByteArray numbered = xml;
        xml.replace("<Notes>№ по КСС: 3</Notes>", "<Notes>без номер</Notes>");
        QVERIFY(xml != numbered);
        g.attach(QStringLiteral("smetka.zm7"), xml);
        g.attach(QStringLiteral("smetka2.zm7autosave"), numbered);
        cmp::Source s = cmp::readSource(*g.store, g.order, "input:smetka.zm7", QString());
        QCOMPARE(s.label, QStringLiteral("smetka.zm7"));
        // The analysis comes before the flat rows even though its position is the third of the
        // bill, and without the note its number is empty while the other fields stay.
        QCOMPARE(itemTexts(s.items), (QStringList{"|Шпакловка по стени|м2|300|9.9", "1|Разваляне на настилка|м2|120|10.68",
                                                  "2|Зидария с тухли|м2|45|105.52"}));
        s = cmp::readSource(*g.store, g.order, "input:smetka2.zm7autosave", QString());
        QCOMPARE(s.items.first().number, QStringLiteral("3"));
    }

    void flatRows_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("items");
        const QByteArray ns = R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")";
        // The number comes from the note, up to the separating dot, and not from the Code element.
        // The quantity of 9 lies one level deeper in Extra and must not replace 2.5, and the row
        // typed RowModel is no flat row.
        QTest::newRow("nested, typed by the namespace")
            << "<R " + ns + "><Folder><Rows><RowBase xsi:type=\"FlatRowModel\"><Code>К1</Code><RowName> Бетон\n В20 </RowName>"
                            "<RowDimension> м3 </RowDimension><Quantity>2.5</Quantity><UnitPriceWithProfitRate>180"
                            "</UnitPriceWithProfitRate><Notes>№ по КСС: 4.1 · оценка</Notes><Extra><Quantity>9</Quantity>"
                            "</Extra></RowBase><RowBase xsi:type=\"RowModel\"><RowName>Анализ</RowName></RowBase>"
                            "</Rows></Folder></R>"
            << QStringList{"4.1|Бетон В20|м3|2.5|180"};
        // The element name alone also marks a flat row. A nil quantity or a price that is no
        // number counts as missing, and even an empty row gives an item, so the count of rows is
        // kept.
        QTest::newRow("FlatRowModel, nil quantity, no number")
            << "<R " + ns + "><FlatRowModel><Quantity xsi:nil=\"true\"/><UnitPriceWithProfitRate>x</UnitPriceWithProfitRate>"
                            "<Notes>бележка</Notes></FlatRowModel><FlatRowModel/></R>"
            << QStringList{"|||-|-", "|||-|-"};
        // The type attribute counts by its namespace, not by the prefix xsi, which is bound to
        // another one here.
        QTest::newRow("prefix bound elsewhere")
            << QByteArray(R"(<R xmlns:xsi="urn:other"><RowBase xsi:type="FlatRowModel"><RowName>А</RowName></RowBase></R>)")
            << QStringList{};
        // The data ends in the middle of a closing tag. The row begun before the cut is still
        // returned with what was read, including the quantity of 3.
        QTest::newRow("cut inside a row")
            << "<R " + ns + "><FlatRowModel><RowName>Първи</RowName></FlatRowModel><FlatRowModel><RowName>Втори</RowName>"
                            "<Quantity>3</Quantity"
            << QStringList{"|Първи||-|-", "|Втори||3|-"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void flatRows()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, items);
        QCOMPARE(itemTexts(cmp::zm7FlatItems(xml)), items);
    }

    // Every sheet of a workbook that holds a bill is read, as the order's
    // bill is; a sheet without prices beside priced ones is left out and
    // named, and when no sheet has prices all are read.
    void offerSheets_data()
    {
        QTest::addColumn<QList<int>>("priced"); // per sheet "А", "Б", "В" of 4, 3 and 2 positions
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("leftOut");
        // Sheet "Б" has a price in only one of its three rows and is still read whole: 4 + 3 + 2 =
        // 9 items. One price is enough to keep a sheet.
        QTest::newRow("every sheet priced") << QList<int>{4, 1, 2} << 9 << QStringList{};
        QTest::newRow("a sheet without prices") << QList<int>{4, 0, 2} << 6 << QStringList{"„Б“ (3 позиции без цени)"};
        QTest::newRow("two sheets without prices")
            << QList<int>{0, 0, 1} << 2 << QStringList{"„А“ (4 позиции без цени)", "„Б“ (3 позиции без цени)"};
        // Leaving out all three sheets would leave no items, so none is left out and none is
        // named.
        QTest::newRow("no sheet priced") << QList<int>{0, 0, 0} << 9 << QStringList{};
    }
    void offerSheets()
    {
        QFETCH(QList<int>, priced);
        QFETCH(int, items);
        QFETCH(QStringList, leftOut);
        // Builds a sheet whose first withPrice rows have a price and the rest an empty cell. The
        // sheet name is part of each item name, so items of different sheets never share one.
        const auto sheet = [](const QString &name, int rows, int withPrice) {
            TemplateSheet s{name, {{"№", "Наименование", "Мярка", "Количество", "Ед. цена"}}};
            for (int i = 1; i <= rows; ++i)
                s.rows << QStringList{QString::number(i), QStringLiteral("%1 %2").arg(name).arg(i), "м2", "2",
                                      i <= withPrice ? QStringLiteral("3.5") : QString()};
            return s;
        };
        OrderToolsFixture f;
        f.attach(QStringLiteral("oferta.xlsx"),
                 templateBytes({sheet("А", 4, priced.at(0)), sheet("Б", 3, priced.at(1)), sheet("В", 2, priced.at(2))}));
        const cmp::Source s = cmp::readSource(*f.store, f.order, "input:oferta.xlsx", QString());
        QCOMPARE(s.items.size(), items);
        QCOMPARE(s.leftOut, leftOut);
    }

    // An offer priced over two sheets that each number from 1 against a
    // bill numbered through: every sheet is compared, by name and unit; a
    // copy of a sheet without prices is named on the offer's line.
    void comparesOfferOverSheets()
    {
        OrderToolsFixture f;
        // Numbered 1 to 6 through, where the offer counts 1 to 3 twice. Matching by number would
        // set formwork against excavation, so the table has to fall back to name and unit.
        f.attach(QStringLiteral("smetka.csv"), kCsvHead + "1;Изкоп;м3;100;12,00\n2;Насип;м3;40;8,50\n"
                                                          "3;Извозване;м3;60;7,00\n4;Кофраж;м2;20;25,00\n"
                                                          "5;Бетон C20/25;м3;12;150,00\n6;Армировка;кг;300;2,10\n");
        const QStringList header{"№", "Наименование", "Мярка", "Количество", "Ед. цена"};
        f.attach(QStringLiteral("oferta.xlsx"),
                 templateBytes({{QStringLiteral("Земни"),
                                 {header, {"1", "Изкоп", "м3", "100", "13"}, {"2", "Насип", "м3", "40", "9"},
                                  {"3", "Извозване", "м3", "60", "7.5"}}},
                                {QStringLiteral("Бетонови"),
                                 {header, {"1", "Кофраж", "м2", "20", "26"}, {"2", "Бетон C20/25", "м3", "12", "160"},
                                  {"3", "Армировка", "кг", "300", "2.2"}}},
                                {QStringLiteral("Копие"), {header, {"1", "Изкоп", "м3", "100"}, {"2", "Насип", "м3", "40"}}}}));
        const ToolResult r = f.run(QStringLiteral("compare_tables"), compareCall(inputs({"smetka.csv", "oferta.xlsx"})));
        // The totals are 4890 and 5210, a rise of 6.5 %. Had the copied sheet been read too, its
        // items would repeat keys of the first sheet. No row reaches 15 %, so no deviations are
        // listed.
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Сравнителна таблица (версия 1), съпоставка по наименование и мярка, 6 позиции.\n"
                     "1. smetka.csv — 4 890,00 €\n"
                     "2. oferta.xlsx — 5 210,00 € (+ 6,5 % спрямо базата) · не е сравнен листът „Копие“ (2 позиции "
                     "без цени)\n\nКажи")),
                 qPrintable(r.text));
    }

    // A stored comparison follows the order: an input with brackets in its
    // name keeps its id; a removed offer is a warning and a missing column.
    void loadsTheStoredTable()
    {
        OrderToolsFixture f;
        // Starts at -1 so that the 0 reported for an order without a comparison is seen to be set
        // by the call.
        int version = -1;
        const cmp::Table none = cmp::loadTable(*f.store, f.order, &version);
        QCOMPARE(version, 0);
        QCOMPARE(none.threshold, 15.0);
        QVERIFY(none.sources.isEmpty());

        f.attach(QStringLiteral("Оферта [v2].csv"), kOfferA);
        f.attach(QStringLiteral("oferta-b.csv"), kOfferB);
        QVERIFY(!f.run(QStringLiteral("compare_tables"), compareCall(inputs({"Оферта [v2].csv", "oferta-b.csv"}))).isError);
        const cmp::Setup setup = cmp::parseSetup(f.store->document(f.order, "srv"));
        QCOMPARE(setup.sources.at(0), (QPair<QString, QString>{"input:Оферта [v2].csv", "Оферта (v2).csv"}));
        QStringList warnings;
        cmp::Table t = cmp::loadTable(*f.store, f.order, &version, &warnings);
        QCOMPARE(version, 1);
        QCOMPARE(warnings, QStringList());
        // The label comes from the stored text, with its round brackets, while the items were
        // found through the exact id.
        QCOMPARE(t.sources.at(0).label, QStringLiteral("Оферта (v2).csv"));
        QCOMPARE(t.sources.at(0).total(), 8205.0);

        QJsonArray kept;
        for (const QJsonValue &v : f.store->inputs(f.order)) {
            if (v.toObject().value("name").toString() != u"oferta-b.csv")
                kept.append(v);
        }
        // Takes the second offer out of the order but leaves the stored comparison as it is, so
        // the next load meets an id with nothing behind it.
        f.setInputRecords(kept);
        t = cmp::loadTable(*f.store, f.order, &version, &warnings);
        QCOMPARE(warnings, QStringList{QStringLiteral("Няма входящ документ „oferta-b.csv“.")});
        // Only the three rows of the base remain, as position 4 came from the removed offer. The
        // source keeps its place with -1 in each row, so the column numbers of the table do not
        // move.
        QCOMPARE(t.rows.size(), 3);
        for (const cmp::Row &row : t.rows)
            QCOMPARE(row.itemIndex.at(1), -1);
    }
};

// The comparison workbook, its golden file and the order-level save.
class TestCmpExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cells of the saved file (the notice in row 1 moves every row down).
    void cells_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fill");
        // The cell reference also serves as the name of the data row, so a failure names the cell.
        const auto row = [](const char *ref, const char *formula, const char *value, const char *fill) {
            QTest::newRow(ref) << QString::fromUtf8(ref) << QString::fromUtf8(formula) << QString::fromUtf8(value)
                               << QString::fromUtf8(fill);
        };
        row("A2", "", "СРАВНИТЕЛНА ТАБЛИЦА", "");
        row("A3", "", "1. oferta-a.csv (база)   2. oferta-b.csv", "");
        row("E5", "", "1: ед. цена", "D9D9D9");
        row("J5", "", "Δ2, %", "D9D9D9");
        row("D6", "", "120", "");
        // Red marks a price 22.2 % above the base, on both difference cells. Formula and stored
        // value are checked apart, since a program that does not recalculate shows the stored one.
        row("I6", "H6-F6", "240", "F8CBAD");
        row("J6", "IF(E6=0,0,ROUND((G6-E6)/E6*100,1))", "22.2", "F8CBAD");
        // The second offer lacks position 2, so its price and value are empty and grey. The
        // difference cell beside them stays plain.
        row("G7", "", "", "EDEDED");
        row("H7", "", "", "EDEDED");
        row("I7", "", "", "");
        row("J8", "IF(E8=0,0,ROUND((G8-E8)/E8*100,1))", "-3.2", "");
        row("E9", "", "", "EDEDED");
        row("B11", "", "Общо без ДДС", "");
        // The four positions fill rows 6 to 9, and the totals come two rows below the last of
        // them. The sums must cover exactly this range, so a change in layout moves these
        // references as well.
        row("F11", "SUM(F6:F9)", "8205", "");
        row("H11", "SUM(H6:H9)", "4620", "");
        row("I11", "H11-F11", "-3585", "");
        // Well over the threshold and still without a fill: the colours belong to the rows of
        // positions, not to the totals.
        row("J11", "IF(F11=0,0,ROUND((H11-F11)/F11*100,1))", "-43.7", "");
        row("D12", "", "5000", "");
        // The forecast is the divisor here, not the base: (8205 - 5000) / 5000 = 64.1 %.
        row("F12", "ROUND((F11-D12)/D12*100,1)", "64.1", "");
        row("H12", "ROUND((H11-D12)/D12*100,1)", "-7.6", "");
    }
    void cells()
    {
        QFETCH(QString, ref);
        QFETCH(QString, formula);
        QFETCH(QString, value);
        QFETCH(QString, fill);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("srv.xlsx"));
        QString error;
        QVERIFY2(cmp::writeXlsx(cmp::build(offers(), 15, 5000), path, &error), qPrintable(error));
        const SheetCell cell = sheetCells(path, 1).value(ref);
        QCOMPARE(cell.formula, formula);
        QCOMPARE(cell.value, value);
        // The cell holds only a style number; styleFills turns it into the colour. A cell without
        // a style reads as 0, the first style.
        QCOMPARE(styleFills(path).value(cell.style.toInt()), fill);
    }

    void golden()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("srv.xlsx"));
        QVERIFY(cmp::writeXlsx(cmp::build(offers(), 15, 5000), path));
        // Compares a canonical text of the whole package with the stored one, which also catches
        // changes in parts that the cell checks do not read. ZMO_GOLDEN_DIR has to be defined by
        // the build.
        const QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("srv.xlsx.txt"),
                                             golden::canonicalPackage(fileBytes(path)));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Fills by the threshold: 20 % either way, exactly 15 %, 10 %; a base
    // price of 0; one row and no row at all; no forecast.
    void fillsAndSizes_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("other");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("percent");
        // A rise is filled red and a fall green, from the threshold on and including it; below it
        // the cell stays plain in both directions.
        QTest::newRow("+20") << 10.0 << 12.0 << "F8CBAD" << "20";
        QTest::newRow("-20") << 10.0 << 8.0 << "C6EFCE" << "-20";
        QTest::newRow("exactly +15") << 10.0 << 11.5 << "F8CBAD" << "15";
        QTest::newRow("+10") << 10.0 << 11.0 << "" << "10";
        QTest::newRow("-10") << 10.0 << 9.0 << "" << "-10";
        // The price goes from 0 to 9, but the percentage is set to 0, so the cell gets no fill.
        QTest::newRow("base 0") << 0.0 << 9.0 << "" << "0";
    }
    void fillsAndSizes()
    {
        QFETCH(double, base);
        QFETCH(double, other);
        QFETCH(QString, fill);
        QFETCH(QString, percent);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("srv.xlsx"));
        // A quantity of 0 means none, which makes the values 0 while the percentage still follows
        // from the prices. The two kinds of difference are thus checked independently.
        const cmp::Table t = cmp::build({cmp::Source{"a", "А", {item("1", "Х", "м", 0, base)}},
                                         cmp::Source{"b", "Б", {item("1", "Х", "м", 0, other)}}},
                                        15, 0);
        QVERIFY(cmp::writeXlsx(t, path));
        const QHash<QString, SheetCell> cells = sheetCells(path, 1);
        QCOMPARE(cells.value("J6").value, percent);
        QCOMPARE(styleFills(path).value(cells.value("J6").style.toInt()), fill);
        QCOMPARE(cells.value("I6").value, QStringLiteral("0")); // no quantity: values of 0
        // With a single position the range starts and ends in row 6, and the total moves up to row
        // 8. The forecast row would be row 9 and must not exist when the forecast is 0.
        QCOMPARE(cells.value("F8").formula, QStringLiteral("SUM(F6:F6)"));
        QVERIFY(!cells.contains("B9"));

        // A table without sources must still give a valid file: the fixed columns and the total
        // label stay, the price columns from E on are absent, and the label moves up to row 7. It
        // overwrites the file from above.
        QVERIFY(cmp::writeXlsx(cmp::Table(), path));
        const QHash<QString, SheetCell> empty = sheetCells(path, 1);
        QCOMPARE(empty.value("A3").value, QString());
        QCOMPARE(empty.value("D5").value, QStringLiteral("к-во"));
        QVERIFY(!empty.contains("E5"));
        QCOMPARE(empty.value("B7").value, QStringLiteral("Общо без ДДС"));
    }

    // The orders model's save: refusals, the extension, the writer's error.
    void savesThroughTheExporter()
    {
        OrderToolsFixture f;
        QTemporaryDir out;
        ResultExporters x(f.store.get());
        // The name has no extension, so that the returned path can show that .xlsx was added.
        const QUrl url = QUrl::fromLocalFile(out.filePath(QStringLiteral("сравнение")));
        // The two refusals need this order of steps: they are checked before any file is attached
        // and before compare_tables has stored a comparison.
        QCOMPARE(x.saveComparison(QStringLiteral("няма"), url).value("error").toString(), QStringLiteral("Няма такава поръчка."));
        QCOMPARE(x.saveComparison(f.order, url).value("error").toString(), QStringLiteral("Още няма сравнителна таблица."));
        f.attach(QStringLiteral("oferta-a.csv"), kOfferA);
        f.attach(QStringLiteral("oferta-b.csv"), kOfferB);
        QVERIFY(!f.run(QStringLiteral("compare_tables"), compareCall(inputs({"oferta-a.csv", "oferta-b.csv"}))).isError);
        const QVariantMap r = x.saveComparison(f.order, url);
        QCOMPARE(r.value("path").toString(), out.filePath(QStringLiteral("сравнение.xlsx")));
        // The key is absent, not empty, when there is nothing to report about the sources.
        QVERIFY(!r.contains("note"));
        QCOMPARE(sheetCells(r.value("path").toString(), 1).value("H11").value, QStringLiteral("4620"));
        // The folder "няма" does not exist, so the writer itself fails and its error has to reach
        // the caller.
        const QVariantMap failed = x.saveComparison(f.order, QUrl::fromLocalFile(out.filePath("няма/x.xlsx")));
        QVERIFY2(failed.value("error").toString().startsWith(QStringLiteral("Файлът не може да се запише")),
                 qPrintable(failed.value("error").toString()));
    }
};

// The include at the end brings in the meta-object code of these classes, which Q_OBJECT needs
// when a class is defined in a .cpp file. It has to stay below the class definitions.
ZMO_TEST(TestCmpModel)
ZMO_TEST(TestCmpSources)
ZMO_TEST(TestCmpExport)
#include "tst_compare.moc"
