// The water and sewer tools that calibrate sheets, write and remove routes,
// check the book and measure along the plan, over a real order store with
// attached drawings.
#include "../ordertools/fixture.h"
#include "domains/kol/scale.h"
#include "domains/vik/document.h"
#include "domains/vik/numbers.h"
#include "domains/vik/report.h"
#include "domains/vik/text.h"
#include "support/testmain.h"
#include "vikfixtures.h"
#include "vikrecords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using vikrecords::calibrated;
using vikrecords::jsonValue;

// Text that doesn't parse gives an empty object rather than a failure here, so a slip in a row's
// raw JSON shows up later as a refusal by the tool.
QJsonObject object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A file that can't be opened reads as an empty string; the caller sees no error of its own.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Fills in just what a route needs to be stored. A last point is given an empty pipe, since no
// stretch starts from it.
vik::Point routePoint(const QString &name, double station, const QString &pipe)
{
    vik::Point p;
    p.name = name;
    p.station = station;
    p.pipe = pipe;
    return p;
}

} // namespace

// All tests share one fixture: the attached drawings stay for the whole run, while the order's
// "vik" document is emptied before each test and each data row. Most tests follow one path: put a
// book into the store, run a tool with JSON input, then read the book back from the store or
// compare its version. The tools are reached either through the fixture's run, which checks the
// schema, or through direct(), which goes past it to the tool's own refusals.
class TestVikPlanTools : public QObject
{
    Q_OBJECT

    OrderToolsFixture f;

    // Built anew for each call. The store pointer is borrowed from the fixture, which must outlive
    // the tool run.
    ToolContext context(const QString &order) const
    {
        ToolContext c;
        c.orderId = order;
        c.store = f.store.get();
        c.by = QStringLiteral("агент");
        return c;
    }

    // The order's book replaced by this one.
    void setBook(const vik::Book &book)
    {
        // The book goes in as rendered text, so what a tool later reads has been through render
        // and load. A failing QVERIFY leaves only this helper; the calling test goes on, already
        // marked as failed.
        QVERIFY(f.write(QStringLiteral("vik"), vik::render(book)));
    }

    // Reads from the store on every call, so assertions see what was really written and not a book
    // kept in memory. A copy taken before a tool run has to be fetched again after it.
    vik::Book storedBook() const
    {
        return vik::load(f.store.get(), f.order);
    }

    // A tool called directly, past the executor's schema check.
    ToolResult direct(const QString &tool, const QJsonObject &input) const
    {
        // A tool missing from the registry becomes an error result, so a text comparison fails
        // with a readable message instead of a null pointer being called.
        Tool *t = f.registry.find(tool);
        return t ? t->run(input, context(f.order)) : ToolResult::error(QStringLiteral("no tool"));
    }

private slots:
    // Attached once for the whole class. The PDFs serve as sheets for the calibrating and
    // measuring tests; the text file exists to be refused as not a PDF.
    void initTestCase()
    {
        f.attach(QStringLiteral("sit.pdf"), vikfix::situationPdf());
        f.attach(QStringLiteral("five.pdf"), vikfix::fivePagePdf());
        f.attach(QStringLiteral("note.txt"), "бележка");
    }

    // Qt Test calls this before every data row too, not just every test function. Each row
    // therefore starts with no sheets and no routes, which is why each successful setSheet row
    // expects the id В1.
    void init()
    {
        setBook(vik::Book {});
    }

