/*
 * Checks how the order's parameters document is changed and how the bill of quantities is chosen
 * from it. The first class sends values through update_order_params and reads the stored document
 * back, covering normalised values, refusals, version checks and the lock. The second class calls
 * tp::loadKss and tp::kssSourceText directly. The two meet in the КСС field of the parameters: the
 * tool checks a choice before storing it, and the loader later follows it or falls back to its own
 * search.
 */
#include "domains/kss/billload.h"
#include "fixture.h"
#include "orders/paramsdocument.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// A small bill with a recognisable header and two positions. A CSV has one sheet, named after the
// file, so attached as КСС.csv it appears in the messages as sheet „КСС“ with 2 positions.
const QByteArray paramsKssCsv("№;Наименование;Мярка;Количество\n1;Изкоп;м3;12,5\n2;Насип;м3;4\n");
}

// The helpers separate the two views of a change: update returns what the tool answered, and param
// shows what really ended up in the document.
class TestOrderParams : public QObject
{
    Q_OBJECT

private:
    // A negative base means the current version, read just before the call, so the version check
    // passes. Zero has to remain a real value, because the refusal rows send it as an outdated
    // version.
    static ToolResult update(OrderToolsFixture &f, const QJsonObject &values, int base = -1)
    {
        if (base < 0)
            base = f.store->version(f.order, QStringLiteral("params"));
        return f.run(QStringLiteral("update_order_params"),
                     QJsonObject{{"values", values}, {"base_version", base}});
    }
    // Parses the stored text again for each question, so a value is found under its label as a
    // later reader of the document would find it.
    static QString param(OrderToolsFixture &f, const QString &label)
    {
        return ParamsDocument::parse(f.store->document(f.order, QStringLiteral("params"))).value(label);
    }

private Q_SLOTS:
    // Follows one order through three successful updates. A call makes one new version however
    // many fields it changes, so the numbers go from 1 to 2, 3 and 4.
    void writesChangedFields()
    {
        OrderToolsFixture f;
        ToolResult r = update(f, jsonObject(R"({"deadline_days":120})"), 1);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("Записано (версия 2): Срок за изпълнение, дни: 120"));
        QCOMPARE(r.detail, QStringLiteral("Срок за изпълнение, дни: 120"));
        // The newlines on both sides make this match a whole line, so a longer value or a
        // different label would not pass.
        QVERIFY(f.store->document(f.order, "params").contains("\nСрок за изпълнение, дни: 120\n"));
        QCOMPARE(f.store->history(f.order, "params").last().toObject().value("summary").toString(),
                 QStringLiteral("параметри: Срок за изпълнение, дни: 120"));

