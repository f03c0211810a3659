/*
 * Checks a priced bill in three respects: its arithmetic in cents, its text form and the lookup of
 * positions by number. The arithmetic tests fill a small kc::Priced through position() and
 * groupRow() and compare what its methods return. The parsing tests give kc::parse() text written
 * by hand, and the round trips send a bill through kc::render() and read it back. TestKc has no
 * fields, so no test depends on another or on their order.
 */
#include "domains/kc/priced.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Sets both flags along with the figures, because a figure whose flag is off counts as not given;
// a test that needs such a gap clears the flag afterwards, as sums() does. The manual source is
// what dropManual() starts from.
kc::Position position(const QString &number, double quantity, double price, const QString &group = {})
{
    kc::Position p;
    p.number = number;
    p.name = QStringLiteral("Работа ") + number;
    p.unit = QStringLiteral("м2");
    p.quantity = quantity;
    p.hasQuantity = true;
    p.unitPrice = price;
    p.hasUnitPrice = true;
    p.source = kc::Source::Manual;
    p.group = group;
    return p;
}

// The number stays empty, and sums() relies on that to show that a search for an empty number does
// not land on a group row. positionIndexFirst() adds a number itself.
kc::Position groupRow(const QString &name)
{
    kc::Position p;
    p.isGroup = true;
    p.name = name;
    return p;
}

// One line of text lets a single comparison cover names, amounts and order together. A total of
// 7.01 for A becomes "A=7,01".
QString totalsText(const QList<kc::GroupTotal> &totals)
{
    QStringList out;
    for (const kc::GroupTotal &t : totals)
        out << t.name + QLatin1Char('=') + kc::num(t.total, 2);
    return out.join(QStringLiteral("; "));
}

} // namespace

