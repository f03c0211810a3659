/*
 * Checks the two printed schedule tables from tablica, the resource table from resursiTablica, and
 * the cell functions kletkaOsn, fmtKvo and naiDalgaChast. The tables are JSON objects with a
 * caption, columns and rows, and the helpers below flatten these into strings and sums that are
 * easy to compare. Column widths depend on the longest link and basis texts, so the width tests
 * rest on the behaviour pinned in longestPart and osn. The tests build their schedules by hand and
 * fill only the fields they need.
 */
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/schedule/reader/tables.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tp::g5;

namespace {
// links sets only vrazki_text, the raw text; the parsed links in vrazki stay empty unless a test
// adds them.
Zadacha task(int id, const QString &links = {}, const QString &osn = {})
{
    Zadacha t;
    t.id = id;
    t.nivo = 1;
    t.ime = QStringLiteral("Дейност %1").arg(id);
    t.vrazki_text = links;
    t.osn = osn;
    return t;
}

// "title width align" of every column.
QStringList columns(const QJsonObject &table)
{
    QStringList out;
    for (const QJsonValue &c : table.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject o = c.toObject();
        // The width is printed with two decimals, so rounding noise in the doubles cannot break a
        // string comparison.
        out << QStringLiteral("%1 %2 %3")
                   .arg(o.value(QStringLiteral("title")).toString())
                   .arg(QString::number(o.value(QStringLiteral("width_cm")).toDouble(), 'f', 2))
                   .arg(o.value(QStringLiteral("align")).toString());
    }
    return out;
}

QStringList cells(const QJsonObject &table, int row)
{
    QStringList out;
    const QJsonObject r = table.value(QStringLiteral("rows")).toArray().at(row).toObject();
    for (const QJsonValue &c : r.value(QStringLiteral("cells")).toArray())
        out << c.toString();
    return out;
}

// Returns -1 for a title that is not there, a value no real column has, so a renamed column fails
// the comparison.
double width(const QJsonObject &table, const QString &title)
{
    for (const QJsonValue &c : table.value(QStringLiteral("columns")).toArray()) {
        if (c.toObject().value(QStringLiteral("title")).toString() == title)
            return c.toObject().value(QStringLiteral("width_cm")).toDouble();
    }
    return -1;
}

double totalWidth(const QJsonObject &table)
{
    double sum = 0;
    for (const QJsonValue &c : table.value(QStringLiteral("columns")).toArray())
        sum += c.toObject().value(QStringLiteral("width_cm")).toDouble();
    return sum;
}
} // namespace