        // The reply lists the fields in the tool's own order and not in that of the input: bidder
        // is given first and reported last. The values are normalised before they are stored, so "
        // Община  " loses its spaces and "iii" becomes III.
        r = update(f, jsonObject(R"({"bidder":"Строй ООД","hourly_rate":12.5,"category":"iii","client":"  Община  "})"));
        QCOMPARE(r.text, QStringLiteral("Записано (версия 3): Възложител: Община; Категория на "
                                        "строежа: III; Часова ставка, €/ч: 12.5; Участник: Строй ООД"));
        QCOMPARE(r.detail, QStringLiteral("Възложител: Община · Категория на строежа: III · Часова "
                                          "ставка, €/ч: 12.5 · Участник: Строй ООД"));
        // A rate given as text keeps its decimal comma, while the number 12.5 above was written
        // with a point. An empty string clears a field, which the reply shows as a dash.
        r = update(f, jsonObject(R"({"hourly_rate":"12,5","bidder":""})"));
        QCOMPARE(r.text, QStringLiteral("Записано (версия 4): Часова ставка, €/ч: 12,5; Участник: —"));
        QCOMPARE(param(f, "Участник"), QString());
        QCOMPARE(param(f, "Часова ставка, €/ч"), QStringLiteral("12,5"));
        // Clearing keeps the label with nothing after it; the line is not removed from the
        // document.
        QVERIFY(f.store->document(f.order, "params").contains("\nУчастник: \n"));
    }

    // The rows cover different checks: the input schema, the version the caller read, and the
    // rules of single fields. Version 1 is the current one in a fresh order, so a base of 1 leaves
    // the values as the reason for the refusal.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QByteArray("{}") << 1 << "Не са подадени полета за промяна.";
        // The value is acceptable by itself and was stored in the previous test; the base 0
        // against the current version 1 is what stops it.
        QTest::newRow("changed meanwhile")
            << QByteArray(R"({"deadline_days":120})") << 0
            << "Документът „Параметри на поръчката“ е променен междувременно (текуща версия 1, прочетена 0). "
               "Прочетете го отново и повторете промяната.";
        // Both values are bad but one message comes back. It names the deadline, which is written
        // second here, because the fields are checked in the order of the table.
        QTest::newRow("first bad field in table order")
            << QByteArray(R"({"hourly_rate":"-1","deadline_days":"много"})") << 1
            << "„Срок за изпълнение, дни“ трябва да е цяло число от 1 до 3650.";
        // The schema refuses a number before its size is considered: 250 would be above the
        // current 200, and the text "250" is accepted in the next test.
        QTest::newRow("minimum pages only as text")
            << QByteArray(R"({"tp_min_pages":250})") << 1
            << "Невалиден вход за „update_order_params“ — values.tp_min_pages: очаква се string, а е number.";
        // An unknown key is an error and is not skipped, so a misspelt field name cannot pass for
        // a successful change.
        QTest::newRow("unknown field")
            << QByteArray(R"({"deadline":120})") << 1
            << "Невалиден вход за „update_order_params“ — values: непознато поле „deadline“.";
        QTest::newRow("category") << QByteArray(R"({"category":"VII"})") << 1
                                  << "„Категория на строежа“ е от I до VI.";
        // A fresh order has a minimum of 200. The value 150 is well formed, but the agent may not
        // go below what is stored, and the message quotes that stored value.
        QTest::newRow("lower minimum")
            << QByteArray(R"({"tp_min_pages":"150"})") << 1
            << "„Минимум страници на ТП“ се намалява само от потребителя, в „Параметри на "
               "поръчката“ (сега е 200). Обемът се постига с още материал от базата по темите на "
               "картата и с пълни технологични карти — не със сваляне на минимума.";
        QTest::newRow("source style")
            << QByteArray(R"({"tp_style":"както е в източника"})") << 1
            << "„Стил на ТП: както е в източника“ изключва преразказа в единен стил — това го "
               "решава само потребителят, в „Параметри на поръчката“. Ти не го сменяш: намереният "
               "текст се преразказва веднага след намирането му (insert_block с from + text; "
               "fill_position с {baza, section, text}; rewrite_section за вече пренесен раздел).";
    }
    // A refusal must leave no trace, so the version is still 1 and the text is the same as before
    // the call.
    void refusals()
    {
        QFETCH(QByteArray, values);
        QFETCH(int, base);
        QFETCH(QString, error);
        OrderToolsFixture f;
        const QString before = f.store->document(f.order, QStringLiteral("params"));
        const ToolResult r = update(f, jsonObject(values.constData()), base);
        QVERIFY(r.isError);
        QCOMPARE(r.text, error);
        QCOMPARE(f.store->version(f.order, QStringLiteral("params")), 1);
        QCOMPARE(f.store->document(f.order, QStringLiteral("params")), before);
    }

    // The steps build on each other in one order: what is allowed depends on the value already
    // stored, so they cannot be moved around freely.
    void proposalChoicesStayWithTheUser()
    {
        OrderToolsFixture f;
        // Raising from 200 to 250 is allowed, and 250 becomes the new floor. The 200 that follows
        // is refused although the order began with it.
        QVERIFY(!update(f, jsonObject(R"({"tp_min_pages":"250"})")).isError);
        ToolResult r = update(f, jsonObject(R"({"tp_min_pages":"200"})"));
        QVERIFY(r.text.contains(QStringLiteral("(сега е 250)")));
        // Clearing the field counts as lowering it and gets the same refusal, otherwise an empty
        // value would be a way around the floor.
        r = update(f, jsonObject(R"({"tp_min_pages":""})"));
        QVERIFY(r.text.contains(QStringLiteral("(сега е 250)")));
        // Repeating the stored value is not a lowering, so the comparison accepts equality.
        QVERIFY(!update(f, jsonObject(R"({"tp_min_pages":"250"})")).isError);

        // Besides checking that the choice is allowed, this puts the line into the document that
        // the text replacement further down looks for.
        QVERIFY(!update(f, jsonObject(R"({"tp_style":"единен стил"})")).isError);
        QVERIFY(update(f, jsonObject(R"({"tp_style":"както е в източника"})")).isError);

        // Variant B is left only by the user.
        QVERIFY(!update(f, jsonObject(R"({"tp_kind":"вариант А"})")).isError);
        // Moving from variant A to variant B is open to the agent; the loop below shows that
        // neither naming variant A nor clearing the field takes it back.
        QVERIFY(!update(f, jsonObject(R"({"tp_kind":"вариант Б"})")).isError);
        for (const char *back : {R"({"tp_kind":"вариант А"})", R"({"tp_kind":""})"}) {
            r = update(f, jsonObject(back));
            QVERIFY(r.isError);
            QVERIFY(r.text.startsWith(QStringLiteral("Поръчката е с „Вид на ТП: вариант Б“")));
        }
        // The restriction is on returning to variant A or to an empty kind; another kind can still
        // be set from variant B.
        QVERIFY(!update(f, jsonObject(R"({"tp_kind":"бърз"})")).isError);

        // The user chose the source style: the agent may state it again.
        QString text = f.store->document(f.order, QStringLiteral("params"));
        // Writing the document directly stands in for the user's own edit and goes around the
        // tool's rule. Once the source style is stored, a call that states it in other words is
        // accepted.
        text.replace(QStringLiteral("Стил на ТП: единен стил"), QStringLiteral("Стил на ТП: както е в източника"));
        QVERIFY(f.write(QStringLiteral("params"), text));
        QVERIFY(!update(f, jsonObject(R"({"tp_style":"без преразказ, както е"})")).isError);
    }

    void billOfQuantities()
    {
        OrderToolsFixture f;
        // Three kinds of input: a readable bill, a file that is no table at all, and a table
        // without the header of a bill. The refusals below tell them apart.
        f.attach(QStringLiteral("КСС.csv"), paramsKssCsv);
        f.attach(QStringLiteral("x.pdf"), QByteArray("%PDF-1.4\n"));
        f.attach(QStringLiteral("бележки.csv"), QByteArray("бележка\nедно\n"));

        ToolResult r = update(f, jsonObject(R"({"kss":"липсва.xlsx › Лист1"})"));
        QCOMPARE(r.text, QStringLiteral("КСС: няма прикачен файл „липсва.xlsx“ (виж get_order)."));
        // The file is found regardless of letter case, and the message uses the name as it was
        // attached.
        r = update(f, jsonObject(R"({"kss":"X.PDF"})"));
        QCOMPARE(r.text, QStringLiteral("КСС: „x.pdf“ не е таблица (Excel или CSV)."));
        // The part after the › names sheets, separated by semicolons. One unknown sheet refuses
        // the whole choice, even though ксс beside it exists.
        r = update(f, jsonObject(R"({"kss":"КСС.csv › Лист2; ксс"})"));
        QCOMPARE(r.text, QStringLiteral("КСС: няма лист „Лист2“. Листовете на „КСС.csv“: „КСС“ (2 поз.)."));
        r = update(f, jsonObject(R"({"kss":"бележки.csv"})"));
        QCOMPARE(r.text, QStringLiteral("КСС: във файла няма лист с таблица на КСС. Листовете на "
                                        "„бележки.csv“: „бележки“ (без таблица на КСС)."));
        // With a sheet named, the sheet itself is judged, so the message differs from the one
        // above and points to kss_columns as the way to define its columns.
        r = update(f, jsonObject(R"({"kss":"бележки.csv › Бележки"})"));
        QCOMPARE(r.text, QStringLiteral("КСС: в листа „бележки“ няма разпозната таблица на КСС — ако "
                                        "е КСС, виж го с kss_columns, определи колоните му и запиши "
                                        "избора наново. Листовете на „бележки.csv“: „бележки“ (без "
                                        "таблица на КСС)."));
        // None of the five refused choices has made a new version.
        QCOMPARE(f.store->version(f.order, QStringLiteral("params")), 1);

        // A plain > works like the ›, and letter case does not matter. What gets stored is the
        // tidy form with the real names of the file and the sheet.
        r = update(f, jsonObject(R"({"kss":"кСс.CSV > ксс"})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("Записано (версия 2): КСС: КСС.csv › КСС\n"
                                        "КСС: „КСС.csv“ — лист „КСС“ (2 поз.) (по параметъра „КСС“). "
                                        "Провери с kss_columns дали колоните са разчетени вярно."));
        QCOMPARE(param(f, "КСС"), QStringLiteral("КСС.csv › КСС"));

        // Removing the choice still tells where the bill now comes from.
        r = update(f, jsonObject(R"({"kss":""})"));
        // The file and the sheet are the same as before, but the words in brackets change from
        // chosen by the parameter to found by the program, because the loader now has to search
        // for itself.
        QCOMPARE(r.text, QStringLiteral("Записано (версия 3): КСС: —\n"
                                        "КСС: „КСС.csv“ — лист „КСС“ (2 поз.) (намерени от програмата). "
                                        "Провери с kss_columns дали колоните са разчетени вярно."));
    }

    void locksTheDocument()
    {
        OrderToolsFixture f;
        // The lock is taken under another owner's name with the key that the tool reports for its
        // document. The tool then has to fail without writing, although its values and its base
        // version are good.
        QVERIFY(f.locks.acquire(f.order + QStringLiteral("/params"), QStringLiteral("друг чат")));
        const ToolResult r = update(f, jsonObject(R"({"deadline_days":120})"));
        QVERIFY(r.isError);
        QCOMPARE(f.store->version(f.order, QStringLiteral("params")), 1);
    }
};

