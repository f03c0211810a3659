// The library price of a position over libraries made by hand: objects and
// the rule between them, the spread guard, the basis text, the held-back
// blocks and the writing of the price.
#include "domains/kc/priced.h"
#include "domains/smetki/libraryprice.h"
#include "support/testmain.h"

#include <QTest>

using smetki::Entry;
using smetki::Kind;
using smetki::Library;
using smetki::Parsed;
using smetki::PriceRun;

namespace librarypricetest {

// A library being filled, then built; rows are found by file and name.
struct Bench
{
    // entries.size() also numbers the made-up rows, and PriceRun and the Entry pointers in the
    // tests point into this object, so a Bench has to outlive everything taken from it.
    Library lib;

    // Returns the index that line() expects as its file. The folder and file name in the path
    // decide which object the file belongs to once build() has run, and the date is what the
    // "latest" rule and the choice between revisions look at.
    int file(const QString &path, QDate date = QDate(2024, 5, 1))
    {
        Parsed p;
        p.path = path;
        p.date = date;
        lib.files.append(p);
        return int(lib.files.size() - 1);
    }
    // Adds one priced row to a file. It leaves priceEur unset, so build() has to run before row()
    // can find the entry by that field.
    void line(int file, const QString &name, const QString &unit, double price, const QString &label = {},
              const QString &group = {})
    {
        Entry e;
        e.fileIndex = file;
        e.name = name;
        e.unit = unit;
        e.price = price;
        e.label = label;
        e.group = group;
        // Marked as a known currency in euro, so the price a test writes is the same number it
        // later looks up in priceEur and reads in the basis text.
        e.currencyKnown = true;
        e.eur = true;
        // The size is read before the append, so the first row says "ред 2", the second "ред 3",
        // and no two rows of a bench share a place.
        e.place = QStringLiteral("лист „Лист1“, ред %1").arg(lib.entries.size() + 2);
        lib.entries.append(e);
    }
    // One object per price: a file of its own in a folder of its own.
    QList<const Entry *> objects(const QList<double> &prices, const QString &name = QStringLiteral("Шпакловка по стени"),
                                 const QString &unit = QStringLiteral("м2"))
    {
        // arg() replaces both %1 marks, giving "Обект0/Сметка 0.csv", "Обект1/Сметка 1.csv" and so
        // on. The separate folders keep the prices as separate objects; in a shared folder they
        // could be taken for revisions of one estimate.
        for (qsizetype i = 0; i < prices.size(); ++i)
            line(file(QStringLiteral("Обект%1/Сметка %1.csv").arg(i)), name, unit, prices.at(i));
        // Pointers are taken after the last append and after build(). A line added later may move
        // the list's storage and leave the returned pointers dangling.
        lib.build();
        QList<const Entry *> rows;
        for (const Entry &e : lib.entries)
            rows.append(&e);
        return rows;
    }
    // Finds the first built row of a file with this price, or nullptr. The price has to be one
    // given to line() for that file, and not zero, since qFuzzyCompare is a relative comparison
    // and does not suit zero.
    const Entry *row(int file, double price) const
    {
        for (const Entry &e : lib.entries)
            if (e.fileIndex == file && qFuzzyCompare(e.priceEur, price))
                return &e;
        return nullptr;
    }
    // A fresh run with its counters at their defaults. It keeps a pointer to this bench's library,
    // and its applied, notWritten, warnings and spreadBlocks add up over the calls it is passed
    // to.
    PriceRun run(double coef = 1) const
    {
        PriceRun r;
        r.library = &lib;
        r.coef = coef;
        return r;
    }
};

// An unpriced position whose name and default unit match the rows of Bench::objects(). Its number
// "5" is what appears as "[5]" in warnings and blocks and as "5 (ръчно)" in the kept list.
kc::Position position(const QString &unit = QStringLiteral("м2"))
{
    kc::Position p;
    p.number = QStringLiteral("5");
    p.name = QStringLiteral("Шпакловка по стени");
    p.unit = unit;
    p.quantity = 10;
    p.hasQuantity = true;
    return p;
}

} // namespace librarypricetest

