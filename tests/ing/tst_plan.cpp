/*
 * Checks that a plan and its text form convert into each other, that faulty text is reported by
 * line, and that the order store accepts or refuses the text as a document. Two sample inputs
 * anchor the round trip: the exact text of an empty plan, and a filled plan whose lists the tests
 * address by index. TestIngText works on strings and plan objects alone, with render and parse as
 * opposite directions. TestIngDocument then puts the same rendered text through validate, write
 * and load, where repeated ids also count as errors.
 */
#include "domains/ing/plan.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Compared character by character with the output of render, so the space after each parameter's
// colon and the blank line before each section matter. Tables without rows still keep their
// heading and separator lines. The same text must parse without a message, so a changed column
// name has to change here too.
const QString kEmptyText = QStringLiteral(
    "# Инженерингова сметка\n\n"
    "Прогнозна стойност, € без ДДС: \n"
    "Цитат за прогнозната стойност: \n"
    "Файл на прогнозната стойност: \n"
    "Срок: \n"
    "Критерий: \n"
    "Структура: \n"
    "Изпитвания: \n"
    "\n## Ограничения\n| Група | Максимум | Цитат |\n|---|---|---|\n"
    "\n## Проектни части\n| Част | Условна | Основание |\n|---|---|---|\n"
    "\n## Точки\n| Т | Файл | Раздел | Точка | Вид | Текст | Бележка |\n|---|---|---|---|---|---|---|\n"
    "\n## Позиции\n| № | Вид | Основание | Характер | Част | Количество откъде | Бележка |\n"
    "|---|---|---|---|---|---|---|\n"
    "\n## Допускания\n| Тема | Допускане | Основание |\n|---|---|---|\n"
    "\n## Не е включено\n| Какво | Причина | Основание |\n|---|---|---|\n"
    "\n## Липсващи препратки\n| Препратка | Къде | Бележка |\n|---|---|---|\n");

// Every field set; the texts carry what the table cells cannot hold.
ing::Plan fullPlan()
{
    // Other tests rely on the positions used here: points 0 and 2, limit 0, item 2, and a total of
    // three items. Adding or reordering entries means adjusting roundTrip, indexes and store as
    // well.
    ing::Plan p;
    p.estimatedValue = 2480000.5;
    p.hasEstimatedValue = true;
    // The line break and the bar come back as a space and a slash, because a parameter takes one
    // line.
    p.estimatedQuote = QStringLiteral("Прогнозната стойност е\n2 480 000,50 € | без ДДС.");
    // The outer spaces are lost on reading; roundTrip expects the trimmed name.
    p.estimatedFile = QStringLiteral("  обявление.pdf ");
    p.term = QStringLiteral("120 дни: от подписването");
    p.criterion = QStringLiteral("икономически най-изгодна оферта");
    p.structure = QStringLiteral("линейният график");
    p.tests = ing::kTestsSeparate;
    // The second limit has a maximum of 0 and no quote. Zero has to be written out as a number,
    // since a blank maximum is reported as an error when read.
    p.limits = {{QStringLiteral("Дейност 1 › Проектиране"), 12.5, QStringLiteral("до 12,50 € | без ДДС")},
                {QStringLiteral("СМР"), 0, QString()}};
    // One part has two basis points and no condition, the other a condition and no basis, so both
    // the filled and the blank form of each cell are covered.
    p.designParts = {{QStringLiteral("Архитектура"), false, {QStringLiteral("Т1"), QStringLiteral("Т2")}},
                     {QStringLiteral("ВиК"), true, {}}};
    // The last point has no kind. For a point that is accepted without a message, whereas an item
    // with a blank kind is reported.
    p.points = {{QStringLiteral("Т1"), QStringLiteral("zadanie.pdf"), QStringLiteral("4. Изисквания"),
                 QStringLiteral("т. 4.2, абз. 3"), ing::kPointWork, QStringLiteral("Да се изпълни\nпокрив."),
                 QString()},
                {QStringLiteral("Т2"), QStringLiteral("zadanie.pdf"), QString(), QStringLiteral("„Общи“"),
                 ing::kPointNoWork, QStringLiteral("Описание"), QStringLiteral("само описание")},
                {QStringLiteral("Т10"), QString(), QString(), QString(), QString(), QStringLiteral("a|b"), QString()}};
    p.items = {{QStringLiteral("1.1"), QStringLiteral("проектиране"), {QStringLiteral("Т1")}, ing::kDirect,
                QStringLiteral("Архитектура"), QStringLiteral("т. 4.2"), QString()},
               {QStringLiteral("2"), QStringLiteral("събитие"), {}, QString(), QString(), QString(),
                QStringLiteral("акт 15")},
               {QStringLiteral("3"), QStringLiteral("смр"), {QStringLiteral("Т1"), QStringLiteral("Т2")},
                ing::kInterpreted, QString(), QStringLiteral("допускане: 100 м²"), QStringLiteral("ремонт | покрив")}};
    p.assumptions = {{QStringLiteral("Количества"), QStringLiteral("по огледа"), QStringLiteral("Т1")}};
    p.exclusions = {{QStringLiteral("Обзавеждане"), QStringLiteral("не се иска"), QStringLiteral("т. 2")}};
    p.missingRefs = {{QStringLiteral("Приложение 3"), QStringLiteral("т. 5.1"), QStringLiteral("няма го")}};
    return p;
}

