/*
 * Tests the rules that compare an engineering estimate's plan with its priced bill, and the text
 * report built from the two. The table test starts each row from the same faultless estimate,
 * applies one small change and compares the complete error and warning lists, so an extra message
 * fails a row just as an absent one does. The report tests hand in issues of their own, or none,
 * which keeps them independent of the rules. Row changes reach into the lists by index, so the
 * order of items and positions in the shared estimate matters to them.
 */
#include "domains/ing/check.h"
#include "domains/kc/bill.h"
#include "domains/kc/priced.h"
#include "support/testmain.h"

#include <QTest>

#include <functional>

namespace {

// A change of the clean estimate below, made by one table row.
using Change = std::function<void(ing::Plan &, kc::Priced &)>;

// Closes the error for a bill above the estimated value. The amounts vary, so a row writes that
// sentence itself and appends this; the leading space separates it from the row's full stop.
const QString kTail = QStringLiteral(
    " Ако документацията я обявява за максимална, такава оферта се отстранява (чл. 107, т. 2, б. „а“ ЗОП — не "
    "отговаря на предварително обявените условия). Обхватът идва от заданието — преглеждат се цените и "
    "количествата.");
// Continues the warning straight after the percentage, so a row spells out only the beginning,
// such as "Сметката е 79".
const QString kBelow = QStringLiteral(
    " % от прогнозната стойност — с повече от 20 на сто по-благоприятна: при една или две допуснати оферти "
    "възложителят изисква обосновка (чл. 72, ал. 1, т. 2 ЗОП); при три и повече се сравнява със средната на "
    "останалите (т. 1).");

// A heading row has a name but no number. Positions belong to it by repeating the name in their
// own group path, so the two spellings have to agree.
kc::Position group(const QString &name)
{
    kc::Position p;
    p.isGroup = true;
    p.name = name;
    return p;
}

// The quantity is fixed at 1, so the unit price is also the value of the row and the sums in the
// table can be added up directly from the prices.
kc::Position position(const QString &number, const QString &groupPath, double price, const QString &name = QString())
{
    kc::Position p;
    p.number = number;
    p.name = name;
    p.group = groupPath;
    p.quantity = 1;
    p.hasQuantity = true;
    p.unitPrice = price;
    p.hasUnitPrice = true;
    p.source = kc::Source::Manual;
    return p;
}

// Filled by field order: id, type, basis, nature, part, source of the quantity, note. Several
// neighbours are plain strings, so a field inserted into the struct could shift the values without
// a compile error. An empty part suits a test item; a construction item then needs a note.
ing::Item checkedItem(const QString &id, const QString &type, const QString &part = QString())
{
    return ing::Item{id, type, {QStringLiteral("Т1")}, ing::kDirect, part, QStringLiteral("т. 1"), QString()};
}

// With the kind left empty the point counts as not yet looked at, which is an error of its own, so
// rows about other rules have to pass a kind.
ing::Point specPoint(const QString &id, const QString &kind = QString(), const QString &text = QString(),
                 const QString &note = QString())
{
    return ing::Point{id, {}, {}, {}, kind, text, note};
}

ing::DesignPart designPart(const QString &name, bool conditional = false)
{
    return ing::DesignPart{name, conditional, {}};
}

// The maximum is inclusive: a group of 200 € passes a limit of 200 and fails one of 199.99.
ing::Limit limit(const QString &group, double max)
{
    return ing::Limit{group, max, {}};
}

// An estimate that passes every rule: a design, a construction and a test
// position on one work point, 900 € against an estimated 1000 €.
struct Clean
{
    // Both halves are open to change because a row edits them in place. Every test builds its own
    // object, so an edit can't reach the next row.
    ing::Plan plan;
    kc::Priced priced;

