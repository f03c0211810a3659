/*
 * Checks the Markdown made from schedules held in memory, with no store or files involved. The
 * first class covers the skeletons of the position texts in two forms, the seven-block one and the
 * standard one; the second covers the summary document with its source line, import notes, tables
 * and diagrams. Tests of the skeletons call tp::buildTaskTree once the tasks are set, since
 * grouping depends on it. Many checks go by line index or by the order of finds, so one added line
 * in a generated text can move several expectations.
 */
#include "schedbed.h"

#include "domains/tp/schedule/scheduleoverview.h"
#include "domains/tp/schedule/schedulepositions.h"
#include "support/testmain.h"

#include <QJsonArray>

namespace {

// A group "Земни работи" (WBS 2) with A (no position), B (1.2), C (no
// position) and D (1.3).
tp::Schedule fourActivities()
{
    // Level 1 opens the group and the four level-2 tasks after it become its children. An index is
    // one less than the task number, so tasks[2] is number 3 and tasks[4] is number 5. The two
    // bases are written differently, "поз. 1.2" and "1.3", and both have to be understood as
    // positions.
    tp::Schedule s;
    s.tasks = {schedTask(1, QStringLiteral("Земни работи"), 1, true, QStringLiteral("2")),
               schedTask(2, QStringLiteral("Трасиране"), 2), schedTask(3, QStringLiteral("Изкоп"), 2),
               schedTask(4, QStringLiteral("Отводняване"), 2), schedTask(5, QStringLiteral("Насип"), 2)};
    s.tasks[2].basis = QStringLiteral("поз. 1.2");
    s.tasks[4].basis = QStringLiteral("1.3");
    tp::buildTaskTree(s);
    return s;
}

} // namespace

