/*
 * Checks the helpers that read free text of schedule tasks (bill position, crew list, expert list)
 * and those that name a crew table's file and pick the groups that count as work fronts. The text
 * helpers are driven by data tables whose rows set accepted spellings beside near misses, so a
 * looser or stricter parser fails on a named row. The front test builds a small task tree and
 * changes its measures between calls, since the choice depends on what lies under each group.
 */
#include "domains/tp/schedule/crews.h"
#include "domains/kss/bill.h"
#include "support/testmain.h"
#include "tablefixtures.h"

#include <QTest>

using namespace tablefx;

class TestCrews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A number counts as a position after a marker word close to it, or when a dotted number is
    // the whole text. A lone "12" has neither, and "05.012" follows a word that is no marker, so
    // both give an empty id. A closing full stop is not part of the id.
    void kssIdFromBasis_data()
    {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("id");
        QTest::newRow("поз.") << QStringLiteral("поз. 3.2") << QStringLiteral("3.2");
        QTest::newRow("позиция") << QStringLiteral("по позиция 14 от сметката") << QStringLiteral("14");
        QTest::newRow("КСС №") << QStringLiteral("КСС № 12") << QStringLiteral("12");
        QTest::newRow("latin c, lower case") << QStringLiteral("по ксc, ред 4.1.") << QStringLiteral("4.1");
        QTest::newRow("dotted number") << QStringLiteral(" 1.2. ") << QStringLiteral("1.2");
        QTest::newRow("lone number") << QStringLiteral("12") << QString();
        QTest::newRow("norm code") << QStringLiteral("НЕРА 05.012") << QString();
        QTest::newRow("too far after КСС") << QStringLiteral("КСС без номер на реда 5") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void kssIdFromBasis()
    {
        QFETCH(QString, basis);
        QFETCH(QString, id);
        QCOMPARE(tp::kssIdFromBasis(basis), id);
    }

    // Items are split at semicolons and line breaks, then into a name and a count at a dash. An
    // item that doesn't fit this form is kept whole as a name with count 0, so no text is lost,
    // while one without a name is dropped. Repeated names stay as separate entries.
    void crewList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("counts");
        QTest::newRow("unit words and dashes")
            << QStringLiteral("Бетонджии – 4 души; Арматуристи - 3\nКранист – 1 бр.")
            << QStringList{QStringLiteral("Бетонджии"), QStringLiteral("Арматуристи"), QStringLiteral("Кранист")}
            << QList<double>{4, 3, 1};
        QTest::newRow("decimal comma and point")
            << QStringLiteral("Общи работници — 2,5; Общи работници — 2.5")
            << QStringList{QStringLiteral("Общи работници"), QStringLiteral("Общи работници")}
            << QList<double>{2.5, 2.5};
        // Only the dash before the count splits the item; the hyphen inside the word stays in the
        // name.
        QTest::newRow("inner hyphen") << QStringLiteral("Бетоно-помпа – 1 бр.")
                                      << QStringList{QStringLiteral("Бетоно-помпа")} << QList<double>{1};
        QTest::newRow("no dash") << QStringLiteral("Монтажници 3") << QStringList{QStringLiteral("Монтажници 3")}
                                 << QList<double>{0};
        // Unit words are matched in lower case only, so the whole item, dash and count included,
        // becomes the name.
        QTest::newRow("capital unit word") << QStringLiteral("Кранист – 1 Бр.")
                                           << QStringList{QStringLiteral("Кранист – 1 Бр.")} << QList<double>{0};
        QTest::newRow("count without name") << QStringLiteral("– 3") << QStringList{} << QList<double>{};
        QTest::newRow("only separators") << QStringLiteral(";\n; ;") << QStringList{} << QList<double>{};
    }
    void crewList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, counts);
        const QList<tp::TaskResource> list = tp::crewList(text);
        QStringList gotNames;
        QList<double> gotCounts;
        for (const tp::TaskResource &r : list) {
            gotNames.append(r.name);
            gotCounts.append(r.count);
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotCounts, counts);
    }

    void expertList()
    {
        // The note in brackets is removed before names are compared, so the first two items become
        // one. A lone dash stands for no expert.
        QCOMPARE(tp::expertList(QStringLiteral("Инженер (ключов експерт); Инженер; –")),
                 QStringList{QStringLiteral("Инженер")});
        // Runs of spaces shrink to one, but letter case still counts: "инженер" and "Инженер" are
        // two names.
        QCOMPARE(tp::expertList(QStringLiteral("  Технически   ръководител\nинженер;Инженер; —; -")),
                 (QStringList{QStringLiteral("Технически ръководител"), QStringLiteral("инженер"),
                              QStringLiteral("Инженер")}));
    }

    // Only digits joined by dots may go into the file name as they stand; otherwise the task
    // number is used with an "n" before it. The line break row matters because "$" in a
    // QRegularExpression also matches before a final line break.
    void crewTableFile_data()
    {
        QTest::addColumn<QString>("wbs");
        QTest::addColumn<QString>("file");
        QTest::newRow("numeric") << QStringLiteral("2.1") << QStringLiteral("sastav-2.1.json");
        QTest::newRow("deep") << QStringLiteral("10.3.4") << QStringLiteral("sastav-10.3.4.json");
        QTest::newRow("trailing space") << QStringLiteral("2.1 ") << QStringLiteral("sastav-n17.json");
        QTest::newRow("trailing dot") << QStringLiteral("2.") << QStringLiteral("sastav-n17.json");
        QTest::newRow("trailing line break") << QStringLiteral("2.1\n") << QStringLiteral("sastav-n17.json");
        QTest::newRow("letters") << QStringLiteral("A.1") << QStringLiteral("sastav-n17.json");
        QTest::newRow("empty") << QString() << QStringLiteral("sastav-n17.json");
    }
    void crewTableFile()
    {
        QFETCH(QString, wbs);
        QFETCH(QString, file);
        tp::ScheduleTask t = groupTask(17, QStringLiteral("Група"), 2);
        t.wbs = wbs;
        QCOMPARE(tp::crewTableFile(t), file);
    }

    // The result holds positions in the task list, not task numbers. Note the argument order in
    // the builders: groupTask takes the level third, activity takes it last.
    void frontGroups()
    {
        // Level-2 groups qualify through a quantity or a bill position only.
        QList<tp::ScheduleTask> tasks{groupTask(1, QStringLiteral("Етап"), 1),
                                      groupTask(2, QStringLiteral("Без мерки"), 2),
                                      activity(3, QStringLiteral("Организация"), 1, 1, 3),
                                      groupTask(4, QStringLiteral("С позиция"), 2),
                                      activity(5, QStringLiteral("Изкоп"), 1, 1, 3),
                                      groupTask(6, QStringLiteral("С количество"), 2),
                                      activity(7, QStringLiteral("Насип"), 1, 1, 3)};
        // Positions 4 and 6 are the activities under the groups at 3 and 5. The group at 1 has an
        // unmeasured activity and is left out.
        tasks[4].basis = QStringLiteral("поз. 4");
        tasks[6].quantity = 12;
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(tp::frontGroups(withTree(tasks)), (QList<int>{3, 5}));

        // Without measured activities under level 2, the stages are tried.
        tasks[4].basis.clear();
        tasks[6].quantity = 0;
        // The new stage lands at position 7 and its measured activity at 8. The stage at 0 now has
        // no measured activity below it, so only 7 is returned.
        tasks.append(groupTask(8, QStringLiteral("Етап 2"), 1));
        tasks.append(activity(9, QStringLiteral("Настилка"), 1, 1, 2));
        tasks.last().quantity = 5;
        QCOMPARE(tp::frontGroups(withTree(tasks)), (QList<int>{7}));

        QVERIFY(tp::frontGroups(withTree({activity(1, QStringLiteral("А"), 1, 1, 1)})).isEmpty());
    }
};

ZMO_TEST(TestCrews)

#include "tst_crews.moc"
