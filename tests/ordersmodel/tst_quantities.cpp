// The quantity viewer's query on stored books: for the structural book pages
// with their sizes, elements, rebar notes and their bar rows, totals and the
// estimate; the architecture, timber and steel maps; the hub's summary of the
// books; the pictures of the books' sheets and of an input's page regions.
#include "core/fileio.h"
#include "domains/akt/acttext.h"
#include "domains/kol/books.h"
#include "domains/kol/documents.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/steel/catalog.h"
#include "domains/kol/num.h"
#include "fixture.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace quantitiesview {

// The small steel catalogue stands in for the built-in one before anything
// in this process resolves a steel label.
const bool kSteelCatalog = [] {
    // Runs while the globals are initialised. If the file cannot be opened, `&&` stops before the
    // catalogue is replaced and the constant is false, which `steelMap` verifies before it trusts
    // any profile.
    QFile file(QStringLiteral(ZMO_STEEL_TEST_CATALOG));
    return file.open(QIODevice::ReadOnly)
           && kol::steel::Catalog::setBuiltInForTests(kol::steel::Catalog::parse(file.readAll()));
}();

// Four corners without repeating the first, so an outline read back from a map has exactly eight
// numbers. The values are PDF points, not metres.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// At 0.01 m per point, 100 points are 1 m. All expected quantities rest on this, while `scale`
// only supplies the text 1:50. An empty `drawing` makes the page take its name from the file.
kol::Sheet sheet(const QString &id, const QString &file, const QString &drawing, int page = 1)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = page;
    s.drawing = drawing;
    s.scale = 50;
    s.mpp = 0.01;
    s.calibration = QStringLiteral("по котите");
    return s;
}

// Step 0 means an element without steps and is also the last part of its key, as in
// `1|column|К1|0`. Steps of one footing share name, level and sheet and differ in `step`.
kol::Element element(kol::Kind kind, const QString &name, const QString &level, const QString &sheetId,
                     double height, const QPolygonF &outline, int step = 0)
{
    kol::Element e;
    e.kind = kind;
    e.name = name;
    e.level = level;
    e.sheet = sheetId;
    e.height = height;
    e.outline = outline;
    e.step = step;
    return e;
}

// Every call-out gets level 1, whatever the level of its element. `elements` multiplies the bars:
// the text describes one element, so a note over two elements counts its bars twice. `x` grows
// with the number, which keeps the call-outs apart on the sheet.
kol::Rebar rebar(int no, const QString &sheetId, const QString &elementName, const QString &text,
                 int elements = 1)
{
    kol::Rebar r;
    r.no = no;
    r.sheet = sheetId;
    r.x = 10 * no;
    r.y = 20;
    r.level = QStringLiteral("1");
    r.element = elementName;
    r.elements = elements;
    r.text = text;
    return r;
}

// The estimate: a split by level, a row for the bill, a manual row with a
// note, a row in error and a large manual figure.
const QString kTemplate = QStringLiteral(
    "СМЕТКА „Конструкция“\n"
    "РАЗДЕЛ „Бетон“\n"
    "РЕД 1; „Бетон {}“; „м3“; СУМА ОБЕМ ОТ МАРКИРОВКИ ПО [Ниво]\n"
    "РЕД 2; „Армировка“; „кг“; ПО ВП\n"
    "РЕД 3; „Анкери“; „м“; РЪЧНО 12,5 „по опис“\n"
    "РЕД 4; „Грешка“; „м“; 1/0\n"
    "РЕД 5; „Доставка“; „т“; РЪЧНО 1234567,891\n"
    "КРАЙ");

// Sheet Л1 (plan.pdf, 400 × 300 pt): column К1 on level 1 and slab П1 with
// a hole on level 2, call-outs 1 and 2; sheet Л2 (fund.pdf, 300 × 600 pt,
// no drawing title): the two steps of footing Ф1 and call-out 3 over two
// elements; sheet Л3 on a file the order does not hold; with `unlisted`
// column К9 and call-out 4 on a sheet the book does not list (which the
// book's check refuses). All at 0,01 m/pt.
kol::Book book(bool unlisted = false)
{
    kol::Book b;
    b.sheets = {sheet(QStringLiteral("Л1"), QStringLiteral("plan.pdf"), QStringLiteral("План")),
                sheet(QStringLiteral("Л2"), QStringLiteral("fund.pdf"), QString()),
                sheet(QStringLiteral("Л3"), QStringLiteral("gone.pdf"), QStringLiteral("Разрез"))};
    // 40 points are 0.4 m: area 0.16 m², perimeter 1.6 m, and with the height of 3 m a volume of
    // 0.48 m³ and a formwork of 4.8 m².
    kol::Element k1 = element(kol::Kind::Column, QStringLiteral("К1"), QStringLiteral("1"), QStringLiteral("Л1"), 3,
                              rect(10, 10, 40, 40));
    kol::Element p1 = element(kol::Kind::Slab, QStringLiteral("П1"), QStringLiteral("2"), QStringLiteral("Л1"), 0.2,
                              rect(100, 100, 100, 50));
    // The hole of 10 × 10 points takes 0.01 m² off the slab's 0.5 m², but adds its own 0.4 m to
    // the perimeter and so to the formwork.
    p1.holes = {rect(120, 110, 10, 10)};
    p1.note = QStringLiteral("по разрез 2");
    // The list order is not the order of the map, where the slab of level 2 comes after both
    // footing steps of level 1. Indexes such as `elements.3` follow the rendered book, not this
    // list.
    b.elements = {k1, p1,
                  element(kol::Kind::StripFooting, QStringLiteral("Ф1"), QStringLiteral("1"), QStringLiteral("Л2"),
                          0.5, rect(0, 0, 200, 40), 1),
                  element(kol::Kind::StripFooting, QStringLiteral("Ф1"), QStringLiteral("1"), QStringLiteral("Л2"),
                          0.3, rect(50, 0, 100, 40), 2)};
    // One call-out with two items makes two bar rows. The shape belongs to the item at its
    // `position`, counted from 0, so only the 2N14 gets one and the ф8 stays without.
    kol::Rebar r2 = rebar(2, QStringLiteral("Л1"), QStringLiteral("П1"), QStringLiteral("2N14x245; 4ф8x120"));
    kol::RebarShape straight;
    straight.position = 0;
    straight.kind = kol::ShapeKind::Straight;
    straight.a = 245;
    r2.shapes = {straight};
    b.rebars = {rebar(1, QStringLiteral("Л1"), QStringLiteral("К1"), QStringLiteral("4N12x300")), r2,
                rebar(3, QStringLiteral("Л2"), QStringLiteral("Ф1"), QStringLiteral("2N10x100; 1N16x400"), 2)};
    // These markups name sheet Л9, which `sheets` does not have. They give the book its check
    // errors and show how the map treats a markup without a page.
    if (unlisted) {
        b.elements << element(kol::Kind::Column, QStringLiteral("К9"), QStringLiteral("3"), QStringLiteral("Л9"), 3,
                              rect(0, 0, 10, 10));
        b.rebars << rebar(4, QStringLiteral("Л9"), QStringLiteral("К9"), QStringLiteral("4N12x300"));
    }
    // The parse result is not checked at this point. The tests that count the estimate's rows
    // would fail if the template did not parse.
    [[maybe_unused]] const bool read = kol::ks::parseTemplate(kTemplate, &b.estimate, nullptr);
    return b;
}

// The method decides how `points` are measured: a length for a line, length times height for a
// wall or an opening, a number of points for a count. `group` is read as Latin-1, so it has to be
// a plain ASCII key.
kol::ArhItem arhItem(int no, const char *group, kol::ArhMethod method, const QString &kind, const QPolygonF &points,
                     double height = 0)
{
    kol::ArhItem it;
    it.no = no;
    it.group = QString::fromLatin1(group);
    it.level = QStringLiteral("Етаж 1");
    it.kind = kind;
    it.sheet = QStringLiteral("А1");
    it.method = method;
    it.height = height;
    it.points = points;
    return it;
}

// Sheet А1 (plan.pdf, 400 × 300 pt, 0,01 m/pt): a wall С1 of 10 m × 2,8 m
// with a note, the opening №5 of 1,2 m × 2,88 m in it, a count of 7 points
// and a line of 12,5 m: three groups, so three layers and pages of А1.
kol::ArhBook arhBook()
{
    kol::ArhBook b;
    b.sheets = {sheet(QStringLiteral("А1"), QStringLiteral("plan.pdf"), QStringLiteral("План"))};
    // 1000 points are 10 m, times 2.8 m gives 28 m². The opening below, 120 points by 2.88 m,
    // takes 3.456 m² from it and leaves 24.544 m².
    kol::ArhItem wall = arhItem(1, "masonry", kol::ArhMethod::Wall, QStringLiteral("Зидария 25 см"),
                                QPolygonF({{0, 0}, {1000, 0}}), 2.8);
    wall.element = QStringLiteral("С1");
    wall.note = QStringLiteral("по разрез");
    // Only the number of points matters for a count; their places just have to differ.
    QPolygonF seven;
    for (int i = 0; i < 7; ++i)
        seven << QPointF(10 + 10 * i, 200);
    // Some points lie beyond the page's 400 × 300 points. Quantities and boxes come from the
    // points alone, so the 12.5 m line keeps its full length.
    b.items = {wall,
               arhItem(5, "masonry", kol::ArhMethod::Opening, QStringLiteral("Зидария 25 см"),
                       QPolygonF({{100, 0}, {220, 0}}), 2.88),
               arhItem(2, "joinery", kol::ArhMethod::Count, QStringLiteral("Прозорци"), seven),
               arhItem(3, "railings", kol::ArhMethod::Line, QStringLiteral("Перваз"),
                       QPolygonF({{0, 250}, {1250, 250}}))};
    return b;
}

