/*
 * Checks the builders of technology card text: the block for one schedule activity, the table of
 * KSS parts, the link from KSS positions to activities, and the list of positions that given texts
 * leave out. Schedules come from `task` and `finish`, KSS data from the local `position`, and the
 * results are held against literal Bulgarian strings, so a change of wording, spacing or
 * punctuation in the builders fails here. The tests share no state and can run in any order.
 */
#include "cardfixtures.h"
#include "support/testmain.h"

#include "domains/tp/chapters/positionskeletons.h"
#include "domains/tp/schedule/techcards.h"

#include <QJsonArray>

using namespace cardfix;

namespace {

// `id` falls back to `n` when there is no number, which is why such a position appears as 7 in the
// expected rows. A quantity of 0 means none given: `hasQty` stays false and the expected cell
// holds the name alone.
tp::KssPosition position(int n, const QString &number, const QString &name, const QString &group = QString(),
                         double qty = 0, const QString &unit = QString())
{
    tp::KssPosition p;
    p.n = n;
    p.number = number;
    p.id = number.isEmpty() ? QString::number(n) : number;
    p.name = name;
    p.group = group;
    p.qty = qty;
    p.hasQty = qty != 0;
    p.unit = unit;
    return p;
}

// The cells follow the order of the `koloni` array checked in `partsTable`.
QJsonArray row(const QString &kss, const QString &part, const QString &span, const QString &quantities)
{
    return QJsonArray{kss, part, span, quantities};
}

} // namespace

class TestCardBlocks : public QObject
{
    Q_OBJECT

private slots:
    void activityBlockWhole()
    {
        // This task has number 3 but sits at index 1 of the list. `activityBlockText` takes the
        // index, while the heading and the ⟦…⟧ markers must carry the number.
        tp::ScheduleTask t = task(3, 2, QStringLiteral("Кофраж"), 2, 5, 4);
        t.experts = QStringLiteral("Инж. Иванов");
        t.speciality = QStringLiteral("Кофражисти – 4");
        t.resources = {tp::TaskResource{QStringLiteral("Кран"), 1}};
        const tp::Schedule s = finish({task(1, 1, QStringLiteral("Група")), t});
        // The whole text is compared, so the blank lines between the parts count too. Days 2 to 5
        // are inclusive, which gives the 4 days, and the crane's count of 1 is written as „1 бр.“
        // after the speciality.
        const QStringList expected{
            QStringLiteral("### Позиция 3 – „Кофраж“"), QString(),
            QStringLiteral("Продължителност 4 дни – дни 2 ÷ 5 (дейност № 3 от линейния календарен график); "
                           "ключови експерти: Инж. Иванов."),
            QString(), QStringLiteral("**Съдържание на дейността.**"), QStringLiteral("⟦СЪДЪРЖАНИЕ 3⟧"),
            QString(), QStringLiteral("**Фактори за навременно и качествено изпълнение.**"), QStringLiteral("⟦ФАКТОРИ 3⟧"),
            QString(), QStringLiteral("**Функции на ръководния състав.**"), QStringLiteral("⟦ФУНКЦИИ 3⟧"),
            QString(), QStringLiteral("**Изпълнители.** Кофражисти – 4; механизация: Кран – 1 бр.")};
        QCOMPARE(tp::activityBlockText(s, 1), expected.join(QLatin1Char('\n')));
    }

    void activityBlockLines_data()
    {
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("speciality");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("timeLine");
        QTest::addColumn<QString>("performers");
        // With neither a speciality nor resources, the performers line falls back to this fixed
        // sentence.
        const QString organisational = QStringLiteral("**Изпълнители.** Дейността е организационна и се изпълнява от "
                                                      "посочените ключови експерти.");
        // A milestone shows only its day: the duration is left out even though the test passes
        // `days` as 1.
        QTest::newRow("control point") << true << QStringLiteral("Приемане") << QString()
                                       << QStringLiteral("### Позиция 7 – „Приемане“")
                                       << QStringLiteral("Контролна точка – ден 20 (дейност № 7 от линейния календарен график).")
                                       << organisational;
        // Three edge cases in one row: an empty name gets a placeholder, a single day uses the
        // singular and no range, and the full stop that already ends the speciality is not
        // doubled.
        QTest::newRow("no name, one day, full stop kept") << false << QString() << QStringLiteral("Зидари – 3.")
                                       << QStringLiteral("### Позиция 7 – „(без име)“")
                                       << QStringLiteral("Продължителност 1 ден – ден 20 (дейност № 7 от линейния календарен график).")
                                       << QStringLiteral("**Изпълнители.** Зидари – 3.");
    }
    void activityBlockLines()
    {
        QFETCH(bool, control);
        QFETCH(QString, name);
        QFETCH(QString, speciality);
        tp::ScheduleTask t = task(7, 1, name, 20, 20, 1);
        t.milestone = control;
        t.speciality = speciality;
        const QStringList got = lines(tp::activityBlockText(finish({t}), 0));
        QTEST(got.first(), "heading");
        QTEST(got.at(2), "timeLine");
        QTEST(got.last(), "performers");
    }

