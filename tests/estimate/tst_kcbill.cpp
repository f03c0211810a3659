/*
 * Checks the steps that turn a list of works into a priced bill and present it. kc::fromKss()
 * builds the bill from the listed positions, an optional book and an earlier bill;
 * kc::refreshAnalyses() updates the prices that rest on the book, and kc::distribute() scales
 * prices towards a wanted total. kc::check() collects errors and warnings, and kc::reportText()
 * and kc::priceTotalsCard() show the result. The helpers build small bills, books and source
 * positions whose sums can be followed by hand. The tests make their own data and share no state.
 */
#include "domains/an/book.h"
#include "domains/an/pricing.h"
#include "domains/kc/bill.h"
#include "domains/kc/report.h"
#include "domains/kss/bill.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// The price equals the estimate, so the position looks as it does before any scaling. The basis is
// filled in because check() warns about an estimate without one.
kc::Position estimated(const QString &number, double quantity, double estimate)
{
    kc::Position p;
    p.number = number;
    p.quantity = quantity;
    p.hasQuantity = true;
    p.estimate = estimate;
    p.hasEstimate = true;
    p.unitPrice = estimate;
    p.hasUnitPrice = true;
    p.source = kc::Source::Estimate;
    p.basis = QStringLiteral("пазар");
    return p;
}

// The position keeps an estimate equal to its price, inherited from estimated(). buildsFromKss()
// needs it when position 3 loses its analysis and goes back to 2.00.
kc::Position fixedAt(const QString &number, double quantity, double price, kc::Source source)
{
    kc::Position p = estimated(number, quantity, price);
    p.source = source;
    return p;
}

// The bill after the estimates of a priced order: 1 and 2 from estimates,
// 3 from its analysis at 9,90.
kc::Priced estimatesBill()
{
    // The values are 120 × 8.50 = 1020, 45 × 84 = 3780 and 300 × 9.90 = 2970, together 7770. Of
    // these, 4800 can be scaled and 2970 is fixed; the expected figures in several tests follow
    // from this split.
    kc::Priced bill;
    bill.positions = {estimated("1", 120, 8.5), estimated("2", 45, 84),
                      fixedAt("3", 300, 9.9, kc::Source::Analysis)};
    return bill;
}

// A row without a price shows as a dash, and that includes group rows, so a dash in an expected
// text may stand for either.
QString prices(const kc::Priced &bill)
{
    QStringList out;
    for (const kc::Position &p : bill.positions)
        out << (p.hasUnitPrice ? kc::num(p.unitPrice, 2) : QStringLiteral("—"));
    return out.join(QLatin1Char(' '));
}

// The book holds one analysis with one material line. The line repeats the kind and name of the
// resource above it, so change them together. The code has to equal a position's number for the
// analysis to apply to it.
an::Book bookWith(const QString &code, const QString &unit, double materialPrice)
{
    an::Book book;
    book.params.hourlyRate = 15;
    book.resources.append({an::Kind::Materials, {}, QStringLiteral("Смес"), QStringLiteral("кг"), materialPrice});
    an::Analysis a;
    a.code = code;
    a.name = QStringLiteral("Шпакловка");
    a.unit = unit;
    a.lines.append({an::Kind::Materials, QStringLiteral("Смес"), 1, 1, false});
    book.analyses.append(a);
    return book;
}

// The id simply repeats the number. An empty group gives a position that stands under no group
// row.
tp::KssPosition kssPosition(const QString &number, const QString &group, double qty)
{
    tp::KssPosition k;
    k.number = number;
    k.id = number;
    k.name = QStringLiteral("Работа ") + number;
    k.unit = QStringLiteral("м2");
    k.qty = qty;
    k.hasQty = true;
    k.group = group;
    return k;
}

} // namespace

