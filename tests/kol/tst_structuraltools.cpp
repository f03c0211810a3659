// The element tools with regions of detect_region, and the item geometry
// reader, through the executor over a real order store on the generated
// structure plan.
#include "domains/kol/documents.h"
#include "domains/kol/itemgeometry.h"
#include "domains/kol/regionstore.h"
#include "kol/kolmeta.h"
#include "kol/structurefixture.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Builds by hand the context that the executor would otherwise supply, for the tests that call
// kol::readItemGeometry directly. The store pointer is borrowed from the fixture, so the fixture
// must outlive the returned context.
ToolContext stContext(const OrderToolsFixture &f)
{
    ToolContext c;
    c.chatId = QStringLiteral("c1");
    c.orderId = f.order;
    c.store = f.store.get();
    c.by = QStringLiteral("агент");
    return c;
}

// The tool name goes through fromLatin1 and so must be plain ASCII; Cyrillic belongs in the JSON,
// which is passed on as UTF-8 bytes.
ToolResult stRun(const OrderToolsFixture &f, const char *tool, const QByteArray &json)
{
    return f.run(QString::fromLatin1(tool), jsonObject(json.constData()));
}

// plan.pdf as Л1 at 0,01 m/pt.
void stCalibrated(OrderToolsFixture &f)
{
    f.attach("plan.pdf", kolfix::structurePlan());
    // The two points lie 400 pt apart and stand for 4 m, so the scale is 4 / 400 = 0,01 m/pt.
    // Every expected area and length below rests on it.
    const ToolResult r = stRun(
        f, "calibrate_sheet",
        R"({"file":"plan.pdf","drawing":"План","points":[[100,100],[500,100]],"meters":4})");
    // A failed check here returns from this helper only. The calling test is marked as failed but
    // still runs on.
    QVERIFY2(!r.isError, qPrintable(r.text));
}

// The region id that detect_region gives for a point of Л1.
QString stRegion(const OrderToolsFixture &f, int x, int y)
{
    const ToolResult r =
        stRun(f, "detect_region", QStringLiteral(R"({"sheet":"Л1","x":%1,"y":%2})").arg(x).arg(y).toUtf8());
    // The id is read from the start of the reply and must be followed by a space, so a change to
    // that first line of the tool's text breaks the tests that use regions.
    static const QRegularExpression id(QStringLiteral("^region_id (r\\d+) "));
    // An error reply does not match the pattern, and captured(1) is then an empty string, which
    // callers can check for.
    return id.match(r.text).captured(1);
}

// Takes the geometry as bare JSON members without braces, so one template serves outlines given by
// points, by region and with openings. The slab is always П1, 0,2 m thick, on Л1.
QByteArray stSlab(const QString &geometry)
{
    return QStringLiteral(R"({"elements":[{"kind":"slab","level":"+0,00","id":"П1","sheet":"Л1","height":0.2,%1}]})")
        .arg(geometry)
        .toUtf8();
}

// Four corners without a repeated first point. QPolygonF compares point by point, so the starting
// corner and the direction matter wherever the result is an expected value.
QPolygonF stRect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

} // namespace

