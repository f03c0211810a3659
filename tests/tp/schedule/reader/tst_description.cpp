/*
 * Tests the prose description generated from a schedule, from single sentences up to the complete
 * text. tekstOpisanie() is checked for the whole description, abzatsZadacha() for one task's
 * paragraph, and sastav() with sredenSastavTxt() for the crew figures and their wording. A task
 * paragraph needs a context made by opisanieKontekst() from the same schedule, and the tests make
 * a new one after changing a task. Much of what is checked is Bulgarian grammar, such as singular
 * and plural forms and ordinal endings, so the expected strings must match to the letter.
 */
#include "domains/tp/schedule/reader/description.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::g5;

namespace {
Zadacha opTask(int id, const QString &name, std::optional<int> s, std::optional<int> e, int nivo = 2)
{
    Zadacha t;
    t.id = id;
    t.nivo = nivo;
    t.ime = name;
    t.den_nachalo = s;
    t.den_krai = e;
    // Both end days count, so days 3 to 7 give 7 - 3 + 1 = 5. If either day is missing, the
    // duration stays unset.
    if (s && e)
        t.dni = *e - *s + 1;
    return t;
}

// Groups default to level 1 and tasks to level 2, so a task added after a group falls under it
// unless a level is passed.
Zadacha opGroup(int id, const QString &name, std::optional<int> s, std::optional<int> e, int nivo = 1)
{
    Zadacha t = opTask(id, name, s, e, nivo);
    t.obobshtavashta = true;
    return t;
}
} // namespace

class TestG5Opisanie : public QObject
{
    Q_OBJECT

private slots:
    void emptyAndOpening()
    {
        // Even an empty schedule ends with a line break, which is why groupsAndRows() cuts one
        // character off before splitting.
        QCOMPARE(tekstOpisanie(Grafik(), 4), QStringLiteral("\n"));
        Grafik g;
        g.srok_dni = 120;
        QCOMPARE(tekstOpisanie(g, 4),
                 QStringLiteral("Съгласно линейния календарен график общият срок за изпълнение на обекта е 120 (сто и "
                                "двадесет) календарни дни – от 1-вия до 120-ия ден.\n"));
        // A single day takes the singular form and drops the range from first to last day.
        g.srok_dni = 1;
        QCOMPARE(tekstOpisanie(g, 4),
                 QStringLiteral("Съгласно линейния календарен график общият срок за изпълнение на обекта е 1 (един) календарен ден.\n"));
        g.srok_dni = 10000;
        QVERIFY(tekstOpisanie(g, 4).startsWith(QStringLiteral("Съгласно линейния календарен график общият срок за "
                                                              "изпълнение на обекта е 10000 () календарни дни – от 1-вия до 10000-ния ден.")));
    }

    void openingCountsAndCrew()
    {
        Grafik g; // no deadline: the last day is taken
        g.zadachi << opGroup(1, QStringLiteral("Земни работи"), 1, 4);
        // Four workers for 4 days and two for 2 days make 16 + 4 = 20 worker-days, which over 4
        // days is an average of 5. Both tasks run on days 3 and 4, so the maximum is 6.
        Zadacha a = opTask(2, QStringLiteral("Изкоп"), 1, 4);
        a.hora = 4;
        Zadacha b = opTask(3, QStringLiteral("Насип"), 3, 4);
        b.hora = 2;
        Zadacha m = opTask(4, QStringLiteral("Край"), 4, 4);
        // The milestone is counted as an event and not as a third activity.
        m.zhalon = true;
        g.zadachi << a << b << m;
        // Paragraphs are separated by a blank line, so section 0 is the opening paragraph alone.
        const QString first = tekstOpisanie(g, 4).section(QStringLiteral("\n\n"), 0, 0);
        QCOMPARE(first, QStringLiteral("Съгласно линейния календарен график общият срок за изпълнение на обекта е 4 "
                                       "(четири) календарни дни – от 1-вия до 4-тия ден. Графикът обхваща 2 дейности и 1 "
                                       "събитие, групирани в 1 основен раздел. Средният състав на обекта е 5 работници, а "
                                       "максималният – 6 работници."));
    }

