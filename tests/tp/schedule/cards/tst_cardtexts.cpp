/*
 * Pins down the text of the technology cards that tp::cardsText builds from bill items, a schedule
 * and a set of references to skip. An item finds its activity by zero-based place in the schedule,
 * so earthItems and earthSchedule have to change together. The tests call cardsOf and look mostly
 * for whole lines or long phrases, so a changed space or dash makes them fail. Unit price analyses
 * take another way in: concreteBook reaches the builder through an open tp::CardAnalysesScope, not
 * through an argument.
 */
#include "cardfixtures.h"
#include "support/testmain.h"

#include "domains/an/book.h"
#include "domains/tp/schedule/techcards.h"

#include <QThread>

#include <memory>

using namespace cardfix;

namespace {

const QString kEarth = QStringLiteral("КСС № 2 › Земни работи");

// Земни работи: a front group 1.2 with a free activity 12, the activities 14
// and 15 of positions 2.1 and 2.4, and a group of its own (16) elsewhere.
tp::Schedule earthSchedule()
{
    tp::ScheduleTask survey = task(12, 3, QStringLiteral("Трасиране"), 1, 2, 2);
    tp::ScheduleTask dig = task(14, 3, QStringLiteral("Изкоп с багер"), 3, 8, 6, QStringLiteral("поз. 2.1"));
    // Activity 12 is in the schedule, so its name and days can be printed. No task has the number
    // 99, so that link is told by its number alone.
    dig.links = {tp::ScheduleLink{12, 0, QStringLiteral("FS"), 0, false},
                 tp::ScheduleLink{99, 0, QStringLiteral("SS"), 2, false}};
    dig.speciality = QStringLiteral("Багерист – 1; Общ работник – 2");
    dig.resources = {tp::TaskResource{QStringLiteral("Багер"), 1}};
    dig.experts = QStringLiteral("Инж. Петров (ключов експерт)");
    dig.materials = {QStringLiteral("Пясък"), QStringLiteral("Чакъл")};
    tp::ScheduleTask hand = task(15, 3, QStringLiteral("Ръчен изкоп"), 9, 9, 1, QStringLiteral("поз. 2.4"));
    hand.workers = 4;
    tp::ScheduleTask fill = task(16, 2, QStringLiteral("Обратен насип"), 3, 4, 2, QStringLiteral("поз. 2.2"));
    fill.links = {tp::ScheduleLink{12, 0, QStringLiteral("FS"), 0, false}};
    tp::ScheduleTask groupTask = task(2, 2, QStringLiteral("Изкопи"));
    groupTask.wbs = QStringLiteral("1.2");
    // The items count places in this list: index 3 is activity 14 and index 4 is activity 15. A
    // task put in before them shifts both.
    return finish({task(1, 1, QStringLiteral("Земни работи")), groupTask, survey, dig, hand, fill});
}

QList<tp::CardItem> earthItems()
{
    // Positions 2.1 and 2.4 share a name and so one card, with 1000 + 234.5 = 1234.5 м3. Position
    // 2.2 is given -1 and counts as having no activity, although the text of activity 16 names it.
    return {item(QStringLiteral("2.1"), QStringLiteral("Изкоп на земни почви"), kEarth, 1000, QStringLiteral("м3"), 3),
            item(QStringLiteral("2.2"), QStringLiteral("Обратен насип"), kEarth, 80, QStringLiteral("м3"), -1),
            item(QStringLiteral("2.4"), QStringLiteral("Изкоп на земни почви"), kEarth, 234.5, QStringLiteral("м3"), 4)};
}

an::Book concreteBook()
{
    an::Book b;
    // Арматура stands before the concrete here and in the first analysis, yet the card is expected
    // to name the concrete first: the materials do not simply follow the order of these lists.
    b.resources = {an::Resource{an::Kind::Materials, QString(), QStringLiteral("Арматура"), QStringLiteral("т"), 1000},
                   an::Resource{an::Kind::Materials, QString(), QStringLiteral("Бетон C20/25"), QStringLiteral("м3"), 100}};
    an::Analysis first;
    first.code = QStringLiteral("2.1");
    first.lines = {an::Line{an::Kind::Labour, QStringLiteral("Бетонджия"), 1, 1, false},
                   an::Line{an::Kind::Materials, QStringLiteral("Арматура"), 0.01, 1, false},
                   an::Line{an::Kind::Materials, QStringLiteral("Бетон C20/25"), 1.02, 1, false},
                   an::Line{an::Kind::Machinery, QStringLiteral("Автобетонпомпа"), 0.1, 1, false}};
    an::Analysis second;
    second.code = QStringLiteral("2.4");
    second.lines = {an::Line{an::Kind::Labour, QStringLiteral("Бетонджия"), 1, 1, false},
                    an::Line{an::Kind::Labour, QStringLiteral("Арматурист"), 1, 1, false},
                    an::Line{an::Kind::Materials, QStringLiteral("Арматура"), 0.02, 1, false}};
    b.analyses = {first, second};
    return b;
}

QString cardsOf(const QList<tp::CardItem> &items, const tp::Schedule *schedule, const QSet<QString> &skip = {})
{
    return tp::cardsText(items, schedule, skip, nullptr);
}

} // namespace