// Each test builds its own fixture and calibrates plan.pdf in it, so no order data passes between
// tests. Most go through the tools by stRun and check both the reply and the stored book; the
// geometry tests call the reader itself with a context from stContext.
class TestStructuralTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The slab's outline and its opening from detect_region; a later region
    // replaces the outline and keeps the opening.
    void regionsOfDetectRegion()
    {
        OrderToolsFixture f;
        stCalibrated(f);
        const QString slab = stRegion(f, 150, 200);
        // This point lies inside the opening, which spans 301 to 351 across and 150 to 200 down,
        // so the region found is the opening and not the slab around it.
        const QString hole = stRegion(f, 325, 175);
        QVERIFY(!slab.isEmpty() && !hole.isEmpty());
        // The item carries a region and points together. The triangle of 9 pt sides is there to be
        // ignored: the region must win, as the outline read back below shows.
        ToolResult r = stRun(f, "add_elements",
                             stSlab(QStringLiteral(R"("region_id":"%1","points":[[0,0],[9,0],[9,9]],"hole_region_ids":["%2"])")
                                        .arg(slab, hole)));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The outline is 4 × 1,5 m and the opening 0,5 × 0,5 m. Area is 6 − 0,25 = 5,75 m²; the
        // perimeter counts the opening's edge too, 11 + 2 = 13 m. Times 0,2 m that gives 1,15 m³
        // and 2,6 m² of formwork.
        QCOMPARE(r.text, QString("Записан 1 елемент:\n- Плоча П1 (+0,00, Л1): площ 5,75 m², "
                                 "периметър 13 m, h = 0,2 m → площ 5,75 m², обем 1,15 m³, "
                                 "обрамчване 2,6 m²"));
        kol::Book book = kol::loadBook(f.store.get(), f.order);
        QCOMPARE(book.elements.size(), 1);
        QCOMPARE(book.elements.first().outline.boundingRect(), QRectF(101, 100, 400, 150));
        QCOMPARE(book.elements.first().holes.size(), 1);

        // A smaller outline drawn by points, then the region again: the
        // opening stays through both.
        r = stRun(f, "edit_elements",
                  R"({"changes":[{"kind":"slab","level":"+0,00","id":"П1","set":{"points":[[200,120],[480,120],[480,240],[200,240]],"snap":false}}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The id is padded with spaces on purpose: the tool has to trim it before looking the
        // region up.
        r = stRun(f, "edit_elements",
                  QStringLiteral(R"({"changes":[{"kind":"slab","level":"+0,00","id":"П1","set":{"region_id":" %1 "}}]})")
                      .arg(slab)
                      .toUtf8());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The book was read before the two edits, so it has to be loaded again to see them.
        book = kol::loadBook(f.store.get(), f.order);
        QCOMPARE(book.elements.first().outline.boundingRect(), QRectF(101, 100, 400, 150));
        QCOMPARE(book.elements.first().holes.size(), 1);
        // The count alone would not show an opening that was moved or redrawn, so its place is
        // compared as well.
        QCOMPARE(book.elements.first().holes.first().boundingRect(), QRectF(301, 150, 50, 50));
    }

    // A region kept from another order, file or page is refused by the
    // sheet's id.
    void regionOfAnotherDrawing_data()
    {
        // The fixture's order id is not known while the rows are built, because the fixture is
        // created in the test body; the empty value is replaced there.
        QTest::addColumn<QString>("order"); // empty: the fixture's order
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("accepted");
        // The accepted row is the control. Each row after it changes one of order, file and page,
        // so a refusal can only come from that field.
        QTest::newRow("this page") << QString() << "plan.pdf" << 1 << true;
        QTest::newRow("page 2") << QString() << "plan.pdf" << 2 << false;
        QTest::newRow("another file") << QString() << "detail.pdf" << 1 << false;
        QTest::newRow("another order") << "o-other" << "plan.pdf" << 1 << false;
    }
    void regionOfAnotherDrawing()
    {
        QFETCH(QString, order);
        QFETCH(QString, input);
        QFETCH(int, page);
        QFETCH(bool, accepted);
        OrderToolsFixture f;
        stCalibrated(f);
        kol::StoredRegion region;
        region.orderId = order.isEmpty() ? f.order : order;
        region.inputName = input;
        region.page = page;
        region.polygon = stRect(600, 400, 50, 50);
        // The region goes straight into the store, without detect_region, so that its origin can
        // be set freely. The store is one instance for the whole process, so the test uses the id
        // it returns and assumes no fixed number.
        const QString id = kol::RegionStore::instance().add(region);
        const ToolResult r =
            stRun(f, "add_elements", stSlab(QStringLiteral(R"("region_id":"%1")").arg(id)));
        QCOMPARE(r.isError, !accepted);
        if (!accepted)
            QCOMPARE(r.text, QString("Нищо не е записано:\n- 1. П1: Областта %1 е от друг чертеж "
                                     "(не от Л1).")
                                 .arg(id));
    }

    // What the reader makes of each item; line mode closes a polyline only
    // when asked, and a region always.
    void itemGeometry_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("lineMode");
        QTest::addColumn<QPolygonF>("outline");
        QTest::addColumn<QList<QPolygonF>>("holes");
        QTest::addColumn<bool>("given");
        // These must equal the values that itemGeometry() puts into the outputs before the call. A
        // row that expects them says that the reader left that output alone.
        const QPolygonF start = stRect(0, 0, 5, 5);
        const QList<QPolygonF> startHoles{stRect(1, 1, 1, 1)};
        QTest::newRow("nothing") << "{}" << false << start << startHoles << false;
        // A last point equal to the first is removed, so four points given become three. Outside
        // line mode the outline is closed by meaning and not by a repeated point.
        QTest::newRow("closing point dropped")
            << R"({"points":[[600,400],[610,400],[610,410],[600,400]]})" << false
            << QPolygonF({{600, 400}, {610, 400}, {610, 410}}) << startHoles << true;
        // Snapping moves x by one point, 200 to 201 and 230 to 231, and leaves y alone. The next
        // row sends the same points with snapping off and gets them back unchanged.
        QTest::newRow("snapped onto line ends")
            << R"({"points":[[200,300],[230,300],[230,340]]})" << false
            << QPolygonF({{201, 300}, {231, 300}, {231, 340}}) << startHoles << true;
        QTest::newRow("snap off")
            << R"({"points":[[200,300],[230,300],[230,340]],"snap":false})" << false
            << QPolygonF({{200, 300}, {230, 300}, {230, 340}}) << startHoles << true;
        // An empty list differs from an absent key: it removes the openings already there and
        // counts as geometry given.
        QTest::newRow("empty holes") << R"({"holes":[]})" << false << start << QList<QPolygonF>()
                                     << true;
        QTest::newRow("line open")
            << R"({"points":[[600,400],[610,400],[610,410]]})" << true
            << QPolygonF({{600, 400}, {610, 400}, {610, 410}}) << startHoles << true;
        QTest::newRow("line closed")
            << R"({"points":[[600,400],[610,400],[610,410]],"closed":true})" << true
            << QPolygonF({{600, 400}, {610, 400}, {610, 410}, {600, 400}}) << startHoles << true;
        // Closing a line of two points would only run back over it, so the request is ignored and
        // no third point is added.
        QTest::newRow("line of two points stays open")
            << R"({"points":[[600,400],[610,400]],"closed":true})" << true
            << QPolygonF({{600, 400}, {610, 400}}) << startHoles << true;
    }
    void itemGeometry()
    {
        QFETCH(QString, item);
        QFETCH(bool, lineMode);
        QFETCH(QPolygonF, outline);
        QFETCH(QList<QPolygonF>, holes);
        QFETCH(bool, given);
        OrderToolsFixture f;
        stCalibrated(f);
        const kol::Book book = kol::loadBook(f.store.get(), f.order);
        QPolygonF readOutline = stRect(0, 0, 5, 5);
        QList<QPolygonF> readHoles{stRect(1, 1, 1, 1)};
        // Starts as the opposite of the expected value, so the comparison fails if the reader does
        // not write it at all.
        bool readGiven = !given;
        QString error;
        // The sheet id is passed in lower case and with spaces around it, and must still find Л1.
        QVERIFY2(kol::readItemGeometry(QJsonDocument::fromJson(item.toUtf8()).object(),
                                       stContext(f), book.sheets, QStringLiteral(" л1 "),
                                       &readOutline, &readHoles, &readGiven, &error, lineMode),
                 qPrintable(error));
        QCOMPARE(readOutline, outline);
        QCOMPARE(readHoles, holes);
        QCOMPARE(readGiven, given);
    }

    // A region in line mode comes back closed.
    void regionInLineMode()
    {
        OrderToolsFixture f;
        stCalibrated(f);
        const QString id = stRegion(f, 150, 200);
        const kol::Book book = kol::loadBook(f.store.get(), f.order);
        QPolygonF outline;
        QList<QPolygonF> holes;
        bool given = false;
        QString error;
        QVERIFY2(kol::readItemGeometry(QJsonObject{{QStringLiteral("region_id"), id}}, stContext(f),
                                       book.sheets, QStringLiteral("Л1"), &outline, &holes, &given,
                                       &error, true),
                 qPrintable(error));
        // The region's four corners plus the first one again. The item has no "closed" key, so the
        // closing comes from the region itself.
        QCOMPARE(outline.size(), 5);
        QCOMPARE(outline.constLast(), outline.constFirst());
    }

    // Every item needs its sheet's drawing, even one that changes a height.
    void drawingMissing()
    {
        OrderToolsFixture f;
        stCalibrated(f);
        // The column has to be stored while the drawing is still attached; otherwise the edit
        // below could be refused for not finding К1.
        QVERIFY(!stRun(f, "add_elements",
                       R"({"elements":[{"kind":"column","level":"+0,00","id":"К1","sheet":"Л1","height":2.8,"points":[[600,400],[610,400],[610,410],[600,410]]}]})")
                     .isError);
        // Takes the attached files away from the order but leaves the stored book, so the column
        // and its sheet still name plan.pdf.
        f.setInputRecords(QJsonArray());
        const ToolResult r = stRun(
            f, "edit_elements",
            R"({"changes":[{"kind":"column","level":"+0,00","id":"К1","set":{"height":3}}]})");
        QCOMPARE(r.text, QString("Нищо не е записано:\n- К1: Няма прикачен файл „plan.pdf“ "
                                 "(list_drawings показва чертежите)."));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
ZMO_TEST(TestStructuralTools)
#include "tst_structuraltools.moc"
