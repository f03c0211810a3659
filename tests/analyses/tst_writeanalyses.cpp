/*
 * Drives the write_analyses tool with JSON input and checks both its reply and what ends up in the
 * order's "ksa" document. A test builds a fresh fixture, usually sends a first write that creates
 * version 1, sends the input under test, then reloads the book from the store to see what was
 * really saved. The version number ties the steps together: a write has to quote the current one
 * as base_version, a refused write leaves it unchanged, and a successful change raises it by one.
 * Results depend on the attached bill, which supplies texts, quantities and targets, and on the
 * hourly rate, which prices labour.
 */
#include "analyses/anfixture.h"
#include "domains/an/document.h"
#include "domains/an/pricing.h"
#include "domains/an/tools.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

namespace {

// An order with the bill of kAnKssCsv and an hourly rate of 15.
struct WriteFixture : OrderToolsFixture
{
    // Pass false to get an order without a bill; analyses then need their own name, and no target
    // or quantity is filled in from outside.
    explicit WriteFixture(bool withKss = true)
    {
        if (withKss)
            attach(QStringLiteral("КСС.csv"), kAnKssCsv);
        // Labour resources carry no price of their own, so the rate has to be set before a test
        // prices anything. It is not part of the "ksa" document, whose version is still 0 after
        // this.
        setHourlyRate(*this, 15);
    }
    // Runs write_analyses with the current version as base_version.
    ToolResult write(const char *json)
    {
        QJsonObject input = jsonObject(json);
        // An explicit base_version is left alone, which lets the "stale version" row send 3 while
        // the document is at 0.
        if (!input.contains(QStringLiteral("base_version")))
            input.insert(QStringLiteral("base_version"), store->version(order, QStringLiteral("ksa")));
        return run(QStringLiteral("write_analyses"), input);
    }
    // Parses the stored document again on each call, so checks cover saving and loading too. The
    // book is returned by value: a pointer taken from the temporary dies with the full expression,
    // so callers keep the book or copy what they need.
    an::Book book() const { return an::loadBook(store.get(), order); }
};

// Starting state for tests that need a second write: one resource of each kind and one analysis,
// for bill position 3, with a labour and a material line. Before reconciling, a unit costs 0.2 ×
// 15 = 3 in labour and 1 × 1 = 1 in material.
const char *const kBase =
    R"({"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Смес","unit":"кг","price":1}],)"
    R"("mehanizacia":[{"name":"Миксер","price":40}]},)"
    R"("analyses":[{"id":"3","trud":[{"name":"Мазач","rn":0.2}],"materiali":[{"name":"Смес","rn":1}]}]})";

} // namespace

