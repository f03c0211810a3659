/*
 * Checks the reading and writing of links between schedule tasks. Each row of the table test gives
 * the text of one cell to parseVrazki, and linksText flattens the resulting list into one string,
 * so a whole cell is compared at once. The warning test passes one list through several calls,
 * because earlier entries of that list affect what a later call adds. The last pair of slots
 * covers the opposite direction, where tekstVrazka turns a finished link into short text.
 */
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/schedule/reader/links.h"
#include "support/testmain.h"

#include <QTest>

#include <limits>

using namespace tp::g5;

namespace {
// "5:SS:-5|3:FS:0%50": number, type, lag in days and, for a lag in per cent,
// the percentage after "%".
QString linksText(const QList<SurovaVrazka> &links)
{
    QStringList parts;
    for (const SurovaVrazka &l : links) {
        QString part = QStringLiteral("%1:%2:%3").arg(l.id).arg(l.tip).arg(l.lag_dni);
        // The percentage is added only when set, so "5:FS:0" and "5:FS:0%50" stay apart although
        // both have a lag of 0 days.
        if (l.lag_procent)
            part += QStringLiteral("%") + QString::number(*l.lag_procent);
        parts << part;
    }
    return parts.join(QLatin1Char('|'));
}
} // namespace

class TestG5Vrazki : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("links");
        // A bare number means finish to start with no lag.
        QTest::newRow("number only") << QStringLiteral("5") << QStringLiteral("5:FS:0");
        QTest::newRow("lag in days") << QStringLiteral("5FS+2") << QStringLiteral("5:FS:2");
        // A week counts as five days, so -1 week gives -5. In the next row 1,5 weeks make 7.5
        // days, which round to 8.
        QTest::newRow("weeks") << QStringLiteral("5SS-1 wk") << QStringLiteral("5:SS:-5");
        QTest::newRow("weeks, decimal comma") << QStringLiteral("5FF+1,5 седмици") << QStringLiteral("5:FF:8");
        // Lags are kept in whole days: four hours become one day, while two hours in the next row
        // become none.
        QTest::newRow("hours round up") << QStringLiteral("5FS+4 часа") << QStringLiteral("5:FS:1");
        QTest::newRow("hours round down") << QStringLiteral("5FS+2 ч") << QStringLiteral("5:FS:0");
        // A month counts as 20 days, so two months below give 40.
        QTest::newRow("month, Bulgarian") << QStringLiteral("5FS+1 мес") << QStringLiteral("5:FS:20");
        QTest::newRow("months") << QStringLiteral("5FS+2 mo") << QStringLiteral("5:FS:40");
        // A bare "m" must not be taken for months: two minutes round to 0 days, where "2 mo" gives
        // 40.
        QTest::newRow("m is minutes") << QStringLiteral("5FS+2 m") << QStringLiteral("5:FS:0");
        QTest::newRow("elapsed days") << QStringLiteral("5FS-2 edays") << QStringLiteral("5:FS:-2");
        QTest::newRow("unknown unit is days") << QStringLiteral("5FS+3x") << QStringLiteral("5:FS:3");
        // The question mark is accepted after a lag. Directly after the number, as in "5?" in
        // warnings(), it makes the item unreadable.
        QTest::newRow("question mark after a lag") << QStringLiteral("5FS+2d?") << QStringLiteral("5:FS:2");
        QTest::newRow("minus sign and en dash") << QStringLiteral("5SS\u22121; 6FF\u20132")
                                                << QStringLiteral("5:SS:-1|6:FF:-2");
        QTest::newRow("types in any case") << QStringLiteral("5fs; 6 Fs; 7кн") << QStringLiteral("5:FS:0|6:FS:0|7:FS:0");
        // Н stands for start and К for finish, in the same order as the Latin letters, so НК is SF
        // and the КН of the row above is FS.
        QTest::newRow("Cyrillic types") << QStringLiteral("5НК; 6НН; 7КК") << QStringLiteral("5:SF:0|6:SS:0|7:FF:0");
        // The percentage is kept beside a lag of 0 days, since the cell alone does not give the
        // duration it would be taken from.
        QTest::newRow("per cent") << QStringLiteral("5FS+50%") << QStringLiteral("5:FS:0%50");
        QTest::newRow("negative per cent") << QStringLiteral("5SS-10 %") << QStringLiteral("5:SS:0%-10");
        QTest::newRow("semicolons") << QStringLiteral("3; 4 ;5") << QStringLiteral("3:FS:0|4:FS:0|5:FS:0");
        QTest::newRow("commas") << QStringLiteral("3,4,5") << QStringLiteral("3:FS:0|4:FS:0|5:FS:0");
        QTest::newRow("empty piece") << QStringLiteral("3;;4") << QStringLiteral("3:FS:0|4:FS:0");
        // The comma belongs to the lag here, and 1.5 days round to 2. Compare "3, 4FS+1,5д" in
        // warnings(), where the same kind of comma splits the item.
        QTest::newRow("decimal comma stays one item") << QStringLiteral("3FS+1,5d") << QStringLiteral("3:FS:2");
        QTest::newRow("no-break spaces") << QStringLiteral("\u00A05 FS +\u00A02\u00A0") << QStringLiteral("5:FS:2");
        // A number that does not fit an int turns into 0, but the link itself stays in the list.
        QTest::newRow("number beyond 32 bits") << QStringLiteral("99999999999") << QStringLiteral("0:FS:0");
        // A lag far beyond any schedule is held to a hundred years.
        QTest::newRow("huge lag") << QStringLiteral("5FS+99999999999 дни") << QStringLiteral("5:FS:36500");
        // These marks mean that there is no predecessor. The match depends on case: "няма" is
        // blank, while "Няма" is reported in warnings().
        QTest::newRow("blank: em dash") << QStringLiteral("—") << QString();
        QTest::newRow("blank: няма") << QStringLiteral(" няма ") << QString();
        QTest::newRow("blank: начална") << QStringLiteral("начална") << QString();
    }
    void parse()
    {
        QFETCH(QString, cell);
        QFETCH(QString, links);
        QCOMPARE(linksText(parseVrazki(cell, QString(), nullptr)), links);
    }

    void lagOfManyDigits()
    {
        // 400 digits exceed even the range of a double, so the limit has to hold for a value that
        // cannot be represented, and the minus sign has to survive.
        const QString digits(400, QLatin1Char('9'));
        QCOMPARE(linksText(parseVrazki(QStringLiteral("5SS-") + digits, QString(), nullptr)),
                 QStringLiteral("5:SS:-36500"));
    }

    // Items that do not parse are reported once each, with the row label
    // right after the quoted item; the good items of the cell still count.
    void warnings()
    {
        const QString label = QStringLiteral(" (Excel ред 7)");
        QStringList warnings;
        QCOMPARE(parseVrazki(QStringLiteral("Няма"), label, &warnings).size(), 0);
        // The second call gets the same list and adds nothing, because the identical message is
        // already there.
        QCOMPARE(parseVrazki(QStringLiteral("Няма"), label, &warnings).size(), 0);
        QCOMPARE(warnings,
                 QStringList{QStringLiteral("Връзката „Няма“ (Excel ред 7) не е номер на ред – пропусната.")});

        // Cleared so that messages of the previous cell do not count in the next comparison.
        warnings.clear();
        // The comma splits this cell into "3", "4FS+1" and "5д", so link 4 keeps a lag of 1 and
        // the rest is reported.
        QCOMPARE(linksText(parseVrazki(QStringLiteral("3, 4FS+1,5д"), label, &warnings)),
                 QStringLiteral("3:FS:0|4:FS:1"));
        QCOMPARE(warnings, QStringList{QStringLiteral("Връзката „5д“ (Excel ред 7) не е номер на ред – пропусната.")});

        warnings.clear();
        QCOMPARE(linksText(parseVrazki(QStringLiteral("abc; 5?; abc; 6"), label, &warnings)),
                 QStringLiteral("6:FS:0"));
        // Three items fail, but "abc" occurs twice and is reported once, which leaves one message
        // for "abc" and one for "5?".
        QCOMPARE(warnings.size(), 2);
        // A null list must be accepted even when there is something to report.
        QVERIFY(parseVrazki(QStringLiteral("abc"), label, nullptr).isEmpty());
    }

    void tekst_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("lag");
        QTest::addColumn<QString>("text");
        // The type is left out only for finish to start without a lag; the next row shows that FS
        // is written as soon as a lag follows it.
        QTest::newRow("plain") << 5 << QStringLiteral("FS") << 0 << QStringLiteral("5");
        QTest::newRow("overlap of one day") << 5 << QStringLiteral("FS") << -1 << QStringLiteral("5FS-1 ден");
        QTest::newRow("start to start") << 5 << QStringLiteral("SS") << 0 << QStringLiteral("5SS");
        QTest::newRow("wait") << 5 << QStringLiteral("SS") << 3 << QStringLiteral("5SS+3 дни");
        // The magnitude of the lowest int does not fit an int, so the text must be built without
        // negating the value as an int.
        QTest::newRow("lowest int") << 5 << QStringLiteral("FF") << std::numeric_limits<int>::min()
                                    << QStringLiteral("5FF-2147483648 дни");
    }
    void tekst()
    {
        QFETCH(int, id);
        QFETCH(QString, tip);
        QFETCH(int, lag);
        QFETCH(QString, text);
        QCOMPARE(tekstVrazka(Vrazka{id, tip, lag}), text);
    }
};

ZMO_TEST(TestG5Vrazki)
#include "tst_links.moc"
