// The calculation of an estimate over hand-built tables: query evaluation,
// row references, ПО groups, totals, the diagnostics and the limits.
#include "domains/kol/ks/calculate.h"
#include "domains/kol/ks/calculator.h"
#include "domains/kol/ks/diagnostics.h"
#include "domains/kol/ks/evaluate.h"
#include "domains/kol/ks/numbers.h"
#include "domains/kol/ks/query.h"
#include "domains/kol/ks/references.h"
#include "support/testmain.h"

#include <QtTest>

using namespace kol::ks;

namespace ksestimate {

// One markup of a hand-built table.
struct Mk
{
    // The tests rely on this text for two things: „…“ in a query matches against it, and it
    // becomes the first part of the row label.
    QString subject;
    // Entries here replace the Nothing defaults from presentFields(), so a test names just the
    // fields it cares about.
    QHash<QString, Value> fields;
    // A list of pairs instead of a hash, so the columns stay in the order they were written.
    // Queries read them by name in square brackets, as in [Ниво].
    QList<QPair<QString, Value>> columns;
};

Value num(double x)
{
    return Value::ofNumber(x);
}

Value txt(const QString &t)
{
    return Value::ofText(t);
}

// Every markup has these fields, Nothing unless given.
const QStringList &presentFields()
{
    // A field listed here but not set by a markup is present with no value, which evaluates
    // differently from an unknown name: СУМА ПЛОЩ passes over such markups, while the misspelt
    // ПЛОШ is an error.
    static const QStringList f = {QStringLiteral("КОЛИЧЕСТВО"), QStringLiteral("ПЛОЩ"), QStringLiteral("ОБЕМ"),
                                  QStringLiteral("ВИСОЧИНА"),   QStringLiteral("ДЕБЕЛИНА"), QStringLiteral("ЧЕРТЕЖ")};
    return f;
}

// The markups as МАРКИРОВКИ rows with ids m1, m2, …
Tables makeTables(const QList<Mk> &markups)
{
    // Ids, subjects and rows are filled in the same pass, so ids[i] belongs to markups.rows[i] and
    // every id has an entry in subjects.
    Tables t;
    int n = 0;
    for (const Mk &m : markups) {
        Row row;
        // Defaults go in first because a later insert under the same key replaces the earlier one.
        // With the order reversed, the values given by the test would be overwritten by Nothing.
        for (const QString &f : presentFields())
            row.values.insert(f, Value());
        row.values.insert(QStringLiteral("ПРЕДМЕТ"), txt(m.subject));
        for (auto it = m.fields.begin(); it != m.fields.end(); ++it)
            row.values.insert(it.key(), it.value());
        row.columns = m.columns;
        // The counter is raised before use, so the first markup is m1. Expected texts such as
        // „Греда m2 = 4“ depend on this numbering.
        row.id = QStringLiteral("m%1").arg(++n);
        row.label = m.subject + QLatin1Char(' ') + row.id;
        t.ids.append(row.id);
        t.subjects.insert(row.id, m.subject);
        t.markups.rows.append(row);
    }
    return t;
}

// Template rows written "code|name|unit|query", one section.
Estimate makeEstimate(const QStringList &rows)
{
    // The section has to be appended before the loop, since the rows are written into sections[0].
    Estimate e;
    e.sections.append(Section());
    for (const QString &line : rows) {
        const QStringList p = line.split(QLatin1Char('|'));
        // value() gives an empty string past the end, so a line may stop early. A query must not
        // contain "|" itself: the split would cut it there and the rest would be dropped.
        TemplateRow r;
        r.code = p.value(0);
        r.name = p.value(1);
        r.unit = p.value(2);
        r.query = p.value(3);
        e.sections[0].rows.append(r);
    }
    return e;
}

// The row's quantity as a number text, or its error.
QString outcome(const RowResult &r)
{
    // The error is tested first, so a failed row shows its message even if a quantity is set. A
    // row with neither shows "-".
    if (!r.error.isEmpty())
        return r.error;
    return r.hasQuantity ? formatNumber(r.quantity) : QStringLiteral("-");
}

// Searches template rows and the expanded rows under them, so "5.2" finds the second group of row
// 5. With repeated codes the first one in template order wins. The pointer leads into result and
// is valid only while that lives. An unknown code gives nullptr, and most callers dereference at
// once, so they must ask for a code that the calculation produces.
const RowResult *findRow(const Result &result, const QString &code)
{
    for (const SectionResult &s : result.sections)
        for (const RowResult &r : s.rows) {
            if (r.code == code)
                return &r;
            for (const RowResult &g : r.groups)
                if (g.code == code)
                    return &g;
        }
    return nullptr;
}

// Messages as "E|code|text" or "W|code|text".
QStringList messageLines(const Result &result)
{
    // The order of result.messages is kept, so comparing the whole list also checks the order of
    // the messages. The markups attached to a message are left out.
    QStringList lines;
    for (const ResultMessage &m : result.messages)
        lines << (m.error ? QStringLiteral("E|") : QStringLiteral("W|")) + m.code + QLatin1Char('|') + m.text;
    return lines;
}

// The areas 1, 2 and 4 add up to 7, and any subset has a different sum, so a wrong filter shows in
// the result. Height is missing on m1, m4 and m5, area on m4 and m5, and just m1 has the column
// Ниво. The two „отвори“ subjects are there for НЕТО: one belongs to „Стена“, the other to „Стена
// 2“.
QList<Mk> evalMarkups()
{
    return {
        {QStringLiteral("Греда"), {{QStringLiteral("ПЛОЩ"), num(1)}}, {{QStringLiteral("Ниво"), num(1)}}},
        {QStringLiteral("Греда"), {{QStringLiteral("ПЛОЩ"), num(2)}, {QStringLiteral("ВИСОЧИНА"), num(3)}}, {}},
        {QStringLiteral("Стена"),
         {{QStringLiteral("ПЛОЩ"), num(4)}, {QStringLiteral("ВИСОЧИНА"), num(2.5)}, {QStringLiteral("КОЛИЧЕСТВО"), num(10)}},
         {}},
        {QStringLiteral("Стена — отвори"), {{QStringLiteral("КОЛИЧЕСТВО"), num(3)}}, {}},
        {QStringLiteral("Стена 2 — отвори"), {{QStringLiteral("КОЛИЧЕСТВО"), num(1)}}, {}},
    };
}

} // namespace ksestimate