class TestG5Tablici : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptySchedule()
    {
        // A schedule without tasks still gives the complete header, caption and style, just with
        // no rows. The widths listed here are the starting point for the widths test and add up to
        // 16.3 cm.
        const QJsonObject full = tablica(Grafik(), QStringLiteral("pulni"), QString());
        QCOMPARE(columns(full),
                 (QStringList{QStringLiteral("№ 0.90 center"), QStringLiteral("Технологична връзка 1.40 center"),
                              QStringLiteral("Осн. 0.97 center"), QStringLiteral("Описание 6.63 left"),
                              QStringLiteral("м-ка 1.40 center"), QStringLiteral("к-во 1.50 right"),
                              QStringLiteral("Дни 1.00 center"), QStringLiteral("Начало 1.40 center"),
                              QStringLiteral("Край 1.10 center")}));
        QCOMPARE(full.value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Технологична последователност и взаимообвързаност на дейностите "
                                "(извадка от линейния календарен график)"));
        QVERIFY(full.value(QStringLiteral("rows")).toArray().isEmpty());
        const QJsonObject style = QJsonDocument::fromJson(
                                      R"({"font":"Arial Narrow","size_pt":10,"header_fill":"D9E2F3",
                                          "repeat_header":true,"level_fills":{"0":"00B0F0","1":"BDD7EE",
                                          "2":"DEEAF6","3":"D8D8D8"}})")
                                      .object();
        // Only the keys named in the style are compared, so columns, rows and caption do not get
        // in the way. The nested level_fills object has to match as a whole.
        for (auto it = style.begin(); it != style.end(); ++it)
            QCOMPARE(full.value(it.key()), it.value());

        const QJsonObject arrow = tablica(Grafik(), QStringLiteral("strelcha"), QStringLiteral("Таблица 3"));
        QCOMPARE(columns(arrow).size(), 6);
        // This variant has three columns fewer, and its description column is wider: 10.53 cm
        // against 6.63 cm.
        QCOMPARE(QString::number(width(arrow, QStringLiteral("Описание")), 'f', 2), QStringLiteral("10.53"));
        QCOMPARE(arrow.value(QStringLiteral("caption")).toString(), QStringLiteral("Таблица 3"));
        // The comparison of the variant is exact.
        QCOMPARE(columns(tablica(Grafik(), QStringLiteral("Strelcha"), QString())).size(), 9);
    }

    // The link and basis columns fit their longest parts; the description
    // column gives or takes the difference, so the table keeps its width.
    void widths()
    {
        Grafik g;
        // The longest link part is "5FS+2 days" with 10 characters, and the longest basis cell is
        // "А-12" with 4, since "поз. 12" is shortened to "12" before it is measured.
        g.zadachi << task(1, QStringLiteral("12; 14SS"), QStringLiteral("поз. 12"))
                  << task(2, QStringLiteral("3, 5FS+2 days"), QStringLiteral("А-12"));
        const QJsonObject full = tablica(g, QStringLiteral("pulni"), QString());
        QCOMPARE(QString::number(width(full, QStringLiteral("Технологична връзка")), 'f', 2), QStringLiteral("2.10"));
        QCOMPARE(QString::number(width(full, QStringLiteral("Осн.")), 'f', 2), QStringLiteral("1.16"));
        // The link column grew from 1.40 to 2.10 and the basis column from 0.97 to 1.16, so the
        // description has to give up 0.70 + 0.19 = 0.89 cm to keep the total.
        QVERIFY(qAbs(totalWidth(full) - 16.3) < 1e-9);
        QVERIFY(qAbs(totalWidth(tablica(g, QStringLiteral("strelcha"), QString())) - 16.2) < 1e-9);

        // Sixty characters without a separator form one part, far too long for the column, so this
        // reaches the upper limit of 2.7 cm.
        g.zadachi << task(3, QString(60, QLatin1Char('9')), QStringLiteral("ABCDEF"));
        const QJsonObject wide = tablica(g, QStringLiteral("pulni"), QString());
        // QCOMPARE compares doubles approximately, so the literal 2.7 needs no explicit tolerance.
        QCOMPARE(width(wide, QStringLiteral("Технологична връзка")), 2.7);
        QVERIFY(qAbs(totalWidth(wide) - 16.3) < 1e-9);
    }

    void rows()
    {
        Grafik g;
        Zadacha group = task(1);
        group.obobshtavashta = true;
        group.dni = 10;
        group.den_nachalo = 1;
        group.den_krai = 10;
        Zadacha work = task(2, QString(), QStringLiteral("КСС поз. № 3.1"));
        work.nivo = 2;
        work.mka = QStringLiteral("м3");
        work.kvo = QStringLiteral(" 12.5 ");
        work.dni = 4;
        // The link cell is built from these entries, as vrazki_text is empty for this task. A zero
        // lag is left out, giving "1SS", and a lag of 2 is written as "+2 дни".
        work.vrazki << Vrazka{1, QStringLiteral("SS"), 0} << Vrazka{3, QStringLiteral("FS"), 2};
        Zadacha heading = task(3);
        heading.bez_nomer = true;
        g.zadachi << group << work << heading;
        const QJsonObject full = tablica(g, QStringLiteral("pulni"), QString());
        // In this table a summary keeps its number, unlike in the stage tables, and its link,
        // basis, unit and quantity cells are empty.
        QCOMPARE(cells(full, 0), (QStringList{QStringLiteral("1"), QString(), QString(), QStringLiteral("Дейност 1"),
                                              QString(), QString(), QStringLiteral("10"), QStringLiteral("1"),
                                              QStringLiteral("10")}));
        // The unset first and last day become empty cells here, not dashes. The quantity loses its
        // outer spaces and gets a decimal comma.
        QCOMPARE(cells(full, 1),
                 (QStringList{QStringLiteral("2"), QStringLiteral("1SS; 3FS+2 дни"), QStringLiteral("3.1"),
                              QStringLiteral("Дейност 2"), QStringLiteral("м3"), QStringLiteral("12,5"),
                              QStringLiteral("4"), QString(), QString()}));
        // bez_nomer hides the number although the task still has the id 3.
        QCOMPARE(cells(full, 2).first(), QString());
        const QJsonObject row = full.value(QStringLiteral("rows")).toArray().at(1).toObject();
        // Rebuilding the row with redJson from its own cells, level 2 and false must give an equal
        // object, so the row cannot carry extra keys.
        QCOMPARE(row, redJson(cells(full, 1), 2, false));
        QCOMPARE(row.value(QStringLiteral("nivo")).toInt(), 2);
        // The shorter variant must drop cells along with columns, or the values would slide under
        // the wrong headings.
        QCOMPARE(cells(tablica(g, QStringLiteral("strelcha"), QString()), 1).size(), 6);
    }

    void osn_data()
    {
        QTest::addColumn<QString>("osn");
        QTest::addColumn<QString>("cell");
        // The words around a position number are removed in several spellings, with or without "№"
        // and "КСС", and only the number stays. It may contain points and a slash, as in "2.4/1".
        QTest::newRow("поз. 12") << QStringLiteral("поз. 12") << QStringLiteral("12");
        QTest::newRow("КСС поз. № 3.1") << QStringLiteral("КСС поз. № 3.1") << QStringLiteral("3.1");
        QTest::newRow("Позиция 7 от КСС") << QStringLiteral(" Позиция 7 от КСС ") << QStringLiteral("7");
        QTest::newRow("позиция № 2.4/1 по КСС") << QStringLiteral("позиция № 2.4/1 по КСС") << QStringLiteral("2.4/1");
        QTest::newRow("short code") << QStringLiteral("А-12") << QStringLiteral("А-12");
        // A basis that is not a position is shown only while it is short: "А-12" is kept, but
        // seven characters already give an empty cell.
        QTest::newRow("seven characters") << QStringLiteral("1234567") << QString();
        QTest::newRow("free text") << QStringLiteral("чл. 5 от договора") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void osn()
    {
        QFETCH(QString, osn);
        QFETCH(QString, cell);
        QCOMPARE(kletkaOsn(osn), cell);
    }

    void kvo_data()
    {
        QTest::addColumn<QString>("kvo");
        QTest::addColumn<QString>("cell");
        // The point is changed to a comma only when the trimmed text as a whole is one decimal
        // number.
        QTest::newRow("decimal point") << QStringLiteral("12.5") << QStringLiteral("12,5");
        QTest::newRow("negative with spaces") << QStringLiteral("  -0.75 ") << QStringLiteral("-0,75");
        QTest::newRow("whole") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("decimal comma") << QStringLiteral("1,5") << QStringLiteral("1,5");
        // Two points do not form a decimal number, so the text is passed through unchanged, as is
        // a number with words around it.
        QTest::newRow("two points") << QStringLiteral("1.234.5") << QStringLiteral("1.234.5");
        QTest::newRow("words around") << QStringLiteral("около 3.5") << QStringLiteral("около 3.5");
    }
    void kvo()
    {
        QFETCH(QString, kvo);
        QFETCH(QString, cell);
        QCOMPARE(fmtKvo(kvo), cell);
    }

    void longestPart()
    {
        // Without any part the result is 3, and a text made only of separators counts as having
        // none. This is a default and not a minimum, as the last case returns 2.
        QCOMPARE(naiDalgaChast({}), 3);
        QCOMPARE(naiDalgaChast({QString(), QStringLiteral(";,")}), 3);
        // Both ";" and "," separate parts, and the space after a separator is not counted: " 5FS+2
        // days" would have 11 characters.
        QCOMPARE(naiDalgaChast({QStringLiteral("12; 14SS"), QStringLiteral("3, 5FS+2 days")}), 10);
        // The space before the separator does count, so "1 " is 2 characters long.
        QCOMPARE(naiDalgaChast({QStringLiteral("1 ;2")}), 2); // parts are not trimmed further
    }

    void resources()
    {
        Grafik g;
        Zadacha group = task(1);
        group.obobshtavashta = true;
        Zadacha bare = task(2);
        bare.mka = QStringLiteral("м2");
        bare.kvo = QStringLiteral("3.25");
        Zadacha staffed = task(3);
        staffed.rabotnici << Resurs{QStringLiteral("Зидар"), 2} << Resurs{QStringLiteral("Общ работник"), {}};
        staffed.mehanizacia << Resurs{QStringLiteral("Самосвал"), 1.5};
        g.zadachi << group << bare << staffed;
        // No task has experts yet, so the table has six columns and the caption does not mention
        // them.
        QJsonObject t = resursiTablica(g, QString());
        QCOMPARE(columns(t), (QStringList{QStringLiteral("Спец. 2.60 left"), QStringLiteral("Мех. 3.40 left"),
                                          QStringLiteral("№ 0.90 center"), QStringLiteral("Описание 7.20 left"),
                                          QStringLiteral("м-ка 1.20 center"), QStringLiteral("к-во 1.40 right")}));
        QCOMPARE(t.value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Ресурси по дейности – изпълнителски състав и механизация "
                                "(по линейния календарен график)"));
        // A summary leaves the resource cells empty, while an activity without resources, in the
        // next check, shows a dash.
        QCOMPARE(cells(t, 0), (QStringList{QString(), QString(), QStringLiteral("1"), QStringLiteral("Дейност 1"),
                                           QString(), QString()}));
        QCOMPARE(cells(t, 1), (QStringList{QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("2"),
                                           QStringLiteral("Дейност 2"), QStringLiteral("м2"), QStringLiteral("3,25")}));
        QCOMPARE(cells(t, 2).mid(0, 2), (QStringList{QStringLiteral("Зидар – 2 бр.; Общ работник"),
                                                     QStringLiteral("Самосвал – 1,5 бр.")}));

        // Changes the task inside the schedule, because the list holds its own copy of staffed.
        // Experts on this single task are enough to add the column for the whole table.
        g.zadachi[2].eksperti << QStringLiteral("Технически ръководител") << QStringLiteral("Геодезист");
        t = resursiTablica(g, QString());
        QCOMPARE(columns(t).size(), 7);
        QCOMPARE(columns(t).last(), QStringLiteral("Ключови експерти 3.60 left"));
        QCOMPARE(t.value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Ресурси по дейности – изпълнителски състав, механизация и ключови експерти "
                                "(по линейния календарен график)"));
        // The added column follows the same rule in the other rows: empty for the summary, a dash
        // for the activity without experts. Names keep their capital letters here, unlike in the
        // sentences of podrobnosti.
        QCOMPARE(cells(t, 0).last(), QString());
        QCOMPARE(cells(t, 1).last(), QStringLiteral("–"));
        QCOMPARE(cells(t, 2).last(), QStringLiteral("Технически ръководител; Геодезист"));
        // A caption passed in replaces the generated one, even though experts are present.
        QCOMPARE(resursiTablica(g, QStringLiteral("Таблица 4")).value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Таблица 4"));
    }
};

ZMO_TEST(TestG5Tablici)
#include "tst_tables.moc"