// `b` and `h` are in metres, while the map shows the section in centimetres: 0.05 and 0.15 become
// 5×15. A board has 0 for `b` and its thickness in `h`.
kol::WoodItem woodItem(int no, const char *group, kol::WoodMethod method, const QString &kind, double b, double h,
                       const QPolygonF &points, const QString &level = QStringLiteral("Етаж 1"))
{
    kol::WoodItem it;
    it.no = no;
    it.group = QString::fromLatin1(group);
    it.level = level;
    it.kind = kind;
    it.sheet = QStringLiteral("Д1");
    it.method = method;
    it.b = b;
    it.h = h;
    it.points = points;
    return it;
}

// Sheet Д1 (plan.pdf, 0,01 m/pt): the series №4 of 5×15 at 0,6 m across a
// field 6,65 m wide (12 members of 3 m), the member №3 of 10×14 and 9 m,
// a board 2,5 cm thick of 4,6 m × 4 m, and one kind of joists on two
// levels: №6 of 7,5 m counted twice at one place and №8 of 10 m.
kol::WoodBook woodBook()
{
    kol::WoodBook b;
    b.sheets = {sheet(QStringLiteral("Д1"), QStringLiteral("plan.pdf"), QStringLiteral("Покрив"))};
    b.scope = {{kol::ScopeKind::Missing, QStringLiteral("стрехите")}};
    // A field 6.65 m wide at a step of 0.6 m holds 11 whole steps, hence 12 members. Each is 3 m
    // long, together 36 m, and at 0.05 × 0.15 m they make 0.27 m³.
    kol::WoodItem series = woodItem(4, "roof", kol::WoodMethod::Series, QStringLiteral("Ребра"), 0.05, 0.15,
                                    rect(0, 0, 665, 300));
    series.step = 0.6;
    // 7.5 m × 0.15 × 0.2 is 0.225 m³, doubled by the count to 0.45 m³. A count above 1 comes with
    // its basis and a note that says where it was read.
    kol::WoodItem twice = woodItem(6, "floors", kol::WoodMethod::Member, QStringLiteral("Гредоред"), 0.15, 0.2,
                                   QPolygonF({{0, 400}, {750, 400}}));
    twice.count = 2;
    twice.countBasis = kol::CountBasis::SamePlace;
    twice.countNote = QStringLiteral("надпис 2×15/20");
    kol::WoodItem member = woodItem(3, "roof", kol::WoodMethod::Member, QStringLiteral("Ригел"), 0.1, 0.14,
                                    QPolygonF({{0, 350}, {900, 350}}));
    member.note = QStringLiteral("по разрез");
    // №6 and №8 share kind and section but differ in level and length, so they test one total
    // split by level and two separate rows in the material list.
    b.items = {series, member,
               woodItem(7, "roofing", kol::WoodMethod::Board, QStringLiteral("Обшивка"), 0, 0.025,
                        rect(700, 0, 460, 400)),
               twice,
               woodItem(8, "floors", kol::WoodMethod::Member, QStringLiteral("Гредоред"), 0.15, 0.2,
                        QPolygonF({{0, 450}, {1000, 450}}), QStringLiteral("Етаж 2"))};
    return b;
}

// The group is read as UTF-8, unlike in the two helpers before it, because one test item has a
// Cyrillic group. `mark` is the name of an assembly in the book's `marks`; empty means the item
// stands alone.
kol::SteelItem steelItem(int no, const char *group, kol::SteelMethod method, const QString &kind,
                         const QString &profile, const QPolygonF &points, const QString &mark = QString())
{
    kol::SteelItem it;
    it.no = no;
    it.group = QString::fromUtf8(group);
    it.level = QStringLiteral("Ниво 1");
    it.kind = kind;
    it.sheet = QStringLiteral("М1");
    it.method = method;
    it.profile = profile;
    it.mark = mark;
    it.points = points;
    return it;
}

// Sheet М1 (plan.pdf, 0,01 m/pt): two HEA200 columns of 6 m, the second of
// the mark Б1 built 4 times; a beam of the mark Б2 built once; a plate with
// a hole, three bolts, an unknown profile in the group "other" and a
// column of a group no table row has.
kol::SteelBook steelBook()
{
    kol::SteelBook b;
    b.sheets = {sheet(QStringLiteral("М1"), QStringLiteral("plan.pdf"), QStringLiteral("Рамки"))};
    b.scope = {{kol::ScopeKind::Assumption, QStringLiteral("S235 навсякъде")}};
    kol::SteelMark b1;
    // The item of this mark is drawn once and built four times, so its weight and surface are
    // multiplied by 4. Б2 keeps the default count, and its label shows no multiplier.
    b1.name = QStringLiteral("Б1");
    b1.count = 4;
    kol::SteelMark b2;
    b2.name = QStringLiteral("Б2");
    b.marks = {b1, b2};
    kol::SteelItem plate = steelItem(10, "embedded", kol::SteelMethod::Plate, QStringLiteral("Планка"),
                                     QStringLiteral("PL 10"), rect(0, 100, 50, 40));
    // 0.5 m × 0.4 m less an opening of 0.1 m × 0.1 m leaves 0.19 m², the amount the map has to
    // show.
    plate.openings = {rect(10, 110, 10, 10)};
    kol::SteelItem column = steelItem(7, "columns", kol::SteelMethod::Member, QStringLiteral("Колона"),
                                      QStringLiteral("HEA200"), QPolygonF({{0, 0}, {600, 0}}));
    column.element = QStringLiteral("А/1");
    column.note = QStringLiteral("до стъпката");
    // The two columns have the same profile and length, so they differ only in the mark and can be
    // compared as 1 to 4. The last two items test different things: №12 has a known group and an
    // unknown profile, №13 a known profile and an unknown group.
    b.items = {column,
               steelItem(8, "columns", kol::SteelMethod::Member, QStringLiteral("Колона"), QStringLiteral("HEA200"),
                         QPolygonF({{0, 50}, {600, 50}}), QStringLiteral("Б1")),
               steelItem(9, "beams", kol::SteelMethod::Member, QStringLiteral("Греда"), QStringLiteral("HEA200"),
                         QPolygonF({{0, 60}, {300, 60}}), QStringLiteral("Б2")),
               plate,
               steelItem(11, "embedded", kol::SteelMethod::Count, QStringLiteral("Болт"), QStringLiteral("M16x60"),
                         QPolygonF({{5, 5}, {15, 5}, {25, 5}})),
               steelItem(12, "other", kol::SteelMethod::Member, QStringLiteral("Разни"), QStringLiteral("XYZ 99"),
                         QPolygonF({{0, 200}, {100, 200}})),
               steelItem(13, "чужда", kol::SteelMethod::Member, QStringLiteral("Разни"), QStringLiteral("HEA200"),
                         QPolygonF({{0, 250}, {100, 250}}))};
    return b;
}

// Width and height go into the page's box, as in `[0 0 400 300]`; the tests read this size back
// from the map and from the pictures. The short line is there only so that the page has some
// content.
QByteArray pagePdf(int width, int height)
{
    return pdffix::onePage("0 0 m 10 10 l S\n", {}, {},
                           QByteArray("[0 0 ") + QByteArray::number(width) + ' ' + QByteArray::number(height) + ']');
}

// An order holding plan.pdf and fund.pdf, with the structural book written.
struct QuantitiesFixture : ModelFixture
{
    // Initialised after the ModelFixture base and before the constructor's body, so the model
    // exists when the order is made and the order exists when the inputs are attached.
    QString order = newOrder(QStringLiteral("Склад"));

    // Only the two inputs are attached here. Each test writes the books it needs, which lets
    // `queryAndEmptyBook` begin with an order that has none.
    QuantitiesFixture()
    {
        attach(QStringLiteral("plan.pdf"), pagePdf(400, 300));
        attach(QStringLiteral("fund.pdf"), pagePdf(300, 600));
    }
    // The file is first written under `in/` and then added to the order. The tests reach the
    // order's own file through `storedPath`.
    void attach(const QString &name, const QByteArray &bytes)
    {
        const QString path = root.writeFile(QStringLiteral("in/") + name, bytes);
        QString error;
        QVERIFY2(!store().addInput(order, path, &error).isEmpty(), qPrintable(error));
    }
    // The order's record of the input gives the path relative to the order's folder. Tests use it
    // to remove or overwrite the file without telling the store.
    QString storedPath(const QString &name)
    {
        return store().orderDir(order) + QLatin1Char('/')
               + store().findInput(order, name).value(QLatin1String("file")).toString();
    }
    // Queries with 0 as the number in the middle; `queryAndEmptyBook` shows that another number
    // gives the same map.
    QVariantMap map(const QString &part = QStringLiteral("kol"))
    {
        return model->quantities(order, 0, part);
    }
};