    void partsTable()
    {
        // Starting from -1 makes the 0 below proof that the count is written even for an empty
        // KSS.
        int rows = -1;
        const QJsonObject empty = tp::kssPartsTable(tp::Kss(), &rows);
        QCOMPARE(rows, 0);
        QCOMPARE(empty.value(QStringLiteral("zaglavie")).toString(),
                 QStringLiteral("Обхват на работите по КСС – части, позиции и основни количества"));
        QCOMPARE(empty.value(QStringLiteral("koloni")).toArray(),
                 (QJsonArray{QStringLiteral("КСС"), QStringLiteral("Част / вид работи"), QStringLiteral("Позиции"),
                             QStringLiteral("Основни количества")}));
        // One width for each column; together they make 100 (9 + 22 + 12 + 57).
        QCOMPARE(empty.value(QStringLiteral("shirini")).toArray(), (QJsonArray{9, 22, 12, 57}));
        QCOMPARE(empty.value(QStringLiteral("redove")).toArray(), QJsonArray());

        tp::Kss flat;
        flat.positions = {position(1, QStringLiteral("1"), QStringLiteral("Изкоп"), QString(), 10, QStringLiteral("м3")),
                          position(2, QStringLiteral("2"), QStringLiteral("Насип")),
                          position(3, QStringLiteral("3"), QStringLiteral("Почистване"), QString(), 3)};
        // The row count may be null. Positions without a group share one row spanning the first to
        // the last number, 1–3, and the quantities take three forms: amount with unit, name alone
        // when no quantity is given, and a bare amount when the unit is empty.
        QCOMPARE(tp::kssPartsTable(flat, nullptr).value(QStringLiteral("redove")).toArray(),
                 QJsonArray{row(QStringLiteral("–"), QStringLiteral("всички позиции"), QStringLiteral("1–3"),
                                QStringLiteral("Изкоп – 10 м3; Насип; Почистване – 3"))});
    }

    // A group path that comes back after another starts a run of its own.
    void partsTableRuns()
    {
        // The doubled spaces, the ordinal „2.“ and the capitals are deliberate: the expected cells
        // are „№ IV“ and „земни работи“, so the path has to be split at „›“ and tidied.
        const QString earth = QStringLiteral("КСС  №  IV › 2. ЗЕМНИ РАБОТИ");
        tp::Kss kss;
        // Six positions give four runs: 2.1–2.2 under `earth`, then 7 without a group, then 2.3
        // under `earth` again, then 9–10 under „Други“. Merging equal paths across the gap would
        // give three rows and a false range of 2.1–2.3.
        kss.positions = {position(1, QStringLiteral("2.1"), QStringLiteral("Изкоп"), earth, 1234.5, QStringLiteral("м3")),
                         position(2, QStringLiteral("2.2"), QStringLiteral("Насип"), earth),
                         position(7, QString(), QStringLiteral("Почистване")),
                         position(8, QStringLiteral("2.3"), QStringLiteral("Уплътняване"), earth, 5, QStringLiteral("м2")),
                         position(9, QString(), QStringLiteral("Извозване"), QStringLiteral("Част: Други")),
                         position(10, QString(), QStringLiteral("Депо"), QStringLiteral("Част: Други"))};
        int rows = 0;
        const QJsonArray got = tp::kssPartsTable(kss, &rows).value(QStringLiteral("redove")).toArray();
        QCOMPARE(rows, 4);
        QCOMPARE(got, (QJsonArray{
                          row(QStringLiteral("№ IV"), QStringLiteral("земни работи"), QStringLiteral("2.1–2.2"),
                              QStringLiteral("Изкоп – 1 234,5 м3; Насип")),
                          row(QStringLiteral("–"), QStringLiteral("всички позиции"), QStringLiteral("7"), QStringLiteral("Почистване")),
                          row(QStringLiteral("№ IV"), QStringLiteral("земни работи"), QStringLiteral("2.3"),
                              QStringLiteral("Уплътняване – 5 м2")),
                          row(QStringLiteral("–"), QStringLiteral("част „Други“"), QStringLiteral("9–10"),
                              QStringLiteral("Извозване; Депо"))}));
    }

