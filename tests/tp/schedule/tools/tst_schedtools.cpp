/*
 * Runs the schedule tools against a temporary order: import_schedule turns an attached plan or the
 * program's own linear schedule into a stored set of files, read_schedule shows it and
 * schedule_table adds tables to it. Most tests build a fresh PlanBed, import "plan" first and then
 * check the answer, the files, the manifest and the version of tp/grafik. The later tests block a
 * path on disk and check that a failed import leaves the earlier state as it was. Tools run either
 * through the executor, under a chat's name, or directly with a context made by hand.
 */
#include "ordertools/fixture.h"

#include "core/fileio.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/schedulestore.h"
#include "domains/tp/schedule/scheduletools.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

// № 2 follows № 1, which gives days 1 to 5 and 6 to 8, a length of 8 days. Neither row has
// resources or a group, and several expected messages below rest on that.
const QByteArray kPlan = "№;Наименование;Дни;Връзки\n1;Изкоп;5;\n2;Насип;3;1\n";

// The MS Project XML a linear schedule exports to: one three-day activity.
const QByteArray kExported =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
    "  <Title>Линеен</Title>\n"
    "  <StartDate>2027-03-01T08:00:00</StartDate>\n"
    "  <MinutesPerDay>480</MinutesPerDay>\n"
    "  <Tasks>\n"
    "    <Task>\n"
    "      <UID>1</UID><ID>1</ID><Name>Кофраж</Name><OutlineNumber>1</OutlineNumber><OutlineLevel>1</OutlineLevel>\n"
    "      <Start>2027-03-01T08:00:00</Start><Finish>2027-03-03T17:00:00</Finish>\n"
    "      <Duration>PT24H0M0S</Duration><DurationFormat>7</DurationFormat>\n"
    "    </Task>\n"
    "  </Tasks>\n"
    "</Project>\n";

// An order with "plan.csv" attached.
struct PlanBed : OrderToolsFixture
{
    // The tests name this attachment "plan", without the extension.
    PlanBed() { attach(QStringLiteral("plan.csv"), kPlan); }

    // Passes the call through the executor under the given chat id. That is what lets a test act
    // as a second chat on the same order and meet the write lock.
    ToolResult runAs(const QString &chat, const QString &tool, const QJsonObject &input) const
    {
        llm::ContentBlock call;
        call.kind = llm::ContentBlock::ToolUse;
        call.toolId = QStringLiteral("t2");
        call.toolName = tool;
        call.input = input;
        ToolContext context;
        context.chatId = chat;
        context.orderId = order;
        context.store = store.get();
        context.by = QStringLiteral("агент");
        return executor->run(call, context);
    }

    // For tools called directly and not through the executor. The store pointer is borrowed from
    // the fixture, so a context must not outlive its PlanBed.
    ToolContext context() const
    {
        ToolContext c;
        c.chatId = QStringLiteral("c1");
        c.orderId = order;
        c.store = store.get();
        c.by = QStringLiteral("агент");
        return c;
    }
};

// Makes groups as well as activities, as the group flag decides. The days of a group are given by
// hand and are not worked out from its children.
tp::ScheduleTask groupTask(int n, const QString &wbs, const QString &name, int level, bool group, int first, int last)
{
    tp::ScheduleTask t;
    t.n = n;
    t.wbs = wbs;
    t.name = name;
    t.level = level;
    t.group = group;
    t.firstDay = first;
    t.lastDay = last;
    t.days = last - first + 1;
    return t;
}

// Two stages: earthworks with a quantity, a roof without one.
tp::Schedule twoStages()
{
    tp::Schedule s;
    s.title = QStringLiteral("Сграда");
    s.tasks = {groupTask(1, "1", QStringLiteral("Земни работи"), 1, true, 1, 5),
               groupTask(2, "1.1", QStringLiteral("Изкоп"), 2, false, 1, 5),
               groupTask(3, "2", QStringLiteral("Покрив"), 1, true, 6, 8),
               groupTask(4, "2.1", QStringLiteral("Покривна конструкция"), 2, false, 6, 8)};
    // The quantity goes to the excavation alone. It is what makes the table of the first stage
    // show unit and quantity columns by itself, while the roof has nothing to show.
    s.tasks[1].unit = QStringLiteral("м3");
    s.tasks[1].quantity = 120;
    s.days = 8;
    // Links the rows into groups by their order and level, so it comes after the list is complete.
    tp::buildTaskTree(s);
    return s;
}

