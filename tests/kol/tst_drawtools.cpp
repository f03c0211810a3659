// drawing_text, drawing_lines, measure_drawing and calibrate_sheet, run
// through the executor over a real order store with generated drawings.
#include "domains/kol/documents.h"
#include "domains/kol/drawingcache.h"
#include "kol/drawingfixture.h"
#include "kol/takeofffixture.h"
#include "ordertools/fixture.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Refusal text shared by the four tools when the chat has no order behind it; noOrder compares it
// whole.
const QString kNoOrder = QStringLiteral("Чатът не е към поръчка.");
// Starts with a line break because the tools append it to the result as a second line. It is
// expected whenever a calibration went through without a usable check dimension.
const QString kCheckRequest = QStringLiteral(
    "\nПРОВЕРИ калибрацията по дълга кота (calibrate_sheet с check или measure_drawing).");
// Follows the result when the check dimension differs by more than 1 % in either direction; the
// calibration is still stored and reported as a success.
const QString kCheckWarning = QStringLiteral(
    "\nВНИМАНИЕ: котата се разминава с над 1 % — мащабът е грешен или котата е в други единици. "
    "Калибрирай по котата (points + meters).");

// Context for calls that bypass the executor. The store pointer is borrowed from the fixture, so
// the context must not outlive it.
ToolContext takeoffContext(const OrderToolsFixture &f)
{
    ToolContext c;
    c.chatId = QStringLiteral("c1");
    c.orderId = f.order;
    c.store = f.store.get();
    c.by = QStringLiteral("агент");
    return c;
}

// A tool run without the executor's schema check.
ToolResult runDirect(const OrderToolsFixture &f, const char *tool, const char *json)
{
    // Used for input that the schema check could refuse first, so that the tool's own handling of
    // it is what gets tested. The name must be a registered one, since the result of find is
    // dereferenced at once.
    return f.registry.find(QString::fromLatin1(tool))->run(jsonObject(json), takeoffContext(f));
}

// The inputs below refer to the drawing by this file name, so it has to match their "file" value.
void attachTakeoffPlan(OrderToolsFixture &f)
{
    f.attach("plan.pdf", kolfix::takeoffPlan());
}

// Л1: plan.pdf page 1 at 1:50.
void calibrateAt50(OrderToolsFixture &f)
{
    const ToolResult r =
        f.run("calibrate_sheet", jsonObject(R"({"file":"plan.pdf","drawing":"План","scale":"1:50"})"));
    // A failed QVERIFY2 returns from this helper alone: the test is marked as failed, but the
    // calling function carries on with an uncalibrated page.
    QVERIFY2(!r.isError, qPrintable(r.text));
}

// Drops the heading line. A result that ends right after its heading, such as "…: 0 линии\n",
// gives a list with one empty string and not an empty list.
QStringList bodyLines(const ToolResult &r)
{
    return r.text.split('\n').mid(1);
}

} // namespace

