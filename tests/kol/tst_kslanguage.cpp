// The estimate language of the quantity books: number texts and roundings,
// patterns and literals, the template text both ways, the query grammar with
// its bounds, the row settings and the result texts.
#include "domains/kol/ks/calculator.h"
#include "domains/kol/ks/numbers.h"
#include "domains/kol/ks/query.h"
#include "domains/kol/ks/results.h"
#include "domains/kol/ks/template.h"
#include "support/testmain.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kol::ks;

// QFETCH can only hand a type to a test if it is known as a metatype. rowSettings fetches a
// RowKind column, so the declaration stands here, outside every namespace and ahead of the first
// use.
Q_DECLARE_METATYPE(kol::ks::RowKind)

namespace {

// The true minus sign and the no-break space that quantityText writes. They are named because in a
// literal they look like a hyphen and an ordinary blank, and the comparison there is by exact
// character.
const QChar kMinus(0x2212);
const QChar kNbsp(0x00A0);

// Gives an empty string when the file can't be opened, so the caller has to check for that before
// comparing. The file is opened without QIODevice::Text, so its line ends arrive as they are
// stored.
QString readData(const QString &name)
{
    QFile f(QStringLiteral(ZMO_KS_DATA_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A tree as nested names: Add(From(ПЛОЩ), From(ОБЕМ)).
QString shape(const NodePtr &n)
{
    // Indexed by the number of the node's operator, so the names must stand in the order of that
    // enum. An operator inserted in the enum but not here shifts the names after it, and one added
    // at the end reads past the array.
    static const char *const ops[] = {"Add", "Subtract", "Multiply", "Divide", "Modulo", "Power",
                                      "Concat", "Equal", "NotEqual", "Less", "LessEqual", "Greater",
                                      "GreaterEqual", "In", "Contains", "StartsWith", "And", "Or"};
    // A missing branch shows as "-", so a tree with a hole differs from one that merely has fewer
    // children.
    if (!n)
        return QStringLiteral("-");
    QStringList kids;
    for (const NodePtr &c : n->children)
        kids << shape(c);
    const QString inner = kids.join(QStringLiteral(", "));
    switch (n->kind) {
    case NodeKind::Literal:
        // Written by toText, so a number in an expected tree has a decimal comma: 0,2 and not 0.2.
        return toText(n->value);
    case NodeKind::Field:
    case NodeKind::Column:
    case NodeKind::Variable:
        return n->text;
    case NodeKind::Negate:
        return QStringLiteral("Negate(%1)").arg(inner);
    case NodeKind::Not:
        return QStringLiteral("Not(%1)").arg(inner);
    case NodeKind::Infix:
        // Both places are filled in one call. With two chained calls, a "%2" inside a text literal
        // of the query would be taken for a place of the pattern.
        return QStringLiteral("%1(%2)").arg(QLatin1String(ops[int(n->op)]), inner);
    case NodeKind::Call:
        return QStringLiteral("%1[%2]").arg(n->text, inner);
    case NodeKind::From:
        // Only the aggregated expression is shown. Subjects, the condition and the grouping are
        // left out, so a test that cares about them must look at the node itself, as
        // subjectsAndManual does.
        return QStringLiteral("From(%1)").arg(shape(n->expr));
    case NodeKind::Group:
        return QStringLiteral("(%1)").arg(inner);
    default:
        // A kind without a name of its own still prints its number and children, so a failed
        // comparison tells which node turned up.
        return QStringLiteral("kind%1(%2)").arg(int(n->kind)).arg(inner);
    }
}

// A finished row as the calculator would hand it to the result texts. Nothing is computed here:
// quantity and decimals are taken as given, and rounding is left to the text functions under test.
RowResult resultRow(const QString &code, const QString &name, const QString &unit, RowKind kind,
                    double quantity, int decimals, int caught)
{
    RowResult r;
    r.code = code;
    r.name = name;
    r.unit = unit;
    r.kind = kind;
    r.hasQuantity = true;
    r.quantity = quantity;
    r.decimals = decimals;
    // The texts print the size of `matched`, not its entries, so numbered fillers are enough:
    // caught = 4 gives "хванати 4".
    for (int i = 0; i < caught; ++i)
        r.matched << QStringLiteral("E|%1").arg(i);
    return r;
}

} // namespace

// Here and in the classes below, Qt Test pairs slots by name: X_data fills a table and X runs once
// for each of its rows. The names must match exactly, and QFETCH must name a column with the type
// it was added with.
class TestKsNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatNumber_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 2.5 << "2,5";
        // Trailing zeros are dropped only after the decimal comma. Stripping them from the whole
        // text would turn 100 into 1.
        QTest::newRow("zeros before the point") << 100.0 << "100";
        QTest::newRow("negative") << -1.25 << "-1,25";
        QTest::newRow("ten decimals at most") << 1.0 / 3 << "0,3333333333";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0";
        // -0.00000000001 vanishes within ten decimals, and its sign must vanish with it: the text
        // is "0", not "-0".
        QTest::newRow("tiny negative") << -0.00000000001 << "0";
    }
    void formatNumber()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        // The full name is needed because the slot of the same name hides the function inside the
        // class. The same holds for the other qualified calls in these tests.
        QCOMPARE(kol::ks::formatNumber(x), text);
    }

