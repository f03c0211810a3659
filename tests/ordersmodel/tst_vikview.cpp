// The quantity viewer's map of the water and sewer book: the order check and
// the blank document, turned sheets, the four kinds of element, the totals
// per network, the report tables of the transcribed input and the
// designer's bill beside the estimate; and the book's entry in the hub's
// summary.
#include "domains/vik/compute.h"
#include "domains/vik/numbers.h"
#include "domains/vik/text.h"
#include "fixture.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QTest>

namespace vikview {

// The width and height in points go into the page's box, so pagePdf(400, 300) gives a page boxed
// [0 0 400 300]. The turned sheets depend on exactly this size; the short line drawn on the page
// is only filler.
QByteArray pagePdf(int width, int height)
{
    return pdffix::onePage("0 0 m 10 10 l S\n", {}, {},
                           QByteArray("[0 0 ") + QByteArray::number(width) + ' ' + QByteArray::number(height) + ']');
}

// A calibrated sheet at 0.1 m per point, the same ratio by which stub() draws its sections. The
// page stays at its default, so a second sheet of the same file has to set its own.
kol::Sheet sheet(const QString &id, const QString &file, int rotation = 0)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.drawing = QStringLiteral("Ситуация %1").arg(id);
    s.scale = 500;
    s.mpp = 0.1;
    s.calibration = QStringLiteral("по мащаба");
    s.rotation = rotation;
    return s;
}

// Sections and routes refer to this trench by its id Т1, so a book that uses stub() or the route
// К1 also needs this trench in its list.
vik::Trench trench()
{
    vik::Trench t;
    t.id = QStringLiteral("Т1");
    t.name = QStringLiteral("канализация в улица");
    t.file = QStringLiteral("detaili.pdf");
    t.width = 0.8;
    // Lengths here are in metres, while the trench table shows centimetres: 0.1 appears there as
    // "10".
    t.bedding = 0.1;
    // A value of -1 means no sand zone rather than one of zero height. The trench table shows it
    // as a dash and a section's sand text stays empty.
    t.sandOver = -1;
    t.backfill = QStringLiteral("пясък");
    return t;
}

// A section without profile on a sheet, drawn from (10, 20) to the right.
vik::Stub stub(int no, double length, double depth, const QString &sheetId = QStringLiteral("В1"))
{
    vik::Stub s;
    s.no = no;
    s.net = vik::Net::Domestic;
    // Consecutive numbers name the two ends: section 3 runs from СК3 to СК4.
    s.name = QStringLiteral("СК%1 – СК%2").arg(no).arg(no + 1);
    s.file = QStringLiteral("plan.pdf");
    s.pipe = QStringLiteral("PVC Ø200");
    s.length = length;
    s.how = QStringLiteral("надпис");
    // A depth of 0 stands for "not given", which leaves the section with its length but without
    // earthworks.
    s.hasDepth = depth > 0;
    s.depth = depth;
    s.trench = QStringLiteral("Т1");
    s.sheet = sheetId;
    // Ten points per metre agree with the sheet's 0.1 m per point: 12.5 m runs from (10, 20) to
    // (135, 20). Change one and the other has to follow.
    s.line = QPolygonF({QPointF(10, 20), QPointF(10 + length * 10, 20)});
    return s;
}

// A profile point with known terrain and the same invert in both places of the pair. Its depth
// follows from the difference: terrain 102.35 over invert 100.0 gives 2.35 m. Structure and places
// stay empty until the caller sets them.
vik::Point point(const QString &name, double station, double terrain, double invert)
{
    vik::Point p;
    p.name = name;
    p.station = station;
    p.hasTerrain = true;
    p.terrain = terrain;
    p.invert = vik::Pair{true, invert, invert};
    p.pipe = QStringLiteral("PVC Ø200");
    return p;
}

// An item without places, which therefore stands by its own quantity. Adding places, as
// elementsBook() does for the valve, makes the count come from the marked points instead.
vik::Item item(int no, const QString &name, const QString &unit, double qty)
{
    vik::Item it;
    it.no = no;
    it.net = vik::Net::Domestic;
    it.group = QStringLiteral("armatura");
    it.name = name;
    it.unit = unit;
    it.qty = qty;
    it.file = QStringLiteral("items.pdf");
    it.basis = QStringLiteral("спецификация");
    return it;
}