using namespace librarypricetest;

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. Every test builds its own library, so none
// depends on the order of the others.
class TestLibraryPrice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void spreadGuard_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<bool>("written");
        QTest::addColumn<double>("estimate");
        // The limit itself is allowed: 10 × 1.4 = 14. The estimate is the median, (10 + 14) / 2 =
        // 12.
        QTest::newRow("40 % passes") << QList<double>{10, 14} << "" << true << 12.0;
        QTest::newRow("over 40 % held") << QList<double>{10, 14.01} << "" << false << 0.0;
        // The "reviewed" decision vouches for the choice of rows but does not lift the guard; of
        // the decisions tried here, "user" does.
        QTest::newRow("reviewed still held") << QList<double>{10, 14.01} << "reviewed" << false << 0.0;
        // The median is (10 + 14.01) / 2 = 12.005, written as 12.01 after rounding to cents.
        QTest::newRow("the user's choice passes") << QList<double>{10, 14.01} << "user" << true << 12.01;
        // 1.4 × 0.35 is 0.48999… in doubles: whole cents keep these apart by exactly 40 %.
        QTest::newRow("exactly 40 % in cents") << QList<double>{0.35, 0.49} << "" << true << 0.42;
        QTest::newRow("one object") << QList<double>{7.5} << "" << true << 7.5;
    }
    void spreadGuard()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QString, decision);
        QFETCH(bool, written);
        QFETCH(double, estimate);
        Bench bench;
        const QList<const Entry *> rows = bench.objects(prices);
        PriceRun run = bench.run();
        kc::Position p = position();
        // A note is passed only together with a decision, so the undecided rows also check that
        // nothing is appended to their basis.
        const QString note = decision.isEmpty() ? QString() : QStringLiteral("виж бележката");
        QCOMPARE(smetki::priceFromRows(run, p, rows, QString(), decision, note, 1), written);
        // One call on a fresh run must move exactly one of the two counters: a price is either
        // applied or counted as not written.
        QCOMPARE(run.notWritten, written ? 0 : 1);
        QCOMPARE(run.applied, written ? 1 : 0);
        QCOMPARE(p.estimate, estimate);
        QCOMPARE(p.hasUnitPrice, written);
        QCOMPARE(p.source, written ? kc::Source::Library : kc::Source::None);
        if (written) {
            QVERIFY2(p.basis.startsWith(QStringLiteral("По сметки: ")), qPrintable(p.basis));
            // Compares two booleans, so it checks both ways: the ending must be there for "user"
            // and must be absent for the other written rows.
            QCOMPARE(p.basis.endsWith(QStringLiteral("; избрано от потребителя; виж бележката")), decision == u"user");
        } else {
            // A held-back position stays as it was, without basis, source or price; what was found
            // goes into the run's block instead.
            QVERIFY(p.basis.isEmpty());
            QCOMPARE(run.spreadBlocks.size(), 1);
        }
    }

    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<double>("estimate");
        QTest::addColumn<QString>("phrase");
        // The prices are 10, 11, 12 and 13 when sorted, so the median is (11 + 12) / 2 = 11.5. An
        // empty rule and an unknown one both fall back to it, in the number and in the phrase.
        QTest::newRow("none") << "" << 11.5 << "медианата на 4 обекта — ";
        QTest::newRow("unknown") << "average" << 11.5 << "медианата на 4 обекта — ";
        QTest::newRow("median") << "median" << 11.5 << "медианата на 4 обекта — ";
        // Two objects share the latest date: the first of them is taken.
        QTest::newRow("latest") << "latest" << 12.0 << "най-новата от 4 обекта — ";
        QTest::newRow("min") << "min" << 10.0 << "най-ниската от 4 обекта — ";
        QTest::newRow("max") << "max" << 13.0 << "най-високата от 4 обекта — ";
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(double, estimate);
        QFETCH(QString, phrase);
        Bench bench;
        // Kept within the spread guard, 13 / 10 = 1.3, so that the rule alone decides the result.
        // The order is deliberately not sorted: the first and third rows share the latest date,
        // and 12 wins over 13 by standing first.
        const QList<double> prices{12, 10, 13, 11};
        const QList<QDate> dates{QDate(2024, 5, 1), QDate(2024, 1, 1), QDate(2024, 5, 1), QDate(2023, 1, 1)};
        for (qsizetype i = 0; i < prices.size(); ++i)
            bench.line(bench.file(QStringLiteral("О%1/Оферта.csv").arg(i), dates.at(i)), QStringLiteral("Шпакловка по стени"),
                       QStringLiteral("м2"), prices.at(i));
        bench.lib.build();
        QList<const Entry *> rows;
        for (const Entry &e : bench.lib.entries)
            rows.append(&e);
        PriceRun run = bench.run();
        kc::Position p = position();
        QVERIFY(smetki::priceFromRows(run, p, rows, rule, QString(), QString(), 1));
        QCOMPARE(p.estimate, estimate);
        QStringList parts;
        for (const Entry *e : rows)
            parts << bench.lib.source(*e) + QStringLiteral(" – %1,00 €").arg(int(e->priceEur));
        QCOMPARE(p.basis, QStringLiteral("По сметки: ") + phrase + parts.join(QStringLiteral("; ")));
    }

    void basisText()
    {
        // One object: no rule phrase.
        Bench one;
        const QList<const Entry *> single = one.objects({7.5});
        PriceRun run = one.run();
        kc::Position p = position();
        QVERIFY(smetki::priceFromRows(run, p, single, QString(), QString(), QString(), 1));
        QCOMPARE(p.basis, QStringLiteral("По сметки: ") + one.lib.source(*single.first()) + QStringLiteral(" – 7,50 €"));

        // Five objects: four parts, then the count of the rest; the phrase counts all five.
        Bench five;
        const QList<const Entry *> rows = five.objects({10, 10.5, 11, 11.5, 12});
        run = five.run();
        p = position();
        QVERIFY(smetki::priceFromRows(run, p, rows, QString(), QString(), QString(), 1));
        // Splitting on "; " counts the parts as long as no source text contains that separator.
        // The prefix and the rule phrase stay glued to the first part.
        const QStringList parts = p.basis.split(QStringLiteral("; "));
        QCOMPARE(parts.size(), 5);
        QVERIFY2(parts.first().startsWith(QStringLiteral("По сметки: медианата на 5 обекта — ")), qPrintable(p.basis));
        QCOMPARE(parts.at(3), five.lib.source(*rows.at(3)) + QStringLiteral(" – 11,50 €"));
        // Four objects are written out, so 5 − 4 = 1 remains. The fifth still counts in the
        // median: of 10, 10.5, 11, 11.5 and 12 it is 11, while the four shown would give 10.75.
        QCOMPARE(parts.last(), QStringLiteral("и още 1"));
        QCOMPARE(p.estimate, 11.0);
    }

    void multipliers()
    {
        // The call's multiplier on a price of 100.
        Bench bench;
        QList<const Entry *> rows = bench.objects({100});
        // The multiplier belongs to the run and so applies to every position priced with it: 100 ×
        // 1.05 = 105.
        PriceRun run = bench.run(1.05);
        kc::Position p = position();
        QVERIFY(smetki::priceFromRows(run, p, rows, QString(), QString(), QString(), 1));
        QCOMPARE(p.estimate, 105.0);
        QCOMPARE(p.unitPrice, 105.0);
        // The basis shows the price as it stands in the library, before the multiplier, so a
        // reader can trace 100,00 × 1,05 back to the source row.
        QVERIFY2(p.basis.endsWith(QStringLiteral(" – 100,00 €; × 1,05")), qPrintable(p.basis));

        // A price per 100 m2 with the unit factor and its reason.
        Bench per100;
        rows = per100.objects({2500}, QStringLiteral("Шпакловка по стени"), QStringLiteral("100 м2"));
        run = per100.run();
        p = position();
        // The last argument is the unit factor, 1 in the other tests: 2500 per 100 m2 × 0.01 = 25
        // per m2. The text before it is the note, which follows the factor in the basis as its
        // reason.
        QVERIFY(smetki::priceFromRows(run, p, rows, QString(), QString(), QStringLiteral("цена за 100 м2"), 0.01));
        QCOMPARE(p.estimate, 25.0);
        QVERIFY2(p.basis.endsWith(QStringLiteral(" – 2500,00 €; множител за мярката 0,01; цена за 100 м2")),
                 qPrintable(p.basis));
    }

    void kilogramsForTonnes()
    {
        // A price per kg counts a thousand times for a position in tonnes,
        // in the guard and in the median, and is shown per kg.
        Bench bench;
        const int kg = bench.file(QStringLiteral("А/Склад.csv"));
        const int t = bench.file(QStringLiteral("Б/Доставка.csv"));
        bench.line(kg, QStringLiteral("Арматура B500"), QStringLiteral("кг"), 1.5);
        bench.line(t, QStringLiteral("Арматура B500"), QStringLiteral("т"), 1400);
        bench.lib.build();
        PriceRun run = bench.run();
        kc::Position p = position(QStringLiteral("т"));
        // The factor passed is 1, so the change from kg to tonnes is made for the row itself: 1.5
        // × 1000 = 1500. Against 1400 that is a spread of about 7 %; compared unconverted, 1.5 and
        // 1400 would be held back.
        QVERIFY(smetki::priceFromRows(run, p, {bench.row(kg, 1.5), bench.row(t, 1400)}, QString(), QString(),
                                      QString(), 1));
        // (1500 + 1400) / 2 = 1450, both prices taken per tonne.
        QCOMPARE(p.estimate, 1450.0);
        // The unit is written after a price where the row is measured differently from the
        // position, hence "€/кг" on the first part and a bare "€" on the second.
        QCOMPARE(p.basis, QStringLiteral("По сметки: медианата на 2 обекта — %1 – 1,50 €/кг; %2 – 1400,00 €")
                              .arg(bench.lib.source(*bench.row(kg, 1.5)), bench.lib.source(*bench.row(t, 1400))));
    }

    void revisionsAndReview()
    {
        // Two revisions of one estimate: without a decision the newest one
        // answers for the object; "reviewed" takes the rows as chosen.
        Bench bench;
        const int old = bench.file(QStringLiteral("А/Обект rev1.csv"), QDate(2024, 1, 1));
        const int fresh = bench.file(QStringLiteral("А/Обект rev2.csv"), QDate(2024, 6, 1));
        bench.line(old, QStringLiteral("Шпакловка по стени"), QStringLiteral("м2"), 10);
        bench.line(old, QStringLiteral("Шпакловка по стени гипсова"), QStringLiteral("м2"), 11);
        bench.line(fresh, QStringLiteral("Шпакловка по стени"), QStringLiteral("м2"), 12);
        bench.lib.build();
        // The rest of the test rests on this: the same folder and names that differ in the
        // revision make the two files one object.
        QCOMPARE(bench.lib.files.at(old).object, bench.lib.files.at(fresh).object);

        PriceRun run = bench.run();
        kc::Position p = position();
        // Only the old row is passed, yet the price comes from the row of the same name in the
        // newer file, 12 instead of 10, and the basis names that newer row.
        QVERIFY(smetki::priceFromRows(run, p, {bench.row(old, 10)}, QString(), QString(), QString(), 1));
        QCOMPARE(p.estimate, 12.0);
        QCOMPARE(p.basis, QStringLiteral("По сметки: ") + bench.lib.source(*bench.row(fresh, 12)) + QStringLiteral(" – 12,00 €"));

        // Starts again from an unpriced position, so the second result cannot lean on what the
        // first call wrote.
        p = position();
        QVERIFY(smetki::priceFromRows(run, p, {bench.row(old, 10), bench.row(old, 11)}, QString(),
                                      QStringLiteral("reviewed"), QStringLiteral("същата работа"), 1));
        // Two rows of one object are first reduced to their median, (10 + 11) / 2 = 10.5. The
        // newer 12 stays out because "reviewed" keeps the rows as given. There is still one
        // object, so no rule phrase appears; the basis names the first row and says how many rows
        // stand behind the price.
        QCOMPARE(p.estimate, 10.5);
        QCOMPARE(p.basis, QStringLiteral("По сметки: ") + bench.lib.source(*bench.row(old, 10))
                              + QStringLiteral(" – 10,50 € (медиана на 2 реда); същата работа"));
    }

    void partialPriceWarns()
    {
        Bench bench;
        const int f = bench.file(QStringLiteral("А/Разбивка.csv"));
        bench.line(f, QStringLiteral("Шпакловка по стени"), QStringLiteral("м2"), 4, QStringLiteral("труд"));
        bench.lib.build();
        PriceRun run = bench.run();
        kc::Position p = position();
        const Entry *row = bench.row(f, 4);
        QVERIFY(smetki::priceFromRows(run, p, {row}, QString(), QString(), QString(), 1));
        // The label marks the row as a part of a price. The warning names the position and the row
        // but does not stop the writing: the 4 still becomes the unit price.
        QCOMPARE(run.warnings, QStringList{QStringLiteral("[5] редът %1 е само „труд“, не пълна цена.").arg(row->id)});
        QCOMPARE(p.unitPrice, 4.0);
    }

    void heldBackBlock()
    {
        // A variant found in two objects comes first and says so; the group's
        // last section closes its line.
        Bench bench;
        const int a = bench.file(QStringLiteral("А/Оферта.csv"));
        const int b = bench.file(QStringLiteral("Б/Оферта.csv"));
        const int c = bench.file(QStringLiteral("В/Оферта.csv"));
        // The dearer row is added first and also passed first, so the order in the expected block
        // cannot come from the order of the input.
        bench.line(c, QStringLiteral("Шпакловка по стени"), QStringLiteral("м2"), 20);
        bench.line(a, QStringLiteral("Шпакловка по стени"), QStringLiteral("м2"), 10, {}, QStringLiteral("Сграда › Стени"));
        bench.line(b, QStringLiteral("Шпакловка по стени"), QStringLiteral("м2"), 10, {}, QStringLiteral("Сграда › Стени"));
        bench.lib.build();
        PriceRun run = bench.run();
        kc::Position p = position();
        const Entry *ten = bench.row(a, 10);
        const Entry *twenty = bench.row(c, 20);
        // 20 is twice 10, well over the 40 % limit. The row of file b is not passed, yet the block
        // says "в 2 обекта", so that count is taken from the library and not from the given rows.
        QVERIFY(!smetki::priceFromRows(run, p, {twenty, ten}, QString(), QString(), QString(), 1));
        QCOMPARE(run.spreadBlocks.size(), 1);
        // The header gives the range from lowest to highest. Of the group "Сграда › Стени" only
        // "Стени" is shown, and the row without a group ends at its source.
        QCOMPARE(run.spreadBlocks.first(),
                 QStringLiteral("[5] Шпакловка по стени — от 10,00 до 20,00 €:\n"
                                "   %1 · 10,00 €/м2 · в 2 обекта · Шпакловка по стени · %2 · Стени\n"
                                "   %3 · 20,00 €/м2 · Шпакловка по стени · %4")
                     .arg(ten->id, bench.lib.source(*ten), twenty->id, bench.lib.source(*twenty)));
        QVERIFY(!p.hasEstimate && !p.hasUnitPrice && p.basis.isEmpty());
    }

    void heldBackLimits()
    {
        // Eleven prices: eight variant lines and the count of the rest.
        Bench bench;
        const QList<const Entry *> rows = bench.objects({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
        PriceRun run = bench.run();
        kc::Position p = position();
        QVERIFY(!smetki::priceFromRows(run, p, rows, QString(), QString(), QString(), 1));
        const QStringList lines = run.spreadBlocks.first().split(u'\n');
        // One header, eight variants and one closing line make 10; the closing line counts the
        // other 11 − 8 = 3 prices.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.last(), QStringLiteral("   … и още 3 цени"));

        // A 26th held-back position is counted but adds no block.
        for (int i = 1; i < 26; ++i) {
            kc::Position q = position();
            QVERIFY(!smetki::priceFromRows(run, q, rows, QString(), QString(), QString(), 1));
        }
        QCOMPARE(run.notWritten, 26);
        QCOMPARE(run.spreadBlocks.size(), 25);
    }

    void setLibraryPrice_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("estimate");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<bool>("hasUnitPrice");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("kept");
        // The table carries the sources as int, and the test casts them back to kc::Source.
        const int none = int(kc::Source::None);
        const int library = int(kc::Source::Library);
        const int manual = int(kc::Source::Manual);
        const int analysis = int(kc::Source::Analysis);
        // Both the estimate and the unit price are rounded to cents, 7.335 to 7.34.
        QTest::newRow("no price yet") << none << 7.335 << 7.34 << 7.34 << true << library << QStringList();
        QTest::newRow("estimate replaced") << int(kc::Source::Estimate) << 8.0 << 8.0 << 8.0 << true << library
                                           << QStringList();
        // A manual or analysis price is not overwritten: the estimate becomes 8, the unit price
        // stays 99 with its source, and the position is listed as kept with the kind of price it
        // has.
        QTest::newRow("manual kept") << manual << 8.0 << 8.0 << 99.0 << true << manual
                                     << QStringList{QStringLiteral("5 (ръчно)")};
        QTest::newRow("analysis kept") << analysis << 8.0 << 8.0 << 99.0 << true << analysis
                                       << QStringList{QStringLiteral("5 (анализ)")};
        // 0.004 rounds to 0.00, which counts as no price: both flags stay false, although the
        // source and the basis are still written.
        QTest::newRow("rounds to nothing") << none << 0.004 << 0.0 << 0.0 << false << library << QStringList();
    }
    void setLibraryPrice()
    {
        QFETCH(int, source);
        QFETCH(double, price);
        QFETCH(double, estimate);
        QFETCH(double, unitPrice);
        QFETCH(bool, hasUnitPrice);
        QFETCH(int, after);
        QFETCH(QStringList, kept);
        // An empty library is enough, because setLibraryPrice() is handed a finished price and its
        // text and needs no rows.
        Library lib;
        PriceRun run;
        run.library = &lib;
        kc::Position p = position();
        p.source = kc::Source(source);
        if (p.source != kc::Source::None) {
            // 99 differs from every price in the table, so it shows whether an existing unit price
            // was kept or replaced.
            p.unitPrice = 99;
            p.hasUnitPrice = true;
        }
        smetki::setLibraryPrice(run, p, QStringLiteral("сглобена"), price);
        QCOMPARE(p.estimate, estimate);
        QCOMPARE(p.hasEstimate, estimate > 0);
        QCOMPARE(p.unitPrice, unitPrice);
        QCOMPARE(p.hasUnitPrice, hasUnitPrice);
        QCOMPARE(int(p.source), after);
        QCOMPARE(p.basis, QStringLiteral("По сметки: сглобена"));
        QCOMPARE(run.kept, kept);
        // A position counts as applied even when its own unit price was kept, since its estimate
        // and basis were written.
        QCOMPARE(run.applied, 1);
    }
};

ZMO_TEST(TestLibraryPrice)
#include "tst_libraryprice.moc"