ing::Point pointWithId(const QString &id)
{
    ing::Point p;
    p.id = id;
    return p;
}

// What a table cell or parameter line keeps of a text.
QString cleaned(const QString &text)
{
    // Replacing comes before trimming, so a bar or line break at the edge behaves differently: a
    // final line break becomes a space and disappears, a final bar stays as a slash. The copy is
    // needed because replace changes the string in place.
    QString t = text;
    return t.replace(QLatin1Char('|'), QLatin1Char('/')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

} // namespace

// Qt Test runs the private slots one by one; a slot whose name ends in _data fills the table of
// rows for the slot named without that ending.
class TestIngText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyPlan()
    {
        QCOMPARE(ing::render(ing::Plan()), kEmptyText);
        QStringList errors;
        QCOMPARE(ing::parse(kEmptyText, &errors), ing::Plan());
        QVERIFY(errors.isEmpty());
    }

    // Rendering and reading again gives the plan back, but for what the
    // cells cannot hold.
    void roundTrip()
    {
        const ing::Plan plan = fullPlan();
        const QString text = ing::render(plan);
        // Amounts are written with a decimal comma, no grouping and no padding zeros: 2480000.5
        // becomes 2480000,5.
        QVERIFY(text.contains(QStringLiteral("\nПрогнозна стойност, € без ДДС: 2480000,5\n")));
        QVERIFY(text.contains(QStringLiteral("\n| Дейност 1 › Проектиране | 12,5 | до 12,50 € / без ДДС |\n")));
        QVERIFY(text.contains(QStringLiteral("\n| Архитектура |  | Т1, Т2 |\n| ВиК | да |  |\n")));
        // Starts as a full copy, and only the fields with bars, line breaks or outer spaces are
        // adjusted. A loss in any other field therefore fails the comparison.
        ing::Plan expected = plan;
        expected.estimatedQuote = cleaned(plan.estimatedQuote);
        expected.estimatedFile = cleaned(plan.estimatedFile);
        expected.limits[0].quote = cleaned(plan.limits[0].quote);
        expected.points[0].text = cleaned(plan.points[0].text);
        expected.points[2].text = cleaned(plan.points[2].text);
        expected.items[2].note = cleaned(plan.items[2].note);
        QStringList errors;
        QCOMPARE(ing::parse(text, &errors), expected);
        QCOMPARE(errors, QStringList());
        // Cleaned texts must render to the same text again, so reading and saving a plan without
        // edits changes nothing.
        QCOMPARE(ing::render(expected), text);
    }

    // Amounts keep at most two decimals.
    void amounts()
    {
        // The digits are rounded, not cut off: 12.345 returns as 12.35, and 950.004 as 950.
        ing::Plan plan;
        plan.estimatedValue = 950.004;
        plan.hasEstimatedValue = true;
        plan.limits = {{QStringLiteral("A"), 12.345, QString()}};
        const ing::Plan back = ing::parse(ing::render(plan));
        QCOMPARE(back.estimatedValue, 950.0);
        QCOMPARE(back.limits.at(0).max, 12.35);
    }

    void values()
    {
        // Loosely written input that must still be read: grouped digits, a carriage return,
        // indented parameters, a repeated parameter, swapped columns and a heading in lower case.
        // The term contains a second colon, so a parameter is split at its first one only.
        const QString text = QStringLiteral(
            "# Инженерингова сметка\n"
            "Прогнозна стойност, € без ДДС: 2 480 000,50\n"
            "  Срок: 120 дни: от подписването  \r\n"
            "Изпитвания: отделно\n"
            "Критерий: първи\nКритерий: втори\n"
            "## Бележки\n| a | b |\n|---|---|\n| 1 | 2 |\n"
            "## Точки\n| Т1 | работа |\n| Т2 | без работа |\n"
            "## Проектни части\n| Част | Условна | Основание |\n| Архитектура | Да | Т1; Т2,Т3  Т4 |\n"
            "## Позиции\n| Вид | № | количество откъде | Характер |\n|---|---|---|---|\n| | 1 | т. 4 | всякакъв |\n"
            "## Точки\n| Бележка | Т |\n| б | Т3 |\n");
        QStringList errors;
        const ing::Plan plan = ing::parse(text, &errors);
        QVERIFY(plan.hasEstimatedValue);
        QCOMPARE(plan.estimatedValue, 2480000.5);
        QCOMPARE(plan.term, QStringLiteral("120 дни: от подписването"));
        QCOMPARE(plan.tests, QStringLiteral("отделно")); // kept, with a message
        // When a parameter is repeated, the later line replaces the earlier one without a message.
        QCOMPARE(plan.criterion, QStringLiteral("втори"));
        // The first row of a table without a separator is its header; a
        // section that comes again adds to its list.
        QCOMPARE(plan.points.size(), 2);
        // The Т1 row is used up as the heading, so Т2 is the first point, and it gets its id
        // although no heading there is named Т.
        QCOMPARE(plan.points.at(0).id, QStringLiteral("Т2"));
        QCOMPARE(plan.points.at(1).id, QStringLiteral("Т3"));
        // Cells follow the column names rather than a fixed order: the note stands before the id
        // in this table.
        QCOMPARE(plan.points.at(1).note, QStringLiteral("б"));
        QCOMPARE(plan.designParts.size(), 1);
        // The cell holds „Да“ with a capital, which reads as not conditional and gives no message;
        // render writes the lower-case form.
        QVERIFY(!plan.designParts.at(0).conditional);
        // Semicolons, commas and spaces all separate ids, and a run of them yields no empty
        // entries.
        QCOMPARE(plan.designParts.at(0).basis, (QStringList{"Т1", "Т2", "Т3", "Т4"}));
        QCOMPARE(plan.items.size(), 1);
        const ing::Item item = plan.items.at(0);
        QCOMPARE(item.id, QStringLiteral("1"));
        QCOMPARE(item.type, QString());
        QCOMPARE(item.qtyBasis, QStringLiteral("т. 4"));
        QCOMPARE(item.nature, QStringLiteral("всякакъв")); // natures are not tested
        // The unknown section costs a single message at its heading; the rows beneath it are
        // passed over silently.
        QCOMPARE(errors, (QStringList{"Ред 4: изпитванията са „в единичните цени“ или „на отделни редове“.",
                                      "Ред 7: непознат раздел „Бележки“.", "Ред 20: непознат вид на позиция „“."}));
    }

    void messages_data()
    {
        // Numbers in the messages count from 1 over the whole text, including blank lines,
        // headings and separators. That is why the bad item is in row 4 with a separator and in
        // row 3 without one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("value not a number")
            << "# Инженерингова сметка\n\nПрогнозна стойност, € без ДДС: около 2 млн"
            << QStringList{"Ред 3: прогнозната стойност не е число."};
        QTest::newRow("tests") << "Изпитвания: отделно"
                               << QStringList{"Ред 1: изпитванията са „в единичните цени“ или „на отделни редове“."};
        QTest::newRow("unknown parameter") << "Цвят: син" << QStringList{"Ред 1: непознат параметър „Цвят“."};
        QTest::newRow("no colon") << "Срок 45" << QStringList{"Ред 1: очаква се „Параметър: стойност“."};
        QTest::newRow("colon first") << "\n: 45" << QStringList{"Ред 2: очаква се „Параметър: стойност“."};
        QTest::newRow("unknown section") << "## Бележки\n| a |\n|---|\n| b |"
                                         << QStringList{"Ред 1: непознат раздел „Бележки“."};
        QTest::newRow("not a table row") << "## Позиции\nтекст" << QStringList{"Ред 2: очаква се ред от таблица."};
        QTest::newRow("empty item kind") << "## Позиции\n| № | Вид |\n|---|---|\n| 1 |  |"
                                         << QStringList{"Ред 4: непознат вид на позиция „“."};
        // Kinds are matched with their case, so the capital form of a valid kind is unknown.
        QTest::newRow("item kind in capitals") << "## Позиции\n| № | Вид |\n| 1 | СМР |"
                                               << QStringList{"Ред 3: непознат вид на позиция „СМР“."};
        QTest::newRow("point kind") << "## Точки\n| Т | Вид |\n| Т1 | Работа |"
                                    << QStringList{"Ред 3: видът на точката е „работа“ или „без работа“."};
        QTest::newRow("maximum") << "## Ограничения\n| Група | Максимум |\n| A | много |\n| B |  |"
                                 << QStringList{"Ред 3: максимумът не е число.", "Ред 4: максимумът не е число."};
        QTest::newRow("in line order") << "Цвят: син\nСрок 4\n## Х\n"
                                       << QStringList{"Ред 1: непознат параметър „Цвят“.",
                                                      "Ред 2: очаква се „Параметър: стойност“.",
                                                      "Ред 3: непознат раздел „Х“."};
    }
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The list starts with an entry of its own to show that parse appends and leaves earlier
        // messages in place.
        QStringList errors{QStringLiteral("преди")};
        (void)ing::parse(text, &errors);
        QCOMPARE(errors, QStringList{QStringLiteral("преди")} + expected);
        // Any message from parse makes the document invalid, and validate must cope with a null
        // list when the caller wants just the verdict.
        QVERIFY(!ing::EngineeringDocument().validate(text, nullptr));
    }

    void rejectedValues()
    {
        const ing::Plan plan = ing::parse(QStringLiteral("Прогнозна стойност, € без ДДС: 900\n"
                                                         "Прогнозна стойност, € без ДДС: около 2 млн\n"
                                                         "## Ограничения\n| Група | Максимум |\n| A | много |\n"));
        // The unreadable second value also wipes out the 900 read before it. An unreadable
        // maximum, in contrast, keeps its row and sets the amount to 0.
        QVERIFY(!plan.hasEstimatedValue);
        QCOMPARE(plan.estimatedValue, 0.0);
        QCOMPARE(plan.limits, (QList<ing::Limit>{{QStringLiteral("A"), 0, QString()}}));
    }

    // The next id is one above the largest number in use, so gaps are never filled: Т2 and Т9 give
    // Т10 though Т1 is free.
    void nextPointId_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "Т1";
        QTest::newRow("gap kept") << QStringList{"Т2", "Т9"} << "Т10";
        QTest::newRow("largest") << QStringList{"Т1", "Т10", "Т2"} << "Т11";
        // None of these counts as a number, including one too large for an int, so numbering
        // starts at Т1.
        QTest::newRow("not numbers") << QStringList{"Т", "Тx", "Т99999999999", "Т-4"} << "Т1";
        // The largest int still counts, so adding one has to happen in a wider type or it would
        // overflow.
        QTest::newRow("last int") << QStringList{"Т2147483647"} << "Т2147483648";
    }
    void nextPointId()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, next);
        ing::Plan plan;
        for (const QString &id : ids)
            plan.points << pointWithId(id);
        QCOMPARE(plan.nextPointId(), next);
    }

    void indexes()
    {
        const ing::Plan plan = fullPlan();
        QCOMPARE(plan.pointIndex(QStringLiteral("Т10")), 2);
        // Lookup needs the whole id in the same case; a miss gives -1. Likewise item „1“ is not
        // found just because „1.1“ begins with it.
        QCOMPARE(plan.pointIndex(QStringLiteral("т1")), -1);
        QCOMPARE(plan.itemIndex(QStringLiteral("3")), 2);
        QCOMPARE(plan.itemIndex(QStringLiteral("1")), -1);
    }
};

class TestIngDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validation()
    {
        const ing::EngineeringDocument kind;
        QStringList messages;
        QVERIFY(kind.validate(ing::render(fullPlan()), &messages));
        QVERIFY(messages.isEmpty());
        // The first occurrence of an id is fine and each further one adds a message, so three Т3
        // rows give two. Messages from parse come first, then repeated points, then repeated
        // items, and the repeats carry no row number. An item with an unknown kind still takes
        // part in the check.
        const QString text = QStringLiteral("## Точки\n| Т | Вид |\n| Т3 | |\n| Т3 | |\n| Т1 | |\n| Т3 | |\n"
                                            "## Позиции\n| № | Вид |\n| 1 | смр |\n| 1 | ремонт |\n");
        QVERIFY(!kind.validate(text, &messages));
        QCOMPARE(messages, (QStringList{"Ред 10: непознат вид на позиция „ремонт“.", "Точка Т3 е записана два пъти.",
                                        "Точка Т3 е записана два пъти.", "Позиция 1 е записана два пъти."}));
    }

    void store()
    {
        // Declared before the store so that it is destroyed after it.
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        ing::addDocumentTypes(store);
        const QString id = store.create(QStringLiteral("Училище"));
        QVERIFY(!id.isEmpty());
        const QString other = store.create(QStringLiteral("Детска градина"));
        const QString docsDir = store.docPath(id, QStringLiteral("ing"));
        QVERIFY2(docsDir.endsWith(QStringLiteral("/ксс/inzhenering.md")), qPrintable(docsDir));
        const ing::EngineeringDocument kind;
        QCOMPARE(kind.title(), QStringLiteral("Инженерингова сметка"));
        QCOMPARE(kind.icon(), QStringLiteral("engineering"));
        QCOMPARE(kind.viewer(), QStringLiteral("ksc"));
        // The key must match in full; a key with a suffix belongs to something else.
        QVERIFY(kind.owns(QStringLiteral("ing")) && !kind.owns(QStringLiteral("ing/1")));
        QVERIFY(!kind.autoCreate());

        ing::Plan twice = fullPlan();
        twice.points << pointWithId(QStringLiteral("Т5")) << pointWithId(QStringLiteral("Т5"));
        twice.items << twice.items.at(0) << twice.items.at(0);
        // The sample has three items, so the appended copies are at 3 and 4. Their new id differs
        // from the others, which leaves exactly one repeat to report.
        twice.items[3].id = twice.items[4].id = QStringLiteral("2.1");
        QString error;
        QVERIFY(!store.write(id, QStringLiteral("ing"), ing::render(twice), QStringLiteral("агент"),
                             QStringLiteral("условия"), 0, &error));
        // The store names the document by its title and joins the messages with semicolons,
        // keeping one full stop at the end.
        QCOMPARE(error, QStringLiteral("Документът „Инженерингова сметка“ не е записан: Точка Т5 е записана два пъти; "
                                       "Позиция 2.1 е записана два пъти."));
        // Set to -1 so that a load which leaves the version untouched is noticed. The refused
        // write must have stored nothing: an empty plan and version 0.
        int version = -1;
        QCOMPARE(ing::load(&store, id, &version), ing::Plan());
        QCOMPARE(version, 0);

        QVERIFY2(store.write(id, QStringLiteral("ing"), ing::render(fullPlan()), QStringLiteral("агент"),
                             QStringLiteral("условия"), 0, &error),
                 qPrintable(error));
        const ing::Plan loaded = ing::load(&store, id, &version);
        QCOMPARE(version, 1);
        // Compared with the reparsed text instead of the sample itself, whose bars and line breaks
        // do not survive rendering.
        QCOMPARE(loaded, ing::parse(ing::render(fullPlan())));

        version = -1;
        // An order without this document loads as an empty plan at version 0, and so does a null
        // store below; neither is an error.
        QCOMPARE(ing::load(&store, other, &version), ing::Plan());
        QCOMPARE(version, 0);
        QCOMPARE(ing::load(nullptr, id, &version), ing::Plan());
        QCOMPARE(version, 0);
    }
};

// The moc include at the end is needed because the Q_OBJECT classes are declared in a source file
// and not in a header.
ZMO_TEST(TestIngText)
ZMO_TEST(TestIngDocument)
#include "tst_plan.moc"