    // The expected metres follow from 1 pt = 25.4/72 mm, about 0.35278 mm. At 1:250 that is 88.194
    // mm, so 0.08819444 m per pt, and the inverse gives 11.34 pt per metre.
    void setSheet_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        // Ends in a comma and a space because each row goes on with how the scale was obtained and
        // whether it was checked.
        const QString head = QStringLiteral(
            "Лист В1 — „Ситуация — водопровод“ (sit.pdf): 0,08819444 m/pt (1 m = 11,34 pt), ");
        // Expected only when the call carries no check; with a check given, its outcome stands in
        // the first sentence instead.
        const QString check = QStringLiteral(
            "\nПРОВЕРИ мащаба: пак set_vik_sheet с check — краищата на участък с надписана дължина и "
            "стойността ѝ.");
        const QString next = QStringLiteral(
            "\nСега посочи трасетата върху него с place_vik_route (sheet: „В1“), а броеното — с "
            "mark_vik_items, парче по парче.");
        // Follows a check whose deviation is over 2 %. The sheet is stored all the same: the rows
        // that expect it have isError false.
        const QString warning = QStringLiteral(
            "\nВНИМАНИЕ: разминаване над 2 % — мащабът е грешен за този лист или точките не са "
            "краищата на участъка. Калибрирай по участъка (points + meters).");
        // Holds the fields without the braces, so a row can add further keys after %1. The letter
        // before 1:250 must not stop the scale from being read.
        const QString base = QStringLiteral(
            R"("file":"sit.pdf","drawing":"Ситуация — водопровод","scale":"М 1:250")");
        // No check is given, so the answer says the scale is unchecked and asks for one before the
        // next step.
        QTest::newRow("by scale") << QStringLiteral("{%1}").arg(base) << false
                                  << head + QStringLiteral("по мащаба 1:250 (без проверка).") + check + next
                                  << QStringLiteral("В1 · 1:250");
        // 100 pt measure 8.819 m against a stated 8.6 m; 8.8194 / 8.6 = 1.0255, shown as +2.6 %
        // and therefore warned about.
        QTest::newRow("check off")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[100,0]],"meters":8.6}})").arg(base)
            << false
            << head + QStringLiteral("по мащаба 1:250; участък 8,6 m → мерено 8,82 m (+2,6 %).")
                + warning + next
            << QStringLiteral("В1 · 1:250");
        // The deviation is judged as shown, to 0.1 %: 2.04 % reads +2 %.
        QTest::newRow("check 2.04 %")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[100,0]],"meters":8.6431}})").arg(base)
            << false
            << head + QStringLiteral("по мащаба 1:250; участък 8,64 m → мерено 8,82 m (+2 %).") + next
            << QStringLiteral("В1 · 1:250");
        // The other side of the limit: 8.8194 / 8.6414 is 2.06 % over, which rounds to 2.1 % and
        // brings the warning. Both rows print 8,64 m, so the two decimals shown don't tell them
        // apart.
        QTest::newRow("check 2.06 %")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[100,0]],"meters":8.6414}})").arg(base)
            << false
            << head + QStringLiteral("по мащаба 1:250; участък 8,64 m → мерено 8,82 m (+2,1 %).")
                + warning + next
            << QStringLiteral("В1 · 1:250");
        // The rotation joins the first sentence, while the note that the sheet isn't counted comes
        // last, after the next step.
        QTest::newRow("not counted")
            << QStringLiteral(R"({%1,"counted":false,"rotate":270})").arg(base) << false
            << head + QStringLiteral("по мащаба 1:250 (без проверка); показва се завъртян на 270°.")
                + check + next + QStringLiteral("\nНа този лист не се брои (counted: false).")
            << QStringLiteral("В1 · 1:250");
        // Points with metres win over a scale given alongside: 0.06 m / 100 pt = 0.0006 m per pt,
        // and the 1:500 is ignored. That is about 1:1.7, no whole scale, so the detail shows
        // metres per pt. The file name is matched without regard to case or outer spaces and
        // reported as attached.
        QTest::newRow("by points")
            << QStringLiteral(R"({"file":" Sit.pdf ","drawing":"План","points":[[0,0],[100,0]],"meters":0.06,"scale":"1:500"})")
            << false
            << QStringLiteral("Лист В1 — „План“ (sit.pdf): 0,0006 m/pt (1 m = 1666,67 pt), по две "
                              "точки: 100 pt = 0,06 m (без проверка).")
                + check
                + QStringLiteral("\nСега посочи трасетата върху него с place_vik_route (sheet: "
                                 "„В1“), а броеното — с mark_vik_items, парче по парче.")
            << QStringLiteral("В1 · 0,0006 m/pt");
        // 35.2778 m / 200 pt = 0.176389 m per pt, which divided by 0.00035278 is 500 to within
        // rounding. The detail can then name the scale as 1:500 although it came from two points.
        QTest::newRow("whole scale by points")
            << QStringLiteral(R"({"file":"sit.pdf","drawing":"П","points":[[0,0],[0,200]],"meters":35.2778})")
            << false
            << QStringLiteral("Лист В1 — „П“ (sit.pdf): 0,176389 m/pt (1 m = 5,67 pt), по две "
                              "точки: 200 pt = 35,278 m (без проверка).")
                + check
                + QStringLiteral("\nСега посочи трасетата върху него с place_vik_route (sheet: "
                                 "„В1“), а броеното — с mark_vik_items, парче по парче.")
            << QStringLiteral("В1 · 1:500");
        // A short base magnifies the error of pointing: half a pt off in 3 pt is already some 17
        // %.
        QTest::newRow("points too close")
            << QStringLiteral(R"({"file":"sit.pdf","drawing":"П","points":[[0,0],[3,0]],"meters":1})")
            << true << QStringLiteral("Точките са твърде близо (3 pt) — вземи дълъг участък.")
            << QString();
        // The distances between the points are long enough here; it is the count that is refused,
        // as a calibration takes exactly two points.
        QTest::newRow("three points")
            << QStringLiteral(R"({"file":"sit.pdf","drawing":"П","points":[[0,0],[30,0],[60,0]],"meters":1})")
            << true
            << QStringLiteral("За калибрация по точки: points — две точки, meters — разстоянието в "
                              "метри.")
            << QString();
        // A slash in place of the colon isn't read as a scale, and the refusal is the same as when
        // no scale is given.
        QTest::newRow("no scale") << QStringLiteral(R"({"file":"sit.pdf","drawing":"П","scale":"М1/500"})")
                                  << true << QStringLiteral("Посочи scale („1:500“) или points + meters.")
                                  << QString();
        // 99999999999 is beyond the 2147483647 a 32-bit int holds. It must end as an unreadable
        // scale, not wrap round to some other number that looks valid.
        QTest::newRow("scale beyond int")
            << QStringLiteral(R"({"file":"sit.pdf","drawing":"П","scale":"1:99999999999"})") << true
            << QStringLiteral("Посочи scale („1:500“) или points + meters.") << QString();
        // A name made of spaces counts as no name.
        QTest::newRow("no drawing") << QStringLiteral(R"({"file":"sit.pdf","drawing":"  ","scale":"1:500"})")
                                    << true
                                    << QStringLiteral("drawing — името на чертежа („Ситуация — "
                                                      "канализация“).")
                                    << QString();
        // The file is attached and found, so it is its type that is refused and not its absence.
        QTest::newRow("not a PDF") << QStringLiteral(R"({"file":"note.txt","drawing":"П","scale":"1:500"})")
                                   << true << QStringLiteral("„note.txt“ не е PDF — ситуацията трябва да е PDF.")
                                   << QString();
        // The page is checked against the PDF itself, even though a scale alone would need nothing
        // from the page.
        QTest::newRow("no page") << QStringLiteral(R"({"file":"five.pdf","page":7,"drawing":"П","scale":"1:500"})")
                                 << true << QStringLiteral("„five.pdf“ няма страница 7.") << QString();
        // The bounds of every calibration: a real distance, points on the page.
        QTest::newRow("absurd meters")
            << QStringLiteral(R"({"file":"sit.pdf","drawing":"П","points":[[0,0],[0,200]],"meters":1e308})") << true
            << QStringLiteral("„meters“ трябва да е разстояние над 0 и до 100 000 m.") << QString();
        // The empty text is a marker for setSheet(), which then compares only how the message
        // begins.
        QTest::newRow("absurd points")
            << QStringLiteral(R"({"file":"sit.pdf","drawing":"П","points":[[0,0],[1e308,0]],"meters":10})") << true
            << QString() << QString();
        // The sheet's own scale is good, yet a bad check refuses the whole call and nothing is
        // stored. The prefix tells which of the two distances is meant.
        QTest::newRow("absurd check")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[0,100]],"meters":1e308}})").arg(base) << true
            << QStringLiteral("check: „check.meters“ трябва да е разстояние над 0 и до 100 000 m.") << QString();
        // A check needs both ends of the stretch; one point alone refuses the call in the same
        // way.
        QTest::newRow("bad check")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0]],"meters":8}})").arg(base) << true
            << QStringLiteral("check: points — краищата на участък с надписана дължина, meters — "
                              "стойността ѝ.")
            << QString();
    }

    // Besides the wording, this holds the rule on writing: a success adds exactly one version of
    // the "vik" document and a refusal adds none.
    void setSheet()
    {
        QFETCH(QString, input);
        QFETCH(bool, isError);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        // Taken after init() has written its empty book, so that write doesn't count in the
        // difference below.
        const int before = f.store->version(f.order, QStringLiteral("vik"));
        const ToolResult r = f.run(QStringLiteral("set_vik_sheet"), object(input));
        // The row with an empty text is the one with the point at 1e308. Its start is enough to
        // prove that the point is named by its number and coordinates.
        if (text.isEmpty())
            QVERIFY2(r.text.startsWith(QStringLiteral("Точка 2 [1e+308, 0] е извън листа")), qPrintable(r.text));
        else
            QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
        // Refusals are not held to a detail; the empty one in their rows is only a filler.
        if (!isError)
            QCOMPARE(r.detail, detail);
        QCOMPARE(f.store->version(f.order, QStringLiteral("vik")), before + (isError ? 0 : 1));
    }

    // Covers how a sheet gets its id and what survives when the same page is calibrated a second
    // time.
    void sheetRecalibrated()
    {
        // В1 and В3 are taken, which leaves a gap. The new sheet must fill it as В2, not follow
        // the highest id as В4 or the number of sheets as В3.
        vik::Book book;
        book.sheets << calibrated(QStringLiteral("В1"), QStringLiteral("five.pdf"), 1, QStringLiteral("А"))
                    << calibrated(QStringLiteral("В3"), QStringLiteral("five.pdf"), 3, QStringLiteral("Б"));
        setBook(book);
        ToolResult r = f.run(QStringLiteral("set_vik_sheet"),
                             object(R"({"file":"sit.pdf","drawing":"С","scale":"1:500","rotate":90,"counted":false})"));
        QCOMPARE(r.detail, QStringLiteral("В2 · 1:500"));
        vik::Book stored = storedBook();
        // The "not counted" mark is kept apart from the sheet, in the book's seen list, and points
        // to it by id.
        QCOMPARE(stored.seen.size(), 1);
        QCOMPARE(stored.seen[0].sheet, QStringLiteral("В2"));
        // The input gives no width, so the tool has to supply it. The call also asks for a
        // rotation of 90°, and the width is still 2384.
        QCOMPARE(stored.seen[0].width, 2384.0);
        QVERIFY(stored.seen[0].notCounted);

        // The same page again: the same id, the rotation kept, counting back on.
        r = f.run(QStringLiteral("set_vik_sheet"),
                  object(R"({"file":"SIT.pdf","drawing":"С 2","scale":"1:200","counted":true})"));
        // The file is now written "SIT.pdf"; the page must still be recognised, or a fourth sheet
        // would appear.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Лист В2 — „С 2“ (sit.pdf): ")));
        QVERIFY(r.text.contains(QStringLiteral("; показва се завъртян на 90°.\n")));
        stored = storedBook();
        // Three sheets, not four: the entry is updated in place. It sits at index 2 because it was
        // appended after В1 and В3; the list isn't ordered by id.
        QCOMPARE(stored.sheets.size(), 3);
        QCOMPARE(stored.sheets[2].scale, 200);
        QCOMPARE(stored.sheets[2].rotation, 90);
        // Turning counting back on removes the entry that marked the sheet as not counted, and
        // nothing else keeps one here.
        QVERIFY(stored.seen.isEmpty());
    }

    // In a refused row "begins" is the whole message and "ends" is unused. In an accepted one the
    // middle, with the computed quantities, is left unchecked.
    void writeRoute_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("ends");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("direct"); // past the schema, which refuses first
        // The fields common to the rows, again without braces. Rows that need another net or file
        // write their input out in full.
        const QString head = QStringLiteral(R"("name":"Клон 5","net":"bitova","file":"sit.pdf")");
        // Only the first point names a pipe and the others may leave it out. The ending says that
        // no sheet exists yet, as init() has emptied the book.
        QTest::newRow("three points")
            << QStringLiteral(R"({%1,"points":[{"name":"РШ1","station":0,"pipe":"PVC ф 200"},{"name":"РШ2","station":40},{"name":"РШ3","station":75}]})")
                   .arg(head)
            << QStringLiteral("Трасе „Клон 5“ (битова канализация) е записано: 3 точки, общо 75 m, "
                              "изкоп ")
            << QStringLiteral("Следва: посочи трасето върху ситуацията с place_vik_route (листът — "
                              "още няма — калибрирай ситуацията със set_vik_sheet).")
            << false << false;
        QTest::newRow("unknown net")
            << QStringLiteral(R"({"name":"Клон 5","net":"вода","file":"sit.pdf","points":[{"name":"А","station":0},{"name":"Б","station":1}]})")
            << QStringLiteral("Непозната мрежа „вода“.") << QString() << true << true;
        // The value for the leaving side is the second half of a pair, so invert_out without
        // invert is refused, with the point named.
        QTest::newRow("leaving without arriving")
            << QStringLiteral(R"({%1,"points":[{"name":"A","station":0,"pipe":"PVC 200"},{"name":"B","station":10,"invert_out":97.5}]})")
                   .arg(head)
            << QStringLiteral("B: стойност „…_out“ (тръгващата страна) се дава заедно със стойността "
                              "за пристигащата.")
            << QString() << true << false;
        // The source file must be attached to the order before a route can refer to it.
        QTest::newRow("no file")
            << QStringLiteral(R"({"name":"Клон 5","net":"bitova","file":"x.pdf","points":[{"name":"А","station":0},{"name":"Б","station":1}]})")
            << QStringLiteral("Няма прикачен файл „x.pdf“ (list_drawings показва чертежите; от "
                              "закачена папка — attach_from_folder).")
            << QString() << true << false;
        // Stations must grow along the route: B at 5 comes after A at 10. The sentence comes from
        // the check of the whole route, so it stands as a list item under a heading.
        QTest::newRow("station back")
            << QStringLiteral(R"({%1,"points":[{"name":"A","station":10,"pipe":"PVC 200"},{"name":"B","station":5}]})")
                   .arg(head)
            << QStringLiteral("Трасето не е записано:\n- Трасе „Клон 5“, B: разстоянието „общо“ 5,00 не "
                              "е след предишното 10,00.")
            << QString() << true << false;
    }

    // Runs one row through the schema or past it, and makes sure that a refused route leaves the
    // stored document at the same version.
    void writeRoute()
    {
        QFETCH(QString, input);
        QFETCH(QString, begins);
        QFETCH(QString, ends);
        QFETCH(bool, isError);
        QFETCH(bool, direct);
        const int before = f.store->version(f.order, QStringLiteral("vik"));
        // The fetched flag hides the method of the same name, so the call needs this->.
        const ToolResult r = direct ? this->direct(QStringLiteral("write_vik_route"), object(input))
                                    : f.run(QStringLiteral("write_vik_route"), object(input));
        QCOMPARE(r.isError, isError);
        // Leaves early, because the checks below on lines and detail hold for accepted routes
        // only.
        if (isError) {
            QCOMPARE(r.text, begins);
            QCOMPARE(f.store->version(f.order, QStringLiteral("vik")), before);
            return;
        }
        QVERIFY2(r.text.startsWith(begins), qPrintable(r.text));
        QVERIFY2(r.text.endsWith(ends), qPrintable(r.text));
        QCOMPARE(r.lines.size(), 2);
        // The points carry no levels or depths, so the excavation comes out as 0 m³ while the
        // length is still 75 m.
        QVERIFY(r.detail.startsWith(QStringLiteral("общо 75 m, изкоп 0 m³ · ")));
    }

    // Follows the input into the stored book: which values are tidied, which are inherited and
    // which are dropped. It calls the tool directly because the schema would stop some of these
    // inputs.
    void routeStored()
    {
        // One point: the route check's own sentence (the schema refuses it first).
        ToolResult r = direct(QStringLiteral("write_vik_route"),
                              object(R"({"name":"Клон 5","net":"bitova","file":"sit.pdf","points":[{"name":"А","station":0}]})"));
        QCOMPARE(r.text, QStringLiteral("Трасето не е записано:\n- Трасе „Клон 5“: нужни са поне 2 точки."));

        // The key invert_out counts as given even with a null value, so it is refused for want of
        // invert. A null "partial", further down, counts as not given.
        r = direct(QStringLiteral("write_vik_route"),
                   object(R"({"name":"Клон 2","net":"bitova","file":"sit.pdf","points":[{"name":"А","station":0,"pipe":"PVC 200"},{"name":"Б","station":1,"invert_out":null}]})"));
        QCOMPARE(r.text, QStringLiteral("Б: стойност „…_out“ (тръгващата страна) се дава заедно "
                                        "със стойността за пристигащата."));

        // Through the tool itself: a text where a number belongs reads as 0.
        r = direct(QStringLiteral("write_vik_route"), object(R"({"name":" Клон  1 ","net":"vodoprovod","file":"sit.pdf","stage":"2","label_length_m":-5,"points":[
            {"name":"1","station":0,"structure":"СК DN80","pipe":"Ø90 PE100 PN10","invert":98.5,"invert_out":98.4,"partial":null,"depths":[1.5,1.6]},
            {"name":"2","station":30,"stage":"етап 3","bottom":97,"partial":"30"},
            {"name":"3","station":60,"pipe":"Ø110","stage":"4","depths":[1.2],"slope":0.01,"shared":true}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const vik::Book book = storedBook();
        QCOMPARE(book.routes.size(), 1);
        const vik::Route &route = book.routes[0];
        // Outer spaces are cut and inner runs shrink to one, which lets later calls find the route
        // by name however it is spaced.
        QCOMPARE(route.name, QStringLiteral("Клон 1"));
        // A bare number becomes a full stage name, and a name in small letters, as on point 2,
        // gets its capital. Stages written either way end up equal.
        QCOMPARE(route.stage, QStringLiteral("Етап 2"));
        // A negative label length is stored as 0 and doesn't refuse the route.
        QCOMPARE(route.labelLength, 0.0);
        QCOMPARE(route.points[0].pipe, QStringLiteral("Ø90 PE100 PN10"));
        // Point 2 names no pipe and takes the one before it, so the stored stretch from 30 to 60
        // has its own pipe.
        QCOMPARE(route.points[1].pipe, QStringLiteral("Ø90 PE100 PN10"));
        // A point without a stage stays empty; the route's stage isn't copied into it. Point 2
        // keeps its own, which differs from the route's.
        QCOMPARE(route.points[0].stage, QString());
        QCOMPARE(route.points[1].stage, QStringLiteral("Етап 3"));
        // With both sides given, the leaving level is 98.4 and not the arriving 98.5.
        QCOMPARE(route.points[0].invert.out, 98.4);
        // With one value given, the leaving side takes it too: bottom 97 is stored as 97 on the
        // way out.
        QCOMPARE(route.points[1].bottom.out, 97.0);
        QVERIFY(!route.points[0].hasPartial);
        // The text "30" marks the value as present though it reads as 0, so hasPartial and partial
        // have to be looked at together.
        QVERIFY(route.points[1].hasPartial);
        QCOMPARE(route.points[1].partial, 0.0);
        QCOMPARE(route.points[0].depths, (QList<double> {1.5, 1.6}));
        QVERIFY(!route.points[0].byDepth);
        // The last point leads nowhere.
        const vik::Point &last = route.points[2];
        // The input gave this point a pipe, a stage and a depth. All three describe the stretch
        // that starts at a point, so they are dropped here, while the slope and the shared mark
        // stay.
        QCOMPARE(last.pipe, QString());
        QCOMPARE(last.stage, QString());
        QVERIFY(last.depths.isEmpty());
        QVERIFY(last.hasSlope);
        QVERIFY(last.shared);
    }

    // Rewriting a placed route must keep the placing that still fits and drop the rest with a
    // notice. The old route lies on В1 by a part bounded by stations and on В2 as a whole.
    void routeReplaced()
    {
        vik::Book book;
        book.sheets << calibrated(QStringLiteral("В1"), QStringLiteral("sit.pdf"), 1, QStringLiteral("С"))
                    << calibrated(QStringLiteral("В2"), QStringLiteral("five.pdf"), 1, QStringLiteral("Т"));
        vik::Route old;
        // Stored in small letters and written again with a capital and two spaces; both must lead
        // to the same route, or the book would hold two.
        old.name = QStringLiteral("клон 5");
        old.net = vik::Net::Domestic;
        old.file = QStringLiteral("sit.pdf");
        old.points << routePoint(QStringLiteral("А"), 0, QStringLiteral("PVC 200"))
                   << routePoint(QStringLiteral("Б"), 75, QString());
        // Bounded by stations: it runs from the start of the route to 75, and both ends have to be
        // points of the profile.
        vik::Part part;
        part.sheet = QStringLiteral("В1");
        part.toKm = 75;
        part.axis = QPolygonF {QPointF(0, 0), QPointF(750, 0)};
        // Marked as whole, so it has no end stations that a changed profile could make invalid.
        vik::Part whole;
        whole.sheet = QStringLiteral("В2");
        whole.whole = true;
        whole.axis = QPolygonF {QPointF(0, 10), QPointF(75, 10)};
        old.parts << part << whole;
        // А is placed on both sheets and Б only on В2, so the result shows whether places are
        // dropped sheet by sheet or point by point.
        old.points[0].setPlace(QStringLiteral("В1"), QPointF(0, 0));
        old.points[0].setPlace(QStringLiteral("В2"), QPointF(0, 10));
        old.points[1].setPlace(QStringLiteral("В2"), QPointF(75, 10));
        book.routes << old;
        setBook(book);

        // The new stations are 0, 40 and 74.98. The old part ended at 75, only 0.02 m away, yet
        // that is no longer a point of the profile and the part falls.
        const ToolResult r = f.run(QStringLiteral("write_vik_route"), object(R"({"name":"Клон  5","net":"bitova","file":"sit.pdf","points":[
            {"name":"А","station":0,"pipe":"PVC 200"},{"name":"В","station":40},{"name":"Б","station":74.98}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Трасе „Клон 5“ (битова канализация) е заменено: 3 точки")));
        QVERIFY2(r.text.contains(QStringLiteral(
                     "\n\nОтпаднаха частите върху В1 (км 0 – 75) — границите им вече не са точки на "
                     "профила; посочи ги пак с place_vik_route.")),
                 qPrintable(r.text));
        // The route still lies on В2, and the hint to place it, which ends the answer for a new
        // route, is left out.
        QVERIFY(!r.text.contains(QStringLiteral("Следва:")));
        // value(0) gives a default route if the list is empty, so the name comparison fails
        // without reading past the end.
        const vik::Route route = storedBook().routes.value(0);
        QCOMPARE(route.name, QStringLiteral("Клон 5"));
        QCOMPARE(route.parts.size(), 1);
        QVERIFY(route.parts[0].whole);
        // The place on В1 went together with the part there; the one on В2 remains.
        QCOMPARE(route.points[0].places.size(), 1);
        QCOMPARE(route.points[0].places[0].sheet, QStringLiteral("В2"));
        // В is new in the profile, so it has no place to inherit, and none is worked out from the
        // axis.
        QVERIFY(route.points[1].places.isEmpty());
        // Б keeps its place on В2 although its station moved from 75 to 74.98.
        QCOMPARE(route.points[2].places.size(), 1);
    }

    // Each row starts from two routes, so "left" shows whether a refused call removed anything.
    void deleteRoutes_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("left");
        // One of the names exists, but both routes remain: the call removes all the named routes
        // or none.
        QTest::newRow("one missing") << QStringLiteral(R"(["Клон 5","Клон 9"])") << true
                                     << QStringLiteral("Няма трасе „Клон 9“.") << QString() << 2;
        // Case and spacing don't matter in the search. The answer repeats the name as asked, with
        // the spaces tidied, and not as stored, so it reads "клон 5".
        QTest::newRow("by key") << QStringLiteral(R"(["  клон   5 "])") << false
                                << QStringLiteral("Махнати: клон 5. Остават 1 трасета.")
                                << QStringLiteral("1 махнати") << 1;
        // A name can be used up only once per call. The second mention finds nothing, and the
        // route matched by the first stays in the book.
        QTest::newRow("twice") << QStringLiteral(R"(["Клон 5","Клон 5"])") << true
                               << QStringLiteral("Няма трасе „Клон 5“.") << QString() << 2;
        QTest::newRow("all") << QStringLiteral(R"(["Клон 5","КЛОН 7"])") << false
                             << QStringLiteral("Махнати: Клон 5, КЛОН 7. Остават 0 трасета.")
                             << QStringLiteral("2 махнати") << 0;
        // An empty list is refused, not taken as a request that happens to remove nothing.
        QTest::newRow("none") << QStringLiteral("[]") << true
                              << QStringLiteral("names — имената на трасетата.") << QString() << 2;
    }

    // Builds the two routes straight into the book, without write_vik_route, so a change in that
    // tool can't upset these rows.
    void deleteRoutes()
    {
        QFETCH(QString, names);
        QFETCH(bool, isError);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(int, left);
        vik::Book book;
        for (const char *name : {"Клон 5", "Клон 7"}) {
            vik::Route route;
            route.name = QString::fromUtf8(name);
            route.file = QStringLiteral("sit.pdf");
            route.points << routePoint(QStringLiteral("А"), 0, QStringLiteral("PVC 200"))
                         << routePoint(QStringLiteral("Б"), 10, QString());
            book.routes << route;
        }
        setBook(book);
        // The row holds a bare JSON array, which object() can't return, hence jsonValue.
        const ToolResult r = f.run(QStringLiteral("delete_vik_routes"),
                                   QJsonObject {{QStringLiteral("names"), jsonValue(names)}});
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
        if (!isError)
            QCOMPARE(r.detail, detail);
        // Counted in the stored book, so the number in the answer is not the only proof.
        QCOMPARE(storedBook().routes.size(), left);
    }

    // Goes through three states of one order: no quantities, a finished book and an unfinished
    // one. The expected values come from vik::compute and vik::reportText, so this proves that the
    // tool agrees with them, not that the quantities themselves are right.
    void checkVik()
    {
        // A new order, since init() has already written a book into the shared one and the first
        // answer depends on there being none.
        const QString order = f.store->create(QStringLiteral("Готово"));
        ToolResult r = f.runIn(order, QStringLiteral("check_vik"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма количества за външните ВиК мрежи — започни с "
                                        "описа на страниците (set_vik_pages), обхвата "
                                        "(set_vik_scope) и траншеите (set_vik_trenches)."));

        // The finished book: every check passes, both saves are offered.
        const QString source =
            f.root.writeFile(QStringLiteral("finished/vik.pdf"), vikfix::sheetPdf(QSizeF(595, 842), 3));
        const QString input = f.store->addInput(order, source);
        QVERIFY(!input.isEmpty());
        // The PDF's text is extracted in the background. QTRY_VERIFY evaluates the lambda again at
        // each poll until the status leaves "extracting", so the checks below don't race with it.
        QTRY_VERIFY([&] {
            QString status;
            f.store->inputText(order, input, &status);
            return status != QLatin1String("extracting");
        }());
        QVERIFY(f.store->writeUnblocked(order, QStringLiteral("vik"),
                                        readFile(QStringLiteral(ZMO_VIK_TEST_DIR "/finished-book.md")),
                                        QStringLiteral("тест"), QStringLiteral("тест"), -1));
        const vik::Book book = vik::open(f.store.get(), order);
        const vik::Result result = vik::compute(book);
        // Without rows the comparisons further down would have little to compare, and
        // result.rows[0] would be out of range.
        QVERIFY(!result.rows.isEmpty());
        // Joined into the message, so a failure prints the very sentences that stand in the way.
        QVERIFY2((result.errors + result.unfinished).isEmpty(),
                 qPrintable((result.errors + result.unfinished).join(u'\n')));
        r = f.runIn(order, QStringLiteral("check_vik"), {});
        QVERIFY(!r.isError);
        QCOMPARE(r.text, vik::reportText(book, result));
        // A list comparison, so the order of the actions counts as well as their names.
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(),
                 (QStringList {QStringLiteral("open-vik"), QStringLiteral("save-vik-xlsx"),
                               QStringLiteral("save-vik-zmq")}));
        QCOMPARE(r.lines.size(), result.rows.size());
        // Checks the format on the first row: number, name, quantity to two decimals, unit.
        // value(0) copes with an empty list of lines.
        QCOMPARE(r.lines.value(0), QStringLiteral("%1 %2 — %3 %4").arg(
                                       result.rows[0].number, result.rows[0].name,
                                       vik::num(result.rows[0].quantity, 2), result.rows[0].unit));
        // The zero errors can be written out because the check above has proved there are none;
        // the other two counts come from the result.
        QCOMPARE(r.detail, QStringLiteral("%1 реда в сметката · 0 грешки · %2 предупреждения")
                               .arg(result.rows.size())
                               .arg(result.warnings.size()));
        // A second run over the same book gives the same text, so the first one left nothing
        // behind that changes the report.
        QCOMPARE(f.runIn(order, QStringLiteral("check_vik"), {}).text, r.text);

        // Unfinished work: only the document is offered, and nothing is written.
        vik::Book unfinished = book;
        // Taking the kind away from one page is enough to make a finished book unfinished.
        unfinished.pages[2].kind = vik::PageKind::None;
        QVERIFY(f.store->writeUnblocked(order, QStringLiteral("vik"), vik::render(unfinished),
                                        QStringLiteral("тест"), QStringLiteral("тест"), -1));
        // Read after the test's own write, so that only a write by check_vik could make the
        // comparison at the end fail.
        const int version = f.store->version(order, QStringLiteral("vik"));
        r = f.runIn(order, QStringLiteral("check_vik"), {});
        // Computed from the stored book and not from the copy in memory, so both sides start from
        // the same text.
        const vik::Result partial = vik::compute(vik::open(f.store.get(), order));
        QVERIFY(!partial.unfinished.isEmpty());
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(),
                 QStringList {QStringLiteral("open-vik")});
        // The count of unfinished items is added at the end of the detail; the finished book above
        // had no such ending.
        QVERIFY2(r.detail.endsWith(QStringLiteral(" · %1 незавършени").arg(partial.unfinished.size())),
                 qPrintable(r.detail));
        QCOMPARE(f.store->version(order, QStringLiteral("vik")), version);
    }

    // Lengths are points × 25.4/72 mm × scale. At 1:200, 36 pt give 2.54 m and 48 pt give 3.39 m,
    // 5.93 m in all.
    void measure_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        const QString first = QStringLiteral("sit.pdf, 1:200 — отсечки 2,54 + 3,39 m; общо 5,93 m.");
        // The scale is a plain number here, 200 for 1:200, unlike the text that set_vik_sheet
        // takes.
        const QString walk = QStringLiteral(R"("file":"sit.pdf","scale":200,"points":[[0,0],[36,0],[36,48]])");
        QTest::newRow("unchecked")
            << QStringLiteral("{%1}").arg(walk) << false
            << first + QStringLiteral(" Мащабът не е проверен — подай check с участък с надписана дължина.")
            << QStringLiteral("5,93 m");
        // 100 pt at 1:200 are 7.056 m against a stated 7 m: +0.79 %, shown as +0,8 % and well
        // within the limit.
        QTest::newRow("checked")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[100,0]],"meters":7}})").arg(walk) << false
            << first + QStringLiteral("\nПроверка на мащаба: мерено 7,06 m при надпис 7 m (+0,8 %) — "
                                      "мащабът е верен.")
            << QStringLiteral("5,93 m");
        // 7.0556 / 6.9145 is 2.04 % over and rounds to 2 %, so it passes, by the same rule as in
        // set_vik_sheet.
        QTest::newRow("check 2.04 %")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[100,0]],"meters":6.9145}})").arg(walk)
            << false
            << first + QStringLiteral("\nПроверка на мащаба: мерено 7,06 m при надпис 6,91 m (+2 %) — "
                                      "мащабът е верен.")
            << QStringLiteral("5,93 m");
        // 2.06 % rounds to 2.1 % and fails the check. It is still no error: the length is
        // returned, with the advice not to record it.
        QTest::newRow("check 2.06 %")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[100,0]],"meters":6.9131}})").arg(walk)
            << false
            << first + QStringLiteral("\nПроверка на мащаба: мерено 7,06 m при надпис 6,91 m (+2,1 %) — "
                                      "НАД 2 %: мащабът не е верен за този лист или точките не са "
                                      "краищата на участъка; не записвай мереното.")
            << QStringLiteral("5,93 m");
        // 72 pt at 1:500 are 12.7 m. The check reads 34.57 m for 35 m, which shows the sign of a
        // negative deviation. The page is named in the answer here, but not for the calls that
        // give none.
        QTest::newRow("page 3")
            << QStringLiteral(R"({"file":"five.pdf","page":3,"scale":500,"points":[[0,0],[72,0],[72,72]],"check":{"points":[[0,0],[0,196]],"meters":35}})")
            << false
            << QStringLiteral("five.pdf, стр. 3, 1:500 — отсечки 12,7 + 12,7 m; общо 25,4 m.\n"
                              "Проверка на мащаба: мерено 34,57 m при надпис 35 m (-1,2 %) — мащабът е "
                              "верен.")
            << QStringLiteral("25,4 m");
        // A stated length of 0 can't serve as a base for a percentage, so the check is refused
        // before any deviation is worked out.
        QTest::newRow("bad check")
            << QStringLiteral(R"({%1,"check":{"points":[[0,0],[100,0]],"meters":0}})").arg(walk) << true
            << QStringLiteral("check: точките на участък с надписана дължина и meters.") << QString();
        QTest::newRow("no file") << QStringLiteral(R"({"file":"","scale":200,"points":[[0,0],[1,0]]})")
                                 << true
                                 << QStringLiteral("file — името на листа (прикачения PDF), от който е "
                                                   "преписано.")
                                 << QString();
    }

    // The detail repeats the total alone, and it is compared only for accepted input.
    void measure()
    {
        QFETCH(QString, input);
        QFETCH(bool, isError);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        const ToolResult r = f.run(QStringLiteral("measure_route"), object(input));
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
        if (!isError)
            QCOMPARE(r.detail, detail);
    }

    // 1e308 still fits a double, whose limit is about 1.8e308, but its square doesn't. Such
    // numbers have to be stopped before a distance is computed from them.
    void measureAbsurdNumbers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field");
        QTest::newRow("huge x") << R"({"file":"sit.pdf","scale":100,"points":[[0,0],[1e308,0]]})" << "points";
        QTest::newRow("huge negative y") << R"({"file":"sit.pdf","scale":100,"points":[[0,-1e308],[1,0]]})" << "points";
        // The measured points are fine, so the refusal must name the field inside check and not
        // the outer points.
        QTest::newRow("check point") << R"({"file":"sit.pdf","scale":100,"points":[[0,0],[1,0]],"check":{"points":[[0,0],[1e308,1]],"meters":3}})"
                                     << "check.points";
        QTest::newRow("check meters") << R"({"file":"sit.pdf","scale":100,"points":[[0,0],[1,0]],"check":{"points":[[0,0],[1,1]],"meters":1e308}})"
                                      << "check.meters";
    }

    void measureAbsurdNumbers()
    {
        // Infinite or absurd numbers are refused by name and never shown.
        QFETCH(QString, input);
        QFETCH(QString, field);
        // Called past the schema, so the refusal has to come from the tool's own bounds.
        const ToolResult r = direct(QStringLiteral("measure_route"), object(input));
        QVERIFY(r.isError);
        QVERIFY2(r.text.contains(field), qPrintable(r.text));
        QVERIFY2(!r.text.contains(QStringLiteral("inf")), qPrintable(r.text));
    }

    void measureOwnRefusals()
    {
        // What the schema refuses first, as the tool itself words it.
        QCOMPARE(direct(QStringLiteral("measure_route"),
                        object(R"({"file":"sit.pdf","scale":0,"points":[[0,0],[1,0]]})"))
                     .text,
                 QStringLiteral("scale — мащабът на листа (500 при 1:500)."));
        // The third point has three coordinates. One malformed point spoils the whole list, even
        // with two good ones before it, and gives the sentence for too few points.
        QCOMPARE(direct(QStringLiteral("measure_route"),
                        object(R"({"file":"sit.pdf","scale":100,"points":[[0,0],[1,0],[1,2,3]]})"))
                     .text,
                 QStringLiteral("Нужни са поне 2 точки [[x, y], …] в pt."));
        // One end of the stretch is missing; the answer is the same as for a stated length of 0.
        QCOMPARE(direct(QStringLiteral("measure_route"),
                        object(R"({"file":"sit.pdf","scale":100,"points":[[0,0],[1,0]],"check":{"points":[[0,0]],"meters":3}})"))
                     .text,
                 QStringLiteral("check: точките на участък с надписана дължина и meters."));
    }
};

// The .moc include below belongs to this: a Q_OBJECT class declared in a .cpp needs it for the
// meta-object through which Qt Test finds the slots.
ZMO_TEST(TestVikPlanTools)

#include "tst_vikplantools.moc"