class TestCardTexts : public QObject
{
    Q_OBJECT

private slots:
    void partLabel_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("label");
        // Only the piece after › is used; its number "2." is cut off and the capitals are lowered.
        QTest::newRow("path, numbering, capitals") << QStringLiteral("КСС № 1 › 2. ЗЕМНИ РАБОТИ") << QStringLiteral("земни работи");
        QTest::newRow("part after a colon") << QStringLiteral("Част: Конструктивна") << QStringLiteral("част „Конструктивна“");
        // A single word after "Част" is put in quotes; with two words, as in the next row, the
        // text stays as it is.
        QTest::newRow("part of two words") << QStringLiteral("Част ВиК") << QStringLiteral("част „ВиК“");
        QTest::newRow("part of three words") << QStringLiteral("Част Пътна настилка") << QStringLiteral("Част Пътна настилка");
        QTest::newRow("text after the last colon") << QStringLiteral("Обект: Раздел: Бетонови работи") << QStringLiteral("Бетонови работи");
        // The bill number and the dash after it are dropped, yet "3.1" stays, unlike the "2." of
        // the first row.
        QTest::newRow("bill number in roman, dashes") << QStringLiteral("Сметка › КСС № IV – 3.1 Кофраж") << QStringLiteral("3.1 Кофраж");
        QTest::newRow("empty") << QString() << QString();
    }
    void partLabel()
    {
        QFETCH(QString, group);
        QFETCH(QString, label);
        QCOMPARE(tp::kssPartLabel(group), label);
    }

    void smallHelpers()
    {
        QCOMPARE(tp::numberRange({}), QString());
        QCOMPARE(tp::numberRange({QStringLiteral("1.1")}), QStringLiteral("1.1"));
        // Only the two ends are named, so 1.3 disappears. Comparing the numbers as text would put
        // 1.3 after 1.15 and give another range.
        QCOMPARE(tp::numberRange({QStringLiteral("1.1"), QStringLiteral("1.3"), QStringLiteral("1.15")}),
                 QStringLiteral("1.1–1.15"));
        QCOMPARE(tp::taskSpanText(task(1, 1, QString(), 3, 8, 6)), QStringLiteral("дни 3 ÷ 8 (6 дни)"));
        QCOMPARE(tp::taskSpanText(task(1, 1, QString(), 9, 9, 1)), QStringLiteral("ден 9 (1 ден)"));
    }

    // The whole text of one card without a schedule: headings, the positions
    // and the eight parts with their markers, nothing else.
    void cardWithoutSchedule()
    {
        // The group is empty, so nothing follows the dash of the ### heading and two spaces meet
        // there. The quantity 12.5 is written with a decimal comma.
        const QString text = cardsOf({item(QStringLiteral("1.2"), QStringLiteral("Кофраж"), QString(), 12.5, QStringLiteral("м2"))},
                                     nullptr);
        QStringList expected{QString(), QStringLiteral("### Технология на изпълнение –  (поз. 1.2)"), QString(),
                             QStringLiteral("#### Кофраж – 12,5 м2 (поз. 1.2)"), QString(), QStringLiteral("##### Обхват"),
                             QStringLiteral("Отнася се за позиции:"), QStringLiteral("- Кофраж – 12,5 м2"), QString(),
                             QStringLiteral("⟦ОБХВАТ 1.2⟧")};
        // These seven parts share one shape: blank line, heading, marker. Without a schedule only
        // the scope has lines of its own before its marker, the list of positions.
        const QList<QPair<QString, QString>> rest{
            {QStringLiteral("Материали и изисквания към тях"), QStringLiteral("⟦МАТЕРИАЛИ 1.2⟧")},
            {QStringLiteral("Условие за започване"), QStringLiteral("⟦УСЛОВИЕ 1.2⟧")},
            {QStringLiteral("Технология на изпълнение"), QStringLiteral("⟦ТЕХНОЛОГИЯ 1.2⟧")},
            {QStringLiteral("Технологични прекъсвания и атмосферни условия"), QStringLiteral("⟦ПРЕКЪСВАНИЯ 1.2⟧")},
            {QStringLiteral("Допустими отклонения"), QStringLiteral("⟦ДОПУСКИ 1.2⟧")},
            {QStringLiteral("Контрол и приемане"), QStringLiteral("⟦КОНТРОЛ 1.2⟧")},
            {QStringLiteral("Безопасност"), QStringLiteral("⟦БЕЗОПАСНОСТ 1.2⟧")}};
        for (const auto &[title, marker] : rest)
            expected << QString() << QStringLiteral("##### ") + title << marker;
        QStringList got = lines(text);
        QVERIFY(got.first().startsWith(QStringLiteral("<!-- Технологичните карти на видовете работи: ")));
        QVERIFY(got.first().endsWith(QStringLiteral("-->")));
        // The opening comment is checked just at its two ends and then taken out, so the words
        // between them may change without touching this test. What is left must match line by
        // line.
        got.removeFirst();
        QCOMPARE(got.takeLast(), QString()); // the text ends in one line feed
        QCOMPARE(got, expected);
    }

    void cardsOnSchedule()
    {
        const tp::Schedule s = earthSchedule();
        const QStringList got = lines(cardsOf(earthItems(), &s));
        QVERIFY(got.contains(QStringLiteral("### Технология на изпълнение – Земни работи (КСС № 2, поз. 2.1–2.4)")));
        QVERIFY(got.contains(QStringLiteral("#### Изкоп на земни почви – 1 234,5 м3 (поз. 2.1, 2.4)")));
        QVERIFY(got.contains(QStringLiteral("По линейния календарен график: поз. 2.1 – дейност № 14, дни 3 ÷ 8 (6 дни); "
                                            "поз. 2.4 – дейност № 15, ден 9 (1 ден).")));
        QVERIFY(got.contains(QStringLiteral("Материали по анализите на единичните цени (дейност № 14): Пясък; Чакъл.")));
        // FS without a lag reads "след края", SS with a lag of 2 reads "2 дни след началото". The
        // sentence keeps the order in which the activity lists its links.
        QVERIFY(got.contains(QStringLiteral("Дейност № 14 започва след края на № 12 „Трасиране“ (дни 1 ÷ 2); "
                                            "започва 2 дни след началото на № 99.")));
        QVERIFY(got.contains(QStringLiteral("**Изпълнителски състав (дейност № 14):** Багерист – 1; Общ работник – 2; "
                                            "механизация: Багер – 1 бр.; ключови експерти: Инж. Петров (ключов експерт).")));
        // The card of 2.1 carries every marker of its first position, in order.
        qsizetype at = got.indexOf(QStringLiteral("#### Изкоп на земни почви – 1 234,5 м3 (поз. 2.1, 2.4)"));
        // Each search starts from the last hit, so the markers must come in the order of this
        // list. A missing one gives -1, which fails next > at, and its word is printed as the
        // message.
        for (const char *word : {"ОБХВАТ", "МАТЕРИАЛИ", "УСЛОВИЕ", "ТЕХНОЛОГИЯ", "ПРЕКЪСВАНИЯ", "ДОПУСКИ", "КОНТРОЛ", "БЕЗОПАСНОСТ"}) {
            const qsizetype next = got.indexOf(QStringLiteral("⟦%1 2.1⟧").arg(QString::fromUtf8(word)), at);
            QVERIFY2(next > at, word);
            at = next;
        }
        // The position without an activity follows the cards that have one.
        QVERIFY(got.indexOf(QStringLiteral("#### Обратен насип – 80 м3 (поз. 2.2)")) > at);
    }

    void cardGroupingAndOrder()
    {
        const tp::Schedule s = finish({task(1, 1, QStringLiteral("А"), 5, 6, 2), task(2, 1, QStringLiteral("Б"), 5, 5, 1),
                                       task(3, 1, QStringLiteral("В"), 1, 1, 1)});
        const QString g = QStringLiteral("Част: Пътна");
        // Positions 2 and 3 differ in capitals, quotes, the kind of dash, a double space and a
        // final full stop, and still belong on one card. That card holds activities 1 and 3, the
        // milling card holds activity 2.
        QList<tp::CardItem> items{
            item(QStringLiteral("1"), QStringLiteral("Без дейност"), g, 1),
            item(QStringLiteral("2"), QStringLiteral("Полагане на „асфалт“ – плътен"), g, 1, QStringLiteral("м2"), 0),
            item(QStringLiteral("3"), QStringLiteral("ПОЛАГАНЕ на асфалт -  плътен."), g, 2, QStringLiteral("т"), 2),
            item(QStringLiteral("4"), QStringLiteral("Фрезоване"), g, 1, QStringLiteral("м2"), 1),
            item(QStringLiteral("5"), QStringLiteral("Без дейност"), QStringLiteral("Друга"), 1)};
        // One position without a quantity leaves the joint card without a total, so its heading
        // goes straight to "(поз. 2, 3)". Its own line in the scope then ends after the name.
        items[2].hasQuantity = false;
        const QStringList got = lines(cardsOf(items, &s));
        const qsizetype asphalt = got.indexOf(QStringLiteral("#### Полагане на „асфалт“ – плътен (поз. 2, 3)"));
        const qsizetype mill = got.indexOf(QStringLiteral("#### Фрезоване – 1 м2 (поз. 4)"));
        const qsizetype none = got.indexOf(QStringLiteral("#### Без дейност – 1 м3 (поз. 1)"));
        // Same start day: the lower activity number first; no activity: last.
        QVERIFY(asphalt > 0 && mill > asphalt && none > mill);
        QVERIFY(got.contains(QStringLiteral("- ПОЛАГАНЕ на асфалт -  плътен.")));
        QVERIFY(got.contains(QStringLiteral("- Полагане на „асфалт“ – плътен – 1 м2")));
        // The same name in another group is a card of its own.
        QVERIFY(got.contains(QStringLiteral("#### Без дейност – 1 м3 (поз. 5)")));
        QVERIFY(got.contains(QStringLiteral("### Технология на изпълнение – част „Пътна“ (поз. 1–4)")));
    }

    // Bills whose parts restart at 1: the reference, not the number text,
    // names the card, its markers and what is skipped.
    void cardsKeyOnReference()
    {
        // Both items carry the number text "1" and are told apart by the ids set below. If the
        // number were the key, skipping one would skip both.
        QList<tp::CardItem> items{item(QStringLiteral("1"), QStringLiteral("Изкоп"), QStringLiteral("Част 1"), 5),
                                  item(QStringLiteral("1"), QStringLiteral("Насип"), QStringLiteral("Част 2"), 6)};
        items[0].id = QStringLiteral("1.1");
        items[1].id = QStringLiteral("2.1");
        const QString text = cardsOf(items, nullptr, {QStringLiteral("1.1")});
        QVERIFY(!text.contains(QStringLiteral("Изкоп")));
        QVERIFY(text.contains(QStringLiteral("#### Насип – 6 м3 (поз. 2.1)")));
        QVERIFY(text.contains(QStringLiteral("⟦БЕЗОПАСНОСТ 2.1⟧")));
        const QString skipped = cardsOf(items, nullptr, {QStringLiteral("1.1"), QStringLiteral("2.1")});
        // With both positions skipped no heading is left, just the opening comment and its line
        // feed, the same text as for an empty list of items.
        QVERIFY(skipped.endsWith(QStringLiteral("-->\n")));
        QCOMPARE(skipped.count(QLatin1Char('\n')), 1);
        QCOMPARE(cardsOf({}, nullptr), skipped);
    }

    void analysesInScope()
    {
        const tp::Schedule s = earthSchedule();
        const an::Book book = concreteBook();
        const QString label = QStringLiteral("КСС с анализи (документът ksa, версия 3)");
        QString inside;
        QString otherThread;
        {
            // Opening the scope is enough: cardsOf gets the same arguments inside and outside. The
            // scope is handed a pointer, so book is declared before it and outlives it.
            tp::CardAnalysesScope scope(&book, label);
            inside = cardsOf(earthItems(), &s);
            // The scope belongs to the thread that opened it.
            std::unique_ptr<QThread> thread(QThread::create([&] { otherThread = cardsOf(earthItems(), &s); }));
            // The other thread works while the scope is still open here. wait() has to come before
            // otherThread is read, since the lambda writes to it by reference.
            thread->start();
            QVERIFY(thread->wait());
        }
        const QStringList got = lines(inside);
        // The first such heading belongs to the card of 2.1 and 2.4. Were it missing, indexOf
        // would give -1 and at(0) the opening comment, which fails startsWith.
        const qsizetype part2 = got.indexOf(QStringLiteral("##### Материали и изисквания към тях"));
        QVERIFY(got.at(part2 + 1).startsWith(QStringLiteral("Материали по анализа на единичната цена (") + label + QStringLiteral("): ")
                                             + QStringLiteral("Бетон C20/25; Арматура. Технологията и материалите")));
        QVERIFY(!inside.contains(QStringLiteral("Материали по анализите на единичните цени (дейност № 14)")));
        // Names from both analyses are merged in order of first mention: Бетонджия stands in both
        // and appears once, Арматурист from the second follows.
        QVERIFY(got.contains(QStringLiteral("**По анализа на единичната цена:** изпълнители – Бетонджия; Арматурист; "
                                            "механизация – Автобетонпомпа.")));
        // The position without an analysis keeps the card free of analyses lines.
        const qsizetype fill = got.indexOf(QStringLiteral("#### Обратен насип – 80 м3 (поз. 2.2)"));
        // The search starts at the heading of 2.2, so the hit in the earlier card is passed over;
        // fill > 0 makes sure there is a heading to start from.
        QVERIFY(fill > 0 && got.indexOf(QStringLiteral("**По анализа на единичната цена:** изпълнители – Бетонджия; Арматурист; "
                                                       "механизация – Автобетонпомпа."), fill) < 0);

        // Closed, and a book without analyses, leave the schedule's materials.
        const QString outside = cardsOf(earthItems(), &s);
        QCOMPARE(otherThread, outside);
        QVERIFY(outside.contains(QStringLiteral("Материали по анализите на единичните цени (дейност № 14): Пясък; Чакъл.")));
        QVERIFY(!outside.contains(QStringLiteral("По анализа на единичната цена")));
        const an::Book empty;
        // This scope stays open to the end of the function, so the next call runs inside it and
        // must still give the text made outside.
        tp::CardAnalysesScope none(&empty, label);
        QCOMPARE(cardsOf(earthItems(), &s), outside);
    }

    void conditionAndCrewEdges()
    {
        // Ten letters more than the link sentence takes from a predecessor's name: 120 are kept
        // and no dots mark the cut.
        const QString longName = QString(130, QChar(u'д'));
        tp::ScheduleTask pred = task(3, 1, longName, 1, 1, 1);
        tp::ScheduleTask work = task(4, 1, QStringLiteral("Работа"), 2, 3, 2);
        work.links = {tp::ScheduleLink{3, 0, QStringLiteral("FF"), -1, false}};
        // The text already ends in a full stop, and the crew line must not get a second one.
        work.speciality = QStringLiteral("Зидари – 3.");
        // Has no speciality, machines or experts, so no crew line may be written for it.
        tp::ScheduleTask bare = task(5, 1, QStringLiteral("Празна"), 4, 4, 1);
        const tp::Schedule s = finish({pred, work, bare});
        // Indexes 1 and 2 point at work and bare; pred, at 0, is reached only through the link. An
        // empty unit leaves the bare number, as in "Зидария – 1".
        const QString text = cardsOf({item(QStringLiteral("7.1"), QStringLiteral("Зидария"), QString(), 1, QString(), 1),
                                      item(QStringLiteral("7.2"), QStringLiteral("Празна"), QString(), 1, QString(), 2)},
                                     &s);
        QVERIFY(text.contains(QStringLiteral("Дейност № 4 завършва 1 ден преди края на № 3 „%1“ (ден 1).")
                                  .arg(longName.left(120))));
        QVERIFY(text.contains(QStringLiteral("**Изпълнителски състав (дейност № 4):** Зидари – 3.\n")));
        QVERIFY(text.contains(QStringLiteral("#### Зидария – 1 (поз. 7.1)")));
        QVERIFY(!text.contains(QStringLiteral("(дейност № 5):")));
    }
};

ZMO_TEST(TestCardTexts)

#include "tst_cardtexts.moc"
