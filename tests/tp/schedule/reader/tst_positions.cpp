/*
 * Checks poziciiMd, which writes a Markdown skeleton with one section per task, chosen either by a
 * group name or by a range of task numbers. Both tests build their input with pzSchedule, whose
 * tasks each bring a different gap or special form. One test compares a whole document character
 * by character; the other covers an open range, the heading level and the error text returned
 * beside an empty result.
 */
#include "domains/tp/schedule/reader/positions.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::g5;

namespace {
// The duration is 5 whatever the day range, so a test can tell that the text takes it from dni and
// does not work it out from the days. The default level 2 puts a task below a stage of level 1.
Zadacha pzTask(int id, const QString &name, std::optional<int> s, std::optional<int> e, int nivo = 2)
{
    Zadacha t;
    t.id = id;
    t.nivo = nivo;
    t.ime = name;
    t.den_nachalo = s;
    t.den_krai = e;
    t.dni = 5;
    return t;
}

// Order and level form the groups: tasks 12 to 15 follow stage 1 at a deeper level, and the next
// task of level 1 ends that group.
Grafik pzSchedule()
{
    Grafik g;
    Zadacha stage = pzTask(1, QStringLiteral("Земни работи"), 3, 7, 1);
    stage.obobshtavashta = true;
    Zadacha dig = pzTask(12, QStringLiteral("поз. 12. Изкоп"), 3, 7);
    dig.rabotnici = {{QStringLiteral("Общ работник"), 4.0}};
    dig.mehanizacia = {{QStringLiteral("Багер"), std::nullopt}};
    // The 3 in the name differs from the id 13 on purpose: the heading must use the id and drop
    // the prefix.
    Zadacha event = pzTask(13, QStringLiteral("поз.3: Приемане"), 7, 7);
    event.zhalon = true;
    event.dni = 0;
    event.eksperti = {QStringLiteral("Технически ръководител"), QStringLiteral("Геодезист")};
    // With no dot or colon after the 3, the prefix is expected to stay in the heading.
    Zadacha noDays = pzTask(14, QStringLiteral("Поз. 3 Почистване"), std::nullopt, std::nullopt);
    Zadacha endOnly = pzTask(15, QStringLiteral("Извозване"), std::nullopt, 7);
    Zadacha empty = pzTask(20, QStringLiteral("Празен етап"), 8, 9, 1);
    empty.obobshtavashta = true;
    // The only child of stage 20 is itself a summary, so the group has nothing to describe.
    Zadacha inner = pzTask(21, QStringLiteral("Подетап"), 8, 9, 2);
    inner.obobshtavashta = true;
    g.zadachi << stage << dig << event << noDays << endOnly << empty << inner;
    return g;
}
} // namespace

class TestG5Pozicii : public QObject
{
    Q_OBJECT

private slots:
    void skeletonOfAGroup()
    {
        // Filled beforehand to show that a successful call leaves the text alone.
        QString error = QStringLiteral("непокътнато");
        // Part of the stage name is enough to select it, while the header quotes the full name.
        // The 3 gives headings with three # signs.
        const QString md = poziciiMd(pzSchedule(), QStringLiteral("Земни"), std::nullopt, std::nullopt, 3, &error);
        QCOMPARE(error, QStringLiteral("непокътнато"));
        const QString header = QStringLiteral("<!-- Позициите на „Земни работи“ – генерирани от графика; ⟦ОПИСАНИЕ⟧ се пише за "
                                              "обекта (от основата: съдържание, фактори, функции на ръководния състав) -->\n\n");
        const QString block12 = QStringLiteral(
            "### Позиция 12 – „Изкоп“\n\nПродължителност 5 дни – от 3-тия до 7-ия ден (дейност № 12 от линейния календарен "
            "график); изпълнителски състав: Общ работник – 4 бр.; механизация и оборудване: Багер.\n\n⟦ОПИСАНИЕ⟧\n\n");
        // Start and end are both day 7, so a single day is written in place of a range.
        const QString block13 = QStringLiteral(
            "### Позиция 13 – „Приемане“\n\nПродължителност 0 дни – на 7-ия ден (дейност № 13 от линейния календарен "
            "график); ключови експерти: Технически ръководител; Геодезист.\n\n⟦ОПИСАНИЕ⟧\n\n");
        const QString block14 = QStringLiteral(
            "### Позиция 14 – „Поз. 3 Почистване“\n\nПродължителност 5 дни (дейност № 14 от линейния календарен "
            "график).\n\n⟦ОПИСАНИЕ⟧\n\n");
        // A missing start beside a known end is written as day 0, whereas task 14, with neither
        // day, gets no range at all. Being last, this block ends in one line break and not two.
        const QString block15 = QStringLiteral(
            "### Позиция 15 – „Извозване“\n\nПродължителност 5 дни – от 0-ия до 7-ия ден (дейност № 15 от линейния "
            "календарен график).\n\n⟦ОПИСАНИЕ⟧\n");
        QCOMPARE(md, header + block12 + block13 + block14 + block15);
    }

    void rangesAndErrors()
    {
        const QString md = poziciiMd(pzSchedule(), QString(), 13, std::nullopt, 2);
        QVERIFY(md.startsWith(QStringLiteral("<!-- Позициите на „№ 13–…“")));
        // The leading line break matters: without it the text would also be found inside a heading
        // with three # signs.
        QVERIFY(md.contains(QStringLiteral("\n## Позиция 13 – „Приемане“\n")));
        QVERIFY(!md.contains(QStringLiteral("Позиция 12")));
        QString error;
        QCOMPARE(poziciiMd(pzSchedule(), QStringLiteral("Празен"), std::nullopt, std::nullopt, 3, &error), QString());
        QCOMPARE(error, QStringLiteral("В избраната група няма дейности с номер."));
        // Emptied so that the check below proves that the second failure set its own message.
        error.clear();
        QCOMPARE(poziciiMd(pzSchedule(), QStringLiteral("Няма такъв"), std::nullopt, std::nullopt, 3, &error), QString());
        QVERIFY(!error.isEmpty());
    }
};

ZMO_TEST(TestG5Pozicii)
#include "tst_positions.moc"