    // Positions meet their activities by the basis's KSS number; by name only
    // when the number has no point, and never through an ambiguous name.
    void cardsOfPositions()
    {
        // The level 2 task that follows it makes this one a group once `finish` builds the tree.
        // It shares its name with activity 4 and must neither be matched nor make that name
        // ambiguous.
        tp::ScheduleTask groupTask = task(6, 1, QStringLiteral("Армировка"));
        const tp::Schedule s = finish({task(1, 1, QStringLiteral("Изкоп"), 1, 2, 2, QStringLiteral("поз. 1.2")),
                                       task(2, 1, QStringLiteral("Кофраж"), 3, 3, 1, QStringLiteral("поз. 1.3")),
                                       task(3, 1, QStringLiteral("Кофраж"), 4, 4, 1, QStringLiteral("КСС поз. 1.3")),
                                       task(4, 1, QStringLiteral("Армировка"), 5, 5, 1),
                                       groupTask,
                                       task(7, 2, QStringLiteral("Подготовка"), 6, 6, 1, QStringLiteral("позиция 2.1"))});
        tp::Kss kss;
        kss.file = QStringLiteral("Инженерингова сметка (документът ksc)");
        // Expected matches: 1.2 goes to activity 1 by its basis; 1.3 is named by activities 2 and
        // 3 and gets 3; 1.4 has a point but no basis, so the equal name „Изкоп“ does not help it;
        // 12 finds activity 4 by name despite capitals and full stop; 13 stays alone because two
        // activities are called „Кофраж“.
        kss.positions = {position(1, QStringLiteral("1.2"), QStringLiteral("Изкоп")),
                         position(2, QStringLiteral("1.3"), QStringLiteral("Кофраж")),
                         position(3, QStringLiteral("1.4"), QStringLiteral("Изкоп")),
                         position(4, QStringLiteral("12"), QStringLiteral("АРМИРОВКА.")),
                         position(5, QStringLiteral("13"), QStringLiteral("Кофраж")),
                         position(6, QStringLiteral("1"), QStringLiteral("Подготовка"))};
        // `position` has copied the number into `id`, so the two are made to differ here. The text
        // must show the id 2.1, not the number 1.
        kss.positions[5].id = QStringLiteral("2.1");
        // The list holds indexes into `kss.positions`. 6 and -1 are out of range and must be
        // skipped, and the reversed order must survive, so the heading reads 2.1–1.2 rather than a
        // sorted range.
        const QString text = tp::techCardsText(kss, {5, 4, 3, 2, 1, 0, 6, -1}, &s, {}, nullptr);
        QVERIFY(text.contains(QStringLiteral("### Технология на изпълнение – Инженерингова сметка (документът ksc) (поз. 2.1–1.2)")));
        // The comma after the activity number keeps „№ 1“ from also matching a longer number such
        // as 12.
        QVERIFY(text.contains(QStringLiteral("поз. 1.2 – дейност № 1,")));
        QVERIFY(text.contains(QStringLiteral("поз. 1.3 – дейност № 3,")));
        QVERIFY(!text.contains(QStringLiteral("поз. 1.4 – дейност")));
        QVERIFY(text.contains(QStringLiteral("поз. 12 – дейност № 4,")));
        QVERIFY(!text.contains(QStringLiteral("поз. 13 – дейност")));
        QVERIFY(text.contains(QStringLiteral("поз. 2.1 – дейност № 7,")));

        // Without a schedule the cards are still written, only with no line about the calendar
        // schedule.
        const QString bare = tp::techCardsText(kss, {0, 1}, nullptr, {}, nullptr);
        QVERIFY(!bare.contains(QStringLiteral("По линейния календарен график")));
        QVERIFY(bare.contains(QStringLiteral("#### Кофраж (поз. 1.3)")));
        QCOMPARE(tp::techCardsText(kss, {}, &s, {}, nullptr), tp::cardsText({}, nullptr, {}, nullptr));
    }

    void uncovered()
    {
        // 83 characters long, so it passes the limit of 70 used in the expected entry and has to
        // be shortened.
        const QString longName = QStringLiteral("Доставка и монтаж ") + QString(60, QChar(u'ж')) + QStringLiteral(" край");
        tp::Kss kss;
        kss.positions = {position(1, QStringLiteral("1"), QStringLiteral("Изкоп на „земни“ почви")),
                         position(2, QStringLiteral("2"), QStringLiteral("Насип")),
                         position(3, QStringLiteral("3"), QStringLiteral("  ")),
                         position(4, QStringLiteral("4"), longName)};
        // The first name is found although the text has other letter case and lacks the inner
        // quotation marks. The third is blank and is not reported at all.
        const QList<QString> got = tp::kssUncovered(kss, {QStringLiteral("Тук: ИЗКОП на земни почви – с багер.")});
        QCOMPARE(got, (QList<QString>{QStringLiteral("№ 2 Насип"),
                                      QStringLiteral("№ 4 ") + tp::shortenText(longName, 70)}));
        // With no texts to search, the three named positions are uncovered; the blank one still
        // does not count.
        QCOMPARE(tp::kssUncovered(kss, {}).size(), 3);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included here, after the full
// class definition.
ZMO_TEST(TestCardBlocks)

#include "tst_cardblocks.moc"