    // Headings take indexes 0 and 2 of the positions, so numbers 1, 2 and 3 stand at indexes 1, 3
    // and 4, while the items with the same ids stand at 0, 1 and 2. Row changes use both sets of
    // indexes.
    Clean()
    {
        // The sum of 900 leaves room on both sides of the accepted range. A row may add 50 and
        // reach 950, or lose the test position of 100 and reach 800, which is exactly 80 % and
        // still draws no warning.
        plan.estimatedValue = 1000;
        plan.hasEstimatedValue = true;
        plan.estimatedQuote = QStringLiteral("Прогнозната стойност е 1000 € без ДДС.");
        plan.tests = ing::kTestsSeparate;
        // The second point has no work and states a plain fact. Wording that sounds like a duty
        // would draw a warning here and spoil the base for the whole table.
        plan.points = {{QStringLiteral("Т1"), {}, {}, {}, ing::kPointWork, QStringLiteral("Да се изпълни покрив."), {}},
                       {QStringLiteral("Т2"), {}, {}, {}, ing::kPointNoWork, QStringLiteral("Сградата е от 1970 г."), {}}};
        // A part that is not conditional needs a design item naming it; item 1 does that.
        plan.designParts = {{QStringLiteral("Архитектура"), false, {QStringLiteral("Т1")}}};
        plan.items = {checkedItem("1", "проектиране", "Архитектура"), checkedItem("2", "смр", "Архитектура"),
                      checkedItem("3", "изпитване")};
        plan.assumptions = {{QStringLiteral("Количества"), QStringLiteral("по огледа"), QStringLiteral("Т1")}};
        priced.positions = {group("Проектиране"), position("1", "Проектиране", 200), group("СМР"),
                            position("2", "СМР", 600), position("3", "СМР", 100)};
    }
};

} // namespace

// Lets a data table carry the function type as a column and QFETCH read it back. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Change)

class TestIngCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Guards the starting point of the table: once this fails, most rows fail with it, so it is
    // the one to look at first.
    void clean()
    {
        const Clean c;
        const ing::Issues issues = ing::check(c.plan, c.priced);
        QCOMPARE(issues.errors, QStringList());
        QCOMPARE(issues.warnings, QStringList());
    }

    // Rules 1, 3 and 6 in their order, on an estimate with nothing in it.
    void emptyPlan()
    {
        kc::Priced priced;
        priced.positions = {position("1", "СМР", 10)};
        // The full comparison also shows what stays silent: a default plan has no assumptions
        // either, yet the warning for that, seen in the last row of the table, does not come up.
        const ing::Issues issues = ing::check(ing::Plan(), priced);
        QCOMPARE(issues.errors,
                 (QStringList{"Заданието още не е разделено на точки (engineering_spec).",
                              "[1] е без основание от заданието (няма я в инженеринговата сметка).",
                              "Не е решено дали изпитванията са в единичните цени или на отделни редове (tests)."}));
        QCOMPARE(issues.warnings, QStringList{"Няма прогнозна стойност — сметката не е сверена с нея."});
    }

    // Rows often come in pairs, a failing case beside a near miss that must pass, such as one cent
    // over the value next to a sum equal to it. Changing a rule usually means looking at both.
    void rules_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        // Leaving the warnings out means that none may appear; it does not turn their comparison
        // off.
        const auto row = [](const char *name, Change change, const QStringList &errors,
                            const QStringList &warnings = {}) {
            QTest::newRow(name) << change << errors << warnings;
        };
        // The names expected in full before the list is cut: 25 are written out and the 26th is
        // only counted.
        QStringList ids;
        for (int i = 1; i <= 25; ++i)
            ids << QStringLiteral("Т%1").arg(i);
        // The new points include Т1 again, so the basis of the items still holds. Clearing the
        // list alone would bring errors for citing an unknown point.
        row("26 not reviewed",
            [](ing::Plan &p, kc::Priced &) {
                p.points.clear();
                for (int i = 1; i <= 26; ++i)
                    p.points << specPoint(QStringLiteral("Т%1").arg(i));
            },
            {QStringLiteral("26 точки от заданието не са разгледани: %1… (още 1).").arg(ids.join(", "))});
        row("work without position",
            [](ing::Plan &p, kc::Priced &) { p.points << specPoint("Т3", ing::kPointWork, "Покрив."); },
            {"1 точка с работа е без позиция и без причина: Т3."});
        // A note can stand in for a position: the same point without one is an error in the row
        // above.
        row("work explained",
            [](ing::Plan &p, kc::Priced &) {
                p.points << specPoint("Т3", ing::kPointWork, "Покрив.", "в позиция 2");
            },
            {});
        row("no work, sounds like work",
            [](ing::Plan &p, kc::Priced &) {
                p.points << specPoint("Т4", ing::kPointNoWork, "Изпълнителят осигурява охрана.");
            },
            {}, {"„Без работа“, но звучат като задължение — за преглед: Т4."});
        // The search for words of duty has to ignore letter case in Cyrillic too, and both points
        // are gathered into a single warning in their order.
        row("obligation in capitals",
            [](ing::Plan &p, kc::Priced &) {
                p.points << specPoint("Т4", ing::kPointNoWork, "Охраната ТРЯБВА ДА е денонощна.")
                         << specPoint("Т5", ing::kPointNoWork, "Да се ИЗГРАДИ ограда.");
            },
            {}, {"„Без работа“, но звучат като задължение — за преглед: Т4, Т5."});
        // The wording is the one that draws a warning two rows earlier; the note alone silences
        // it.
        row("no work with a note",
            [](ing::Plan &p, kc::Priced &) {
                p.points << specPoint("Т4", ing::kPointNoWork, "Изпълнителят осигурява охрана.",
                                       "възложителят я осигурява");
            },
            {});
        row("position without item",
            [](ing::Plan &, kc::Priced &b) { b.positions << position("4", "СМР", 50); },
            {"[4] е без основание от заданието (няма я в инженеринговата сметка)."});
        row("item without position",
            [](ing::Plan &p, kc::Priced &) { p.items << checkedItem("5", "смр", "Архитектура"); },
            {"[5] е записана в основанията, а я няма в сметката."});
        // Items are matched by position number. A heading named СМР must not satisfy an item whose
        // id is СМР.
        row("group row is no position",
            [](ing::Plan &p, kc::Priced &) { p.items << checkedItem("СМР", "смр", "Архитектура"); },
            {"[СМР] е записана в основанията, а я няма в сметката."});
        // Only Т99 is reported. Т2 exists but has no work, and citing it beside Т1 does not count
        // against a direct item.
        row("unknown point",
            [](ing::Plan &p, kc::Priced &) { p.items[1].basis << "Т99" << "Т2"; },
            {"[2] цитира Т99, а такава точка няма (заданието е четено наново?)."});
        // An event has neither a basis nor a source for its quantity, though it is marked direct
        // and its position carries a quantity of 1. For other types the first would be an error
        // and the second a warning.
        row("event",
            [](ing::Plan &p, kc::Priced &b) {
                p.items << ing::Item{"4", "събитие", {}, ing::kDirect, {}, {}, {}};
                kc::Position event = position("4", "СМР", 0);
                event.hasUnitPrice = false;
                event.source = kc::Source::Event;
                b.positions << event;
            },
            {});
        // Items 1 and 3 still cite Т1, so the point stays covered and the only error is about the
        // item.
        row("direct without basis", [](ing::Plan &p, kc::Priced &) { p.items[1].basis.clear(); },
            {"[2] е „пряко“, а не сочи точка от заданието."});
        row("interpretation without note", [](ing::Plan &p, kc::Priced &) { p.items[1].nature = ing::kInterpreted; },
            {"[2] е тълкуване без обяснение (note)."});
        row("interpretation explained",
            [](ing::Plan &p, kc::Priced &) {
                p.items[1].nature = ing::kInterpreted;
                p.items[1].note = "от т. 3";
            },
            {});
        // Both items go into one warning, unlike the errors, which name one position each.
        row("quantity without source",
            [](ing::Plan &p, kc::Priced &) {
                p.items[1].qtyBasis.clear();
                p.items[2].qtyBasis.clear();
            },
            {},
            {"Количество без записано откъде е: 2, 3."});
        row("construction without part", [](ing::Plan &p, kc::Priced &) { p.items[1].part.clear(); },
            {"[2] е СМР без проектна част и без обяснение (част или note: ремонт на съществуващото по "
             "инвентаризацията)."});
        row("construction as repair",
            [](ing::Plan &p, kc::Priced &) {
                p.items[1].part.clear();
                p.items[1].note = "ремонт на съществуващото";
            },
            {});
        // Compare the next row: the same situation with a conditional part passes, because nothing
        // in the estimate calls for it yet.
        row("design part without design item",
            [](ing::Plan &p, kc::Priced &) { p.designParts << designPart("Конструкции"); },
            {"Проектна част „Конструкции“ е в заданието, а няма позиция за проектиране."});
        row("conditional part unused",
            [](ing::Plan &p, kc::Priced &) { p.designParts << designPart("ВиК", true); }, {});
        // A construction item naming a conditional part makes its design necessary, so the error
        // has a wording different from that of an ordinary part.
        row("conditional part the works need",
            [](ing::Plan &p, kc::Priced &b) {
                p.designParts << designPart("ВиК", true);
                p.items << checkedItem("4", "смр", "ВиК");
                b.positions << position("4", "СМР", 50);
            },
            {"Проектна част „ВиК“ обосновава СМР, а няма позиция за проектиране."});
        // Two construction items name the unlisted part, yet one error covers them both.
        // Архитектура still has its design item, so it adds nothing.
        row("construction part not listed",
            [](ing::Plan &p, kc::Priced &b) {
                p.items[1].part = "Конструкции";
                p.items << checkedItem("4", "смр", "Конструкции");
                b.positions << position("4", "СМР", 50);
            },
            {"СМР сочат част „Конструкции“, а я няма в проектните части — добави я (условна, ако е „при "
             "необходимост“) или формулирай работата като ремонт на съществуващото."});
        // One edit has two effects: Архитектура loses its only design item, which is an error, and
        // Електро is not a listed part, which for a design item is only a warning.
        row("design item part not listed", [](ing::Plan &p, kc::Priced &) { p.items[0].part = "Електро"; },
            {"Проектна част „Архитектура“ е в заданието, а няма позиция за проектиране."},
            {"Позиция за проектиране сочи част „Електро“, която я няма в списъка на проектните части."});
        row("tests not decided", [](ing::Plan &p, kc::Priced &) { p.tests.clear(); },
            {"Не е решено дали изпитванията са в единичните цени или на отделни редове (tests)."});
        // The total becomes 950 and stays in range, so the double counting is the only finding.
        // The amount in the message is the value of the test row.
        row("tests counted twice",
            [](ing::Plan &p, kc::Priced &b) {
                p.tests = ing::kTestsInPrices;
                b.positions[4].unitPrice = 150;
            },
            {"Изпитванията са и в единичните цени, и на отделен ред (150,00 €) — брои се два пъти."});
        // A test row without a price adds nothing to the sum, so nothing is counted twice.
        row("tests in prices, test row unpriced",
            [](ing::Plan &p, kc::Priced &b) {
                p.tests = ing::kTestsInPrices;
                b.positions[4].hasUnitPrice = false;
            },
            {});
        row("tests in prices, test item without position",
            [](ing::Plan &p, kc::Priced &b) {
                p.tests = ing::kTestsInPrices;
                b.positions.removeLast();
            },
            {"[3] е записана в основанията, а я няма в сметката."});
        // Item and position go together, otherwise the mismatch between the two lists would be
        // reported as well.
        row("separate tests without a test row",
            [](ing::Plan &p, kc::Priced &b) {
                p.items.removeLast();
                b.positions.removeLast();
            },
            {}, {"Изпитванията са „на отделни редове“, а такъв ред няма."});
        // The number 1000 stays in the plan; the flag alone decides whether there is a value to
        // compare with.
        row("no estimated value", [](ing::Plan &p, kc::Priced &) { p.hasEstimatedValue = false; }, {},
            {"Няма прогнозна стойност — сметката не е сверена с нея."});
        row("value without quote", [](ing::Plan &p, kc::Priced &) { p.estimatedQuote.clear(); }, {},
            {"Прогнозната стойност е без цитат от документите — откъде е?"});
        // 200 + 2200 + 100 = 2500, and a sum equal to the value is allowed.
        row("sum equals value",
            [](ing::Plan &p, kc::Priced &b) {
                p.estimatedValue = 2500;
                b.positions[3].unitPrice = 2200;
            },
            {});
        row("one cent over",
            [](ing::Plan &p, kc::Priced &b) {
                p.estimatedValue = 2500;
                b.positions[3].unitPrice = 2200.01;
            },
            {"Сметката 2 500,01 € без ДДС е над прогнозната стойност 2 500,00 € (с 0,01 €)." + kTail});
        // 200 + 490 + 100 = 790, which is 79 % of 1000. The next row has 800, exactly 80 %, and
        // stays silent.
        row("below 80 %", [](ing::Plan &, kc::Priced &b) { b.positions[3].unitPrice = 490; }, {},
            {"Сметката е 79" + kBelow});
        row("80 %", [](ing::Plan &, kc::Priced &b) { b.positions[3].unitPrice = 500; }, {});
        // 1 + 1.38 + 0.10 = 2.48, and 80 % of 3.10 is 2.48 as well. Neither is exact in binary, so
        // a bare comparison of doubles could fall on the wrong side of the border.
        row("80 % in cents",
            [](ing::Plan &p, kc::Priced &b) {
                p.estimatedValue = 3.10;
                b.positions[1].unitPrice = 1;
                b.positions[3].unitPrice = 1.38;
                b.positions[4].unitPrice = 0.1;
            },
            {});
        // A sum of zero would be 0 % of the value, but a bill without prices is not judged as too
        // low.
        row("nothing priced",
            [](ing::Plan &, kc::Priced &b) {
                for (kc::Position &pos : b.positions)
                    pos.hasUnitPrice = false;
            },
            {});
        row("limit, letter case aside",
            [](ing::Plan &p, kc::Priced &) { p.limits << limit("проектиране", 200); }, {});
        // Counting the 600 € of the subgroup and the 100 € directly under СМР gives 700, exactly
        // the limit.
        row("limit on a leading part",
            [](ing::Plan &p, kc::Priced &b) {
                b.positions[3].group = "СМР › Покрив";
                p.limits << limit("СМР", 700);
            },
            {});
        // The message repeats the group as the limit spells it, not as the bill does.
        row("limit one cent over",
            [](ing::Plan &p, kc::Priced &) { p.limits << limit("проектиране", 199.99); },
            {"„проектиране“: 200,00 € е над максимума 199,99 € по документацията."});
        row("limit on a missing group", [](ing::Plan &p, kc::Priced &) { p.limits << limit("Надзор", 10); },
            {"Ограничението е към група „Надзор“, а такава в сметката няма."});
        row("missing reference",
            [](ing::Plan &p, kc::Priced &) { p.missingRefs << ing::MissingRef{"Приложение 3", "т. 5.1", {}}; }, {},
            {"Заданието сочи към „Приложение 3“ (т. 5.1), а такъв раздел няма — празнотата не се попълва с "
             "предположения."});
        row("no assumptions", [](ing::Plan &p, kc::Priced &) { p.assumptions.clear(); }, {},
            {"Няма записани допускания — обхват, количества, цени, местоположения, които заданието не дава."});
    }
    // The lists are compared with their order, so a rule that moves inside the check can fail rows
    // that expect several messages.
    void rules()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        Clean c;
        change(c.plan, c.priced);
        const ing::Issues issues = ing::check(c.plan, c.priced);
        QCOMPARE(issues.errors, errors);
        QCOMPARE(issues.warnings, warnings);
    }

    // The third row shows the cut: 27 names give the first 25 and a count of 2. At 25 there is no
    // count at all.
    void listText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tail");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("25") << 25 << "Т24, Т25";
        QTest::newRow("27") << 27 << "Т24, Т25… (още 2)";
    }
    void listText()
    {
        QFETCH(int, count);
        QFETCH(QString, tail);
        QStringList ids;
        for (int i = 1; i <= count; ++i)
            ids << QStringLiteral("Т%1").arg(i);
        const QString text = ing::listText(ids);
        QVERIFY2(tail.isEmpty() ? text.isEmpty() : text.endsWith(tail), qPrintable(text));
        QCOMPARE(text.startsWith(QStringLiteral("Т1, Т2")), count > 2);
    }

    // The report is compared as one text, which fixes the order of sections, blank lines and
    // number format. The sum is 300 + 800 + 100 = 1200, VAT at 20 % is 240, and 1200 of 1500 is 80
    // %.
    void report()
    {
        Clean c;
        c.plan.estimatedValue = 1500;
        c.plan.items[1].nature = ing::kInterpreted;
        c.plan.items[1].note = QStringLiteral("покривът е само ремонт");
        // The event is counted apart from the three positions and, having no nature, is not listed
        // among the interpretations.
        c.plan.items << ing::Item{QStringLiteral("4"), QStringLiteral("събитие"), {}, {}, {}, {}, {}};
        c.plan.exclusions = {{QStringLiteral("Обзавеждане"), QStringLiteral("не се иска"), QString()}};
        c.priced.positions[1].unitPrice = 300;
        c.priced.positions[3].unitPrice = 800;
        // Long enough to be cut: the report keeps 69 characters and an ellipsis, 70 in all.
        c.priced.positions[3].name = QStringLiteral(
            "Ремонт на покрива на сградата с подмяна на хидроизолацията и на отводняването по всички фасади");
        kc::Position event = position("4", "СМР", 0);
        event.hasUnitPrice = false;
        event.source = kc::Source::Event;
        c.priced.positions << event;
        // The prefixes tell the two sources apart in the text: и for the estimate's own issues, к
        // for those of the priced bill.
        const ing::Issues issues{{QStringLiteral("и-грешка")}, {QStringLiteral("и-внимание")}};
        const kc::Issues pricedIssues{{QStringLiteral("к-грешка")}, {QStringLiteral("к-внимание")}};
        QCOMPARE(ing::reportText(c.plan, c.priced, issues, pricedIssues),
                 QStringLiteral(
                     "Инженерингова сметка: 3 позиции, 1 събития без стойност.\n"
                     "Общо без ДДС: 1 200,00 € · ДДС 20 %: 240,00 € · общо с ДДС: 1 440,00 €\n"
                     "Прогнозна стойност: 1 500,00 € без ДДС — сметката е 80 % от нея.\n"
                     "Заданието: 2 точки — 1 с работа (1 с позиция, 0 без позиция с причина, 0 непокрити), "
                     "1 без работа, 0 неразгледани.\n"
                     "\nПо групи:\n- Проектиране: 300,00 €\n- СМР: 900,00 €\n"
                     "\nТълкувания, не изрични изисквания (1 позиции, 800,00 €) — кажи ги на потребителя:\n"
                     "- [2] Ремонт на покрива на сградата с подмяна на хидроизолацията и на отвод… — покривът е "
                     "само ремонт\n"
                     "\nНе е включено:\n- Обзавеждане — не се иска\n"
                     "\nГРЕШКИ:\n- к-грешка\n- и-грешка\n"
                     "\nВНИМАНИЕ (прегледай ги и кажи на потребителя за всяко, което остава):\n- к-внимание\n"
                     "- и-внимание\n"
                     "\nЦените са ориентировъчни, докато не са проверени с анализи или оферти."));
    }

    // At most 30 groups, errors and warnings, the priced bill's own first.
    void reportLimits()
    {
        ing::Plan plan;
        kc::Priced priced;
        // One group of 1 € for each position, so Г31 is the first beyond the limit.
        for (int i = 1; i <= 31; ++i)
            priced.positions << position(QString::number(i), QStringLiteral("Г%1").arg(i), 1);
        ing::Issues issues;
        kc::Issues pricedIssues;
        // The limit is shared by both sources: the 12 errors of the bill leave room for 18 of the
        // 23 others, so и18 is the last one shown.
        for (int i = 1; i <= 12; ++i)
            pricedIssues.errors << QStringLiteral("к%1").arg(i);
        for (int i = 1; i <= 23; ++i)
            issues.errors << QStringLiteral("и%1").arg(i);
        for (int i = 1; i <= 31; ++i)
            issues.warnings << QStringLiteral("в%1").arg(i);
        const QString text = ing::reportText(plan, priced, issues, pricedIssues);
        // The errors follow Г30 directly, so groups beyond the limit are dropped without a line
        // that counts them.
        QVERIFY(text.contains(QStringLiteral("\n- Г30: 1,00 €\n\nГРЕШКИ:\n- к1\n")));
        QVERIFY(!text.contains(QStringLiteral("Г31")));
        QVERIFY(text.contains(QStringLiteral("\n- к12\n- и1\n")));
        QVERIFY(text.contains(QStringLiteral("\n- и18\n\nВНИМАНИЕ")));
        QVERIFY(!text.contains(QStringLiteral("и19")));
        QVERIFY(text.contains(QStringLiteral("\n- в30\n\nЦените")));
        // Sections with nothing to say are left out together with their headings.
        QVERIFY(!text.contains(QStringLiteral("Прогнозна стойност:")));
        QVERIFY(!text.contains(QStringLiteral("Тълкувания")));
        QVERIFY(!text.contains(QStringLiteral("Не е включено")));
    }

    // The share has one decimal at most: 81.234 becomes 81,2, a whole 79 loses its decimal, and
    // 100.05 is rounded up to 100,1.
    void reportShare_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<QString>("share");
        QTest::newRow("81,2") << 812.34 << "81,2";
        QTest::newRow("79") << 790.0 << "79";
        QTest::newRow("above") << 1000.5 << "100,1";
    }
    void reportShare()
    {
        QFETCH(double, sum);
        QFETCH(QString, share);
        ing::Plan plan;
        plan.estimatedValue = 1000;
        plan.hasEstimatedValue = true;
        kc::Priced priced;
        priced.positions << position("1", QString(), sum);
        const QString text = ing::reportText(plan, priced, {}, {});
        QVERIFY2(text.contains(QStringLiteral("\nПрогнозна стойност: 1 000,00 € без ДДС — сметката е %1 % от нея.\n")
                                   .arg(share)),
                 qPrintable(text));
    }
};

// A class with Q_OBJECT defined in a source file needs its generated moc file included at the end,
// after the class itself.
ZMO_TEST(TestIngCheck)
#include "tst_check.moc"
