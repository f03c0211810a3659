/*
 * Runs the tools engineering_spec and classify_spec_points on an order made by the fixture and
 * checks the answer, its short detail and what was stored. The first tool splits an attached input
 * and merges its points into the document "ing", or lists them when no file is given; the second
 * sets kind, place and note on points already there. The version of "ing" tells whether a call
 * wrote: 0 means no document yet, and a successful write adds one. Each slot that runs a tool
 * makes its own fixture, so no order passes from one to another. The Word files come from the
 * directory named in ZMO_ING_FIXTURES.
 */
#include "domains/ing/plan.h"
#include "domains/ing/points.h"
#include "domains/kc/priced.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {

// The assignments written by make_zadanie.py.
QByteArray assignment(const char *name)
{
    QFile f(qEnvironmentVariable("ZMO_ING_FIXTURES") + QLatin1Char('/') + QLatin1String(name));
    // A missing file only warns, and readAll on the unopened file gives empty bytes; the test then
    // fails at its own later checks, so look for this warning first.
    if (!f.open(QIODevice::ReadOnly))
        qWarning("no assignment fixture %s", name);
    return f.readAll();
}

// Id and place carry the same number by default; a test that has to tell them apart changes the
// place afterwards.
ing::Point specPoint(int n, const QString &kind = QString(), const QString &note = QString())
{
    return ing::Point{QStringLiteral("Т%1").arg(n), QStringLiteral("zadanie.pdf"), QString(),
                      QStringLiteral("т. %1").arg(n), kind, QStringLiteral("Точка %1.").arg(n), note};
}

// Direct unless told otherwise. The nature matters to classification: a point on which a direct
// position rests can't be set to "без работа".
ing::Item specItem(const QString &id, const QStringList &basis, const QString &nature = ing::kDirect)
{
    return ing::Item{id, QStringLiteral("смр"), basis, nature, QString(), QString(), QString()};
}

QStringList places(const ing::Plan &plan)
{
    QStringList out;
    for (const ing::Point &p : plan.points)
        out << p.id + QStringLiteral(" ") + p.place;
    return out;
}

