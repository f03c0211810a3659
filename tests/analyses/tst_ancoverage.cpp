/*
 * Checks how a book of price analyses is held against a bill of quantities: ordered by it, recoded
 * by position name, and reported on for gaps, sums and targets. Those tests build the book and the
 * bill in memory, and the material has to be in the book for a priced analysis to find its price
 * by name. The later tests go through an order's store instead, where a text is validated on
 * writing, then parsed and joined with the order's hourly rate on loading. Each of them makes its
 * own fixture, so document versions start from 0 and no test depends on another.
 */
#include "domains/an/coverage.h"
#include "domains/an/document.h"
#include "domains/kss/billload.h"
#include "analyses/anfixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Names may be fewer than numbers: a position beyond their end is called "Позиция" and its number.
// Quantities and prices are left unset, as matching and coverage go by number and name.
tp::Kss kssOf(const QStringList &numbers, const QStringList &names = {})
{
    tp::Kss kss;
    kss.file = QStringLiteral("КСС.xlsx");
    for (int i = 0; i < numbers.size(); ++i) {
        tp::KssPosition p;
        p.number = numbers.at(i);
        p.name = names.value(i, QStringLiteral("Позиция ") + numbers.at(i));
        kss.positions << p;
    }
    return kss;
}

// Without lines the analysis costs nothing and brings the warning „няма ресурси“, which the
// coverage test relies on.
an::Analysis analysisOf(const QString &code, const QString &name = QString())
{
    an::Analysis a;
    a.code = code;
    a.name = name.isEmpty() ? QStringLiteral("Анализ ") + code : name;
    a.unit = QStringLiteral("м2");
    return a;
}

// A book priced without labour: one material at 10 € a unit, so that an
// analysis with norm 1 costs 10 + 10 % + 10 % = 12,10.
an::Book materialBook()
{
    an::Book book;
    an::Resource r;
    r.kind = an::Kind::Materials;
    r.code = QStringLiteral("М01");
    r.name = QStringLiteral("Смес");
    r.unit = QStringLiteral("кг");
    // The second 10 % is taken on the sum, not on the price: 10 + 1 = 11 for the materials'
    // overhead, then 11 + 1,10 = 12,10 with profit. The expected sums below rest on this price and
    // on the book's default percentages.
    r.price = 10;
    book.resources << r;
    return book;
}

// Zero stands for "not given" for both the quantity and the target, so a given quantity of 0
// cannot be built with this helper.
void addPriced(an::Book &book, const QString &code, double quantity, double target = 0)
{
    an::Analysis a = analysisOf(code);
    // Kind and name must both agree with the resource in materialBook(), since a line is tied to
    // its price by name within the list of its kind.
    a.lines << an::Line{an::Kind::Materials, QStringLiteral("Смес"), 1, 1, false};
    a.hasQuantity = quantity > 0;
    a.quantity = quantity;
    a.hasTarget = target > 0;
    a.target = target;
    book.analyses << a;
}

} // namespace