    void toTextOfList()
    {
        // Items are parted by a semicolon because the comma already serves as the decimal sign in
        // 1,5. The empty list inside shows that nesting keeps its own brackets.
        const Value v = Value::ofList({Value::ofNumber(1.5), Value::ofText(QStringLiteral("a")),
                                       Value::ofLogical(true), Value::ofList({})});
        QCOMPARE(toText(v), QStringLiteral("[1,5; a; ИСТИНА; []]"));
    }

    // A text that is no number leaves *out as it was.
    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("thin space groups") << QStringLiteral("1\u2009234,50") << true << 1234.5;
        QTest::newRow("minus sign") << QStringLiteral("\u22123") << true << -3.0;
        QTest::newRow("sign and comma") << "+,5" << true << 0.5;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("lone hyphen") << "-" << false << 0.0;
        QTest::newRow("with a unit") << "5 м" << false << 0.0;
        // These are digits by Unicode but are refused here, while the query grammar reads them by
        // value after РЪЧНО; subjectsAndManual checks that side.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false << 0.0;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // 42 is a mark that no row of the table expects. If it is still there after a refused
        // text, the output was not touched.
        double out = 42;
        QCOMPARE(kol::ks::parseNumber(text, &out), ok);
        QCOMPARE(out, ok ? value : 42.0);
        // The output pointer may be null when the caller only wants to know whether the text is a
        // number, and the answer must be the same.
        QCOMPARE(kol::ks::parseNumber(text, nullptr), ok);
    }

    // Compared exactly: 1200 must not come back as 1199.9999999999998.
    void roundings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        // The double nearest to 1.005 lies slightly below it, so scaling and rounding its exact
        // value would give 1.00. The expected 1.01 needs the binary noise to be settled first.
        QTest::newRow("1.005 up at the half") << "round" << 1.005 << 2 << 1.01;
        QTest::newRow("negative half") << "round" << -0.285 << 2 << -0.29;
        // Negative digits round to the left of the point: at -2, 1234.5 counts as 12.345 hundreds,
        // which gives 12 and so 1200.
        QTest::newRow("to hundreds") << "round" << 1234.5 << -2 << 1200.0;
        // The counterweight to 1.005: the tolerance for noise must stay small enough not to lift a
        // value that is truly below the half.
        QTest::newRow("just below the half") << "round" << 2.4999951 << 0 << 2.0;
        QTest::newRow("half to integer") << "round" << -2.5 << 0 << -3.0;
        QTest::newRow("integer unchanged") << "round" << 7.0 << 0 << 7.0;
        QTest::newRow("up, away from zero") << "up" << -2.01 << 1 << -2.1;
        // This row and the next one fence in the tolerance when rounding up to an integer: an
        // excess of 0.0000000004 is dropped as noise, while 0.000000001 is a real excess and gives
        // 2.
        QTest::newRow("up, noise settled") << "up" << 1.0000000004 << 0 << 1.0;
        QTest::newRow("up, beyond the noise") << "up" << 1.000000001 << 0 << 2.0;
        QTest::newRow("down") << "down" << 2.99 << 0 << 2.0;
        QTest::newRow("down, negative") << "down" << -2.99 << 0 << -2.0;
        // Ten to the power 400 doesn't fit in a double, so a plain scaling would yield infinity or
        // NaN. The value must come back unchanged here, and as 0 in the next row, where the step
        // is far larger than the value.
        QTest::newRow("more digits than a double holds") << "round" << 2.5 << 400 << 2.5;
        QTest::newRow("fewer digits than a double holds") << "round" << 2.5 << -400 << 0.0;
    }
    void roundings()
    {
        QFETCH(QString, how);
        QFETCH(double, x);
        QFETCH(int, digits);
        QFETCH(double, expected);
        // Any word other than "up" and "down" runs excelRound, so a misspelt first column would
        // test the wrong function without a message.
        const double got = how == u"up"     ? excelRoundUp(x, digits)
                           : how == u"down" ? excelRoundDown(x, digits)
                                            : excelRound(x, digits);
        // QCOMPARE compares doubles with a relative tolerance and would let 1199.9999999999998
        // pass for 1200, hence the plain ==. Seventeen digits in the message are enough to tell
        // any two doubles apart.
        QVERIFY2(got == expected, qPrintable(QString::number(got, 'g', 17)));
    }

    void matchesPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        // Blanks at both ends of the text are ignored and case is folded, but blanks inside count,
        // as the last row of the table shows.
        QTest::newRow("star, case and ends") << "Колона*" << "  колона К1 " << true;
        QTest::newRow("question mark is one character") << "К?" << "К12" << false;
        QTest::newRow("question mark") << "К?" << "к2" << true;
        // The doubled backslash is C++ spelling: the pattern holds one backslash and a star, which
        // then stands for the star itself.
        QTest::newRow("escaped star") << "100\\*" << "100*" << true;
        QTest::newRow("escaped star is no wildcard") << "100\\*" << "1000" << false;
        QTest::newRow("empty over empty") << "" << "" << true;
        QTest::newRow("empty pattern") << "" << "a" << false;
        QTest::newRow("lone star over empty") << "*" << "" << true;
        // The first б that fits is the third character, with text still left after it. The matcher
        // has to go back and let the second star take more, until the last б falls on the end of
        // the text.
        QTest::newRow("backtracking") << "*а*б" << "ааббаб" << true;
        QTest::newRow("inner spaces count") << "Стена 25" << "Стена  25" << false;
    }
    void matchesPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, match);
        // The function takes the text first, while the table lists the pattern first. Both are
        // strings, so a swap would compile.
        QCOMPARE(kol::ks::matchesPattern(text, pattern), match);
    }

    // Texts compare as their keys do, with and without the short way.
    void keysEqual_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("ASCII case") << "pvc dn200" << "PVC DN200" << true;
        QTest::newRow("Cyrillic case") << "  Шахта ø1000 " << "ШАХТА Ø1000" << true;
        QTest::newRow("inner spaces differ") << "a  b" << "a b" << false;
        QTest::newRow("no-break space trimmed") << "\u00A0бетон\t" << "БЕТОН" << true;
        QTest::newRow("ß against SS") << "Straße" << "STRASSE" << true;
        // One ß becomes two letters when folded, so six characters equal seven here. A shortcut
        // that rejects texts of unequal length is therefore only right where no such letter
        // occurs.
        QTest::newRow("ß against ss, lengths differ") << "straße" << "strasse" << true;
        // The capitals of these two Latin-1 letters lie outside Latin-1, so a fast path that folds
        // within that range alone would get them wrong.
        QTest::newRow("ÿ and µ") << "ÿµ" << "\u0178\u039C" << true;
        QTest::newRow("Greek") << "σίγμα" << "ΣΊΓΜΑ" << true;
        QTest::newRow("lengths differ") << "бр" << "бр." << false;
        QTest::newRow("one letter differs") << "Тръба" << "Тръбу" << false;
        QTest::newRow("empty and blanks") << "" << "   " << true;
        // The capital of the dotless i is the plain I, so the two are equal when compared in upper
        // case. A lower-case comparison would keep them apart.
        QTest::newRow("dotless i") << "\u0131" << "I" << true;
    }
    void keysEqual()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        // The key comparison is the reference. keysEqual must agree with it in both orders,
        // because a shortcut may look at one side first.
        QCOMPARE(kol::ks::key(a) == kol::ks::key(b), equal);
        QCOMPARE(kol::ks::keysEqual(a, b), equal);
        QCOMPARE(kol::ks::keysEqual(b, a), equal);
    }

    void defaultDecimals_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimals");
        // The unit is matched after trimming and case folding, so " БР. " counts as pieces and
        // gets no decimals. A unit without a rule of its own, or none at all, gets 2.
        QTest::newRow("pieces, trimmed and folded") << " БР. " << 0;
        QTest::newRow("kilograms") << "kg" << 0;
        QTest::newRow("tonnes") << "Т" << 3;
        QTest::newRow("cubic metres") << "куб.м" << 2;
        QTest::newRow("no unit") << "" << 2;
    }
    void defaultDecimals()
    {
        QFETCH(QString, unit);
        QFETCH(int, decimals);
        QCOMPARE(kol::ks::defaultDecimals(unit), decimals);
    }

    void quote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        // An empty pair {} is a place holder and passes through; groupedRows shows a row named
        // with it beside groups that carry the level instead. Other braces are doubled, so that
        // they read as plain characters.
        QTest::newRow("place holder kept") << "Ниво {}" << "„Ниво {}“";
        QTest::newRow("lone brace doubled") << "a{b}" << "„a{{b}}“";
        // A text that holds curly quotes itself is wrapped in straight ones, and the straight
        // quotes inside become single. The literal stays readable, but the inner quotes don't come
        // back as they were.
        QTest::newRow("curly quotes inside") << "тръба „А“ \"Б\"" << "\"тръба „А“ 'Б'\"";
        // A \r\n pair counts as one break and gives one blank, as do a lone \r and a lone \n.
        // Blanks at both ends are dropped.
        QTest::newRow("line breaks") << " a\r\nb\rc\nd " << "„a b c d“";
        QTest::newRow("empty") << "" << "„“";
    }
    void quote()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(kol::ks::quote(text), literal);
    }
};

