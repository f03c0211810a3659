/*
 * Pins down the calculator's grammar, number format and error phrases. A table of expressions goes
 * straight to the static evaluate() and format(), each row giving either an answer or a phrase.
 * Other tests go through run() and compare the whole text and detail that the tool returns. The
 * last pair feeds in nesting far beyond the depth limit, then nesting just inside it.
 */
#include "agent/tools/calculatetool.h"
#include "support/testmain.h"

#include <QJsonObject>
#include <QTest>

class TestCalculator : public QObject
{
    Q_OBJECT

    static ToolResult calc(const QString &expression)
    {
        CalculateTool tool;
        return tool.run(QJsonObject{{QStringLiteral("expression"), expression}}, ToolContext());
    }

private Q_SLOTS:
    void evaluate_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("answer"); // the formatted number, or empty
        QTest::addColumn<QString>("error");  // the phrase, or empty

        // A row made by ok() leaves the error empty and one made by bad() the answer; evaluate()
        // below chooses its branch by the empty error.
        const auto ok = [](const char *name, const QString &e, const char *a) {
            QTest::newRow(name) << e << QString::fromUtf8(a) << QString();
        };
        const auto bad = [](const char *name, const QString &e, const char *err) {
            QTest::newRow(name) << e << QString() << QString::fromUtf8(err);
        };

        // 12.5 * 3.2 is 40, less 4 is 36, and 36 * 1.05 is 37.8.
        ok("example", QStringLiteral("(12.5 * 3.2 - 4) * 1.05"), "37.8");
        ok("round two", QStringLiteral("round(1250 * 16.18, 2)"), "20225");
        ok("decimal comma", QStringLiteral("12,5 * 2"), "25");
        // Plain parentheses do not make the comma a separator; only a function call does, as the
        // next row shows.
        ok("comma in parens", QStringLiteral("(12,5) * 2"), "25");
        // Two arguments: 12 rounded to 5 places stays 12, while a decimal 12.5 would round to 13.
        ok("comma in function", QStringLiteral("round(12,5)"), "12");
        // Both signs separate here, giving 1, 5 and 2; read as 1 and 5.2 the answer would be 5.2.
        ok("semicolon", QStringLiteral("max(1;5,2)"), "5");
        // Powers group from the right: 2^(3^2) = 2^9 = 512, not 8^2 = 64.
        ok("right power", QStringLiteral("2^3^2"), "512");
        // The sign belongs to the base, so this is (-2)^2 = 4, unlike the usual mathematical
        // reading, which gives -4.
        ok("sign binds tighter", QStringLiteral("-2^2"), "4");
        ok("negative exponent", QStringLiteral("2^-1"), "0.5");
        ok("double sign", QStringLiteral("--5"), "5");
        ok("unicode operators", QStringLiteral("2 × 3 ÷ 4 − 1"), "0.5");
        ok("round half up", QStringLiteral("round(2.5)"), "3");
        // Halves go away from zero; rounding to even or upwards would give -2.
        ok("round half down", QStringLiteral("round(-2.5)"), "-3");
        ok("round tens", QStringLiteral("round(123.456, -1)"), "120");
        // In doubles the sum is 0.30000000000000004, so the answer depends on format() rounding to
        // six decimals, as do the rows down to pi.
        ok("point one", QStringLiteral("0.1+0.2"), "0.3");
        ok("third", QStringLiteral("1/3"), "0.333333");
        ok("two thirds", QStringLiteral("2/3"), "0.666667");
        ok("near integer", QStringLiteral("3.0000000001"), "3");
        ok("pi upper", QStringLiteral("PI"), "3.141593");
        ok("function case", QStringLiteral("Sqrt(16)"), "4");
        ok("leading point", QStringLiteral(".5 + ,5"), "1");
        ok("space kinds", QStringLiteral("\u00a01\u2003+\t2\u0085"), "3");
        ok("space before call", QStringLiteral("abs (-3)"), "3");
        ok("min", QStringLiteral("min(4, -2, 7)"), "-2");
        ok("ceil floor", QStringLiteral("ceil(1.2) + floor(-1.2)"), "0");
        // Rounded to six decimals this is zero, and the minus must vanish with it.
        ok("tiny negative", QStringLiteral("-0.0000001"), "0");
        ok("minus zero", QStringLiteral("-0"), "0");
        // A double holds this half exactly, and format() must write all 17 digits without an
        // exponent.
        ok("big", QStringLiteral("10^15 + 0.5"), "1000000000000000.5");

