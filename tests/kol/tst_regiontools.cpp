// detect_region and find_openings through the executor over a real order
// store, on the take-off plan with an area label and on a room with a door.
#include "domains/kol/drawingpages.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/regiontools.h"
#include "kol/takeofffixture.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Ends a leak message when neither min_width nor close_openings is given. The doorLeaks rows show
// how it changes: min_width alters the limit, and close_openings puts the number of closed
// openings in place of the advice.
const QString kLeakHint = QStringLiteral(" (линии ≥ 0,5 pt; за помещение — close_openings: true)");

// Serves calls that go past the executor, as in recordedOpenings(). The store pointer does not own
// the store, so the fixture must outlive the context.
ToolContext rtContext(const OrderToolsFixture &f)
{
    ToolContext c;
    c.chatId = QStringLiteral("c1");
    c.orderId = f.order;
    c.store = f.store.get();
    c.by = QStringLiteral("агент");
    return c;
}

ToolResult rtRun(const OrderToolsFixture &f, const char *tool, const char *json)
{
    return f.run(QString::fromLatin1(tool), jsonObject(json));
}

// plan.pdf with the area label as Л1, door.pdf as Л2, both at 1:50.
void rtCalibrated(OrderToolsFixture &f)
{
    f.attach("plan.pdf", kolfix::takeoffPlanWithArea());
    f.attach("door.pdf", kolfix::doorPlan());
    // The tests below rely on this order of calibration: they address plan.pdf as Л1 and door.pdf
    // as Л2.
    for (const char *input : {R"({"file":"plan.pdf","drawing":"План","scale":"1:50"})",
                              R"({"file":"door.pdf","drawing":"Врата","scale":"1:50"})"}) {
        const ToolResult r = rtRun(f, "calibrate_sheet", input);
        QVERIFY2(!r.isError, qPrintable(r.text));
    }
}

int rtRegionNumber(const ToolResult &r)
{
    // Ids come from the shared RegionStore::instance(), so their numbers depend on what ran before
    // and are read from the reply. Without a match the result is 0, which cannot be an id because
    // counting starts at 1.
    static const QRegularExpression id(QStringLiteral("^region_id r(\\d+) "));
    return id.match(r.text).captured(1).toInt();
}

// A point inside the door room.
const char *const kInRoom = R"({"sheet":"Л2","x":340,"y":250)";

// Closes the object that kInRoom leaves open. Extra fields in rest bring their own leading comma.
QByteArray rtInput(const char *head, const char *rest = "")
{
    return QByteArray(head) + rest + '}';
}

kol::ArhItem rtOpening(const QString &sheet)
{
    // The two points span the door along the bottom edge of the room, so the item can close the
    // contour as a barrier would.
    const kolfix::DoorRoom room;
    const double y = room.top + room.depth;
    kol::ArhItem item;
    item.method = kol::ArhMethod::Opening;
    item.sheet = sheet;
    item.points = QPolygonF({{room.doorLeft, y}, {room.doorLeft + room.door, y}});
    return item;
}

kol::Sheet rtSheet(const QString &id, const QString &file, int page)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = page;
    s.mpp = kolfix::DoorRoom::mpp;
    return s;
}

} // namespace

