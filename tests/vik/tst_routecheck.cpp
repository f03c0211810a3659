// The route check over one table of routes: each row changes a clean route
// or its book in one way and lists every message the check must give, in
// order, and no other.
#include "domains/vik/routecheck.h"
#include "support/testmain.h"

#include <QtTest>

#include <functional>

// Runs vik::checkRoute over pairs of a book and a route and compares the returned errors and
// warnings as whole lists, so a missing, extra or reordered text fails. For each row addRow builds
// a new Fixture, lets the row's function alter it, and puts copies of the book and route in the
// QtTest table beside the expected texts. messages() fetches the four columns by name and makes
// the call. The declared metatypes let Book and Route travel through the table as QVariant values.
// The fixture must stay free of messages, because a text it caused by itself would turn up in the
// rows that leave its cause in place.
Q_DECLARE_METATYPE(vik::Book)
Q_DECLARE_METATYPE(vik::Route)

namespace {

// The first number belongs to the side arriving at the point and the second to the side leaving
// it, as the row with the invert and bottom apart shows.
vik::Pair pair(double value, double out)
{
    return vik::Pair{true, value, out};
}

vik::Pair pair(double value)
{
    return pair(value, value);
}

// A profile point with terrain, invert and bottom levels, the bottom 0.10
// below the invert, and a pipe to the next point.
vik::Point point(const QString &name, double station, double terrain, double invert)
{
    vik::Point p;
    p.name = name;
    p.station = station;
    p.hasTerrain = true;
    p.terrain = terrain;
    p.invert = pair(invert);
    // The same 0.10 at each point sets the difference that is usual for the route; a point that
    // departs from it is reported against this value.
    p.bottom = pair(invert - 0.10);
    // Ø110 gives the diameter that the trench width rows rely on. The last point gets a pipe too,
    // though no span follows it.
    p.pipe = QStringLiteral("PE100 Ø110 SDR17");
    return p;
}

// A book with the trench Т1 and its page inventory, and a route on it that
// the check passes without a message.
struct Fixture
{
    vik::Book book;
    vik::Route route;

    // Terrain and levels both fall 0.20 over each 40 m, so the depth to the bottom is 1.60 at all
    // three points (100.00 − 98.40, 99.80 − 98.20, 99.60 − 98.00). Rows that write a depth or a
    // slope count on these numbers.
    Fixture()
    {
        vik::Trench t;
        t.id = QStringLiteral("Т1");
        t.width = 0.9;
        t.bedding = 0.10;
        book.trenches << t;
        vik::PageEntry page;
        page.file = QStringLiteral("profili.pdf");
        page.page = 2;
        page.kind = vik::PageKind::Profile;
        // The route's own name must be in this list, and its file and page must match this entry,
        // or the clean row would get a warning about the inventory.
        page.routes = {QStringLiteral("Клон 2"), QStringLiteral("Клон 3")};
        book.pages << page;
        book.pagesListed = true;

        route.name = QStringLiteral("Клон 2");
        route.file = QStringLiteral("profili.pdf");
        route.page = 2;
        route.trench = QStringLiteral("Т1");
        route.points = {point(QStringLiteral("РШ 1"), 0, 100.00, 98.50),
                        point(QStringLiteral("РШ 2"), 40, 99.80, 98.30),
                        point(QStringLiteral("РШ 3"), 80, 99.60, 98.10)};
    }
};

// Built from the fixture's route name, so a row that renames the route has to write its prefix out
// in full.
const QString L = QStringLiteral("Трасе „Клон 2“");

void addRow(const char *name, const std::function<void(Fixture &)> &change, const QStringList &errors,
            const QStringList &warnings)
{
    Fixture f;
    // The change has to come before the row is filled, since the table keeps copies; the new
    // fixture keeps one row's change out of the next.
    change(f);
    QTest::newRow(name) << f.book << f.route << errors << warnings;
}

} // namespace

