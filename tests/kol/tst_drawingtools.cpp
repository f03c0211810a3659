// The drawing cache, page resolution, overlays and the tools list_drawings
// and view_drawing, run through the executor over a real order store.
#include "domains/kol/drawingcache.h"
#include "domains/kol/documents.h"
#include "domains/kol/overlay.h"
#include "domains/kol/toolfamily.h"
#include "kol/drawingfixture.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The calibration text is fixed because the closing list of list_drawings prints it in brackets
// after the scale.
kol::Sheet drawnSheet(const QString &id, const QString &file, int page, double mpp,
                 const QString &drawing = QString())
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = page;
    s.mpp = mpp;
    s.drawing = drawing;
    s.calibration = QStringLiteral("по мащаба");
    return s;
}

// The store pointer is borrowed from the fixture, so the context must not outlive it.
ToolContext drawingContext(const OrderToolsFixture &f)
{
    ToolContext c;
    c.orderId = f.order;
    c.store = f.store.get();
    c.by = QStringLiteral("агент");
    return c;
}

// Л1 in the structural and А1 in the architecture book, both on plan.pdf p. 1.
void calibratePlan(const OrderToolsFixture &f)
{
    kol::Book book;
    book.sheets << drawnSheet("Л1", "plan.pdf", 1, 0.01, "Кофражен план");
    // On failure QVERIFY returns from this helper alone and the calling test runs on, though it is
    // already marked as failed.
    QVERIFY(!saveKolBook(drawingContext(f), book, 0, "лист Л1").isError);
    kol::ArhBook arh;
    // The same page gets a second scale, twice the first, so a test can tell from the output which
    // of the two sheets was used.
    arh.sheets << drawnSheet("А1", "plan.pdf", 1, 0.02, "Разпределение");
    QVERIFY(!saveArhBook(drawingContext(f), arh, 0, "лист А1").isError);
}

// Returns an empty path when the file cannot be opened or is written short. The file is closed and
// flushed when the local object is destroyed, so the caller can read it at once.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

} // namespace