// Each test builds its own order in an OrderToolsFixture, so files and sheets do not carry over
// from one to the next. Region numbers do, through the shared region store. Answers are compared
// as text, in whole or in part, so their wording is fixed here too.
class TestRegionTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomWithAreaLabel()
    {
        OrderToolsFixture f;
        rtCalibrated(f);
        ToolResult r = rtRun(f, "detect_region", R"({"sheet":"Л1","x":240,"y":300})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const int n = rtRegionNumber(r);
        QVERIFY(n > 0);
        const QStringList lines = r.text.split('\n');
        QCOMPARE(lines.size(), 3);
        // At 1:50 one point stands for 25.4 / 72 × 50 ≈ 17.64 mm. The sides of 283.46 and 212.6 pt
        // thus make 500 and 375 cm.
        QCOMPARE(lines.at(0), QString("region_id r%1 · Л1 · „plan.pdf“, стр. 1 · 4 точки, залепени "
                                      "страни 4 от 4 · 500 × 375 cm").arg(n));
        QVERIFY(lines.at(1).startsWith("Точки: "));
        // The corners are looked for one by one, so the contour may start at a different one.
        for (const char *corner : {"100 200", "383,46 200", "383,46 412,6", "100 412,6"})
            QVERIFY2(lines.at(1).contains(corner), qPrintable(lines.at(1)));
        // The label is the base of the percentage: (18.75 − 18.50) / 18.50 ≈ 1.35 %, written as
        // +1,4 %.
        QCOMPARE(lines.at(2), QString("Надпис вътре: 18,50 m² — контурът 18,75 m² (+1,4 %)"));
        QCOMPARE(r.detail, QString("r%1 · 500 × 375 cm").arg(n));
        QVERIFY(r.images.isEmpty());
        const std::optional<kol::StoredRegion> stored =
            kol::RegionStore::instance().find(QString("r%1").arg(n));
        QVERIFY(stored);
        QCOMPARE(stored->inputName, QString("plan.pdf"));
        QCOMPARE(stored->polygon.size(), 4);

        // A failed run takes no id.
        r = rtRun(f, "detect_region", R"({"sheet":"Л1","x":900,"y":300})");
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith("Точката е извън страницата. (линии ≥ 0,5 pt"), qPrintable(r.text));
        r = rtRun(f, "detect_region", R"({"sheet":"Л1","x":240,"y":300,"show":true})");
        // The same point asked again gets a new id, not that of the equal region stored before.
        QCOMPARE(rtRegionNumber(r), n + 1);
        QCOMPARE(r.images.size(), 1);
        const QImage picture = QImage::fromData(r.images.first(), "PNG");
        // 900 px on the longer side, framed by the 44 px rulers.
        QCOMPARE(picture.width(), 900 + 2 * 44);
    }

    // The unit stands as a word of its own starting with a lower-case m,
    // Latin or Cyrillic.
    void areaLabelUnits_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("compared");
        QTest::newRow("m2") << "m2" << true;
        QTest::newRow("Cyrillic м²") << "м²" << true;
        QTest::newRow("upper-case M²") << "M²" << false;
        QTest::newRow("Cyrillic upper-case М²") << "М²" << false;
    }
    void areaLabelUnits()
    {
        QFETCH(QString, unit);
        QFETCH(bool, compared);
        OrderToolsFixture f;
        f.attach("plan.pdf", kolfix::takeoffPlanWithArea(unit));
        QVERIFY(!rtRun(f, "calibrate_sheet", R"({"file":"plan.pdf","drawing":"План","scale":"1:50"})").isError);
        const ToolResult r = rtRun(f, "detect_region", R"({"sheet":"Л1","x":240,"y":300})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The region is found with each of the units; the unit decides just whether the comparison
        // line follows.
        QCOMPARE(r.text.endsWith("\nНадпис вътре: 18,50 m² — контурът 18,75 m² (+1,4 %)"), compared);
    }

    // Uncalibrated: sizes in pt and no label comparison.
    void uncalibrated()
    {
        OrderToolsFixture f;
        f.attach("plan.pdf", kolfix::takeoffPlanWithArea());
        // Nothing is calibrated yet, so the page is named by its file. The expected figures are
        // 283.46 × 212.6 ≈ 60263.6 pt² and 2 × (283.46 + 212.6) ≈ 992.1 pt.
        const ToolResult r = rtRun(f, "detect_region", R"({"file":"plan.pdf","x":240,"y":300})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.section('\n', 0, 0).endsWith(" · площ 60263,6 pt², периметър 992,1 pt (листът не е калибриран)"),
                 qPrintable(r.text));
        QVERIFY(!r.text.contains("Надпис"));
    }

    void doorLeaks_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("answer");   // the end of the text
        QTest::newRow("leaks") << rtInput(kInRoom) << kLeakHint;
        QTest::newRow("closed openings") << rtInput(kInRoom, R"(,"close_openings":true)")
                                         << QString("500 × 375 cm");
        // The barrier with one point is passed over, and the second one spans the door from x 300
        // to 351.03.
        QTest::newRow("a barrier") << rtInput(kInRoom, R"(,"barriers":[[[1,1]],[[300,362.6],[351.03,362.6]]])")
                                   << QString("500 × 375 cm");
        // One point has three numbers, so the barrier does not close the door. The call is not
        // refused as invalid input: the room simply leaks.
        QTest::newRow("malformed barrier") << rtInput(kInRoom, R"(,"barriers":[[[300,362.6,1],[351.03,362.6]]])")
                                           << kLeakHint;
        // Closing the door cannot bound a point outside the room. The hint then gives the number
        // of closed openings instead of advising close_openings.
        QTest::newRow("outside, one opening closed")
            << QByteArray(R"({"sheet":"Л2","x":40,"y":40,"close_openings":true})")
            << QString(" (линии ≥ 0,5 pt, затворени отвори 1)");
        QTest::newRow("min_width given") << rtInput(kInRoom, R"(,"min_width":0.3)")
                                         << QString(" (линии ≥ 0,3 pt; за помещение — close_openings: true)");
    }
    void doorLeaks()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, answer);
        OrderToolsFixture f;
        rtCalibrated(f);
        const ToolResult r = f.run("detect_region", jsonObject(input.constData()));
        QVERIFY2(r.text.section('\n', 0, 0).endsWith(answer), qPrintable(r.text));
        // The expected outcome is read from the answer: one that ends in a size in cm is a
        // success, the others are refusals.
        QCOMPARE(r.isError, !answer.endsWith("cm"));
        if (r.isError)
            QVERIFY2(r.text.startsWith("Контурът не е затворен"), qPrintable(r.text));
    }

    // Opening items of the architecture book bound rooms on their own page.
    void recordedOpenings()
    {
        OrderToolsFixture f;
        rtCalibrated(f);
        const ToolContext context = rtContext(f);
        // The sheets and items added below live in this copy of the books, which is why it is
        // handed straight to detectRegionOnPage().
        kol::OrderBooks books = kol::loadOrderBooks(context);
        books.arh.sheets << rtSheet("А1", "door.pdf", 1) << rtSheet("А2", "door.pdf", 2)
                         << rtSheet("А3", "plan.pdf", 1);
        kol::DrawingPage page;
        QString error;
        const QJsonObject input = jsonObject(rtInput(kInRoom).constData());
        QVERIFY2(kol::resolveDrawingPage(input, context, books.sheets, &page, &error), qPrintable(error));

        // None of these may bound the room: А2 is another page of door.pdf, А3 is another file,
        // and А9 is not among the sheets.
        books.arh.items << rtOpening("А2") << rtOpening("А3") << rtOpening("А9");
        // This item is on the right page but of the wrong kind: it has points too, yet an area
        // closes nothing.
        kol::ArhItem area = rtOpening("а1");
        area.method = kol::ArhMethod::Area;
        books.arh.items << area;
        QVERIFY(kol::recordedOpenings(books.arh, page).isEmpty());
        ToolResult r = kol::detectRegionOnPage(input, context, books, page);
        QVERIFY(r.isError);
        QVERIFY(r.text.endsWith(kLeakHint));

        // Blanks around the id and a lower-case letter still match sheet А1. The room now closes
        // although the input is unchanged and does not ask for close_openings.
        books.arh.items << rtOpening(" а1 ");
        QCOMPARE(kol::recordedOpenings(books.arh, page).size(), 1);
        r = kol::detectRegionOnPage(input, context, books, page);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.section('\n', 0, 0).endsWith("500 × 375 cm"));
    }

    void openingsOfDoorPage()
    {
        OrderToolsFixture f;
        rtCalibrated(f);
        ToolResult r = rtRun(f, "find_openings", R"({"sheet":"Л2"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The centre lies in the middle of the axis: (300 + 351.02) / 2 ≈ 325.5, with 369.69
        // midway between the faces at 362.6 and 376.77. At 1:50 the door's 51.02 pt make 90 cm and
        // the wall's 14.17 pt make 25 cm.
        QCOMPARE(r.text.split('\n'),
                 QStringList({"Л2 · „door.pdf“, стр. 1: 1 отвора в стените",
                              "о1 при 325,5 369,7: ширина 90 cm, стена 25 cm · надписи наблизо: "
                              "„220“ „80“ „260/150“",
                              "   face_a [[351.02,362.6],[300,362.6]] · face_b "
                              "[[351.02,376.77],[300,376.77]] · axis [[351.02,369.69],[300,369.69]]"}));
        QCOMPARE(r.detail, QString("1 отвора"));

        // The region must hold the opening's centre.
        r = rtRun(f, "find_openings", R"({"sheet":"Л2","x":0,"y":0,"width":320,"height":595})");
        // The strip ends at x 320: it holds the left part of the door, which starts at 300, but
        // not the centre at 325.5.
        QCOMPARE(r.detail, QString("0 отвора"));
    }

    void uncalibratedOpenings()
    {
        OrderToolsFixture f;
        f.attach("door.pdf", kolfix::doorPlan());
        const ToolResult r =
            rtRun(f, "find_openings", R"({"file":"door.pdf","x":100,"y":100,"width":500,"height":400})");
        // Without a scale the same door is given in points. Just the start is compared, because
        // the nearby labels follow.
        QVERIFY2(r.text.startsWith("„door.pdf“, стр. 1: 1 отвора в стените (листът не е калибриран — "
                                   "размерите в pt)\nо1 при 325,5 369,7: ширина 51 pt, стена 14,2 pt · "),
                 qPrintable(r.text));
    }

    // At most 120 entries are written; the first line counts them all.
    void manyOpenings()
    {
        OrderToolsFixture f;
        f.attach("rows.pdf", kolfix::doorRows(130));
        const ToolResult r = rtRun(f, "find_openings", R"({"file":"rows.pdf"})");
        const QStringList lines = r.text.split('\n');
        QCOMPARE(lines.first(), QString("„rows.pdf“, стр. 1: 130 отвора в стените (листът не е "
                                        "калибриран — размерите в pt)"));
        QCOMPARE(lines.size(), 1 + 2 * 120);
        QVERIFY2(lines.at(1).startsWith("о1 при 55 45: ширина 30 pt, стена 10 pt"), qPrintable(lines.at(1)));
        // After the heading each entry takes two lines, so entry k starts at index 2k − 1. For
        // о120 that is 239, the last but one of 241 lines.
        QVERIFY(lines.at(lines.size() - 2).startsWith("о120 при 775 485: "));
        QCOMPARE(r.detail, QString("130 отвора"));
    }

    void noOpenings()
    {
        OrderToolsFixture f;
        rtCalibrated(f);
        ToolResult r = rtRun(f, "find_openings", R"({"sheet":"Л1"})");
        // Finding nothing is a normal answer with advice on what to try; a region off the page, as
        // below, is an error.
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QString("Л1 · „plan.pdf“, стр. 1: 0 отвора в стените\nНяма намерени — стените може "
                                 "да са тънки линии (опитай min_width 0) или участъкът да е малък."));
        QCOMPARE(r.detail, QString("0 отвора"));
        r = rtRun(f, "find_openings", R"({"sheet":"Л2","x":900,"y":0,"width":5,"height":5})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QString("Участъкът е извън страницата (842 × 595 pt)."));
    }

    void refusals()
    {
        OrderToolsFixture f;
        rtCalibrated(f);
        // In a chat that has no order both tools give the same refusal.
        for (const char *tool : {"detect_region", "find_openings"}) {
            const ToolResult r = f.runIn("missing", tool, jsonObject(R"({"sheet":"Л1","x":1,"y":1})"));
            QVERIFY(r.isError);
            QCOMPARE(r.text, QString("Чатът не е към поръчка."));
        }
        // A coordinate given as text is refused, not turned into a number.
        ToolResult r = rtRun(f, "detect_region", R"({"sheet":"Л1","x":"240","y":300})");
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith("Невалиден вход за „detect_region“"), qPrintable(r.text));
        r = rtRun(f, "detect_region", R"({"sheet":"Л7","x":240,"y":300})");
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith("Няма лист „Л7“."), qPrintable(r.text));
        QCOMPARE(f.registry.find("detect_region")->title({}), QString("Контур около точка"));
        QCOMPARE(f.registry.find("find_openings")->icon(), QString("window"));
    }
};

ZMO_TEST(TestRegionTools)
#include "tst_regiontools.moc"