// A second plan with groups: its set holds stage and crew tables the first
// plan's does not.
const QByteArray kStagedPlan = "№;Ниво;Наименование;Дни;Връзки;Хора\n"
                               "1;1;Земни работи;;;\n2;2;Изкоп;4;;3\n3;1;Покрив;;;\n4;2;Покривна конструкция;5;2;4\n";

// The schedule folder's files with their bytes (folders left out), the
// overview's version and what read_schedule reads.
struct SetOnDisk
{
    // Keyed by bare file name. The map is sorted, so two snapshots list their files in the same
    // order.
    QMap<QString, QByteArray> files;
    int version = 0;
    QString read;
    // Compares files, version and text together, so a single changed byte makes two snapshots
    // differ.
    bool operator==(const SetOnDisk &) const = default;
};

// Takes a snapshot of the stored set, to be compared before and after an import that must change
// nothing.
SetOnDisk setOnDisk(const PlanBed &f)
{
    SetOnDisk out;
    const QString dir = tp::grafikDir(f.store.get(), f.order);
    // Hidden files are listed too, so a leftover with a leading dot would show up as a difference.
    // A folder standing in place of a file is passed over.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir + QLatin1Char('/') + name);
        // A file that cannot be opened is recorded as "?", which keeps it distinct from an empty
        // one.
        out.files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    out.version = f.store->version(f.order, QStringLiteral("tp/grafik"));
    // Also asks the tool itself, so the snapshot covers what a reader would be told and not just
    // the bytes.
    out.read = f.run(QStringLiteral("read_schedule"), {}).text;
    return out;
}

// The documents and versions that tp/grafik was made from, as kept in the order's record. A
// missing key at any step gives an empty object, so "no record" and "no dependencies" look the
// same here.
QJsonObject grafikDeps(const PlanBed &f)
{
    return f.store->orderRecord(f.order)
        .value("documents")
        .toObject()
        .value("tp/grafik")
        .toObject()
        .value("deps")
        .toObject();
}

} // namespace

class TestScheduleTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("import, nothing named")
            << "import_schedule" << "{}"
            << "Посочете прикачения график (input) или from_lkg: true за графика на програмата.";
        // The name is trimmed before it is tested, so spaces count as nothing named.
        QTest::newRow("import, spaces only")
            << "import_schedule" << R"({"input":"  "})"
            << "Посочете прикачения график (input) или from_lkg: true за графика на програмата.";
        QTest::newRow("import, unknown input") << "import_schedule" << R"({"input":"няма-такъв"})"
                                               << "Няма входящ документ „няма-такъв“. Вижте списъка с get_order.";
        QTest::newRow("import, no linear schedule")
            << "import_schedule" << R"({"from_lkg":true})"
            << "По поръчката няма линеен график, направен в програмата — внесете прикачен график (input).";
        // In lower case "lkg" means the program's own schedule, exactly as from_lkg does. The next
        // row shows that the match is case-sensitive: "LKG" is looked up as an attachment.
        QTest::newRow("import, lkg by name")
            << "import_schedule" << R"({"input":"lkg"})"
            << "По поръчката няма линеен график, направен в програмата — внесете прикачен график (input).";
        QTest::newRow("import, LKG is an input name")
            << "import_schedule" << R"({"input":"LKG"})" << "Няма входящ документ „LKG“. Вижте списъка с get_order.";
        QTest::newRow("read before import")
            << "read_schedule" << "{}"
            << "Графикът още не е внесен — прикачете го (.mpp или .xml от MS Project) и го внесете с import_schedule.";
        QTest::newRow("table before import") << "schedule_table" << R"({"grupa":"1"})"
                                             << "Графикът още не е внесен — import_schedule.";
        // No schedule has been imported here either, yet the answer is about the missing bill.
        // This kind of table asks for the bill before it asks for a schedule.
        QTest::newRow("kss parts without a bill")
            << "schedule_table" << R"({"vid":"kss-chasti"})"
            << "В поръчката няма КСС (таблица с наименование, мярка и количество).";
    }

    void refusals()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, message);
        PlanBed f;
        const ToolResult r = f.run(tool, jsonObject(input.toUtf8().constData()));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // A refusal must not leave a manifest behind, or a later call could take the order for one
        // with an imported schedule.
        QVERIFY(!QFile::exists(tp::grafikDir(f.store.get(), f.order) + QStringLiteral("/opis.json")));
    }

    // The order is checked ahead of the input: import_schedule gets an empty object, which would
    // otherwise bring the message about naming a schedule. The tools are taken from the registry
    // and run directly, with an order id that does not exist.
    void notBoundToOrder()
    {
        PlanBed f;
        ToolContext c = f.context();
        c.orderId = QStringLiteral("nema");
        for (const char *name : {"import_schedule", "read_schedule", "schedule_table"})
            QCOMPARE(f.registry.find(QString::fromLatin1(name))->run(QJsonObject(), c).text, QStringLiteral("Този чат не е свързан с поръчка."));
    }

    void importsAttachedPlan()
    {
        PlanBed f;
        // The spaces around the name are trimmed for the lookup and for the report, while the
        // title checked further down shows the input as it was typed.
        const ToolResult r = f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":" plan "})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The plan gives no start date, so the date is matched by its shape alone. The 8 days are
        // 5 + 3, and the brackets say that the order has no term of its own to compare with.
        const QRegularExpression head(QStringLiteral(
            R"(^Графикът е внесен \(tp/grafik, версия 1\): „plan“ — ден 1 = \d\d\.\d\d\.\d{4} г\., срок по графика 8 )"
            R"(дни \(срокът по поръчката не е попълнен в параметрите\); 2 дейности в 0 групи\.)"));
        QVERIFY2(head.match(r.text).hasMatch(), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\n- забележка: № 1 „Изкоп“ няма ресурси — нито работна ръка, нито "
                                               "механизация.\n")));
        QVERIFY(r.text.contains(QStringLiteral("\n- tablica.json — ")));
        // The two notes are one for each activity without resources.
        QCOMPARE(r.detail, QStringLiteral("2 дейности · 8 дни · 0 грешки, 2 забележки"));
        QVERIFY(r.lines.contains(QStringLiteral("tablica.json — 2 реда")));
        QVERIFY(r.text.endsWith(QStringLiteral("Таблица на друга група — schedule_table.")));
        // The first successful import makes version 1, and a refused or failed one must not raise
        // the number. Other tests rely on this to show that nothing was stored.
        QCOMPARE(f.store->version(f.order, QStringLiteral("tp/grafik")), 1);
        QCOMPARE(f.registry.find(QStringLiteral("import_schedule"))->title(jsonObject(R"({"input":" plan "})")),
                 QStringLiteral("Внася графика „ plan “"));
        // An import from an input records no dependency.
        QVERIFY(grafikDeps(f).isEmpty());
    }

    // A row with an absurd duration and a link with an absurd lag are
    // refused with notes naming them; the import's report, the stored
    // schedule, its check file and read_schedule show one and the same
    // length (once the report said 1 000 000 000 days and the files 36 500).
    void absurdRowsRefusedAlike()
    {
        PlanBed f;
        f.attach(QStringLiteral("absurd.csv"),
                 QByteArray("№;Наименование;Дни;Връзки\n1;Изкоп;5;\n2;Бетон;1000000000;1\n3;Кофраж;2;2FS+1e300\n"));
        const ToolResult r = f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"absurd"})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The note prints the number in short form, 1e+09, and the limit with a space, "36 500".
        // The last check of this test depends on both.
        const QString durationNote = QStringLiteral("Дейност №2 „Бетон“: продължителността (1e+09 дни) е извън 0…36 500 дни");
        const QString lagNote = QStringLiteral("Дейност №3 „Кофраж“: връзка FS със закъснение 1e+300 дни е извън ±36 500 дни");
        QVERIFY2(r.text.contains(durationNote) && r.text.contains(lagNote), qPrintable(r.text));
        const tp::Schedule stored = tp::loadSchedule(f.store.get(), f.order);
        QCOMPARE(stored.tasks.size(), 3);
        // The refused duration is replaced by 1 day and the row is kept.
        QCOMPARE(stored.tasks.at(1).days, 1.0);
        // The link itself is dropped, not shortened to the limit, so № 3 no longer waits for № 2.
        QVERIFY(stored.tasks.at(2).links.isEmpty());
        // № 1 takes days 1 to 5, № 2 the single day 6, and № 3, now without a link, does not reach
        // further. That makes 6.
        QCOMPARE(stored.days, 6);
        QVERIFY2(r.detail.startsWith(QStringLiteral("3 дейности · 6 дни")), qPrintable(r.detail));
        // The stored check must carry the same two notes as the import's answer, as a user may
        // read either one.
        const ToolResult check = f.run(QStringLiteral("read_schedule"), jsonObject(R"({"vid":"proverka"})"));
        QVERIFY2(check.text.contains(durationNote) && check.text.contains(lagNote), qPrintable(check.text));
        QFile file(tp::grafikDir(f.store.get(), f.order) + QStringLiteral("/proverka-grafik.txt"));
        const QString proverka = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        // Looks for the digits without a space. The limit in the notes is written "36 500" and the
        // duration 1e+09, so the notes themselves do not trip this check, while a computed length
        // of 36500 would.
        QVERIFY2(!proverka.contains(QStringLiteral("36500")) && !proverka.contains(QStringLiteral("1000000000")),
                 qPrintable(proverka));
    }

    void readsStoredSchedule_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("expected"); // contained in the text
        QTest::addColumn<QString>("detail");
        QTest::newRow("rows") << "{}" << false << "\n№ 2 · 2 · Насип · дни 6 ÷ 8 (3 дни) · връзки 1"
                              << "целият график";
        // The text fits in one part, so asking for the second is an error that says how many there
        // are. The detail repeats the message.
        QTest::newRow("check, part beyond") << R"({"vid":"proverka","chast":2})" << true << "Текстът е в 1 част."
                                            << "Текстът е в 1 част.";
        QTest::newRow("check") << R"({"vid":"proverka"})" << false
                               << "2 бележки:\n- забележка: № 1 „Изкоп“ няма ресурси" << "целият график";
        // The message goes on to list the groups of the first two levels. This plan has none, so
        // the detail ends right after the heading.
        QTest::newRow("unknown group") << R"({"grupa":"99"})" << true
                                       << "В графика няма група „99“. Групите от 1 и 2 ниво:\n"
                                       << "В графика няма група „99“. Групите от 1 и 2 ниво:\n";
        // An activity may be named where a group is expected. It has nothing below it, hence 0
        // kinds, and reading does not refuse it as schedule_table does.
        QTest::newRow("kinds of one activity") << R"({"vid":"vidove","grupa":"2"})" << false
                                               << "Видове работи в 2 „Насип“: 0 вида в 0 дейности" << "2 Насип";
        // The number may be written with its sign, "№ 1". What matters in this row is the detail,
        // which names the chosen row.
        QTest::newRow("resources name the group only") << R"({"vid":"resursi","grupa":"№ 1"})" << false << ""
                                                       << "1 Изкоп";
    }

    void readsStoredSchedule()
    {
        QFETCH(QString, input);
        QFETCH(bool, error);
        QFETCH(QString, expected);
        QFETCH(QString, detail);
        PlanBed f;
        // Each data row imports anew into its own order, so the rows do not depend on one another.
        QVERIFY(!f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"plan"})")).isError);
        const ToolResult r = f.run(QStringLiteral("read_schedule"), jsonObject(input.toUtf8().constData()));
        QCOMPARE(r.isError, error);
        QVERIFY2(r.text.contains(expected), qPrintable(r.text));
        QCOMPARE(r.detail, detail);
    }

    void writesTables_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        // The kind is known, but the plan names no experts. The tool refuses and does not write an
        // empty table.
        QTest::newRow("no data for the kind")
            << R"({"vid":"eksperti"})" << true
            << "Графикът няма данни за таблицата „eksperti“ (напр. ключови експерти, специалности или материали по "
               "дейностите).";
        QTest::newRow("resources per activity")
            << R"({"vid":"resursi-dejnosti"})" << false
            << "Таблицата е генерирана: {{tablica: resursi-dejnosti.json}} — „Ресурси по дейности – изпълнителски "
               "състав, механизация и ключови експерти“, 2 реда.";
        // A table by group needs a real group, and the answer tells a row that exists but is an
        // activity apart from a code that is not found, as in the last row below.
        QTest::newRow("activity as group") << R"({"grupa":"1"})" << true
                                           << "№ 1 „Изкоп“ е дейност, а не група — таблица се прави на група.";
        // With neither a kind nor a group given there is nothing to choose a table by, so the tool
        // asks for the group.
        QTest::newRow("no group") << "{}" << true
                                  << "Посочете grupa (WBS, № или името на групата) — за таблица на етап или на състава.";
        QTest::newRow("unknown group") << R"({"grupa":"7.7"})" << true
                                       << "В графика няма група „7.7“ — вижте групите с read_schedule.";
    }

    void writesTables()
    {
        QFETCH(QString, input);
        QFETCH(bool, error);
        QFETCH(QString, text);
        PlanBed f;
        QVERIFY(!f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"plan"})")).isError);
        const ToolResult r = f.run(QStringLiteral("schedule_table"), jsonObject(input.toUtf8().constData()));
        QCOMPARE(r.isError, error);
        QCOMPARE(r.text, text);
    }

    void groupTables_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        // The outline code of the group goes into the file name, so the group with code 1 becomes
        // etap-1.json whether it was asked for by code or by name.
        const QString earth = "Таблицата е генерирана: {{tablica: etap-1.json}} — „Земни работи – дни 1 ÷ 5 (5 дни)“, ";
        const QString roof = "Таблицата е генерирана: {{tablica: etap-2.json}} — „Покрив – дни 6 ÷ 8 (3 дни)“, ";
        // Nothing is said about quantities, so the tool decides: the excavation below has 120 м3
        // and the columns are added.
        QTest::newRow("quantities below") << R"({"grupa":"1"})" << earth
                                          << " реда (първият е групата), с м-ка и к-во. Сверете групата и броя редове.";
        // An explicit false wins over the quantities that are there.
        QTest::newRow("kss off") << R"({"grupa":"1","kss":false})" << earth
                                 << " реда (първият е групата). Сверете групата и броя редове.";
        // The group is found by name. It has no quantities, so the columns stay out, and level 0
        // adds no remark about depth to the answer.
        QTest::newRow("no quantities") << R"({"grupa":"Покрив","nivo":0})" << roof
                                       << " реда (първият е групата). Сверете групата и броя редове.";
        // An explicit true adds the columns even to the roof, which has no quantities, and a level
        // above 0 is named in the answer.
        QTest::newRow("kss on, levels")
            << R"({"grupa":"2","kss":true,"nivo":2})" << roof
            << " реда (първият е групата), с м-ка и к-во, до 2 ниво под групата. Сверете групата и броя редове.";
    }

    void groupTables()
    {
        QFETCH(QString, input);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        PlanBed f;
        QString error;
        // Stored directly and not imported, because the quantities and outline codes of
        // twoStages() are what the rows test.
        QVERIFY2(tp::storeSchedule(f.store.get(), f.order, twoStages(), QStringLiteral("plan.csv"),
                                   QStringLiteral("входящ документ „plan.csv“"), QStringLiteral("агент"), &error,
                                   f.root.path() + QStringLiteral("/src/plan.csv")),
                 qPrintable(error));
        const ToolResult r = f.run(QStringLiteral("schedule_table"), jsonObject(input.toUtf8().constData()));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The number of rows stands between head and tail and is left open. The two ends fix the
        // file, the title and the choice of columns.
        QVERIFY2(r.text.startsWith(head) && r.text.endsWith(tail), qPrintable(r.text));
        QVERIFY(r.detail.contains(QStringLiteral(" реда")));
    }

    // Making the same table twice must leave one entry in the manifest: the entry is replaced by
    // file name, not added again.
    void tableReplacesItsManifestEntry()
    {
        PlanBed f;
        QVERIFY(!f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"plan"})")).isError);
        for (int i = 0; i < 2; ++i)
            QVERIFY(!f.run(QStringLiteral("schedule_table"), jsonObject(R"({"vid":"resursi-dejnosti"})")).isError);
        int entries = 0;
        QJsonObject last;
        for (const QJsonValue &v : tp::scheduleManifest(f.store.get(), f.order).value("tablici").toArray()) {
            if (v.toObject().value("file").toString() == QLatin1String("resursi-dejnosti.json")) {
                ++entries;
                last = v.toObject();
            }
        }
        QCOMPARE(entries, 1);
        QCOMPARE(last.value("vid").toString(), QStringLiteral("resursi-dejnosti"));
        // One row for each of the two activities. The heading row is not counted.
        QCOMPARE(last.value("redove").toInt(), 2);
        // A table chosen by kind covers the whole schedule, so its entry carries no group.
        QVERIFY(!last.contains("grupa"));
    }

    // The import leaves the first chat holding the document, so a second chat is turned away from
    // both tools that write. The refusal comes as an error with the full message, and the document
    // keeps its version.
    void secondChatIsRefusedWhileFirstWrites()
    {
        PlanBed f;
        QVERIFY(!f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"plan"})")).isError);
        const QString busy = QStringLiteral("Документът „tp/grafik“ се редактира в друг чат. Само един чат може да "
                                            "пише в него — опитайте, когато другият приключи.");
        const QList<QPair<QString, QJsonObject>> writers{{"import_schedule", jsonObject(R"({"input":"plan"})")},
                                                         {"schedule_table", jsonObject(R"({"vid":"etapi"})")}};
        for (const auto &[name, input] : writers) {
            const ToolResult r = f.runAs(QStringLiteral("c2"), name, input);
            QVERIFY(r.isError);
            QCOMPARE(r.text, busy);
        }
        // Reading takes no lock.
        QVERIFY(!f.runAs(QStringLiteral("c2"), QStringLiteral("read_schedule"), {}).isError);
        QCOMPARE(f.store->version(f.order, QStringLiteral("tp/grafik")), 1);
    }

    // Gives the tool a writer of its own, which puts down fixed MS Project XML, to check the path,
    // the dependency and the source name apart from the real export. The XML holds one activity of
    // 24 hours at 480 minutes a day, that is 3 days.
    void importsLinearScheduleThroughItsWriter()
    {
        PlanBed f;
        QVERIFY(f.write(QStringLiteral("lkg"), QStringLiteral("## Параметри\nСрок, кал. дни: 1\n\n## Дейности\n"
                                                              "| 1 | 1 | жалон | | | Край | | | | | 1 | 1 | | | | | |\n")));
        QString written;
        // The lambda keeps a reference to the local string, which is therefore declared before the
        // tool and outlives it.
        ImportScheduleTool tool([&written](const OrderStore *store, const QString &orderId) {
            tp::LinearScheduleExport e;
            // The version is read from the store at the time of the call. It is what ends up in
            // the recorded dependency and in the source name checked below.
            e.version = store->version(orderId, QStringLiteral("lkg"));
            e.writeMsProject = [&written](const QString &path, QString *error) {
                written = path;
                return writeFileViaTemp(path, kExported, error);
            };
            return e;
        });
        // Both ways are given at once. from_lkg wins and the attached plan is ignored, as the
        // title "Линеен" in the answer shows.
        const ToolResult r = tool.run(jsonObject(R"({"from_lkg":true,"input":"plan"})"), f.context());
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(written, f.store->orderDir(f.order) + QStringLiteral("/документи/график/lkg-ms-project.xml"));
        QVERIFY(QFile::exists(written));
        QVERIFY2(r.text.contains(QStringLiteral("„Линеен“ — ден 1 = 01.03.2027 г.")), qPrintable(r.text));
        // Unlike an attachment, the linear schedule is a document of the order, so the version
        // used is recorded. Here it is the first.
        QCOMPARE(grafikDeps(f).value("lkg").toInt(), 1);
        QCOMPARE(tp::scheduleManifest(f.store.get(), f.order).value("source").toString(),
                 QStringLiteral("Линеен календарен график на програмата (версия 1).xml"));
        QCOMPARE(tool.title(jsonObject(R"({"from_lkg":true})")), QStringLiteral("Внася графика на програмата"));
    }

    // The program's own wiring writes the linear schedule as MS Project XML
    // and reads it back.
    void linearScheduleThroughTheWiring()
    {
        PlanBed f;
        QVERIFY(f.write(QStringLiteral("lkg"), QStringLiteral("## Параметри\nСрок, кал. дни: 1\nНачална дата: 03.03.2025\n\n"
                                                              "## Дейности\n"
                                                              "| 1 | 1 | жалон | | | Край | | | | | 1 | 1 | | | | | |\n")));
        // Goes through the registered tool and not one built in the test, so the real export runs.
        // The start date set in the parameters must survive the trip through XML and come back as
        // day 1.
        const ToolResult r = f.run(QStringLiteral("import_schedule"), jsonObject(R"({"from_lkg":true})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral("ден 1 = 03.03.2025 г.")), qPrintable(r.text));
        QVERIFY(QFile::exists(f.store->orderDir(f.order) + QStringLiteral("/документи/график/lkg-ms-project.xml")));
        QCOMPARE(f.store->version(f.order, QStringLiteral("tp/grafik")), 1);
    }

    // The error text set by the writer must reach the user unchanged, and the import must stop
    // there: the version stays 0.
    void linearScheduleWriterFails()
    {
        const QString message = QStringLiteral("Файлът не може да се запише: диск");
        PlanBed f;
        QVERIFY(f.write(QStringLiteral("lkg"), QStringLiteral("## Параметри\nСрок, кал. дни: 1\n\n## Дейности\n"
                                                              "| 1 | 1 | жалон | | | Край | | | | | 1 | 1 | | | | | |\n")));
        ImportScheduleTool tool([](const OrderStore *, const QString &) {
            return tp::LinearScheduleExport{1, [](const QString &, QString *error) {
                                                *error = QStringLiteral("Файлът не може да се запише: диск");
                                                return false;
                                            }};
        });
        const ToolResult r = tool.run(jsonObject(R"({"from_lkg":true})"), f.context());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        QCOMPARE(f.store->version(f.order, QStringLiteral("tp/grafik")), 0);
    }

    // The move of a new set into place is all-or-nothing: a move that fails
    // at any one file leaves the previous set whole, and the answer says
    // only that the schedule was not stored.
    void failedMoveKeepsThePreviousSet_data()
    {
        QTest::addColumn<QString>("blocked");
        PlanBed f;
        f.attach(QStringLiteral("etapi.csv"), kStagedPlan);
        QVERIFY(!f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"etapi"})")).isError);
        // The names come from a real import of the staged plan, so a file added to the set later
        // gets its own row without a change here.
        const QStringList names = QDir(tp::grafikDir(f.store.get(), f.order)).entryList(QDir::Files);
        // Makes sure the list holds a stage table and the manifest. With an empty or partial set
        // the test would have too few rows to prove anything.
        QVERIFY(names.contains(QStringLiteral("etap-1.json")) && names.contains(QStringLiteral("opis.json")));
        for (const QString &name : names) {
            if (name != QLatin1String("grafik.md"))
                QTest::newRow(qPrintable(name)) << name;
        }
    }

    void failedMoveKeepsThePreviousSet()
    {
        QFETCH(QString, blocked);
        PlanBed f;
        f.attach(QStringLiteral("etapi.csv"), kStagedPlan);
        // The small plan goes in first and is the set that must survive. The staged plan is the
        // one whose move is made to fail.
        QVERIFY(!f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"plan"})")).isError);
        // A folder where the new file goes: its move fails.
        const QString target = tp::grafikDir(f.store.get(), f.order) + QLatin1Char('/') + blocked;
        // The blocked file may not exist yet: the small plan has no stages, so it wrote no
        // etap-1.json. The call must succeed in that case as well.
        QVERIFY(removeFileSynced(target));
        // The inner folder makes the target a folder that is not empty, so it can be neither
        // overwritten by a file nor removed as an empty folder.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/vatre")));
        // Taken after the target was blocked, so the file removed above is already absent from the
        // set that is compared.
        const SetOnDisk before = setOnDisk(f);

        const ToolResult r = f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"etapi"})"));
        QVERIFY(r.isError);
        // The first file that failed is named straight after the heading, which proves that the
        // import broke at the blocked one and not elsewhere.
        QVERIFY2(r.text.startsWith(QStringLiteral("Графикът НЕ е записан: Не са записани: ") + blocked),
                 qPrintable(r.text));
        QVERIFY2(!r.text.contains(QStringLiteral("Графикът е внесен")), qPrintable(r.text));
        QVERIFY(!r.text.contains(QStringLiteral("Генерирани (в главите")));
        const SetOnDisk after = setOnDisk(f);
        // Names are compared first because a failure here prints the lists, while the full
        // comparison below just says that something differs.
        QCOMPARE(after.files.keys(), before.files.keys());
        QVERIFY(after == before);
        // The obstacle itself must be left alone too: taking the move back may not delete what it
        // did not put there.
        QVERIFY(QFileInfo(target).isDir());
        const QString tpDir = QFileInfo(tp::grafikDir(f.store.get(), f.order)).absolutePath();
        // Working folders start with ".grafik-" beside the schedule folder and must be gone after
        // a failure. Without the Hidden flag names with a leading dot would not be listed and the
        // check would prove nothing.
        QCOMPARE(QDir(tpDir).entryList({QStringLiteral(".grafik-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    }

    // The overview document belongs to the set: when it cannot be written,
    // the files moved in are taken back out.
    void failedOverviewTakesTheFilesBack()
    {
        PlanBed f;
        // A folder at the path of the overview document makes writing it fail, after the other
        // files have been moved in.
        QVERIFY(QDir().mkpath(f.store->docPath(f.order, QStringLiteral("tp/grafik")) + QStringLiteral("/vatre")));
        const ToolResult r = f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"plan"})"));
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Графикът НЕ е записан: Не са записани: tp/grafik: ")),
                 qPrintable(r.text));
        QVERIFY(!r.text.contains(QStringLiteral("Графикът е внесен")));
        // This was the first import, so taking the files back must leave the folder without any,
        // and the manifest must read as empty. Otherwise the order would seem to have a schedule
        // without an overview.
        QCOMPARE(QDir(tp::grafikDir(f.store.get(), f.order)).entryList(QDir::Files), QStringList());
        QVERIFY(tp::scheduleManifest(f.store.get(), f.order).isEmpty());
    }

    void failedStoreSaysSoFirst()
    {
        PlanBed f;
        // A file where the proposal's folder belongs: nothing can be stored.
        const QString tpDir = QFileInfo(tp::grafikDir(f.store.get(), f.order)).absolutePath();
        // The parent has to exist and the folder itself has to be gone before a file can take its
        // name, so the order of these steps matters.
        QDir().mkpath(QFileInfo(tpDir).absolutePath());
        QDir(tpDir).removeRecursively();
        QVERIFY(writeFileViaTemp(tpDir, "не е папка"));
        const ToolResult r = f.run(QStringLiteral("import_schedule"), jsonObject(R"({"input":"plan"})"));
        QVERIFY(r.isError);
        // The failure must open the answer, with any further warning on a later line, so that a
        // reader does not take the import for done.
        QVERIFY2(r.text.startsWith(QStringLiteral("Графикът НЕ е записан: ")), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\nВНИМАНИЕ: ")));
        QCOMPARE(f.store->version(f.order, QStringLiteral("tp/grafik")), 0);
    }
};
ZMO_TEST(TestScheduleTools)

#include "tst_schedtools.moc"
