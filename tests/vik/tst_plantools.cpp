// view_vik_plan, place_vik_route, write_vik_sections and set_vik_reference
// over a real order store with drawn sheets attached: tables of input →
// text, error flag and detail, and what the saved book holds afterwards.
#include "domains/vik/document.h"
#include "domains/vik/text.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"
#include "vik/planpdfs.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Builds a sheet whose metres per point follow from its scale. A PDF point is 1/72 inch, so at
// 1:500 one point is 500 × 0.0254 / 72 ≈ 0.1764 m on the ground, and 100 pt come to 17.64 m. The
// lengths expected below rest on this factor.
kol::Sheet sheet(const QString &id, const QString &file, const QString &drawing, int scale)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = 1;
    s.drawing = drawing;
    s.scale = scale;
    s.mpp = scale * 0.0254 / 72;
    return s;
}

// The pipe belongs to the stretch that starts at this point and runs to the next one, so a route's
// last point leaves it empty.
vik::Point point(const QString &name, double station, const QString &pipe = {})
{
    vik::Point p;
    p.name = name;
    p.station = station;
    p.pipe = pipe;
    return p;
}

// "Клон 4", water, points at the given stations, PE100 Ø110 SDR17 between.
vik::Route route(const QList<QPair<QString, double>> &points, const QString &name = QStringLiteral("Клон 4"))
{
    vik::Route r;
    r.name = name;
    r.net = vik::Net::Water;
    r.file = QStringLiteral("plan.pdf");
    // Only points with a successor get a pipe: n points make n − 1 stretches, and the last point
    // closes the route.
    for (qsizetype i = 0; i < points.size(); ++i)
        r.points << point(points[i].first, points[i].second,
                          i + 1 < points.size() ? QStringLiteral("PE100 Ø110 SDR17") : QString());
    return r;
}

// Sheet В1 on plan.pdf at 1:scale with "Клон 4" (A 0, B 30, C 90).
vik::Book planBook(int scale = 500)
{
    // The stations put B at 30 of 90, a third of the way along any axis the route is laid on. The
    // places expected in the tests of place_vik_route depend on that ratio, so other stations here
    // would move them.
    vik::Book book;
    book.sheets << sheet(QStringLiteral("В1"), QStringLiteral("plan.pdf"),
                         QStringLiteral("Ситуация — водопровод"), scale);
    book.routes << route({{"A", 0}, {"B", 30}, {"C", 90}});
    return book;
}

// Text that does not parse gives an empty object and no failure, so a typo in a row's JSON reaches
// the tool as a call without arguments.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Tests the four tools through one order that lives as long as the class. The sheets are attached
// once, while each test writes its own book over the previous one with put(), runs a tool through
// the fixture, and then checks the answer and, where something was saved, the book read back with
// stored(). A test that skipped put() would see the book its predecessor left.
class TestPlanTools : public QObject
{
    Q_OBJECT

    OrderToolsFixture f;

    // Replaces the order's whole "vik" document. The version is read just before the write and
    // handed over with it, so put() can be called again after a tool has saved the document
    // itself.
    void put(const vik::Book &book)
    {
        QString error;
        const int version = f.store->version(f.order, QStringLiteral("vik"));
        QVERIFY2(f.store->write(f.order, QStringLiteral("vik"), vik::render(book), QStringLiteral("тест"),
                                QStringLiteral("тест"), version, &error),
                 qPrintable(error));
    }
    // Loads the book from the store on each call, so the checks see what was saved and not the
    // object the test built. It returns a temporary: anything reached through a pointer into it
    // has to be used or copied within the same expression.
    vik::Book stored() const { return vik::load(f.store.get(), f.order); }

    // Runs the tool on the book and compares the whole text or, with
    // `prefix`, its start; the error flag always.
    void expect(const vik::Book &book, const QString &tool, const QByteArray &input,
                const QString &text, bool isError)
    {
        // The book goes in before the tool runs, so a row never depends on what the row before it
        // left in the store.
        put(book);
        const ToolResult r = f.run(tool, json(input));
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
    }

private Q_SLOTS:
    // The attachment names have to match the file names the books give their sheets, plan.pdf and
    // scan.pdf. An empty answer from attach() counts as failure, and then no test of the class
    // runs.
    void initTestCase()
    {
        QVERIFY(!f.attach(QStringLiteral("plan.pdf"), vikfix::planSheet()).isEmpty());
        QVERIFY(!f.attach(QStringLiteral("scan.pdf"), vikfix::scanSheet()).isEmpty());
    }