// Sheet В1 on plan.pdf (400 × 300 pt): the sections without profile №3
// (12,5 m, 2 m deep) and №4 (no depth, so no earthworks), the route К1 with
// the manhole Ш1 (H 2,35 m) placed on В1, a valve counted at 3 places and
// two items of their own number, in pieces (2,5) and in m³ (1,2).
vik::Book elementsBook()
{
    vik::Book b;
    b.sheets << sheet(QStringLiteral("В1"), QStringLiteral("plan.pdf"));
    b.trenches << trench();
    b.stubs << stub(3, 12.5, 2.0) << stub(4, 10, 0);
    vik::Route route;
    route.name = QStringLiteral("К1");
    route.net = vik::Net::Domestic;
    route.file = QStringLiteral("profil.pdf");
    route.trench = QStringLiteral("Т1");
    // 102.35 − 100.0 gives the depth of 2.35 m, which falls in the class up to 2.50 m. Other
    // levels here would change the manhole's name in the totals too.
    vik::Point a = point(QStringLiteral("Ш1"), 0, 102.35, 100.0);
    a.structure = QStringLiteral("РШ Ø1000");
    a.places << vik::PointPlace{QStringLiteral("В1"), QPointF(50, 60)};
    // Ш2 gets neither a structure nor a place, so the route's table has one row with coordinates
    // and one without.
    route.points << a << point(QStringLiteral("Ш2"), 20, 102.0, 99.8);
    b.routes << route;
    // The own quantity is 0 on purpose: the 3 expected later can come only from the three points
    // below.
    vik::Item valve = item(1, QStringLiteral("Спирателен кран Ø200 с охранител"), QStringLiteral("бр."), 0);
    vik::ItemPlace place;
    place.sheet = QStringLiteral("В1");
    place.points = QPolygonF({QPointF(100, 100), QPointF(110, 100), QPointF(120, 100)});
    valve.places << place;
    b.items << valve << item(2, QStringLiteral("Тройник Ø200"), QStringLiteral("бр."), 2.5)
            << item(3, QStringLiteral("Бетон"), QStringLiteral("m³"), 1.2);
    return b;
}

// Returns the first map with this key, or an empty map when there is none, so callers test
// presence with isEmpty() or size(). It serves both the map's elements and a table's rows, because
// both carry the same kind of key.
QVariantMap byKey(const QVariantList &list, const QString &key)
{
    for (const QVariant &v : list)
        if (v.toMap().value(QStringLiteral("key")).toString() == key)
            return v.toMap();
    return {};
}

// Matches the beginning of the title, since some titles go on: "Трасе „К1“" also finds the one
// that ends with the network's name. An absent block gives an empty map.
QVariantMap block(const QVariantMap &map, const QString &title)
{
    for (const QVariant &v : map.value(QStringLiteral("blocks")).toList())
        if (v.toMap().value(QStringLiteral("title")).toString().startsWith(title))
            return v.toMap();
    return {};
}

// A row beyond the end gives an empty list, not a failure, because value() falls back to a default
// at each step.
QStringList cells(const QVariantMap &block, int row)
{
    return block.value(QStringLiteral("rows")).toList().value(row).toMap().value(QStringLiteral("cells")).toStringList();
}

// Finds the column by its heading, so the tests don't depend on the order of the columns.
QString cell(const QVariantMap &block, int row, const QString &title)
{
    const QVariantList cols = block.value(QStringLiteral("cols")).toList();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).toMap().value(QStringLiteral("t")).toString() == title)
            return cells(block, row).value(i);
    // A text no table holds: with an empty string here, a renamed column would pass wherever an
    // empty cell is expected.
    return QStringLiteral("<no column %1>").arg(title);
}

// An order holding plan.pdf (400 × 300 pt).
struct VikFixture : ModelFixture
{
    // Initialised before the constructor's body runs, which matters because attach() files the
    // plan under this order.
    QString order = newOrder(QStringLiteral("Канализация"));

    VikFixture() { attach(QStringLiteral("plan.pdf"), pagePdf(400, 300)); }
    // Writes the bytes to a file first, since the store takes its input from a path. The function
    // returns void because QVERIFY2 leaves it with a plain return; that ends attach(), not the
    // test that called it.
    void attach(const QString &name, const QByteArray &bytes)
    {
        const QString path = root.writeFile(QStringLiteral("in/") + name, bytes);
        QString error;
        QVERIFY2(!store().addInput(order, path, &error).isEmpty(), qPrintable(error));
    }
    // Hands a book built in memory straight to the view, with no document written or parsed, so a
    // test can set single fields and compare with vik::compute() on the same book.
    QVariantMap map(const vik::Book &book) { return OrdersModel::vikQuantitiesMap(&store(), order, book, 1); }
};

} // namespace vikview

using namespace vikview;

Q_DECLARE_METATYPE(QPointF)