// Covers the template in both directions: what the parser keeps and reports, and the one spelling
// that the writer gives to whatever was read.
class TestKsTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readAndWrite()
    {
        const QString text = QStringLiteral(
            "СМЕТКА „Покрив“\n"
            "РЕД 3,2; „Хидроизолация“; „кв.м“; ПЛОЩ ОТ „Покрив*“; БЕЛЕЖКА „по чертеж А-3“\n"
            "КРАЙ");
        Estimate e;
        // A leftover entry shows whether the parser empties the list. If it only appended, the
        // comparison below would find "stale" after a clean read.
        QList<QString> errors{QStringLiteral("stale")};
        QVERIFY(parseTemplate(text, &e, &errors));
        QCOMPARE(errors, QList<QString>());
        QCOMPARE(e.name, QStringLiteral("Покрив"));
        QCOMPARE(e.sections.size(), 1);
        // Rows ahead of any РАЗДЕЛ line land in a section with an empty title, which the writer
        // then spells out as РАЗДЕЛ „“.
        QCOMPARE(e.sections.at(0).title, QString());
        QCOMPARE(e.rowCount(), 1);
        const TemplateRow &r = e.sections.at(0).rows.at(0);
        // The code was written without quotes and with a comma. It is kept with a point, and the
        // writer puts it in quotes.
        QCOMPARE(r.code, QStringLiteral("3.2"));
        QCOMPARE(r.query, QStringLiteral("ПЛОЩ ОТ „Покрив*“"));
        QCOMPARE(r.note, QStringLiteral("по чертеж А-3"));
        // -1 means that the row sets no rounding of its own, so the decimals follow from the query
        // or the unit, as in rowSettings.
        QCOMPARE(r.decimals, -1);
        QCOMPARE(formatTemplate(e),
                 QStringLiteral("СМЕТКА „Покрив“\n"
                                "РАЗДЕЛ „“\n"
                                "РЕД „3.2“; „Хидроизолация“; „кв.м“; ПЛОЩ ОТ „Покрив*“; БЕЛЕЖКА „по чертеж А-3“\n"
                                "КРАЙ"));
    }

    // The checked-in template reads without a message, every query in it is
    // sound, and it writes as its formatted twin, which writes as itself.
    void goldenPair()
    {
        const QString text = readData(QStringLiteral("estimate-template.txt"));
        const QString formatted = readData(QStringLiteral("estimate-template.formatted.txt"));
        // readData gives an empty text for a missing file. Without this check the failure would
        // show up later as a puzzling parse message.
        QVERIFY(!text.isEmpty() && !formatted.isEmpty());
        Estimate e;
        QList<QString> errors;
        QVERIFY2(parseTemplate(text, &e, &errors), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(e.rowCount(), 7);
        for (const Section &s : e.sections) {
            for (const TemplateRow &r : s.rows)
                QVERIFY2(checkQuery(r.query).isEmpty(), qPrintable(r.query + QStringLiteral(": ") + checkQuery(r.query)));
        }
        // formatTemplate ends at КРАЙ without a line break, while the file on disk ends with one,
        // so it is added before comparing.
        QCOMPARE(formatTemplate(e) + QLatin1Char('\n'), formatted);
        Estimate again;
        // Reading the formatted file and writing it once more must change nothing. The null list
        // shows that a caller may do without the messages.
        QVERIFY(parseTemplate(formatted, &again, nullptr));
        QCOMPARE(formatTemplate(again) + QLatin1Char('\n'), formatted);
    }

    void formatRow_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("written");
        // The row's own settings, 1 decimal and upwards, are written as a ЗАКРЪГЛИ clause at the
        // end of the query, since the line has no field for them. The double blank in the query
        // shrinks to one.
        QTest::newRow("own rounding appended") << "ОБЕМ  ОТ „Плоча*“" << 1 << true << "ОБЕМ ОТ „Плоча*“ ЗАКРЪГЛИ 1 НАГОРЕ";
        // A ЗАКРЪГЛИ inside the query takes precedence, so the row's 1 is not written. Writing
        // both would give the query two roundings.
        QTest::newRow("query rounds itself") << "ОБЕМ ОТ „Плоча*“ ЗАКРЪГЛИ 3" << 1 << false << "ОБЕМ ОТ „Плоча*“ ЗАКРЪГЛИ 3";
        QTest::newRow("manual row keeps its number") << "РЪЧНО 5" << 0 << false << "РЪЧНО 5";
        // A blank query is written as РЪЧНО 0, so the line keeps its fourth field; a РЕД line
        // without it is reported as lacking fields.
        QTest::newRow("empty query") << " " << 2 << false << "РЪЧНО 0";
    }
    void formatRow()
    {
        QFETCH(QString, query);
        QFETCH(int, decimals);
        QFETCH(bool, up);
        QFETCH(QString, written);
        TemplateRow r;
        r.code = QStringLiteral("1");
        r.name = QStringLiteral("Бетон");
        r.unit = QStringLiteral("куб.м");
        r.query = query;
        r.decimals = decimals;
        r.up = up;
        Estimate e;
        e.sections = {Section{QStringLiteral("Плочи"), {r}}};
        QCOMPARE(formatTemplate(e).split(QLatin1Char('\n')).at(2),
                 QStringLiteral("РЕД „1“; „Бетон“; „куб.м“; ") + written);
    }

    // Reading goes on after every message: `rows` is what was still read.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rows");
        // A text without any template line gives one message for the whole and no line number.
        // Comments and code fences count as nothing, so the next row expects the same.
        QTest::newRow("empty") << "" << QStringList{"Няма СМЕТКА „…“ … КРАЙ"} << 0;
        QTest::newRow("comments only") << "# бележка\n```" << QStringList{"Няма СМЕТКА „…“ … КРАЙ"} << 0;
        QTest::newRow("end alone") << "КРАЙ" << QStringList{"Ред 1: КРАЙ без СМЕТКА"} << 0;
        QTest::newRow("unquoted unit") << "СМЕТКА „А“\nРЕД 1; „Бетон“; куб.м; ОБЕМ ОТ „Плоча*“\nКРАЙ"
                                       << QStringList{"Ред 2: мярката е в кавички"} << 1;
        // The surplus field is reported and left out, but the row stays: a rounding belongs inside
        // the query, not after a semicolon.
        QTest::newRow("fifth field")
            << "СМЕТКА „А“\nРЕД 1; „Бетон“; „куб.м“; ОБЕМ ОТ „Плоча*“; ЗАКРЪГЛИ 2\nКРАЙ"
            << QStringList{"Ред 2: излишно „; ЗАКРЪГЛИ 2“ — след заявката може само ; БЕЛЕЖКА „…“"} << 1;
        QTest::newRow("no end") << "СМЕТКА „А“\nРЕД 1; „Бетон“; „куб.м“; ОБЕМ ОТ „Плоча*“"
                                << QStringList{"Липсва КРАЙ на сметката"} << 1;
        QTest::newRow("every faulty line")
            << "СМЕТКА Покрив\nРАЗДЕЛ Плочи\nРЕД 1; Бетон; „куб.м“; ОБЕМ ОТ „Плоча*“; БЕЛЕЖКА без кавички\n"
               "РЕД 2; „Кофраж“\nРЕДОВЕ\nРЕД 3; „Изкоп“; „куб.м“; РЪЧНО 4;\nКРАЙ\nизвън"
            << QStringList{"Ред 1: името на сметката е в кавички (СМЕТКА „Конструкции“)",
                           "Ред 2: името на раздела е в кавички (РАЗДЕЛ „КОФРАЖНИ РАБОТИ“)",
                           "Ред 3: наименованието е в кавички",
                           "Ред 3: бележката е в кавички (; БЕЛЕЖКА „…“)",
                           "Ред 4: РЕД „код“; „наименование“; „мярка“; заявка — липсват полета",
                           "Ред 5: непознат ред „РЕДОВЕ“ (СМЕТКА, РАЗДЕЛ, РЕД или КРАЙ)",
                           "Ред 6: излишно „; “ — след заявката може само ; БЕЛЕЖКА „…“",
                           "Ред 8: „извън“ е извън СМЕТКА … КРАЙ"}
            << 2;
    }
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QFETCH(int, rows);
        Estimate e;
        QList<QString> errors;
        // The result is true only when there was no message at all, even if rows were read: the
        // unquoted unit gives false and still one row.
        QCOMPARE(parseTemplate(text, &e, &errors), messages.isEmpty());
        QCOMPARE(QStringList(errors), messages);
        QCOMPARE(e.rowCount(), rows);
    }
};

class TestKsQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        // Positions count characters from 1: in МИН(a,b) the comma is the sixth.
        QTest::newRow("comma before no blank") << "МИН(a,b)" << "непознат знак „,“ (знак 6)";
        QTest::newRow("extra token") << "ПЛОЩ ОТ „x“ )" << "неочаквано „)“ — заявката свърши (знак 13)";
        QTest::newRow("chained comparison") << "ПЛОЩ > 1 = ИСТИНА"
                                            << "сравненията не се верижат (1 < x < 5) — пише се x МЕЖДУ 1 И 5 (знак 10)";
        QTest::newRow("unclosed quotes") << "ПЛОЩ ОТ „x" << "незатворени кавички (знак 9)";
        // The position is that of ПО, the twentieth character, not of the 5 that follows it at 23.
        QTest::newRow("group by a number") << "ОБЕМ ОТ МАРКИРОВКИ ПО 5"
                                           << "след ПО се очаква поле или [колона] (ПО [Ниво], ПО ЧЕРТЕЖ) (знак 20)";
        // Where something is missing at the end, the position lies one past the text: РЪЧНО has
        // five letters and the message says 6.
        QTest::newRow("manual without number") << "РЪЧНО" << "очаква се число (РЪЧНО 12,5) (знак 6)";
        QTest::newRow("lexer's message after ОТ") << "ПЛОЩ ОТ @" << "непознат знак „@“ (знак 9)";
        QTest::newRow("round is no call") << "ЗАКРЪГЛИ(ПЛОЩ; 2)" << "неочаквано ЗАКРЪГЛИ (знак 1)";
        QTest::newRow("aggregate without ОТ") << "НАЙ-МАЛКО ДЪЛЖИНА" << "НАЙ-МАЛКО … ОТ таблица — липсва ОТ (знак 11)";
        QTest::newRow("comment only") << "# нищо" << "заявката е празна (знак 7)";
        // A blank query is accepted, unlike the comment-only one above. It is how a row without a
        // query looks, and rowSettings expects no error for it either.
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("sound") << "СУМА(1; 2) + СРЕДНО ПЛОЩ ОТ „А“ ПО [Ниво] ЗАКРЪГЛИ 2 НАГОРЕ" << "";
        // ПО and ЗАКРЪГЛИ may come in either order after the table.
        QTest::newRow("clauses swapped") << "ОБЕМ ОТ „Колона*“ ЗАКРЪГЛИ 2 НАГОРЕ ПО [Ниво]" << "";
    }
    void checkQuery()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        QCOMPARE(kol::ks::checkQuery(query), message);
    }

    void trees_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tree");
        // ОТ takes in the whole expression before it, back to the previous aggregate. Here the
        // first one is already closed at „А“, so the plus joins two aggregates; in the next two
        // rows there is none before, and the product or the sum goes inside.
        QTest::newRow("two aggregates") << "ПЛОЩ ОТ „А“ + ОБЕМ ОТ „Б“" << "Add(From(ПЛОЩ), From(ОБЕМ))";
        QTest::newRow("one aggregate of a product") << "2 * ПЛОЩ ОТ „Плоча*“" << "From(Multiply(2, ПЛОЩ))";
        QTest::newRow("one aggregate of a sum") << "ПЛОЩ + ОБЕМ ОТ „Б“" << "From(Add(ПЛОЩ, ОБЕМ))";
        // The value is -(2^2) = -4; with the sign bound tighter it would be 4.
        QTest::newRow("power binds tighter than the sign") << "-2^2" << "Negate(Power(2, 2))";
        QTest::newRow("sum as a call") << "СУМА(1; 2)" << "СУМА[1, 2]";
    }
    void trees()
    {
        QFETCH(QString, query);
        QFETCH(QString, tree);
        ParsedQuery q;
        QString error;
        QVERIFY2(parseQuery(query, &q, &error, nullptr), qPrintable(error));
        QCOMPARE(shape(q.expr), tree);
    }

    // The same ParsedQuery is used throughout, so the order of the steps matters: the failed parse
    // at the end can only prove something because a manual query was read into it before.
    void subjectsAndManual()
    {
        ParsedQuery q;
        QVERIFY(parseQuery(QStringLiteral("СУМА ПЛОЩ ОТ „Стена*“ И „Колона*“ КЪДЕТО ДЕБЕЛИНА > 0,2"), &q, nullptr, nullptr));
        QCOMPARE(q.expr->kind, NodeKind::From);
        QVERIFY(q.expr->bySubject);
        // The query names only subjects, and the parser fills in the table they are looked up in.
        // И between two quoted subjects lengthens the list and is no logical "and".
        QCOMPARE(q.expr->text, QStringLiteral("МАРКИРОВКИ"));
        QCOMPARE(q.expr->subjects.size(), 2);
        QCOMPARE(shape(q.expr->where), QStringLiteral("Greater(ДЕБЕЛИНА, 0,2)"));

        QVERIFY(parseQuery(QStringLiteral("РЪЧНО -3 „по опис“"), &q, nullptr, nullptr));
        QCOMPARE(q.mode, QueryMode::Manual);
        QCOMPARE(q.manualValue, -3.0);
        QCOMPARE(q.manualNote, QStringLiteral("по опис"));
        // Digits of other scripts are read by their value, never as 0.
        QVERIFY(parseQuery(QStringLiteral("РЪЧНО \u0661\u0662,\u0665"), &q, nullptr, nullptr));
        QCOMPARE(q.manualValue, 12.5);

        // A failed parse leaves the query as it was.
        QVERIFY(!parseQuery(QStringLiteral("ПЛОЩ +"), &q, nullptr, nullptr));
        QCOMPARE(q.mode, QueryMode::Manual);
    }

    // The bounds hold on a thread with a 256 KB stack: the parser's recursion
    // is bounded and deep trees are freed without recursion.
    void bounds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        // The first 200 levels pass and the 201st is refused. The other nested rows follow from
        // the length of their repeated piece: НЕ with its blank is 3 characters, so 200 × 3 + 1 =
        // 601.
        QTest::newRow("10 000 parentheses") << QString(10000, QLatin1Char('('))
                                            << "заявката е твърде дълбока (знак 201)";
        QTest::newRow("10 000 НЕ") << QStringLiteral("НЕ ").repeated(10000) << "заявката е твърде дълбока (знак 601)";
        QTest::newRow("10 000 signs") << QStringLiteral("- ").repeated(10000) << "заявката е твърде дълбока (знак 401)";
        QTest::newRow("10 000 powers") << QStringLiteral("2^").repeated(10000) + QLatin1Char('2')
                                       << "заявката е твърде дълбока (знак 402)";
        // A long sum has no nesting in its text, but each sign adds a level to the tree, so a
        // wider bound applies: the 2 000th plus, at character 4000, is refused, while the row with
        // 1 998 of them passes.
        QTest::newRow("sum of 3 000 terms") << QStringLiteral("1+").repeated(2999) + QLatin1Char('1')
                                            << "заявката е твърде дълбока (знак 4000)";
        QTest::newRow("nested sums") << QStringLiteral("СУМА(").repeated(1000) << "заявката е твърде дълбока (знак 1005)";
        QTest::newRow("nested aggregates") << QStringLiteral("СУМА ").repeated(1000) + QLatin1Char('1')
                                           << "заявката е твърде дълбока (знак 1001)";
        // One piece is 19 characters long and КЪДЕТО starts at its 13th, so the 201st condition
        // begins at 200 × 19 + 13 = 3813.
        QTest::newRow("chained conditions")
            << QStringLiteral("БРОЙ ОТ „А“ КЪДЕТО ").repeated(1000) + QLatin1Char('1')
            << "заявката е твърде дълбока (знак 3813)";
        QTest::newRow("199 parentheses") << QString(199, QLatin1Char('(')) + QLatin1Char('1') + QString(199, QLatin1Char(')'))
                                         << "";
        QTest::newRow("sum of 1 999 terms") << QStringLiteral("1+").repeated(1998) + QLatin1Char('1') << "";
        // The length bound is reported at the start of the token that crosses it, here the opening
        // quote at 9. With a comment there is no such token, and the position is the first
        // character beyond 16384.
        QTest::newRow("too long") << QStringLiteral("ПЛОЩ ОТ „") + QString(17000, QLatin1Char('x')) + QStringLiteral("“")
                                  << "заявката е твърде дълга (знак 9)";
        QTest::newRow("too long after a comment") << QStringLiteral("ПЛОЩ #") + QString(17000, QLatin1Char(' '))
                                                  << "заявката е твърде дълга (знак 16385)";
    }
    void bounds()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        QString got;
        // The thread only computes, and the comparison stays outside, because a QCOMPARE that
        // fails merely returns from the function it stands in, here the lambda. `query` and `got`
        // are captured by reference and must outlive the thread.
        QThread *thread = QThread::create([&] { got = kol::ks::checkQuery(query); });
        // The stack size only takes effect if it is set before start().
        thread->setStackSize(256 * 1024);
        thread->start();
        // Nothing may read `got` before the thread has ended; waiting also makes its write visible
        // here.
        QVERIFY(thread->wait());
        delete thread;
        QCOMPARE(got, message);
    }
};