        // A second number right after the first is refused at its first digit, so spaces cannot
        // group thousands.
        bad("grouped thousands", QStringLiteral("1 000"), "неочакван символ „0“");
        bad("trailing point", QStringLiteral("5."), "неочакван символ „.“");
        bad("exponent", QStringLiteral("1e3"), "неочакван символ „e“");
        bad("implied product", QStringLiteral("2(3)"), "неочакван символ „(“");
        bad("implied pi", QStringLiteral("2pi"), "неочакван символ „p“");
        bad("division by zero", QStringLiteral("10/0"), "деление на нула");
        bad("division by zero sum", QStringLiteral("10/(1-1)"), "деление на нула");
        bad("overflow", QStringLiteral("10^400"), "резултатът не е крайно число (деление на нула?)");
        // A negative base with a fractional power gives NaN, which shares its message with the
        // infinite result above.
        bad("odd root", QStringLiteral("(-8)^(1/3)"), "резултатът не е крайно число (деление на нула?)");
        bad("sqrt negative", QStringLiteral("sqrt(-1)"), "корен от отрицателно число");
        bad("sqrt none", QStringLiteral("sqrt()"), "sqrt очаква 1 аргумента");
        bad("sqrt two", QStringLiteral("sqrt(1, 2)"), "sqrt очаква 1 аргумента");
        // The phrase speaks of 2 arguments, although round(2.5) above shows that the second may be
        // left out.
        bad("round three", QStringLiteral("round(1, 2, 3)"), "round очаква 2 аргумента");
        bad("min none", QStringLiteral("min()"), "min без аргументи");
        bad("unknown function", QStringLiteral("foo(1)"), "непозната функция „foo“");
        bad("unknown word", QStringLiteral("e"), "непозната дума „e“");
        // Names are lower-cased and end at a digit, so this reads as log followed by 1; without a
        // bracket right after it, log is an unknown word and not an unknown function.
        bad("digits end a name", QStringLiteral("LOG10(5)"), "непозната дума „log“");
        bad("cyrillic word", QStringLiteral("Пи"), "непозната дума „пи“");
        bad("incomplete", QStringLiteral("2+"), "непълен израз");
        bad("blank", QStringLiteral("   "), "непълен израз");
        bad("open paren", QStringLiteral("(2+3"), "липсва затваряща скоба");
        bad("open call", QStringLiteral("sqrt(4"), "липсва затваряща скоба след sqrt");
        // The division fails before foo is reached, and the first error is the one kept.
        bad("first error only", QStringLiteral("1/0 + foo"), "деление на нула");
        bad("unexpected symbol", QStringLiteral("2 # 3"), "неочакван символ „#“");
        // The symbol takes two UTF-16 units; naming only the first would put half a pair into the
        // message.
        bad("astral symbol whole", QStringLiteral("1 + \U0001F600"), "неочакван символ „\U0001F600“");
    }

    void evaluate()
    {
        QFETCH(QString, expression);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        // A marker that no row yields, so the last comparison can show that a failed evaluation
        // wrote nothing.
        double value = -12345;
        QString phrase;
        const bool ok = CalculateTool::evaluate(expression, &value, &phrase);
        QCOMPARE(phrase, error);
        QCOMPARE(ok, error.isEmpty());
        if (ok)
            QCOMPARE(CalculateTool::format(value), answer);
        else
            QCOMPARE(value, -12345.0); // left alone on failure
    }

    void runGivesTextAndDetail()
    {
        const ToolResult r = calc(QStringLiteral("(12.5 * 3.2 - 4) * 1.05"));
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("37.8"));
        QCOMPARE(r.detail, QStringLiteral("(12.5 * 3.2 - 4) * 1.05 = 37.8"));
        QVERIFY(r.ui.isEmpty());
    }

    void runFailures_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QStringLiteral("10/0")
                              << QStringLiteral("Изразът „10/0“ не може да се пресметне: деление на нула.");
        QTest::newRow("grouping")
            << QStringLiteral("1 000")
            << QStringLiteral("Изразът „1 000“ не може да се пресметне: неочакван символ „0“.");
        // Placeholders inside the expression stay as typed.
        QTest::newRow("percent") << QStringLiteral("%1 + %2")
                                 << QStringLiteral("Изразът „%1 + %2“ не може да се пресметне: "
                                                   "неочакван символ „%“.");
    }

    void runFailures()
    {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        const ToolResult r = calc(expression);
        QVERIFY(r.isError);
        QCOMPARE(r.text, text);
        QCOMPARE(r.detail, text);
    }

    // Deep nesting of every kind ends in a clear error, not a crash.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("expression");
        // Has to stay above MaxDepth, or the rows would not reach the expected error.
        const int n = 10000;
        QTest::newRow("parentheses") << QString(n, u'(') + QStringLiteral("1") + QString(n, u')');
        QTest::newRow("signs") << QString(n, u'-') + QStringLiteral("1");
        QString powers = QStringLiteral("1");
        // Because powers group from the right, each further ^1 lies one level deeper.
        for (int i = 0; i < n; ++i)
            powers += QStringLiteral("^1");
        QTest::newRow("powers") << powers;
        QTest::newRow("calls") << QStringLiteral("abs(").repeated(n) + QStringLiteral("1")
                                      + QString(n, u')');
    }

    void deepNesting()
    {
        QFETCH(QString, expression);
        QString phrase;
        // The null pointer also shows that a failing call needs no place for its result; the call
        // below does the same for the phrase.
        QVERIFY(!CalculateTool::evaluate(expression, nullptr, &phrase));
        QCOMPARE(phrase, QStringLiteral("твърде дълбоко влагане (над %1 нива)")
                             .arg(CalculateTool::MaxDepth));
        // Nesting just inside the bound still works.
        const int inside = CalculateTool::MaxDepth - 1;
        double v = 0;
        QVERIFY(CalculateTool::evaluate(QString(inside, u'(') + QStringLiteral("7")
                                            + QString(inside, u')'),
                                        &v, nullptr));
        QCOMPARE(v, 7.0);
    }
};

ZMO_TEST(TestCalculator)
#include "tst_calculator.moc"
