/*
 * Checks how numbers, days, links, quantities and resources of a schedule become Bulgarian text,
 * and how free text is cleaned or read back as a number. Qt Test calls a slot ending in _data
 * first and then runs the slot of the same name once per row, so the column names must agree with
 * those in QFETCH and QTEST. The rows do not depend on each other, but taskTexts changes one task
 * step by step and needs its order.
 */
#include "domains/kss/schedulewording.h"
#include "fixtures.h"
#include "support/testmain.h"

#include <QTest>

using namespace fixtures;

class TestScheduleWording : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("2.5") << 2.5 << "2,5";
        QTest::newRow("2.678") << 2.678 << "2,68";
        // The literals are written as 1234.0 because the streamed type has to match the double
        // column; a plain 1234 would be an int and stop the test.
        QTest::newRow("1234") << 1234.0 << "1 234";
        QTest::newRow("123") << 123.0 << "123";
        QTest::newRow("1000000") << 1000000.0 << "1 000 000";
        QTest::newRow("0.004") << 0.004 << "0";
        QTest::newRow("-12.3") << -12.3 << "-12,3";
        QTest::newRow("0.005 half away from zero") << 0.005 << "0,01";
        // Grouping has to follow rounding: 999.999 has three integer digits, but rounds to 1000.00
        // and then needs a separator.
        QTest::newRow("999.999 carries") << 999.999 << "1 000";
        QTest::newRow("-1500") << -1500.0 << "-1 500";
        QTest::newRow("-0.25") << -0.25 << "-0,25";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2,67. The expected 2,68 requires rounding the decimal form.
        QTest::newRow("2.675 written in decimal") << 2.675 << "2,68";
        // The sign follows the rounded value: no "-0".
        QTest::newRow("-0.004") << -0.004 << "0";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(tp::formatNumber(value), text);
    }

    void daysAndRanges()
    {
        QCOMPARE(tp::daysText(1), QStringLiteral("1 ден"));
        // A tiny excess from floating-point arithmetic still counts as one day, so the singular is
        // chosen with a tolerance and not by exact equality.
        QCOMPARE(tp::daysText(1.0000000001), QStringLiteral("1 ден"));
        QCOMPARE(tp::daysText(2), QStringLiteral("2 дни"));
        QCOMPARE(tp::daysText(-1), QStringLiteral("-1 ден"));
        QCOMPARE(tp::daysText(0), QStringLiteral("0 дни"));
        QCOMPARE(tp::daysText(0.5), QStringLiteral("0,5 дни"));
        QCOMPARE(tp::dayRange(3, 7), QStringLiteral("дни 3 ÷ 7"));
        QCOMPARE(tp::dayRange(5, 5), QStringLiteral("ден 5"));
        // A reversed range gives its second argument as a single day, here 6, and not a range that
        // runs backwards.
        QCOMPARE(tp::dayRange(8, 6), QStringLiteral("ден 6"));
        // Day numbers stay ungrouped, whereas formatNumber would put a separator into 1000.
        QCOMPARE(tp::dayRange(1000, 1200), QStringLiteral("дни 1000 ÷ 1200"));
    }

    void linkTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("lag");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("words");
        // A plain FS link is the default, so its code is the bare number; the other types are
        // written out even without a lag.
        QTest::newRow("FS 0") << "FS" << 0.0 << false << "12" << "започва след края на № 12";
        QTest::newRow("FS 1e-10") << "FS" << 1e-10 << false << "12" << "започва след края на № 12";
        QTest::newRow("SS 0") << "SS" << 0.0 << false << "12SS" << "започва заедно с № 12";
        QTest::newRow("FF 0") << "FF" << 0.0 << false << "12FF" << "завършва заедно с № 12";
        QTest::newRow("SF 0") << "SF" << 0.0 << false << "12SF" << "завършва след началото на № 12";
        QTest::newRow("FS 2") << "FS" << 2.0 << false << "12FS+2 дни" << "започва 2 дни след края на № 12";
        QTest::newRow("FF -1") << "FF" << -1.0 << false << "12FF-1 ден" << "завършва 1 ден преди края на № 12";
        QTest::newRow("SS -1") << "SS" << -1.0 << false << "12SS-1 ден" << "започва 1 ден преди началото на № 12";
        // The two texts differ in spacing: the code has 50% without a space, the words have one
        // before the sign.
        QTest::newRow("SS 50 %") << "SS" << 50.0 << true << "12SS+50%" << "започва 50 % след началото на № 12";
        QTest::newRow("FF 10 %") << "FF" << 10.0 << true << "12FF+10%" << "завършва 10 % след края на № 12";
        QTest::newRow("SF 3") << "SF" << 3.0 << false << "12SF+3 дни" << "завършва 3 дни след началото на № 12";
        QTest::newRow("FS 2.5") << "FS" << 2.5 << false << "12FS+2,5 дни" << "започва 2,5 дни след края на № 12";
        // Types are compared case-sensitively. The unknown "ss" is kept as written in the code,
        // while the words fall back to those of FS.
        QTest::newRow("lower case acts as FS") << "ss" << 0.0 << false << "12ss" << "започва след края на № 12";
    }
    void linkTexts()
    {
        QFETCH(QString, type);
        QFETCH(double, lag);
        QFETCH(bool, percent);
        const tp::ScheduleLink l = link(12, type, lag, percent);
        QTEST(tp::linkText(l), "code");
        QTEST(tp::linkWords(l), "words");
    }

    void taskTexts()
    {
        // The fixture task must start without unit, quantity, workers and resources, since the
        // first two checks expect empty texts. Each later step builds on the fields set before it.
        tp::ScheduleTask t = task(1, 1, 2, 2);
        QCOMPARE(tp::quantityText(t), QString());
        QCOMPARE(tp::resourcesText(t), QString());
        t.unit = QStringLiteral("м3");
        QCOMPARE(tp::quantityText(t), QString()); // quantity 0 with a unit
        t.quantity = 1250.5;
        QCOMPARE(tp::quantityText(t), QStringLiteral("1 250,5 м3"));
        t.unit.clear();
        QCOMPARE(tp::quantityText(t), QStringLiteral("1 250,5"));
        // A machine with count 0 is still listed, so a zero count does not mean that the entry is
        // absent.
        t.resources = {{QStringLiteral("Багер"), 1}, {QStringLiteral("Самосвал"), 0}};
        QCOMPARE(tp::machinesText(t), QStringLiteral("Багер – 1 бр.; Самосвал – 0 бр."));
        QCOMPARE(tp::resourcesText(t), QStringLiteral("Багер – 1 бр.; Самосвал – 0 бр."));
        t.workers = 6;
        QCOMPARE(tp::resourcesText(t), QStringLiteral("работници – 6; Багер – 1 бр.; Самосвал – 0 бр."));
        t.resources.clear();
        QCOMPARE(tp::resourcesText(t), QStringLiteral("работници – 6"));
    }

    void trimEndPunctuation()
    {
        // A whole run of mixed spaces, periods, commas and semicolons is cut from the end, not
        // just one character.
        QCOMPARE(tp::trimEndPunctuation(QStringLiteral("Изкоп за основи. ;, .")), QStringLiteral("Изкоп за основи"));
        QCOMPARE(tp::trimEndPunctuation(QStringLiteral(".;, ")), QString());
        QCOMPARE(tp::trimEndPunctuation(QStringLiteral("Насип!")), QStringLiteral("Насип!"));
    }

    void joinCellLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined");
        // Line breaks and semicolons both separate items. Empty items vanish and inner spaces
        // shrink to one, so the blank line leaves no "; ;" behind.
        QTest::newRow("lines and semicolon") << "  Багер  1 бр.\r\n Самосвал\n\n2 бр. ; Валяк " << "Багер 1 бр.; Самосвал; 2 бр.; Валяк";
        QTest::newRow("only separators") << " ;\n ; \r" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one item simplified") << "  Кран   25 т  " << "Кран 25 т";
    }
    void joinCellLines()
    {
        QFETCH(QString, text);
        QTEST(tp::joinCellLines(text), "joined");
    }

    void firstNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("grouped with comma") << "1 234 567,89 лв." << 1234567.89;
        // The escapes take exactly four hex digits, so 500 and 000 after them are ordinary digits
        // and the groups join to 12500000.
        QTest::newRow("no-break spaces") << "около 12\u00A0500\u202F000 м" << 12500000.0;
        QTest::newRow("two digits are no group") << "12 34" << 12.0;
        QTest::newRow("negative") << "-3,5" << -3.5;
        // A minus counts as a sign only in front of the number that is read; here reading ends at
        // 2.
        QTest::newRow("range") << "2-3" << 2.0;
        QTest::newRow("period is decimal") << "1.234,5" << 1.234;
        QTest::newRow("no digits") << "няма" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // 400 nines exceed the largest double, about 1.8e308, and the result must be 0 and not
        // infinity.
        QTest::newRow("digits beyond a double") << QString(400, QLatin1Char('9')) << 0.0;
    }
    void firstNumber()
    {
        QFETCH(QString, text);
        QTEST(tp::firstNumber(text), "number");
    }
};

ZMO_TEST(TestScheduleWording)

#include "tst_schedulewording.moc"
