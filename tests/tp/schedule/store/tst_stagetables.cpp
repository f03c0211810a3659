/*
 * Covers the tables of single groups: how their files are named, how one is written into the order
 * with its manifest entry, and how open placeholders in the chapters are matched to them.
 * writeStageTable takes a task's index, writes the file and then updates or appends the entry in
 * opis.json. schedulePlaceholders goes the other way, reading the order's documents and suggesting
 * a table for each hint from the groups of the schedule it is given. Each test has its own
 * SchedBed, so documents and manifests do not carry over.
 */
#include "schedbed.h"

#include "domains/tp/schedule/scheduleplaceholders.h"
#include "domains/tp/schedule/stagetables.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QSignalSpy>

class TestStageTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only numbers joined by single dots may go into a file name. Anything else falls back to "n"
    // and the task's number, here 17, so a group always gets a usable name.
    void fileNames_data()
    {
        QTest::addColumn<QString>("wbs");
        QTest::addColumn<QString>("file");
        QTest::newRow("one group") << QStringLiteral("3") << QStringLiteral("etap-3.json");
        QTest::newRow("three groups") << QStringLiteral("1.2.10") << QStringLiteral("etap-1.2.10.json");
        QTest::newRow("trailing dot") << QStringLiteral("1.") << QStringLiteral("etap-n17.json");
        QTest::newRow("letters") << QStringLiteral("A.2") << QStringLiteral("etap-n17.json");
        QTest::newRow("empty") << QString() << QStringLiteral("etap-n17.json");
        // In a regular expression "$" also matches before a final line break, so a check anchored
        // that way would let "1\n" into the file name. The whole string has to match.
        QTest::newRow("line break") << QStringLiteral("1\n") << QStringLiteral("etap-n17.json");
        QTest::newRow("double dot") << QStringLiteral("1..2") << QStringLiteral("etap-n17.json");
    }
    void fileNames()
    {
        QFETCH(QString, wbs);
        QFETCH(QString, file);
        QCOMPARE(tp::stageTableFile(schedTask(17, QStringLiteral("Група"), 1, true, wbs)), file);
    }

    // The same table twice is one entry; over the import's entry it keeps
    // "etap", adds "poiskana" and its place; every copy of the file is replaced.
    void writeTwiceOverTheImportsEntry()
    {
        SchedBed bed;
        const tp::Schedule s = twoGroups();
        const QJsonObject seq{{QStringLiteral("file"), QStringLiteral("tablica.json")}};
        const QJsonObject imported{{QStringLiteral("file"), QStringLiteral("etap-2.json")},
                                   {QStringLiteral("etap"), true}};
        // The import's entry stands on both sides of the sequence table. That shows whether a
        // rewrite reaches the second copy and leaves the order alone.
        bed.putJson(QStringLiteral("opis.json"),
                    {{QStringLiteral("title"), QStringLiteral("Г")},
                     {QStringLiteral("tablici"), QJsonArray{imported, seq, imported}}});
        // Created after the manifest is put in place, so it counts only the two writes below, one
        // signal each.
        QSignalSpy changed(bed.store.get(), &OrderStore::orderChanged);
        int rows = -1;
        QString error;
        for (int round = 0; round < 2; ++round) {
            // Index 2 is the second group: the first group and its single activity take indexes 0
            // and 1. The same call is made twice to show that the second round adds nothing.
            QCOMPARE(tp::writeStageTable(bed.store.get(), bed.order, s, 2, true, 1, &rows, &error, QString()),
                     QStringLiteral("etap-2.json"));
        }
        QCOMPARE(changed.size(), 2);
        QCOMPARE(rows, 3); // the group and its two activities
        const QJsonObject manifest = bed.readJson(QStringLiteral("opis.json"));
        // Keys of the manifest other than the table list have to survive the rewrite.
        QCOMPARE(manifest.value(QStringLiteral("title")).toString(), QStringLiteral("Г"));
        const QJsonArray tables = manifest.value(QStringLiteral("tablici")).toArray();
        QCOMPARE(entryFiles(tables), (QStringList{"etap-2.json", "tablica.json", "etap-2.json"}));
        const QJsonObject entry = tables.at(0).toObject();
        // Both copies get the same new content, so a reader finds the same facts whichever one it
        // meets first.
        QCOMPARE(entry, tables.at(2).toObject());
        QCOMPARE(entry.value(QStringLiteral("ime")).toString(), QStringLiteral("Изкопни и насипни работи"));
        QCOMPARE(entry.value(QStringLiteral("grupa")).toString(), QStringLiteral("2"));
        QCOMPARE(entry.value(QStringLiteral("redove")).toInt(), 3);
        QVERIFY(entry.value(QStringLiteral("etap")).toBool());
        QVERIFY(entry.value(QStringLiteral("poiskana")).toBool());
        // "kss" and "nivo" come from the arguments true and 1 of the call, which the old entry did
        // not have.
        QVERIFY(entry.value(QStringLiteral("kss")).toBool());
        QCOMPARE(entry.value(QStringLiteral("nivo")).toInt(), 1);
        QVERIFY(!bed.readJson(QStringLiteral("etap-2.json")).isEmpty());

        // No entry for group 1 exists yet, so one is added at the end. It has no "etap", since
        // that mark is kept from the import's entry and not made here. The row count is optional
        // and may be null.
        QVERIFY(tp::writeStageTable(bed.store.get(), bed.order, s, 0, false, 0, nullptr, &error, QString())
                    == QStringLiteral("etap-1.json"));
        const QJsonArray more = bed.readJson(QStringLiteral("opis.json")).value(QStringLiteral("tablici")).toArray();
        QCOMPARE(entryFiles(more).last(), QStringLiteral("etap-1.json"));
        QVERIFY(!more.last().toObject().contains(QStringLiteral("etap")));
    }

    void crewTable()
    {
        SchedBed bed;
        QString error;
        int rows = -1;
        // The kind "sastav" sets both the file's prefix and "vid". No opis.json exists beforehand,
        // so the call has to create the manifest, and its only entry stands at index 0.
        QCOMPARE(tp::writeStageTable(bed.store.get(), bed.order, twoGroups(), 2, false, 0, &rows, &error,
                                     QStringLiteral("sastav")),
                 QStringLiteral("sastav-2.json"));
        const QJsonObject entry =
            bed.readJson(QStringLiteral("opis.json")).value(QStringLiteral("tablici")).toArray().at(0).toObject();
        QCOMPARE(entry.value(QStringLiteral("vid")).toString(), QStringLiteral("sastav"));
        QCOMPARE(entry.value(QStringLiteral("ime")).toString(), QStringLiteral("Изкопни и насипни работи"));
        QCOMPARE(entry.value(QStringLiteral("redove")).toInt(), rows);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("index");
        // twoGroups() has five tasks, so 5 is the first index past the end. The unknown order is
        // paired with the valid index 0, so that the order alone is the reason for the refusal.
        QTest::newRow("index = task count") << true << 5;
        QTest::newRow("negative index") << true << -1;
        QTest::newRow("unknown order") << false << 0;
    }
    void refusals()
    {
        QFETCH(bool, known);
        QFETCH(int, index);
        SchedBed bed;
        QString error;
        int rows = -1;
        QVERIFY(tp::writeStageTable(bed.store.get(), known ? bed.order : QStringLiteral("няма"), twoGroups(),
                                    index, true, 0, &rows, &error, QString())
                    .isEmpty());
        // A bad index and an unknown order give the same message. The row count keeps its starting
        // −1 and no folder is made, so a refusal has no side effects.
        QCOMPARE(error, QStringLiteral("Няма такава група в графика."));
        QCOMPARE(rows, -1);
        QVERIFY(!QDir(bed.dir()).exists());
    }

    // Without the reader's form the table follows the depth asked for; a
    // grafik.json without "zadachi" is no reader's schedule either.
    void depthWithoutTheReader()
    {
        tp::Schedule s = twoGroups();
        // With five tasks, inserting at 5 appends. Level 3 puts the new task under the group's
        // last activity, and the tree has to be built again to include it.
        s.tasks.insert(5, schedTask(6, QStringLiteral("Уплътняване"), 3));
        tp::buildTaskTree(s);
        int all = 0;
        int top = 0;
        // Depth 0 means no limit and depth 1 stops at the direct children. The group with its two
        // activities makes 3 rows, and the level-3 task adds a fourth, hence all = top + 1.
        QVERIFY(!tp::stageTableFor(tp::g5::Grafik(), s, 2, false, 0, &all).isEmpty());
        QVERIFY(!tp::stageTableFor(tp::g5::Grafik(), s, 2, false, 1, &top).isEmpty());
        QCOMPARE(all, top + 1);
        SchedBed bed;
        // Valid JSON, but without the task list, so the write has to follow the depth as if the
        // file were absent and give the same count as above.
        bed.put(QStringLiteral("grafik.json"), R"({"proekt": "x"})");
        int written = 0;
        QString error;
        QCOMPARE(tp::writeStageTable(bed.store.get(), bed.order, s, 2, false, 1, &written, &error, QString()),
                 QStringLiteral("etap-2.json"));
        QCOMPARE(written, top);
        int none = -1;
        // After the insertion there are six tasks, so 6 is past the end. Unlike writeStageTable,
        // which leaves the count alone on refusal, this function sets it to 0.
        QVERIFY(tp::stageTableFor(tp::g5::Grafik(), s, 6, false, 0, &none).isEmpty());
        QCOMPARE(none, 0);
    }
};
ZMO_TEST(TestStageTables)