// Most tests here attach files to a temporary order, run a tool by name and compare its text,
// detail line and images. The overlay test calls its function directly with books made in memory,
// and the two cache tests work on files in a temporary folder. Expected sizes and scales follow
// from the fixture plan, a page of 842 × 595 pt.
class TestDrawingTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void familyTable()
    {
        const QList<kol::ToolIdentity> &family = kol::toolFamily();
        QCOMPARE(family.size(), 41);
        QSet<QString> names;
        for (const kol::ToolIdentity &row : family)
            names.insert(QString::fromLatin1(row.name));
        // The set drops duplicates, so an equal size proves that the tool names are unique.
        QCOMPARE(names.size(), 41);
        QCOMPARE(kol::familyTitle("set_timber_scope"), kol::familyTitle("set_steel_scope"));
        QCOMPARE(kol::familyIcon("steel_profiles"), QString("manage_search"));

        OrderToolsFixture f;
        Tool *list = f.registry.find("list_drawings");
        Tool *view = f.registry.find("view_drawing");
        // Both pointers are used right below, so the test has to stop here if either tool is not
        // registered.
        QVERIFY(list && view);
        QCOMPARE(list->icon(), QString("layers"));
        QCOMPARE(list->title({}), QString("Чертежите на поръчката"));
        QCOMPARE(list->title({{"file", "x.pdf"}}), list->title({}));
        // Giving a width turns the title into one about a region; without it the whole drawing is
        // named.
        QCOMPARE(view->title({{"sheet", "Л1"}, {"width", 10}}), QString("Оглежда участък от Л1"));
        QCOMPARE(view->title({{"file", "plan.pdf"}}), QString("Оглежда plan.pdf"));
        const QList<Tool *> tools = f.registry.available();
        // The two tools must stay neighbours in the registry, the list just before the view.
        QCOMPARE(tools.indexOf(view), tools.indexOf(list) + 1);
    }

    // Both tools get empty input, which view_drawing would otherwise reject for naming no sheet or
    // file. The check for an order therefore comes first.
    void noOrder()
    {
        OrderToolsFixture f;
        for (const char *tool : {"list_drawings", "view_drawing"}) {
            const ToolResult r = f.runIn("missing", tool, {});
            QVERIFY(r.isError);
            QCOMPARE(r.text, QString("Чатът не е към поръчка."));
        }
    }

    void listWithoutPdf()
    {
        OrderToolsFixture f;
        ToolResult r = f.run("list_drawings", {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QString("Няма прикачени PDF чертежи — помоли потребителя да прикачи "
                                 "чертежите (PDF)."));
        // An attachment that is not a PDF changes nothing: the answer must be the same as with no
        // attachment.
        f.attach("бележки.csv", "a;b\n1;2\n");
        QCOMPARE(f.run("list_drawings", {}).text, r.text);
    }

    // 60 of 75 pages listed, a broken PDF reported in its line.
    void listLargeSetAndBrokenFile()
    {
        OrderToolsFixture f;
        f.attach("bad.pdf", "not a pdf at all");
        ToolResult r = f.run("list_drawings", {});
        // An unreadable file does not fail the whole call. It is counted as a PDF with 0 pages,
        // and its line explains the reason.
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QString("„bad.pdf“: PDF файлът не може да бъде прочетен — файлът не е "
                                 "PDF или е повреден."));
        QCOMPARE(r.detail, QString("1 PDF, 0 стр."));

        f.attach("set.pdf", kolfix::drawingSet(75));
        r = f.run("list_drawings", {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList lines = r.text.split('\n');
        // One line for the broken file, one heading, 60 pages and one closing line make 63, so the
        // last index is 62.
        QCOMPARE(lines.size(), 1 + 1 + 60 + 1);
        QCOMPARE(lines.at(1), QString("„set.pdf“ — 75 стр."));
        QVERIFY2(lines.at(2).startsWith("  стр. 1: 842 × 595 pt, думи 2, едри надписи: SHEET1 "
                                        "detail"),
                 qPrintable(lines.at(2)));
        QVERIFY(lines.at(61).startsWith("  стр. 60: "));
        QCOMPARE(lines.at(62), QString("  … още 15 страници"));
        // The detail counts the pages listed, 60, not the 75 that the file has.
        QCOMPARE(r.detail, QString("2 PDF, 60 стр."));
        QVERIFY(!r.text.contains("Калибрирани листове:"));
    }

    // Scales once each in order, the largest lettering, the later sheet of
    // the page and the closing list of sheets.
    void listPlanWithSheets()
    {
        OrderToolsFixture f;
        f.attach("plan.pdf", kolfix::planDrawing());
        calibratePlan(f);
        const ToolResult r = f.run("list_drawings", {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList lines = r.text.split('\n');
        QCOMPARE(lines.at(0), QString("„plan.pdf“ — 1 стр."));
        const QString page = lines.at(1);
        QVERIFY2(page.startsWith("  стр. 1: 842 × 595 pt, думи 8, мащаб 1:50, 1:100, едри надписи: "
                                 "PLAN ETAZH "),
                 qPrintable(page));
        // Two sheets lie on this page, but its line names just the later one, from the
        // architecture book. The closing list further down shows both.
        QVERIFY2(page.endsWith(" list · лист А1 (Разпределение, 0,02 m/pt)"), qPrintable(page));
        // Single letters on the plan must not take up room among the large lettering.
        QVERIFY(!page.contains(" A ") && !page.contains(" B "));
        QCOMPARE(lines.mid(2), QStringList({"", "Калибрирани листове:",
                                            "- Л1: „plan.pdf“ стр. 1 — Кофражен план, 0,01 m/pt (по мащаба)",
                                            "- А1: „plan.pdf“ стр. 1 — Разпределение, 0,02 m/pt (по мащаба)"}));
        QCOMPARE(r.detail, QString("1 PDF, 1 стр."));
    }

    void viewErrors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        // Inputs are kept as raw JSON and parsed in the test, so each row shows exactly what a
        // caller would send.
        QTest::newRow("no sheet") << QByteArray(R"({"sheet":"Л9"})")
                                  << "Няма лист „Л9“. Листовете се създават с calibrate_sheet; "
                                     "преди това ползвай file и page.";
        QTest::newRow("nothing named") << QByteArray("{}") << "Посочи sheet (Л1…) или file и page.";
        QTest::newRow("no such file") << QByteArray(R"({"file":"fasada.pdf"})")
                                      << "Няма прикачен файл „fasada.pdf“ (list_drawings показва чертежите).";
        QTest::newRow("not a pdf") << QByteArray(R"({"file":"бележки.csv"})")
                                   << "„бележки.csv“ не е PDF — чертежите трябва да са PDF.";
        QTest::newRow("page 2") << QByteArray(R"({"file":"plan.pdf","page":2})")
                                << "„plan.pdf“ има 1 страница.";
        // x = 900 lies beyond the page width of 842, so nothing of the region is left.
        QTest::newRow("outside") << QByteArray(R"({"file":"plan.pdf","x":900,"width":50,"height":20})")
                                 << "Участъкът е извън страницата (842 × 595 pt).";
        // Here the start is on the page, but a region without a width has no extent and gets the
        // same answer.
        QTest::newRow("x without width") << QByteArray(R"({"file":"plan.pdf","x":10})")
                                         << "Участъкът е извън страницата (842 × 595 pt).";
    }
    void viewErrors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        OrderToolsFixture f;
        f.attach("plan.pdf", kolfix::planDrawing());
        f.attach("бележки.csv", "a;b\n1;2\n");
        const ToolResult r = f.run("view_drawing", jsonObject(input.constData()));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        QVERIFY(r.images.isEmpty());
    }

    // A 50 × 20 pt region is drawn at 12 px/pt and framed by the rulers.
    void viewRegion()
    {
        OrderToolsFixture f;
        f.attach("plan.pdf", kolfix::planDrawing());
        ToolResult r = f.run("view_drawing", jsonObject(R"({"file":"plan.pdf","x":0,"y":0,"width":50,"height":20})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // 50 × 12 = 600 and 20 × 12 = 240. The detail gives the size of the drawing itself,
        // without the rulers, and 1 / 12 gives the 0,083 pt per pixel in the text.
        QCOMPARE(r.detail, QString("600 × 240 px"));
        QCOMPARE(r.text, QString("„plan.pdf“, стр. 1 · участък x 0…50, y 0…20 pt · 1 px ≈ 0,083 pt "
                                 "· листът не е калибриран"));
        QCOMPARE(r.images.size(), 1);
        const QImage png = QImage::fromData(r.images.at(0), "PNG");
        // The rulers add 88 pixels in each direction: 600 + 88 and 240 + 88.
        QCOMPARE(png.size(), QSize(688, 328));

        // Negative sizes run left and up from the start, so the region is x 0 to 2000 and y 0 to
        // 1000, which is then cut to the page. The long side gets the 1500 pixels and the other
        // 1500 × 595 / 842, about 1060.
        r = f.run("view_drawing", jsonObject(R"({"file":"plan.pdf","x":2000,"y":1000,"width":-2000,"height":-1000,"max_px":1500})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, QString("1500 × 1060 px"));
    }

    // A calibrated page shows its sheet; a turned picture outlines nothing.
    void viewCalibratedAndTurned()
    {
        OrderToolsFixture f;
        f.attach("plan.pdf", kolfix::planDrawing());
        calibratePlan(f);
        // The sheet wins over file and page, both of which name something else here, and its id is
        // matched without regard to spaces or case.
        ToolResult r = f.run("view_drawing", jsonObject(R"({"sheet":" л1 ","file":"other.pdf","page":4,"x":100,"y":100,"width":200,"height":100})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // 0,143 pt per pixel is about 7 pixels per point, so the 200 pt wide region is some 1400
        // pixels wide.
        QVERIFY2(r.text.startsWith("Л1 · „plan.pdf“, стр. 1 · участък x 100…300, y 100…200 pt · "
                                   "1 px ≈ 0,143 pt · калибрация 0,01 m/pt (1 pt = 1 cm)"),
                 qPrintable(r.text));
        // No sheet is named, so it is found from the file and page. Two match, and the later one,
        // А1, is taken.
        r = f.run("view_drawing", jsonObject(R"({"file":"plan.pdf","rotate":90,"show_elements":true})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith("А1 · „plan.pdf“, стр. 1"), qPrintable(r.text));
        QVERIFY(!r.text.contains("очертани елементи"));
        QVERIFY2(r.text.endsWith(" · завъртяна на 90° по часовниковата стрелка: хоризонталната "
                                 "линийка е y (расте наляво), вертикалната — x (расте надолу)"),
                 qPrintable(r.text));
        // value(0) gives empty bytes when there is no image, which leads to a null image and a
        // failed check instead of an access out of range. The landscape page has to come out
        // upright after the quarter turn.
        const QImage png = QImage::fromData(r.images.value(0), "PNG");
        QVERIFY(png.height() > png.width());
    }

    // Items of every sheet on the page are drawn, from every book, in order.
    void overlayOfPage()
    {
        kol::OrderBooks books;
        books.book.sheets << drawnSheet("Л1", "plan.pdf", 1, 0.01);
        books.arh.sheets << drawnSheet("А1", "plan.pdf", 1, 0.01) << drawnSheet("А2", "plan.pdf", 2, 0.01);
        books.book.elements << kol::Element{"К1", kol::Kind::Column, "1", "л1", 0, 2.8,
                                            QPolygonF({{0, 0}, {10, 0}, {10, 10}}), {}, {}}
                            << kol::Element{"Ф1", kol::Kind::PadFooting, "0", "Л1", 2, 0.5,
                                            QPolygonF({{0, 0}, {20, 0}, {20, 20}}), {}, {}};
        kol::Rebar rebar;
        rebar.no = 3;
        rebar.sheet = "Л1";
        rebar.x = 50;
        rebar.y = 60;
        rebar.text = "N5 ф12/15";
        books.book.rebars << rebar;
        const QPolygonF three({{1, 1}, {5, 5}, {9, 9}});
        // All items share the same three points, so the number of shapes that each one yields
        // depends on its method alone.
        auto arhItem = [&three](int no, const char *group, const char *sheet, kol::ArhMethod method) {
            kol::ArhItem item;
            item.no = no;
            item.group = group;
            item.sheet = sheet;
            item.method = method;
            item.points = three;
            return item;
        };
        // Sheet ids are looked up in the item's own book. Item 3 names a sheet of the structural
        // book, and item 4 a sheet on page 2, so neither is drawn.
        books.arh.items << arhItem(1, "мазилка", "А1", kol::ArhMethod::Count)
                        << arhItem(2, "", "А1", kol::ArhMethod::Opening)
                        << arhItem(3, "", "Л1", kol::ArhMethod::Area)
                        << arhItem(4, "", "А2", kol::ArhMethod::Area);
        // The timber book has no sheets at all, so this board must be left out although its sheet
        // id exists in the structural book.
        kol::WoodItem board;
        board.no = 5;
        board.sheet = "Л1";
        board.method = kol::WoodMethod::Board;
        board.points = three;
        books.wood.items << board;
        kol::DrawingPage page;
        page.name = "plan.pdf";
        page.page = 1;
        page.sheet = "Л1";
        const QList<kol::OverlayShape> shapes = kol::sheetOverlay(books, page);
        QStringList labels;
        for (const kol::OverlayShape &s : shapes)
            labels << s.label;
        // The counted item yields one marker per point and labels just the first. The opening
        // follows, then the elements, with the step after a slash when there is one, and the rebar
        // note last. The №3 belongs to that note, not to architecture item 3.
        QCOMPARE(labels, QStringList({"№1", "", "", "№2", "К1", "Ф1/2", "№3 N5 ф12/15"}));
        // The second counted point is (5, 5), and its marker is a square reaching 3 points to each
        // side, from 2 to 8.
        QCOMPARE(shapes.at(1).outline, QPolygonF({{2, 2}, {8, 2}, {8, 8}, {2, 8}}));
        QCOMPARE(shapes.at(3).color, QColor(201, 42, 42));
        QVERIFY(!shapes.at(3).filled);
        QCOMPARE(shapes.at(4).color, QColor(214, 40, 40));
        // A note has a position but no outline, so it is drawn as a diamond with its corners 3
        // points away from (50, 60).
        QCOMPARE(shapes.at(6).outline, QPolygonF({{50, 57}, {53, 60}, {50, 63}, {47, 60}}));
        QCOMPARE(shapes.at(6).color, QColor(201, 42, 42));
        // The page's sheet id is unchanged, yet nothing is drawn: the file name has to match as
        // well.
        page.name = "other.pdf";
        QVERIFY(kol::sheetOverlay(books, page).isEmpty());
    }

    // The ninth document evicts the least recently used one with its pages.
    void cacheEvictsLeastRecent()
    {
        QTemporaryDir dir;
        QStringList paths;
        // The nine files have the same content, so the cache must tell them apart by path.
        for (int i = 0; i < 9; ++i)
            paths << writeTemp(dir, QString("d%1.pdf").arg(i), kolfix::planDrawing());
        QString error;
        // The first document's pages are read first; the others follow it.
        QVERIFY(!kol::cachedWords(paths.at(0), 1).isEmpty());
        QVERIFY(!kol::cachedSegments(paths.at(0), 1).isEmpty());
        for (int i = 1; i < 8; ++i)
            QVERIFY2(kol::openCachedPdf(paths.at(i), &error), qPrintable(error));
        QVERIFY(!kol::cachedWords(paths.at(0), 1).isEmpty()); // a page hit does not move it
        // After this the order is 1, 7, 6, 5, 4, 3, 2, 0, which leaves the first file as the next
        // to go.
        QVERIFY(kol::openCachedPdf(paths.at(1), &error));     // a document hit does
        // This cache is shared by the whole process. Opening eight files here has already pushed
        // out whatever earlier tests left in it, so the size and order are predictable.
        kol::DrawingCache &cache = kol::DrawingCache::instance();
        QCOMPARE(cache.recent().size(), 8);
        QCOMPARE(cache.recent().constFirst(), paths.at(1));
        QVERIFY(cache.holdsWords(paths.at(0), 1) && cache.holdsSegments(paths.at(0), 1));
        QVERIFY(kol::openCachedPdf(paths.at(8), &error));
        QCOMPARE(cache.recent().size(), 8);
        // File 0 goes although its words were read after files 2 to 7 were opened, because reading
        // cached pages does not renew a document.
        QVERIFY(!cache.recent().contains(paths.at(0)));
        QVERIFY(cache.recent().contains(paths.at(1)));
        QVERIFY(!cache.holdsWords(paths.at(0), 1));
        QVERIFY(!cache.holdsSegments(paths.at(0), 1));

        // A file that cannot be opened reports an error and takes no slot, so no good document is
        // evicted for it.
        QVERIFY(!kol::openCachedPdf(writeTemp(dir, "bad.pdf", "no pdf"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(cache.recent().size(), 8);
    }

    // Page lists over the byte budget push out older documents.
    void cacheKeepsItsByteBudget()
    {
        QTemporaryDir dir;
        const QString a = writeTemp(dir, "a.pdf", kolfix::planDrawing());
        const QString b = writeTemp(dir, "b.pdf", kolfix::planDrawing());
        // A separate cache with a budget of 100 bytes keeps this test independent of the shared
        // one and makes a single page list matter.
        kol::DrawingCache cache(100);
        QVERIFY(!cache.words(a, 1).isEmpty());
        QVERIFY(cache.pageBytes() > 0);
        QVERIFY(!cache.segments(b, 1).isEmpty());
        // The older document is dropped completely, not just its words, while the one being read
        // stays.
        QCOMPARE(cache.recent(), QStringList{b});
        QVERIFY(!cache.holdsWords(a, 1));
        QVERIFY(cache.holdsSegments(b, 1));
        // The bytes of the evicted list must be subtracted again: what remains is the number of
        // segments of b times the size of one.
        QCOMPARE(cache.pageBytes(), qint64(cache.segments(b, 1).size() * sizeof(kol::Segment)));
    }
};

ZMO_TEST(TestDrawingTools)
#include "tst_drawingtools.moc"