    void crewFigures()
    {
        QList<Zadacha> list{opTask(1, QStringLiteral("А"), 1, 10), opTask(2, QStringLiteral("Б"), 5, 30)};
        list[0].hora = 3;
        list[1].hora = 2;
        const Sastav c = sastav(list, 1, 20);
        QVERIFY(c.sreden && c.maksimalen);
        // The second task counts with all of its 26 days although the period ends on day 20: (30 +
        // 52) / 20 = 4.1.
        QCOMPARE(*c.sreden, (3.0 * 10 + 2.0 * 26) / 20); // whole durations count
        QCOMPARE(*c.maksimalen, 5.0);
        // A period that ends before it starts has no average, and in the next line a task without
        // workers gives no maximum.
        QVERIFY(!sastav(list, 5, 4).sreden);
        QVERIFY(!sastav({opTask(1, QStringLiteral("А"), 1, 10)}, 1, 10).maksimalen);
        // Rounding comes before the choice of wording: 0.96 becomes 1.0, which is written without
        // a decimal and takes the singular.
        QCOMPARE(sredenSastavTxt(0.96), QStringLiteral("1 работник"));
        QCOMPARE(sredenSastavTxt(12.0), QStringLiteral("12 работници"));
        QCOMPARE(sredenSastavTxt(12.46), QStringLiteral("12,5 работници"));
        // 12.25 is exact in binary, a true tie, and it goes to the even digit: 12,2 and not 12,3.
        QCOMPARE(sredenSastavTxt(12.25), QStringLiteral("12,2 работници"));
        QCOMPARE(sredenSastavTxt(0.35), QStringLiteral("0,3 работници")); // 0.35 is just below the half
    }

    void activityExample()
    {
        Grafik g;
        g.zadachi << opTask(3, QStringLiteral("Трасиране"), 1, 2);
        Zadacha t = opTask(4, QStringLiteral("Изкоп"), 3, 7);
        // The predecessor ends on day 2 and this task starts on day 3, with no gap, which is what
        // the wording "веднага след" expresses.
        t.vrazki = {Vrazka{3, QStringLiteral("FS"), 0}};
        g.zadachi << t;
        QCOMPARE(abzatsZadacha(g.zadachi.last(), opisanieKontekst(g)),
                 QStringLiteral("Дейност № 4 „Изкоп“ е с продължителност 5 дни – от 3-тия до 7-ия ден. По технологичната "
                                "последователност дейността започва веднага след завършването на дейност № 3 „Трасиране“."));
        // Days 3 to 7 still span five calendar days, so a duration of 3 has to be called working
        // days.
        g.zadachi.last().dni = 3; // fewer working days than calendar days
        QVERIFY(abzatsZadacha(g.zadachi.last(), opisanieKontekst(g)).contains(QStringLiteral("3 работни дни")));
        // Later clauses drop the verb they share with the first.
        g.zadachi.last().vrazki << Vrazka{3, QStringLiteral("SS"), 1};
        QVERIFY(abzatsZadacha(g.zadachi.last(), opisanieKontekst(g))
                    .contains(QStringLiteral("„Трасиране“ и не по-рано от 1 ден след началото")));
    }

    void events()
    {
        Grafik g;
        Zadacha open = opTask(1, QStringLiteral("Откриване на строителната площадка"), 1, 1);
        open.zhalon = true;
        // Both closing events fall on day 9, the last day of the schedule, but only the second, №
        // 8, may say that the term ends there.
        Zadacha end1 = opTask(7, QStringLiteral("Край"), 9, 9);
        end1.zhalon = true;
        Zadacha end2 = opTask(8, QStringLiteral("Предаване"), 9, 9);
        end2.zhalon = true;
        end2.vrazki = {Vrazka{7, QStringLiteral("FS"), 0}};
        g.zadachi << open << end1 << end2;
        const OpisanieKontekst k = opisanieKontekst(g);
        QCOMPARE(abzatsZadacha(g.zadachi[0], k),
                 QStringLiteral("„Откриване на строителната площадка“ (№ 1) е събитие на 1-вия ден (0 дни) и поставя началото на срока."));
        QVERIFY(!abzatsZadacha(g.zadachi[1], k).contains(QStringLiteral("приключва")));
        QCOMPARE(abzatsZadacha(g.zadachi[2], k),
                 QStringLiteral("Събитието „Предаване“ (№ 8) е на 9-ия ден (0 дни) и настъпва след завършването на дейност "
                                "№ 7 „Край“. С него срокът за изпълнение приключва."));
    }