class TestVikView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An order without the document gives two keys; a blank document a full
    // map of nothing; the summary lists the book after its errors.
    void documentAndSummary()
    {
        // The fixture has already attached plan.pdf, so this order has an input but no document
        // yet.
        VikFixture f;
        QCOMPARE(f.model->quantities(f.order, 0, QStringLiteral("vik")),
                 (QVariantMap{{QStringLiteral("exists"), false}, {QStringLiteral("part"), QStringLiteral("vik")}}));
        QCOMPARE(f.model->quantitiesSummary(f.order), QVariantList());

        QVERIFY(f.write(f.order, QStringLiteral("vik"), vik::initialText()));
        const QVariantMap blank = f.model->quantities(f.order, 0, QStringLiteral("vik"));
        QCOMPARE(blank.value(QStringLiteral("exists")), QVariant(true));
        // Pins the number of keys in the full map: a key added to the view or dropped from it has
        // to be reflected here.
        QCOMPARE(blank.size(), 17);
        QCOMPARE(blank.value(QStringLiteral("pages")).toList(), QVariantList());
        QCOMPARE(blank.value(QStringLiteral("elements")).toList(), QVariantList());
        QCOMPARE(blank.value(QStringLiteral("vikTotals")).toList(), QVariantList());
        // The two sums are written differently even at zero: the pipe length drops its trailing
        // zeros, while the excavation keeps two decimals.
        QCOMPARE(blank.value(QStringLiteral("pipes")).toString(), QStringLiteral("0"));
        QCOMPARE(blank.value(QStringLiteral("excavation")).toString(), QStringLiteral("0,00"));
        QCOMPARE(blank.value(QStringLiteral("version")).toInt(), f.store().version(f.order, QStringLiteral("vik")));
        // The blank document must behave like a default-made book, so the expected messages are
        // computed rather than written out. Errors come first and the unfinished points after
        // them, and the order counts in the comparison.
        const vik::Result computed = vik::compute(vik::Book());
        QCOMPARE(blank.value(QStringLiteral("errors")).toStringList(), computed.errors + computed.unfinished);
        // Only the unfinished points are counted as pending, although they share one list with the
        // errors.
        QCOMPARE(blank.value(QStringLiteral("pending")).toInt(), int(computed.unfinished.size()));

        const QVariantList summary = f.model->quantitiesSummary(f.order);
        QCOMPARE(summary.size(), 1);
        const QVariantMap entry = summary.first().toMap();
        QCOMPARE(entry.value(QStringLiteral("part")).toString(), QStringLiteral("vik"));
        QCOMPARE(entry.value(QStringLiteral("icon")).toString(), QStringLiteral("plumbing"));
        QCOMPARE(entry.value(QStringLiteral("title")).toString(), QStringLiteral("Количества — външни ВиК мрежи"));
        QCOMPARE(entry.value(QStringLiteral("sheets")).toInt(), 0);
        QCOMPARE(entry.value(QStringLiteral("items")).toInt(), 0);
        QCOMPARE(entry.value(QStringLiteral("estimate")).toBool(), false);
        QCOMPARE(entry.value(QStringLiteral("errors")).toStringList(), computed.errors + computed.unfinished);
        // Each entry is a pair of caption and value. Plain counts stay numbers, while values with
        // a unit are finished texts, so the types are compared as well.
        QCOMPARE(entry.value(QStringLiteral("stats")).toList(),
                 (QVariantList{QVariantList{QStringLiteral("Трасета с профил"), 0},
                               QVariantList{QStringLiteral("Тръби"), QStringLiteral("0 m")},
                               QVariantList{QStringLiteral("Маркировки върху ситуацията"), 0},
                               QVariantList{QStringLiteral("Количествена сметка"), QStringLiteral("0 реда")}}));
    }

    void turnedSheets_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QPointF>("first");
        // The section's first point is (10, 20) on a page of 400 × 300.
        QTest::newRow("upright") << 0 << true << 400.0 << 300.0 << QPointF(10, 20);
        // A quarter turn swaps the page's sides and takes (x, y) to (300 − y, x): the point (10,
        // 20) lands at (280, 10).
        QTest::newRow("90") << 90 << true << 300.0 << 400.0 << QPointF(300 - 20, 10);
        // Half a turn keeps the sides and mirrors both coordinates: (400 − 10, 300 − 20) gives
        // (390, 280).
        QTest::newRow("180") << 180 << true << 400.0 << 300.0 << QPointF(400 - 10, 300 - 20);
        // Three quarters swap the sides again and take (x, y) to (y, 400 − x), here (20, 390).
        QTest::newRow("270") << 270 << true << 300.0 << 400.0 << QPointF(20, 400 - 10);
        // The turn needs the page's size. When that can't be read, both sides are -1 and the point
        // stays as it was drawn, even though the sheet asks for 90 degrees.
        QTest::newRow("90, no PDF") << 90 << false << -1.0 << -1.0 << QPointF(10, 20);
    }
    void turnedSheets()
    {
        QFETCH(int, rotation);
        QFETCH(bool, pdf);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QPointF, first);
        VikFixture f;
        vik::Book book;
        // The fixture attaches only plan.pdf, so the name gone.pdf leaves the sheet without a file
        // to measure.
        book.sheets << sheet(QStringLiteral("В1"), pdf ? QStringLiteral("plan.pdf") : QStringLiteral("gone.pdf"),
                             rotation);
        book.trenches << trench();
        book.stubs << stub(1, 10, 2);
        const QVariantMap map = f.map(book);
        const QVariantMap page = map.value(QStringLiteral("pages")).toList().value(0).toMap();
        QCOMPARE(page.value(QStringLiteral("width")).toDouble(), width);
        QCOMPARE(page.value(QStringLiteral("height")).toDouble(), height);
        QCOMPARE(page.value(QStringLiteral("count")).toInt(), 1);
        // The key joins a letter for the kind with the element's own number or name: Б for a
        // section without profile, Ш for a structure, Е for an item.
        const QVariantMap e = byKey(map.value(QStringLiteral("elements")).toList(), QStringLiteral("Б|1"));
        const QVariantList pts = e.value(QStringLiteral("pts")).toList();
        // The points come as one flat list of x and y in turn, so a line with two ends gives four
        // numbers.
        QCOMPARE(pts.size(), 4);
        QCOMPARE(QPointF(pts.at(0).toDouble(), pts.at(1).toDouble()), first);
        QCOMPARE(e.value(QStringLiteral("page")).toInt(), 1);
        // The element names its page by the page's own name; the two texts must match for the
        // element to be found on its sheet.
        QCOMPARE(e.value(QStringLiteral("pageName")).toString(), page.value(QStringLiteral("name")).toString());
    }

    // The four kinds of element and the overall sums.
    void elements()
    {
        VikFixture f;
        const vik::Book book = elementsBook();
        const vik::Result result = vik::compute(book);
        const QVariantMap map = f.map(book);
        const QVariantList elements = map.value(QStringLiteral("elements")).toList();

        // These point into result.spans, so result has to outlive them and its list must not
        // change while they are in use.
        const vik::Span *s3 = nullptr;
        const vik::Span *s4 = nullptr;
        for (const vik::Span &s : result.spans) {
            if (s.stubNo == 3)
                s3 = &s;
            if (s.stubNo == 4)
                s4 = &s;
        }
        // Guards the pointers used below and makes sure both cases are present: section 3 with
        // earthworks and section 4, without a depth, left uncomputed.
        QVERIFY(s3 && s4 && s3->computed && !s4->computed);

        const QVariantMap a = byKey(elements, QStringLiteral("Б|3"));
        // num() drops trailing zeros and fixed() keeps them, so lengths and volumes have to be
        // compared each through its own formatter.
        const QString l3 = vik::num(s3->length, 2);
        QCOMPARE(a.value(QStringLiteral("amount")).toString(), l3);
        QCOMPARE(a.value(QStringLiteral("unit")).toString(), QStringLiteral("m"));
        QCOMPARE(a.value(QStringLiteral("label")).toString(), l3 + QStringLiteral(" m"));
        QCOMPARE(a.value(QStringLiteral("exc")).toString(), vik::fixed(s3->excavation, 2));
        // Start and end are checked apart, which leaves the middle of the status free to change.
        QVERIFY(a.value(QStringLiteral("status")).toString().startsWith(QStringLiteral("без профил № 3 · ")));
        QVERIFY(a.value(QStringLiteral("status"))
                    .toString()
                    .endsWith(QStringLiteral(" · изкоп %1 m³").arg(vik::fixed(s3->excavation, 2))));
        QCOMPARE(a.value(QStringLiteral("sand")).toString(), QString()); // no sand zone
        // The map under "v" holds the raw number beside the formatted text, so it is compared with
        // the span's length and not with l3.
        QCOMPARE(a.value(QStringLiteral("v")).toMap().value(QStringLiteral("length")).toDouble(), s3->length);

        const QVariantMap b = byKey(elements, QStringLiteral("Б|4"));
        // Without a depth these fields are empty texts, not zeros, so a quantity that wasn't
        // computed can't be mistaken for one that came out as 0.
        for (const char *key : {"depth", "width", "exc", "bed", "sand", "back"})
            QCOMPARE(b.value(QString::fromLatin1(key)).toString(), QString());
        QVERIFY(b.value(QStringLiteral("status"))
                    .toString()
                    .endsWith(QStringLiteral(" · без земни работи (%1)").arg(s4->note)));

        const QVariantMap m = byKey(elements, QStringLiteral("Ш|Ш1"));
        QCOMPARE(m.value(QStringLiteral("depth")).toString(), QStringLiteral("2,35"));
        // The class is the limit above the depth: 2.35 m counts as up to 2.50 m. The measured
        // depth and the class are both shown, and the status joins them.
        QCOMPARE(m.value(QStringLiteral("cls")).toString(), QStringLiteral("2,50"));
        QCOMPARE(m.value(QStringLiteral("amount")).toString(), QStringLiteral("1"));
        QCOMPARE(m.value(QStringLiteral("shape")).toString(), QStringLiteral("count"));
        // Only the first line of the tip is compared; the lines after it are not checked here.
        QVERIFY(m.value(QStringLiteral("tip")).toString().section(u'\n', 0, 0).endsWith(QStringLiteral(" · до 2,50 m")));
        QVERIFY(m.value(QStringLiteral("status")).toString().endsWith(QStringLiteral(" · H 2,35 m → до 2,50 m")));

        const QVariantMap c = byKey(elements, QStringLiteral("Е|1"));
        // The name is cut to its first 24 characters, which here ends just after the "о" of the
        // last word. The 3 is the number of marked points.
        QCOMPARE(c.value(QStringLiteral("label")).toString(),
                 QStringLiteral("3 × ") + QStringLiteral("Спирателен кран Ø200 с охранител").left(24));
        QCOMPARE(c.value(QStringLiteral("amount")).toString(), QStringLiteral("3"));
        QCOMPARE(c.value(QStringLiteral("unit")).toString(), QStringLiteral("бр."));
        QCOMPARE(c.value(QStringLiteral("v")).toMap().value(QStringLiteral("count")).toInt(), 3);

        // Numbered in plan order; every section adds to the sums.
        for (int i = 0; i < elements.size(); ++i)
            QCOMPARE(elements.at(i).toMap().value(QStringLiteral("no")).toInt(), i + 1);
        // The sums are rebuilt only from spans whose key is found among the elements, so a span
        // that isn't drawn must not add to the overall figures.
        double pipes = 0;
        double excavation = 0;
        for (const vik::Span &s : result.spans)
            if (byKey(elements, s.key).size()) {
                pipes += s.length;
                excavation += s.excavation;
            }
        QCOMPARE(map.value(QStringLiteral("pipes")).toString(), vik::num(pipes, 2));
        QCOMPARE(map.value(QStringLiteral("excavation")).toString(), vik::fixed(excavation, 2));
        QCOMPARE(map.value(QStringLiteral("billRows")).toInt(), int(result.rows.size()));
        QCOMPARE(map.value(QStringLiteral("errors")).toStringList(), result.errors + result.unfinished);
        QCOMPARE(map.value(QStringLiteral("pending")).toInt(), int(result.unfinished.size()));
    }

    // One entry per network and pipe, structure or item, in order of first use.
    void totals()
    {
        VikFixture f;
        vik::Book book = elementsBook();
        // A third section with the same pipe and network has to join the existing entry instead of
        // opening a new one.
        book.stubs << stub(5, 7.5, 2.0);
        const QVariantList totals = f.map(book).value(QStringLiteral("vikTotals")).toList();
        // Finds a total by its displayed name and gives an empty map when none matches, which then
        // fails the comparisons with non-empty values.
        const auto entry = [&](const QString &name) {
            for (const QVariant &v : totals)
                if (v.toMap().value(QStringLiteral("name")).toString() == name)
                    return v.toMap();
            return QVariantMap();
        };
        const QVariantMap pipe = entry(QStringLiteral("PVC Ø200"));
        QCOMPARE(pipe.value(QStringLiteral("net")).toString(), QStringLiteral("битова канализация"));
        QCOMPARE(pipe.value(QStringLiteral("color")).toString(), QStringLiteral("#c2571a"));
        const vik::Result result = vik::compute(book);
        // Here each span of the result counts, drawn or not, unlike the overall sums that
        // elements() checks. Uncomputed section 4 adds its length as well.
        double length = 0;
        for (const vik::Span &s : result.spans)
            length += s.length;
        QCOMPARE(pipe.value(QStringLiteral("count")).toInt(), int(result.spans.size()));
        QCOMPARE(pipe.value(QStringLiteral("length")).toString(), vik::num(length, 2));

        // The name carries the depth class, so the class is part of what tells one structure's
        // entry from another's.
        const QVariantMap manhole = entry(QStringLiteral("РШ Ø1000 до 2,50 m"));
        QCOMPARE(manhole.value(QStringLiteral("count")).toInt(), 1);
        // Structures take the network's colour in a darker shade, derived from the pipe's colour
        // above; a change of that colour has to be made in both places.
        QCOMPARE(manhole.value(QStringLiteral("color")).toString(), QColor(QStringLiteral("#c2571a")).darker(125).name());

        // The count is a whole number, so 2.5 pieces are rounded up to 3.
        QCOMPARE(entry(QStringLiteral("Тройник Ø200")).value(QStringLiteral("count")).toInt(), 3); // 2,5 pieces
        // An amount that isn't in pieces has no count. Its quantity goes into the name with two
        // decimals, 1.2 as "1,20 m³", and the count stays 0.
        const QVariantMap concrete = entry(QStringLiteral("Бетон — 1,20 m³"));
        QCOMPARE(concrete.value(QStringLiteral("count")).toInt(), 0);
        QCOMPARE(concrete.value(QStringLiteral("length")).toString(), QString());
        QCOMPARE(concrete.value(QStringLiteral("exc")).toString(), QString());
    }

    void inventory_data()
    {
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QStringList>("rows");
        // Neighbouring pages that are otherwise alike share one row: 3, 4 and 5 become "3–5". In
        // the next case page 4 is missing, so 3 and 5 keep separate rows.
        QTest::newRow("a run") << QList<int>{3, 4, 5} << QStringList{QStringLiteral("3–5")};
        QTest::newRow("a gap") << QList<int>{3, 5} << QStringList{QStringLiteral("3"), QStringLiteral("5")};
    }
    void inventory()
    {
        QFETCH(QList<int>, pages);
        QFETCH(QStringList, rows);
        VikFixture f;
        vik::Book book;
        // The entries differ only in the page number, so nothing but the gap can keep them from
        // being joined.
        for (int page : pages)
            book.pages << vik::PageEntry{QStringLiteral("profili.pdf"), page, vik::PageKind::Profile,
                                         QStringLiteral("Профил"), {QStringLiteral("К1")}, QString()};
        const QVariantMap b = block(f.map(book), QStringLiteral("Страници на чертежите"));
        QStringList got;
        for (int i = 0; i < b.value(QStringLiteral("rows")).toList().size(); ++i)
            got << cell(b, i, QStringLiteral("Стр."));
        QCOMPARE(got, rows);
        // The pages name the route К1 but the book has no routes, hence 0 of 1. The joined run
        // still counts that route once, not three times.
        QCOMPARE(cell(b, 0, QStringLiteral("Състояние")), QStringLiteral("преписани 0 от 1"));
    }

    // The page statuses, the trench, the sections without profile and the
    // review of the sheets.
    void blocks()
    {
        VikFixture f;
        vik::Book book = elementsBook();
        // The number is part of the title, which keeps neighbouring pages of the same kind from
        // being joined into one row.
        const auto page = [](int n, vik::PageKind kind, const QStringList &routes = {}) {
            return vik::PageEntry{QStringLiteral("plan.pdf"), n, kind, QStringLiteral("Лист %1").arg(n), routes, {}};
        };
        // Three plan pages of which the first two are calibrated (В1 on page
        // 1, В2 on page 2, written in other case); a profile of three routes
        // of which one is transcribed; an undescribed page.
        book.sheets << sheet(QStringLiteral("В2"), QStringLiteral("PLAN.pdf"));
        // Acts on the sheet just appended, so it must stay right after that line. Without it the
        // second sheet would not belong to page 2.
        book.sheets.last().page = 2;
        book.pages << page(1, vik::PageKind::Plan) << page(2, vik::PageKind::Plan) << page(3, vik::PageKind::Plan)
                   << page(4, vik::PageKind::Profile, {QStringLiteral("К1"), QStringLiteral("К2"), QStringLiteral("К3")})
                   << page(5, vik::PageKind::None);
        const QVariantMap map = f.map(book);

        // Each page has a title of its own, so each is a row of its own.
        const QVariantMap inv = block(map, QStringLiteral("Страници на чертежите"));
        // The state depends on the kind of page: a plan shows its sheet or that it isn't
        // calibrated, a profile how many of its routes are in the book. Of К1, К2 and К3 the book
        // has only К1, so the fourth row reads 1 of 3.
        QCOMPARE(cell(inv, 0, QStringLiteral("Състояние")), QStringLiteral("лист В1"));
        QCOMPARE(cell(inv, 1, QStringLiteral("Състояние")), QStringLiteral("лист В2"));
        QCOMPARE(cell(inv, 2, QStringLiteral("Състояние")), QStringLiteral("не е калибриран"));
        QCOMPARE(cell(inv, 3, QStringLiteral("Състояние")), QStringLiteral("преписани 1 от 3"));
        QCOMPARE(cell(inv, 4, QStringLiteral("Състояние")), QStringLiteral("не е описана"));
        QCOMPARE(cell(inv, 4, QStringLiteral("Вид")), QString());

        const QVariantMap tr = block(map, QStringLiteral("Траншеи"));
        QCOMPARE(cell(tr, 0, QStringLiteral("Пясък над, cm")), QStringLiteral("—"));
        QCOMPARE(cell(tr, 0, QStringLiteral("Подложка, cm")), QStringLiteral("10"));

        const QVariantMap route = block(map, QStringLiteral("Трасе „К1“"));
        QCOMPARE(route.value(QStringLiteral("title")).toString(), QStringLiteral("Трасе „К1“ — битова канализация"));
        // The row bears the same key as the manhole's element on the map, which is what ties the
        // two together.
        QCOMPARE(byKey(route.value(QStringLiteral("rows")).toList(), QStringLiteral("Ш|Ш1")).isEmpty(), false);
        QCOMPARE(cell(route, 0, QStringLiteral("Място, pt")), QStringLiteral("50; 60"));
        QCOMPARE(cell(route, 1, QStringLiteral("Място, pt")), QStringLiteral("няма"));

        const QVariantMap stubs = block(map, QStringLiteral("Участъци без профил"));
        QCOMPARE(cell(stubs, 0, QStringLiteral("L, m")), QStringLiteral("12,5"));
        QCOMPARE(byKey(stubs.value(QStringLiteral("rows")).toList(), QStringLiteral("Б|3")).isEmpty(), false);
        // Section 4 has no depth, so a dash with the reason in brackets stands where the volume
        // would be.
        QVERIFY(cell(stubs, 1, QStringLiteral("Изкоп, m³")).startsWith(QStringLiteral("— (")));

        const QVariantMap items = block(map, QStringLiteral("Съоръжения и арматура"));
        // The valve shows its places and their sheet. The next item has no places, so its row says
        // that it stands by its own number.
        QCOMPARE(cell(items, 0, QStringLiteral("Върху чертежа")), QStringLiteral("3 места, лист В1"));
        QCOMPARE(cell(items, 1, QStringLiteral("Върху чертежа")), QStringLiteral("не — с числото си"));
        QCOMPARE(byKey(items.value(QStringLiteral("rows")).toList(), QStringLiteral("Е|1")).isEmpty(), false);

        // No viewed-regions record at all: no review block.
        QVERIFY(block(map, QStringLiteral("Прегледано за броене")).isEmpty());
        // Only В2 gets a record, yet both sheets are listed once one exists. В1 in the first row
        // has an empty cell for the viewed pieces, and В2, whose record holds no regions, has "0".
        book.seen << vik::Seen{QStringLiteral("В2"), 400, 300, {}, false};
        const QVariantMap seen = block(f.map(book), QStringLiteral("Прегледано за броене"));
        QCOMPARE(cell(seen, 0, QStringLiteral("Състояние")), QStringLiteral("не е започнат"));
        QCOMPARE(cell(seen, 0, QStringLiteral("Прегледани парчета")), QString());
        QCOMPARE(cell(seen, 1, QStringLiteral("Състояние")), QStringLiteral("не е започнат"));
        QCOMPARE(cell(seen, 1, QStringLiteral("Прегледани парчета")), QStringLiteral("0"));
        // The earlier map doesn't follow the book, so it is built again after the change. The
        // repeat count is written before the length of a single section, not multiplied into it.
        book.stubs[0].count = 3;
        QCOMPARE(cell(block(f.map(book), QStringLiteral("Участъци без профил")), 0, QStringLiteral("L, m")),
                 QStringLiteral("3 × 12,5"));
    }

    void designerBill_data()
    {
        QTest::addColumn<double>("ours");
        QTest::addColumn<double>("theirs");
        QTest::addColumn<QString>("pct");
        QTest::addColumn<bool>("big");
        // The difference is taken relative to the designer's quantity: (105 − 100) / 100 gives +5
        // %. The limit itself already counts as big, while 4.9 % doesn't.
        QTest::newRow("+5 %") << 105.0 << 100.0 << QStringLiteral("+5 %") << true;
        QTest::newRow("+4,9 %") << 104.9 << 100.0 << QStringLiteral("+4,9 %") << false;
        // A designer's quantity of 0 can't be divided by, so the difference is given as 0 % and
        // not marked, however large ours is.
        QTest::newRow("designer 0") << 105.0 << 0.0 << QStringLiteral("0 %") << false;
        // The sign doesn't matter for the mark: 5 % below the designer is as big as 5 % above.
        QTest::newRow("-5 %") << 95.0 << 100.0 << QStringLiteral("-5 %") << true;
    }
    // Our pipe row against the designer's, matched through a key written in
    // other case and spacing; a keyless and an unmatched designer's row.
    void designerBill()
    {
        QFETCH(double, ours);
        QFETCH(double, theirs);
        QFETCH(QString, pct);
        QFETCH(bool, big);
        VikFixture f;
        vik::Book book;
        book.sheets << sheet(QStringLiteral("В1"), QStringLiteral("plan.pdf"));
        book.trenches << trench();
        // The only section, so its length is the whole quantity of the pipe row and the percentage
        // depends on nothing else.
        book.stubs << stub(1, ours, 2.0);
        // The same book before any designer's rows: no reference, no big differences and no block
        // of unmatched rows.
        const QVariantMap plain = f.map(book);
        QCOMPARE(plain.value(QStringLiteral("estimate")).toMap().value(QStringLiteral("hasRef")), QVariant(false));
        QCOMPARE(plain.value(QStringLiteral("bigDiffs")).toInt(), 0);
        QVERIFY(block(plain, QStringLiteral("Само в сметката")).isEmpty());

        const vik::Result result = vik::compute(book);
        const vik::Row *pipe = nullptr;
        // The key is taken from the computed row, so the test doesn't repeat how keys are put
        // together beyond their prefix.
        for (const vik::Row &r : result.rows)
            if (r.key.startsWith(QStringLiteral("тръба:")))
                pipe = &r;
        QVERIFY(pipe);
        QCOMPARE(pipe->quantity, ours);
        // Upper case, tripled spaces and two more in front: the key still has to find our row.
        QString key = pipe->key.toUpper();
        key.replace(QLatin1Char(' '), QStringLiteral("   "));
        book.reference << vik::ReferenceRow{QStringLiteral("  ") + key, QStringLiteral("Тръби"), QStringLiteral("м"),
                                            theirs, QStringLiteral("по проекта")}
                       << vik::ReferenceRow{QString(), QStringLiteral("Пътна настилка"), QStringLiteral("м2"), 12,
                                            QString()}
                       << vik::ReferenceRow{QStringLiteral("  няма   такъв "), QString(), QStringLiteral("бр"), 12,
                                            QString()};
        const QVariantMap map = f.map(book);
        const QVariantMap estimate = map.value(QStringLiteral("estimate")).toMap();
        QCOMPARE(estimate.value(QStringLiteral("hasRef")), QVariant(true));
        // Stays empty if no row has the pipe's number, and the comparison of the percentage below
        // then fails.
        QVariantMap row;
        for (const QVariant &s : estimate.value(QStringLiteral("sections")).toList())
            for (const QVariant &r : s.toMap().value(QStringLiteral("rows")).toList())
                if (r.toMap().value(QStringLiteral("code")).toString() == pipe->number)
                    row = r.toMap();
        QCOMPARE(row.value(QStringLiteral("pct")).toString(), pct);
        QCOMPARE(row.value(QStringLiteral("big")).toBool(), big);
        // The designer's quantity is formatted by our row's unit, not by the unit written in the
        // designer's row.
        QCOMPARE(row.value(QStringLiteral("theirs")).toString(), vik::qtyText(theirs, pipe->unit));
        QCOMPARE(row.value(QStringLiteral("note")).toString(), QStringLiteral("по проекта"));
        QCOMPARE(map.value(QStringLiteral("bigDiffs")).toInt(), big ? 1 : 0);

        const QVariantMap only = block(map, QStringLiteral("Само в сметката на проектанта"));
        QCOMPARE(only.value(QStringLiteral("sub")).toString(), QStringLiteral("редове без съответствие при нас"));
        // The unit decides the decimals: 12 is "12,00" in square metres and "12" in pieces in the
        // row after it.
        QCOMPARE(cells(only, 0),
                 (QStringList{QStringLiteral("Пътна настилка"), QStringLiteral("м2"), QStringLiteral("12,00"), QString()}));
        // Without a name the row shows its key, with the outer spaces removed and the inner ones
        // reduced to one.
        QCOMPARE(cells(only, 1),
                 (QStringList{QStringLiteral("няма такъв"), QStringLiteral("бр"), QStringLiteral("12"), QString()}));
        // Two of the three designer's rows remain; the matched one must not appear here as well.
        QCOMPARE(only.value(QStringLiteral("rows")).toList().size(), 2);
    }
};

ZMO_TEST(TestVikView)
#include "tst_vikview.moc"