using namespace ksestimate;

// Qt Test runs every private slot as a test. A slot ending in _data fills a table, and its partner
// runs once per line of it, reading the cells with QFETCH.
class TestKsEstimate : public QObject
{
    Q_OBJECT

private slots:
    void driver()
    {
        const Tables t = makeTables({
            {QStringLiteral("Греда"), {{QStringLiteral("КОЛИЧЕСТВО"), num(1.115)}}, {}},
            {QStringLiteral("Греда"), {{QStringLiteral("КОЛИЧЕСТВО"), num(2.2)}}, {}},
            {QStringLiteral("Колона"), {{QStringLiteral("КОЛИЧЕСТВО"), num(4)}}, {}},
        });
        // Row 1 sums 1.115 + 2.2 = 3.315 and is rounded to 3.32. Row 2 multiplies the rounded
        // value, 3.32 * 3 = 9.96; from the raw sum it would be 9.945. The total adds the two
        // rounded quantities, 13.28.
        const Result r = calculate(makeEstimate({QStringLiteral("1|Греди|куб.м|КОЛИЧЕСТВО ОТ „Греда“"),
                                                 QStringLiteral("2|Тройно|куб.м|РЕД 1 * 3")}),
                                   t);
        QCOMPARE(r.sections.size(), 1);
        const SectionResult &s = r.sections.at(0);
        QCOMPARE(s.rows.at(0).quantity, 3.32);
        QCOMPARE(s.rows.at(0).matched, QList<QString>({QStringLiteral("m1"), QStringLiteral("m2")}));
        QCOMPARE(s.rows.at(1).quantity, 9.96);
        QVERIFY(s.rows.at(1).usesRows);
        QCOMPARE(s.totals.size(), 1);
        QCOMPARE(s.totals.at(0).unit, QStringLiteral("куб.м"));
        QCOMPARE(s.totals.at(0).quantity, 13.28);
        // No query takes in m3, so the one message is a warning that carries its id.
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(!r.messages.at(0).error);
        QCOMPARE(r.messages.at(0).text, QStringLiteral("„Колона“: 1 маркировка не е в нито един ред"));
        QCOMPARE(r.messages.at(0).markups, QList<QString>({QStringLiteral("m3")}));
    }

    // A row refers to a later one: that one is computed first, and only once
    // (the steps match those of the template in the other order).
    void laterRowOnce()
    {
        const Tables t = makeTables(evalMarkups());
        // Runs prepare, evaluateAll and assemble by hand, in that order, because calculate()
        // returns a Result and the step counter sits in the calculator's context.
        auto steps = [&t](const QStringList &rows, Result *out) {
            const Estimate e = makeEstimate(rows);
            Calculator c;
            c.prepare(e, t);
            c.evaluateAll();
            *out = c.assemble();
            return c.context.steps;
        };
        Result forward;
        Result backward;
        const qint64 a = steps({QStringLiteral("1|||РЕД 2 + 1"), QStringLiteral("2|||СУМА ПЛОЩ ОТ МАРКИРОВКИ")}, &forward);
        const qint64 b = steps({QStringLiteral("2|||СУМА ПЛОЩ ОТ МАРКИРОВКИ"), QStringLiteral("1|||РЕД 2 + 1")}, &backward);
        // Row 2 gives 1 + 2 + 4 = 7 and row 1 adds 1 to it.
        QCOMPARE(outcome(*findRow(forward, QStringLiteral("1"))), QStringLiteral("8"));
        QCOMPARE(outcome(*findRow(forward, QStringLiteral("2"))), QStringLiteral("7"));
        // All five markups are listed, including m4 and m5, which have no area and add nothing to
        // the sum.
        QCOMPARE(findRow(forward, QStringLiteral("2"))->breakdown.size(), 5);
        // If row 2 were evaluated again when its own turn came, the forward order would need more
        // steps than the backward one.
        QCOMPARE(a, b);
    }