QJsonObject input(const QString &json)
{
    // Text that doesn't parse gives an empty object, which engineering_spec takes as a plain
    // listing, so a slip in a row's JSON shows up as an unexpected list and not as a parse error.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

// The static helpers stand before the slots section, so QTest doesn't run them as tests.
class TestIngSpecTools : public QObject
{
    Q_OBJECT

    // Writes the estimate as the tools would find it.
    static void writePlan(OrderToolsFixture &f, const ing::Plan &plan)
    {
        // A failed QVERIFY returns from this helper only; the calling test is marked as failed but
        // runs on. In a fresh order this write makes version 1, from which the tests count.
        QVERIFY(f.write(QStringLiteral("ing"), ing::render(plan)));
    }

    static ing::Plan plan(const OrderToolsFixture &f, int *version = nullptr)
    {
        // Reads the stored document back, so the checks see what was saved and not what the tool
        // said it saved.
        return ing::load(f.store.get(), f.order, version);
    }

    static QString lastSummary(const OrderToolsFixture &f)
    {
        // Takes the newest entry, the last of the history; there must have been at least one
        // write, as last() needs a list that isn't empty.
        return f.store->history(f.order, QStringLiteral("ing")).last().toObject().value("summary").toString();
    }

private Q_SLOTS:
    void rows()
    {
        OrderToolsFixture f;
        const Tool *splitter = f.registry.find(QStringLiteral("engineering_spec"));
        const Tool *classify = f.registry.find(QStringLiteral("classify_spec_points"));
        // Both pointers are used from here on, so a tool missing from the registry has to end the
        // test at this point.
        QVERIFY(splitter && classify);
        // Places 59 and 60: after the comparison and inquiry tools, before
        // the schedule's.
        QStringList names;
        for (const Tool *t : f.registry.available())
            names << t->name();
        const qsizetype at = names.indexOf(QStringLiteral("engineering_spec"));
        QCOMPARE(names.at(at + 1), QStringLiteral("classify_spec_points"));
        QVERIFY(names.indexOf(QStringLiteral("compare_tables")) < at);
        QVERIFY(names.indexOf(QStringLiteral("lkg_build")) > at + 1);
        QCOMPARE(f.registry.threadOf(splitter), ToolThread::Worker);
        QCOMPARE(f.registry.threadOf(classify), ToolThread::Worker);
        QCOMPARE(splitter->sections(), QStringLiteral("01"));
        QCOMPARE(classify->sections(), QStringLiteral("01"));
        QCOMPARE(splitter->icon(), QStringLiteral("list"));
        QCOMPARE(classify->icon(), QStringLiteral("checklist"));
        ToolContext c;
        c.orderId = QStringLiteral("p1");
        // A listing locks nothing; a reading, even of an empty name, locks "ing".
        QCOMPARE(splitter->writesDocument(QJsonObject(), c), QString());
        // The presence of "file" decides, not its value, so the lock is taken before anyone knows
        // whether the name is any good.
        QCOMPARE(splitter->writesDocument(jsonObject(R"({"file":""})"), c), QStringLiteral("p1/ing"));
        QCOMPARE(classify->writesDocument(QJsonObject(), c), QStringLiteral("p1/ing"));
        // The name is shown as it was given: its leading blank follows the one after the colon,
        // hence two in the title.
        QCOMPARE(splitter->title(jsonObject(R"({"file":" zadanie.docx"})")), QStringLiteral("Разделя на точки:  zadanie.docx"));
        // An empty name gets the title of a listing, although the lock above treats the same call
        // as a reading.
        QCOMPARE(splitter->title(jsonObject(R"({"file":""})")), QStringLiteral("Преглежда точките на заданието"));
        // With a single element the title can name its range; with two it falls back to the
        // general wording.
        QCOMPARE(classify->title(jsonObject(R"({"points":[{"ids":"Т1-Т5"}]})")), QStringLiteral("Разглежда Т1-Т5"));
        QCOMPARE(classify->title(jsonObject(R"({"points":[{"ids":"Т1"},{"ids":"Т2"}]})")),
                 QStringLiteral("Разглежда точките на заданието"));
    }

    void outsideAnOrder()
    {
        OrderToolsFixture f;
        // Neither call has usable arguments, yet both get the message about the order: that check
        // comes before any other complaint.
        const QList<QPair<QString, QJsonObject>> calls{{"engineering_spec", QJsonObject()},
                                                        {"classify_spec_points", jsonObject(R"({"points":[]})")}};
        for (const auto &[tool, args] : calls) {
            const ToolResult r = f.runIn(QStringLiteral("няма"), tool, args);
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
        }
    }

    void readingRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString noText = QStringLiteral(
            "„%1“ няма текст (вероятно е сканиран) — поискай от потребителя версия с текст; заданието не се преписва "
            "по догадка.");
        // The rows follow the ways a reading can stop: name unknown, text not ready, no text at
        // all, file outside the folder, and text without a single point.
        QTest::newRow("no such input") << "x.docx" << "Няма прикачен файл „x.docx“ (виж get_order).";
        QTest::newRow("still extracting") << "zadanie.pdf"
                                          << "Текстът на „zadanie.pdf“ още се извлича — опитайте след малко.";
        QTest::newRow("no text") << "scan.pdf" << noText.arg("scan.pdf");
        // The recorded path leads out of the order's folder: that file is not
        // read, and the input has no extracted text.
        QTest::newRow("docx outside the order") << "vunshen.docx" << noText.arg("vunshen.docx");
        QTest::newRow("no points") << "prazno.txt" << "В „prazno.txt“ не са намерени точки.";
    }
    void readingRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        OrderToolsFixture f;
        // This input does have text, but its lines hold fewer than three letters, so splitting
        // yields nothing. That earns a different message from the one for a scan.
        f.attach(QStringLiteral("prazno.txt"), "1.2.\n-\n");
        // The three made-up records are added to the present list, so the prazno.txt attached
        // above stays among the inputs.
        QJsonArray records = f.store->inputs(f.order);
        records << QJsonObject{{"id", "i00000000000a"}, {"name", "zadanie.pdf"}, {"file", "входящи/zadanie.pdf"},
                               {"status", "extracting"}}
                << QJsonObject{{"id", "i00000000000b"}, {"name", "scan.pdf"}, {"file", "входящи/scan.pdf"},
                               {"status", "ok"}}
                << QJsonObject{{"id", "i00000000000c"}, {"name", "vunshen.docx"}, {"file", "../../vunshen.docx"},
                               {"status", "ok"}};
        f.setInputRecords(records);
        // A real assignment is put outside the order, so that following the recorded path would
        // show as points read, and the refusal can't be put down to a missing file.
        f.root.writeFile(QStringLiteral("vunshen.docx"), assignment("zadanie.docx"));
        const ToolResult r = f.run(QStringLiteral("engineering_spec"), QJsonObject{{"file", file}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        QCOMPARE(r.detail, message);
        // Still 0: a refused reading must not leave even an empty document behind.
        QCOMPARE(f.store->version(f.order, QStringLiteral("ing")), 0);
    }

    // Word's list numbers live only in the numbering definitions; a second
    // reading after one paragraph changed keeps the ids, kinds and notes of
    // the rest.
    void readsWordNumbers()
    {
        OrderToolsFixture f;
        const QString id = f.attach(QStringLiteral("zadanie.docx"), assignment("zadanie.docx"));
        // The name is given with blanks around it and without its extension, and must still find
        // zadanie.docx.
        ToolResult r = f.run(QStringLiteral("engineering_spec"), jsonObject(R"({"file":" zadanie "})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Only the beginning is fixed: the number of points, the reference without a target, the
        // counts and the first point. The remaining points are checked in the stored plan.
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "„zadanie.docx“: 9 точки.\n"
                     "Препратки, които не намирам в документите — прегледай ги; истински липсващите запиши с "
                     "set_engineering_scope, missing_refs:\n- „Приложение № 3“ — Т3 (т. 3.2, абз. 1)\n\n"
                     "Точки: 9 — неразгледани 9, работа 0 (без позиция и без причина 0), без работа 0.\n"
                     "Т1 · т. 3 · [неразгледана] 3. Технически изисквания\n")),
                 qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("9 точки"));
        int version = 0;
        ing::Plan read = plan(f, &version);
        QCOMPARE(version, 1);
        QCOMPARE(lastSummary(f), QStringLiteral("zadanie.docx: 9 точки"));
        const QStringList expected{"Т1 т. 3",
                                   "Т2 т. 3.2",
                                   "Т3 т. 3.2, абз. 1",
                                   "Т4 т. 3.2, абз. 1, булет 1",
                                   "Т5 т. 3.2, абз. 1, булет 2",
                                   "Т6 т. 3.2, 1",
                                   "Т7 т. 3.2, 1, б. „а“",
                                   "Т8 т. 3.2, 1, абз. 1",
                                   "Т9 т. 3.2, 1, абз. 2"};
        // The table row is counted as a second paragraph of item 1, so it comes last as "т. 3.2,
        // 1, абз. 2".
        QCOMPARE(places(read), expected);
        // A table row's cells are joined by " | ", which the document's table keeps as "/".
        QCOMPARE(read.points.at(8).text, QStringLiteral("Изкоп / м3 / 120"));
        QCOMPARE(read.points.at(1).section, QStringLiteral("3.2. Изисквания към изпълнението"));

        // Т3 gets a kind and a note here so that the second reading has something to lose. This is
        // the second write.
        r = f.run(QStringLiteral("classify_spec_points"),
                  jsonObject(R"({"points":[{"ids":"Т3","kind":"без работа","note":"условие"}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));

        // The stored copy changes under the same name.
        QString file;
        // The path is looked up by the id that attach returned, since the record and not the
        // attached name tells where the copy lies.
        for (const QJsonValue &v : f.store->inputs(f.order))
            if (v.toObject().value("id").toString() == id)
                file = v.toObject().value("file").toString();
        QFile copy(f.store->orderDir(f.order) + QLatin1Char('/') + file);
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(assignment("zadanie-2.docx"));
        // Closing flushes the written bytes to disk; the tool opens the file by itself and could
        // otherwise read a part of it.
        copy.close();
        r = f.run(QStringLiteral("engineering_spec"), jsonObject(R"({"file":"zadanie.docx"})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("„zadanie.docx“: 9 точки (1 от предишното четене ги няма вече).\n")),
                 qPrintable(r.text));
        read = plan(f, &version);
        // Three writes: the first reading, the classification and this second reading.
        QCOMPARE(version, 3);
        QStringList changed = expected;
        // The changed paragraph was Т8. Its successor gets Т10, after the largest id Т9, but keeps
        // the old position in the list and the same place.
        changed[7] = QStringLiteral("Т10 т. 3.2, 1, абз. 1");
        QCOMPARE(places(read), changed);
        QCOMPARE(read.points.at(2).kind, ing::kPointNoWork);
        QCOMPARE(read.points.at(2).note, QStringLiteral("условие"));
    }

    void listing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("tail");
        // A page holds 150 points unless a limit is given: 230 - 150 = 80 are left and the next
        // page starts at 151.
        QTest::newRow("first page") << "{}" << 150 << "Т1" << "[Още 80 — from 151.]";
        QTest::newRow("second page") << R"({"from":151})" << 80 << "Т151" << "";
        QTest::newRow("past the end") << R"({"from":300})" << 0 << "" << "";
        // "from" counts within the filtered list and isn't a point number. Of the 210 matches from
        // Т21 on, 150 are shown and 60 are left; number 151 of them is Т171.
        QTest::newRow("not reviewed") << R"({"only":"неразгледани"})" << 150 << "Т21" << "[Още 60 — from 151.]";
        QTest::newRow("work") << R"({"only":"работа"})" << 10 << "Т1" << "";
        // Ten points are work and the positions cite two of them, Т7 and Т8; Т7 is cited twice but
        // taken off once.
        QTest::newRow("without position") << R"({"only":"без позиция"})" << 8 << "Т1" << "";
        // One point is skipped and three are shown, so 230 - 4 = 226 remain, from the fifth on.
        QTest::newRow("portion") << R"({"only":"всички","from":2,"limit":3})" << 3 << "Т2" << "[Още 226 — from 5.]";
    }
    void listing()
    {
        QFETCH(QString, json);
        QFETCH(int, lines);
        QFETCH(QString, first);
        QFETCH(QString, tail);
        OrderToolsFixture f;
        // Т1-Т10 work, Т11-Т20 without work, the rest not reviewed; 2.1 and
        // 2.3 cite Т7, 2.3 also Т8.
        ing::Plan p;
        for (int i = 1; i <= 230; ++i)
            p.points << specPoint(i, i <= 10 ? ing::kPointWork : i <= 20 ? ing::kPointNoWork : QString());
        p.items = {specItem("2.1", {"Т7"}), specItem("2.3", {"Т7", "Т8"})};
        writePlan(f, p);
        const ToolResult r = f.run(QStringLiteral("engineering_spec"), input(json));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("230 точки"));
        QStringList got = r.text.split(QLatin1Char('\n'));
        // The counts cover the whole plan whatever the filter or page, so this line is the same
        // for all the rows. Taking it off leaves only point lines and perhaps the tail.
        QCOMPARE(got.takeFirst(),
                 QStringLiteral("Точки: 230 — неразгледани 210, работа 10 (без позиция и без причина 8), без работа 10."));
        // When no tail is expected nothing is taken off, and a tail that came anyway would upset
        // the line count below.
        if (!tail.isEmpty())
            QCOMPARE(got.takeLast(), tail);
        QCOMPARE(f.store->version(f.order, QStringLiteral("ing")), 1); // a listing writes nothing
        // The line of counts ends in a line break even when no points follow, so the split leaves
        // one empty string rather than an empty list.
        if (lines == 0) {
            QCOMPARE(got, QStringList{QString()});
            return;
        }
        QCOMPARE(got.size(), lines);
        // The separator belongs to the comparison: without it "Т1" would also match a page that
        // starts at Т151.
        QVERIFY2(got.first().startsWith(first + QStringLiteral(" · ")), qPrintable(got.first()));
    }

    void pointLines()
    {
        OrderToolsFixture f;
        ing::Plan p;
        p.points = {specPoint(1, ing::kPointWork, QStringLiteral("бележка")), specPoint(7, ing::kPointWork),
                    specPoint(9, ing::kPointWork, QStringLiteral("в общите разходи")), specPoint(10)};
        // Gives Т7 a place with another number, so the expected line shows that the place is
        // printed and not derived from the id.
        p.points[1].place = QStringLiteral("т. 4");
        p.items = {specItem("2.1", {"Т7", "Т1"}), specItem("2.3", {"Т7"})};
        writePlan(f, p);
        const ToolResult r = f.run(QStringLiteral("engineering_spec"), QJsonObject());
        // Skips the line of counts. Т1 has both a position and a note, and the position is what
        // shows; the note appears only for Т9, which no position cites. Т7 lists its positions in
        // the order of the items.
        QCOMPARE(r.text.section(QLatin1Char('\n'), 1),
                 QStringLiteral("Т1 · т. 1 · [работа → 2.1] Точка 1.\n"
                                "Т7 · т. 4 · [работа → 2.1, 2.3] Точка 7.\n"
                                "Т9 · т. 9 · [работа (в общите разходи)] Точка 9.\n"
                                "Т10 · т. 10 · [неразгледана] Точка 10."));
    }

    void emptyOrderLists()
    {
        OrderToolsFixture f;
        const ToolResult r = f.run(QStringLiteral("engineering_spec"), QJsonObject());
        QVERIFY(!r.isError);
        // An order without the document counts as one with no points: the listing succeeds, and it
        // must not create the document on the way.
        QCOMPARE(r.text, QStringLiteral("Точки: 0 — неразгледани 0, работа 0 (без позиция и без причина 0), без работа 0.\n"));
        QCOMPARE(r.detail, QStringLiteral("0 точки"));
        QCOMPARE(f.store->version(f.order, QStringLiteral("ing")), 0);
    }

    void classifyRefused_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        // The first element is good and still isn't stored; a call is written whole or not at all.
        QTest::newRow("a bad element spoils the call")
            << R"({"points":[{"ids":"Т1-Т3","kind":"работа"},{"ids":"Т5-Т3"}]})"
            << "Нищо не е записано:\n- Обратен обхват „Т5-Т3“.";
        // Checking goes on after the first bad element, so one answer names all the faults in the
        // order given and leaves out the good Т1.
        QTest::newRow("every bad element reported")
            << R"({"points":[{"ids":"т1"},{"ids":"Т1"},{"ids":"Т999"}]})"
            << "Нищо не е записано:\n- „т1“ не е точка (Т12 или Т1-Т25).\n- Няма точка Т999.";
        // Of the three points only Т7 is refused. Т6 has no position, and Т8 is cited by 2.2,
        // which is an interpretation and doesn't stand in the way.
        QTest::newRow("the ground of a direct position")
            << R"({"points":[{"ids":"Т6-Т8","kind":"без работа"}]})"
            << "Нищо не е записано:\n- Т7 е основание на [2.1] — не може да е „без работа“, освен ако позицията "
               "стане тълкуване или се махне.";
    }
    void classifyRefused()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        OrderToolsFixture f;
        ing::Plan p;
        for (int i = 1; i <= 10; ++i)
            p.points << specPoint(i);
        p.items = {specItem("2.1", {"Т7"}), specItem("2.2", {"Т8"}, ing::kInterpreted)};
        writePlan(f, p);
        const ToolResult r = f.run(QStringLiteral("classify_spec_points"), input(json));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // Still the version that writePlan made, so the refused call wrote nothing.
        QCOMPARE(f.store->version(f.order, QStringLiteral("ing")), 1);
    }

    void classifyWithoutPoints()
    {
        OrderToolsFixture f;
        // The empty list is refused only because the order has no points yet; with points present
        // the same call succeeds, as the end of the next test shows.
        const ToolResult r = f.run(QStringLiteral("classify_spec_points"), jsonObject(R"({"points":[]})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Заданието още не е разделено на точки — първо engineering_spec с файла."));
    }

    void classifies()
    {
        OrderToolsFixture f;
        ing::Plan p;
        for (int i = 1; i <= 120; ++i)
            p.points << specPoint(i);
        p.items = {specItem("2.1", {"Т7"}, ing::kInterpreted)};
        writePlan(f, p);
        // The range is cut at Т120, the last point. Of the 120 work points 119 lack a position,
        // since 2.1 cites Т7.
        ToolResult r = f.run(QStringLiteral("classify_spec_points"),
                             jsonObject(R"({"points":[{"ids":"Т1-Т500","kind":"работа"}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("Записани 120 точки. Точки: 120 — неразгледани 0, работа 120 (без позиция и без "
                                        "причина 119), без работа 0."));
        QCOMPARE(r.detail, QStringLiteral("120 точки"));
        QCOMPARE(lastSummary(f), QStringLiteral("вид на 120 точки"));

        // An id named twice counts twice; blanks empty the place; the point
        // of an interpreted position may be without work.
        r = f.run(QStringLiteral("classify_spec_points"),
                  jsonObject(R"({"points":[{"ids":"Т7, Т7","kind":"без работа","ref":"   ","note":" защото\n описание "}]})"));
        // Т7 leaves the work points, so 120 becomes 119 although the answer speaks of 2 points.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записани 2 точки. Точки: 120 — неразгледани 0, работа 119 ")),
                 qPrintable(r.text));
        int version = 0;
        const ing::Plan read = plan(f, &version);
        // One write by the helper and two by the tool.
        QCOMPARE(version, 3);
        QCOMPARE(read.points.at(6).kind, ing::kPointNoWork);
        QCOMPARE(read.points.at(6).place, QString());
        // The line break and the blanks around it shrink to a single blank, and the ends are
        // trimmed.
        QCOMPARE(read.points.at(6).note, QStringLiteral("защото описание"));
        // A point not named in the second call keeps the kind from the first.
        QCOMPARE(read.points.at(119).kind, ing::kPointWork);

        // With a priced bill the line ends with its total and the share of
        // the estimated value.
        kc::Priced bill;
        bill.engineering = true;
        kc::Position pos;
        pos.number = QStringLiteral("2.1");
        pos.name = QStringLiteral("Проект");
        pos.unit = QStringLiteral("бр.");
        // One piece at 812.40 makes the total, and 812.40 / 870 gives the 93,4 % expected at the
        // end.
        pos.quantity = 1;
        pos.hasQuantity = true;
        pos.unitPrice = 812.4;
        pos.hasUnitPrice = true;
        pos.source = kc::Source::Manual;
        bill.positions << pos;
        QVERIFY(f.write(QStringLiteral("ksc"), kc::render(bill)));
        // Starts from the stored plan, so the 120 points stay and only the estimated value is new.
        ing::Plan valued = read;
        valued.estimatedValue = 870;
        valued.hasEstimatedValue = true;
        writePlan(f, valued);
        // Changes no point and serves to get the summary line with the bill and the estimated
        // value in place.
        r = f.run(QStringLiteral("classify_spec_points"), jsonObject(R"({"points":[]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записани 0 точки. Точки: 120 — ")), qPrintable(r.text));
        QVERIFY2(r.text.endsWith(QStringLiteral(" Общо без ДДС: 812,40 € (93,4 % от прогнозната).")), qPrintable(r.text));
    }

    void quoteInInputs()
    {
        OrderToolsFixture f;
        // The sentence is broken across two lines, while the quote below has it on one and partly
        // in upper case; both differences are ignored in the search.
        f.attach(QStringLiteral("обявление.txt"), "Прогнозната стойност е\n1 250 000,00 лв. без ДДС.\n");
        QString name;
        QVERIFY(ing::quoteInInputs(*f.store, f.order, QStringLiteral("ПРОГНОЗНАТА стойност е 1 250 000,00 лв."), &name));
        QCOMPARE(name, QStringLiteral("обявление.txt"));
        // An empty string is contained in any text, so a quote of mere blanks needs its own
        // refusal.
        QVERIFY(!ing::quoteInInputs(*f.store, f.order, QStringLiteral(" \n "), &name));
        // The amount differs, so matching words before it aren't enough. The pointer for the name
        // may be left out.
        QVERIFY(!ing::quoteInInputs(*f.store, f.order, QStringLiteral("Прогнозната стойност е 2 000 000 лв.")));
    }
};

ZMO_TEST(TestIngSpecTools)
#include "tst_pointtools.moc"