// Each test function, and each data row, builds its own OrderToolsFixture, so calibrations and
// book contents do not carry over between cases. The drawing cache is a process-wide singleton and
// does carry over, which is why its reads are compared as a difference. Most tests take the input
// JSON and the exact expected text from a _data function, so wording, decimal commas and rounding
// of the tool answers are all part of what is fixed here.
class TestTakeoffTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registryAndTitles()
    {
        OrderToolsFixture f;
        const QList<Tool *> tools = f.registry.available();
        QStringList names;
        for (Tool *t : tools)
            names << t->name();
        const qsizetype view = names.indexOf("view_drawing");
        // indexOf gives -1 for an absent tool, and the position checks below would then compare
        // against a meaningless start.
        QVERIFY(view >= 0);
        QCOMPARE(names.mid(view + 1, 2), QStringList({"drawing_text", "drawing_lines"}));
        // This also proves that measure_drawing is registered: view is at least 0, so an absent
        // tool's -1 cannot be greater than view + 2. The next check relies on that.
        QVERIFY(names.indexOf("measure_drawing") > view + 2);
        QCOMPARE(names.indexOf("calibrate_sheet"), names.indexOf("measure_drawing") + 1);

        Tool *text = f.registry.find("drawing_text");
        // The title repeats the query as typed, spaces included, although the search itself trims
        // it.
        QCOMPARE(text->title({{"query", " К1 "}}), QString("Търси „ К1 “"));
        // An empty query counts as no query, so the title speaks of the whole text.
        QCOMPARE(text->title({{"query", ""}}), QString("Текстът на чертежа"));
        QCOMPARE(f.registry.find("drawing_lines")->title({{"x", 1}}), QString("Линиите в участък"));
        QCOMPARE(f.registry.find("measure_drawing")->title({}), QString("Мерене"));
        Tool *calibrate = f.registry.find("calibrate_sheet");
        QCOMPARE(calibrate->title({{"file", "plan.pdf"}, {"drawing", "План"}}), QString("Калибрира „План“"));
        // A drawing name that is not a string is passed over and the file name takes its place;
        // with neither present the quotes stay empty.
        QCOMPARE(calibrate->title({{"file", "plan.pdf"}, {"drawing", 5}}), QString("Калибрира „plan.pdf“"));
        QCOMPARE(calibrate->title({}), QString("Калибрира „“"));
        QCOMPARE(calibrate->icon(), QString("square_foot"));
        const ToolContext context = takeoffContext(f);
        // The part selects which document of the order the tool declares it will write: no part
        // means kol, and the three named parts map to kold, kolm and kola. These must agree with
        // the books that calibrate_sheet really fills.
        QCOMPARE(calibrate->writesDocument({}, context), f.order + "/kol");
        QCOMPARE(calibrate->writesDocument({{"part", "darvo"}}, context), f.order + "/kold");
        QCOMPARE(calibrate->writesDocument({{"part", "metal"}}, context), f.order + "/kolm");
        QCOMPARE(calibrate->writesDocument({{"part", "arhitektura"}}, context), f.order + "/kola");
        // Measuring changes no document, so it declares none.
        QVERIFY(f.registry.find("measure_drawing")->writesDocument({}, context).isEmpty());
    }

    void noOrder()
    {
        OrderToolsFixture f;
        // The inputs are complete for their tools, so the failure comes from the missing order and
        // not from an absent argument. No drawing is attached either, which shows that the order
        // is looked up before the file.
        const QList<std::pair<const char *, const char *>> calls{
            {"drawing_text", "{}"},
            {"drawing_lines", R"({"x":0,"y":0,"width":1,"height":1})"},
            {"measure_drawing", R"({"points":[[0,0],[1,1]]})"},
            {"calibrate_sheet", R"({"file":"plan.pdf","drawing":"П","scale":"1:50"})"}};
        for (const auto &[tool, input] : calls) {
            const ToolResult r = f.runIn("missing", tool, jsonObject(input));
            QVERIFY(r.isError);
            QCOMPARE(r.text, kNoOrder);
        }
    }

    // A stored copy's path in the order record that climbs out of the
    // order's folder is refused, not opened.
    void recordPathStaysInTheOrder()
    {
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        // The record is edited on disk, behind the store's back, because the aim is a path that
        // attaching a file would not produce.
        const QString path = f.store->orderDir(f.order) + QLatin1Char('/') + OrderStore::RecordFile;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray inputs = record.value("inputs").toArray();
        // Qt's JSON types have value semantics: the object and the array taken out here are
        // copies, so the change must be put back into the array and the array back into the
        // record.
        QJsonObject in = inputs.at(0).toObject();
        // The target has to be an existing, readable drawing. With a missing file the call would
        // fail anyway and prove nothing about the path.
        in.insert("file", "../../src/plan.pdf"); // the source file the fixture attached
        inputs[0] = in;
        record.insert("inputs", inputs);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(record).toJson());
        file.close();
        // Makes the store take the edited record from disk before the tool runs.
        f.store->reload();
        const ToolResult r = f.run("drawing_text", jsonObject(R"({"file":"plan.pdf"})"));
        QVERIFY(r.isError);
        // The word count appears in a successful answer, so its absence shows that no text of the
        // outside file was read.
        QVERIFY2(!r.text.contains(QStringLiteral("думи")), qPrintable(r.text));
    }

    void textQueries_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("words");
        // Patterns ignore case and match anywhere in a word: К\d finds К1, the lower-case к12 and
        // the middle of ПК3. The doubled backslash is JSON escaping and reaches the tool as one.
        QTest::newRow("pattern") << QByteArray(R"({"file":"plan.pdf","query":"re:К\\d"})")
                                 << QStringList({"К1", "к12", "ПК3"});
        // The re: prefix itself is case-sensitive. RE:К\d is searched as literal text, which the
        // plan does not contain.
        QTest::newRow("upper prefix is text") << QByteArray(R"({"file":"plan.pdf","query":"RE:К\\d"})")
                                              << QStringList();
        // Without a pattern after it, re: is plain text too. Taken as an empty pattern it would
        // match every word on the page.
        QTest::newRow("prefix alone is text") << QByteArray(R"({"file":"plan.pdf","query":"re:"})")
                                              << QStringList();
        // The spaces around the query are removed and case is ignored. к1 is inside К1 and к12,
        // but not inside ПК3.
        QTest::newRow("trimmed substring") << QByteArray(R"({"file":"plan.pdf","query":"  к1 "})")
                                           << QStringList({"К1", "к12"});
        // The anchors apply to a single word and not to the whole page text, so К1 and к12 match
        // and ПК3 drops out.
        QTest::newRow("anchored pattern") << QByteArray(R"({"file":"plan.pdf","query":"re:^к\\d+$"})")
                                          << QStringList({"К1", "к12"});
        QTest::newRow("every word") << QByteArray(R"({"file":"plan.pdf"})")
                                    << QStringList({"План", "К1", "к12", "ПК3", "1:50"});
        // A region needs all four numbers. With x and width absent it is ignored and every word
        // comes back, whereas drawing_lines answers the same gap with an error.
        QTest::newRow("region by y only") << QByteArray(R"({"file":"plan.pdf","y":290,"height":5})")
                                          << QStringList({"План", "К1", "к12", "ПК3", "1:50"});
        // The box spans x 140 to 240 and y 280 to 310. ПК3, at x 250, lies just outside it.
        QTest::newRow("region") << QByteArray(R"({"file":"plan.pdf","x":140,"y":280,"width":100,"height":30})")
                                << QStringList({"К1", "к12"});
    }
    void textQueries()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, words);
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        const ToolResult r = f.run("drawing_text", jsonObject(input.constData()));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text.section('\n', 0, 0), QString("„plan.pdf“, стр. 1: %1 думи").arg(words.size()));
        QStringList found;
        for (const QString &line : bodyLines(r)) {
            // A search with no hits leaves one empty body line, which must not count as a word.
            // For the others the text before the closing quote is taken and the opening quote cut
            // off, so „К1“ x … gives К1.
            if (!line.isEmpty())
                found << line.section("“", 0, 0).mid(1);
        }
        QCOMPARE(found, words);
        QCOMPARE(r.detail, QString("%1 думи").arg(words.size()));
        // The note about a missing text layer is for pages without any words. A query that finds
        // nothing on a page with text, as in two of the rows, must not bring it up.
        QVERIFY(!r.text.contains("текстов слой"));
    }

    // A word's line: its box with one decimal, no angle part when horizontal.
    void textLine()
    {
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        const ToolResult r = f.run("drawing_text", jsonObject(R"({"file":"plan.pdf","query":"ПК3"})"));
        // Coordinates use a decimal comma and drop a zero fraction, hence 250 beside 332,4.
        QCOMPARE(bodyLines(r), QStringList({"„ПК3“ x 250 y 332,4 (14,4 × 9,4)"}));
    }

    // Turned words carry their angle in whole degrees; 0.4° is written as 0°.
    void textAngles_data()
    {
        QTest::addColumn<QByteArray>("matrix");
        QTest::addColumn<QString>("angle");
        QTest::newRow("vertical") << QByteArray("0 1 -1 0 100 100") << " ∠90°";
        // The sine 0.00698126 belongs to 0.4°. The angle part depends on the real direction and
        // not on the rounded number, so a slightly turned word shows ∠0° while a level one shows
        // nothing.
        QTest::newRow("slightly turned") << QByteArray("0.99997563 0.00698126 -0.00698126 0.99997563 100 100")
                                         << " ∠0°";
        QTest::newRow("horizontal") << QByteArray("1 0 0 1 100 100") << "";
    }
    void textAngles()
    {
        QFETCH(QByteArray, matrix);
        QFETCH(QString, angle);
        OrderToolsFixture f;
        f.attach("kota.pdf", pdffix::textPage(matrix, "600", 0));
        const ToolResult r = f.run("drawing_text", jsonObject(R"({"file":"kota.pdf"})"));
        QCOMPARE(bodyLines(r).size(), 1);
        // The closing bracket belongs to the box size. Including it makes the horizontal row
        // meaningful: with an empty angle, nothing may follow the box.
        QVERIFY2(bodyLines(r).at(0).endsWith(")" + angle), qPrintable(bodyLines(r).at(0)));
    }

    void textErrorsLimitsAndScans()
    {
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        ToolResult r = f.run("drawing_text", jsonObject("{\"file\":\"plan.pdf\",\"query\":\"re:(\"}"));
        QVERIFY(r.isError);
        // The reason after the colon is the regular expression engine's own message. Only the
        // start is compared, leaving open what the tool adds after it.
        QVERIFY2(r.text.startsWith("Регулярният израз е невалиден: missing closing parenthesis"),
                 qPrintable(r.text));

        f.attach("words.pdf", kolfix::wordGrid(200));
        r = f.run("drawing_text", jsonObject(R"({"file":"words.pdf","query":"w"})"));
        // The heading gives the full number of matches even when the list is cut to the default
        // 150, so the reader knows that more exist.
        QCOMPARE(r.text.section('\n', 0, 0), QString("„words.pdf“, стр. 1: 200 думи (показани 150)"));
        QCOMPARE(bodyLines(r).size(), 150);
        QVERIFY(bodyLines(r).at(0).startsWith("„w1“ x 40 y "));
        // A larger max_results lifts the default limit, and the "показани" part disappears because
        // nothing is left out.
        r = f.run("drawing_text", jsonObject(R"({"file":"words.pdf","query":"w","max_results":1000})"));
        QCOMPARE(bodyLines(r).size(), 200);
        QCOMPARE(r.detail, QString("200 думи"));

        f.attach("scan.pdf", kolfix::scanSheet());
        r = f.run("drawing_text", jsonObject(R"({"file":"scan.pdf"})"));
        QVERIFY(!r.isError);
        // A page without text is a normal answer and not an error: the count is 0, and the note
        // sends the reader to view_drawing.
        QCOMPARE(r.text, QString("„scan.pdf“, стр. 1: 0 думи\n\nСтраницата няма текстов слой — "
                                 "чети от картинката (view_drawing)."));
        QCOMPARE(r.detail, QString("0 думи"));
    }

    void linesOfRegion_data()
    {
        QTest::addColumn<QByteArray>("filters");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("first");
        // At 1:50 one point is 1/72 inch × 50 = 1.7639 cm, so 283,46 pt gives 500 cm. The other
        // lengths follow from the same factor, for example 250 pt → 441 cm.
        const QString wall = "100 200 → 383,46 200 · L 283,46 pt (500 cm) · w 0,7";
        const QString axis = "241,73 180 → 241,73 430 · L 250 pt (441 cm) · w 0,25 · прекъсната";
        const QString left = "100 412,6 → 100 200 · L 212,6 pt (375 cm) · w 0,7";
        // Lines come longest first: the 283,46 pt wall before the 250 pt axis, though the axis is
        // thinner and dashed.
        QTest::newRow("all") << QByteArray() << "10 линии" << QStringList({wall, axis});
        // The limit is inclusive: the line of width 0,5 stays, while the 0,25 axis goes. Filtering
        // comes before counting, so the heading says 4 and not 10.
        QTest::newRow("min width 0.5")
            << QByteArray(R"(,"min_width":0.5)") << "4 линии"
            << QStringList({wall, "383,46 200 → 383,46 412,6 · L 212,6 pt (375 cm) · w 0,7", left,
                            "300 200 → 300 260 · L 60 pt (105,8 cm) · w 0,5"});
        QTest::newRow("min length") << QByteArray(R"(,"min_length":100)") << "4 линии"
                                    << QStringList({wall, axis});
        // Unlike the filters, max_results shortens the list but leaves the count at 10; the
        // heading says how many of the longest are shown.
        QTest::newRow("limit") << QByteArray(R"(,"max_results":1)")
                               << "10 линии (показани най-дългите 1)" << QStringList({wall});
    }
    void linesOfRegion()
    {
        QFETCH(QByteArray, filters);
        QFETCH(QString, count);
        QFETCH(QStringList, first);
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        calibrateAt50(f);
        // Each filter starts with its own comma, so it can be inserted before the closing brace
        // and an empty one still leaves valid JSON. The joined byte array is a temporary that
        // lives until the end of this statement, long enough for constData.
        const ToolResult r = f.run("drawing_lines", jsonObject(
            (R"({"sheet":"Л1","x":90,"y":190,"width":300,"height":20)" + filters + "}").constData()));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text.section('\n', 0, 0),
                 "Л1 · „plan.pdf“, стр. 1, участък x 90…390, y 190…210: " + count);
        QCOMPARE(bodyLines(r).mid(0, first.size()), first);
        // The first two words of the count are its number and noun, so the short detail shows the
        // total even in the limited row.
        QCOMPARE(r.detail, count.section(' ', 0, 1));
    }

    // Lines on the region's edge count and are listed whole; the page has no
    // cm part uncalibrated; a second call is served from the cache.
    void linesEdgesAndCache()
    {
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        // A negative height reaches the other way from y: 200 and -5 become the range 195…200. The
        // wall ends at x 383,46, so nothing touches x 400…440.
        const char *edge = R"({"file":"plan.pdf","x":400,"y":200,"width":40,"height":-5})";
        kol::DrawingCache &cache = kol::DrawingCache::instance();
        // The cache is shared by the whole process and other tests have used it already, so only
        // the growth from this point says anything.
        const qint64 reads = cache.pageReads();
        ToolResult r = f.run("drawing_lines", jsonObject(edge));
        QCOMPARE(r.text, QString("„plan.pdf“, стр. 1, участък x 400…440, y 195…200: 0 линии\n"));
        QCOMPARE(cache.pageReads(), reads + 1);
        r = f.run("drawing_lines", jsonObject(R"({"file":"plan.pdf","x":380,"y":200,"width":10,"height":-5})"));
        // The horizontal wall runs along the region's edge at y 200 and the vertical one merely
        // starts there; both are found and keep their full length outside the region.
        QCOMPARE(bodyLines(r), QStringList({"100 200 → 383,46 200 · L 283,46 pt · w 0,7",
                                            "383,46 200 → 383,46 412,6 · L 212,6 pt · w 0,7"}));
        QCOMPARE(cache.pageReads(), reads + 1);

        // Called past the schema check, so the tool itself has to notice that x and width are
        // absent.
        r = runDirect(f, "drawing_lines", R"({"file":"plan.pdf","y":10,"height":10})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QString("Посочи участъка: x, y, width, height (pt)."));
        // x 900 lies beyond the page width of 842, so the answer names the page size instead of
        // reporting 0 lines.
        r = f.run("drawing_lines", jsonObject(R"({"file":"plan.pdf","x":900,"y":0,"width":5,"height":5})"));
        QCOMPARE(r.text, QString("Участъкът е извън страницата (842 × 595 pt)."));
    }

    void measure_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        const QString sheet = "Л1 · „plan.pdf“, стр. 1: ";
        QTest::newRow("calibrated") << QByteArray(R"({"sheet":"Л1","points":[[0,0],[100,0]]})")
                                    << sheet + "отсечки 1,764 m; общо 1,764 m (100 pt)" << "1,764 m";
        // Four sides of 100 pt at 0,01763889 m/pt are 1,764 m each. The total comes from unrounded
        // values: 400 pt is 7,0556 m, shown as 7,056, and the area is 1,76389² = 3,1113 m².
        const QString square = sheet + "отсечки 1,764 m, 1,764 m, 1,764 m, 1,764 m; общо 7,056 m "
                                       "(400 pt); площ 3,1113 m²";
        QTest::newRow("closed square")
            << QByteArray(R"({"sheet":"Л1","points":[[0,0],[100,0],[100,100],[0,100]],"closed":true})")
            << square << "7,056 m";
        // Repeating the first point at the end must give the same answer as leaving it out, not a
        // fifth side of zero length.
        QTest::newRow("closing point repeated")
            << QByteArray(R"({"sheet":"Л1","points":[[0,0],[100,0],[100,100],[0,100],[0,0]],"closed":true})")
            << square << "7,056 m";
        // A final point equal to the first is dropped even when closed is not set, so this path
        // has three segments and 300 pt, with no area.
        QTest::newRow("open, closing point dropped")
            << QByteArray(R"({"sheet":"Л1","points":[[0,0],[100,0],[100,100],[0,100],[0,0]]})")
            << sheet + "отсечки 1,764 m, 1,764 m, 1,764 m; общо 5,292 m (300 pt)" << "5,292 m";
        // Two points enclose nothing: closing them adds neither a way back, which would double the
        // length, nor an area.
        QTest::newRow("closed two points")
            << QByteArray(R"({"sheet":"Л1","points":[[0,0],[0,100]],"closed":true})")
            << sheet + "отсечки 1,764 m; общо 1,764 m (100 pt)" << "1,764 m";
        // Calibration belongs to a page, so plan.pdf's scale does not apply here and the answer
        // stays in points. The closing side is √(100² + 33,34²) = 105,41 and the area 100 × 33,34
        // / 2 = 1667. The detail rounds the total to one decimal, the text to two.
        QTest::newRow("uncalibrated page")
            << QByteArray(R"({"file":"other.pdf","points":[[0,0],[100,0],[100,33.34]],"closed":true})")
            << "„other.pdf“, стр. 1: отсечки 100 pt, 33,34 pt, 105,41 pt; общо 238,75 pt; площ "
               "1667 pt² — листът не е калибриран"
            << "238,8 pt";
    }
    void measure()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        f.attach("other.pdf", kolfix::scanSheet());
        calibrateAt50(f);
        const ToolResult r = f.run("measure_drawing", jsonObject(input.constData()));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, text);
        QCOMPARE(r.detail, detail);
    }

    void measureErrors()
    {
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        const QString message = "Нужни са поне 2 точки [[x, y], …].";
        // Three ways to have too few points: two equal ones count as one, a point with three
        // numbers is not accepted, and a single point has no length.
        for (const char *input : {R"({"file":"plan.pdf","points":[[5,5],[5,5]]})",
                                  R"({"file":"plan.pdf","points":[[5,5],[6,6,7]]})",
                                  R"({"file":"plan.pdf","points":[[5,5]]})"}) {
            const ToolResult r = f.run("measure_drawing", jsonObject(input));
            QVERIFY(r.isError);
            QCOMPARE(r.text, message);
        }
        ToolResult r = f.run("measure_drawing", jsonObject(R"({"sheet":"Л4","points":[[0,0],[1,0]]})"));
        QVERIFY(r.text.startsWith("Няма лист „Л4“."));
    }

    void calibrate_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        const QString head = "Лист Л1 — „План“ (plan.pdf, стр. 1): ";
        // The drawing name is trimmed, and the scale may carry the letter М and spaces around its
        // parts.
        QTest::newRow("scale")
            << QByteArray(R"({"file":"plan.pdf","drawing":" План ","scale":"М 1 : 50"})")
            << head + "0,01763889 m/pt (1 pt = 1,764 cm), по мащаба 1:50 (без проверка по кота)."
                   + kCheckRequest
            << "Л1 · 1:50";
        // 10 m over 567 pt is 0,01763668 m/pt, a ratio of about 1:49,99. That is near enough for
        // the detail to name 1:50, while the stated factor stays as measured.
        QTest::newRow("points implying 1:50")
            << QByteArray(R"({"file":"plan.pdf","drawing":"План","points":[[0,0],[567,0]],"meters":10})")
            << head + "0,01763668 m/pt (1 pt = 1,764 cm), по две точки: 567 pt = 10 m (без проверка "
                      "по кота)." + kCheckRequest
            << "Л1 · 1:50";
        // 0,01 m/pt would be about 1:28,3, which is not reported as a scale, so the detail gives
        // the factor itself.
        QTest::newRow("points without a scale")
            << QByteArray(R"({"file":"plan.pdf","drawing":"План","points":[[0,0],[600,0]],"meters":6})")
            << head + "0,01 m/pt (1 pt = 1 cm), по две точки: 600 pt = 6 m (без проверка по кота)."
                   + kCheckRequest
            << "Л1 · 0,01 m/pt";
        // 343 pt at 1:50 is 6,0501 m against 6 m, or +0,84 %. Inside the 1 % limit the answer ends
        // there, with neither the request nor the warning.
        QTest::newRow("check within 1 %")
            << QByteArray(R"({"file":"plan.pdf","drawing":"План","scale":"1:50","check":{"points":[[0,0],[343,0]],"meters":6}})")
            << head + "0,01763889 m/pt (1 pt = 1,764 cm), по мащаба 1:50; кота 6 m → 6,05 m (+0,84 %)."
            << "Л1 · 1:50";
        // Two points more than the row above: 345 pt is 6,085 m, +1,42 %, and the warning appears.
        QTest::newRow("check off")
            << QByteArray(R"({"file":"plan.pdf","drawing":"План","scale":"1:50","check":{"points":[[0,0],[345,0]],"meters":6}})")
            << head + "0,01763889 m/pt (1 pt = 1,764 cm), по мащаба 1:50; кота 6 m → 6,085 m (+1,42 %)."
                   + kCheckWarning
            << "Л1 · 1:50";
        // The deviation is signed in the text, but the limit applies to its size: -2,99 % warns
        // just as a positive one does.
        QTest::newRow("check short")
            << QByteArray(R"({"file":"plan.pdf","drawing":"План","scale":"1:50","check":{"points":[[0,0],[330,0]],"meters":6}})")
            << head + "0,01763889 m/pt (1 pt = 1,764 cm), по мащаба 1:50; кота 6 m → 5,821 m (-2,99 %)."
                   + kCheckWarning
            << "Л1 · 1:50";
        // A check needs exactly two points. With three it is treated as absent: the calibration
        // succeeds and the text asks for a check.
        QTest::newRow("malformed check ignored")
            << QByteArray(R"({"file":"plan.pdf","drawing":"План","scale":"1:50","check":{"points":[[0,0],[1,1],[2,2]],"meters":6}})")
            << head + "0,01763889 m/pt (1 pt = 1,764 cm), по мащаба 1:50 (без проверка по кота)."
                   + kCheckRequest
            << "Л1 · 1:50";
        QTest::newRow("scale 1:0")
            << QByteArray(R"({"file":"plan.pdf","drawing":"План","scale":"1:0"})")
            << head + "0 m/pt (1 pt = 0 cm), по мащаба 1:0 (без проверка по кота)." + kCheckRequest
            << "Л1 · 0 m/pt";
    }
    void calibrate()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        const ToolResult r = f.run("calibrate_sheet", jsonObject(input.constData()));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, text);
        QCOMPARE(r.detail, detail);
    }

    void calibrateErrors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        const QString points = "За калибрация по точки: points — две точки, meters — разстоянието в метри.";
        // A short distance makes a small picking error large in the factor, so 4 pt is refused
        // although both points and meters are well formed.
        QTest::newRow("too close")
            << QByteArray(R"({"file":"plan.pdf","drawing":"П","points":[[0,0],[4,0]],"meters":1})")
            << "Точките са твърде близо (4 pt) — вземи дълга кота.";
        QTest::newRow("meters 0")
            << QByteArray(R"({"file":"plan.pdf","drawing":"П","points":[[0,0],[400,0]],"meters":0})")
            << points;
        QTest::newRow("three points")
            << QByteArray(R"({"file":"plan.pdf","drawing":"П","points":[[0,0],[400,0],[9,9]],"meters":2})")
            << points;
        // A bare number after М is not a scale; the form with 1: is required.
        QTest::newRow("no scale")
            << QByteArray(R"({"file":"plan.pdf","drawing":"П","scale":"М 50"})")
            << "Посочи scale („1:50“) или points + meters.";
        QTest::newRow("no scale at all") << QByteArray(R"({"file":"plan.pdf","drawing":"П"})")
                                         << "Посочи scale („1:50“) или points + meters.";
        QTest::newRow("page") << QByteArray(R"({"file":"plan.pdf","page":2,"drawing":"П","scale":"1:50"})")
                              << "„plan.pdf“ има 1 страница.";
    }
    void calibrateErrors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        const ToolResult r = f.run("calibrate_sheet", jsonObject(input.constData()));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // A refused calibration must not leave a sheet behind, not even an empty one.
        QVERIFY(kol::loadBook(f.store.get(), f.order).sheets.isEmpty());
    }

    // Points off the page and distances beyond any drawing are refused, and
    // nothing is recorded: "measure_drawing" once answered "отсечки inf m"
    // and "calibrate_sheet" stored "inf pt = inf m" in the book.
    void refusesValuesOffThePage_data()
    {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("measure, point beyond the page")
            << QByteArray("measure_drawing") << QByteArray(R"({"sheet":"Л1","points":[[0,0],[1e308,0]]})")
            << "Точка 2 [1e+308, 0] е извън листа (";
        QTest::newRow("measure, point before the page")
            << QByteArray("measure_drawing") << QByteArray(R"({"sheet":"Л1","points":[[-1e308,0],[10,0]]})")
            << "Точка 1 [-1e+308, 0] е извън листа (";
        // Both the points and the distance are out of range here; the answer names the distance,
        // which fixes the order of the two checks.
        QTest::newRow("calibrate, points off the page")
            << QByteArray("calibrate_sheet")
            << QByteArray(R"({"file":"plan.pdf","drawing":"Друг","points":[[-1e308,0],[1e308,0]],"meters":1e308})")
            << "„meters“ трябва да е разстояние над 0 и до 100 000 m.";
        // The distance is acceptable in this row, so the refusal can come only from the point's
        // position.
        QTest::newRow("calibrate, point off the page")
            << QByteArray("calibrate_sheet")
            << QByteArray(R"({"file":"plan.pdf","drawing":"Друг","points":[[0,0],[0,99999]],"meters":10})")
            << "Точка 2 [0, 99999] е извън листа (";
    }
    void refusesValuesOffThePage()
    {
        QFETCH(QByteArray, tool);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        // Provides the sheet Л1 that the measuring rows refer to, and a filled book whose text can
        // be compared before and after.
        calibrateAt50(f);
        const QString before = f.store->document(f.order, QStringLiteral("kol"));
        const ToolResult r = f.run(QString::fromLatin1(tool), jsonObject(input.constData()));
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(message), qPrintable(r.text));
        QVERIFY(!r.text.contains(QStringLiteral("inf")));
        // Comparing the whole stored document also catches a changed existing sheet, which a count
        // of sheets would miss.
        QCOMPARE(f.store->document(f.order, QStringLiteral("kol")), before);
    }

    // The part chooses the book; the page keeps its sheet unless a separate
    // view names a new drawing.
    void calibrateSheetsOfBooks()
    {
        OrderToolsFixture f;
        attachTakeoffPlan(f);
        ToolResult r = f.run("calibrate_sheet", jsonObject(
            R"({"file":"plan.pdf","drawing":"Разпределение","scale":"1:100","part":"arhitektura"})"));
        // Each book numbers its own sheets with its own letter, so this page is А1 here and
        // becomes Л1 in the other book below.
        QCOMPARE(r.detail, QString("А1 · 1:100"));
        const kol::ArhBook arh = kol::loadArh(f.store.get(), f.order);
        QCOMPARE(arh.sheets.size(), 1);
        QCOMPARE(arh.sheets.at(0).drawing, QString("Разпределение"));
        QCOMPARE(arh.sheets.at(0).scale, 100);
        QCOMPARE(arh.sheets.at(0).calibration, QString("по мащаба 1:100 (без проверка по кота)"));

        // Part names are case-sensitive. The capital letter makes this one unknown, and the sheet
        // goes to the default book; the call avoids the schema check to get that far.
        r = runDirect(f, "calibrate_sheet",
                      R"({"file":"plan.pdf","drawing":"Кофраж","scale":"1:50","part":"Arhitektura"})");
        QCOMPARE(r.detail, QString("Л1 · 1:50"));
        // Without separate, a page already in the book is recalibrated in place: Л1 takes the new
        // name and scale, and no second sheet appears.
        r = f.run("calibrate_sheet", jsonObject(R"({"file":"plan.pdf","drawing":"Друго","scale":"1:25"})"));
        QCOMPARE(r.detail, QString("Л1 · 1:25"));
        r = f.run("calibrate_sheet", jsonObject(
            R"({"file":"plan.pdf","drawing":"Детайл","scale":"1:10","separate":true})"));
        QCOMPARE(r.detail, QString("Л2 · 1:10"));
        // Drawing names are compared without regard to case, so this updates Л2 instead of adding
        // Л3. The stored name takes the new spelling.
        r = f.run("calibrate_sheet", jsonObject(
            R"({"file":"plan.pdf","drawing":"ДЕТАЙЛ","scale":"1:20","separate":true})"));
        QCOMPARE(r.detail, QString("Л2 · 1:20"));

        const kol::Book book = kol::loadBook(f.store.get(), f.order);
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.sheets.at(0).drawing, QString("Друго"));
        QCOMPARE(book.sheets.at(1).drawing, QString("ДЕТАЙЛ"));
        QCOMPARE(book.sheets.at(1).scale, 20);
        // The calls after the first went to the other book and must have left this one with its
        // single sheet.
        QCOMPARE(kol::loadArh(f.store.get(), f.order).sheets.size(), 1);
    }
};

ZMO_TEST(TestTakeoffTools)
#include "tst_drawtools.moc"