class TestRouteCheck : public QObject
{
    Q_OBJECT

private slots:
    // The column names and types must match the QFETCH lines in messages(), and their order must
    // match the values streamed in addRow.
    void messages_data()
    {
        QTest::addColumn<vik::Book>("book");
        QTest::addColumn<vik::Route>("route");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");

        addRow("clean", [](Fixture &) {}, {}, {});
        // The file is cleared as well, yet only the count is reported: the check ends early when
        // there are too few points.
        addRow("one point, nothing else checked",
               [](Fixture &f) {
                   f.route.points.resize(1);
                   f.route.file.clear();
               },
               {L + ": нужни са поне 2 точки."}, {});
        // A blank name does not end the check, so the count error follows it. The second text
        // quotes the name as it stands, with both blanks.
        addRow("no name and one point",
               [](Fixture &f) {
                   f.route.name = QStringLiteral("  ");
                   f.route.points.clear();
               },
               {"Трасе без име.", "Трасе „  “: нужни са поне 2 точки."}, {});
        // 35 lies after the start but before the previous 40, so the comparison is with the
        // neighbour and not with the first point.
        addRow("station going back",
               [](Fixture &f) { f.route.points[2].station = 35; },
               {L + ", РШ 3: разстоянието „общо“ 35,00 не е след предишното 40,00."}, {});
        // The stations differ by 50 − 10 = 40, and 40.05 is 0.05 away. Starting at 10 keeps the
        // difference apart from the station itself.
        addRow("partial distance within 6 cm",
               [](Fixture &f) {
                   f.route.points[0].station = 10;
                   f.route.points[1].station = 50;
                   f.route.points[1].hasPartial = true;
                   f.route.points[1].partial = 40.05;
               },
               {}, {});
        // Now 0.08 away, which is past the tolerance and gives a warning, not an error.
        addRow("partial distance off",
               [](Fixture &f) {
                   f.route.points[0].station = 10;
                   f.route.points[1].station = 50;
                   f.route.points[1].hasPartial = true;
                   f.route.points[1].partial = 40.08;
               },
               {},
               {L + ", РШ 2: частичното разстояние 40,08 не е разликата на общите (50,00 − 10,00 = 40) — "
                    "провери преписаното."});
        // Names are compared without regard to case and doubled blanks, but the message shows the
        // later one as written.
        addRow("repeated name",
               [](Fixture &f) {
                   f.route.points[0].name = QStringLiteral("РШ 5");
                   f.route.points[1].name = QStringLiteral("рш  5");
               },
               {L + ", рш  5: името се повтаря в трасето."}, {});
        // Points are counted from 1 in the text, and two nameless points are not also reported as
        // a repeated name.
        addRow("points without names",
               [](Fixture &f) {
                   f.route.points[1].name.clear();
                   f.route.points[2].name = QStringLiteral(" ");
               },
               {L + ": точка 2 е без име.", L + ": точка 3 е без име."}, {});
        // 120 − 119.3 = 0.7 m, more than the half metre allowed.
        addRow("length in the title",
               [](Fixture &f) {
                   f.route.labelLength = 120;
                   f.route.points[1].station = 60;
                   f.route.points[2].station = 119.3;
               },
               {},
               {L + ": дължината по надписа 120 m не е колкото по точките (119,3 m) — липсва точка или е "
                    "сбъркано разстояние."});
        // 80.5 against 80 is exactly half a metre, and the limit itself still passes.
        addRow("length in the title within half a metre",
               [](Fixture &f) { f.route.labelLength = 80.5; }, {}, {});
        // The digits in PE100 and SDR17 must not be taken for a diameter. The warning comes even
        // though the fixture's trench has one fixed width.
        addRow("pipe without a diameter",
               [](Fixture &f) { f.route.points[0].pipe = QStringLiteral("PE100 SDR17"); }, {},
               {L + ", РШ 1: от „PE100 SDR17“ не личи диаметър (Ø90, DN/ID400…) — без него няма ширина на "
                    "изкопа."});
        // A pipe of blanks counts as none. РШ 3 stays silent because no span leaves it.
        addRow("no pipe; the last point needs none",
               [](Fixture &f) {
                   f.route.points[1].pipe = QStringLiteral(" ");
                   f.route.points[2].pipe.clear();
               },
               {L + ", РШ 2: няма тръба до следващата точка."}, {});
        // A trench set on the point is used before the route's own, which is still the valid Т1
        // here.
        addRow("unknown trench",
               [](Fixture &f) { f.route.points[0].trench = QStringLiteral("Т7"); },
               {L + ", РШ 1: няма траншея „Т7“ (set_vik_trenches)."}, {});
        // With the single width at 0 the table by diameter decides, and it holds 200 but not the
        // pipe's 110.
        addRow("trench without a width for the diameter",
               [](Fixture &f) {
                   f.book.trenches[0].width = 0;
                   f.book.trenches[0].widths = {{200, 0.8}};
                   f.route.points[1].shared = true; // a shared span needs no width
               },
               {L + ", РШ 1: траншеята Т1 няма ширина за Ø110 (ширините ѝ: 200=0,8)."}, {});
        addRow("no trench at all",
               [](Fixture &f) { f.route.trench.clear(); },
               {}, {L + ": няма траншея — земните работи не се смятат."});
        // 99,90 is the middle of the four levels 99.60, 99.80, 100.00 and 130.00, that is (99.80 +
        // 100.00) / 2. A mean would be 107.35, pulled up by the wrong value.
        addRow("terrain far from the others",
               [](Fixture &f) {
                   f.route.points << point(QStringLiteral("РШ 4"), 120, 130.00, 98.00);
               },
               {},
               {L + ", РШ 4: кота терен 130,00 е далеч от останалите (около 99,90) — провери цифрите."});
        // The arriving invert equals the terrain, and equal is already not under. The bottom moves
        // with it, 0.10 lower, so that no second warning joins in.
        addRow("invert not under the terrain",
               [](Fixture &f) {
                   f.route.points[0].invert = pair(100.00, 99.80);
                   f.route.points[0].bottom = pair(99.90, 99.70);
               },
               {}, {L + ", РШ 1: кота дъно тръба 100,00 / 99,80 не е под терена 100,00."});
        // The arriving side keeps 98.30 − 98.20 = 0.10; only the leaving side has 98.30 − 98.15 =
        // 0.15.
        addRow("invert and bottom apart on the leaving side",
               [](Fixture &f) { f.route.points[1].bottom = pair(98.20, 98.15); },
               {},
               {L + ", РШ 2: кота дъно тръба 98,30 и кота изкоп 98,15 се разминават с 0,15 m, а в трасето — "
                    "с 0,1 m: грешка в преписаното или в чертежа (ако е в чертежа — поправи я и я опиши в "
                    "бележката на точката)."});
        // A depth 0.01 off passes and one 0.08 off is reported.
        addRow("written depth against the levels",
               [](Fixture &f) {
                   f.route.points[0].depth = pair(1.61); // 100.00 − 98.40 = 1.60
                   f.route.points[1].depth = pair(1.52); // 99.80 − 98.20 = 1.60
               },
               {},
               {L + ", РШ 2: дълбочината по таблицата 1,52 не е кота терен − кота изкоп (99,80 − 98,20 = 1,60) "
                    "— провери преписаното; ако така е и на чертежа, сметнато е по котите — запиши го в "
                    "бележката на точката."});
        // The sign of the slope is ignored: 0.005 × 40 = 0.20 agrees with the fall. The second
        // span is 0.08 off.
        addRow("slope against the fall, by its size",
               [](Fixture &f) {
                   f.route.points[0].hasSlope = true;
                   f.route.points[0].slope = -0.005; // 0.20 m over 40 m, the levels fall 0.20
                   f.route.points[1].hasSlope = true;
                   f.route.points[1].slope = 0.007; // 0.28 m expected
               },
               {},
               {L + ", РШ 2 → РШ 3: падът по котите 0,2 m не отговаря на наклона 0,007 × 40 m = 0,28 m — "
                    "провери котите и наклона."});
        // Zero is out of range and 10 is still inside it. Each bad depth gets its own message.
        addRow("profile depths out of range",
               [](Fixture &f) { f.route.points[0].depths = {0, 1.5, 10, 10.01}; },
               {},
               {L + ", РШ 1: дълбочина 0 m в списъка по профила — провери преписаното.",
                L + ", РШ 1: дълбочина 10,01 m в списъка по профила — провери преписаното."});
        addRow("no terrain where the earthworks need it",
               [](Fixture &f) {
                   f.route.points[2].hasTerrain = false;
                   f.route.points[2].bottom = {};
               },
               {}, {L + ", РШ 3: няма кота терен — съседните участъци са без земни работи."});
        // Depths written on РШ 2 make the missing terrain at РШ 3 acceptable, unlike in the row
        // before.
        addRow("no terrain under profile depths",
               [](Fixture &f) {
                   f.route.points[1].depths = {1.4, 1.6};
                   f.route.points[2].hasTerrain = false;
               },
               {}, {});
        addRow("route not among the page's routes",
               [](Fixture &f) { f.book.pages[0].routes = {QStringLiteral("Клон 1"), QStringLiteral("Клон 3")}; },
               {},
               {L + ": по описа на страниците на стр. 2 са „Клон 1“, „Клон 3“ — това име не е сред тях. "
                    "Провери името в заглавието на профила: трасе под грешно име се маха (delete_vik_routes) "
                    "и се записва под вярното; ако описът е грешен — поправи го със set_vik_pages."});
        // The routes are cleared so that the kind of the page is the only thing to report.
        addRow("page described as a detail",
               [](Fixture &f) {
                   f.book.pages[0].kind = vik::PageKind::Detail;
                   f.book.pages[0].routes.clear();
               },
               {},
               {L + ": преписано е от стр. 2, която в описа на страниците е „детайл“, а не надлъжен профил — "
                    "поправи описа (set_vik_pages) или листа на трасето."});
        // A page without a kind gives no warning, and neither does the file name with a leading
        // blank and capitals.
        addRow("page not described",
               [](Fixture &f) {
                   f.book.pages[0].kind = vik::PageKind::None;
                   f.route.file = QStringLiteral(" PROFILI.pdf");
               },
               {}, {});

        // Top deduction: the end depths are rounded to millimetres, so
        // 0.4996 counts as 0.5 and the mean 0.5 is not above the 0.5 cut.
        const auto topCut = [](double cut, double startDepth, double endDepth) {
            // Captured by value, because the returned function runs after topCut has ended.
            return [=](Fixture &f) {
                f.book.trenches[0].topCut = cut;
                f.route.points.resize(2);
                // The bottom is at 100.00, so the terrain above it equals the wanted depth; the
                // second point does the same from 99.50.
                f.route.points[0].terrain = 100.00 + startDepth;
                f.route.points[0].invert = pair(100.10);
                f.route.points[0].bottom = pair(100.00);
                f.route.points[1].terrain = 99.50 + endDepth;
                f.route.points[1].invert = pair(99.60);
                f.route.points[1].bottom = pair(99.50);
                f.route.points[1].pipe.clear();
            };
        };
        addRow("top deduction takes all", topCut(0.5, 0.4996, 0.5), {},
               {L + ", РШ 1 → РШ 2: средната дълбочина 0,5 m не надвишава приспадането отгоре 0,5 m — "
                    "изкопът е 0."});
        // Both depths round to 0.500, above the cut of 0.4995. The cut itself is not rounded: at
        // 0.500 it would bring the message back.
        addRow("top deduction below rounded depths", topCut(0.4995, 0.4996, 0.4996), {}, {});
    }
    void messages()
    {
        QFETCH(vik::Book, book);
        QFETCH(vik::Route, route);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        const vik::RouteCheck check = vik::checkRoute(book, route);
        QCOMPARE(check.errors, errors);
        QCOMPARE(check.warnings, warnings);
        // No row may produce a note. QCOMPARE leaves the function at the first mismatch, so this
        // and the warnings are reached only when the errors agree.
        QVERIFY(check.notes.isEmpty());
    }
};

ZMO_TEST(TestRouteCheck)
#include "tst_routecheck.moc"
