// Layers and pages of the architecture and timber books.
#include "domains/kol/books.h"
#include "domains/kol/layers.h"
#include "support/testmain.h"

#include <QtTest>

// Checks which layer each measured item of a book lands in, and how those layers become titled
// pages per sheet. Small helpers build sheets and items in memory, the tests put them into a book,
// and the results of the layer and page functions are compared as plain strings. The layer maps
// are keyed by item number, so numbers must be unique within a book, and the order of the items is
// part of the input. The metatype declaration lets a list of items travel through a QTest data
// column.
Q_DECLARE_METATYPE(QList<kol::ArhItem>)

namespace booklayers {

// Takes the top left corner and the size, not two corners: rect(100, 50, 300, 200) spans x 100 to
// 400 and y 50 to 250. The ring is left open, with four points and no repeat of the first.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

kol::Sheet sheet(const QString &id, const QString &drawing, const QString &file = "plan.pdf")
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.drawing = drawing;
    s.mpp = 0.01;
    return s;
}

// The sheet id is written in lower case while the books here hold it in upper case, so the rows
// that expect a layer also prove that ids match regardless of case.
kol::ArhItem area(int no, const QString &kind, const QPolygonF &points,
                  kol::ArhMethod method = kol::ArhMethod::Area, const QString &group = "flooring")
{
    kol::ArhItem it;
    it.no = no;
    it.group = group;
    it.kind = kind;
    it.sheet = QStringLiteral("а1");
    it.method = method;
    it.points = points;
    return it;
}

// Joins sheet, layer and title into one string per page, so that a single comparison covers the
// page order and all three fields.
QStringList titles(const QList<kol::LayerPage> &pages)
{
    QStringList out;
    for (const kol::LayerPage &p : pages)
        out << p.sheet + "|" + p.layer + "|" + p.title;
    return out;
}

using Items = QList<kol::ArhItem>;


class TestBookLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arhLayers_data()
    {
        QTest::addColumn<Items>("items");
        QTest::addColumn<QStringList>("layers"); // by item, in book order

        const QPolygonF rooms = rect(0, 0, 300, 200);
        // The shared part is 200 × 150, far above the limit. The kind is given with spaces around
        // it and has to appear trimmed in the layer name.
        QTest::newRow("second kind over the first")
            << Items{area(1, "Ламинат", rooms), area(2, " Теракот ", rect(100, 50, 300, 200))}
            << QStringList{"Настилки", "Настилки: Теракот"};
        // The same two kinds with the roles swapped: the first item in the book keeps the base
        // layer, whatever its kind.
        QTest::newRow("book order decides")
            << Items{area(1, "Теракот", rooms), area(2, "Ламинат", rooms)}
            << QStringList{"Настилки", "Настилки: Ламинат"};
        // The second rectangle starts at x = 300, where the first one ends, so the common area is
        // zero and both stay together.
        QTest::newRow("touching along an edge")
            << Items{area(1, "Ламинат", rooms), area(2, "Теракот", rect(300, 0, 100, 200))}
            << QStringList{"Настилки", "Настилки"};
        // The rectangles share x 29 to 30 and y 19 to 20, an area of 1, which still counts as
        // touching.
        QTest::newRow("overlap of one square point")
            << Items{area(1, "Ламинат", rect(0, 0, 30, 20)), area(2, "Теракот", rect(29, 19, 10, 10))}
            << QStringList{"Настилки", "Настилки"};
        // Moving the start to x = 28 makes the shared area 2 × 1 = 2, enough to split. This row
        // and the one before pin the limit from both sides.
        QTest::newRow("overlap of two square points")
            << Items{area(1, "Ламинат", rect(0, 0, 30, 20)), area(2, "Теракот", rect(28, 19, 10, 10))}
            << QStringList{"Настилки", "Настилки: Теракот"};
        // The second item spans x 110 to 190 and y 60 to 140, wholly inside the hole at 100 to 200
        // and 50 to 150, so holes must be subtracted before the overlap is measured.
        QTest::newRow("overlap inside a hole")
            << Items{[&] {
                         kol::ArhItem a = area(1, "Ламинат", rooms);
                         a.holes = {rect(100, 50, 100, 100)};
                         return a;
                     }(),
                     area(2, "Теракот", rect(110, 60, 80, 80))}
            << QStringList{"Настилки", "Настилки"};
        // Full overlap does not split items of the same kind; the test is between kinds.
        QTest::newRow("one kind overlapping itself")
            << Items{area(1, "Ламинат", rooms), area(2, "Ламинат", rooms)}
            << QStringList{"Настилки", "Настилки"};
        // The third item misses the first and covers the second. The second already sits in the
        // base layer, so the third has to leave it.
        QTest::newRow("a later kind meets only placed ones")
            << Items{area(1, "Ламинат", rooms), area(2, "Теракот", rect(0, 300, 300, 200)),
                     area(3, "Мокет", rect(0, 300, 300, 200))}
            << QStringList{"Настилки", "Настилки", "Настилки: Мокет"};
        // Items 2 and 3 share a kind but not a layer: the area moves out, the wall does not. A
        // layer is therefore decided per item and cannot be looked up by kind alone.
        QTest::newRow("walls stay in the base layer")
            << Items{area(1, "Замазка", rooms, kol::ArhMethod::Area, "plaster"),
                     area(2, "Боя таван", rooms, kol::ArhMethod::Area, "plaster"),
                     area(3, "Боя таван", rooms, kol::ArhMethod::Wall, "plaster")}
            << QStringList{"Замазки, мазилки и шпакловки",
                           "Замазки, мазилки и шпакловки: Боя таван",
                           "Замазки, мазилки и шпакловки"};
        // The first item gives a group title where the group key is expected, the second names a
        // sheet that the book lacks. Neither gets a layer.
        QTest::newRow("unknown group or sheet")
            << Items{area(1, "Ламинат", rooms, kol::ArhMethod::Area, "Настилки"),
                     [&] {
                         kol::ArhItem a = area(2, "Ламинат", rooms);
                         a.sheet = "А9";
                         return a;
                     }()}
            << QStringList{"", ""};
    }

    void arhLayers()
    {
        QFETCH(Items, items);
        QFETCH(QStringList, layers);
        kol::ArhBook book;
        book.sheets = {sheet("А1", "План 1 етаж")};
        book.items = items;
        const QHash<int, QString> map = kol::arhLayers(book);
        QStringList got;
        for (const kol::ArhItem &it : std::as_const(book.items))
            got << map.value(it.no);
        QCOMPARE(got, layers);
        // value() returns an empty string for a missing number, so the comparison above cannot
        // tell a missing entry from an empty one. The size check can: two unplaced items out of
        // two must leave a map of 0 entries.
        QCOMPARE(map.size(), int(layers.size() - layers.count(QString())));
    }

    void arhPages()
    {
        kol::ArhBook book;
        book.sheets = {sheet("А1", "План 1 етаж"), sheet("А2", "", "fasada.pdf")};
        book.items = {area(1, "Ламинат", rect(0, 0, 300, 200)),
                      area(2, "Теракот", rect(0, 0, 300, 200)),
                      area(3, "Зидария 25", QPolygonF({{0, 0}, {300, 0}}), kol::ArhMethod::Wall,
                           "masonry"),
                      area(4, "Ламинат", rect(0, 0, 300, 200))};
        // The fourth item now points to a sheet outside the book and must produce no page. The
        // second sheet has no items, yet keeps one page with an empty layer, titled by its file
        // because it has no drawing name.
        book.items[3].sheet = "А7";
        QCOMPARE(titles(kol::arhPages(book)),
                 QStringList({"А1|Зидарии|План 1 етаж — Зидарии",
                              "А1|Настилки|План 1 етаж — Настилки",
                              "А1|Настилки: Теракот|План 1 етаж — Настилки: Теракот",
                              "А2||fasada.pdf"}));
    }

    void woodLayersAndPages()
    {
        kol::WoodBook book;
        book.sheets = {sheet("Д1", "Покрив")};
        // The number is taken before the item is appended, so the calls below produce 1, 2, 3 and
        // 4 in order, and the lookups in the map rely on that.
        const auto add = [&book](kol::WoodMethod method, const QString &kind, const QPolygonF &points) {
            kol::WoodItem it;
            it.no = book.nextNo();
            it.group = "roofing";
            it.kind = kind;
            it.sheet = "Д1";
            it.method = method;
            it.points = points;
            it.step = 0.3;
            book.items << it;
        };
        const QPolygonF roof = rect(0, 0, 500, 300);
        add(kol::WoodMethod::Board, "Дъсчена обшивка", roof);
        add(kol::WoodMethod::Series, "Летви 3/5", roof);
        // This board covers the same roof as the first board but is of another kind, so it gets
        // its own layer. The series and the member over the same roof stay in the base layer.
        add(kol::WoodMethod::Board, "OSB", roof);
        add(kol::WoodMethod::Member, "Челна дъска", QPolygonF({{0, 0}, {500, 0}}));
        const QHash<int, QString> map = kol::woodLayers(book);
        QCOMPARE(map.value(1), QString("Летвене и обшивки"));
        QCOMPARE(map.value(2), QString("Летвене и обшивки"));
        QCOMPARE(map.value(3), QString("Летвене и обшивки: OSB"));
        QCOMPARE(map.value(4), QString("Летвене и обшивки"));
        // Four items give two pages, because items of one layer share a page.
        QCOMPARE(titles(kol::woodPages(book)),
                 QStringList({"Д1|Летвене и обшивки|Покрив — Летвене и обшивки",
                              "Д1|Летвене и обшивки: OSB|Покрив — Летвене и обшивки: OSB"}));
    }
};

ZMO_TEST(TestBookLayers)

} // namespace booklayers

#include "tst_booklayers.moc"
