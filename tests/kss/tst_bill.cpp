/*
 * Checks how a priced bill of quantities is read from rows of cell texts into positions with ids,
 * keys, groups and numbers. Most table tests feed literal rows through kssOf, which lets the
 * parser find the columns itself, while others pass an explicit column mapping or whole sheets of
 * a workbook. The helpers beneath are tested on their own as well: column letters, heading words,
 * number cells, Roman part numbers, sheet choices, previews and the mapping's JSON form. The tests
 * share no state, so they may run alone or in any order. Two index bases meet here: heading rows
 * in a mapping count from 1, as in the sheet, while parsed rows and columns count from 0.
 */
#include "domains/kss/bill.h"
#include "domains/kss/numbers.h"
#include "formats/docreader.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Rows = QList<QStringList>;

namespace {
// Text that does not parse, or whose top level is no object, yields an empty object. A typo in a
// literal therefore shows up as missing keys, not as a parse error.
QJsonObject kssJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Keeps the order of the positions, so one comparison with the result checks the ids, their count
// and their order.
QStringList kssIds(const tp::Kss &kss)
{
    QStringList ids;
    for (const tp::KssPosition &p : kss.positions)
        ids << p.id;
    return ids;
}

// A small bill: title rows, a heading row, the column numbers, a group, positions, a total.
Rows kssSampleRows()
{
    // The rows differ in length on purpose: the last position has five cells, so its value cell is
    // absent and not just empty. Counted from 0, the headings are row 2 and the positions rows 5,
    // 6 and 8; several tests rely on these indexes.
    return {
        {"КСС за ремонт"},
        {},
        {"№", "Наименование на СМР", "Мярка", "Количество", "Ед. цена", "Стойност"},
        {"1", "2", "3", "4", "5", "6"},
        {"", "Земни работи"},
        {"1", "Изкоп", "м3", "12,5", "10", "125"},
        {"2", "Насип", "м3", "", "0", ""},
        {"", "Общо за раздел"},
        {"3", "Кофраж", "м2", "1 250,50", "3.5"},
    };
}

// The null mapping makes the parser find the heading row and the columns itself; offset 0 means
// that the first stored row is sheet row 1.
tp::Kss kssOf(const Rows &rows)
{
    return tp::parseKssTable(rows, nullptr, 0);
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the column names and types in QFETCH must match
// those in addColumn.
class TestTpKss : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a JSON reply and the exact message expected for it; an empty message means
    // that the reply is accepted. The messages quote the column in upper case, so "a1" is reported
    // as „A1“.
    void readColumns_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("same column twice")
            << QByteArray(R"({"header_row":3,"name":"C","qty":"c"})") << "колона C е и name, и qty";
        QTest::newRow("three letters")
            << QByteArray(R"({"header_row":3,"name":"AAA"})") << "name: „AAA“ не е буква на колона (A, B, … AA)";
        QTest::newRow("letter and digit")
            << QByteArray(R"({"header_row":3,"number":"a1","name":"B"})") << "number: „A1“ не е буква на колона (A, B, … AA)";
        // "ä" is a letter to Unicode, but only A to Z can name a column, so a plain is-letter test
        // would wrongly let this through.
        QTest::newRow("not latin")
            << QByteArray(R"({"header_row":3,"name":"äb"})") << "name: „ÄB“ не е буква на колона (A, B, … AA)";
        QTest::newRow("no header row") << QByteArray(R"({"name":"B"})") << "трябват поне header_row и name";
        // A row number in quotes is not converted; it gives the same message as a missing one.
        QTest::newRow("header row as text")
            << QByteArray(R"({"header_row":"5","name":"B"})") << "трябват поне header_row и name";
        QTest::newRow("no name") << QByteArray(R"({"header_row":2,"qty":"D"})") << "трябват поне header_row и name";
        // Covers three lenient cases at once: blanks around a letter, lower case letters, and an
        // optional column of the wrong JSON type, which is ignored instead of refused.
        QTest::newRow("good") << QByteArray(R"({"header_row":2,"number":" a ","name":"ab","qty":3})") << "";
    }
    void readColumns()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        tp::KssColumns cols;
        QString err;
        // The return value and the message must agree: success leaves the message empty, failure
        // fills it.
        QCOMPARE(tp::readColumns(kssJson(json.constData()), &cols, &err), error.isEmpty());
        QCOMPARE(err, error);
        if (error.isEmpty()) {
            QCOMPARE(cols.headerRow, 2);
            QCOMPARE(cols.number, 0);
            // "ab" is column AB: A to Z take 0 to 25 and AA is 26, so AB is 27. The heading row
            // above stays 2, counted from 1 as in the JSON.
            QCOMPARE(cols.name, 27);
            QCOMPARE(cols.qty, -1); // a number given as a JSON number counts as absent
        }
    }

    void columnsJsonRoundTrip()
    {
        QHash<QString, tp::KssColumns> cols;
        // The heading row stands first, then the columns counted from 0. A 0 there is column A,
        // while -1 marks a column the sheet lacks; both must survive the round trip unchanged.
        cols.insert(QStringLiteral("КСС"), {5, 0, 1, 2, 3, 4, 5, 6});
        cols.insert(QStringLiteral("Лист 2"), {2, -1, -1, 1, 2, 3, -1, -1});
        const QJsonObject json = tp::columnsToJson(cols);
        QCOMPARE(json.value(QStringLiteral("КСС")).toArray(), QJsonArray({5, 0, 1, 2, 3, 4, 5, 6}));
        QCOMPARE(tp::columnsFromJson(json), cols);

        // Entries without a heading row or a name column act as no mapping.
        QJsonObject damaged = json;
        // The heading row is 0 here, which is no row because rows count from 1.
        damaged.insert(QStringLiteral("без ред"), QJsonArray{0, 0, 1, 2});
        // This array ends before the place of the name column, so reading it must cope with short
        // arrays.
        damaged.insert(QStringLiteral("без име"), QJsonArray{3, 0});
        damaged.insert(QStringLiteral("не е масив"), QStringLiteral("x"));
        // Damaged entries are dropped one by one: the two good sheets keep their mappings.
        QCOMPARE(tp::columnsFromJson(damaged), cols);
        QVERIFY(tp::columnsFromJson(QJsonObject()).isEmpty());
    }

    void columnsSchemaShape()
    {
        const QJsonObject s = tp::columnsSchema();
        // A fixed count makes the test fail when a property is added or dropped, a reminder to
        // keep the schema in step with the code that reads the reply.
        QCOMPARE(s.keys().size(), 9);
        QCOMPARE(s.value(QStringLiteral("header_row")).toObject().value(QStringLiteral("minimum")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("value")).toObject().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Стойност (количество × цена)"));
        QCOMPARE(s.value(QStringLiteral("sheet")).toObject(),
                 QJsonObject({{QStringLiteral("type"), QStringLiteral("string")}}));
    }

    // The last column is the text written back from the parsed choice. It may differ from the
    // input, since blanks, empty parts and the typed ">" are brought to one form.
    void choice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("two sheets") << "КСС.xlsx › Лист1; Лист2" << "КСС.xlsx"
                                    << QStringList{"Лист1", "Лист2"} << "КСС.xlsx › Лист1; Лист2";
        QTest::newRow("angle bracket and empty parts") << " КСС.xlsx > Част 1;;Част 2 ;  " << "КСС.xlsx"
                                                       << QStringList{"Част 1", "Част 2"}
                                                       << "КСС.xlsx › Част 1; Част 2";
        QTest::newRow("file alone") << "КСС.xlsx" << "КСС.xlsx" << QStringList{} << "КСС.xlsx";
        QTest::newRow("separator without sheets") << "КСС.xlsx ›" << "КСС.xlsx" << QStringList{} << "КСС.xlsx";
        // Only the first separator divides the file from the sheets, so a sheet name may itself
        // contain ">" and is written back with it unchanged.
        QTest::newRow("later separators belong to sheets")
            << "a.csv › x > y" << "a.csv" << QStringList{"x > y"} << "a.csv › x > y";
        QTest::newRow("empty") << "  " << "" << QStringList{} << "";
    }
    void choice()
    {
        QFETCH(QString, text);
        QFETCH(QString, file);
        QFETCH(QStringList, sheets);
        QFETCH(QString, formatted);
        // Parsing and formatting are checked on the same value, so each row also shows what a
        // choice looks like after being read and saved again.
        const tp::KssChoice c = tp::parseKssChoice(text);
        QCOMPARE(c.file, file);
        QCOMPARE(c.sheets, sheets);
        QCOMPARE(tp::formatKssChoice(c), formatted);
    }

    // The rows fix how a point or comma is understood. When both occur, the last one is the
    // decimal sign: "1.250.000,75" is 1250000.75 and "1,250.5" is 1250.5.
    void cellNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "12,5" << true << 12.5;
        QTest::newRow("groups with spaces") << " 1 250,50 " << true << 1250.5;
        QTest::newRow("no-break and thin spaces") << "1\u00a0250\u2009000" << true << 1250000.0;
        QTest::newRow("points as groups") << "1.250.000,75" << true << 1250000.75;
        QTest::newRow("commas as groups") << "1,250.5" << true << 1250.5;
        QTest::newRow("apostrophes") << "1'250" << true << 1250.0;
        // A single point could also group thousands; it is read as a decimal sign, so the result
        // is 1.25 and not 1250.
        QTest::newRow("lone point is decimal") << "1.250" << true << 1.25;
        QTest::newRow("text") << "м3" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Qt's own conversion accepts "inf" as a number, so cellNumber must refuse it separately,
        // or an infinite quantity could enter the sums.
        QTest::newRow("infinity is no number") << "inf" << false << 0.0;
    }
    void cellNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // Starts as the opposite of the expected flag, so the test also fails if cellNumber does
        // not write it.
        bool good = !ok;
        QCOMPARE(tp::cellNumber(text, &good), value);
        QCOMPARE(good, ok);
    }

    void letters()
    {
        // The values sit on both sides of each change in length. There are 26 one-letter and 676
        // two-letter names, 702 together, so index 701 is ZZ and 702 the first with three letters.
        QCOMPARE(tp::columnLetters(0), QStringLiteral("A"));
        QCOMPARE(tp::columnLetters(25), QStringLiteral("Z"));
        QCOMPARE(tp::columnLetters(26), QStringLiteral("AA"));
        QCOMPARE(tp::columnLetters(701), QStringLiteral("ZZ"));
        QCOMPARE(tp::columnLetters(702), QStringLiteral("AAA"));
    }

    // The role is a number from 0 to 6 for number, code, name, unit, quantity, unit price and
    // value; -1 means that the heading names no known column.
    void headerRoles_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("role");
        QTest::newRow("№") << "№" << 0;
        QTest::newRow("№ по ред") << "№ по ред" << 0;
        QTest::newRow("шифър with colon") << "Шифър:" << 1;
        QTest::newRow("код по НКПД is no code") << "Код по НКПД" << -1;
        QTest::newRow("позиция is a name") << "Позиция" << 2;
        QTest::newRow("наименование") << "Наименование на позицията" << 2;
        QTest::newRow("ед. is a unit") << "ед." << 3;
        // U+2011 looks like a hyphen but is another character, so it has to be matched like the
        // plain one for the unit column to be found.
        QTest::newRow("м‑ка with a no-break hyphen") << "м\u2011ка" << 3;
        QTest::newRow("к-во") << "К-во" << 4;
        // The cell begins with "Ед.", which alone means the unit, so the price has to be
        // recognised before the shorter unit word can claim it.
        QTest::newRow("ед. цена is a price") << "Ед. цена" << 5;
        QTest::newRow("обща цена is a value") << "Обща цена" << 6;
        QTest::newRow("цена обща is a value") << "цена обща" << -1;
        QTest::newRow("nothing") << "Забележка" << -1;
    }
    void headerRoles()
    {
        QFETCH(QString, cell);
        QFETCH(int, role);
        QCOMPARE(tp::headerRole(cell), role);
    }

    // Digits and Roman numerals in either case are accepted, and 0 stands for no number.
    void partNumbers()
    {
        QCOMPARE(tp::kssPartNumber(QStringLiteral("2")), 2);
        QCOMPARE(tp::kssPartNumber(QStringLiteral("IV")), 4);
        QCOMPARE(tp::kssPartNumber(QStringLiteral("xix")), 19);
        // The numerals are read loosely: equal ones add up, so IIII is 4, and a smaller one before
        // a larger is subtracted, so IC is 100 - 1 = 99.
        QCOMPARE(tp::kssPartNumber(QStringLiteral("IIII")), 4);
        QCOMPARE(tp::kssPartNumber(QStringLiteral("IC")), 99);
        QCOMPARE(tp::kssPartNumber(QStringLiteral("IVa")), 0);
        QCOMPARE(tp::kssPartNumber(QString()), 0);
    }

    void tableByHeadingWords()
    {
        const tp::Kss kss = kssOf(kssSampleRows());
        QCOMPARE(kss.headerRow, 2);
        QCOMPARE(QList<int>({kss.numberCol, kss.nameCol, kss.unitCol, kss.qtyCol, kss.priceCol, kss.valueCol}),
                 QList<int>({0, 1, 2, 3, 4, 5}));
        // The row "1 2 3 4 5 6" under the headings has a number, a name and a unit as well, but
        // must not be counted as a position.
        QCOMPARE(kss.positions.size(), 3);
        const tp::KssPosition &a = kss.positions.at(0);
        QCOMPARE(a.name, QStringLiteral("Изкоп"));
        QVERIFY(a.hasQty && a.hasPrice);
        QCOMPARE(a.qty, 12.5);
        QCOMPARE(a.group, QStringLiteral("Земни работи"));
        // An index into the rows passed in, counted from 0, not a position's ordinal.
        QCOMPARE(a.row, 5);
        const tp::KssPosition &b = kss.positions.at(1);
        QVERIFY(!b.hasQty && !b.hasPrice); // empty quantity, price 0
        QCOMPARE(kss.positions.at(2).qty, 1250.5);
        QCOMPARE(kss.positions.at(2).group, QStringLiteral("Земни работи")); // a total ends no group
        QCOMPARE(kssIds(kss), QStringList({"1", "2", "3"}));
        QCOMPARE(kss.groups, QStringList{QStringLiteral("Земни работи")});
        // Group rows hold both the heading and the total, while the list of groups above holds
        // just the heading.
        QCOMPARE(kss.groupRows.size(), 2);
        QCOMPARE(kss.groupRows.at(1).kind, QStringLiteral("total"));
        QCOMPARE(kss.groupRows.at(1).title, QStringLiteral("Общо за раздел"));
    }

    void tableWithoutHeadingsHasNoPositions()
    {
        Rows rows;
        // Forty filler rows put the headings at index 40, just outside the rows searched. Removing
        // five moves them to index 35, where they are found.
        for (int i = 0; i < 40; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("текст")};
        rows << QStringList{"№", "Наименование", "Мярка"} << QStringList{"1", "Изкоп", "м3"};
        QVERIFY(kssOf(rows).positions.isEmpty()); // the heading stands below row 40
        rows.remove(0, 5);
        QCOMPARE(kssOf(rows).positions.size(), 1);
    }

    void nameColumnFoundFromLongTexts()
    {
        // The first two headings are blank, so only the unit and quantity columns can be known by
        // their words. The number and name columns have to be recognised from the cells below.
        Rows rows = {{"", "", "м-ка", "к-во"}};
        const QString longName = QStringLiteral("Доставка и полагане на топлоизолация от EPS с дебелина 10 см");
        for (int i = 1; i <= 6; ++i)
            rows << QStringList{QString::number(i), longName, "м2", "10"};
        const tp::Kss kss = kssOf(rows);
        QCOMPARE(kss.nameCol, 1);
        QCOMPARE(kss.numberCol, 0);
        QCOMPARE(kss.positions.size(), 6);
        // Too little text below: no name column, no table.
        QVERIFY(kssOf(rows.mid(0, 3)).positions.isEmpty());
    }

    void mappingAndRowOffset()
    {
        // The headings "a" to "d" match no known word, so the columns can come from the mapping
        // alone.
        const Rows rows = {{"Заглавие"}, {}, {"a", "b", "c", "d"}, {"1", "Изкоп", "м3", "2"}};
        tp::KssColumns m;
        m.headerRow = 3;
        m.number = 0;
        m.name = 1;
        m.unit = 2;
        m.qty = 3;
        tp::Kss kss = tp::parseKssTable(rows, &m, 0);
        // Row 3 of the mapping counts from 1 and becomes index 2 in the result.
        QCOMPARE(kss.headerRow, 2);
        QCOMPARE(kss.positions.size(), 1);
        QCOMPARE(kss.positions.at(0).qty, 2.0);
        // The same mapping on a sheet whose stored rows start at sheet row 6.
        QVERIFY(tp::parseKssTable(rows, &m, 5).positions.isEmpty());
        // Without a unit column, a row with a quantity is a position.
        m.unit = -1;
        // With offset 2 the first stored row is sheet row 3, which is the mapped heading row. The
        // row below it has neither number nor unit, and its quantity alone makes it a position.
        kss = tp::parseKssTable({{"h"}, {"", "Без мярка", "", "4"}}, &m, 2);
        QCOMPARE(kss.positions.size(), 1);
    }

    void numbering_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<int>>("ns");
        QTest::newRow("unique numbers kept") << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3"}
                                             << QList<int>{1, 2, 3};
        // A repeated number gets a letter, and a number cell that is not a number gets „б.н.“ with
        // the position's place in the bill, here 4. Its n is 0, because the other positions do
        // carry numbers.
        QTest::newRow("repeats get letters") << QStringList{"1", "2", "2", "x"}
                                             << QStringList{"1", "2", "2а", "б.н.4"} << QList<int>{1, 2, 2, 0};
        // When no position has a number, n falls back to the ordinals 1, 2, 3 instead of 0.
        QTest::newRow("no numbers") << QStringList{"", "", ""} << QStringList{"б.н.1", "б.н.2", "б.н.3"}
                                    << QList<int>{1, 2, 3};
    }
    void numbering()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, ids);
        QFETCH(QList<int>, ns);
        Rows rows = {{"№", "Наименование", "Мярка", "Количество"}};
        for (const QString &n : numbers)
            rows << QStringList{n, QStringLiteral("Работа ") + n, "бр", "1"};
        const tp::Kss kss = kssOf(rows);
        QCOMPARE(kssIds(kss), ids);
        QList<int> got;
        for (const tp::KssPosition &p : kss.positions)
            got << p.n;
        QCOMPARE(got, ns);
    }

    // Sections written as Bulgarian bills write them, each numbered from 1.
    void keysOfRestartedNumbering_data()
    {
        // A key is the number as written, or with a letter for a repeat, as long as numbering does
        // not restart. Once a number recurs in another section, the positions are prefixed with
        // their section's number.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("keys");
        const QStringList head{"№", "Наименование", "Мярка", "Количество"};
        QTest::newRow("roman numbers in the title") << Rows{
            head, {"", "I. Земни работи"}, {"1", "Изкоп", "м3", "10"}, {"2", "Обратен насип", "м3", "4"},
            {"", "II. Бетонни работи"}, {"1", "Кофраж", "м2", "8"}, {"2", "Бетон C25/30", "м3", "3"}}
            << QStringList{"I.1", "I.2", "II.1", "II.2"};
        // The point after "2." is not part of the section number, otherwise the key would become
        // "2..1".
        QTest::newRow("section number in its own cell") << Rows{
            head, {"1", "Земни работи"}, {"1", "Изкоп", "м3", "10"}, {"2", "Насип", "м3", "4"},
            {"2.", "Бетонни работи"}, {"1", "Кофраж", "м2", "8"}}
            << QStringList{"1.1", "1.2", "2.1"};
        // A heading without a number takes its place among all sections, in Roman form. The last
        // one is therefore III, although the section before it calls itself 3 and only one other
        // is unnumbered.
        QTest::newRow("headings without numbers take their ordinals") << Rows{
            head, {"", "Земни работи"}, {"1", "Изкоп", "м3", "10"}, {"", "Раздел 3 – Покрив"},
            {"1", "Обшивка", "м2", "8"}, {"", "Довършителни"}, {"1", "Боя", "м2", "8"}}
            << QStringList{"I.1", "3.1", "III.1"};
        QTest::newRow("a repeat inside a section keeps a letter") << Rows{
            head, {"", "I. Земни"}, {"1", "Изкоп", "м3", "10"}, {"1", "Изкоп ръчно", "м3", "1"},
            {"", "II. Бетон"}, {"1", "Кофраж", "м2", "8"}}
            << QStringList{"I.1", "I.1а", "II.1"};
        // Repeats only inside one section: no restart, the letters as before.
        QTest::newRow("no restart keeps the letters") << Rows{
            head, {"", "I. Земни"}, {"1", "Изкоп", "м3", "10"}, {"2", "Насип", "м3", "1"},
            {"2", "Насип ръчно", "м3", "1"}}
            << QStringList{"1", "2", "2а"};
        QTest::newRow("unique numbers stay as written") << Rows{
            head, {"", "I. Земни"}, {"01", "Изкоп", "м3", "10"}, {"", "II. Бетон"}, {"2", "Кофраж", "м2", "8"}}
            << QStringList{"01", "2"};
    }
    void keysOfRestartedNumbering()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, keys);
        const tp::Kss kss = kssOf(rows);
        QStringList got;
        for (const tp::KssPosition &p : kss.positions)
            got << p.key;
        QCOMPARE(got, keys);
    }

    // A tool's reference: the key, a number that one position carries, and
    // a number of several positions refused with their keys.
    void positionOfReference()
    {
        // The indexes expected below follow from these rows: I.1 to I.3 are positions 0 to 2, II.1
        // and II.2 are 3 and 4.
        const tp::Kss kss = kssOf({{"№", "Наименование", "Мярка", "Количество"},
                                   {"", "I. Земни работи"}, {"1", "Изкоп", "м3", "10"},
                                   {"2", "Обратен насип", "м3", "4"}, {"3", "Извозване", "м3", "6"},
                                   {"", "II. Бетонни работи"}, {"1", "Кофраж", "м2", "8"},
                                   {"2", "Бетон C25/30", "м3", "3"}});
        QString error;
        QCOMPARE(kss.positionOf(QStringLiteral("II.2"), &error), 4);
        QCOMPARE(kss.positionOf(QStringLiteral("[I.2]"), &error), 1);
        // Number 3 occurs only in section I, so it is enough without its section.
        QCOMPARE(kss.positionOf(QStringLiteral("3"), &error), 2);
        QVERIFY(error.isEmpty());
        QCOMPARE(kss.positionOf(QStringLiteral("2"), &error), -1);
        QCOMPARE(error, QStringLiteral("„2“ е номер на няколко позиции на КСС — посочете позицията с "
                                       "ключа ѝ: I.2, II.2."));
        error.clear();
        // An unknown number also gives -1 but leaves the message empty, which lets a caller tell
        // "not found" from "several match".
        QCOMPARE(kss.positionOf(QStringLiteral("9"), &error), -1);
        QVERIFY(error.isEmpty());
        QCOMPARE(kss.select(QStringLiteral("ii.1")), QList<int>{3});

        QCOMPARE(tp::kssRepeatedNumbersNote(kss),
                 QStringLiteral("Номерата в КСС се повтарят в разделите I, II — позициите се назовават "
                                "с ключовете от колоната „№ по КСС“ (напр. II.2), не с номера."));
        QVERIFY(tp::kssRepeatedNumbersNote(kssOf(kssSampleRows())).isEmpty());

        // The schedule's references to the bill carry the key whole.
        QCOMPARE(tp::kssIdFromBasis(QStringLiteral("КСС поз. II.2")), QStringLiteral("II.2"));
        QCOMPARE(tp::kssIdFromBasis(QStringLiteral("поз. III.10")), QStringLiteral("III.10"));
        QCOMPARE(tp::kssIdFromBasis(QStringLiteral("КСС поз. 12")), QStringLiteral("12"));
    }

    void partsOfTheBill()
    {
        const Rows rows = {
            {"№", "Наименование", "Мярка", "Количество"},
            {"КСС № 2", "Сграда А"},
            {"1", "Разчистване", "м2", "5"},
            {"2", "Трасиране", "бр", "1"},
            {"", "Земни работи"},
            {"3", "Изкоп", "м3", "10"},
            {"", "ксс iii"},
            {"1", "Кофраж", "м2", "4"},
            {"КС 3", "Не е заглавие", "бр", "1"},
        };
        const tp::Kss kss = kssOf(rows);
        // The part number leads each id. Positions directly under the part count on, 2.1 and 2.2;
        // those in a group add the group's ordinal, so „Изкоп“ is 2.1.1 despite its own number 3.
        // „КС 3“ opens no part, since its row has a unit and a quantity, and becomes 3.2.
        QCOMPARE(kssIds(kss), QStringList({"2.1", "2.2", "2.1.1", "3.1", "3.2"}));
        QCOMPARE(kss.positions.at(4).n, 5); // numbers repeat: ordinals
        // A group's name is the path from its part, joined by „›“. The Roman number keeps its form
        // in the title, in upper case, while the ids use 3.
        QCOMPARE(kss.groups, QStringList({"КСС № 2 – Сграда А", "КСС № 2 – Сграда А › Земни работи",
                                          "КСС № III"}));
        QCOMPARE(kss.positions.at(2).group, QStringLiteral("КСС № 2 – Сграда А › Земни работи"));
    }

    void bookTakesSheetsWithPositions()
    {
        DocSheet kssSheet;
        kssSheet.name = QStringLiteral("КСС");
        kssSheet.rows = {{"№", "Наименование", "Мярка", "Количество"}};
        // The first 11 of the 30 rows have no quantity, which is the count the report's note gives
        // further down.
        for (int i = 1; i <= 30; ++i)
            kssSheet.rows << QStringList{QString::number(i), QStringLiteral("Работа"), "бр",
                                         i <= 11 ? QString() : QStringLiteral("2")};
        DocSheet recap;
        recap.name = QStringLiteral("Рекапитулация");
        recap.rows = {{"Общо", "100"}};
        DocSheet pointsSheet;
        pointsSheet.name = QStringLiteral("Спецификация");
        pointsSheet.rows = {{"№", "Наименование", "Мярка", "Количество"}, {"1", "Болт", "бр", "4"}, {"2", "Шайба", "бр", "4"}};
        const QList<DocSheet> book = {kssSheet, recap, pointsSheet};

        // The fourth argument is the fewest positions a sheet needs to be taken. With 3, the sheet
        // holding two is left out, yet it still appears in the reports with its count.
        tp::Kss kss = tp::kssFromBook(book, QStringLiteral("КСС.xlsx"), {}, 3, {});
        QCOMPARE(kss.file, QStringLiteral("КСС.xlsx"));
        QVERIFY(!kss.chosen);
        QCOMPARE(kss.sheets, QStringList{QStringLiteral("КСС")});
        QCOMPARE(kss.positions.size(), 30);
        QCOMPARE(kss.positions.at(0).sheet, QStringLiteral("КСС"));
        QCOMPARE(kss.sheetReports.size(), 3);
        QCOMPARE(kss.sheetReports.at(0).positions, 30);
        QCOMPARE(kss.sheetReports.at(0).note, QStringLiteral("11 от 30 позиции са без количество"));
        QCOMPARE(kss.sheetReports.at(1).positions, 0);
        QCOMPARE(kss.sheetReports.at(2).positions, 2);

        // Sheet names are matched without regard to case or surrounding blanks.
        kss = tp::kssFromBook(book, QStringLiteral("КСС.xlsx"), {QStringLiteral("  ксс ")}, 1, {});
        QVERIFY(kss.chosen);
        QCOMPARE(kss.positions.size(), 30);
        // A chosen sheet that does not exist gives an empty bill; it does not fall back to the
        // other sheets.
        QVERIFY(tp::kssFromBook(book, QStringLiteral("КСС.xlsx"), {QStringLiteral("Лист 9")}, 1, {})
                    .positions.isEmpty());

        // Two sheets numbered from 1 each: references get the sheet's place.
        kss = tp::kssFromBook(book, QStringLiteral("КСС.xlsx"), {}, 1, {});
        QCOMPARE(kss.sheets, QStringList({"КСС", "Спецификация"}));
        QCOMPARE(kss.positions.size(), 32);
        QCOMPARE(kss.positions.at(0).id, QStringLiteral("1.1"));
        // The prefix counts the sheets taken, not those in the book: this one is third in the book
        // but second here, as the recap has no positions. In contrast, n runs on across the sheets
        // and reaches 31.
        QCOMPARE(kss.positions.at(30).id, QStringLiteral("2.1"));
        QCOMPARE(kss.positions.at(30).n, 31);
        QCOMPARE(kss.positions.at(30).group, QStringLiteral("Спецификация"));
        QCOMPARE(kss.groups, QStringList({"КСС", "Спецификация"}));
    }

    void preview()
    {
        DocSheet s;
        // The name has 61 characters, one more than a cell may show, so the preview cuts it to 60
        // and adds an ellipsis.
        s.rows = {{"Оферта"}, {}, {"№", "Наименование", "Мярка"}, {"1", QString(61, QLatin1Char('x')), "м3"}};
        for (int i = 0; i < 20; ++i)
            s.rows << QStringList{QString::number(i + 2), QStringLiteral("ред"), "бр"};
        // Three rows are asked for and rows 1, 3 and 4 come out: the empty row 2 is skipped
        // without using up the limit, and the row numbers stay those of the sheet.
        QCOMPARE(tp::sheetPreview(s, 0, 3),
                 QStringLiteral("  ред 1: A=Оферта\n  ред 3: A=№ | B=Наименование | C=Мярка\n"
                                "  ред 4: A=1 | B=%1… | C=м3\n").arg(QString(60, QLatin1Char('x'))));
        // A preview around a given row starts three rows before it, so the lines above the heading
        // are seen too: 20 - 3 = 17.
        QVERIFY(tp::sheetPreview(s, 20, 1).startsWith(QStringLiteral("  ред 17: ")));
        s.rowOffset = 10; // sheet row 20 is now stored row 9
        QVERIFY(tp::sheetPreview(s, 20, 1).startsWith(QStringLiteral("  ред 17: ")));

        DocSheet wide;
        QStringList row;
        for (int c = 0; c < 31; ++c)
            row << QStringLiteral("c%1").arg(c);
        wide.rows = {row};
        // The row has 31 cells but only 30 are shown; the last has index 29, which is column AD.
        QVERIFY(tp::sheetPreview(wide, 1, 5).endsWith(QStringLiteral("AD=c29\n")));

        DocSheet empty;
        // Cells holding just blanks count as empty, so this sheet gives the same text as one
        // without rows.
        empty.rows = {{}, {" ", ""}};
        QCOMPARE(tp::sheetPreview(empty, 0, 14), QStringLiteral("  (празен лист)\n"));
        QCOMPARE(tp::sheetPreview(s, 500, 14), QStringLiteral("  (празен лист)\n"));
    }

    void columnsAccount()
    {
        tp::Kss kss = kssOf(kssSampleRows());
        // Numbers are written anew in the Bulgarian form, so "3.5" appears as 3,5 and "1 250,50"
        // loses its last zero. A price of 0 is shown as a dash, like a missing one.
        QCOMPARE(tp::columnsText(kss, false),
                 QStringLiteral("колоните (по думите в заглавията): № — A, наименование — B, мярка — C, "
                                "количество — D, ед. цена — E, стойност — F\n"
                                "  позиции 3, без количество 1, без мярка 0\n"
                                "  · 1 | Изкоп | м3 | 12,5 | цена 10\n"
                                "  · 2 | Насип | м3 | без к-во | цена —\n"
                                "  · 3 | Кофраж | м2 | 1 250,5 | цена 3,5\n"));
        // A default bill has no columns and no positions, so each column must be reported as
        // „няма“ without any cell being read.
        const tp::Kss none;
        QCOMPARE(tp::columnsText(none, true),
                 QStringLiteral("колоните (определени от теб): № — няма, наименование — няма, мярка — няма, "
                                "количество — няма, ед. цена — няма, стойност — няма\n"
                                "  позиции 0, без количество 0, без мярка 0\n"));
    }

    void numbersInBulgarian()
    {
        QCOMPARE(tp::formatNumber(12.5), QStringLiteral("12,5"));
        QCOMPARE(tp::formatNumber(3.0), QStringLiteral("3"));
        QCOMPARE(tp::formatNumber(1250000.456), QStringLiteral("1 250 000,46"));
        // The double nearest to 2.005 lies slightly below it, so rounding the exact binary value
        // would give -2,00. The expected result needs halves rounded away from zero as they are
        // written in decimal.
        QCOMPARE(tp::formatNumber(-2.005), QStringLiteral("-2,01"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included after
// it. The name of that include follows the source file and must change with it.
ZMO_TEST(TestTpKss)
#include "tst_bill.moc"