ZMO_TEST(TestOrderParams)

// Loading the order's bill and the account of where it came from.
class TestKssSource : public QObject
{
    Q_OBJECT

private:
    // Makes a bill with the given number of rows, alike except for their numbers, so that the
    // files compared below differ in name and in number of positions.
    static QByteArray billCsv(int positions)
    {
        QByteArray out("№;Наименование;Мярка;Количество\n");
        for (int i = 1; i <= positions; ++i)
            out += QByteArray::number(i) + ";Работа " + QByteArray::number(i) + ";бр;2\n";
        return out;
    }

private Q_SLOTS:
    // Works on a hand-built tp::Kss without a store, and changes it step by step so that one
    // difference at a time shows up in the text.
    void account()
    {
        tp::Kss kss;
        kss.file = QStringLiteral("КСС.xlsx");
        kss.sheets = QStringList{QStringLiteral("КСС")};
        kss.positions.resize(120);
        // The counts in the text come from the first number of a report; the second and third
        // numbers do not appear in it. The note "x" stays out of this first text, because its
        // sheet is not among those used.
        kss.sheetReports = {{QStringLiteral("КСС"), 120, 130, 0, QString()},
                            {QStringLiteral("Рекапитулация"), 0, 10, 0, QString()},
                            {QStringLiteral("Спецификация"), 15, 20, 0, QStringLiteral("x")}};
        QCOMPARE(tp::kssSourceText(kss),
                 QStringLiteral("КСС: „КСС.xlsx“ — лист „КСС“ (120 поз.) (намерени от програмата); "
                                "другите листове: „Рекапитулация“ (без таблица на КСС), "
                                "„Спецификация“ (15 реда като позиции)."));
        // The second sheet moves from the other sheets to the used ones, so it is listed with 15
        // positions and its note now joins the warning about the columns. The chosen flag changes
        // the words about the source.
        kss.chosen = true;
        kss.sheets << QStringLiteral("Спецификация");
        kss.sheetReports[0].note = QStringLiteral("колоната с количеството не е разпозната");
        QCOMPARE(tp::kssSourceText(kss),
                 QStringLiteral("КСС: „КСС.xlsx“ — листове „КСС“ (120 поз.), „Спецификация“ (15 "
                                "поз.) (по параметъра „КСС“); другите листове: „Рекапитулация“ (без "
                                "таблица на КСС). КОЛОНИТЕ НЕ СА РАЗЧЕТЕНИ ДОКРАЙ: „КСС“ — колоната "
                                "с количеството не е разпозната; „Спецификация“ — x. Виж листа с "
                                "kss_columns и определи колоните сам — не карай потребителя да "
                                "поправя файла и не го питай за това."));
        // The 120 positions are still there, so a sentence is produced even with no sheets to
        // list.
        kss.sheetReports.clear();
        kss.sheets.clear();
        QCOMPARE(tp::kssSourceText(kss),
                 QStringLiteral("КСС: „КСС.xlsx“ — листове  (по параметъра „КСС“)."));
        // Without positions there is no bill to account for, and the text is empty whatever the
        // file name and the flag hold.
        kss.positions.clear();
        QCOMPARE(tp::kssSourceText(kss), QString());
    }

