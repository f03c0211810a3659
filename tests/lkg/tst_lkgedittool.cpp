/*
 * Builds a schedule from a small bill through a fixture, sends changes to lkg_edit and reads the
 * result back from the store. A call either stores the whole change or nothing, and on a refusal
 * the problems come back as text while the version stays where it was. The build makes version 1,
 * so the first edit passes base_version 1, and later ones pass the version that the edit before
 * them stored. Row numbers in the calls count from 1 and list indexes from 0, so row 18 is read as
 * rows.at(17). The fixed row numbers depend on the fixture's bill and on the number of frame rows
 * before it.
 */
#include "domains/lkg/toolshared.h"
#include "lkgtoolsfixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Descriptions of the rows, in order.
QStringList descriptions(const lkg::Plan &plan)
{
    // The entry at index i belongs to row i + 1, which the insert and branch tests use to turn a
    // name into a row number.
    QStringList out;
    for (const lkg::Row &r : plan.rows)
        out << r.description;
    return out;
}

} // namespace

class TestLkgEditTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Refusals of a built schedule (rows 2 and 18 are the act 2 row and the
    // first position of the bill); nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        // Three independent mistakes in one call are reported together, changes before removals,
        // so the caller can correct them in one go. Row 18 exists and may be changed, but not its
        // name, which has to stay as in the bill.
        QTest::newRow("rows and removals")
            << QByteArray(R"({"base_version":1,"changes":[{"n":999,"hora":1},{"n":18,"name":"x"}],"remove":[2]})")
            << "Нищо не е записано:\n- няма ред № 999\n- № 18: „name“ не се променя — позициите от КСС са 1:1\n"
               "- № 2 не се маха — рамковите дейности са задължителни";
        // Each refused field of row 3 gets its own line. Row 18 is a bill position and row 40 lies
        // past the 33 rows, so the two removals fail for different reasons.
        QTest::newRow("frame texts")
            << QByteArray(R"({"base_version":1,"changes":[{"n":3,"unit":"м","qty":2}],"remove":[18,40]})")
            << "Нищо не е записано:\n"
               "- № 3: „unit“ не се променя — рамковите дейности са с точните текстове от подложката\n"
               "- № 3: „qty“ не се променя — рамковите дейности са с точните текстове от подложката\n"
               "- № 18 не се маха — позициите от КСС са 1:1\n- няма ред № 40";
        QTest::newRow("insert after a missing row")
            << QByteArray(R"({"base_version":1,"insert":[{"after":99,"level":2,"kind":"task","name":"А"}]})")
            << "Нищо не е записано:\n- insert: няма ред № 99";
        // The new term of 90 would be fine by itself, but it is not stored either, since the call
        // fails as a whole.
        QTest::newRow("design term without design")
            << QByteArray(R"({"base_version":1,"params":{"srok":90,"srok_proektirane":5}})")
            << "Графикът няма „Етап Проектиране“ — срок за проектиране има само при инженеринг.";
        QTest::newRow("start date with slashes")
            << QByteArray(R"({"base_version":1,"params":{"start_date":"02/03/2026"}})")
            << "Началната дата е дд.мм.гггг.";
        QTest::newRow("refresh without analyses") << QByteArray(R"({"base_version":1,"refresh_analyses":true})")
                                                  << "По поръчката няма анализи (КСС с анализи).";
        // The base version is ahead of the stored one here: a mismatch in either direction is
        // refused, not just an older version.
        QTest::newRow("stale version")
            << QByteArray(R"({"base_version":3})")
            << "Документът „Линеен календарен график“ е променен междувременно (текуща версия 1, прочетена 3). "
               "Прочетете го отново и повторете промяната.";
    }
    void refusals()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        LkgFixture f;
        // Each data row gets a new fixture and its own build, so base version 1 holds throughout
        // and no row sees the changes of another.
        f.build();
        const ToolResult r = f.call(QStringLiteral("lkg_edit"), input.constData());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // Still the version of the build: the refused edit has stored nothing.
        QCOMPARE(f.store->version(f.order, QStringLiteral("lkg")), 1);
    }

    void noSchedule()
    {
        LkgFixture f;
        const ToolResult r = f.call(QStringLiteral("lkg_edit"), R"({"base_version":1})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма график — сглоби го с lkg_build."));
    }

    // A links text that does not read, and a plan the check refuses.
    void invalidResults()
    {
        // Both calls use base version 1, which works because the first one is refused and leaves
        // the version alone.
        LkgFixture f;
        f.build();
        ToolResult r = f.call(QStringLiteral("lkg_edit"), R"({"base_version":1,"changes":[{"n":18,"vrazki":"3XX"}]})");
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Нищо не е записано:\n- № 18: ")), qPrintable(r.text));
        // Ten days from day 58 end on day 58 + 10 - 1 = 67, past day 60 where the built schedule
        // ends. With plan none the given start is not replanned away, so the check sees the
        // overrun.
        r = f.call(QStringLiteral("lkg_edit"),
                   R"({"base_version":1,"plan":"none","changes":[{"n":18,"nachalo":58,"dni":10}]})");
        QVERIFY(r.isError);
        // The findings between this start and the closing advice are left open, as they depend on
        // the wording of the check.
        QVERIFY2(r.text.startsWith(QStringLiteral("Нищо не е записано — графикът ще е невалиден:\n- ")), qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral(
            "\nПоправи (напр. по-малко дни/повече хора, застъпване SS) или препланирай с plan: \"auto\".")));
        QCOMPARE(f.store->version(f.order, QStringLiteral("lkg")), 1);
    }

    // One change written; the same plan again gives no new version.
    void writes()
    {
        LkgFixture f;
        f.build();
        ToolResult r = f.call(QStringLiteral("lkg_edit"), R"({"base_version":1,"changes":[{"n":18,"hora":3}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записано. Версия 2.\n")), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Графикът е чист.")));
        QCOMPARE(f.lastSummary(QStringLiteral("lkg")), QStringLiteral("Променя 1 ред в графика"));
        // The summary counts changed rows, while the detail shows the schedule after the edit: the
        // end stays at day 60.
        QCOMPARE(r.detail, QStringLiteral("край ден 60 · R_макс 7 · К1 0,86 · К2 0,28"));
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(), lkgSaveActions());
        QCOMPARE(f.plan().rows.at(17).workers, 3);
        // Kept for comparison with the document after the next call, which has no changes in it.
        const QString text = f.store->document(f.order, QStringLiteral("lkg"));
        // An edit without changes succeeds and names version 2 again, so a caller can go on with
        // the same base version.
        r = f.call(QStringLiteral("lkg_edit"), R"({"base_version":2})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записано. Версия 2.")), qPrintable(r.text));
        QCOMPARE(f.store->document(f.order, QStringLiteral("lkg")), text);
    }

    // Workers and norm without days give the days from the labour; days
    // given are kept.
    void daysFromLabour_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("days");
        QTest::newRow("from labour") << QByteArray(R"({"base_version":1,"plan":"none","changes":[{"n":18,"hora":3,"nvr":0.8}]})")
                                     << 4;
        QTest::newRow("days given")
            << QByteArray(R"({"base_version":1,"plan":"none","changes":[{"n":18,"hora":3,"nvr":0.8,"dni":7}]})") << 7;
    }
    void daysFromLabour()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, days);
        LkgFixture f;
        f.build();
        // Read before the edit. The start has to survive it under plan none, so the new end can be
        // computed from the old start.
        const int start = f.plan().rows.at(17).start;
        const ToolResult r = f.call(QStringLiteral("lkg_edit"), input.constData());
        QVERIFY2(!r.isError, qPrintable(r.text));
        const lkg::Row row = f.plan().rows.at(17);
        QCOMPARE(row.days, days);
        // The end day is counted in: 4 days end three days after the start, 7 days six.
        QCOMPARE(row.end, start + days - 1);
        QCOMPARE(row.norm, 0.8);
        QVERIFY(!row.fromAnalysis);
    }

    // Inserts after the same row stand in reverse order of the list; after 0
    // puts a row at the top; a removed own branch takes its subtree along.
    void insertAndRemove()
    {
        LkgFixture f;
        f.build();
        // The numbers in after mean the rows as they were before the call, so the row put at the
        // top does not shift the place of the other two. The blanks in the first name are there to
        // be tidied: it is stored as А 1.
        ToolResult r = f.call(QStringLiteral("lkg_edit"),
                              R"({"base_version":1,"insert":[{"after":5,"level":2,"kind":"task","name":"  А  1 "},)"
                              R"({"after":5,"level":2,"kind":"task","name":"Б"},)"
                              R"({"after":0,"level":1,"kind":"milestone","name":"Старт"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(f.lastSummary(QStringLiteral("lkg")), QStringLiteral("Променя 3 реда в графика"));
        lkg::Plan plan = f.plan();
        // The 33 built rows and three inserted ones.
        QCOMPARE(plan.rows.size(), 36);
        QCOMPARE(plan.rows.at(0).description, QStringLiteral("Старт"));
        QCOMPARE(plan.rows.at(0).kind, lkg::RowKind::Milestone);
        // Старт takes index 0 and the old rows 1 to 5 move to indexes 1 to 5, so the two tasks
        // follow at 6 and 7. The one listed last stands first.
        QCOMPARE(descriptions(plan).mid(6, 2), (QStringList{"Б", "А 1"}));
        // Rows are numbered again after an insert, so index 7 carries number 8.
        QCOMPARE(plan.rows.at(7).number, 8);

        // An own branch with an own task under the last position (row 23).
        r = f.call(QStringLiteral("lkg_edit"),
                   R"({"base_version":2,"insert":[{"after":23,"level":4,"kind":"task","name":"Т"},)"
                   R"({"after":23,"level":3,"kind":"branch","name":"Клон"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(descriptions(f.plan()).mid(23, 2), (QStringList{"Клон", "Т"}));
        // Row 24 is the branch. The task in row 25 is not named in the call but goes with it,
        // which brings the count from 38 back to 36.
        r = f.call(QStringLiteral("lkg_edit"), R"({"base_version":3,"remove":[24]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        plan = f.plan();
        QCOMPARE(plan.rows.size(), 36);
        QVERIFY(!descriptions(plan).contains(QStringLiteral("Т")));
    }

    // A group of the bill holds its positions: it is not removed.
    void branchWithPositions()
    {
        OrderToolsFixture f;
        // The line Част 1 has no number, unit or quantity, and it is read as a group heading over
        // the two positions.
        f.attach(QStringLiteral("КСС.csv"), QByteArray("№;Наименование;Мярка;Количество\nЧаст 1;;;\n"
                                                       "1;Изкоп;м3;10\n2;Насип;м3;8\n"));
        ToolResult r = f.run(QStringLiteral("lkg_build"), jsonObject(R"({"base_version":0,"srok":30})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const lkg::Plan plan = lkg::loadPlan(f.store.get(), f.order);
        // The row number is searched for instead of fixed. A name that is not found gives index -1
        // and so number 0, which the next check catches before the row is read.
        const int group = int(descriptions(plan).indexOf(QStringLiteral("Част 1"))) + 1;
        QVERIFY(group > 0);
        QCOMPARE(plan.rows.at(group - 1).kind, lkg::RowKind::Branch);
        r = f.run(QStringLiteral("lkg_edit"), QJsonObject{{"base_version", 1}, {"remove", QJsonArray{group}}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Нищо не е записано:\n- клон № %1 съдържа рамкова дейност или позиция от КСС — "
                                        "не се маха").arg(group));
    }

    // An own row staffed by technical staff alone counts no workers; the
    // key specialists come as "spec", or as "specialisti" from calls that
    // stored chats hold.
    void staffOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("spec") << "spec";
        QTest::newRow("earlier name") << "specialisti";
    }
    void staffOnly()
    {
        QFETCH(QString, key);
        LkgFixture f;
        f.build();
        // The key is put into the JSON text, so both names go through the same call. Three workers
        // are asked for on purpose, to show that they are not counted.
        const ToolResult r = f.call(QStringLiteral("lkg_edit"),
                                    QStringLiteral(R"({"base_version":1,"insert":[{"after":20,"level":3,"kind":"task",)"
                                                   R"("name":"Надзор","%1":"Технически ръководител","hora":3}]})")
                                        .arg(key)
                                        .toUtf8()
                                        .constData());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The remark closes the answer, telling the caller why the three workers given have become
        // 0.
        QVERIFY2(r.text.endsWith(QStringLiteral(
                     "\n„Надзор“: само технически персонал — не се брои в хората (признак ИТР, 0 хора).")),
                 qPrintable(r.text));
        // Inserted after row 20, the new row is number 21, at index 20.
        const lkg::Row row = f.plan().rows.at(20);
        QCOMPARE(row.workers, 0);
        QVERIFY(row.itr);
        QCOMPARE(row.specialists, QStringLiteral("Технически ръководител"));
    }

    // Parameters: the term with the whole plan again, and the design term of
    // a design-and-build schedule.
    void params()
    {
        LkgFixture f;
        // The term text has a bare 90 that is not tied to design, so it gives no design term.
        QVERIFY(f.write(QStringLiteral("ing"),
                        QStringLiteral("Срок: 90\n\n## Позиции\n| № | Вид |\n|---|---|\n| 1 | проектиране |\n")));
        f.build();
        // The fallback of 20 % applies: 12 of the 60 days.
        QCOMPARE(f.plan().designDays, 12);
        // The design term must leave at least one day of the whole, so with a term of 60 the upper
        // limit is 59 and 60 itself is refused.
        ToolResult r = f.call(QStringLiteral("lkg_edit"), R"({"base_version":1,"params":{"srok_proektirane":60}})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Срокът за проектиране е от 1 до 59 дни (част от общия срок)."));
        // The version is still 1 after the refusal. All parameters come in one call, and the
        // schedule is planned again so that it ends on the new last day, 90.
        r = f.call(QStringLiteral("lkg_edit"),
                   R"({"base_version":1,"plan":"auto","params":{"srok":90,"srok_proektirane":20,"start_date":"2026-04-06","rezhim":5}})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const lkg::Plan plan = f.plan();
        QCOMPARE(plan.term, 90);
        QCOMPARE(plan.designDays, 20);
        QCOMPARE(plan.startDate, QDate(2026, 4, 6));
        QCOMPARE(plan.workDays, 5);
        QVERIFY2(r.detail.startsWith(QStringLiteral("край ден 90 · ")), qPrintable(r.detail));
    }

    // Norms and resources of the bill's rows again from the analyses.
    void refreshAnalyses()
    {
        LkgFixture f;
        f.build();
        // Written after the build, so the schedule starts out without them and the edit has to
        // bring them in.
        f.writeAnalyses();
        const ToolResult r = f.call(QStringLiteral("lkg_edit"), R"({"base_version":1,"refresh_analyses":true,"plan":"auto"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // No single rows are listed in the call, so the history names the replanning instead of a
        // count of rows.
        QCOMPARE(f.lastSummary(QStringLiteral("lkg")), QStringLiteral("Препланира графика"));
        const lkg::Plan plan = f.plan();
        QVERIFY(plan.normsFromAnalyses);
        QCOMPARE(plan.rows.at(19).specialists, QStringLiteral("Мазач"));
        // Row 20 is position 3, the one with an analysis. Row 18 has none and must not be marked
        // as filled from one.
        QVERIFY(plan.rows.at(19).fromAnalysis);
        QVERIFY(!plan.rows.at(17).fromAnalysis);
    }
};

ZMO_TEST(TestLkgEditTool)
#include "tst_lkgedittool.moc"