    // Rows for calls that end in an error. Where a name is unknown the text repeats it, and for a
    // sheet it also lists the ones the book has.
    void viewRefusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("no sheet") << QByteArray(R"({"sheet":"В7"})")
                                  << "Няма лист „В7“ (листовете: В1 — „Ситуация — водопровод“).";
        QTest::newRow("no route") << QByteArray(R"({"sheet":"В1","route":"Клон 9"})")
                                  << "Няма трасе „Клон 9“.";
        // Both names are found in spite of case and extra spaces; otherwise one of the two
        // refusals above would come back. The text gives the sheet as the book spells it, but the
        // route as typed with its spaces tidied, "клон 4".
        QTest::newRow("not placed") << QByteArray(R"({"sheet":"в1","route":" клон  4"})")
                                    << "Трасе „клон 4“ още не е върху лист В1 — place_vik_route.";
    }
    void viewRefusals()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        expect(planBook(), QStringLiteral("view_vik_plan"), input, text, true);
    }

    void view()
    {
        // The book's route is not placed on any sheet, so every count in the first line is 0
        // although the route exists.
        vik::Book book = planBook();
        book.sheets << sheet(QStringLiteral("В2"), QStringLiteral("scan.pdf"), QString(), 500);
        put(book);
        ToolResult r = f.run(QStringLiteral("view_vik_plan"), json(R"({"sheet":"В1"})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList lines = r.text.split(u'\n');
        // A sheet without a scan adds nothing between the summary and the note on unviewed pieces,
        // hence exactly two lines.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "Лист В1 „Ситуация — водопровод“ (2384 × 1684 pt): 0 участъка, 0 съоръжения в "
                           "точките, 0 места на броеното. Цветовете: водопровод — #1f6fd0; битова "
                           "канализация — #c2571a; дъждовна канализация — #1e9e4a; дренаж — #12908e; "
                           "напорен тласкател — #7a4dd8.");
        QCOMPARE(lines[1], "Лист В1 още не е преглеждан парче по парче (mark_vik_items).");
        QCOMPARE(r.detail, "В1 · 0 участъка");
        QCOMPARE(r.images.size(), 1);
        // The page is fitted to 1500 px: 1500 / 2384 ≈ 0.629 px/pt, so 1684 pt become 1060 px. The
        // rulers add 88 px each way, which gives 1588 × 1148.
        QCOMPARE(QImage::fromData(r.images.first(), "PNG").size(), QSize(1588, 1148));

        // The scanned sheet has no drawing title and a resolution of its own. The text sets that
        // resolution beside the one of this picture, which is lower here: 1,26 against 2,00 px/pt.
        r = f.run(QStringLiteral("view_vik_plan"), json(R"({"sheet":"В2"})"));
        QVERIFY2(r.text.contains(" · сканиран лист (2,00 px/pt): тази картинка е 1,26 px/pt"),
                 qPrintable(r.text));
    }

    // A placed route alone: its stretches with 70 pt around them, unless a
    // region is given; the counts cover the whole sheet.
    void viewRoute_data()
    {
        // Each region is a piece of JSON spliced in after the route, so it starts with a comma and
        // an empty one leaves the input valid.
        QTest::addColumn<QByteArray>("region");
        QTest::addColumn<QSize>("size");
        // 300 × 0 pt of route become 440 × 140 pt at 1500 ÷ 440 px/pt.
        QTest::newRow("around the route") << QByteArray() << QSize(1588, 565);
        // 1500 px over 100 pt would be 15 px/pt, but the picture stops at 8 px/pt: 800 px plus 88
        // for the rulers. The given region also wins over the crop around the route.
        QTest::newRow("region given") << QByteArray(R"(,"x":0,"y":0,"width":100,"height":100)") << QSize(888, 888);
        // A region without its height does not count as one, so the picture falls back to the crop
        // around the route and has the size of the first row.
        QTest::newRow("width alone") << QByteArray(R"(,"x":0,"y":0,"width":100)") << QSize(1588, 565);
    }
    void viewRoute()
    {
        QFETCH(QByteArray, region);
        QFETCH(QSize, size);
        vik::Book book = planBook();
        // The second route is placed far outside the crop around "Клон 4". Its one stretch and the
        // two of "Клон 4" make the 3 in the text, which shows that the count is neither cut to the
        // crop nor to the named route.
        book.routes << route({{"D", 0}, {"E", 10}}, QStringLiteral("Клон 5"));
        put(book);
        QVERIFY(!f.run(QStringLiteral("place_vik_route"),
                       json(R"({"route":"Клон 4","sheet":"В1","axis":[[200,300],[500,300]],"snap":false})"))
                     .isError);
        QVERIFY(!f.run(QStringLiteral("place_vik_route"),
                       json(R"({"route":"Клон 5","sheet":"В1","axis":[[900,900],[950,900]],"snap":false})"))
                     .isError);
        const ToolResult r = f.run(QStringLiteral("view_vik_plan"),
                                   json(R"({"sheet":"В1","route":"Клон 4")" + region + "}"));
        // Both placements were made with snapping off, so the route keeps the exact 300 × 0 pt
        // that the picture sizes are worked out from.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith("Лист В1 „Ситуация — водопровод“ (2384 × 1684 pt): 3 участъка, 0 съоръжения"),
                 qPrintable(r.text));
        QCOMPARE(r.detail, "В1 · 3 участъка");
        QCOMPARE(QImage::fromData(r.images.first(), "PNG").size(), size);
    }

    // Some rows break more than one rule, and their text then shows which check comes first. Keep
    // that in mind when changing an input or the order of the checks.
    void placeRefusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("range")
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","from_km":30.5,"axis":[[200,300],[500,300]]})")
            << "from_km и to_km са километражът на две точки от профила на „Клон 4“ (първо "
               "по-малкият): A — 0; B — 30; C — 90. Ако трасето сменя листа между две точки — добави "
               "точка на границата в профила (write_vik_route) и тогава го посочи.";
        // The two ends are 0.005 apart and hold no stretch between them. There is neither an axis
        // nor points here, so the range is checked before the missing places are.
        QTest::newRow("equal range")
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","from_km":30,"to_km":30.005})")
            << "from_km и to_km са километражът на две точки от профила на „Клон 4“ (първо "
               "по-малкият): A — 0; B — 30; C — 90. Ако трасето сменя листа между две точки — добави "
               "точка на границата в профила (write_vik_route) и тогава го посочи.";
        QTest::newRow("outside")
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","axis":[[200,300],[2390,300]]})")
            << "Точка (2390; 300) е извън листа (2384 × 1684 pt) — координатите са в pt от линийките на view_drawing.";
        QTest::newRow("no route")
            << QByteArray(R"({"route":"Клон 9","sheet":"В1"})")
            << "Няма трасе „Клон 9“ (трасетата: Клон 4). Първо го запиши с write_vik_route.";
        QTest::newRow("one vertex")
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","axis":[[10,20]]})")
            << "axis — поне началото и краят на трасето [[x, y], [x, y]] в pt.";
        // "b" is taken as point B, since an unknown name would bring the refusal of the next row.
        // Two places for three points are still too few, because without an axis there is nothing
        // to put C on.
        QTest::newRow("too few places")
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","points":[{"name":"A","x":1,"y":1},{"name":"b","x":2,"y":2}]})")
            << "Подай axis (оста на трасето) или изрични места за всичките 3 точки.";
        // One place for three points would also be too few, so names are checked before the places
        // are counted.
        QTest::newRow("unknown point")
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","points":[{"name":"D","x":1,"y":1}]})")
            << "В трасе „Клон 4“ няма точка „D“ (точките му: A, B, C).";
        // With to_km left out the part runs to the route's last point, hence "км 30 – 90". A at 0
        // belongs to the route but lies before the part.
        QTest::newRow("point outside the part")
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","from_km":30,"points":[{"name":"A","x":1,"y":1}]})")
            << "Точка „A“ не е в частта км 30 – 90 на трасе „Клон 4“.";
    }
    void placeRefusals()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        expect(planBook(), QStringLiteral("place_vik_route"), input, text, true);
    }

    // Along the axis by chainage, without snapping; the stretches measured
    // on the plan against the profile.
    void placeWhole()
    {
        // The axis is 300 pt long for 90 m of profile, so B at 30 m lands at 200 + 300 × 30 / 90 =
        // 300 and C on the axis end at 500.
        put(planBook());
        const ToolResult r = f.run(QStringLiteral("place_vik_route"),
            json(R"({"route":"Клон 4","sheet":"В1","axis":[[200,300],[500,300]],"snap":false})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines.mid(0, 6),
                 QStringList({"Трасе „Клон 4“ (водопровод) е върху лист В1 „Ситуация — водопровод“.",
                              "Без прилепване — местата са както са подадени.", "Точките:",
                              "- A — (200; 300) по километража", "- B — (300; 300) по километража",
                              "- C — (500; 300) по километража"}));
        // 100 pt at 1:500 are 17,64 m against 30 m by the profile.
        QCOMPARE(r.lines, QStringList({"A → B: по ситуацията 17,64 m, по профила 30 m (-12,36) — РАЗМИНАВАНЕ",
                                       "B → C: по ситуацията 35,28 m, по профила 60 m (-24,72) — РАЗМИНАВАНЕ"}));
        QCOMPARE(r.detail, "В1 · 3 точки · 2 предупреждения");
        // value() gives an empty string when the answer is shorter, so a missing line shows up as
        // a failed comparison and not as an index out of range.
        QCOMPARE(lines.value(10), "Предупреждения — провери всяко на чертежа:");
        QCOMPARE(r.images.size(), 1);
        // The route is copied out in the same expression, because the book that route() points
        // into is gone after it.
        const vik::Route placed = *stored().route(QStringLiteral("Клон 4"));
        QCOMPARE(placed.parts.size(), 1);
        // No from_km or to_km was given, so the one part is stored as covering the whole route.
        QVERIFY(placed.parts[0].whole);
        QCOMPARE(placed.points[1].placeOn(QStringLiteral("В1"))->pos, QPointF(300, 300));
    }

    // Snapping onto the drawn pipe of plan.pdf: a bend given 3 pt off moves
    // onto it; an axis over an empty area finds no line.
    void placeSnapping_data()
    {
        // The drawn pipe runs from (200, 300) to a bend at (500, 300) and on to (500, 500), and
        // those three are the nodes the texts count. At 1:500 the snap radius is 8.5 pt, so an
        // offset of about 3 pt is well within reach.
        QTest::addColumn<double>("stationB");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("snapLine");
        QTest::addColumn<QString>("pointB");
        // B at 0,6 of the axis falls on the bend once the vertex is on it.
        QTest::newRow("bend 3 pt off, B on it")
            << 54.0 << QByteArray(R"({"route":"Клон 4","sheet":"В1","axis":[[200,300],[503,300],[500,500]]})")
            << "Линията на трасето е намерена (дебелина 1 pt, 3 възела наоколо): прилепени 3 от 3 точки."
            << "- B — (500; 300) по километража, на възел на линията";
        // The vertex moves to the bend first, and only then are the points laid along the axis,
        // now 300 + 200 = 500 pt long. B at 30 / 90 falls 166.7 pt from the start, at x = 366.7,
        // too far from any node. It keeps its place by chainage and counts as the one point not
        // snapped.
        QTest::newRow("bend 3 pt off")
            << 30.0 << QByteArray(R"({"route":"Клон 4","sheet":"В1","axis":[[200,300],[503,300],[500,500]]})")
            << "Линията на трасето е намерена (дебелина 1 pt, 3 възела наоколо): прилепени 2 от 3 "
               "точки; 1 е без възел наблизо (шахта в права или съоръжение върху линията) — виж я на картинката."
            << "- B — (366,7; 300) по километража, в права — без възел наблизо";
        // A place given by hand overrides the chainage, which would have put B at x = 366.7, and
        // is then snapped like the others: (503, 298) is about 3.6 pt from the bend.
        QTest::newRow("explicit place 3 pt off")
            << 30.0 << QByteArray(R"({"route":"Клон 4","sheet":"В1","axis":[[200,300],[500,300],[500,500]],"points":[{"name":"B","x":503,"y":298}]})")
            << "Линията на трасето е намерена (дебелина 1 pt, 3 възела наоколо): прилепени 3 от 3 точки."
            << "- B — (500; 300) посочена, на възел на линията";
        // Without an axis the line is searched along the places given.
        QTest::newRow("places for every point")
            << 30.0
            << QByteArray(R"({"route":"Клон 4","sheet":"В1","points":[{"name":"A","x":201,"y":301},{"name":"B","x":503,"y":299},{"name":"C","x":500,"y":497}]})")
            << "Линията на трасето е намерена (дебелина 1 pt, 3 възела наоколо): прилепени 3 от 3 точки."
            << "- B — (500; 300) посочена, на възел на линията";
        // Finding no line is not an error. The points stay where the chainage puts them, B at 1500
        // + 500 / 3 = 1666.7, and the text says why nothing was snapped.
        QTest::newRow("empty area")
            << 30.0 << QByteArray(R"({"route":"Клон 4","sheet":"В1","axis":[[1500,1200],[2000,1200]]})")
            << "По оста няма линия от чертежа, към която да се прилепят точките — местата са по "
               "километража/както са подадени. Провери оста на картинката."
            << "- B — (1666,7; 1200) по километража";
    }
    void placeSnapping()
    {
        QFETCH(double, stationB);
        QFETCH(QByteArray, input);
        QFETCH(QString, snapLine);
        QFETCH(QString, pointB);
        vik::Book book = planBook();
        // Only B's station changes; A and C stay at 0 and 90, so stationB / 90 is B's share of the
        // axis.
        book.routes[0].points[1].station = stationB;
        put(book);
        const ToolResult r = f.run(QStringLiteral("place_vik_route"), json(input));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines.value(1), snapLine);
        QCOMPARE(lines.value(4), pointB);
    }

    // A new part replaces the parts it overlaps whatever their sheet, and
    // names those whose range it does not cover on its own sheet; a part
    // that only touches it stays.
    void placeReplacing()
    {
        // The calls build on each other: each placement works on what the one before it saved, so
        // their order matters. The same axis serves both sheets, as only the range and the sheet
        // decide which parts give way.
        vik::Book book = planBook();
        book.sheets << sheet(QStringLiteral("В2"), QStringLiteral("plan.pdf"), QStringLiteral("Ситуация 2"), 500);
        put(book);
        const QString axis = QStringLiteral(R"("axis":[[200,300],[500,300]],"snap":false)");
        const auto place = [&](const QString &rest) {
            return f.run(QStringLiteral("place_vik_route"),
                         json(QStringLiteral(R"({"route":"Клон 4",%1,%2})").arg(rest, axis).toUtf8()));
        };
        ToolResult r = place(QStringLiteral(R"("sheet":"В1")"));
        QVERIFY(!r.text.contains("Махнати"));
        r = place(QStringLiteral(R"("sheet":"В2","from_km":30,"to_km":90)"));
        // The part on В1 covers 0 – 90 and the new one only 30 – 90. The old part is removed
        // whole, not trimmed, so the stretch from 0 to 30 is now on no sheet and the text asks for
        // it again.
        QCOMPARE(r.text.split(u'\n').value(1),
                 "Махнати са застъпващите се части: В1 (км 0 – 90) — каквото от тях е извън новата "
                 "част, посочи пак с place_vik_route.");
        vik::Route placed = *stored().route(QStringLiteral("Клон 4"));
        QCOMPARE(placed.parts.size(), 1);
        QCOMPARE(placed.parts[0].sheet, "В2");
        // Removing a part also takes away the places its points had on that sheet: A lay only on
        // В1 and has none there now.
        QVERIFY(!placed.points[0].placeOn(QStringLiteral("В1")));

        r = place(QStringLiteral(R"("sheet":"В1","from_km":0,"to_km":30)"));
        QVERIFY2(!r.text.contains("Махнати"), qPrintable(r.text));
        placed = *stored().route(QStringLiteral("Клон 4"));
        // The ranges 0 – 30 and 30 – 90 share just the point at 30, which is no overlap. Both
        // parts stay, and B, as the border between the sheets, holds a place on each.
        QCOMPARE(placed.parts.size(), 2);
        QVERIFY(placed.points[1].placeOn(QStringLiteral("В1")));
        QVERIFY(placed.points[1].placeOn(QStringLiteral("В2")));

        // The same range again on its own sheet: nothing is lost, nothing named.
        r = place(QStringLiteral(R"("sheet":"В1","from_km":0,"to_km":30)"));
        QVERIFY2(!r.text.contains("Махнати"), qPrintable(r.text));
        // The new part took the place of the equal one; had it been added beside it, there would
        // be three.
        QCOMPARE(stored().route(QStringLiteral("Клон 4"))->parts.size(), 2);
    }

    void sections_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        // An unfinished object shared by the rows: each appends its remaining fields and the
        // closing brackets, so the trailing comma has to stay.
        const QByteArray head = R"({"sections":[{"net":"bitova","name":"ДШ 2 → РШ 7","file":"plan.pdf","pipe":"PVC ф160",)";
        // 300 pt at 1:100 are 300 × 100 × 0.0254 / 72 ≈ 10.58 m. The answer also shows the pipe in
        // one spelling, "ф160" given and "Ø160" written.
        QTest::newRow("measured")
            << head + R"("how":"measured","depth_m":1.2,"sheet":"в1","points":[[1000,1200],[1300,1200]]}]})"
            << "Участъците без профил са 1, общо 10,58 m.\nЗаписани сега:\n- № 1 · ДШ 2 → РШ 7 · PVC Ø160 · "
               "10,58 m · без земни работи (няма траншея) · по ситуацията 10,58 m (лист В1)"
            << false;
        // The points would give a length, but only "measured" takes it from them; a length read
        // from a label has to be stated.
        QTest::newRow("label without length")
            << head + R"("how":"label","sheet":"В1","points":[[1000,1200],[1300,1200]]}]})"
            << "„ДШ 2 → РШ 7“: length_m — дължината (само при how „measured“ с points се мери по тях)."
            << true;
        QTest::newRow("outside")
            << head + R"("how":"measured","sheet":"В1","points":[[1000,100],[2390,100]]}]})"
            << "„ДШ 2 → РШ 7“: точка (2390; 100) е извън листа (2384 × 1684 pt)." << true;
        QTest::newRow("delete") << QByteArray(R"({"delete":[9]})") << "Няма участък без профил № 9." << true;
        QTest::newRow("nothing") << QByteArray(R"({"sections":[],"delete":[]})") << "Подай sections или delete."
                                 << true;
        // A number replaces the section that has it, and an unknown one is refused rather than
        // added as new.
        QTest::newRow("replace a missing number")
            << head + R"("no":4,"how":"label","length_m":3}]})"
            << "Няма участък без профил № 4 (без no се добавя нов)." << true;
        QTest::newRow("points without sheet")
            << head + R"("how":"label","length_m":3,"points":[[0,0],[10,0]]}]})"
            << "„ДШ 2 → РШ 7“: sheet — листът на ситуацията (В1 — „Ситуация — водопровод“)." << true;
    }
    void sections()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        // The scale of 1:100 matters only to the measured row. The book starts without such
        // sections, so the first one saved gets № 1.
        put(planBook(100));
        const ToolResult r = f.run(QStringLiteral("write_vik_sections"), json(input));
        if (isError) {
            QCOMPARE(r.text, text);
        } else {
            // A successful answer may go on after the list, so only its start is compared; an
            // error is compared whole.
            QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
            QCOMPARE(stored().stubs.size(), 1);
            // The row gave "в1"; what is stored is the sheet's own spelling.
            QCOMPARE(stored().stubs[0].sheet, "В1");
        }
        QCOMPARE(r.isError, isError);
    }

    // An error anywhere in the book stops every write of sections.
    void sectionsRefusedOnBookErrors()
    {
        // The first put() makes a sound document, which is then overwritten on disk past the
        // store's own write. That is how a book with an error gets under the tool.
        put(planBook());
        vik::Book broken = planBook();
        // The book defines no trenches, so the route refers to one that does not exist. The
        // section sent below has what a labelled one needs, so the refusal comes from the route
        // alone.
        broken.routes[0].trench = QStringLiteral("Т9");
        QFile file(f.store->docPath(f.order, QStringLiteral("vik")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(vik::render(broken).toUtf8());
        // The text has to be flushed to disk before the tool loads the book.
        file.close();
        const ToolResult r = f.run(QStringLiteral("write_vik_sections"),
            json(R"({"sections":[{"net":"bitova","name":"ДШ 2","file":"plan.pdf","pipe":"PVC Ø160","how":"label","length_m":3}]})"));
        QVERIFY2(r.text.startsWith("Не е записано:\n- Трасе „Клон 4“"), qPrintable(r.text));
        QVERIFY(r.isError);
        QCOMPARE(stored().stubs.size(), 0);
    }

    void reference_data()
    {
        QTest::addColumn<double>("length"); // of the route's one stretch
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("kept"); // designer rows stored
        // The key joins the kind of work, the network and the pipe, so it changes with the pipe
        // that route() gives its stretches.
        const QByteArray key = "тръба: Водопровод: PE100 Ø110 SDR17";
        QTest::newRow("unknown key") << 94.0 << QByteArray(R"({"rows":[{"key":"тръба: x","qty":1}]})")
                                     << "Няма ред с ключ „тръба: x“ в сметката — ключовете са в check_vik."
                                     << true << 0;
        QTest::newRow("neither key nor name")
            << 94.0 << QByteArray(R"({"rows":[{"key":")" + key + R"(","qty":1},{"unit":"m","qty":1}]})")
            << "Ред без key иска name (наименованието при проектанта)." << true << 0;
        // The key in another case and spacing finds the row; our name and unit fill in.
        QTest::newRow("six per cent")
            << 94.0
            << QByteArray(R"({"rows":[{"key":"  ТРЪБА: водопровод:  PE100 Ø110 SDR17","qty":100},{"name":"Кран","unit":"бр.","qty":3}]})")
            << "Сравнение с проектанта (2 реда, 1 с разлика над 5 %):\n- Доставка и монтаж на тръби PE100 "
               "Ø110 SDR17 — при нас 94 m, при проектанта 100 (-6 %)\n- Кран — само при проектанта: 3 бр."
            << false << 2;
        // The limit is inclusive: (105 − 100) / 100 is exactly 5 % and counts as a difference.
        QTest::newRow("exactly five")
            << 105.0 << QByteArray(R"({"rows":[{"key":")" + key + R"(","name":"Тръба Ø110","qty":100}]})")
            << "Сравнение с проектанта (1 реда, 1 с разлика над 5 %):\n- Тръба Ø110 — при нас 105 m, при "
               "проектанта 100 (+5 %)"
            << false << 1;
        // The count uses the unrounded 4.99 %, while the text rounds it to +5 %. The row therefore
        // reads like the one above but is not counted.
        QTest::newRow("under five")
            << 104.99 << QByteArray(R"({"rows":[{"key":")" + key + R"(","name":"Тръба Ø110","qty":100}]})")
            << "Сравнение с проектанта (1 реда, 0 с разлика над 5 %):\n- Тръба Ø110 — при нас 104,99 m, при "
               "проектанта 100 (+5 %)"
            << false << 1;
        // A share of zero cannot be computed, so the difference is given as 0 % and the row is not
        // counted.
        QTest::newRow("designer's zero")
            << 94.0 << QByteArray(R"({"rows":[{"key":")" + key + R"(","name":"Тръба Ø110","qty":0}]})")
            << "Сравнение с проектанта (1 реда, 0 с разлика над 5 %):\n- Тръба Ø110 — при нас 94 m, при "
               "проектанта 0 (0 %)"
            << false << 1;
        QTest::newRow("removed") << 94.0 << QByteArray(R"({"rows":[]})") << "Сравнението е махнато." << false << 0;
    }
    void reference()
    {
        QFETCH(double, length);
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        QFETCH(int, kept);
        vik::Book book = planBook();
        book.routes[0] = route({{"A", 0}, {"B", length}});
        // An older row is there beforehand to tell replacing from adding. A successful call leaves
        // only its own rows, an empty list leaves none, and a refused call has to leave this one
        // in place.
        book.reference << vik::ReferenceRow{QString(), QStringLiteral("Старо"), QStringLiteral("m"), 1, QString()};
        put(book);
        const ToolResult r = f.run(QStringLiteral("set_vik_reference"), json(input));
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
        // The local name hides the method, hence this->.
        const QList<vik::ReferenceRow> stored = this->stored().reference;
        // A refusal keeps the one old row even when another row of the input was valid: the input
        // is taken whole or not at all.
        QCOMPARE(stored.size(), isError ? 1 : kept);
        // Only the "six per cent" row keeps two. Its key was typed in another case and spacing but
        // is stored as the bill spells it. "Кран" has no counterpart of ours and is left out of
        // the count of differences.
        if (kept == 2) {
            QCOMPARE(stored[0].key, "тръба: Водопровод: PE100 Ø110 SDR17");
            QCOMPARE(r.detail, "2 реда · 1 с разлика над 5 %");
        }
    }

    void referenceOnEmptyBook()
    {
        // An empty list normally clears the comparison, but with no quantities in the book the
        // call is refused before that.
        put(vik::Book());
        const ToolResult r = f.run(QStringLiteral("set_vik_reference"), json(R"({"rows":[]})"));
        QCOMPARE(r.text, "Още няма количества — сравнението е след нашата сметка.");
        QVERIFY(r.isError);
    }
};

ZMO_TEST(TestPlanTools)
#include "tst_plantools.moc"