// QtTest runs the private slots and pairs a test with the slot of the same name plus _data, so the
// two must be renamed together. The names and types in QFETCH must match those given to addColumn.
// Q_OBJECT in a .cpp file also needs the moc output included after the class.
class TestKc : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void money_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped") << 2970.0 << "2 970,00";
        // The amount rounds to zero cents, and the sign has to go with it, or "-0,00" would be
        // shown.
        QTest::newRow("no negative zero") << -0.001 << "0,00";
        QTest::newRow("millions") << -1250000.5 << "-1 250 000,50";
        // The double nearest to 1.005 lies slightly below it, so rounding the stored value as it
        // is would give 1,00.
        QTest::newRow("half cent") << 1.005 << "1,01";
    }
    void money()
    {
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(kc::money(x), expected);
    }

    void sums()
    {
        kc::Priced bill;
        // The values become 1.01 and 2.01, which add up to 3.02; rounding only the final sum would
        // give 3.01.
        bill.positions << position("1", 1, 1.005) << position("2", 1, 2.005);
        QVERIFY(bill.sum() == 3.02); // each value is rounded to cents first
        kc::Priced many;
        for (int i = 0; i < 1000; ++i)
            many.positions << position(QString::number(i), 1, 0.1);
        // Neither this row nor the position without a quantity may add to the 100.00 of the
        // thousand positions above.
        many.positions << groupRow("Г");
        kc::Position noQuantity = position("x", 0, 5);
        noQuantity.hasQuantity = false;
        many.positions << noQuantity;
        QCOMPARE(noQuantity.value(), 0.0);
        QVERIFY(many.sum() == 100.0); // added as cents: no drift of a double sum
        QCOMPARE(kc::num(many.sum(), 2), QStringLiteral("100,00"));
        many.vatPercent = 20;
        QVERIFY(many.vatSum() == 20.0);
        // The numbers were given out from 0, so number and index agree here. The search is exact:
        // one leading blank is enough to miss, and a miss returns -1.
        QCOMPARE(many.indexOf(QStringLiteral("7")), 7);
        QCOMPARE(many.indexOf(QStringLiteral(" 7")), -1);
        QCOMPARE(many.indexOf(QString()), -1); // never a group row
    }

    void groupTotals_data()
    {
        QTest::addColumn<QList<kc::Position>>("positions");
        QTest::addColumn<QString>("expected");
        // A position adds its rounded value to its own group and to the group above it, so A gets
        // 1.01 + 6.00 = 7.01. Position 3 has no group, and its 4.00 appears in no total.
        QTest::newRow("prefixes in order")
            << QList<kc::Position>{position("1", 1, 1.005, "A › B"), position("2", 2, 3, "A › C"),
                                   position("3", 1, 4)}
            << "A=7,01; A › B=1,01; A › C=6,00";
        // Totals stand in order of first appearance. The group row enters "A › B" as a whole, and
        // A follows only when position 1 brings in its parent. A group without positions is still
        // listed, with zero.
        QTest::newRow("group row with a whole path first")
            << QList<kc::Position>{groupRow("A › B"), position("1", 1, 2, "A › B"), groupRow("Празна")}
            << "A › B=2,00; A=2,00; Празна=0,00";
        // Blank parts between separators vanish, so the path is read as "A › B" and no total gets
        // an empty name.
        QTest::newRow("empty parts dropped") << QList<kc::Position>{position("1", 1, 2, " › A ›  › B")}
                                             << "A=2,00; A › B=2,00";
    }
    void groupTotals()
    {
        QFETCH(QList<kc::Position>, positions);
        QFETCH(QString, expected);
        kc::Priced bill;
        bill.positions = positions;
        QCOMPARE(totalsText(bill.groupTotals()), expected);
    }

    void sources()
    {
        kc::Source s = kc::Source::Manual;
        // Blanks around the name and the case of its letters do not matter.
        QVERIFY(kc::sourceFromName(QStringLiteral(" Анализ "), &s));
        QCOMPARE(s, kc::Source::Analysis);
        // An empty name is valid and stands for no source; an unknown name differs from it by the
        // false return.
        QVERIFY(kc::sourceFromName(QString(), &s));
        QCOMPARE(s, kc::Source::None);
        // This word marks a group row in the text form, so it must not pass for a source.
        QVERIFY(!kc::sourceFromName(QStringLiteral("група"), &s));
        QCOMPARE(s, kc::Source::None);
        QCOMPARE(kc::sourceName(kc::Source::Event), QStringLiteral("събитие"));
        QCOMPARE(kc::sourceName(kc::Source(42)), QString());
    }

    void dropManual_data()
    {
        QTest::addColumn<bool>("hasEstimate");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<kc::Source>("source");
        // Once the manual price is dropped, the basis decides the source: one that begins with "По
        // сметки:" gives Library. The next row has the same words in lower case and gets Estimate,
        // so the comparison respects case.
        QTest::newRow("library") << true << "По сметки: обект X" << kc::Source::Library;
        QTest::newRow("other basis") << true << "по сметки: малки букви" << kc::Source::Estimate;
        QTest::newRow("no estimate") << false << "По сметки: обект X" << kc::Source::None;
    }
    void dropManual()
    {
        QFETCH(bool, hasEstimate);
        QFETCH(QString, basis);
        QFETCH(kc::Source, source);
        kc::Position p = position("1", 2, 99);
        p.estimate = 12.5;
        p.hasEstimate = hasEstimate;
        p.basis = basis;
        p.dropManual();
        QCOMPARE(p.source, source);
        QCOMPARE(p.hasUnitPrice, hasEstimate);
        // The estimate is copied even when hasEstimate is false, so hasUnitPrice and not the
        // figure tells whether there is a price.
        QCOMPARE(p.unitPrice, 12.5);
    }

    void parseMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("seven cells")
            << "## Позиции\n| 1 | Изкоп | м3 | 2 | | 10 | ръчно |" << QStringList{"ред 2: 7 колони вместо 8"};
        // The lower-case word makes a group row, as parseRows() shows. With a capital it is read
        // as a source name, and an unknown one.
        QTest::newRow("Група is a source")
            << "## Позиции\n| 1 | Изкоп | м3 | 2 | | 10 | Група | |" << QStringList{"ред 2: непознат източник „Група“"};
        QTest::newRow("sections and parameters")
            << "увод\n## Разни\nтекст\n## Параметри\nКСС\n: 5\nКрайна сума: 5\nДДС, %: 20: 5\n"
               "## Позиции на обекта\nбележка\n| | Без номер | | | | | | |"
            << QStringList{"ред 1: текст извън раздел", "ред 2: непознат раздел", "ред 3: текст извън раздел",
                           "ред 5: очаква се „Параметър: стойност“", "ред 6: очаква се „Параметър: стойност“",
                           "ред 7: непознат параметър „Крайна сума“", "ред 8: непознат параметър „ДДС, %: 20“",
                           "ред 11: позиция без №"};
        // A hand-edited file: figures beyond their bounds are named by line
        // and not taken (1e308 once made the totals "inf").
        QTest::newRow("figures out of bounds")
            << "## Параметри\nДДС, %: 150\nКрайна сума, € без ДДС: 1e300\nПечалба, %: 1e5\n## Позиции\n"
               "| 1 | Изкоп | м3 | 1e10 | 2e12 | 1e308 | ръчно | |"
            << QStringList{"ред 2: „ДДС, %“ = 150 е извън границите (от 0 до 100)",
                           "ред 3: „Крайна сума, € без ДДС“ = 1e+300 е извън границите (от 0 до 1 000 000 000 000 000)",
                           "ред 4: „Печалба, %“ = 100000 е извън границите (от 0 до 1 000)",
                           "ред 6: „Количество“ на позиция „1“ = 1e+10 е извън границите (от -1 000 000 000 до 1 000 000 000)",
                           "ред 6: „Оценка“ на позиция „1“ = 2e+12 е извън границите (от -1 000 000 000 000 до 1 000 000 000 000)",
                           "ред 6: „Единична цена“ на позиция „1“ = 1e+308 е извън границите (от -1 000 000 000 000 до 1 000 000 000 000)"};
    }
    void parseMessages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, errors);
        QCOMPARE(kc::parse(text).errors, errors);
    }

    void parseRows()
    {
        // The title and the comment line before the first section pass without a message, unlike
        // the plain text in parseMessages(). The last row has nine cells; the extra one is
        // ignored, whereas a missing one is an error.
        const kc::Priced bill = kc::parse(QStringLiteral(
            "# Остойностена КСС\n<!-- бележка\n## Параметри\nКрайна сума, € без ДДС: много\nДДС, %:\n"
            "Часова ставка, €/ч.ч.: х\nИнженерингова сметка: Да\n## Позиции\n"
            "| № | Наименование | м-ка | к-во | Оценка | Ед. цена | Източник | Основание |\n|---|---|---|---|---|---|---|---|\n"
            "| 1 | Преди групите | м | | 3,5 | | Оценка | a \\| b \\x |\n| 9 | Група 1 |  |  |  |  | група |  |\n"
            "| 1.1 | Изкоп | м3 | 1 200,5 | | 10 | ГРУПА | | излишна |\n"));
        QCOMPARE(bill.errors, QStringList{"ред 13: непознат източник „ГРУПА“"});
        // Words or a blank in place of a figure leave the default without a message: 0 for the
        // total, 20 for the VAT. An unreadable rate does not switch the indicators on, and "Да"
        // with a capital does not set engineering.
        QCOMPARE(bill.targetTotal, 0.0);
        QCOMPARE(bill.vatPercent, 20.0);
        QVERIFY(!bill.hasIndicators);
        QVERIFY(!bill.engineering);
        QCOMPARE(bill.positions.size(), 3);
        const kc::Position &first = bill.positions.at(0);
        QVERIFY(!first.hasQuantity && first.hasEstimate && !first.hasUnitPrice);
        QCOMPARE(first.source, kc::Source::Estimate);
        // An escaped bar loses its backslash, while a backslash before another letter is kept as
        // text.
        QCOMPARE(first.basis, QStringLiteral("a | b \\x"));
        QCOMPARE(first.group, QString());
        QVERIFY(bill.positions.at(1).isGroup);
        QCOMPARE(bill.positions.at(1).number, QStringLiteral("9"));
        const kc::Position &dug = bill.positions.at(2);
        // The group comes from the nearest group row above; the first position stands before any
        // such row and has none.
        QCOMPARE(dug.group, QStringLiteral("Група 1"));
        QCOMPARE(dug.quantity, 1200.5);
        // An unknown source costs the row only its source. The quantity "1 200,5" is still read as
        // 1200.5, and times 10 it gives 12005.
        QCOMPARE(dug.source, kc::Source::None);
        QCOMPARE(dug.value(), 12005.0);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QString>("kssLine");
        QTest::newRow("no sheet") << QStringList{} << "КСС: КСС обект.xlsx\n";
        QTest::newRow("one sheet") << QStringList{"КСС"} << "КСС: КСС обект.xlsx (лист „КСС“)\n";
        // Parentheses inside a sheet name must not be taken for the end of the sheet list.
        QTest::newRow("two sheets") << QStringList{"Част 1", "Част (2)"}
                                    << "КСС: КСС обект.xlsx (листове „Част 1“, „Част (2)“)\n";
    }
    void roundTrip()
    {
        QFETCH(QStringList, sheets);
        QFETCH(QString, kssLine);
        kc::Priced bill;
        bill.kssFile = QStringLiteral("КСС обект.xlsx");
        bill.kssSheets = sheets;
        bill.targetTotal = 125000.5;
        bill.vatPercent = 9;
        bill.hasIndicators = true;
        bill.hourlyRate = 0;
        bill.profitPercent = 12.5;
        bill.engineering = true;
        kc::Position p = position("1.1", 0.125, 20.004, "Земни › Изкопи");
        // A raw bar or line break would split the table row. The bar is escaped and comes back,
        // but the break becomes a blank for good.
        p.name = QStringLiteral("Изкоп | ръчен\nв тесни места");
        p.estimate = 19.5;
        p.hasEstimate = true;
        p.basis = QStringLiteral("По сметки: обект Х");
        p.source = kc::Source::Library;
        // The group row has to come first, since the position's own line carries no group and the
        // parser takes it from above.
        bill.positions << groupRow("Земни › Изкопи") << p;
        const QString text = kc::render(bill);
        QVERIFY(text.startsWith(QStringLiteral("# Остойностена КСС\n\n## Параметри\n") + kssLine));
        QVERIFY(text.contains(QStringLiteral("| 1.1 | Изкоп \\| ръчен в тесни места | м2 | 0,125 | 19,50 | 20,00 | "
                                             "сметка | По сметки: обект Х |\n")));
        const kc::Priced back = kc::parse(text);
        QVERIFY2(back.errors.isEmpty(), qPrintable(back.errors.join('\n')));
        QCOMPARE(back.kssFile, bill.kssFile);
        QCOMPARE(back.kssSheets, sheets);
        QCOMPARE(back.targetTotal, 125000.5);
        QCOMPARE(back.vatPercent, 9.0);
        QVERIFY(back.hasIndicators);
        QCOMPARE(back.profitPercent, 12.5);
        QVERIFY(back.engineering);
        QCOMPARE(back.positions.size(), 2);
        QVERIFY(back.positions.at(0).isGroup);
        const kc::Position &r = back.positions.at(1);
        QCOMPARE(r.name, QStringLiteral("Изкоп | ръчен в тесни места"));
        // Prices are written with two decimals, so 20.004 returns as 20.00, while the quantity
        // keeps its three.
        QCOMPARE(r.unitPrice, 20.0);
        QCOMPARE(r.quantity, 0.125);
        QCOMPARE(r.group, QStringLiteral("Земни › Изкопи"));
        QCOMPARE(r.source, kc::Source::Library);
    }

    // The index's first position of a number is Priced::indexOf's, also when
    // sheets repeat the number and a group row carries it.
    void positionIndexFirst()
    {
        kc::Priced bill;
        bill.kssSheets = {QStringLiteral("Сгради"), QStringLiteral("Пътища")};
        kc::Position numberedGroup = groupRow(QStringLiteral("Сгради"));
        numberedGroup.number = QStringLiteral("1");
        bill.positions << numberedGroup << position("1", 1, 10, QStringLiteral("Сгради"))
                       << position("2", 1, 20, QStringLiteral("Сгради")) << groupRow(QStringLiteral("Пътища"))
                       << position("1", 2, 30, QStringLiteral("Пътища")) << position("3", 1, 40, QStringLiteral("Пътища"));
        const kc::PositionIndex index(bill);
        // A number with a blank, an unknown one and an empty one are included so that misses agree
        // as well as hits.
        for (const QString &number : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral(" 1"), QStringLiteral("4"), QString()})
            QCOMPARE(index.first(number), bill.indexOf(number));
        // The loop would also pass if both searches shared a wrong answer, so the index itself is
        // stated: row 0 is the numbered group row and row 4 repeats the number on the second
        // sheet.
        QCOMPARE(index.first(QStringLiteral("1")), 1);
    }

    void defaultBillRendersEmptyIndicators()
    {
        kc::Priced bill;
        bill.labourPercent = 40; // not written without the indicators
        const QString text = kc::render(bill);
        // The labels are written with nothing after them, and reading such blanks must leave
        // hasIndicators false. The 40 set above is therefore lost on the way.
        QVERIFY(text.contains(QStringLiteral("\nДДС, %: 20\nЧасова ставка, €/ч.ч.: \nДР върху труда, %: \n")));
        QVERIFY(!text.contains(QStringLiteral("Инженерингова")));
        const kc::Priced back = kc::parse(text);
        QVERIFY(back.errors.isEmpty());
        QVERIFY(!back.hasIndicators);
        QCOMPARE(back.labourPercent, 0.0);
        QVERIFY(back.positions.isEmpty());
    }

    void parameterValueStaysOnItsLine()
    {
        kc::Priced bill;
        // Written as it stands, the break would cut the name off at "КСС", and the rest would open
        // a section when read back.
        bill.kssFile = QStringLiteral("КСС\n## Позиции");
        const kc::Priced back = kc::parse(kc::render(bill));
        QVERIFY(back.errors.isEmpty());
        QCOMPARE(back.kssFile, QStringLiteral("КСС ## Позиции"));
    }
};

ZMO_TEST(TestKc)
#include "tst_kc.moc"