    void choiceOfInput()
    {
        OrderToolsFixture f;
        // An order without inputs gives an empty bill, not a failure.
        QCOMPARE(tp::loadKss(f.store.get(), f.order, false).positions.size(), 0);
        f.attach(QStringLiteral("КСС-стара.csv"), billCsv(5));
        f.attach(QStringLiteral("КСС-нова.csv"), billCsv(3));
        f.attach(QStringLiteral("Оферта.csv"), billCsv(8));
        f.attach(QStringLiteral("малка.csv"), billCsv(2)); // too few without a bill name
        // The file with 3 positions wins over those with 5 and 8, so the number of rows does not
        // decide between a file with КСС in its name and the others.
        tp::Kss kss = tp::loadKss(f.store.get(), f.order, false);
        QCOMPARE(kss.file, QStringLiteral("КСС-нова.csv"));
        QVERIFY(!kss.chosen);

        // The parameter wins, whatever the others hold; a sheet the file does
        // not have falls back to the search.
        QString text = f.store->document(f.order, QStringLiteral("params"));
        // The replacement needs the empty КСС line of a fresh parameters document. It is written
        // past the tool, in a different letter case, so the loader has to match the names itself.
        QVERIFY(f.write(QStringLiteral("params"),
                        text.replace(QStringLiteral("КСС: \n"), QStringLiteral("КСС: малка.CSV › МАЛКА\n"))));
        kss = tp::loadKss(f.store.get(), f.order, false);
        QCOMPARE(kss.file, QStringLiteral("малка.csv"));
        // Two positions were too few for the search, but that limit does not apply to a file named
        // in the parameter.
        QCOMPARE(kss.positions.size(), 2);
        QVERIFY(kss.chosen);
        text = f.store->document(f.order, QStringLiteral("params"));
        QVERIFY(f.write(QStringLiteral("params"), text.replace(QStringLiteral("› МАЛКА"), QStringLiteral("› Лист2"))));
        // The tool refuses to store a sheet that does not exist, but the document can be edited in
        // other ways, so the loader has to cope with one. It drops the whole choice, including the
        // file that does exist.
        QCOMPARE(tp::loadKss(f.store.get(), f.order, false).file, QStringLiteral("КСС-нова.csv"));
    }
};

// Both classes carry Q_OBJECT in this source file, so the single moc include below serves the two
// of them.
ZMO_TEST(TestKssSource)
#include "tst_orderparams.moc"
