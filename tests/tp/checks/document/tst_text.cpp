/*
 * Checks the text and file helpers of tp::p5 with Qt Test, from number endings, rounding and JSON
 * values to cached patterns, negation, name search and file listing. Most checks come in pairs: a
 * slot ending in _data fills a table, and the slot with the same name without that suffix runs
 * once per row and fetches the columns by name. A column name must therefore be spelled alike in
 * both halves. The other checks build their input in place, those for file listing in temporary
 * folders. The class has no fields, but the pattern cache belongs to the helpers and outlasts a
 * single call.
 */
#include "domains/tp/checks/document/constants.h"
#include "domains/tp/checks/document/text.h"
#include "support/testmain.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

class TestP5Tekst : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordinals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("ending");
        // An empty expected text means the ending fits the number; otherwise it is the corrected
        // number with its ending.
        QTest::addColumn<QString>("expected");
        QTest::newRow("21-ви") << "21" << "ви" << "";
        QTest::newRow("1-вия") << "1" << "вия" << "";
        QTest::newRow("1-вият") << "1" << "вият" << "";
        QTest::newRow("101-ви") << "101" << "ви" << "";
        QTest::newRow("0-и") << "0" << "и" << "";
        QTest::newRow("100-ен") << "100" << "ен" << "";
        QTest::newRow("100-ният") << "100" << "ният" << "";
        // The last digit alone does not decide: 21 takes "ви", but 11 and 111 end in 11 and take
        // "и". The same holds for 12 against a plain 2.
        QTest::newRow("11-ти") << "11" << "ти" << "11-и";
        QTest::newRow("12-ри") << "12" << "ри" << "12-и";
        QTest::newRow("111-ви") << "111" << "ви" << "111-и";
        QTest::newRow("5-ти") << "5" << "ти" << "5-и";
        QTest::newRow("200-и") << "200" << "и" << "200-ен";
        // The correction keeps the form that was asked for: "ия" is answered with "тия", not with
        // the short ending.
        QTest::newRow("3-ия") << "3" << "ия" << "3-тия";
        // The value does not fit a 32-bit int and is treated as 0, so the answer names 0 and not
        // the digits passed in.
        QTest::newRow("not a number") << "99999999999" << "ви" << "0-и";
    }

    void ordinals()
    {
        QFETCH(QString, number);
        QFETCH(QString, ending);
        QFETCH(QString, expected);
        QCOMPARE(tp::p5::poredno(number, ending), expected);
    }

    // Judged on the double's exact value: 2.675 and 1.005 lie just below the
    // half, 0.125 and 0.375 are exact halves and go to the even neighbour.
    void round2_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.675") << 2.675 << 2.67;
        QTest::newRow("1.005") << 1.005 << 1.0;
        QTest::newRow("0.125") << 0.125 << 0.12;
        QTest::newRow("0.375") << 0.375 << 0.38;
        // The sign does not change the rule: 12.5 hundredths go to the even 12 on both sides of
        // zero.
        QTest::newRow("-0.125") << -0.125 << -0.12;
        QTest::newRow("1.2351") << 1.2351 << 1.24;
        QTest::newRow("whole") << 120.0 << 120.0;
    }

    void round2()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        // QCOMPARE on doubles allows a tiny relative difference, far smaller than the 0.01 between
        // two neighbouring results, so 2.67 and 2.68 stay distinct.
        QCOMPARE(tp::p5::pyRound2(x), expected);
    }

    void truth_data()
    {
        QTest::addColumn<QJsonObject>("obj");
        QTest::addColumn<bool>("expected");
        // An object counts as true even when it is empty, while an empty array further down counts
        // as false.
        QTest::newRow("empty object") << QJsonObject{{"k", QJsonObject()}} << true;
        // Text is judged by its length, not by its numeric value, so "0" is true although the
        // number 0 is false.
        QTest::newRow("string 0") << QJsonObject{{"k", "0"}} << true;
        QTest::newRow("number") << QJsonObject{{"k", 0.5}} << true;
        QTest::newRow("array") << QJsonObject{{"k", QJsonArray{0}}} << true;
        QTest::newRow("empty array") << QJsonObject{{"k", QJsonArray()}} << false;
        QTest::newRow("empty string") << QJsonObject{{"k", ""}} << false;
        QTest::newRow("zero") << QJsonObject{{"k", 0}} << false;
        QTest::newRow("false") << QJsonObject{{"k", false}} << false;
        QTest::newRow("null") << QJsonObject{{"k", QJsonValue::Null}} << false;
        // The object holds a true value under another key, so the result has to come from "k"
        // itself.
        QTest::newRow("missing") << QJsonObject{{"x", true}} << false;
    }

    void truth()
    {
        QFETCH(QJsonObject, obj);
        QFETCH(bool, expected);
        QCOMPARE(tp::p5::istinno(obj, "k"), expected);
    }

    // Cased and uncased forms are two entries; an invalid pattern is logged
    // and never matches; the cache is bounded, so a pattern pushed out by
    // many others compiles (and is logged) again.
    void patternCache()
    {
        // The third argument switches case folding on. The next check uses the same pattern
        // without it, and would wrongly match if the cache handed back the entry compiled here.
        QVERIFY(tp::p5::imaSavpadenie(QStringLiteral("\\bабв\\b"), QStringLiteral("x АБВ y"), true));
        QVERIFY(!tp::p5::imaSavpadenie(QStringLiteral("\\bабв\\b"), QStringLiteral("x АБВ y"), false));
        // In PCRE, \w covers only ASCII letters unless Unicode properties are on, so this match
        // depends on the helper setting that option.
        QVERIFY(tp::p5::imaSavpadenie(QStringLiteral("^\\w+$"), QStringLiteral("Кирилица")));

        // The expected message is itself a regular expression, so the bracket of the bad pattern
        // has to be escaped here.
        const QRegularExpression warned(QStringLiteral("невалиден израз \\(лошо"));
        // One call covers one message, and the test fails if that message never comes. This is
        // what shows that the failed compilation is logged.
        QTest::ignoreMessage(QtWarningMsg, warned);
        QVERIFY(!tp::p5::imaSavpadenie(QStringLiteral("(лошо"), QStringLiteral("(лошо")));
        QVERIFY(!tp::p5::imaSavpadenie(QStringLiteral("(лошо"), QStringLiteral("(лошо"))); // cached: no second warning
        // One more distinct pattern than the cache holds is enough to push out the bad one.
        for (int i = 0; i < tp::p5::kIzraziVKesha + 1; ++i)
            QVERIFY(tp::p5::izraz(QStringLiteral("дума%1").arg(i)).isValid());
        // The first expectation is used up by now. This one is met only if the bad pattern is
        // compiled anew after being pushed out.
        QTest::ignoreMessage(QtWarningMsg, warned);
        QVERIFY(!tp::p5::imaSavpadenie(QStringLiteral("(лошо"), QStringLiteral("(лошо")));
    }

    // Each line keeps its own line feed, so joining the parts gives back the text. A line feed at
    // the very end starts no further line: "а\n" is one line, and an empty text has none.
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("middle") << "а\nб" << QStringList{"а\n", "б"};
        QTest::newRow("only at the end") << "а\n" << QStringList{"а\n"};
        QTest::newRow("empty lines") << "\n\n" << QStringList{"\n", "\n"};
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(tp::p5::redove(text), expected);
    }

    void negation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negated");
        QTest::newRow("negation after the match") << "Разрешение за ползване не се издава" << false;
        QTest::newRow("negation before") << "не е необходимо Разрешение за ползване" << true;
        QTest::newRow("after a sentence end") << "по-късно. Без Разрешение за ползване" << true;
        QTest::newRow("in an earlier sentence") << "Без съгласуване. След това Разрешение за ползване" << false;
        // A full stop right before the match does not cut off the negation. In the row above, the
        // words "След това" stand between the stop and the match, and there it does.
        QTest::newRow("sentence end is the match") << "Без съгласуване. Разрешение за ползване" << true;
        // "не по-" opens a comparison such as "not less than" and does not deny what follows.
        QTest::newRow("не по-") << "не по-малко от Разрешение за ползване" << false;
        QTest::newRow("inside a word") << "Нестандартно Разрешение за ползване" << false;
        QTest::newRow("before a semicolon") << "няма съгласуване; Разрешение за ползване" << false;
        // The negation starts at 0 and the match at 4 + 80 + 1 = 85, so it lies outside the 70
        // characters looked at.
        QTest::newRow("more than 70 back") << "без " + QString(80, u'а') + " Разрешение за ползване" << false;
    }

    void negation()
    {
        QFETCH(QString, text);
        QFETCH(bool, negated);
        // Every row contains this word, so the position is never -1. In the first row it is 0,
        // with no text before it to search.
        const int pos = int(text.indexOf(QStringLiteral("Разрешение")));
        QCOMPARE(tp::p5::otricanie(text, pos), negated);
    }

    void patterns()
    {
        QVERIFY(tp::p5::savpadaTsyalo(QStringLiteral("\\d{1,4}"), QStringLiteral("2024")));
        // The whole text has to match: a plain search would be satisfied by the first four digits
        // of "12345". The trailing space in the next check is refused for the same reason.
        QVERIFY(!tp::p5::savpadaTsyalo(QStringLiteral("\\d{1,4}"), QStringLiteral("12345")));
        QVERIFY(!tp::p5::savpadaTsyalo(QStringLiteral("\\d{1,4}"), QStringLiteral("12 ")));
        QCOMPARE(tp::p5::gavkavIzraz(QStringLiteral("C++")), QStringLiteral("C\\+\\+"));
        QCOMPARE(tp::p5::gavkavIzraz(QStringLiteral("а.б")), QStringLiteral("а\\.б"));
        // A space after a full stop becomes optional, since abbreviations are often written
        // without one, while a space between words still demands at least one white-space
        // character.
        QCOMPARE(tp::p5::gavkavIzraz(QStringLiteral("гр. Стара Загора")), QStringLiteral("гр\\.\\s*Стара\\s+Загора"));
        // Characters with no special meaning in a plain pattern, such as & and ~, are escaped too,
        // and the tab stays a real tab behind a backslash.
        QCOMPARE(tp::p5::ekranirai(QStringLiteral("a(b)&~#\t")), QStringLiteral("a\\(b\\)\\&\\~\\#\\\t"));
    }

    void nameSearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("one word as written") << "Пловдив" << "в Пловдив и ПЛОВДИВ" << QStringList{"Пловдив", "ПЛОВДИВ"};
        // A single word is found as written or in capitals, but not with a small first letter. The
        // names of several words below are found in any case.
        QTest::newRow("one word, small letter") << "Пловдив" << "в пловдив" << QStringList();
        QTest::newRow("inside a word") << "Пловдив" << "Пловдивски път" << QStringList();
        QTest::newRow("two words, any spacing")
            << "Стара Загора" << "гр.стара  Загора и СТАРА\nЗАГОРА" << QStringList{"стара  Загора", "СТАРА\nЗАГОРА"};
        QTest::newRow("abbreviation") << "гр. Бургас" << "в Гр.Бургас" << QStringList{"Гр.Бургас"};
    }

    void nameSearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QStringList got;
        for (const QRegularExpressionMatch &m : tp::p5::namiIme(name, text))
            got << m.captured(0);
        QCOMPARE(got, found);
    }

    void valueText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "–";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "–";
        QTest::newRow("whole") << QJsonValue(5.0) << "5";
        QTest::newRow("negative whole") << QJsonValue(-3.0) << "-3";
        // Fractions are printed with 17 significant digits, which brings out the binary value
        // nearest to 0.1.
        QTest::newRow("fraction") << QJsonValue(0.1) << "0.10000000000000001";
        // With 17 digits the general format turns to an exponent only from 1e17 on, so 1e15 is
        // still written out in full.
        QTest::newRow("1e15, general format") << QJsonValue(1e15) << "1000000000000000";
        QTest::newRow("1e17") << QJsonValue(1e17) << "1e+17";
        QTest::newRow("text") << QJsonValue("м2") << "м2";
        // A boolean gives an empty text, not the dash used for missing and null values.
        QTest::newRow("true") << QJsonValue(true) << "";
    }

    void valueText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(tp::p5::pyTekst(value), expected);
    }

    void shortText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("white space") << "  а\n\n б  " << 140 << "а б";
        QTest::newRow("exactly n") << "абвгд" << 5 << "абвгд";
        // The limit includes the ellipsis: six letters with n = 5 leave four letters and the sign.
        // White space is collapsed before the length is measured.
        QTest::newRow("one more") << "абвгде" << 5 << "абвг…";
        QTest::newRow("n = 1") << "аб" << 1 << "…";
    }

    void shortText()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(tp::p5::kratko(text, n), expected);
    }

    // Regular files only, names matched in any case, upper case first.
    void files()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char *name : {"g1.md", "G2.MD", "x.md", ".g4.md"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A folder whose name fits the pattern, to show that the name alone is not enough.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("g3.md")));
        // Sorting goes by character code, where "G" precedes "g"; ignoring case would put g1.md
        // first.
        QCOMPARE(tp::p5::faylove(dir.path(), QStringLiteral("g*.md")),
                 (QStringList{dir.filePath(QStringLiteral("G2.MD")), dir.filePath(QStringLiteral("g1.md"))}));
        QVERIFY(tp::p5::faylove(dir.filePath(QStringLiteral("none")), QStringLiteral("*")).isEmpty());
        // QDir takes an empty path as the current folder, so the helper has to handle it apart or
        // it would list the working directory.
        QVERIFY(tp::p5::faylove(QString(), QStringLiteral("*")).isEmpty());
    }

    // A link to a file of the folder is listed; one that leads out is not.
    void fileLinks()
    {
        QTemporaryDir outside;
        QTemporaryDir dir;
        QVERIFY(outside.isValid() && dir.isValid());
        QFile secret(outside.filePath(QStringLiteral("g9.md")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        QFile own(dir.filePath(QStringLiteral("g1.md")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        // The link's own name fits the pattern, so only its target can keep it out of the list.
        QVERIFY(QFile::link(secret.fileName(), dir.filePath(QStringLiteral("g2.md"))));
        QVERIFY(QFile::link(own.fileName(), dir.filePath(QStringLiteral("g3.md"))));
        // The accepted link appears under its own path beside its target, so one file may be
        // listed twice.
        QCOMPARE(tp::p5::faylove(dir.path(), QStringLiteral("g*.md")),
                 (QStringList{dir.filePath(QStringLiteral("g1.md")), dir.filePath(QStringLiteral("g3.md"))}));
    }

    void sharedPatterns()
    {
        const QString staff = QString::fromUtf16(tp::p5::kIzrazPersonal);
        QVERIFY(tp::p5::imaSavpadenie(staff, QStringLiteral("Работници"), true));
        QVERIFY(tp::p5::imaSavpadenie(staff, QStringLiteral("техническо лице"), true));
        // "лицева" begins with the letters of "лице" but is another word, so the pattern may not
        // match on that beginning.
        QVERIFY(!tp::p5::imaSavpadenie(staff, QStringLiteral("лицева страна"), true));
        // Builds a grouped number: leading digits, then one or more groups of a separator and
        // three digits. The sample splits into 1, 250 and 000, with a narrow and an ordinary
        // no-break space between them.
        const QString group = QStringLiteral("^\\d+(?:%1\\d{3})+$").arg(QString::fromUtf16(tp::p5::kRazdelitelCifri));
        QVERIFY(tp::p5::imaSavpadenie(group, QStringLiteral("1\u202F250\u00A0000")));
        QVERIFY(tp::p5::imaSavpadenie(QString::fromUtf16(tp::p5::kIzrazTehnologia),
                                      QStringLiteral("Технология на изпълнение"), true));
        QVERIFY(tp::p5::imaSavpadenie(QString::fromUtf16(tp::p5::kIzrazSravnenie), QStringLiteral("не по-малко от "), true));
    }
};

ZMO_TEST(TestP5Tekst)

#include "tst_text.moc"