class TestSchedulePlaceholders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void places()
    {
        SchedBed bed;
        QStringList chapter(6, QStringLiteral("Текст."));
        chapter << QStringLiteral("{{tablica: ⟦ГРАФИК: линеен календарен график⟧}}")
                << QStringLiteral("{{tablica: ⟦ГРАФИК: Изкопни работи⟧}} и {{tablica: ⟦ГРАФИК: Подготвителни⟧}}")
                << QStringLiteral("{{tablica: ⟦ГРАФИК Покривни конструкции⟧}}")
                << QStringLiteral("Текст ⟦ГРАФИК: линеен⟧ без таблица.")
                << QStringLiteral("{{TABLICA: ⟦ГРАФИК: линеен⟧}}")
                << QStringLiteral("{{tablica: ⟦ГРАФИК: %1⟧}}").arg(QString(120, QChar(u'ж')));
        bed.writeDoc(QStringLiteral("tp/glava-02"), chapter.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        bed.writeDoc(QStringLiteral("tp/osnova-01"), QStringLiteral("{{tablica: ⟦ГРАФИК: подготвителни⟧}}\n"));
        const QStringList lines = tp::schedulePlaceholders(bed.store.get(), bed.order, twoGroups());
        // Seven lines hold the word ГРАФИК across both documents, but five are reported. The one
        // outside a table mark and the one with upper-case TABLICA do not count, and the line with
        // two placeholders is reported once, for its first.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.contains(
            QStringLiteral("tp/glava-02, ред 7: „линеен календарен график“ → {{tablica: tablica.json}}")));
        // The hint shares two words with the second group's title and one with the first's, so
        // etap-2.json is suggested.
        QVERIFY(lines.contains(QStringLiteral("tp/glava-02, ред 8: „Изкопни работи“ → {{tablica: etap-2.json}}")));
        // A missing colon does not hide the placeholder. No group shares a word with this hint, so
        // the line points to making a stage table instead.
        QVERIFY(lines.contains(
            QStringLiteral("tp/glava-02, ред 9: „Покривни конструкции“ → таблица на етап (schedule_table)")));
        // The hint of 120 letters is cut to 90 in the report.
        QVERIFY(lines.contains(QStringLiteral("tp/glava-02, ред 12: „%1“ → таблица на етап (schedule_table)")
                                   .arg(QString(90, QChar(u'ж')))));
        QVERIFY(lines.contains(QStringLiteral("tp/osnova-01, ред 1: „подготвителни“ → {{tablica: etap-1.json}}")));
        // With an empty schedule there are no groups to match, so the hint that found etap-2.json
        // before now gets the general advice.
        QVERIFY(tp::schedulePlaceholders(bed.store.get(), bed.order, tp::Schedule()).contains(
            QStringLiteral("tp/glava-02, ред 8: „Изкопни работи“ → таблица на етап (schedule_table)")));
    }

    // Words of four letters or fewer never count; on equal counts the
    // earlier group keeps the place.
    void groupChoice_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("target");
        // "част" is in the first group's title, but at four letters it is ignored, as are "на" and
        // "пътя". Nothing is left to match.
        QTest::newRow("short words") << QStringLiteral("част на пътя") << QStringLiteral("таблица на етап (schedule_table)");
        // "пътнат" and the title's "Пътна" are different words with the same start, so equality of
        // whole words would miss this match.
        QTest::newRow("long word cut to six") << QStringLiteral("пътнат") << QStringLiteral("{{tablica: etap-1.json}}");
        QTest::newRow("tie") << QStringLiteral("работи") << QStringLiteral("{{tablica: etap-1.json}}");
        // The first group shares one word and the second two, so the later group wins here despite
        // its place.
        QTest::newRow("more shared words") << QStringLiteral("мостови работи") << QStringLiteral("{{tablica: etap-2.json}}");
    }
    void groupChoice()
    {
        QFETCH(QString, hint);
        QFETCH(QString, target);
        SchedBed bed;
        tp::Schedule s;
        // Both activities have the same name, which no hint contains, so the choice rests on the
        // group titles alone.
        s.tasks = {schedTask(1, QStringLiteral("Пътна част работи"), 1, true, QStringLiteral("1")),
                   schedTask(2, QStringLiteral("Дейност"), 2),
                   schedTask(3, QStringLiteral("Мостови работи"), 1, true, QStringLiteral("2")),
                   schedTask(4, QStringLiteral("Дейност"), 2)};
        tp::buildTaskTree(s);
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("{{tablica: ⟦ГРАФИК: %1⟧}}\n").arg(hint));
        // Comparing the whole list also proves that one placeholder gives exactly one line.
        QCOMPARE(tp::schedulePlaceholders(bed.store.get(), bed.order, s),
                 QStringList{QStringLiteral("tp/glava-01, ред 1: „%1“ → %2").arg(hint, target)});
    }
};
ZMO_TEST(TestSchedulePlaceholders)

#include "tst_stagetables.moc"