// Returns the first row with this code, or an empty map. The rows of a split are not searched,
// since they sit under `children` of their parent.
QVariantMap findRow(const QVariantList &rows, const QString &code)
{
    for (const QVariant &r : rows)
        if (r.toMap().value(QStringLiteral("code")).toString() == code)
            return r.toMap();
    return {};
}

} // namespace quantitiesview

using namespace quantitiesview;

// The map tests work in pairs. The `_data` slot lists a path and the value expected there, and the
// test builds the map once, keeps it in a static and looks up one path per row. In a path a number
// is a list index from 0, a word is a key and `#` is the length of a list.
class TestQuantitiesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The query's order check, its overloads through the meta-object and the
    // map of an order without a structural book.
    void queryAndEmptyBook()
    {
        QuantitiesFixture f;
        // An unknown order gives a completely empty map, whatever the part. An order without the
        // book still gets a map with all its keys, as checked next.
        QCOMPARE(f.model->quantities(QStringLiteral("няма"), 0, QStringLiteral("kol")), QVariantMap());
        QCOMPARE(f.model->quantities(QStringLiteral("няма"), 0, QStringLiteral("vik")), QVariantMap());

        const QVariantMap empty = f.map();
        QCOMPARE(empty.value(QStringLiteral("exists")), QVariant(false));
        QCOMPARE(empty.value(QStringLiteral("version")), QVariant(0));
        // The structural map has no `part` key, while the other books' maps carry theirs. A reader
        // has to take its absence as the structural part.
        QVERIFY(!empty.contains(QStringLiteral("part")));
        for (const char *key : {"area", "volume", "frame", "rebarWeight"})
            QCOMPARE(empty.value(QString::fromLatin1(key)).toString(), QStringLiteral("0"));
        for (const char *key : {"pages", "elements", "totals", "rebars", "barList", "rebarTotals"})
            QVERIFY2(empty.value(QString::fromLatin1(key)).toList().isEmpty(), key);
        QCOMPARE(empty.value(QStringLiteral("estimate")).toMap(),
                 QVariantMap({{QStringLiteral("exists"), false}}));
        // The number of keys is pinned, so a key added to or dropped from the empty map shows up
        // even when nothing above names it.
        QCOMPARE(empty.size(), 15);

        // The first write takes the version from 0 to 1.
        QVERIFY(f.write(f.order, QStringLiteral("kol"), kol::render(book())));
        const QVariantMap full = f.map();
        QCOMPARE(full.value(QStringLiteral("version")), QVariant(1));
        // Called by name through the meta-object, as QML does. Each number of arguments needs a
        // signature of its own there, so the forms with one, two and three arguments are tried
        // separately.
        QVariantMap byMeta;
        QVERIFY(QMetaObject::invokeMethod(f.model.get(), "quantities", Q_RETURN_ARG(QVariantMap, byMeta),
                                          Q_ARG(QString, f.order)));
        QVERIFY(sameValue(byMeta, full));
        QVERIFY(QMetaObject::invokeMethod(f.model.get(), "quantities", Q_RETURN_ARG(QVariantMap, byMeta),
                                          Q_ARG(QString, f.order), Q_ARG(int, 99)));
        QVERIFY(sameValue(byMeta, full));
        // Upper case and an empty string must both lead to the structural book, with a map equal
        // to the plain query's.
        for (const QString &part : {QStringLiteral("KOL"), QString(), QStringLiteral("kol")}) {
            QVERIFY(QMetaObject::invokeMethod(f.model.get(), "quantities", Q_RETURN_ARG(QVariantMap, byMeta),
                                              Q_ARG(QString, f.order), Q_ARG(int, 0), Q_ARG(QString, part)));
            QVERIFY2(sameValue(byMeta, full), qPrintable(part));
        }
        // The water and sewer book: no such document in any order yet.
        QCOMPARE(f.map(QStringLiteral("vik")),
                 QVariantMap({{QStringLiteral("exists"), false}, {QStringLiteral("part"), QStringLiteral("vik")}}));
        // The part is named even though the order has no architecture book yet.
        QCOMPARE(f.map(QStringLiteral("kola")).value(QStringLiteral("part")), QVariant(QStringLiteral("kola")));
    }

    // Paths lead into the map of the book with the unlisted sheet. Texts are given as shown to the
    // user, with a decimal comma, and coordinates and page sizes as plain numbers.
    void structuralMap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("expected");
        // The path is also the row's name, so a failing row shows at once which value is wrong,
        // and one path can be run alone.
        auto row = [](const char *path, const QVariant &v) { QTest::newRow(path) << QString::fromUtf8(path) << v; };
        // Pages: the sheet's layers by rank, the rebar page last; a sheet
        // without markups alone; sizes from the PDF, −1 without one.
        row("pages.#", 7);
        // The seven pages are three of Л1 (columns, slab, rebar), three of Л2 (two footing steps,
        // rebar) and one of Л3, which has no markups.
        row("pages.0.layer", QStringLiteral("вертикали"));
        row("pages.0.name", QStringLiteral("План — вертикали"));
        row("pages.0.count", 1);
        row("pages.0.width", 400.0);
        row("pages.0.height", 300.0);
        row("pages.0.scale", QStringLiteral("1:50"));
        row("pages.0.calibration", QStringLiteral("по котите"));
        row("pages.1.layer", QStringLiteral("плоча"));
        row("pages.2.layer", QStringLiteral("армировка"));
        // Call-outs 1 and 2 are both on Л1; on a rebar page `count` is the number of notes, not of
        // bars.
        row("pages.2.count", 2);
        // Л2 has no drawing title, so the name begins with its file name without the extension.
        row("pages.3.name", QStringLiteral("fund — стъпало 1"));
        row("pages.4.layer", QStringLiteral("стъпало 2"));
        row("pages.4.width", 300.0);
        row("pages.5.layer", QStringLiteral("армировка"));
        row("pages.6.layer", QString());
        row("pages.6.name", QStringLiteral("Разрез"));
        row("pages.6.n", 7);
        row("pages.6.width", -1.0);
        // A 0,4 m square column, 3 m high.
        row("elements.0.key", QStringLiteral("1|column|К1|0"));
        // `page` counts from 1, while the paths count from 0: page 1 is `pages.0`. It matches the
        // page's own `n`, and 0 is left for markups without a page.
        row("elements.0.page", 1);
        row("elements.0.pageName", QStringLiteral("План — вертикали"));
        row("elements.0.kind", QStringLiteral("Колона"));
        row("elements.0.subject", QStringLiteral("Колони · 1"));
        row("elements.0.color", QStringLiteral("#d62828"));
        row("elements.0.area", QStringLiteral("0,16"));
        row("elements.0.perimeter", QStringLiteral("1,6"));
        row("elements.0.volume", QStringLiteral("0,48"));
        row("elements.0.frame", QStringLiteral("4,8"));
        row("elements.0.height", QStringLiteral("3"));
        row("elements.0.label", QStringLiteral("К1: 0,48 m³"));
        row("elements.0.status",
            QStringLiteral("Колона К1 · площ 0,16 m² · периметър 1,6 m · h 3 m · обем 0,48 m³ · обрамчване 4,8 m²"));
        row("elements.0.tip", QStringLiteral("Колона К1 · 1\nплощ 0,16 m² · h 3 m · обем 0,48 m³ · обрамчване 4,8 m²"));
        row("elements.0.shape", QStringLiteral("area"));
        // A flat list of x and y in turn, in PDF points. It is not scaled to metres, so it can be
        // drawn straight over the page.
        row("elements.0.pts", QVariantList{10.0, 10.0, 50.0, 10.0, 50.0, 50.0, 10.0, 50.0});
        row("elements.0.holes", QVariantList());
        // x, y, width and height, not two opposite corners.
        row("elements.0.bbox", QVariantList{10.0, 10.0, 40.0, 40.0});
        // The book lists elements level by level, kinds in table order.
        // A slab with a hole: the hole is cut out and kept as a flat list;
        // the note goes into the tip only.
        row("elements.3.area", QStringLiteral("0,49"));
        // Each hole is a flat list of its own inside the list, so several holes stay apart.
        row("elements.3.holes", QVariantList{QVariantList{120.0, 110.0, 130.0, 110.0, 130.0, 120.0, 120.0, 120.0}});
        row("elements.3.tip",
            QStringLiteral("Плоча П1 · 2\nплощ 0,49 m² · h 0,2 m · обем 0,098 m³ · обрамчване 0,68 m²\nпо разрез 2"));
        // Outer edges of 3 m and the hole's 0.4 m make the perimeter of 3.4 m; times the thickness
        // of 0.2 m it gives 0.68 m² of formwork. The perimeter is shown in the status line and
        // left out of the tip.
        row("elements.3.status",
            QStringLiteral("Плоча П1 · площ 0,49 m² · периметър 3,4 m · h 0,2 m · обем 0,098 m³ · обрамчване 0,68 m²"));
        // Footing steps: one entry each, on the page of their step.
        row("elements.2.id", QStringLiteral("Ф1/2"));
        row("elements.2.layer", QStringLiteral("стъпало 2"));
        // Page 5 is `pages.4`, the second step's own layer. The step is also added to the shown id
        // and label, since both steps are named Ф1.
        row("elements.2.page", 5);
        row("elements.2.label", QStringLiteral("Ф1/2: 0,12 m³"));
        // Totals by level and kind; two steps of one footing count once.
        row("totals.#", 4);
        row("totals.1.kind", QStringLiteral("Ивични фундаменти"));
        row("totals.1.count", 1);
        // The steps are added up: 2 × 0.4 × 0.5 = 0.4 m³ and 1 × 0.4 × 0.3 = 0.12 m³.
        row("totals.1.volume", QStringLiteral("0,52"));
        row("totals.2.level", QStringLiteral("2"));
        // 0.48 + 0.4 + 0.12 + 0.098 m³. Column К9 has its own row in the totals, but no quantity
        // is added for it, because its sheet is not listed and so has no scale.
        row("volume", QStringLiteral("1,098"));
        row("area", QStringLiteral("1,85"));
        // Rebar: one call-out on one element, one over two elements.
        row("rebars.0.key", QStringLiteral("R|1"));
        row("rebars.0.page", 3);
        row("rebars.0.bars", 4);
        // Four bars of 300 cm are 12 m, and at 0.888 kg/m they weigh 10.656 kg, shown as 10.66.
        row("rebars.0.length", QStringLiteral("12"));
        row("rebars.0.weight", QStringLiteral("10,66"));
        row("rebars.0.text", QStringLiteral("4N12x300"));
        // False although call-out 2 carries a shape: the shape is shown on its bar row,
        // `barList.1`, and not through this flag.
        row("rebars.1.sketch", false);
        row("rebars.2.page", 6);
        // Two bars and one bar in the text make three, and over two elements six.
        row("rebars.2.bars", 6);
        row("barList.0.kgm", QStringLiteral("0,888"));
        row("barList.0.weight", QStringLiteral("10,66"));
        row("barList.0.drawing", QStringLiteral("План — армировка"));
        // `n` numbers the bar rows from 1 through all call-outs, while `key` leads back to the
        // call-out, so rows 2 and 3 share `R|2`.
        row("barList.1.n", 2);
        row("barList.1.key", QStringLiteral("R|2"));
        row("barList.1.shape", QStringLiteral("Прав"));
        row("barList.1.dims", QStringLiteral("a=245"));
        // Two bars of 2.45 m. The length covers the whole row, not one bar.
        row("barList.1.length", QStringLiteral("4,9"));
        row("barList.1.weight", QStringLiteral("5,92"));
        row("barList.2.key", QStringLiteral("R|2"));
        row("barList.2.shape", QString());
        row("barList.2.diameter", QStringLiteral("8"));
        row("barList.3.n", 4);
        row("barList.3.key", QStringLiteral("R|3"));
        // The count already includes both elements, 2 × 2. In the next row the notation shows the
        // same multiplier as a prefix.
        row("barList.3.count", 4);
        row("barList.4.notation", QStringLiteral("2x1N16x400"));
        row("barList.4.n", 5);
        // Markups on a sheet the book does not list: no page; the check's
        // errors travel beside the data.
        row("errors.#", 2);
        // An element without a page keeps its place in the list with page 0 and an empty page
        // name, so a reader must test for 0 before using it as an index.
        row("elements.4.page", 0);
        row("elements.4.pageName", QString());
        row("rebars.3.page", 0);
        // With no sheet to take a name from, the bar row falls back to the sheet id written in the
        // call-out.
        row("barList.5.drawing", QStringLiteral("Л9"));
        row("rebarTotals.0.label", QStringLiteral("ф8"));
        row("rebarTotals.1.label", QStringLiteral("N10"));
        row("rebarTotals.1.count", 4);
    }
    void structuralMap()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, expected);
        // The map outlives the fixture it was read from, so only the first row pays for making an
        // order. `built` is set last: if a step before it fails, the next row tries again.
        static QVariantMap map;
        static bool built = false;
        if (!built) {
            QuantitiesFixture f;
            // The book with the unlisted sheet has check errors, so `lay` is given the plain book
            // first and then the text that has to be read from the folder.
            QVERIFY(f.lay(f.order, QStringLiteral("kol"), kol::render(book()), kol::render(book(true))));
            map = f.map();
            built = true;
        }
        const QVariant actual = valueAt(map, path);
        QVERIFY2(sameValue(actual, expected), shown(actual) + " != " + shown(expected));
    }

    // The architecture book's map: openings negative in red, counts without
    // decimals, place texts, the unknown group, totals with openings taken off.
    void architectureMap_data()
    {
        // Expected amounts follow from 0.01 m per point. Items are listed group by group, so the
        // opening №5 comes directly after its wall and before №2.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char *path, const QVariant &v) { QTest::newRow(path) << QString::fromUtf8(path) << v; };
        row("exists", true);
        row("part", QStringLiteral("kola"));
        row("version", 1);
        row("pages.0.sheet", QStringLiteral("А1"));
        row("pages.0.width", 400.0);
        // One page for each group on the sheet. The wall and its opening share the first, which is
        // why its count is 2 and the others have 1.
        row("pages.#", 3);
        row("pages.0.count", 2);
        row("pages.2.count", 1);
        row("elements.2.page", 2);
        row("elements.3.page", 3);
        row("elements.3.pageName", QStringLiteral("План — Парапети, первази и профили"));
        row("elements.#", 4);
        row("elements.0.key", QStringLiteral("A|1"));
        row("elements.0.amount", QStringLiteral("28"));
        row("elements.0.height", QStringLiteral("2,8"));
        row("elements.0.method", QStringLiteral("стена"));
        row("elements.0.shape", QStringLiteral("line"));
        row("elements.0.group", QStringLiteral("Зидарии"));
        row("elements.0.kind", QStringLiteral("Зидарии"));
        row("elements.0.color", QStringLiteral("#8c5014"));
        row("elements.0.page", 1);
        // The `%1` is a placeholder for the wall's computation text. The test fills it in from the
        // built map, so the wording of the computation is not fixed here.
        row("elements.0.status", QStringLiteral("№ 1 · Зидария 25 см · С1 · Етаж 1 · ") + QStringLiteral("%1"));
        row("elements.1.amount", QStringLiteral("\u22123,456"));
        row("elements.1.label", QStringLiteral("№5: \u22123,456 m²"));
        // The shown amount uses the true minus sign U+2212, which would not parse as a number.
        // Anything that calculates has to take the plain number in `v`.
        row("elements.1.v", QVariantMap{{QStringLiteral("qty"), -3.456}, {QStringLiteral("unit"), QStringLiteral("m²")}});
        row("elements.1.opening", true);
        // An opening takes its own red in place of the colour of its group, while `group` itself
        // stays.
        row("elements.1.color", QStringLiteral("#C92A2A"));
        row("elements.1.shape", QStringLiteral("line"));
        row("elements.1.subject", QStringLiteral("Зидария 25 см — отвори"));
        row("elements.1.height", QStringLiteral("2,88"));
        row("elements.2.amount", QStringLiteral("7"));
        row("elements.2.unit", QStringLiteral("бр."));
        row("elements.2.shape", QStringLiteral("count"));
        // A count has no height, and the field is then an empty text, not 0.
        row("elements.2.height", QString());
        row("elements.3.amount", QStringLiteral("12,5"));
        row("elements.3.unit", QStringLiteral("m"));
        row("elements.3.holes", QVariantList());
        // A level line has a box of height 0, and its width runs past the page, since the box
        // comes from the points and is not clipped.
        row("elements.3.bbox", QVariantList{0.0, 250.0, 1250.0, 0.0});
        row("elements.3.label", QStringLiteral("№3: 12,5 m"));
        row("arhTotals.0.group", QStringLiteral("Зидарии"));
        row("arhTotals.0.type", QStringLiteral("Зидария 25 см"));
        row("arhTotals.0.gross", QStringLiteral("28"));
        row("arhTotals.0.openings", QStringLiteral("3,456"));
        // Net is gross less openings: 28 − 3.456. The amounts by level are net as well.
        row("arhTotals.0.net", QStringLiteral("24,544"));
        row("arhTotals.0.levels", QStringLiteral("Етаж 1 24,544"));
        row("arhTotals.1.type", QStringLiteral("Прозорци"));
        // A type without openings shows an empty text here, not a zero.
        row("arhTotals.1.openings", QString());
        row("arhTotals.1.levels", QStringLiteral("Етаж 1 7"));
        row("arhTotals.2.type", QStringLiteral("Перваз"));
        row("arhTotals.#", 3);
        row("arhTotals.2.levels", QStringLiteral("Етаж 1 12,5"));
        row("estimate", QVariantMap{{QStringLiteral("exists"), false}});
    }
    void architectureMap()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, expected);
        static QVariantMap map;
        static QString wallText;
        // An empty map means not built yet. The checks inside this block therefore run once, for
        // the first row only.
        if (map.isEmpty()) {
            QuantitiesFixture f;
            QVERIFY(f.write(f.order, QStringLiteral("kola"), kol::renderArh(arhBook())));
            map = f.map(QStringLiteral("kola"));
            const QVariantMap wall = valueAt(map, QStringLiteral("elements.0")).toMap();
            wallText = wall.value(QStringLiteral("qty")).toString();
            // The tip: place, computation and the note on a line of its own;
            // the status line never shows the note.
            QCOMPARE(wall.value(QStringLiteral("tip")).toString(),
                     QStringLiteral("№ 1 · Зидария 25 см\nС1 · Етаж 1\n%1\nпо разрез").arg(wallText));
            // Takes only the first three fields of the line. The fourth is the computation text,
            // which is left open; the count shows that a place without an element name has just
            // the level.
            QCOMPARE(valueAt(map, QStringLiteral("elements.2.status")).toString().section(QStringLiteral(" · "), 0, 2),
                     QStringLiteral("№ 2 · Прозорци · Етаж 1"));
        }
        QVariant want = expected;
        // Only this row holds the placeholder; calling `arg` on an expected number would turn it
        // into text.
        if (path == u"elements.0.status")
            want = expected.toString().arg(wallText);
        const QVariant actual = valueAt(map, path);
        QVERIFY2(sameValue(actual, want), shown(actual) + " != " + shown(want));
    }

    // The timber book's map: series with their members, counted members,
    // boards by area, totals by level, the material list and its totals.
    void timberMap_data()
    {
        // Expected figures are worked out from the items of `woodBook`, whose order the map keeps
        // here: №4, №3, №7, №6 and №8.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char *path, const QVariant &v) { QTest::newRow(path) << QString::fromUtf8(path) << v; };
        row("exists", true);
        row("part", QStringLiteral("kold"));
        row("scope", QStringList{QStringLiteral("Липсва: стрехите")});
        row("pages.0.width", 400.0);
        row("elements.#", 5);
        row("elements.0.key", QStringLiteral("W|4"));
        row("elements.0.shape", QStringLiteral("series"));
        row("elements.0.method", QStringLiteral("през стъпка"));
        row("elements.0.step", QStringLiteral("0,6 · перпендикулярно"));
        row("elements.0.label", QStringLiteral("№4: 12 бр. 5×15"));
        row("elements.0.pieces", QStringLiteral("12"));
        row("elements.0.length", QStringLiteral("36"));
        row("elements.0.amount", QStringLiteral("0,27"));
        // Twelve members with two end points of two numbers each: 12 × 4 = 48. The first runs from
        // y 0 to y 300, which is what the next two rows read.
        row("elements.0.members.#", 48);
        row("elements.0.members.1", 0.0);
        row("elements.0.members.3", 300.0);
        row("elements.0.group", QStringLiteral("Покривна конструкция"));
        row("elements.0.color", QStringLiteral("#8b5a2b"));
        row("elements.0.page", 1);
        row("elements.1.label", QStringLiteral("№3: 0,126 m³"));
        row("elements.1.shape", QStringLiteral("line"));
        row("elements.1.section", QStringLiteral("10×14"));
        row("elements.1.step", QString());
        row("elements.1.members", QVariantList());
        // `v` holds plain numbers, with 0 where a measure does not apply. The shown texts leave
        // such a field empty instead, as the board's pieces and length do.
        row("elements.1.v.area", 0.0);
        row("elements.1.v.pieces", 1);
        row("elements.2.section", QStringLiteral("δ 2,5"));
        row("elements.2.amount", QStringLiteral("18,4"));
        row("elements.2.unit", QStringLiteral("m²"));
        row("elements.2.shape", QStringLiteral("area"));
        row("elements.2.pieces", QString());
        row("elements.2.length", QString());
        row("elements.2.v.pieces", 0);
        row("elements.2.v.length", 0.0);
        // The doubled joist has no spacing, so the step field tells how often it is counted at its
        // place.
        row("elements.3.step", QStringLiteral("× 2 на едно място"));
        row("elements.3.amount", QStringLiteral("0,45"));
        row("elements.3.pieces", QStringLiteral("2"));
        row("woodTotals.#", 4);
        row("woodTotals.0.type", QStringLiteral("Ребра"));
        // Levels are written out only when the type occurs on more than one of them. The joists on
        // two floors show the split, the ribs on one show nothing.
        row("woodTotals.0.levels", QString());
        row("woodTotals.2.group", QStringLiteral("Летвене и обшивки"));
        row("woodTotals.2.pieces", QString());
        row("woodTotals.2.area", QStringLiteral("18,4"));
        row("woodTotals.3.type", QStringLiteral("Гредоред"));
        row("woodTotals.3.levels", QStringLiteral("Етаж 1 0,45 m³ · Етаж 2 0,3 m³"));
        row("woodTotals.3.pieces", QStringLiteral("3"));
        // Counted pieces are included: 2 × 7.5 m and 1 × 10 m are 25 m, and at 0.15 × 0.2 m they
        // make 0.75 m³.
        row("woodTotals.3.length", QStringLiteral("25"));
        row("woodTotals.3.area", QString());
        row("woodTotals.3.volume", QStringLiteral("0,75"));
        row("timber.0.kind", QStringLiteral("Греди, ребра и летви"));
        // Four rows for members of different section or length and one for the board. The two
        // joists share a section, but their lengths of 7.5 m and 10 m keep them apart.
        row("timber.#", 5);
        row("timber.4.board", true);
        row("timber.4.kind", QStringLiteral("Обшивки и плочи"));
        row("timber.4.section", QStringLiteral("δ 2,5"));
        row("timber.4.pieceLength", QString());
        row("timber.4.totalLength", QString());
        row("timber.4.area", QStringLiteral("18,4"));
        row("timber.4.volume", QStringLiteral("0,46"));
        // Keys lead from a material row back to the markups it was made of, in the form of
        // `elements.N.key`.
        row("timber.4.keys", QStringList{QStringLiteral("W|7")});
        // 0.27 + 0.126 + 0.75 m³ of members and 0.46 m³ of boards, the last being 18.4 m² at a
        // thickness of 2.5 cm.
        row("timberVolume", QStringLiteral("1,606"));
        row("estimate", QVariantMap{{QStringLiteral("exists"), false}});
    }
    void timberMap()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, expected);
        static QVariantMap map;
        if (map.isEmpty()) {
            QuantitiesFixture f;
            // Asked before the book is written: without a book the volume is the text 0 and not an
            // empty one.
            QCOMPARE(f.map(QStringLiteral("kold")).value(QStringLiteral("timberVolume")), QVariant(QStringLiteral("0")));
            QVERIFY(f.write(f.order, QStringLiteral("kold"), kol::renderWood(woodBook())));
            map = f.map(QStringLiteral("kold"));
            // The sizes pin the set of keys in the map, in an element and in the material rows. A
            // new key has to be counted here as well.
            QCOMPARE(map.size(), 13);
            const QVariantMap member = valueAt(map, QStringLiteral("elements.1")).toMap();
            QCOMPARE(member.size(), 31);
            QCOMPARE(valueAt(map, QStringLiteral("timber.0")).toMap().size(), 12);
            QCOMPARE(valueAt(map, QStringLiteral("timberTotals.0")).toMap().size(), 5);
            // The computation is read from the element itself. What is tested is where it stands
            // in the tip and in the status line, and that only the tip adds the note.
            const QString text = member.value(QStringLiteral("qty")).toString();
            QCOMPARE(member.value(QStringLiteral("tip")).toString(),
                     QStringLiteral("№ 3 · Ригел (греда)\nЕтаж 1\n%1\nпо разрез").arg(text));
            QCOMPARE(member.value(QStringLiteral("status")).toString(),
                     QStringLiteral("№ 3 · Ригел · Етаж 1 · %1").arg(text));
        }
        const QVariant actual = valueAt(map, path);
        QVERIFY2(sameValue(actual, expected), shown(actual) + " != " + shown(expected));
    }

    // The steel book's map: resolved profiles, marks built several times,
    // plates, fasteners, markups without a quantity, the groups' colours,
    // totals and the material list.
    void steelMap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char *path, const QVariant &v) { QTest::newRow(path) << QString::fromUtf8(path) << v; };
        row("exists", true);
        row("part", QStringLiteral("kolm"));
        row("version", 1);
        // The kind of a scope entry becomes a word in front of its text.
        row("scope", QStringList{QStringLiteral("Допускане: S235 навсякъде")});
        row("pages.0.sheet", QStringLiteral("М1"));
        row("pages.0.width", 400.0);
        // All seven items are found only in the map made from memory; the stored book has lost the
        // one with the unknown group.
        row("elements.#", 7);
        row("elements.0.key", QStringLiteral("S|7"));
        // The catalogue's own name of the label HEA200.
        row("elements.0.profile", QStringLiteral("HE 200 A"));
        row("elements.0.label", QStringLiteral("№7: HE 200 A"));
        row("elements.0.unit", QStringLiteral("m"));
        row("elements.0.amount", QStringLiteral("6"));
        row("elements.0.shape", QStringLiteral("line"));
        row("elements.0.method", QStringLiteral("профил"));
        row("elements.0.members", QVariantList());
        row("elements.0.mark", QString());
        row("elements.0.group", QStringLiteral("Колони"));
        row("elements.0.color", QStringLiteral("#1565c0"));
        // The multiplier is added to the mark only when it is built more than once, so Б2 stands
        // without one.
        row("elements.1.mark", QStringLiteral("Б1 × 4"));
        row("elements.2.mark", QStringLiteral("Б2"));
        row("elements.3.unit", QStringLiteral("m²"));
        row("elements.3.shape", QStringLiteral("area"));
        row("elements.3.amount", QStringLiteral("0,19"));
        row("elements.3.holes", QVariantList{QVariantList{10.0, 110.0, 20.0, 110.0, 20.0, 120.0, 10.0, 120.0}});
        row("elements.4.unit", QStringLiteral("бр"));
        row("elements.4.shape", QStringLiteral("count"));
        row("elements.4.amount", QStringLiteral("3"));
        row("elements.5.profile", QStringLiteral("XYZ 99"));
        // Without a resolved profile the shown amount, weight and surface are empty, and `v` has
        // zeros. The label from the book is kept as written.
        row("elements.5.amount", QString());
        row("elements.5.weight", QString());
        row("elements.5.surface", QString());
        row("elements.5.v", QVariantMap{{QStringLiteral("weight"), 0.0}, {QStringLiteral("surface"), 0.0}});
        row("elements.5.color", QStringLiteral("#546e7a"));
        row("elements.6.group", QStringLiteral("чужда"));
        // Same shade as the group `other`, but in capital letters: it is the colour given to a
        // group the table does not have, and the spelling tells the two apart.
        row("elements.6.color", QStringLiteral("#546E7A"));
        // Columns, beam, plate, bolts and the unknown profile. The two columns fall into one row,
        // and the item of the unknown group is not in the stored book.
        row("steelTotals.#", 5);
        row("steelTotals.0.group", QStringLiteral("Колони"));
        row("steelTotals.0.type", QStringLiteral("Колона"));
        row("steelTotals.0.profiles", QStringLiteral("HE 200 A"));
        row("steelTotals.2.type", QStringLiteral("Планка"));
        row("steelTotals.3.type", QStringLiteral("Болт"));
        row("steelTotals.3.surface", QString());
        row("steelTotals.4.group", QStringLiteral("Други"));
        // The unknown profile still makes a row, with no profile named, a weight of 0 and an empty
        // surface.
        row("steelTotals.4.profiles", QString());
        row("steelTotals.4.weight", QStringLiteral("0"));
        row("steelTotals.4.surface", QString());
        row("estimate", QVariantMap{{QStringLiteral("exists"), false}});
    }
    void steelMap()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, expected);
        static QVariantMap map;
        // A markup of a group the table lacks is dropped when the book is
        // written: its row is checked on the book in memory.
        static QVariantMap memory;
        if (map.isEmpty()) {
            QVERIFY(kSteelCatalog);
            QuantitiesFixture f;
            // The book holds check errors (a mark without basis, an unknown
            // profile), which the store refuses: it is laid into the folder.
            const kol::SteelBook book = steelBook();
            // A book with sheets alone has none of the items that cause the errors, so it can be
            // written normally; `lay` then puts the full text in its place.
            kol::SteelBook sheets;
            sheets.sheets = book.sheets;
            QVERIFY(f.lay(f.order, QStringLiteral("kolm"), kol::renderSteel(sheets), kol::renderSteel(book)));
            map = f.map(QStringLiteral("kolm"));
            // The builder is called directly with the book as it was made, so the item of the
            // unknown group is still in it. The version is passed in, since nothing is loaded from
            // the store.
            memory = OrdersModel::steelQuantitiesMap(&f.store(), f.order, book, 1);
            QCOMPARE(map.size(), 13);
            const QVariantList elements = map.value(QStringLiteral("elements")).toList();
            QCOMPARE(elements.value(0).toMap().size(), 32);
            QCOMPARE(valueAt(map, QStringLiteral("steel.0")).toMap().size(), 17);
            // The mark built 4 times weighs and paints 4 times one column.
            const QVariantMap one = elements.at(0).toMap().value(QStringLiteral("v")).toMap();
            const QVariantMap four = elements.at(1).toMap().value(QStringLiteral("v")).toMap();
            // Lower bounds only. They make sure that the comparison of 4 to 1 below works on real
            // figures, because 0 would equal 4 × 0.
            QVERIFY(one.value(QStringLiteral("weight")).toDouble() > 200);
            QVERIFY(one.value(QStringLiteral("surface")).toDouble() > 5);
            for (const char *key : {"weight", "surface"})
                QVERIFY(qFuzzyCompare(four.value(QString::fromLatin1(key)).toDouble(),
                                      4 * one.value(QString::fromLatin1(key)).toDouble()));
            const QVariantMap single = elements.at(0).toMap();
            const QVariantMap built = elements.at(1).toMap();
            const double kg = one.value(QStringLiteral("weight")).toDouble();
            // The shown text is rounded from the full number. For the mark the multiplication
            // comes first and the rounding after it; four times the rounded weight could differ in
            // the last digit.
            QCOMPARE(single.value(QStringLiteral("weight")).toString(), kol::num(kg, 2));
            QCOMPARE(built.value(QStringLiteral("weight")).toString(), kol::num(4 * kg, 2));
            QCOMPARE(built.value(QStringLiteral("surface")).toString(),
                     kol::num(4 * one.value(QStringLiteral("surface")).toDouble(), 2));
            const QString text = single.value(QStringLiteral("qty")).toString();
            QCOMPARE(single.value(QStringLiteral("tip")).toString(),
                     QStringLiteral("№ 7 · Колона HE 200 A (профил)\nА/1 · Ниво 1\n%1\nдо стъпката").arg(text));
            QCOMPARE(single.value(QStringLiteral("status")).toString(),
                     QStringLiteral("№ 7 · Колона HE 200 A · А/1 · Ниво 1 · %1").arg(text));
            // The computation text of an unknown profile opens with a dash and a reason in
            // brackets, where other items show their figures.
            QVERIFY(elements.at(5).toMap().value(QStringLiteral("qty")).toString().startsWith(QStringLiteral("— (")));
            // The columns' total: the single one and the mark built 4 times.
            const QVariantMap columns = valueAt(map, QStringLiteral("steelTotals.0")).toMap();
            // One column standing alone and four of the mark Б1 make five times the weight of one.
            QCOMPARE(columns.value(QStringLiteral("weight")).toString(), kol::num(5 * kg, 2));
            // The material list: rows of unknown profiles weigh nothing.
            bool unknown = false;
            // Total rows are let through without a check on their weight. Other rows need one,
            // unless they stand in the section of unrecognised profiles.
            for (const QVariant &r : map.value(QStringLiteral("steel")).toList()) {
                const QVariantMap m = r.toMap();
                if (m.value(QStringLiteral("section")) == QStringLiteral("8. Неразпознати")) {
                    unknown = true;
                    QCOMPARE(m.value(QStringLiteral("weight")).toString(), QString());
                } else if (!m.value(QStringLiteral("total")).toBool()) {
                    QVERIFY(!m.value(QStringLiteral("weight")).toString().isEmpty());
                }
            }
            // Without this the loop would also pass if the list had no such section at all.
            QVERIFY(unknown);
            // The order's own book goes through the same builder.
            int version = 0;
            // Loads book and version as the query does. The two maps must be equal, so the maps
            // read from memory above stand for the query's own behaviour.
            const kol::SteelBook stored = kol::loadSteel(&f.store(), f.order, &version);
            QVERIFY(sameValue(f.map(QStringLiteral("kolm")),
                              OrdersModel::steelQuantitiesMap(&f.store(), f.order, stored, version)));
        }
        // Paths that count or name the seventh element are read from the map made in memory; the
        // rest come from the stored book.
        const bool unknownGroup = path == u"elements.#" || path.startsWith(u"elements.6.");
        const QVariant actual = valueAt(unknownGroup ? memory : map, path);
        QVERIFY2(sameValue(actual, expected), shown(actual) + " != " + shown(expected));
    }

    // The hub's summary: no entries without books; the books that exist in
    // the hub's order with their counts, estimates and check texts.
    void summary_data()
    {
        // Paths begin with the index of the entry, as the summary is a list and not a map.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char *path, const QVariant &v) { QTest::newRow(path) << QString::fromUtf8(path) << v; };
        row("#", 4);
        row("0.part", QStringLiteral("kol"));
        row("0.icon", QStringLiteral("straighten"));
        row("0.title", QStringLiteral("Количества — част Конструктивна"));
        row("0.itemsLabel", QStringLiteral("Елементи"));
        row("0.items", 0);
        // Counts bar items, not call-outs. Of the two notes left in the book the first has one
        // item and the second has two.
        row("0.rebars", 3);
        row("0.sheets", 3);
        row("0.estimate", true);
        row("0.estimateRows", 5);
        row("1.part", QStringLiteral("kola"));
        row("1.icon", QStringLiteral("architecture"));
        row("1.items", 4);
        row("1.itemsLabel", QStringLiteral("Маркировки"));
        // An estimate exists as soon as there is a template, even one without rows. The timber
        // entry after it has none and shows false, also with 0 rows.
        row("1.estimate", true);
        row("1.estimateRows", 0);
        // An invalid QVariant is expected where the entry has no such key: only the structural
        // part counts rebar.
        row("1.rebars", QVariant());
        row("2.part", QStringLiteral("kold"));
        row("2.icon", QStringLiteral("carpenter"));
        row("2.title", QStringLiteral("Количества — дървени конструкции"));
        row("2.items", 5);
        row("2.estimate", false);
        row("2.estimateRows", 0);
        row("3.part", QStringLiteral("kolm"));
        row("3.icon", QStringLiteral("construction"));
        row("3.title", QStringLiteral("Количества — метални конструкции"));
        row("3.itemsLabel", QStringLiteral("Маркировки"));
        row("3.version", 1);
        row("3.sheets", 1);
        row("3.stats", QVariant());
    }
    void summary()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, expected);
        static QVariantList list;
        if (list.isEmpty()) {
            QuantitiesFixture f;
            // Here an unknown order and an order without books look the same, both an empty list.
            // `quantities` tells them apart.
            QCOMPARE(f.model->quantitiesSummary(QStringLiteral("няма")), QVariantList());
            QCOMPARE(f.model->quantitiesSummary(f.order), QVariantList());
            // Rebar notes on sheets and no elements.
            kol::Book rebarsOnly = book();
            // With no elements the entry must still appear, carried by its sheets and rebar notes.
            // The note on Ф1 is dropped as well.
            rebarsOnly.elements.clear();
            rebarsOnly.rebars.removeLast();
            QVERIFY(f.write(f.order, QStringLiteral("kol"), kol::render(rebarsOnly)));
            // A template with a section and no rows.
            kol::ArhBook arh = arhBook();
            // A heading, one section and the end line are enough for a valid template.
            QVERIFY(kol::ks::parseTemplate(QStringLiteral("СМЕТКА „Празна“\nРАЗДЕЛ „Зидарии“\nКРАЙ"), &arh.estimate,
                                           nullptr));
            QVERIFY(f.write(f.order, QStringLiteral("kola"), kol::renderArh(arh)));
            QVERIFY(f.write(f.order, QStringLiteral("kold"), kol::renderWood(woodBook())));
            kol::SteelBook steelSheets;
            steelSheets.sheets = steelBook().sheets;
            QVERIFY(f.lay(f.order, QStringLiteral("kolm"), kol::renderSteel(steelSheets), kol::renderSteel(steelBook())));
            // Called by name through the meta-object, which also shows that the method can be
            // reached from QML.
            QVERIFY(QMetaObject::invokeMethod(f.model.get(), "quantitiesSummary", Q_RETURN_ARG(QVariantList, list),
                                              Q_ARG(QString, f.order)));
            // Each entry's check texts are its book's.
            const QVariantMap arhEntry = list.value(1).toMap();
            // Compared with a check of the book in memory, so the test does not repeat any wording
            // of the texts.
            QCOMPARE(arhEntry.value(QStringLiteral("errors")).toStringList(), kol::check(arh).errors);
            QCOMPARE(arhEntry.value(QStringLiteral("warnings")).toStringList(), kol::check(arh).warnings);
        }
        const QVariant actual = valueAt(list, path);
        QVERIFY2(sameValue(actual, expected), shown(actual) + " != " + shown(expected));
    }

    // A bar item with a valid shape carries its sketch; one without none.
    void barSketch()
    {
        // The bars at index 1 and 2 come from the same call-out. Only the first, 2N14, was given a
        // shape in `book`.
        QuantitiesFixture f;
        QVERIFY(f.write(f.order, QStringLiteral("kol"), kol::render(book())));
        const QVariantList bars = f.map().value(QStringLiteral("barList")).toList();
        const QVariantMap shaped = bars.at(1).toMap();
        // At least two points, each as x and y. The exact drawing is left open.
        QVERIFY(shaped.value(QStringLiteral("pts")).toList().size() >= 4);
        QVERIFY(!shaped.value(QStringLiteral("labels")).toList().isEmpty());
        // Without a shape the sketch keys are missing altogether instead of being empty, so a
        // reader has to test for the key.
        QCOMPARE(bars.at(2).toMap().size(), 14);
        QVERIFY(!bars.at(2).toMap().contains(QStringLiteral("pts")));
    }

    // An input whose file went away: its pages stay, without a size.
    void removedInput()
    {
        QuantitiesFixture f;
        QVERIFY(f.write(f.order, QStringLiteral("kol"), kol::render(book())));
        // Removes only the PDF behind the store's back. The book and the order's record of the
        // input stay, so the page still knows its file name and loses just the size.
        QVERIFY(QFile::remove(f.storedPath(QStringLiteral("fund.pdf"))));
        const QVariantMap m = f.map();
        QCOMPARE(valueAt(m, QStringLiteral("pages.3.width")).toDouble(), -1.0);
        QCOMPARE(valueAt(m, QStringLiteral("pages.3.height")).toDouble(), -1.0);
        QCOMPARE(valueAt(m, QStringLiteral("pages.3.file")).toString(), QStringLiteral("fund.pdf"));
        // A page on another input is not affected by the missing one.
        QCOMPARE(valueAt(m, QStringLiteral("pages.0.width")).toDouble(), 400.0);
    }

    void estimate()
    {
        QuantitiesFixture f;
        QVERIFY(f.write(f.order, QStringLiteral("kol"), kol::render(book())));
        const QVariantMap est = f.map().value(QStringLiteral("estimate")).toMap();
        QCOMPARE(est.value(QStringLiteral("exists")), QVariant(true));
        QCOMPARE(est.value(QStringLiteral("name")).toString(), QStringLiteral("Конструкция"));
        // The template's five rows are counted. The children made by the split do not add to it.
        QCOMPARE(est.value(QStringLiteral("rows")), QVariant(5));
        QVERIFY(est.value(QStringLiteral("template")).toString().startsWith(QStringLiteral("СМЕТКА „Конструкция“")));
        const QVariantMap section = est.value(QStringLiteral("sections")).toList().value(0).toMap();
        QCOMPARE(section.value(QStringLiteral("name")).toString(), QStringLiteral("Бетон"));
        const QVariantList rows = section.value(QStringLiteral("rows")).toList();
        QCOMPARE(rows.size(), 5);

        // Split by level: two children, counted once among the rows.
        const QVariantMap split = findRow(rows, QStringLiteral("1"));
        QStringList children;
        for (const QVariant &c : split.value(QStringLiteral("children")).toList()) {
            const QVariantMap m = c.toMap();
            QVERIFY(m.value(QStringLiteral("child")).toBool());
            QCOMPARE(m.value(QStringLiteral("query")).toString(), QString());
            // A child's count has to match the markups it lists, so a click on the row can show
            // exactly what was summed.
            QCOMPARE(m.value(QStringLiteral("count")).toLongLong(), qint64(m.value(QStringLiteral("markups")).toList().size()));
            children << QStringLiteral("%1 %2 %3 %4")
                            .arg(m.value(QStringLiteral("code")).toString(), m.value(QStringLiteral("group")).toString(),
                                 m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("quantity")).toString());
        }
        // Sorted by their text, which begins with the code, so the checks below do not depend on
        // the order of the children in the map.
        children.sort();
        QCOMPARE(children.size(), 2);
        // `{}` in the row's name is replaced by the level. Level 1 holds 0.48 + 0.4 + 0.12 = 1.00
        // m³ and level 2 the slab's 0.098, shown as 0.10.
        QVERIFY2(QRegularExpression(QStringLiteral("^1\\.[12] 1 Бетон 1 1,00$")).match(children.at(0)).hasMatch(),
                 qPrintable(children.at(0)));
        QVERIFY2(QRegularExpression(QStringLiteral("^1\\.[12] 2 Бетон 2 0,10$")).match(children.at(1)).hasMatch(),
                 qPrintable(children.at(1)));
        // The keys have the same form as `elements.N.key`, which is what ties an estimate row to
        // the drawing.
        QVERIFY(split.value(QStringLiteral("markups")).toStringList().contains(QStringLiteral("1|column|К1|0")));

        // A row for the bill has no figure: the quantity is a text, nothing is counted, and `raw`
        // stays empty so that the text cannot be taken for a number.
        const QVariantMap bill = findRow(rows, QStringLiteral("2"));
        QCOMPARE(bill.value(QStringLiteral("quantity")).toString(), QStringLiteral("по ВП"));
        QCOMPARE(bill.value(QStringLiteral("count")).toLongLong(), 0);
        QCOMPARE(bill.value(QStringLiteral("raw")).toString(), QString());
        QCOMPARE(bill.value(QStringLiteral("manual")), QVariant(false));

        const QVariantMap manual = findRow(rows, QStringLiteral("3"));
        QCOMPARE(manual.value(QStringLiteral("manual")), QVariant(true));
        QCOMPARE(manual.value(QStringLiteral("note")).toString(), QStringLiteral("по опис"));
        // The figure is typed with one decimal and shown with two for this unit; the tonnes of row
        // 5 are shown with three.
        QCOMPARE(manual.value(QStringLiteral("quantity")).toString(), QStringLiteral("12,50"));
        QCOMPARE(manual.value(QStringLiteral("raw")).toString(), QString());

        // The division by zero leaves the quantity empty and puts a reason in the row. The same
        // code must also appear among the estimate's checks, which the loop below looks for.
        const QVariantMap wrong = findRow(rows, QStringLiteral("4"));
        QCOMPARE(wrong.value(QStringLiteral("quantity")).toString(), QString());
        QVERIFY(!wrong.value(QStringLiteral("error")).toString().isEmpty());
        bool reported = false;
        for (const QVariant &c : est.value(QStringLiteral("checks")).toList())
            reported |= c.toMap().value(QStringLiteral("code")) == QStringLiteral("4")
                        && c.toMap().value(QStringLiteral("error")).toBool();
        QVERIFY(reported);
        QVERIFY(est.value(QStringLiteral("errors")).toInt() >= 1);

        // Thousands grouped with U+00A0.
        QCOMPARE(findRow(rows, QStringLiteral("5")).value(QStringLiteral("quantity")).toString(),
                 QStringLiteral("1\u00A0234\u00A0567,891"));
        // The number of keys in a row is pinned, the row with children included.
        QCOMPARE(findRow(rows, QStringLiteral("1")).size(), 14);
    }

    // The sheet pictures: the structural book first, two sizes, names of hex
    // digits in the cache folder, a picture kept after its input went away
    // and a new one for a replaced PDF.
    void sheetImages()
    {
        QuantitiesFixture f;
        // A third input with a tall page, while plan.pdf is wide. The size of a picture thus tells
        // which file it was drawn from.
        f.attach(QStringLiteral("arh.pdf"), pagePdf(300, 600));
        QVERIFY(f.write(f.order, QStringLiteral("kol"), kol::render(book())));
        kol::ArhBook arh;
        // Sheet id Л1 is also used in the structural book, to show which book answers first. The
        // others try a missing page and an id with path characters.
        arh.sheets = {sheet(QStringLiteral("Л1"), QStringLiteral("arh.pdf"), QStringLiteral("Архитектура")),
                      sheet(QStringLiteral("А1"), QStringLiteral("arh.pdf"), QStringLiteral("Фасада")),
                      sheet(QStringLiteral("А2"), QStringLiteral("arh.pdf"), QStringLiteral("Отвъд"), 2),
                      sheet(QStringLiteral("А../x"), QStringLiteral("arh.pdf"), QStringLiteral("Път"))};
        QVERIFY(f.write(f.order, QStringLiteral("kola"), kol::renderArh(arh)));

        auto image = [&](const QString &id, bool thumb) {
            return f.model->quantitiesSheetImage(f.order, id, thumb, 0);
        };
        // A picture that cannot be loaded has the size 0 × 0, so an empty address fails the
        // comparison and does not crash.
        auto size = [](const QString &url) { return QImage(QUrl(url).toLocalFile()).size(); };
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/kol/");

        const QString thumb = image(QStringLiteral("Л1"), true);
        // The longer side becomes 420: a page of 400 × 300 points is scaled by 1.05. The other
        // file would give 210 × 420.
        QCOMPARE(size(thumb), QSize(420, 315)); // plan.pdf, not arh.pdf
        QVERIFY(QUrl(thumb).toLocalFile().startsWith(folder));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+-[0-9a-f]+-p1-t\\.png$"))
                    .match(QFileInfo(QUrl(thumb).toLocalFile()).fileName())
                    .hasMatch());
        const QString full = image(QStringLiteral("Л1"), false);
        QVERIFY(full != thumb);
        // The full picture has 3600 on the longer side, nine times the 400 points.
        QCOMPARE(size(full), QSize(3600, 2700));
        // Asking again for the same sheet and size must give the same address.
        QCOMPARE(image(QStringLiteral("Л1"), true), thumb);
        // The id is given in lower case and still finds sheet А1.
        QCOMPARE(size(image(QStringLiteral("а1"), true)), QSize(210, 420));
        // The sheet id must not reach the file name: the name is made of hex digits and the page,
        // so the `../` cannot lead out of the cache folder.
        const QString odd = image(QStringLiteral("А../x"), true);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+-[0-9a-f]+-p1-t\\.png$"))
                    .match(QFileInfo(QUrl(odd).toLocalFile()).fileName())
                    .hasMatch());
        QCOMPARE(QFileInfo(QUrl(odd).toLocalFile()).absolutePath() + QLatin1Char('/'), folder);

        QCOMPARE(image(QStringLiteral("А2"), true), QString()); // page 2 of a one-page file
        QCOMPARE(image(QStringLiteral("Х9"), true), QString());
        QCOMPARE(image(QStringLiteral("Л3"), true), QString()); // the order has no gone.pdf
        // An unknown order gives an empty address, like an unknown sheet or file.
        QCOMPARE(f.model->quantitiesSheetImage(QStringLiteral("няма"), QStringLiteral("Л1"), true, 0), QString());

        // The input goes away: a picture made before still answers, one never
        // made does not.
        QVERIFY(QFile::remove(f.storedPath(QStringLiteral("plan.pdf"))));
        QVERIFY(QFile::remove(f.storedPath(QStringLiteral("fund.pdf"))));
        QCOMPARE(image(QStringLiteral("Л1"), true), thumb);
        // Sheet Л2 was not asked for until now, so there is no picture to fall back on once its
        // file is gone.
        QCOMPARE(image(QStringLiteral("Л2"), true), QString());

        // A replaced PDF under the same name gets a picture of its own.
        const QString before = image(QStringLiteral("А1"), true);
        // Overwrites the stored file directly; the book, the input's name and the sheet id stay
        // the same. Only the content can make the address change.
        QVERIFY(writeFileViaTemp(f.storedPath(QStringLiteral("arh.pdf")), pagePdf(1000, 200)));
        const QString after = image(QStringLiteral("А1"), true);
        QVERIFY(after != before);
        // The new page of 1000 × 200 points, scaled by 0.42, proves that the picture was drawn
        // again and not just renamed.
        QCOMPARE(size(after), QSize(420, 84));
    }

    // `side` is the length of the longer side of the result. An invalid QSize stands for no
    // picture at all.
    void inputPageImage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<uint>("side");
        QTest::addColumn<QSize>("expected");
        // 400 × 300 points enlarged four times. An empty region means the whole page.
        QTest::newRow("whole page") << "plan.pdf" << 1 << QRectF() << 1600u << QSize(1600, 1200);
        // The input is found without its extension. A region of 100 × 50 points keeps its
        // proportions and fills the 400 pixels.
        QTest::newRow("region") << "plan" << 1 << QRectF(0, 0, 100, 50) << 400u << QSize(400, 200);
        // A region without width has no area to draw, so the whole page is taken instead.
        QTest::newRow("zero width") << "plan.pdf" << 1 << QRectF(10, 10, 0, 50) << 400u << QSize(400, 300);
        // Pages count from 1, so 0 is refused just like a page after the last one.
        QTest::newRow("page 0") << "plan.pdf" << 0 << QRectF() << 400u << QSize();
        QTest::newRow("past the end") << "plan.pdf" << 2 << QRectF() << 400u << QSize();
        QTest::newRow("not a pdf") << "notes.txt" << 1 << QRectF() << 400u << QSize();
        QTest::newRow("unknown") << "other.pdf" << 1 << QRectF() << 400u << QSize();
    }
    void inputPageImage()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QRectF, region);
        QFETCH(uint, side);
        QFETCH(QSize, expected);
        QuantitiesFixture f;
        // Added for every row, though only one uses it: an input that the order does hold but that
        // has no PDF pages.
        f.attach(QStringLiteral("notes.txt"), "бележки");
        akt::Attachment a;
        a.kind = akt::Attachment::Drawing;
        a.file = file;
        a.page = page;
        a.region = region;
        const QImage picture = OrdersModel::inputPageImage(&f.store(), f.order, a, side);
        // Compared first, so a missing picture and an unwanted one both fail here before any size
        // is looked at.
        QCOMPARE(picture.isNull(), !expected.isValid());
        if (expected.isValid())
            QCOMPARE(picture.size(), expected);
    }
};

// As in any .cpp that declares its own Q_OBJECT class, the .moc include has to follow the class.
// The steel catalogue above is a global of this same program, so it is set for every test that
// runs here.
ZMO_TEST(TestQuantitiesView)
#include "tst_quantities.moc"