class TestAnCoverage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Analyses found in the bill come first, in the bill's order; the others follow in the order
    // they had among themselves.
    void sortsByKss()
    {
        an::Book book;
        book.analyses = {analysisOf("3"), analysisOf("X"), analysisOf("1"), analysisOf("Y")};
        // Copied before any sorting, so that the empty bill and the real one start from the same
        // mixed order.
        an::Book unchanged = book;
        an::sortByKss(unchanged, tp::Kss());
        QCOMPARE(analysisCodes(unchanged), QStringList({"3", "X", "1", "Y"}));
        // Position 2 has no analysis and is simply passed over: 3, X, 1, Y becomes 1, 3, X, Y.
        an::sortByKss(book, kssOf({"1", "2", "3"}));
        QCOMPARE(analysisCodes(book), QStringList({"1", "3", "X", "Y"}));
    }

    // The bill holds „Изкоп ръчен“, „Насип“ and „Шпакловка с елха“ as positions 1 to 3. An
    // analysis takes the number of the position with its name, but only if its own code is not a
    // number in the bill.
    void matchesByName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Position 2 is „Насип“, so the name disagrees; a code that the bill knows wins over the
        // name.
        QTest::newRow("a bill number stays") << "2" << "Изкоп" << "2";
        // Outer blanks go, inner runs count as one and case is ignored, which leaves „Изкоп
        // ръчен“, position 1.
        QTest::newRow("case and blanks") << "A7" << "  изкоп   РЪЧЕН " << "1";
        QTest::newRow("ё reads as е") << "A8" << "Шпакловка с ёлха" << "3";
        QTest::newRow("no such name") << "A9" << "Мазилка" << "A9";
    }
    void matchesByName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        an::Book book;
        book.analyses << analysisOf(code, name);
        an::matchToKss(book, kssOf({"1", "2", "3"}, {"Изкоп ръчен", "Насип", "Шпакловка с елха"}));
        QFETCH(QString, expected);
        QCOMPARE(book.analyses.first().code, expected);
    }

    // Without a bill: no part naming it, no missing or extra analyses.
    void reportsWithoutKss()
    {
        an::Book book = materialBook();
        // Two units at 12,10 make the 24,20 in the first line of the report.
        addPriced(book, "1", 2);
        const an::Report r = an::report(book, tp::Kss());
        QVERIFY(r.missing.isEmpty() && r.extra.isEmpty());
        // Complete although no hourly rate is set: the report shows it as „НЯМА“, but the book has
        // no labour to price.
        QVERIFY(r.complete());
        QCOMPARE(r.text(book),
                 QStringLiteral("Анализи: 1 · стойност на КСС: 24,20 € без ДДС\n"
                                "Часова ставка: НЯМА €/ч.ч. · ДР: труд 100 %, материали 10 %, "
                                "механизация 20 % · печалба 10 %\n"
                                "\n№ | мярка | ч.ч./ед. | изчислено | цел | остатък\n"
                                "[1] | м2 | 0 | 12,10 | — | —\n"));
    }

    // One book with an analysis on target, one within rounding, one off target outside the bill
    // and one without lines, so that every part of the report has something to show.
    void reportsCoverage()
    {
        an::Book book = materialBook();
        book.params.hourlyRate = 12.5;
        addPriced(book, "1", 3, 12.10);
        addPriced(book, "2", 0, 12.104);   // less than half a cent off: no residual
        addPriced(book, "X", 1, 15);       // not in the bill, off target
        book.analyses << analysisOf("Y");  // no lines: a warning only
        const an::Report r = an::report(book, kssOf({"1", "2", "3", "4"}));
        QCOMPARE(r.missing, QStringList({"3", "4"}));
        QCOMPARE(r.extra, QStringList({"X", "Y"}));
        // The residual is the calculated price minus the target, 12,10 - 15,00 = -2,90; it is
        // negative when the analysis is too cheap.
        QCOMPARE(r.residuals, QStringList({"[X] 12,10 вместо 15,00 (остатък -2,90)"}));
        // 3 × 12,10 + 1 × 12,10 = 48,40. X counts although the bill lacks it, while 2 has no
        // quantity and adds nothing.
        QCOMPARE(r.total, 48.40);
        QVERIFY(!r.complete());
        const QString text = r.text(book);
        // The first 4 counts the analyses, X and Y included, and the second the positions of the
        // bill.
        QVERIFY2(text.startsWith(QStringLiteral(
                     "Анализи: 4 от 4 позиции в КСС (КСС.xlsx) · стойност на КСС: 48,40 € без ДДС\n"
                     "Часова ставка: 12,50 €/ч.ч.")),
                 qPrintable(text));
        // The target 12,104 is shown rounded, and the difference of 0,004 prints as 0,00, in line
        // with its absence from the residuals.
        QVERIFY(text.contains(QStringLiteral("[2] | м2 | 0 | 12,10 | 12,10 | 0,00\n")));
        QVERIFY(text.contains(QStringLiteral("\nБЕЗ АНАЛИЗ (2): 3, 4\n")));
        QVERIFY(text.contains(QStringLiteral("\nАнализи без позиция в КСС: X, Y\n")));
        QVERIFY(text.contains(QStringLiteral("\nНЕ СЪВПАДАТ С ЦЕЛТА:\n- [X] 12,10 вместо 15,00 (остатък -2,90)\n")));
        QVERIFY(text.endsWith(QStringLiteral("\nВНИМАНИЕ:\n- [Y] няма ресурси.\n")));

        // Extra analyses and warnings do not keep a book from being complete.
        book.analyses.removeAt(2);
        // Left are 1, 2 and Y, against a bill cut down to 1 and 2: no position is missing and X
        // took the only residual with it.
        QVERIFY(an::report(book, kssOf({"1", "2"})).complete());
    }

    // The text shows at most 150 rows of analyses and 60 missing positions. The rows stand exactly
    // on both bounds and one past them, where an error by one would show.
    void boundsTheText_data()
    {
        QTest::addColumn<int>("analyses");
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("moreRows");
        QTest::addColumn<bool>("moreMissing");
        QTest::newRow("at the bounds") << 150 << 60 << false << false;
        QTest::newRow("one over") << 151 << 61 << true << true;
    }
    void boundsTheText()
    {
        QFETCH(int, analyses);
        QFETCH(int, missing);
        an::Book book = materialBook();
        QStringList numbers;
        for (int i = 1; i <= missing; ++i)
            numbers << QStringLiteral("K%1").arg(i);
        // The A codes never meet the K numbers, so every position counts as missing and every
        // analysis as extra.
        for (int i = 1; i <= analyses; ++i)
            addPriced(book, QStringLiteral("A%1").arg(i), 0);
        const QString text = an::report(book, kssOf(numbers)).text(book);
        QCOMPARE(text.contains(QStringLiteral("[A150] |")), true);
        // The brackets and the bar pick out the table row; the bare code could also turn up in the
        // list of analyses outside the bill.
        QCOMPARE(text.contains(QStringLiteral("[A151] |")), false);
        QFETCH(bool, moreRows);
        QFETCH(bool, moreMissing);
        QCOMPARE(text.contains(QStringLiteral("… и още 1\n")), moreRows);
        QVERIFY(text.contains(QStringLiteral(", K60")));
        // Holds in both rows: with 60 positions there is no K61, with 61 it is the one cut off and
        // the ellipsis after K60 stands for it.
        QVERIFY(!text.contains(QStringLiteral("K61")));
        QCOMPARE(text.contains(QStringLiteral(", K60…\n")), moreMissing);
    }

    // The order's book: white space reads as the default book with its real
    // version, and the order's hourly rate wins over the book's.
    void loadsTheOrdersBook()
    {
        OrderToolsFixture f;
        // A value no document has, so the 0 checked below must have been written by the load.
        int version = -1;
        QCOMPARE(an::loadBook(f.store.get(), f.order, &version).analyses.size(), 0);
        QCOMPARE(version, 0);
        QVERIFY(f.write("ksa", "\n  \n"));
        const an::Book blank = an::loadBook(f.store.get(), f.order, &version);
        QCOMPARE(version, 1);
        QCOMPARE(blank.params.materialsPercent, 10.0);
        QVERIFY(f.write("ksa", "## Параметри\nЧасова ставка, €/ч.ч.: 10\n"));
        // With no rate set in the order yet, the book's own 10 is used.
        QCOMPARE(an::loadBook(f.store.get(), f.order).params.hourlyRate, 10.0);
        // Given as text with a decimal comma, and read back as 12.5. The book still says 10, so
        // the next load shows which of the two wins.
        setHourlyRate(f, QStringLiteral("12,50"));
        QCOMPARE(an::orderHourlyRate(f.store.get(), f.order), 12.5);
        QCOMPARE(an::loadBook(f.store.get(), f.order).params.hourlyRate, 12.5);
        // Without a store the result is an empty book with rate 0. The version still held 1 from
        // the blank book, so the 0 shows that it is reset here too.
        QCOMPARE(an::loadBook(nullptr, f.order, &version).params.hourlyRate, 0.0);
        QCOMPARE(version, 0);
    }

    // A book with errors is kept out of the store; the document depends on
    // the parameters.
    void validatesWrites()
    {
        // The first text names a material that its book does not list, which is an error; the
        // second has an analysis without lines, which is only a warning.
        OrderToolsFixture f;
        const QString bad = QStringLiteral("## Анализи\n### [1] Шпакловка\nМярка: м2\n"
                                           "| Материали | Смес | 1 | | |\n");
        QString error;
        QVERIFY(!f.store->write(f.order, "ksa", bad, "тест", "тест", 0, &error));
        QCOMPARE(error, QStringLiteral("Документът „КСС с анализи“ не е записан: [1] ресурсът „Смес“ го няма "
                                       "в списъка „Материали“ (връзката е по наименование — точно както в списъка)."));
        // The refused write left nothing behind, not even a raised version.
        QCOMPARE(f.store->version(f.order, "ksa"), 0);
        // Filled beforehand to show that validate() clears old messages and does not add to them.
        QStringList messages{QStringLiteral("старо")};
        an::AnalysesDocument kind;
        QVERIFY(kind.validate(QStringLiteral("## Анализи\n### [1] Празен\nМярка: м2\n"), &messages));
        QCOMPARE(messages, QStringList()); // the warning "няма ресурси" is dropped
        QCOMPARE(kind.dependsOn(), QStringList({"params"}));
        QCOMPARE(kind.fileName("ksa"), QStringLiteral("ксс/analizi.md"));
    }

    // With the flag an order without a bill reads its analyses as one.
    void loadsAnalysesAsKss()
    {
        OrderToolsFixture f;
        QVERIFY(f.write("ksa", "## Параметри\nПечалба, %: 12\n"));
        QCOMPARE(tp::loadKss(f.store.get(), f.order, true).positions.size(), 0); // a book without analyses
        // The first analysis has all the optional lines, the second has neither group, quantity
        // nor a numeric code, so the fallbacks show side by side.
        QVERIFY(f.write("ksa", "## Параметри\nЧасова ставка, €/ч.ч.: 10\n"
                               "## Материали\n| М01 | Смес | кг | 10 |\n"
                               "## Анализи\n### [3] Шпакловка\nГрупа: Стени\nШифър: 15.1\nМярка: м2\n"
                               "Количество: 300\n| Материали | Смес | 1 | | |\n"
                               "### [Б] Грунд\nМярка: м2\n| Материали | Смес | 0,5 | | |\n"));
        QCOMPARE(tp::loadKss(f.store.get(), f.order, false).positions.size(), 0);
        const tp::Kss kss = tp::loadKss(f.store.get(), f.order, true);
        QCOMPARE(kss.file, QStringLiteral("КСС с анализи (документът ksa)"));
        QCOMPARE(kss.positions.size(), 2);
        const tp::KssPosition &p = kss.positions.first();
        QCOMPARE(p.number, QStringLiteral("3"));
        QCOMPARE(p.id, QStringLiteral("3"));
        // The position's number n is read from the code when that is a whole number; „Б“ is not,
        // so the second position gets its place, 2.
        QCOMPARE(p.n, 3);
        QCOMPARE(p.code, QStringLiteral("15.1"));
        QCOMPARE(p.group, QStringLiteral("Стени"));
        QVERIFY(p.hasQty && p.qty == 300);
        QVERIFY(p.hasPrice);
        // One unit at 10 with 10 % and then 10 % more, as in materialBook(). The hourly rate adds
        // nothing because there is no labour line.
        QCOMPARE(p.price, 12.10);
        QCOMPARE(kss.positions.at(1).n, 2); // not a whole number: its place
        // „Грунд“ has no group and leaves no empty entry in the list.
        QCOMPARE(kss.groups, QStringList({"Стени"}));
        QVERIFY(tp::kssSourceText(kss).startsWith(QStringLiteral("КСС: „КСС с анализи (документът ksa)“")));
    }

    // Pins the length and the opening words, so most changes to the hint's wording have to be made
    // here as well.
    void hintIsFixed()
    {
        QCOMPARE(tp::kssChoiceHint().size(), 300);
        QVERIFY(tp::kssChoiceHint().startsWith(QStringLiteral("Листовете са намерени от програмата")));
    }
};

ZMO_TEST(TestAnCoverage)
#include "tst_ancoverage.moc"