// Qt Test runs the private slots as separate tests and feeds a slot from the rows of its "_data"
// namesake. Fixtures are local to the slots, so one test's writes do not reach another.
class TestWriteAnalyses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resources are one per kind and name (case and blanks aside); new ones
    // get their kind's unit and a code.
    void mergesResources()
    {
        WriteFixture f;
        QVERIFY(!f.write(kBase).isError);
        // The three names already in the book differ in case or blanks or not at all, and count as
        // updated; "Миксер" counts although its price stays 40. The labourer and the material
        // "Мазач" are new, the latter because the same name under another kind is a different
        // resource.
        const ToolResult r = f.write(
            R"({"resources":{"trud":[{"name":"  мазач "},{"name":"Общ работник"}],)"
            R"("materiali":[{"name":"СМЕС","price":2.345,"unit":" "},{"name":"Мазач","price":1,"code":"X1"}],)"
            R"("mehanizacia":[{"name":"Миксер","price":40,"code":""}]}})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Записано (версия 2): нови 0, обновени 0, махнати 0; "
                                                 "ресурси — нови 2, обновени 3.")));
        const an::Book book = f.book();
        // Three resources from kBase plus the two new ones.
        QCOMPARE(book.resources.size(), 5);
        const an::Resource *labour = book.resource(an::Kind::Labour, "Мазач");
        // The spelling first stored wins; a later "  мазач " finds the resource without renaming
        // it.
        QCOMPARE(labour->name, QStringLiteral("Мазач"));
        QCOMPARE(book.resource(an::Kind::Labour, "Общ работник")->unit, QStringLiteral("ч.ч."));
        // No code was sent, so the next one of the kind is generated: this is the second labour
        // resource, hence 02.
        QCOMPARE(book.resource(an::Kind::Labour, "Общ работник")->code, QStringLiteral("Т02"));
        const an::Resource *mix = book.resource(an::Kind::Materials, "Смес");
        QCOMPARE(mix->name, QStringLiteral("Смес"));
        QCOMPARE(mix->unit, QStringLiteral("кг")); // a blank unit changes nothing
        // Prices are rounded to two decimals on the way in: 2.345 becomes 2.35.
        QCOMPARE(mix->price, 2.35);
        QCOMPARE(book.resource(an::Kind::Materials, "Мазач")->code, QStringLiteral("X1"));
        QCOMPARE(book.resource(an::Kind::Machinery, "Миксер")->unit, QStringLiteral("мсм"));
        // The empty code in the second write does not wipe the one generated by the first.
        QCOMPARE(book.resource(an::Kind::Machinery, "Миксер")->code, QStringLiteral("Мх01"));
        // With no analysis added, updated or removed, the history summary falls back to a general
        // word instead of counts.
        QCOMPARE(f.store->history(f.order, "ksa").last().toObject().value("summary").toString(),
                 QStringLiteral("анализи"));
    }

    // The bill gives the texts and the quantity; the input may only add a
    // quantity, a target and lines.
    void takesTheBillsPosition()
    {
        WriteFixture f;
        // The ids come with brackets, blanks and a line break around them and must still match
        // bill positions 1, 2 and 3. The name, unit and group sent for position 1 differ from the
        // bill's on purpose, so the checks below show which side wins.
        const ToolResult r = f.write(
            R"({"resources":{"trud":[{"name":"Мазач"}]},"analyses":[)"
            R"({"id":" [1] ","name":"Друго","unit":"м3","group":"Г","qty":7,"trud":[{"name":"Мазач","rn":0.123456,"k":1.005}]},)"
            R"({"id":"2","trud":[{"name":"Мазач","rn":1,"k":0}]},)"
            R"({"id":"3\n","no_target":true,"trud":[{"name":"Мазач","rn":1}]}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const an::Book book = f.book();
        QCOMPARE(analysisCodes(book), QStringList({"1", "2", "3"}));
        const an::Analysis &a = book.analyses.at(0);
        QCOMPARE(a.name, QStringLiteral("Разваляне на настилка"));
        QCOMPARE(a.unit, QStringLiteral("м2"));
        QCOMPARE(a.group, QString());
        // The sent 7 replaces the bill's quantity, while the target, which was not sent, comes
        // from the bill's unit price.
        QVERIFY(a.hasQuantity && a.quantity == 7);
        QVERIFY(a.hasTarget && a.target == 8.5);
        // The double nearest to 1.005 lies slightly below it, so plain binary rounding would give
        // 1.00. The expected 1.01 pins decimal rounding.
        QCOMPARE(a.lines.first().coefficient, 1.01);
        QVERIFY(!book.analyses.at(1).hasTarget); // the bill has no price
        // A coefficient of 0 is stored as 1, so it does not cancel the line.
        QCOMPARE(book.analyses.at(1).lines.first().coefficient, 1.0);
        // Without a target there is nothing to reconcile to, so the norm stays as sent.
        QCOMPARE(book.analyses.at(1).lines.first().norm, 1.0);
        QVERIFY(!book.analyses.at(2).hasTarget); // no_target
        // A line break kept in the id would split the analysis heading in the stored text, so it
        // must be gone before saving.
        QVERIFY(!f.store->document(f.order, "ksa").contains(QStringLiteral("3\n]")));
    }

    void target_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("hasTarget");
        QTest::addColumn<double>("target");
        // The 9.9 is the bill's price for position 3, taken when kBase created the analysis;
        // sending a quantity alone must not disturb it.
        QTest::newRow("kept") << QByteArray(R"({"id":"3","qty":5})") << true << 9.9;
        QTest::newRow("new target") << QByteArray(R"({"id":"3","target":12})") << true << 12.0;
        // Zero means "no target", the same reading as for a zero price in the bill.
        QTest::newRow("target 0") << QByteArray(R"({"id":"3","target":0})") << false << 0.0;
        // The text form keeps no target that is switched off.
        QTest::newRow("no_target") << QByteArray(R"({"id":"3","no_target":true})") << false << 0.0;
    }
    // A new analysis takes the bill's price as its target; later writes
    // keep it unless they send one; lines stay unless sent.
    void target()
    {
        WriteFixture f;
        QVERIFY(!f.write(kBase).isError);
        QFETCH(QByteArray, second);
        const ToolResult r = f.write(("{\"analyses\":[" + second + "]}").constData());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The copy is needed: the book is a temporary, and the pointer into it is invalid after
        // this statement.
        const an::Analysis a = *f.book().analysis("3");
        QFETCH(bool, hasTarget);
        QFETCH(double, target);
        QCOMPARE(a.hasTarget, hasTarget);
        QCOMPARE(a.target, target);
        // The labour and the material line of kBase; the second write sends neither.
        QCOMPARE(a.lines.size(), 2);
        QVERIFY(r.text.startsWith(QStringLiteral("Записано (версия 2): нови 0, обновени 1, махнати 0;")));
    }

    // A unit price of 0 in the bill is no target.
    void zeroPriceIsNoTarget()
    {
        // Uses the plain fixture because the test attaches its own bill. That leaves the hourly
        // rate and base_version to be supplied by hand.
        OrderToolsFixture f;
        f.attach("КСС.csv", "№;Наименование;Мярка;Количество;Ед. цена\n1;Изкоп;м3;10;0,00\n");
        setHourlyRate(f, 15);
        const ToolResult r = f.run("write_analyses",
                                   jsonObject(R"({"base_version":0,"resources":{"trud":[{"name":"Работник"}]},)"
                                              R"("analyses":[{"id":"1","trud":[{"name":"Работник","rn":1}]}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(!an::loadBook(f.store.get(), f.order).analysis("1")->hasTarget);
        // The bill has a single position and it now has an analysis, so the reply reports full
        // coverage.
        QVERIFY(r.text.contains(QStringLiteral("\nВсички позиции от КСС имат анализ.")));
    }

    // Removals run first; an analysis sent twice is created, then updated.
    void countsChanges()
    {
        WriteFixture f;
        QVERIFY(!f.write(kBase).isError);
        // Position 3 is removed (1) and created again; "9" does not exist and is not counted.
        // Position 1 is created, then updated by its second entry. That gives 2 new, 1 updated, 1
        // removed.
        const ToolResult r = f.write(
            R"({"remove":["3","9"],"analyses":[{"id":"3"},{"id":"1","qty":1},{"id":"1","qty":2}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Записано (версия 2): нови 2, обновени 1, махнати 1;")));
        const an::Book book = f.book();
        // The book lists 1 before 3 although 3 was written first, so the order does not follow the
        // input.
        QCOMPARE(analysisCodes(book), QStringList({"1", "3"}));
        // Empty lines prove that 3 was built anew; had the removal run last or been skipped, the
        // result would differ.
        QVERIFY(book.analysis("3")->lines.isEmpty());
        QCOMPARE(book.analysis("3")->name, QStringLiteral("Шпакловка по стени"));
        QCOMPARE(book.analysis("1")->quantity, 2.0);
        QCOMPARE(f.store->history(f.order, "ksa").last().toObject().value("summary").toString(),
                 QStringLiteral("+2 анализа, обновени 1, махнати 1"));
    }

    void refuses_data()
    {
        QTest::addColumn<bool>("withKss");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("error");
        // Checking goes on after the first error, so both 7 and 9 are reported. Leaving the name
        // out of an id unknown to the bill gives the hint about position numbers; sending a blank
        // name, as for 8, gives the shorter message.
        QTest::newRow("not in the bill, no name")
            << true << QByteArray(R"({"analyses":[{"id":"7"},{"id":"8","name":" "},{"id":"9"}]})")
            << "Нищо не е записано:\n- [7] го няма в КСС — номерата са от kss_positions (за "
               "допълнителна позиция подайте name и unit).\n- [8] няма наименование.\n- [9] го няма "
               "в КСС — номерата са от kss_positions (за допълнителна позиция подайте name и unit).";
        // The same input as 7 above, but with no bill to refer to the hint about its numbers would
        // make no sense.
        QTest::newRow("no bill, no name")
            << false << QByteArray(R"({"analyses":[{"id":"7"}]})") << "Нищо не е записано:\n- [7] няма наименование.";
        // The version conflict has its own message, without the "nothing written" list of check
        // errors.
        QTest::newRow("stale version")
            << true << QByteArray(R"({"base_version":3})")
            << "Документът „КСС с анализи“ е променен междувременно (текуща версия 0, прочетена 3). Прочетете "
               "го отново и повторете промяната.";
    }
    void refuses()
    {
        QFETCH(bool, withKss);
        QFETCH(QByteArray, input);
        QFETCH(QString, error);
        WriteFixture f(withKss);
        const ToolResult r = f.write(input.constData());
        QVERIFY(r.isError);
        QCOMPARE(r.text, error);
        QCOMPARE(r.detail, error);
        // Version 0 shows that the refusal came before anything was saved, even where just some
        // entries were faulty.
        QCOMPARE(f.store->version(f.order, "ksa"), 0);
    }

    // Only the first 40 check errors are named.
    void boundsCheckErrors()
    {
        WriteFixture f(false);
        QByteArray analyses;
        // Name and unit are given, so the one fault per analysis is the material "Няма", which no
        // resource defines: 45 analyses make 45 errors.
        for (int i = 1; i <= 45; ++i)
            analyses += QByteArray(i > 1 ? "," : "") + "{\"id\":\"A" + QByteArray::number(i)
                + "\",\"name\":\"Н\",\"unit\":\"м\",\"materiali\":[{\"name\":\"Няма\",\"rn\":1}]}";
        const ToolResult r = f.write(("{\"analyses\":[" + analyses + "]}").constData());
        QVERIFY(r.isError);
        QCOMPARE(r.text.count(QStringLiteral("\n- ")), 40);
        QVERIFY(r.text.contains(QStringLiteral("[A40] ")));
        QVERIFY(!r.text.contains(QStringLiteral("[A41] ")));
    }

    // Outside a bill: extra analyses by name, no positions in the detail.
    void writesWithoutABill()
    {
        WriteFixture f(false);
        // Blanks at the ends are trimmed and the double blank inside the name collapses to one.
        const ToolResult r = f.write(
            R"({"resources":{"trud":[{"name":"Мазач"}]},"analyses":[{"id":"Д1","name":"  Грунд  по стени ","unit":" м2 ","group":" Довършителни ","qty":10,"trud":[{"name":"Мазач","rn":0.1}]}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const an::Analysis a = *f.book().analysis("Д1");
        QCOMPARE(a.name, QStringLiteral("Грунд по стени"));
        QCOMPARE(a.unit, QStringLiteral("м2"));
        QCOMPARE(a.group, QStringLiteral("Довършителни"));
        // Labour is 0.1 × 15 = 1.50 per unit, or 15.00 for a quantity of 10; the pricing's
        // additions bring that to 33.00, which is 3.30 per unit.
        QCOMPARE(r.detail, QStringLiteral("1 анализа · 33,00 €"));
        QVERIFY(r.ui.contains("actions"));
    }

    // A call that only changes a price reconciles every analysis the change
    // moved off its target; a call that changes nothing keeps the version.
    void reconcilesAfterAPriceChange()
    {
        WriteFixture f;
        QVERIFY(!f.write(kBase).isError);
        // Read after the first write, so this is the norm already scaled to the target, not the
        // 0.2 sent in kBase.
        const double norm = f.book().analysis("3")->lines.first().norm;
        ToolResult r = f.write(R"({"resources":{"materiali":[{"name":"Смес","price":2}]}})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const an::Book book = f.book();
        // Material now costs 1 more per unit while the target stays at 9.9, so labour has to
        // shrink to make room.
        QVERIFY(book.analysis("3")->lines.first().norm < norm);
        QCOMPARE(an::compute(book, *book.analysis("3")).unitPrice, 9.9);
        // write() fills in base_version 2, so the call is valid but empty; it succeeds and reports
        // the version it found.
        r = f.write("{}");
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Записано (версия 2): нови 0, обновени 0, махнати 0; "
                                                 "ресурси — нови 0, обновени 0.")));
        QCOMPARE(f.store->version(f.order, "ksa"), 2);
    }

    // A target far above the price scales labour by more than 2: a note on
    // the card and in the text.
    void warnsOfUnrealisticLabour()
    {
        WriteFixture f;
        // The target sent overrides the bill's. The same 0.1 norm comes to 3.30 a unit in
        // writesWithoutABill, so reaching 99 takes a factor of about 30.
        ToolResult r = f.write(
            R"({"resources":{"trud":[{"name":"Мазач"}]},"analyses":[{"id":"3","target":99,"trud":[{"name":"Мазач","rn":0.1}]}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral("\nИЗРАВНЯВАНЕ:\n- [3] трудът е умножен по ")), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral(" ч.ч. за м2) — нереалистично спрямо дейността?")));
        // The card gets the note alone, without the heading and list dash used in the text.
        QCOMPARE(r.lines.size(), 1);
        QVERIFY(r.lines.first().startsWith(QStringLiteral("[3] трудът е умножен по ")));
    }

    // Every note is in the text; the step card shows the first eight.
    void notesTenAnalyses()
    {
        WriteFixture f(false);
        QByteArray analyses;
        // The analyses have a target but just a material line, so there is no labour to scale and
        // each one yields a note.
        for (int i = 1; i <= 10; ++i)
            analyses += QByteArray(i > 1 ? "," : "") + "{\"id\":\"A" + QByteArray::number(i)
                + "\",\"name\":\"Н\",\"unit\":\"м\",\"target\":50,\"materiali\":[{\"name\":\"Смес\",\"rn\":1}]}";
        const ToolResult r = f.write(("{\"resources\":{\"materiali\":[{\"name\":\"Смес\",\"price\":1}]},"
                                      "\"analyses\":[" + analyses + "]}").constData());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Starting the note with the closing bracket makes "[A1" plus note match A1 and not A10.
        const QString note = QStringLiteral("] Няма труд — крайната цена не може да се изравни само с труд.");
        QCOMPARE(r.text.count(note), 10);
        QVERIFY(r.text.contains(QStringLiteral("\nИЗРАВНЯВАНЕ:\n- [A1") + note + QStringLiteral("\n- [A2")));
        QCOMPARE(r.lines.size(), 8);
        QCOMPARE(r.lines.last(), QStringLiteral("[A8") + note);
        QVERIFY(r.ui.isEmpty()); // ten targets missed: not complete
    }

    // These inputs go to run() directly, since write() would fill in the missing base_version. The
    // other rows give a valid 0, so the field named by the row is what gets them refused.
    void schemaRefusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("price on labour") << QByteArray(R"({"base_version":0,"resources":{"trud":[{"name":"А","price":1}]}})");
        QTest::newRow("partial on labour") << QByteArray(R"({"base_version":0,"analyses":[{"id":"1","trud":[{"name":"А","rn":1,"partial":true}]}]})");
        QTest::newRow("no base_version") << QByteArray(R"({"analyses":[]})");
        QTest::newRow("shift under 1 hour") << QByteArray(R"({"base_version":0,"params":{"msm_hours":0.5}})");
        // Holds for a material that is already in the book as well: the tests that update one send
        // its price again.
        QTest::newRow("material without price") << QByteArray(R"({"base_version":0,"resources":{"materiali":[{"name":"А"}]}})");
    }
    void schemaRefusals()
    {
        WriteFixture f;
        QFETCH(QByteArray, input);
        const ToolResult r = f.run("write_analyses", jsonObject(input.constData()));
        QVERIFY(r.isError);
        QCOMPARE(f.store->version(f.order, "ksa"), 0);
    }

    // A figure beyond its bound is refused with the field named, and the
    // book stays as it was: a price of 1e308 once reached the book and made
    // every total "inf".
    void refusesFiguresOutOfBounds_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("named");
        // This row and the ones for norm, profit and shift pin the full range text, with thousands
        // grouped by blanks; the others check just the field and the value as printed.
        QTest::newRow("material price") << QByteArray(R"({"resources":{"materiali":[{"name":"Смес","price":1e308}]}})")
                                        << QStringLiteral("ресурс „Смес“: „price“ = 1e+308 е извън границите (от 0 до 1 000 000 000 000)");
        QTest::newRow("machine price") << QByteArray(R"({"resources":{"mehanizacia":[{"name":"Миксер","price":2e12}]}})")
                                       << QStringLiteral("ресурс „Миксер“: „price“ = 2e+12");
        // "Мазач" is already in the book from kBase, so the refusal is due to the norm and not to
        // an unknown resource.
        QTest::newRow("norm") << QByteArray(R"({"analyses":[{"id":"3","trud":[{"name":"Мазач","rn":1e7}]}]})")
                              << QStringLiteral("[3] „Мазач“: „rn“ = 1e+07 е извън границите (от 0 до 1 000 000)");
        QTest::newRow("coefficient") << QByteArray(R"({"analyses":[{"id":"3","materiali":[{"name":"Смес","rn":1,"k":1e300}]}]})")
                                     << QStringLiteral("[3] „Смес“: „k“ = 1e+300");
        QTest::newRow("quantity") << QByteArray(R"({"analyses":[{"id":"3","qty":1e200}]})")
                                  << QStringLiteral("[3] „qty“ = 1e+200");
        QTest::newRow("target") << QByteArray(R"({"analyses":[{"id":"3","target":1e13}]})")
                                << QStringLiteral("[3] „target“ = 1e+13");
        QTest::newRow("profit") << QByteArray(R"({"params":{"pechalba":1e6}})")
                                << QStringLiteral("params: „pechalba“ = 1e+06 е извън границите (от 0 до 1 000)");
        QTest::newRow("shift") << QByteArray(R"({"params":{"msm_hours":25}})")
                               << QStringLiteral("params: „msm_hours“ = 25 е извън границите (от 1 до 24)");
    }
    void refusesFiguresOutOfBounds()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, named);
        WriteFixture f;
        // Creates version 1 first, so that there is a real document to compare with after the
        // refusal.
        QVERIFY(!f.write(kBase).isError);
        const QString before = f.store->document(f.order, QStringLiteral("ksa"));
        const ToolResult r = f.write(input.constData());
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Нищо не е записано:")), qPrintable(r.text));
        QVERIFY2(r.text.contains(named), qPrintable(r.text));
        QCOMPARE(f.store->version(f.order, "ksa"), 1);
        // Comparing the whole text catches a partial change that an unchanged version number would
        // not reveal.
        QCOMPARE(f.store->document(f.order, QStringLiteral("ksa")), before);
    }

    // Values no JSON text carries but a caller in the program can.
    void refusesNonFiniteFigures()
    {
        WriteFixture f;
        // The objects are built in code because the JSON text taken by write() has no notation for
        // NaN or infinity.
        QJsonObject line{{QStringLiteral("name"), QStringLiteral("Мазач")}, {QStringLiteral("rn"), qQNaN()}};
        QJsonObject analysis{{QStringLiteral("id"), QStringLiteral("3")},
                             {QStringLiteral("trud"), QJsonArray{line}},
                             {QStringLiteral("target"), qInf()}};
        const ToolResult r = f.run(QStringLiteral("write_analyses"),
                                   QJsonObject{{QStringLiteral("base_version"), 0},
                                               {QStringLiteral("analyses"), QJsonArray{analysis}}});
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Нищо не е записано:")), qPrintable(r.text));
        // The refusal has to describe the bad figures without printing them in their raw form.
        QVERIFY2(!r.text.contains(QStringLiteral("inf")) && !r.text.contains(QStringLiteral("nan")), qPrintable(r.text));
        QCOMPARE(f.store->version(f.order, "ksa"), 0);
    }

    // Titles and the document key are derived from the input and the context alone, so no fixture
    // or store is needed.
    void titles()
    {
        WriteAnalysesTool tool;
        QCOMPARE(tool.title(jsonObject(R"({"analyses":[{"id":"1"},{"id":"2"}]})")), QStringLiteral("Записва 2 анализа"));
        QCOMPARE(tool.title(jsonObject(R"({"base_version":0})")), QStringLiteral("Записва анализите"));
        ToolContext context;
        context.orderId = QStringLiteral("п1");
        // The key joins the order id and the document kind, so writes to the same document of one
        // order share a key.
        QCOMPARE(tool.writesDocument({}, context), QStringLiteral("п1/ksa"));
    }
};

ZMO_TEST(TestWriteAnalyses)
#include "tst_writeanalyses.moc"