class TestPositionSkeletons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sevenBlocks()
    {
        tp::Schedule s;
        // The numbers 12, 13 and 7 match neither the indexes nor an ascending order, so a text
        // that used the index instead of the task's number would fail. Task 13 has no name,
        // quantity or basis and covers the fallbacks.
        s.tasks = {schedTask(1, QStringLiteral("Земни работи"), 1, true, QStringLiteral("2")),
                   schedTask(12, QStringLiteral("Изкоп"), 2), schedTask(13, QString(), 2),
                   schedTask(7, QStringLiteral("Приемане"), 1)};
        s.tasks[1].unit = QStringLiteral("м3");
        s.tasks[1].quantity = 120;
        s.tasks[1].basis = QStringLiteral("1.2");
        s.tasks[1].resources = {{QStringLiteral("Багер"), 1}};
        // A milestone gets a sentence with its day and number in place of the seven blocks:
        // lastDay 45 and number 7 give "ден 45 (дейност № 7 …)".
        s.tasks[3].milestone = true;
        s.tasks[3].lastDay = 45;
        tp::buildTaskTree(s);
        const QString text = tp::positionsText7(s, -1, {});
        const QStringList lines = text.split(QLatin1Char('\n'));
        // indexOf compares whole lines and gives −1 when nothing matches. Asking for more than 0
        // covers that and also requires some text ahead of the first heading.
        const qsizetype h = lines.indexOf(QStringLiteral("### Позиция 12 – Изкоп – 120 м3"));
        QVERIFY(h > 0);
        QCOMPARE(lines.at(h + 1), QStringLiteral("Отнася се за позиции:"));
        QCOMPARE(lines.at(h + 2), QStringLiteral("- 1.2 Изкоп – 120 м3"));
        // The search starts at this activity's heading, since the same block title comes back for
        // each activity. If the title were missing, −1 + 1 = 0 would compare the first line and
        // fail without leaving the list.
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("**3) Използвана механизация**"), h) + 1),
                 QStringLiteral("Багер – 1 бр."));
        // A fixed distance from the heading: the marker to be filled in stands seven lines below
        // it. Any line added to the first blocks shifts it.
        QCOMPARE(lines.at(h + 7), QStringLiteral("⟦ТЕХНОЛОГИЯ 12⟧"));
        QCOMPARE(text.count(QStringLiteral("<!-- 2 Земни работи -->")), 1); // one comment for the group
        const qsizetype empty = lines.indexOf(QStringLiteral("### Позиция 13 – (без име)"));
        QVERIFY(empty > h);
        QVERIFY(lines.at(empty + 1).isEmpty()); // neither quantity nor basis
        // Searching from the second heading finds this activity's own block. An activity without
        // resources gets a sentence instead of an empty list.
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("**3) Използвана механизация**"), empty) + 1),
                 QStringLiteral("Не се използва механизация."));
        QVERIFY(lines.contains(
            QStringLiteral("Контролна точка – ден 45 (дейност № 7 от линейния календарен график).")));
        // The milestone is the last task, so its marker closes the text, followed by a single line
        // break.
        QVERIFY(text.endsWith(QStringLiteral("⟦КОНТРОЛ 7⟧\n")));
        // The last argument lists task numbers to leave out, not indexes: 12 is the excavation,
        // which stands at index 1.
        QVERIFY(!tp::positionsText7(s, -1, {12}).contains(QStringLiteral("Позиция 12")));

        // A group title holding "-->" does not end its comment early.
        s.tasks[0].name = QStringLiteral("Земни --> работи");
        // A comment ends at the first "-->", so the title's arrow is split by a space. The changed
        // name shows up without a new tree, because only the text of a task differs, not its level
        // or place.
        QVERIFY(tp::positionsText7(s, -1, {}).contains(QStringLiteral("\n<!-- 2 Земни -- > работи -->\n")));
    }

    void factsLine()
    {
        tp::Schedule s;
        s.tasks = {schedTask(1, QStringLiteral("Кофраж")), schedTask(2, QStringLiteral("Бетон"))};
        // The reference points into the list, so no task may be added while it is in use.
        tp::ScheduleTask &t = s.tasks[1];
        // Day 4 plus three days ends on day 6, as 4 + 3 − 1 = 6. The text prints these fields as
        // "дни 4 ÷ 6".
        t.days = 3;
        t.firstDay = 4;
        t.lastDay = 6;
        t.links = {tp::ScheduleLink{}};
        t.links[0].n = 1;
        t.workers = 6;
        t.speciality = QStringLiteral("бетонджии");
        tp::buildTaskTree(s);
        // The second argument is a task's index, so 1 selects the concrete works, number 2;
        // elsewhere −1 takes the whole schedule. The two checks below cover the start and the end
        // of the facts line and leave the middle open.
        const QString text = tp::positionsText(s, 1, {}, {}, true);
        QVERIFY2(text.contains(QStringLiteral("Продължителност 3 дни – дни 4 ÷ 6 (дейност № 2 от линейния календарен "
                                              "график); ")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("; работници – 6; изпълнителски състав: бетонджии.\n")));
        // The trailing space keeps the check to number 1; without it "Позиция 1" would also match
        // numbers such as 12.
        QVERIFY(!text.contains(QStringLiteral("Позиция 1 ")));
    }

    // Cards of one group wait for its end; its other activities after the
    // first card follow them.
    void standardForm()
    {
        // The schedule's order is A, B, C, D, but the text has to run A, B, D, C: A comes before
        // the first card and keeps its place, while C waits until both cards are out.
        const tp::Schedule s = fourActivities();
        const QString text = tp::positionsText(s, -1, {}, {}, false);
        QVERIFY(text.startsWith(QStringLiteral("<!-- От графика:")));
        QVERIFY(text.endsWith(QLatin1Char('\n')) && !text.endsWith(QStringLiteral("\n\n")));
        const qsizetype a = text.indexOf(QStringLiteral("### Позиция 2 – „Трасиране“"));
        const qsizetype b = text.indexOf(QStringLiteral("Изкоп (поз. 1.2)"));
        const qsizetype d = text.indexOf(QStringLiteral("Насип (поз. 1.3)"));
        const qsizetype c = text.indexOf(QStringLiteral("### Позиция 4 – „Отводняване“"));
        // Requiring a > 0 and then a rising chain also proves that all four were found, since a
        // failed search gives −1.
        QVERIFY2(a > 0 && a < b && b < d && d < c, qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Позиция 3 ")));

        // Index 0 is the group, so the text covers its children. Numbers 2 and 3 are both to be
        // skipped, yet only number 2 disappears, because number 3 has a position as its basis.
        const QString skipped = tp::positionsText(s, 0, {2, 3}, {}, false);
        QVERIFY(!skipped.contains(QStringLiteral("Трасиране")));
        QVERIFY(skipped.contains(QStringLiteral("Изкоп (поз. 1.2)"))); // positions always reach the cards
    }

    void emptySchedule()
    {
        for (const bool seven : {false, true}) {
            // Both forms have to answer an empty schedule with one comment line and nothing else,
            // so the text is never an empty string.
            const QString text = tp::positionsText(tp::Schedule(), -1, {}, {}, seven);
            QCOMPARE(text.count(QLatin1Char('\n')), 1);
            QVERIFY(text.startsWith(QStringLiteral("<!-- ")) && text.endsWith(QStringLiteral("-->\n")));
        }
    }
};
ZMO_TEST(TestPositionSkeletons)