class TestKsResults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `error` is the row's error text; a parse error comes without its position.
    void rowSettings_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rowDecimals");
        QTest::addColumn<bool>("rowUp");
        QTest::addColumn<RowKind>("kind");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("hasQuantity");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("error");
        // The three manual rows share 2,345 and differ in where the decimals come from: the unit
        // gives 0 and then 3, and in the third the row's own 1 with rounding up turns 2.345 into
        // 2.4.
        QTest::newRow("manual in pieces") << "бр" << "РЪЧНО 2,345" << -1 << false << RowKind::Manual << 0 << true << 2.0 << "";
        QTest::newRow("manual in tonnes") << "т" << "РЪЧНО 2,345" << -1 << false << RowKind::Manual << 3 << true << 2.345 << "";
        QTest::newRow("manual, row rounds up") << "т" << "РЪЧНО 2,345" << 1 << true << RowKind::Manual << 1 << true << 2.4 << "";
        // ЗАКРЪГЛИ 0 in the query beats the row's 3 decimals. There is no quantity yet, since an
        // expression still has to be calculated.
        QTest::newRow("query rounding wins") << "т" << "ПЛОЩ ОТ „А“ ЗАКРЪГЛИ 0" << 3 << true << RowKind::Expression << 0
                                             << false << 0.0 << "";
        QTest::newRow("by the bill") << "м" << "ПО ВП" << -1 << false << RowKind::ByBill << 2 << false << 0.0 << "";
        // A query that can't be read leaves the kind at None with the message as the row's error,
        // but the decimals are still set from the unit.
        QTest::newRow("does not parse") << "м" << " ПЛОЩ ОТ 5" << -1 << false << RowKind::None << 2 << false << 0.0
                                        << "след ОТ се очаква таблица (МАРКИРОВКИ, АРМИРОВКА) или предмет в кавички";
        QTest::newRow("empty query") << "м" << "  " << 2 << false << RowKind::None << 2 << false << 0.0 << "";
    }
    void rowSettings()
    {
        QFETCH(QString, unit);
        QFETCH(QString, query);
        QFETCH(int, rowDecimals);
        QFETCH(bool, rowUp);
        QFETCH(RowKind, kind);
        QFETCH(int, decimals);
        QFETCH(bool, hasQuantity);
        QFETCH(double, quantity);
        QFETCH(QString, error);
        TemplateRow row;
        // The blanks around the code and the unit are there to be trimmed by startResult, which
        // the comparisons below check.
        row.code = QStringLiteral(" 1 ");
        row.name = QStringLiteral("Ред");
        row.unit = QStringLiteral(" %1 ").arg(unit);
        row.query = query;
        row.decimals = rowDecimals;
        row.up = rowUp;
        const Calculator::Entry entry = Calculator::entryFor(&row);
        RowResult r = Calculator::startResult(entry);
        QCOMPARE(r.code, QStringLiteral("1"));
        QCOMPARE(r.unit, unit);
        QCOMPARE(r.query, query.trimmed());
        // True means that the row still needs calculating. Manual, by-bill, empty and faulty rows
        // are settled at this point and give false.
        QCOMPARE(Calculator::applyRowSettings(entry, &r), kind == RowKind::Expression);
        QCOMPARE(r.kind, kind);
        QCOMPARE(r.decimals, decimals);
        QCOMPARE(r.hasQuantity, hasQuantity);
        QVERIFY2(r.quantity == quantity, qPrintable(QString::number(r.quantity, 'g', 17)));
        QCOMPARE(r.error, error);
        if (kind == RowKind::Manual)
            QCOMPARE(r.unrounded, 2.345);
    }

    void quantityText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative, grouped") << -98765.4321 << 1 << kMinus + QStringLiteral("98") + kNbsp + QStringLiteral("765,4");
        // The sign is decided after rounding, so a small negative quantity doesn't show as a minus
        // zero. The decimals are still written out, unlike in formatNumber.
        QTest::newRow("rounds to zero") << -0.004 << 2 << "0,00";
        // Decimals below zero count as 0. Rounding to thousands would have given 0 instead of 2.
        QTest::newRow("negative decimals") << 2.4 << -3 << "2";
        QTest::newRow("millions") << 1234567.891 << 3
                                  << QStringLiteral("1") + kNbsp + QStringLiteral("234") + kNbsp + QStringLiteral("567,891");
        QTest::newRow("three digits ungrouped") << 999.0 << 0 << "999";
    }
    void quantityText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(kol::ks::quantityText(value, decimals), text);
    }

    void resultTextAndLines()
    {
        Result result;
        SectionResult roof;
        roof.title = QStringLiteral("Покрив");
        RowResult computed = resultRow(QStringLiteral("3.2"), QStringLiteral("Хидроизолация"), QStringLiteral("кв.м"),
                                       RowKind::Expression, 148.456, 2, 4);
        computed.query = QStringLiteral("ПЛОЩ ОТ „Покрив*“");
        roof.rows << computed
                  << resultRow(QStringLiteral("3.3"), QStringLiteral("Обшивки"), QStringLiteral("м"), RowKind::Manual, 12, 0, 0);
        // The totals are given by hand and printed as they stand, one line for each unit, since
        // square metres and metres can't be added up.
        roof.totals << UnitTotal{QStringLiteral("кв.м"), 148.456, 2} << UnitTotal{QStringLiteral("м"), 12, 0};
        result.sections << roof;
        QCOMPARE(resultText(result), QStringLiteral("[Покрив]\n"
                                                    "  3.2 Хидроизолация: 148,46 кв.м (хванати 4)\n"
                                                    "  3.3 Обшивки: 12 м (ръчно)\n"
                                                    "  Общо: 148,46 кв.м\n"
                                                    "  Общо: 12 м"));

        // A vertical bar would open a new cell in the table, so resultLines writes a slash in its
        // place.
        result.sections[0].title = QStringLiteral("Кофраж|Плочи");
        // The first member tells an error from a warning. It decides which of the two counters
        // goes up and whether the line starts with ГРЕШКА or ВНИМАНИЕ.
        result.messages << ResultMessage{true, QStringLiteral("3.4: грешка"), QStringLiteral("3.4"), {}}
                        << ResultMessage{false, QStringLiteral("3.3: няма заявка"), QStringLiteral("3.3"), {}};
        QCOMPARE(result.errors(), 1);
        QCOMPARE(result.warnings(), 1);
        QCOMPARE(resultLines(result),
                 QStringList({"| Код | Наименование | м-ка | Количество | Хванати | Заявка |",
                              "|---|---|---|---|---|---|",
                              "| | **Кофраж/Плочи** | | | | |",
                              "| 3.2 | Хидроизолация | кв.м | 148,46 | 4 | ПЛОЩ ОТ „Покрив*“ |",
                              "| 3.3 | Обшивки | м | 12 | ръчно |  |",
                              "| | Общо | кв.м | 148,46 | | |",
                              "| | Общо | м | 12 | | |",
                              "- ГРЕШКА: 3.4: грешка",
                              "- ВНИМАНИЕ: 3.3: няма заявка"}));
    }

    // A row expanded by ПО: its groups replace it in the table and follow it
    // in the plain lines; a row with an error stays one line.
    void groupedRows()
    {
        RowResult level = resultRow(QStringLiteral("1"), QStringLiteral("Кофраж {}"), QStringLiteral("кв.м"),
                                    RowKind::Expression, 30, 2, 3);
        level.grouped = true;
        level.groups << resultRow(QStringLiteral("1"), QStringLiteral("Кофраж Етаж 1"), QStringLiteral("кв.м"),
                                  RowKind::Expression, 10, 2, 1)
                     << resultRow(QStringLiteral("1"), QStringLiteral("Кофраж Етаж 2"), QStringLiteral("кв.м"),
                                  RowKind::Expression, 20, 2, 2);
        // Copied after the groups were added, so the failed row has groups too. That makes the
        // test prove that an error suppresses them in the table.
        RowResult failed = level;
        failed.error = QStringLiteral("няма такова поле");
        Result result;
        result.sections << SectionResult{QStringLiteral("А"), {level, failed}, {}};
        const QStringList table = resultLines(result);
        // Skips the two header lines and the section title. The failed row keeps its place holder
        // name and its count, with ГРЕШКА in place of the quantity.
        QCOMPARE(table.mid(3), QStringList({"| 1 | Кофраж Етаж 1 | кв.м | 10,00 | 1 |  |",
                                            "| 1 | Кофраж Етаж 2 | кв.м | 20,00 | 2 |  |",
                                            "| 1 | Кофраж {} | кв.м | ГРЕШКА | 3 |  |"}));
        // Takes only the three lines of the first row, after the section title; what the plain
        // text shows for the failed row is not checked here.
        QCOMPARE(resultText(result).split(QLatin1Char('\n')).mid(1, 3),
                 QStringList({"  1 Кофраж {}: 30,00 кв.м (хванати 3)", "    1 Кофраж Етаж 1: 10,00 кв.м (хванати 1)",
                              "    1 Кофраж Етаж 2: 20,00 кв.м (хванати 2)"}));
    }

    void rowLimit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("last");
        // The title takes one line, so 400 rows make 401 lines. One row more is not printed but
        // counted in a closing line: 1 + 400 + 1 = 402.
        QTest::newRow("400 rows") << 400 << 401 << "  400 Ред: 400 бр (хванати 0)";
        QTest::newRow("401 rows") << 401 << 402 << "… още 1 реда";
    }
    void rowLimit()
    {
        QFETCH(int, rows);
        QFETCH(int, lines);
        QFETCH(QString, last);
        SectionResult s;
        s.title = QStringLiteral("А");
        // The quantity equals the row's number, so the last line shows which row was printed last.
        // The section gets no totals, as their lines would follow the rows and take that place.
        for (int i = 1; i <= rows; ++i)
            s.rows << resultRow(QString::number(i), QStringLiteral("Ред"), QStringLiteral("бр"), RowKind::Expression, i, 0, 0);
        Result result;
        result.sections << s;
        const QStringList text = resultText(result).split(QLatin1Char('\n'));
        QCOMPARE(text.size(), lines);
        QCOMPARE(text.last(), last);
    }
};

ZMO_TEST(TestKsNumbers)
ZMO_TEST(TestKsTemplate)
ZMO_TEST(TestKsQuery)
ZMO_TEST(TestKsResults)

#include "tst_kslanguage.moc"