class TestKcBill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void distributes_data()
    {
        QTest::addColumn<kc::Priced>("bill");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("result");
        QTest::addColumn<QString>("prices");
        QTest::addColumn<QStringList>("messages");
        const QString factor9000 = QStringLiteral(
            "Коефициент спрямо оценките и цените от сметките: 1,2563 (2 позиции; анализите и ръчните "
            "цени — 2 970,00 € — остават).");
        // The factor is (9000 - 2970) / 4800 = 1.25625, giving 10.68 and 105.53 after rounding.
        // The scaled part is then 1281.60 + 4748.85 = 6030.45, which is 0.45 too much. One cent
        // off the price at quantity 45 removes exactly that.
        QTest::newRow("one position takes the remainder")
            << estimatesBill() << 9000.0 << 0.0 << "10,68 105,52 9,90"
            << QStringList{factor9000, "Остатъкът -0,45 € от закръглянето — в цената на поз. 2 (105,53 → 105,52)."};
        // The scaled prices 9.08 and 89.78 leave 0.30 over. A cent moves the total by 1.20 or
        // 0.45, so neither position can absorb it alone. Together they can: 22 cents more on the
        // first adds 26.40 and 58 cents less on the second removes 26.10.
        QTest::newRow("a pair takes it")
            << estimatesBill() << 8100.0 << 0.0 << "9,30 89,20 9,90"
            << QStringList{"Коефициент спрямо оценките и цените от сметките: 1,0688 (2 позиции; анализите "
                           "и ръчните цени — 2 970,00 € — остават).",
                           "Остатъкът 0,30 € от закръглянето — в цените на поз. 2 и 1."};
        // Cent steps of 1.20 and 0.45 can only combine to multiples of 0.15, and 0.55 is not one.
        // The rounded prices 8.91 and 88.03 stay, and the remainder is returned.
        QTest::newRow("nothing fits")
            << estimatesBill() << 8000.0 << -0.55 << "8,91 88,03 9,90"
            << QStringList{"Коефициент спрямо оценките и цените от сметките: 1,0479 (2 позиции; анализите "
                           "и ръчните цени — 2 970,00 € — остават).",
                           "Остатък -0,55 € — няма позиция, при която закръглянето излиза точно; "
                           "коригирайте ръчно цена с малко количество."};
        kc::Priced analysesOnly;
        // The fixed prices make 2 × 10 + 5 = 25, so 5.00 of the wanted 30 is returned as not
        // placed and the prices stay as they were.
        analysesOnly.positions = {fixedAt("1", 2, 10, kc::Source::Analysis),
                                  fixedAt("2", 1, 5, kc::Source::Manual), estimated("3", 0, 7)};
        analysesOnly.positions[2].hasQuantity = false; // an estimate without a quantity is not scaled
        QTest::newRow("nothing to scale") << analysesOnly << 30.0 << 5.0 << "10,00 5,00 7,00"
                                          << QStringList{"Няма позиции с оценка или цена от сметки за "
                                                         "разпределение — дайте цена на позициите без анализ."};
        // The fixed prices use up the whole total and leave nothing to scale. No price changes,
        // and the result is 2970 - 7770 = -4800.
        QTest::newRow("no room") << estimatesBill() << 2970.0 << -4800.0 << "8,50 84,00 9,90"
                                 << QStringList{"Анализите и ръчните цени сами са 2 970,00 € — повече от "
                                                "крайната сума."};
        kc::Priced hundreds;
        // A cent on these quantities moves the total by 1.00 or 2.00, so the last 0.05 cannot be
        // reached from 2.50 and 3.75.
        hundreds.positions = {estimated("1", 100, 2), estimated("2", 200, 3)};
        QTest::newRow("cents out of reach")
            << hundreds << 1000.05 << 0.05 << "2,50 3,75"
            << QStringList{"Коефициент спрямо оценките и цените от сметките: 1,2501 (2 позиции; анализите и "
                           "ръчните цени — 0,00 € — остават).",
                           "Остатък 0,05 € — няма позиция, при която закръглянето излиза точно; коригирайте "
                           "ръчно цена с малко количество."};
        kc::Priced smallest;
        // Each price rounds back to 1.00, which leaves 0.01. A cent on position 1 would add 0.03;
        // positions 2 and 3 both fit, and the earlier one takes it.
        smallest.positions = {estimated("1", 3, 1), estimated("2", 1, 1), estimated("3", 1, 1)};
        QTest::newRow("the smallest quantity, the earlier of equals")
            << smallest << 5.01 << 0.0 << "1,00 1,01 1,00"
            << QStringList{"Коефициент спрямо оценките и цените от сметките: 1,002 (3 позиции; анализите и "
                           "ръчните цени — 0,00 € — остават).",
                           "Остатъкът 0,01 € от закръглянето — в цената на поз. 2 (1,00 → 1,01)."};
    }
    // The scaled prices, where the remainder goes and the messages.
    void distributes()
    {
        QFETCH(kc::Priced, bill);
        QFETCH(double, total);
        QFETCH(double, result);
        QFETCH(QString, prices);
        QFETCH(QStringList, messages);
        QStringList got;
        // The return value is what remains of the wanted total after the sum of the bill, so zero
        // means that it was met exactly.
        QCOMPARE(kc::distribute(bill, total, &got), result);
        QCOMPARE(got, messages);
        // The fetched column hides the helper of the same name, so the helper needs the leading
        // colons.
        QCOMPARE(::prices(bill), prices);
        // The wanted total is stored in the bill even where it could not be reached, rounded to
        // cents.
        QCOMPARE(bill.targetTotal, an::round2(total));
        // Scaled positions start from their estimates: a second run gives the same.
        const QString first = ::prices(bill);
        // The message list is optional, and leaving it out must not change the result.
        QCOMPARE(kc::distribute(bill, total, nullptr), result);
        QCOMPARE(::prices(bill), first);
    }

    void distributeKeepsFixedPrices()
    {
        kc::Priced bill = estimatesBill();
        // A manual source fixes the price although the position still has an estimate. Fixed are
        // then 1020 + 2970 = 3990, and the other 4050 over a quantity of 45 gives exactly 90.00,
        // so no remainder is left.
        bill.positions[0].source = kc::Source::Manual;
        QCOMPARE(kc::distribute(bill, 8040, nullptr), 0.0);
        QCOMPARE(bill.positions.at(0).unitPrice, 8.5);
        QCOMPARE(bill.positions.at(0).source, kc::Source::Manual);
        // Only the position that was scaled changes its source.
        QCOMPARE(bill.positions.at(1).source, kc::Source::Distributed);
        QCOMPARE(bill.positions.at(2).source, kc::Source::Analysis);
        QCOMPARE(bill.sum(), 8040.0);
    }

    void checks_data()
    {
        QTest::addColumn<kc::Priced>("bill");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");

        kc::Priced twice;
        twice.errors = {"ред 4: непознат раздел"};
        // A number gives one error for each repeat after its first position: three times "1" makes
        // two errors, two empty numbers make one. The errors already in the bill come first.
        twice.positions = {estimated("1", 1, 1), estimated("1", 1, 1), estimated("1", 1, 1),
                           estimated("", 1, 1), estimated("", 1, 1)};
        QTest::newRow("repeated numbers")
            << twice
            << QStringList{"ред 4: непознат раздел", "Позиция № 1 е два пъти.", "Позиция № 1 е два пъти.",
                           "Позиция №  е два пъти."}
            << QStringList{};

        // Two sheets that each number from 1: a number is repeated only
        // when its own sheet repeats it; a position is named with its sheet
        // when its number stands on both.
        kc::Priced sheets;
        sheets.kssSheets = {"Земни", "Бетонови"};
        sheets.positions = {estimated("1", 1, 1), estimated("2", 1, 1), estimated("1", 1, 1), estimated("1", 1, 1)};
        sheets.positions[0].group = sheets.positions[1].group = "Земни";
        // The first part of the group path names the sheet, so these positions belong to the
        // second sheet although their group lies deeper.
        sheets.positions[2].group = sheets.positions[3].group = "Бетонови › Плочи";
        sheets.positions[1].hasUnitPrice = sheets.positions[2].hasUnitPrice = false;
        // Number 2 stands on one sheet only and is named plainly, while number 1 stands on both
        // and gets its sheet in front.
        QTest::newRow("numbering restarted on a sheet")
            << sheets << QStringList{"Позиция № Бетонови › 1 е два пъти.", "2 позиции без цена: 2, Бетонови › 1"}
            << QStringList{};

        kc::Priced many;
        QStringList numbers;
        for (int i = 1; i <= 31; ++i) {
            kc::Position p = estimated(QString::number(i), 1, 1);
            p.hasUnitPrice = false;
            p.source = kc::Source::None;
            many.positions << p;
            // The message lists the first 30 numbers and closes with an ellipsis, but its count
            // covers all 31.
            if (i <= 30)
                numbers << QString::number(i);
        }
        // An event has no price by nature here: it neither joins the count of unpriced positions
        // nor brings a warning about its quantity.
        kc::Position event;
        event.number = "С1";
        event.source = kc::Source::Event;
        many.positions << event;
        QTest::newRow("31 without price, an event")
            << many << QStringList{"31 позиции без цена: " + numbers.join(", ") + "…"} << QStringList{};

        kc::Priced warned;
        // The quantity flag is on and the figure is 0, so the warning goes by the figure too. A
        // basis of blanks counts as none.
        kc::Position noQuantity = estimated("1", 0, 5);
        noQuantity.basis = "  ";
        kc::Position far = estimated("2", 1, 10);
        far.source = kc::Source::Distributed;
        far.unitPrice = 15.1;
        // A price of exactly 1.5 times the estimate brings no warning, while 15.10 at 1.51 times
        // does.
        kc::Position near = estimated("3", 1, 10);
        near.source = kc::Source::Distributed;
        near.unitPrice = 15;
        kc::Position low = estimated("4", 1, 10);
        low.source = kc::Source::Distributed;
        low.unitPrice = 5.9;
        warned.positions = {noQuantity, far, near, low};
        // The positions add up to 0 + 15.10 + 15.00 + 5.90 = 36.00, and the difference is given as
        // sum less target, hence -64.00.
        warned.targetTotal = 100;
        QTest::newRow("warnings")
            << warned << QStringList{}
            << QStringList{"[1] без количество — стойността е 0 (сверете с КСС).",
                           "[1] пазарна оценка без основание.",
                           "[2] разпределената цена 15,10 е 1,51 пъти пазарната оценка 10,00 — проверете "
                           "крайната сума.",
                           "[4] разпределената цена 5,90 е 0,59 пъти пазарната оценка 10,00 — проверете "
                           "крайната сума.",
                           "Общото 36,00 € ≠ крайната сума 100,00 € (разлика -64,00 €)."};
    }
    void checks()
    {
        QFETCH(kc::Priced, bill);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        const kc::Issues issues = kc::check(bill, nullptr);
        QCOMPARE(issues.errors, errors);
        QCOMPARE(issues.warnings, warnings);
    }

    // Units compare without case, blanks and points; an empty one is not compared.
    void checksAnalysisUnits()
    {
        kc::Priced bill;
        bill.positions = {fixedAt("1", 1, 1, kc::Source::Analysis), fixedAt("2", 1, 1, kc::Source::Analysis)};
        // The capital and the point must not count as a difference from the analysis unit " м2".
        // The message for position 2 still quotes both units as they were written.
        bill.positions[0].unit = "М2.";
        bill.positions[1].unit = "м3";
        an::Book book = bookWith("1", " м2", 1);
        an::Analysis second = book.analyses.at(0);
        second.code = "2";
        book.analyses << second;
        QCOMPARE(kc::check(bill, &book).warnings,
                 QStringList{"[2] мярката на анализа „ м2“ ≠ мярката в КСС „м3“ — сверете преди "
                             "остойностяването."});
        bill.positions[1].unit.clear();
        QVERIFY(kc::check(bill, &book).warnings.isEmpty());
    }

    // Prices and sources are kept by number; groups become rows; analysis
    // prices win over any other and return to the estimate without their analysis.
    void buildsFromKss()
    {
        tp::Kss kss;
        kss.file = "КСС.xlsx";
        kss.sheets = {"Лист1"};
        kss.positions = {kssPosition("1", "", 2), kssPosition("2", "А › Б", 3), kssPosition("3", "А › Б", 4),
                         kssPosition("4", "А", 5)};
        kc::Priced previous;
        previous.vatPercent = 9;
        previous.kssFile = "старо.xlsx";
        previous.errors = {"ред 1: x"};
        // The old quantity and name differ from the new list on purpose: only the price, estimate
        // and source may be taken over. Number 9 is not in the new list and has to disappear.
        kc::Position manual = fixedAt("2", 99, 7, kc::Source::Manual);
        manual.estimate = 6;
        manual.name = "старо име";
        previous.positions = {manual, fixedAt("3", 1, 2, kc::Source::Analysis), fixedAt("9", 1, 1, kc::Source::Manual)};
        const an::Book book = bookWith("2", "м2", 1.5);

        kc::Priced bill = kc::fromKss(kss, nullptr, previous);
        QCOMPARE(bill.vatPercent, 9.0);
        QCOMPARE(bill.kssFile, QStringLiteral("КСС.xlsx"));
        QCOMPARE(bill.kssSheets, QStringList{"Лист1"});
        // Errors belong to the text that was read before and are not carried into the new bill,
        // unlike the VAT rate.
        QVERIFY(bill.errors.isEmpty());
        QStringList rows;
        for (const kc::Position &p : bill.positions)
            rows << (p.isGroup ? "[" + p.name + "]" : p.number + ":" + p.name + ":" + kc::sourceName(p.source));
        // A group row is put in where the group changes, so positions 2 and 3 share one. The
        // position without a group gets none, and the indexes used below count these rows.
        QCOMPARE(rows, (QStringList{"1:Работа 1:", "[А › Б]", "2:Работа 2:ръчно", "3:Работа 3:оценка", "[А]",
                                    "4:Работа 4:"}));
        QCOMPARE(bill.positions.at(2).quantity, 3.0);
        QCOMPARE(bill.positions.at(2).unitPrice, 7.0);
        QCOMPARE(bill.positions.at(3).unitPrice, 2.0); // without a book: back to its estimate
        QVERIFY(!bill.hasIndicators);

        // The book's analysis wins over the manual price; the book gives the indicators.
        bill = kc::fromKss(kss, &book, previous);
        QCOMPARE(bill.positions.at(2).source, kc::Source::Analysis);
        QCOMPARE(bill.positions.at(2).unitPrice, an::compute(book, book.analyses.at(0)).unitPrice);
        // The material alone costs 1.50, so a higher price shows that the book's additions are
        // included.
        QVERIFY(bill.positions.at(2).unitPrice > 1.5);
        QVERIFY(bill.hasIndicators);
        QCOMPARE(bill.hourlyRate, 15.0);
        // bookWith() sets only the hourly rate; this figure is the default of the book's
        // parameters.
        QCOMPARE(bill.labourPercent, 100.0);
        // Its analysis gone, the position returns to its estimate, not to the manual price.
        kc::refreshAnalyses(bill, nullptr);
        QCOMPARE(bill.positions.at(2).source, kc::Source::Estimate);
        // The estimate of 6 travelled along while the analysis was in force, but the manual price
        // of 7 was replaced by it and does not come back.
        QCOMPARE(bill.positions.at(2).unitPrice, 6.0);
    }

    // On a bill of several sheets a position keeps the prices of its own
    // sheet's position with its number; a sheet new to the bill starts unpriced.
    void buildsFromSheets()
    {
        const auto sheet = [](const QString &name, const QStringList &works) {
            tp::Kss part;
            part.sheet = name;
            for (int i = 0; i < works.size(); ++i) {
                // Numbers start at 1 on each sheet, so both sheets have a 1 and a 2 and the number
                // alone does not identify a position.
                part.positions << kssPosition(QString::number(i + 1), QString(), 1);
                part.positions.last().name = works.at(i);
            }
            return part;
        };
        const tp::Kss earth = sheet("Земни", {"Изкоп", "Насип"});
        const tp::Kss both = tp::mergeKss({earth, sheet("Бетонови", {"Кофраж", "Бетон"})});
        kc::Priced previous = kc::fromKss(both, nullptr, kc::Priced());
        const QList<double> prices{12, 8.5, 25, 150};
        int n = 0;
        for (kc::Position &p : previous.positions) {
            // Group rows take no price, so n counts the four works and stays within the list of
            // four prices.
            if (p.isGroup)
                continue;
            p.unitPrice = prices.at(n++);
            p.hasUnitPrice = true;
            p.source = kc::Source::Manual;
        }
        // The first and fourth rows are the sheets' group rows, which is why dashes stand there
        // although all four works have prices.
        QCOMPARE(::prices(kc::fromKss(both, nullptr, previous)), QStringLiteral("— 12,00 8,50 — 25,00 150,00"));
        // The bill of one sheet before: the other sheet's numbers are not its.
        const kc::Priced one = kc::fromKss(tp::mergeKss({earth}), nullptr, previous);
        // The last two dashes are works of the second sheet. Matching by number alone would have
        // given them the 12.00 and 8.50 of the first.
        QCOMPARE(::prices(kc::fromKss(both, nullptr, one)), QStringLiteral("— 12,00 8,50 — — —"));
    }

    void reports()
    {
        kc::Priced bill = estimatesBill();
        bill.kssFile = "КСС.csv";
        bill.positions[0].group = "Г1";
        // The event is left out of the count of positions and out of those without a price, so the
        // report still says 3 and 0.
        kc::Position event;
        event.number = "С";
        event.source = kc::Source::Event;
        bill.positions << event;
        kc::Issues issues;
        // The report prints at most 30 errors; the ending checked below goes straight from the
        // thirtieth to the warnings.
        for (int i = 1; i <= 35; ++i)
            issues.errors << QString::number(i);
        issues.warnings << "w";
        const QString text = kc::reportText(bill, issues);
        // The target total and the indicators do not appear, as this bill has neither. Only
        // position 1 has a group, so its 1020.00 is the one group total.
        QVERIFY(text.startsWith("Остойностена КСС: 3 позиции (КСС.csv) · анализ 1 · сметка 0 · оценка 2 · "
                                "ръчно 0 · разпределение 0 · без цена 0\n"
                                "Общо без ДДС: 7 770,00 € · ДДС 20 %: 1 554,00 € · общо с ДДС: 9 324,00 €\n"
                                "\nПо групи:\n- Г1: 1 020,00 €\n\nГРЕШКИ:\n- 1\n- 2\n"));
        QVERIFY(text.endsWith("\n- 30\n\nВНИМАНИЕ:\n- w\n"));

        kc::Priced groups;
        // Of the 45 groups the report lists 40, from G0 to G39, while the total of 45.00 still
        // covers them all.
        for (int i = 0; i < 45; ++i)
            groups.positions << fixedAt(QString::number(i), 1, 1, kc::Source::Manual);
        for (int i = 0; i < 45; ++i)
            groups.positions[i].group = QStringLiteral("G%1").arg(i);
        groups.hasIndicators = true;
        groups.hourlyRate = 15;
        groups.labourPercent = 100;
        groups.targetTotal = 45;
        const QString g = kc::reportText(groups, {});
        QVERIFY(g.contains("\nОбщо без ДДС: 45,00 € · ДДС 20 %: 9,00 € · общо с ДДС: 54,00 € · крайна сума: 45,00 €\n"
                           "Показатели за ценообразуване: часова ставка 15,00 €/ч.ч. · ДР върху труда 100 % · "
                           "ДСР върху материалите 0 % · ДР върху механизацията 0 % · печалба 0 %\n"));
        QVERIFY(g.contains("- G39: 1,00 €\n"));
        QVERIFY(!g.contains("G40"));
    }

    void totalsCard()
    {
        tp::Kss kss;
        kss.file = "КСС.xlsx";
        kss.sheets = {"Л1", "Л2"};
        // A sheet counts as included when its name is in kss.sheets. One left out is described by
        // its position count: none means that it is no bill at all, as with the third, while the
        // fourth has 2 and is merely not included.
        kss.sheetReports = {{"Л1", 1, 0, 0, {}}, {"Л2", 12, 0, 0, {}}, {"Рекап", 0, 0, 0, {}}, {"Указ", 2, 0, 0, {}}};
        kc::Priced bill = estimatesBill();
        // The figure 84 stays in the position, so the sum has to go by the flag: 1020 + 2970 =
        // 3990, and with 9.5 % VAT (379.05) it is 4369.05.
        bill.positions[1].hasUnitPrice = false;
        bill.vatPercent = 9.5;
        const QVariantMap card = kc::priceTotalsCard(bill, kss);
        // Rows are compared as whole maps, so a key that the card leaves out or adds fails the
        // test. Empty notes and values must be present as empty strings.
        const auto row = [](const char *kind, const char *text, const char *note, const char *value) {
            return QVariant(QVariantMap{{"kind", kind}, {"text", text}, {"note", note}, {"value", value}});
        };
        QCOMPARE(card.value("rows").toList(),
                 (QVariantList{row("ok", "„Л1“", "", "1 позиция"), row("ok", "„Л2“", "", "12 позиции"),
                               row("off", "„Рекап“", "не е КСС, не е включен", "—"),
                               row("off", "„Указ“", "не е включен", "—"),
                               row("warn", "1 позиция без цена", "сумата още е непълна", "")}));
        QCOMPARE(card.value("tiles").toList(),
                 (QVariantList{QVariantMap{{"label", "Сума без ДДС (непълна)"}, {"value", "3 990,00 €"}},
                               QVariantMap{{"label", "Крайна сума с ДДС (9,5%)"}, {"value", "4 369,05 €"},
                                           {"accent", true}}}));
        // The number of sheets comes from the sheet reports, 4, and not from the 2 included ones.
        // With a single report, as below, the count is dropped.
        QCOMPARE(card.value("source").toString(), QStringLiteral("КСС.xlsx · 4 листа"));
        kss.sheetReports.resize(1);
        QCOMPARE(kc::priceTotalsCard(bill, kss).value("source").toString(), QStringLiteral("КСС.xlsx"));
    }
};

ZMO_TEST(TestKcBill)
#include "tst_kcbill.moc"