class TestScheduleOverview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summaryAndCheck()
    {
        tp::Schedule s;
        // Numbers 1 to 40 are activities and 41 to 43 milestones, which gives the counts 40, 3 and
        // 0 groups in the summary line.
        for (int i = 1; i <= 43; ++i) {
            s.tasks.append(schedTask(i, QStringLiteral("Д%1").arg(i)));
            s.tasks.last().milestone = i > 40;
        }
        s.days = 120;
        s.start = QDate(2027, 3, 1);
        QList<tp::ScheduleNote> notes;
        // The first two notes have level 0 and count as errors, the other 83 have level 1 and
        // count as remarks.
        for (int i = 0; i < 85; ++i)
            notes.append(tp::ScheduleNote{i < 2 ? 0 : 1, 0, QStringLiteral("x"), QStringLiteral("Бележка %1").arg(i)});
        // The count 43 is handed in by the caller and comes back in the sentence about pozicii.md.
        const QString text = tp::scheduleDocumentText(s, notes, {}, QStringLiteral("plan.xml"), 43, {});
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("# Линеен календарен график — (без заглавие)"));
        QCOMPARE(lines.at(3), QStringLiteral("Източник: „plan.xml“ (MS Project XML)."));
        QCOMPARE(lines.at(4), QStringLiteral("Срок по графика: 120 календарни дни — ден 1 е 01.03.2027 г."));
        QVERIFY(lines.at(5).startsWith(QStringLiteral("Дейности: 40; контролни точки: 3; групи: 0;")));
        QCOMPARE(lines.at(6), QStringLiteral(":::")); // no workers, no norms: four lines in the box
        QVERIFY(lines.contains(QStringLiteral("При вноса: 2 грешки и 83 забележки. Разминаванията се докладват на "
                                              "потребителя — графикът не се поправя мълчаливо.")));
        // The list stops at 80 of the 85 notes, so "Бележка 79" is the last one shown and 85 − 80
        // = 5 go into the closing item. That item has no bold label, so this pattern does not
        // count it.
        QCOMPARE(text.count(QStringLiteral("\n- **")), 80);
        QVERIFY(lines.contains(QStringLiteral("- **Грешка:** Бележка 0")));
        QVERIFY(lines.contains(QStringLiteral("- **Забележка:** Бележка 79")));
        QVERIFY(!text.contains(QStringLiteral("Бележка 80")));
        QVERIFY(lines.contains(QStringLiteral("- … и още 5")));
        // With no diagrams the heading is left out as well, not written over an empty section.
        QVERIFY(!text.contains(QStringLiteral("## Диаграми")));
        QVERIFY(text.endsWith(QStringLiteral("пише технологията за обекта.\n")));
        QVERIFY(text.contains(QStringLiteral("е в pozicii.md (43 позиции)")));
    }

    void sourceKinds_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("line");
        QTest::newRow("csv") << QStringLiteral("plan.csv") << QStringLiteral("Източник: „plan.csv“ (CSV).");
        // The upper-case suffix is recognised, while the file name is printed as it was given.
        QTest::newRow("workbook") << QStringLiteral("План.XLSX") << QStringLiteral("Източник: „План.XLSX“ (Excel (.xlsx)).");
        QTest::newRow("mpp") << QStringLiteral("a.mpp") << QStringLiteral("Източник: „a.mpp“ (MS Project (.mpp)).");
        // Without a suffix the kind is unknown, and the brackets go with it.
        QTest::newRow("no suffix") << QStringLiteral("график") << QStringLiteral("Източник: „график“.");
    }
    void sourceKinds()
    {
        QFETCH(QString, source);
        QFETCH(QString, line);
        tp::Schedule s;
        s.title = QStringLiteral("Обект");
        const QStringList lines = tp::scheduleDocumentText(s, {}, {}, source, 0, {}).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(3), line);
        QCOMPARE(lines.first(), QStringLiteral("# Линеен календарен график — Обект"));
        QVERIFY(lines.contains(QStringLiteral("Графикът е чист — без грешки и забележки.")));
    }

    void tableSections()
    {
        const auto entry = [](const QString &file, const QString &ime, const QJsonObject &more) {
            QJsonObject e = more;
            e.insert(QStringLiteral("file"), file);
            e.insert(QStringLiteral("ime"), ime);
            return e;
        };
        // One entry for each way a table can be treated: "etap" puts it in the stage section,
        // "vid" of "etapi" or "resursi" in the section for the whole schedule. A crew table, and a
        // table that was asked for but has no "etap", are left out of the document.
        const QJsonArray tables{
            entry(QStringLiteral("tablica.json"), QStringLiteral("Последователност"), {}),
            entry(QStringLiteral("etap-1.json"), QStringLiteral("Подготовка"),
                  {{QStringLiteral("grupa"), QStringLiteral("1")}, {QStringLiteral("etap"), true}}),
            entry(QStringLiteral("sastav-1.json"), QStringLiteral("Състав"),
                  {{QStringLiteral("grupa"), QStringLiteral("1")}, {QStringLiteral("vid"), QStringLiteral("sastav")}}),
            entry(QStringLiteral("etap-1.2.json"), QStringLiteral("Поискана"),
                  {{QStringLiteral("grupa"), QStringLiteral("1.2")}, {QStringLiteral("poiskana"), true}}),
            entry(QStringLiteral("etapi.json"), QStringLiteral("Етапи"), {{QStringLiteral("vid"), QStringLiteral("etapi")}}),
            entry(QStringLiteral("resursi.json"), QStringLiteral("Ресурси по дейности"),
                  {{QStringLiteral("vid"), QStringLiteral("resursi")}})};
        const QJsonArray diagrams{QJsonObject{{QStringLiteral("file"), QStringLiteral("diagrama-etapi.png")},
                                              {QStringLiteral("nadpis"), QStringLiteral("Етапите")}}};
        const QString text = tp::scheduleDocumentText(tp::Schedule(), {}, tables, QStringLiteral("a.xml"), 0, diagrams);
        // The expected text runs up to the next "## ", so it also proves that nothing else stands
        // in the section. The one below does the same up to "## Ресурси".
        const QString stages = QStringLiteral("\n## Таблици на етапите\n\n### Подготовка\n\n{{tablica: etap-1.json}}\n\n## ");
        const QString whole = QStringLiteral("\n## Таблици на целия график и КСС\n\n### Етапи\n\n{{tablica: etapi.json}}\n\n"
                                             "### Ресурси по дейности\n\n{{tablica: resursi.json}}\n\n## Ресурси\n");
        QVERIFY2(text.contains(stages), qPrintable(text));
        QVERIFY(text.contains(whole));
        // The caption becomes the image's text and the file its target.
        QVERIFY(text.contains(QStringLiteral("\n## Диаграми\n\n![Етапите](diagrama-etapi.png)\n")));
        QVERIFY(!text.contains(QStringLiteral("sastav-1.json")));
        QVERIFY(!text.contains(QStringLiteral("etap-1.2.json")));
    }
};
ZMO_TEST(TestScheduleOverview)

#include "tst_scheduletexts.moc"