    void totalsAddRounded()
    {
        // Each 0,004 rounds to 0 before it is added, so „м“ totals 0 and not 0.008. „м“ and „М“
        // share one total under the first spelling. In кв.м, 1,2345 becomes 1.235, and adding 1
        // gives 2.235 with the larger number of decimals, 3. Row 5 fails and adds nothing.
        const Result r = calculate(makeEstimate({QStringLiteral("1||м|0,004"), QStringLiteral("2||М|0,004"),
                                                 QStringLiteral("3||кв.м|1,2345 ЗАКРЪГЛИ 3"),
                                                 QStringLiteral("4||кв.м|1"), QStringLiteral("5||м|1/0")}),
                                   makeTables({}));
        const QList<UnitTotal> &totals = r.sections.at(0).totals;
        QCOMPARE(totals.size(), 2);
        QCOMPARE(totals.at(0).unit, QStringLiteral("м"));
        QCOMPARE(totals.at(0).quantity, 0.0);
        QCOMPARE(totals.at(1).quantity, 2.235);
        QCOMPARE(totals.at(1).decimals, 3);
    }

    void evaluation_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // The query doubles as the name of the data line, so a failure report shows which query it
        // was.
        auto row = [](const char *q, const char *e) { QTest::newRow(q) << QString::fromUtf8(q) << QString::fromUtf8(e); };
        // Two texts compare as text, and "1" sorts before "9". On the next line one side is a
        // number, so both compare as numbers and 10 < 9 is false.
        row("\"10\" < \"9\"", "ИСТИНА");
        row("10 < \"9\"", "ЛЪЖА");
        // The remainder takes the sign of the divisor, unlike % in C++, where 7 % -2 is 1 and -7 %
        // 2 is -1.
        row("7 % -2", "-1");
        row("-7 % 2", "1");
        // The comma is the decimal sign and arguments are separated by semicolons, so this call
        // has two arguments: 2.345 and 2.
        row("ТЕКСТ(2,345; 2)", "2,35");
        row("ТЕКСТ(2; 0)", "2");
        row("ТЕКСТ(1; 2000000000)", "ТЕКСТ: знаците са от 0 до 15");
        // A list is spread out when it is the sole argument. Next to other arguments it counts as
        // one value, and that is not a number.
        row("МАКС([1; 5; 3])", "5");
        row("МАКС(1; [5; 3])", "МАКС: „[5; 3]“ не е число");
        row("АБС(1; 2)", "АБС иска 1 аргумента (x)");
        row("КОРЕН(-4)", "КОРЕН от отрицателно число");
        row("1/0", "делене на 0");
        // И and ИЛИ return one of their operands, not ИСТИНА or ЛЪЖА, hence 0 here and 5 on the
        // next line.
        row("0 И 5", "0");
        row("\"\" ИЛИ 5", "5");
        row("\"А\" + 1", "А1");
        row("НИЩО + 1", "„стойността“ няма стойност");
        // There is one argument, the number 2.5. Its text „2,5“ has three characters.
        row("ДЪЛЖИНА(2,5)", "3");
        row("2 МЕЖДУ 1 И 3", "ИСТИНА");
        row("СУМА ПЛОШ ОТ МАРКИРОВКИ", "ПЛОШ — няма такова поле; има ПЛОЩ");
        row("ВИСОЧИНА", "ВИСОЧИНА се чете само в заявка (СУМА ВИСОЧИНА ОТ …)");
        row("СУМА ПЛОЩ ОТ РЕСУРСИ",
            "таблицата РЕСУРСИ не е достъпна в количествената сметка (има МАРКИРОВКИ и АРМИРОВКА)");
        row("площ", "„площ“ — в сметката няма променливи (имената с малки букви са променливи; полетата са с "
                    "ГЛАВНИ, колоните — в [скоби])");
        // Heights above 2 are on m2 and m3, so the sum is 2 + 4 = 6. In КЪДЕТО a markup without
        // height simply does not match; the next line makes the same comparison inside the summed
        // expression, where a missing value is an error.
        row("СУМА ПЛОЩ ОТ МАРКИРОВКИ КЪДЕТО ВИСОЧИНА > 2", "6");
        row("СУМА ПЛОЩ * (ВИСОЧИНА > 2) ОТ МАРКИРОВКИ", "НИЩО не може да се сравнява с „<“ или „>“");
        // A bare field with no value is skipped by СУМА, but arithmetic on a missing value stops
        // the query.
        row("СУМА ВИСОЧИНА + 1 ОТ МАРКИРОВКИ", "„ВИСОЧИНА“ няма стойност");
        // Column names match regardless of case and outer spaces. The condition leaves m1, whose
        // Ниво is 1.
        row("СУМА [ нивО ] ОТ „Греда“ КЪДЕТО ПЛОЩ < 2", "1");
        row("СУМА [Нив] ОТ МАРКИРОВКИ", "няма колона [Нив]; има [Ниво]");
        row("СУМА ПРЕДМЕТ ОТ МАРКИРОВКИ", "СУМА: стойността „Греда“ е текст, а трябва число (Греда m1)");
        // The star works as a pattern on the right of =, ignoring case, and catches the three
        // subjects that begin with „Стена“. On the left, in the next line, it is plain text and
        // equals no subject.
        row("БРОЙ ОТ МАРКИРОВКИ КЪДЕТО ПРЕДМЕТ = \"с*\"", "3");
        row("БРОЙ ОТ МАРКИРОВКИ КЪДЕТО \"с*\" = ПРЕДМЕТ", "0");
        // The smallest of no rows is Nothing, which prints as an empty text, not as 0.
        row("НАЙ-МАЛКО ПЛОЩ ОТ „Няма“", "");
        // The openings of „Стена“ are subtracted: 10 - 3 = 7. „Стена 2 — отвори“ belongs to
        // another subject; counting it too would give 6.
        row("НЕТО „Стена“", "7");
        row("СУМА ПЛОЩ ОТ „Греда“ И „Стена“", "7");
    }

    void evaluation()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        const Tables t = makeTables(evalMarkups());
        ParsedQuery q;
        QString error;
        // Every query in the table must parse. Errors expected there come from evaluation, and a
        // parse error ends the test here with its text.
        QVERIFY2(parseQuery(query, &q, &error, nullptr), qPrintable(error));
        Calculator c;
        // No estimate is prepared here, so the tables are set by hand, both on the calculator and
        // on the context that evalNode receives.
        c.tables = &t;
        c.context.tables = &t;
        QString got;
        // evalNode reports failure by throwing, so the message takes the place of the value and
        // both kinds of outcome fit in one column.
        try {
            got = toText(evalNode(c.context, q.expr));
        } catch (const EvalError &e) {
            got = e.message;
        }
        QCOMPARE(got, expected);
    }

    void breakdown_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("lines");
        // A factor outside the sum is applied to each line, 1 * 2 and 2 * 2, so the lines add up
        // to the row's quantity of 6.
        QTest::newRow("sum") << QStringLiteral("СУМА ПЛОЩ ОТ „Греда“ * 2")
                             << QStringList{"Греда m1 = 2", "Греда m2 = 4"};
        // A count gives 1 per markup; the minus and the division turn that into -0.5 each.
        QTest::newRow("count") << QStringLiteral("-(БРОЙ ОТ „Греда“) / 2")
                               << QStringList{"Греда m1 = -0,5", "Греда m2 = -0,5"};
        QTest::newRow("net") << QStringLiteral("НЕТО „Стена“")
                             << QStringList{"Стена m3 = 10", "Стена — отвори m4 = -3"};
        // The added 1 belongs to no single markup, so the lines name the markups without values.
        QTest::newRow("other") << QStringLiteral("СУМА ПЛОЩ ОТ „Греда“ + 1")
                               << QStringList{"Греда m1", "Греда m2"};
    }

    void breakdown()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, lines);
        const Result r = calculate(makeEstimate({QStringLiteral("1|||") + query}), makeTables(evalMarkups()));
        QCOMPARE(QStringList(r.sections.at(0).rows.at(0).breakdown), lines);
    }

    void references_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // Both rows of a cycle get the same text, starting from the row where it was first
        // entered. That is why the B case also expects A first.
        QTest::newRow("cycle A") << QStringList{"A|||РЕД B", "B|||РЕД A"} << QStringLiteral("A") << QStringLiteral("Цикъл: A → B → A");
        QTest::newRow("cycle B") << QStringList{"A|||РЕД B", "B|||РЕД A"} << QStringLiteral("B") << QStringLiteral("Цикъл: A → B → A");
        // Row 1 leads into the cycle without being part of it. It gets the cycle's message, and
        // the path leaves row 1 out.
        QTest::newRow("cycle reached") << QStringList{"1|||РЕД 2", "2|||РЕД 3", "3|||РЕД 2"} << QStringLiteral("1")
                                       << QStringLiteral("Цикъл: 2 → 3 → 2");
        // РЕД treats 2,1 and 2.1 as the same code.
        QTest::newRow("comma code") << QStringList{"2.1|||5", "x|||РЕД 2,1"} << QStringLiteral("x") << QStringLiteral("5");
        QTest::newRow("repeated") << QStringList{"4|||1", "4|||2", "x|||РЕД 4", "y|||РЕД x"} << QStringLiteral("x")
                                  << QStringLiteral("кодът 4 е повторен (2 реда) - РЕД не знае кой");
        QTest::newRow("by bill") << QStringList{"7|||ПО ВП", "x|||РЕД 7"} << QStringLiteral("x")
                                 << QStringLiteral("ред 7 е „по ВП“ - няма количество");
        QTest::newRow("no query") << QStringList{"7|Бетон||", "x|||РЕД 7"} << QStringLiteral("x") << QStringLiteral("ред 7 няма заявка");
        // The referring row says which row failed and does not repeat the cause, here the division
        // by 0.
        QTest::newRow("with error") << QStringList{"7|||1/0", "x|||РЕД 7"} << QStringLiteral("x") << QStringLiteral("ред 7 е с грешка");
        QTest::newRow("suggestion") << QStringList{"1.2|||1", "x|||РЕД 12"} << QStringLiteral("x") << QStringLiteral("няма ред с код 12 - може би 1.2?");
        QTest::newRow("no suggestion") << QStringList{"1.2|||1", "x|||РЕД 845"} << QStringLiteral("x") << QStringLiteral("няма ред с код 845");
        // 1,005 rounds to 1.01, giving 1010. A plain round(1.005 * 100) in doubles would give
        // 1.00, because the product falls just under 100.5.
        QTest::newRow("rounded") << QStringList{"1|||1,005", "x|||РЕД 1 * 1000"} << QStringLiteral("x") << QStringLiteral("1010");
    }

    void references()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const Result r = calculate(makeEstimate(rows), makeTables({}));
        const RowResult *row = findRow(r, code);
        QVERIFY(row);
        QCOMPARE(outcome(*row), expected);
    }

    void chain_data()
    {
        QTest::addColumn<int>("length");
        // These lengths sit on both sides of the limit: 200 rows in a chain still work, 201 do
        // not.
        QTest::newRow("200") << 200;
        QTest::newRow("201") << 201;
    }

    void chain()
    {
        QFETCH(int, length);
        QStringList rows;
        // Each row refers to the next and only the last holds a number, so evaluating row 1 first
        // has to go down the whole chain before any row gets a value.
        for (int i = 1; i < length; ++i)
            rows << QStringLiteral("%1|||РЕД %2").arg(i).arg(i + 1);
        rows << QStringLiteral("%1|||1").arg(length);
        const Result r = calculate(makeEstimate(rows), makeTables({}));
        if (length <= 200) {
            QCOMPARE(outcome(*findRow(r, QStringLiteral("1"))), QStringLiteral("1"));
            QCOMPARE(r.errors(), 0);
        } else {
            // The step from row 200 to row 201 is the one that goes over. Row 200 gets the limit
            // message, the rows above report that the next one failed, and row 201, which refers
            // to nothing, still gives 1.
            QCOMPARE(outcome(*findRow(r, QStringLiteral("200"))), QStringLiteral("твърде дълга верига от РЕД (над 200)"));
            QCOMPARE(outcome(*findRow(r, QStringLiteral("1"))), QStringLiteral("ред 2 е с грешка"));
            QCOMPARE(outcome(*findRow(r, QStringLiteral("201"))), QStringLiteral("1"));
        }
    }

    // Nested evaluations count across row references: a chain of deep
    // queries stops with a message instead of exhausting the stack.
    void depthAcrossRows()
    {
        QStringList rows;
        // A chain of 150 rows is under the limit of 200, so that check cannot stop it. The 30
        // nested minuses per row make the depth: 149 * 30 = 4470 levels if counted through the
        // references.
        const QString minus = QStringLiteral("- ").repeated(30);
        for (int i = 1; i < 150; ++i)
            rows << QStringLiteral("%1|||%2РЕД %3").arg(i).arg(minus).arg(i + 1);
        rows << QStringLiteral("150|||1");
        const Result r = calculate(makeEstimate(rows), makeTables({}));
        bool deep = false;
        // Any row may be the one that hits the limit; the test does not fix which, so it stays
        // valid if the depth limit changes moderately.
        for (const RowResult &row : r.sections.at(0).rows)
            deep = deep || row.error == QStringLiteral("заявката е твърде дълбока");
        QVERIFY(deep);
        QCOMPARE(outcome(*findRow(r, QStringLiteral("150"))), QStringLiteral("1"));
    }

    void grouping()
    {
        auto level = [](const Value &v, double area) {
            return Mk{QStringLiteral("Плоча"), {{QStringLiteral("ПЛОЩ"), num(area)}}, {{QStringLiteral("Ниво"), v}}};
        };
        // Areas 1, 2, 4 and 8 make every sum point to its markups: 10 for level 9 can only be 2 +
        // 8.
        const Tables t = makeTables({level(num(10), 1), level(num(9), 2), level(num(2), 4), level(num(9), 8)});
        // Rows 5, 6 and 9 give 15, 10 and 15, which makes the total of 40 checked at the end; rows
        // 7 and 8 fail and add nothing. Adding the groups as well as their row would count the
        // areas of rows 5 and 9 twice.
        const Result r = calculate(makeEstimate({QStringLiteral("5|Бетон {}|кв.м|СУМА ПЛОЩ ОТ МАРКИРОВКИ ПО [Ниво]"),
                                                 QStringLiteral("6||кв.м|РЕД 5.2"), QStringLiteral("7||кв.м|РЕД 5.4"),
                                                 QStringLiteral("8||кв.м|СУМА ПЛОЩ ОТ МАРКИРОВКИ + РЕД 6 ПО [Ниво]"),
                                                 QStringLiteral("9|Плоча|кв.м|СУМА ПЛОЩ ОТ МАРКИРОВКИ ПО [Ниво] "
                                                                "ЗАКРЪГЛИ 0 НАГОРЕ")}),
                                   t);
        const RowResult &row = *findRow(r, QStringLiteral("5"));
        QVERIFY(row.grouped);
        QStringList groups;
        for (const RowResult &g : row.groups)
            groups << QStringLiteral("%1 %2 %3 %4").arg(g.code, g.name, formatNumber(g.quantity)).arg(g.matched.size());
        // Number groups are sorted by value, 2, 9, 10; as text, 10 would come first. The codes 5.1
        // to 5.3 follow this order, so РЕД 5.2 depends on it.
        QCOMPARE(groups, QStringList({"5.1 Бетон 2 4 1", "5.2 Бетон 9 10 2", "5.3 Бетон 10 1 1"}));
        QCOMPARE(row.quantity, 15.0);
        QCOMPARE(outcome(*findRow(r, QStringLiteral("6"))), QStringLiteral("10"));
        QCOMPARE(outcome(*findRow(r, QStringLiteral("7"))), QStringLiteral("ред 5 има 3 разгънати реда - няма 5.4"));
        QCOMPARE(outcome(*findRow(r, QStringLiteral("8"))), QStringLiteral("ред с ПО не може да съдържа РЕД"));
        QVERIFY(findRow(r, QStringLiteral("8"))->groups.isEmpty());
        // The group value replaces {} in the name. A name without {} gets it appended after a
        // dash.
        QCOMPARE(findRow(r, QStringLiteral("9.1"))->name, QStringLiteral("Плоча - 2"));
        // Each group rounds up; the sum is not rounded up again.
        QCOMPARE(outcome(*findRow(r, QStringLiteral("9"))), QStringLiteral("15"));
        // The ПО row counts once in the totals.
        QCOMPARE(r.sections.at(0).totals.at(0).quantity, 40.0);
    }

    void groupKeys()
    {
        auto level = [](const Value &v) {
            return Mk{QStringLiteral("Плоча"), {{QStringLiteral("ПЛОЩ"), num(1)}}, {{QStringLiteral("Ниво"), v}}};
        };
        // Six markups fall into four groups. The blank text joins the missing value, and the two
        // spellings of „етаж 1“ join despite case and outer space, while the number 2 and the text
        // "2" stay apart.
        const Tables t = makeTables({level(txt(QStringLiteral(" "))), level(num(2)), level(txt(QStringLiteral("2"))),
                                     level(Value()), level(txt(QStringLiteral("етаж 1"))),
                                     level(txt(QStringLiteral("Етаж 1 ")))});
        // The row has no code, so its groups are numbered 1, 2, 3 without a prefix and dot.
        const Result r = calculate(makeEstimate({QStringLiteral("|||БРОЙ ОТ МАРКИРОВКИ ПО [Ниво]")}), t);
        QStringList groups;
        for (const RowResult &g : r.sections.at(0).rows.at(0).groups)
            groups << QStringLiteral("%1:%2=%3").arg(g.code, g.groupValue, formatNumber(g.quantity));
        QCOMPARE(groups, QStringList({"1:етаж 1=2", "2:2=1", "3:2=1", "4:(без стойност)=2"}));
        // The prefix records the kind of value, which keeps the number 2 and the text "2" from
        // sharing a key. Text is trimmed before it goes in.
        QCOMPARE(groupKey(num(2)), QStringLiteral("ч:2"));
        QCOMPARE(groupKey(txt(QStringLiteral(" 2"))), QStringLiteral("т:2"));
    }

    void diagnostics_data()
    {
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        const QStringList plain{"Плоча"};
        QTest::newRow("unit") << plain << QStringList{"4||м|СУМА ОБЕМ ОТ МАРКИРОВКИ"}
                              << QStringList{"W|4|Ред 4: мярката „м“ не отговаря на заявката - ОБЕМ дава куб.м"};
        // „М3“ is recognised in upper case, and multiplying by the plain number 1,1 leaves the
        // area an area.
        QTest::newRow("unit upper") << plain << QStringList{"1||М3|СУМА ПЛОЩ * 1,1 ОТ МАРКИРОВКИ"}
                                    << QStringList{"W|1|Ред 1: мярката „М3“ не отговаря на заявката - ПЛОЩ дава кв.м"};
        QTest::newRow("count") << plain << QStringList{"1||м|БРОЙ ОТ МАРКИРОВКИ"}
                               << QStringList{"W|1|Ред 1: мярката „м“ не отговаря на заявката - БРОЙ дава бр"};
        // No warning comes when either side is unclear: a product of two fields has no determined
        // unit, and „лв“ is not a measure that can be compared.
        QTest::newRow("undetermined") << plain
                                      << QStringList{"4||м|СУМА ПЛОЩ * ВИСОЧИНА ОТ МАРКИРОВКИ",
                                                     "5||лв|СУМА ОБЕМ ОТ МАРКИРОВКИ"}
                                      << QStringList{};
        // Row 2 counts all markups, so no warning about uncaught ones mixes with the one tested.
        // Several other cases use the same trick.
        QTest::newRow("wildcard subject")
            << QStringList{"Колони · Етаж 1", "Плочи · Етаж 1"}
            << QStringList{"1||кв.м|СУМА ПЛОЩ ОТ „Клони*“", "2||бр|БРОЙ ОТ МАРКИРОВКИ"}
            << QStringList{"W|1|Ред 1: няма маркировки с предмет „Клони*“ - може би „Колони*“?"};
        // Each subject in the query is checked separately. „Клони“ without a star is too far from
        // the full „Колони · Етаж 1“, so it gets no suggestion.
        QTest::newRow("near subject")
            << QStringList{"Колони · Етаж 1", "Плочи · Етаж 1"}
            << QStringList{"1||кв.м|СУМА ПЛОЩ ОТ „Колони · Етаж1“ И „Клони“", "2||бр|БРОЙ ОТ МАРКИРОВКИ"}
            << QStringList{"W|1|Ред 1: няма маркировки с предмет „Колони · Етаж1“ - може би „Колони · Етаж 1“?",
                           "W|1|Ред 1: няма маркировки с предмет „Клони“"};
        // The two spellings are one code, reported once: the text shows the first spelling, while
        // the message is filed under 2.1.
        QTest::newRow("codes") << plain << QStringList{"2,1||бр|БРОЙ ОТ МАРКИРОВКИ", "2.1||бр|БРОЙ ОТ МАРКИРОВКИ"}
                               << QStringList{"W|2.1|Кодът 2,1 е повторен в 2 реда"};
        // A named row without a query gets a warning; a completely blank row is passed over.
        QTest::newRow("no query") << plain << QStringList{"|Бетон||", "|||", "1||бр|БРОЙ ОТ МАРКИРОВКИ"}
                                  << QStringList{"W||Ред „Бетон“: няма заявка"};
        // Row 2 matches nothing and is reported. Row 3 catches no markups either, but it takes its
        // value through РЕД and gets no such warning.
        QTest::newRow("nothing caught")
            << plain << QStringList{"1||бр|БРОЙ ОТ МАРКИРОВКИ", "2||бр|БРОЙ ОТ МАРКИРОВКИ КЪДЕТО ПЛОЩ > 5", "3||бр|РЕД 2"}
            << QStringList{"W|2|Ред 2: заявката не хваща нито една маркировка"};
        // Errors come before warnings even though the warning belongs to the first row.
        QTest::newRow("errors first")
            << plain << QStringList{"1||м|СУМА ОБЕМ ОТ МАРКИРОВКИ", "2|||1/0", "3||бр|1 +"}
            << QStringList{"E|2|Ред 2: делене на 0", "E|3|Ред 3: " + checkMessage("1 +"),
                           "W|1|Ред 1: мярката „м“ не отговаря на заявката - ОБЕМ дава куб.м"};
        // Subjects that differ only in case are counted together under the first spelling, and an
        // empty subject is shown as „(без предмет)“.
        QTest::newRow("uncaught")
            << QStringList{"Плочи · Етаж 1", "плочи · етаж 1", "", "Колони"}
            << QStringList{"1||бр|БРОЙ ОТ „Колони“"}
            << QStringList{"W||„Плочи · Етаж 1“: 2 маркировки не са в нито един ред",
                           "W||„(без предмет)“: 1 маркировка не е в нито един ред"};
        // Without a single parsed query the uncaught markup is not reported, in contrast to the
        // next case, where РЪЧНО and ПО ВП are enough to bring the warning.
        QTest::newRow("no parsed query") << plain << QStringList{"|||"} << QStringList{};
        QTest::newRow("manual") << plain << QStringList{"1||м|РЪЧНО 1", "2||м|ПО ВП"}
                                << QStringList{"W||„Плоча“: 1 маркировка не е в нито един ред"};
    }

    void diagnostics()
    {
        QFETCH(QStringList, subjects);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        QList<Mk> markups;
        // Every markup has area, volume and height 1, so the cases differ only in subjects and
        // template rows.
        for (const QString &s : subjects)
            markups.append(Mk{s,
                              {{QStringLiteral("ПЛОЩ"), num(1)},
                               {QStringLiteral("ОБЕМ"), num(1)},
                               {QStringLiteral("ВИСОЧИНА"), num(1)}},
                              {}});
        const Result r = calculate(makeEstimate(rows), makeTables(markups));
        QCOMPARE(messageLines(r), expected);
    }

    void rowLabels()
    {
        TemplateRow row;
        // A name of 50 letters is cut to 40 and an ellipsis added. The row object is then reused:
        // with no name and no code it has a fixed label, and a code is trimmed before it is shown.
        row.name = QStringLiteral("А").repeated(50);
        QCOMPARE(rowLabel(row), QStringLiteral("Ред „") + QStringLiteral("А").repeated(40) + QStringLiteral("…“"));
        row.name.clear();
        QCOMPARE(rowLabel(row), QStringLiteral("Ред без код"));
        row.code = QStringLiteral(" 2.1 ");
        QCOMPARE(rowLabel(row), QStringLiteral("Ред 2.1"));
    }

    // Past the step limit a row and every later one fail; earlier rows keep
    // their quantities.
    void stepLimit()
    {
        QList<Mk> markups;
        for (int i = 0; i < 2000; ++i)
            markups.append(Mk{QStringLiteral("Плоча"), {{QStringLiteral("ПЛОЩ"), num(1)}}, {}});
        const Tables t = makeTables(markups);
        QStringList terms;
        // 600 terms over 2000 markups give 1 200 000. One such row fits under the limit of 5 000
        // 000 steps and the second goes over, which shows that steps add up across rows.
        for (int i = 0; i < 600; ++i)
            terms << QStringLiteral("ПЛОЩ");
        const QString heavy = QStringLiteral("СУМА ") + terms.join(QStringLiteral(" + ")) + QStringLiteral(" ОТ МАРКИРОВКИ");
        const Result r = calculate(makeEstimate({QStringLiteral("1||кв.м|СУМА ПЛОЩ ОТ МАРКИРОВКИ"),
                                                 QStringLiteral("2||кв.м|") + heavy, QStringLiteral("3||кв.м|") + heavy,
                                                 QStringLiteral("4||кв.м|7")}),
                                   t);
        const QString stop = QStringLiteral("изчислението спря — повече от 5 000 000 стъпки");
        QCOMPARE(outcome(*findRow(r, QStringLiteral("1"))), QStringLiteral("2000"));
        QCOMPARE(outcome(*findRow(r, QStringLiteral("2"))), QStringLiteral("1200000"));
        QCOMPARE(outcome(*findRow(r, QStringLiteral("3"))), stop);
        // Row 4 is just the number 7, yet it fails: once the limit is passed, no later row is
        // evaluated.
        QCOMPARE(outcome(*findRow(r, QStringLiteral("4"))), stop);
    }

    // A ПО row over many pages spends its steps on each group's own rows.
    void manyGroups()
    {
        QList<Mk> markups;
        markups.reserve(50000);
        // 100 pages of 500 markups. Going through all 50 000 for each of the 100 groups would take
        // 5 000 000 visits before any condition is evaluated, so the row passes only if a group
        // looks at its own markups.
        for (int page = 1; page <= 100; ++page)
            for (int i = 0; i < 500; ++i)
                markups.append(Mk{QStringLiteral("Стена"),
                                  {{QStringLiteral("ЧЕРТЕЖ"), txt(QStringLiteral("Лист %1").arg(page))},
                                   {QStringLiteral("ПЛОЩ"), num(1)},
                                   {QStringLiteral("ВИСОЧИНА"), num(i % 2 ? 0.1 : 3)},
                                   {QStringLiteral("ДЕБЕЛИНА"), num(0.25)}},
                                  {}});
        const Tables t = makeTables(markups);
        const Result r = calculate(
            makeEstimate({QStringLiteral("1|{}|кв.м|СУМА ПЛОЩ ОТ МАРКИРОВКИ КЪДЕТО ВИСОЧИНА > 0,2 И ДЕБЕЛИНА < 0,5 "
                                         "ПО ЧЕРТЕЖ")}),
            t);
        const RowResult &row = r.sections.at(0).rows.at(0);
        QCOMPARE(row.error, QString());
        QCOMPARE(row.groups.size(), 100);
        // „Лист 2“ comes second, where a plain text sort would put „Лист 10“. Digits inside the
        // text are compared as numbers.
        QCOMPARE(row.groups.at(1).name, QStringLiteral("Лист 2"));
        // Every second markup has height 0.1 and fails the condition, leaving 250 of 500 per page
        // and 25 000 in all.
        QCOMPARE(row.groups.at(99).quantity, 250.0);
        QCOMPARE(row.quantity, 25000.0);
    }

    // A very long subject gets its warning without a suggestion.
    void longSubject()
    {
        // 43 repeats make 301 characters, and the cut to 300 removes the final space. The markup's
        // subject differs in its last character alone, so it is the length that rules out a
        // suggestion here.
        const QString subject = QStringLiteral("Колона ").repeated(43).left(300);
        const Result r = calculate(makeEstimate({QStringLiteral("1||бр|БРОЙ ОТ „%1“").arg(subject)}),
                                   makeTables({{subject.left(299) + QLatin1Char('X'), {}, {}}}));
        // Only the first message is compared, as a warning for the uncaught markup may follow.
        // value(0) gives an empty text if there are no messages, so the comparison fails without
        // an assert.
        QCOMPARE(messageLines(r).value(0),
                 QStringLiteral("W|1|Ред 1: няма маркировки с предмет „%1“").arg(subject.trimmed()));
        QCOMPARE(closestName(QStringLiteral("ПЛОШ"), {QStringLiteral("ПЛОЩ")}), QStringLiteral("ПЛОЩ"));
        // Both candidates are one missing letter away; on a tie the first in the list is returned.
        QCOMPARE(closestName(QStringLiteral("ВИСОЧИНА"), {QStringLiteral("ВИСОЧНА"), QStringLiteral("ВИСОЧИН")}),
                 QStringLiteral("ВИСОЧНА"));
        // Six missing letters are too many for a suggestion, and the result is then an empty
        // string.
        QCOMPARE(closestName(QStringLiteral("АБВГДЕЖЗИ"), {QStringLiteral("АБВ")}), QString());
    }

private:
    // Takes the expected text from the parser itself, so the diagnostics test does not depend on
    // the wording of syntax errors. A query that parses gives an empty string.
    static QString checkMessage(const QString &query)
    {
        ParsedQuery q;
        QString error;
        return parseQuery(query, &q, &error, nullptr) ? QString() : error;
    }
};

ZMO_TEST(TestKsEstimate)

#include "tst_ksestimate.moc"