    void groupsAndRows()
    {
        Grafik g;
        // The level 0 row is the project itself; its name must not appear anywhere in the text, as
        // the last check of this test confirms.
        g.zadachi << opGroup(0, QStringLiteral("Проект"), 1, 20, 0);
        // The extra spaces in the name must shrink to one in both the heading and the sentence.
        g.zadachi << opGroup(5, QStringLiteral("Земни   работи"), 1, 20);
        Zadacha a = opTask(6, QStringLiteral("Изкоп"), 1, 20);
        a.hora = 6;
        a.vrazki = {Vrazka{99, QStringLiteral("FS"), 0}};
        g.zadachi << a;
        // Its only child is the milestone below, so the section is described as holding events and
        // not by a crew or a duration.
        g.zadachi << opGroup(9, QStringLiteral("Само събития"), 3, 3, 3);
        Zadacha m = opTask(10, QStringLiteral("Приемане"), 3, 3, 4);
        m.zhalon = true;
        g.zadachi << m;
        // Unnumbered rows carry id 0, the same as the project row, so the bez_nomer flag is what
        // tells them apart. At level 1 this row becomes a section of its own; its days 15 to 30
        // overlap task 6, which ends on day 20.
        Zadacha pause = opTask(0, QStringLiteral("Зимна пауза"), 15, 30, 1);
        pause.bez_nomer = true;
        g.zadachi << pause;
        Zadacha lull = opTask(0, QStringLiteral("Технологична почивка"), 16, 18, 2);
        lull.bez_nomer = true;
        g.zadachi << lull;
        g.zadachi << opGroup(11, QStringLiteral("Без дни"), std::nullopt, std::nullopt, 4);
        // Splitting at blank lines lets contains() compare whole paragraphs, so extra words in a
        // paragraph would make the check fail.
        const QStringList parts = tekstOpisanie(g, 4).chopped(1).split(QStringLiteral("\n\n"));
        QVERIFY(parts.contains(QStringLiteral("#### Земни работи")));
        // v = variant(5, 21, 3) = 0
        QVERIFY(parts.contains(QStringLiteral("Разделът „Земни работи“ се изпълнява от 1-вия до 20-ия ден (20 календарни дни) "
                                              "с постоянен състав от 6 работници.")));
        // Headings start at the level passed in: level 1 gets four hashes and level 3 gets 4 + 3 -
        // 1 = 6. Level 4 would need seven, more than Markdown has, so "Без дни" is written in
        // bold.
        QVERIFY(parts.contains(QStringLiteral("###### Само събития")));
        QVERIFY(parts.contains(QStringLiteral("Разделът „Само събития“ съдържа само събития без продължителност (0 дни) – на 3-тия ден.")));
        QVERIFY(parts.contains(QStringLiteral("#### Зимна пауза")));
        QVERIFY(parts.contains(QStringLiteral("Разделът обхваща периода от 15-ия до 30-ия ден (16 календарни дни). През него "
                                              "продължава само дейност № 6.")));
        // At level 2 an unnumbered row gets one short line instead of a heading, with 18 - 16 + 1
        // = 3 days.
        QVERIFY(parts.contains(QStringLiteral("„Технологична почивка“ – от 16-ия до 18-ия ден (3 дни).")));
        QVERIFY(parts.contains(QStringLiteral("**Без дни**")));
        QVERIFY(!parts.join(QString()).contains(QStringLiteral("Проект")));
    }
};

ZMO_TEST(TestG5Opisanie)
#include "tst_description.moc"
