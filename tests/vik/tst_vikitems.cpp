// write_vik_items and mark_vik_items over a real order store with the drawn
// plan sheet attached: tables of input → text and error flag, and what the
// saved book holds after marking a region, sending it again and emptying it.
#include "domains/vik/document.h"
#include "domains/vik/itemtext.h"
#include "domains/vik/text.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"
#include "vik/planpdfs.h"

#include <QJsonDocument>
#include <QtTest>

namespace itemsfix {

// Sheet В1 on plan.pdf (2384 × 1684 pt) at 1:500, nothing else.
vik::Book sheetBook()
{
    kol::Sheet s;
    s.id = QStringLiteral("В1");
    s.file = QStringLiteral("plan.pdf");
    s.page = 1;
    s.drawing = QStringLiteral("Ситуация — водопровод");
    s.scale = 500;
    // Metres on the ground for one pt of the sheet: a pt is 1/72 of an inch of 0.0254 m, so 500 ×
    // 0.0254 / 72 ≈ 0.176 m. The 2384 pt of width are then about 420 m.
    s.mpp = 500 * 0.0254 / 72;
    vik::Book book;
    book.sheets << s;
    return book;
}

// Broken text gives a warning and an empty object rather than a failure, so a slip in a table row
// shows up as the tool's answer to empty input.
QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", text.constData());
    return doc.object();
}

// The fields of a row without braces and without a quantity. The table rows add their own fields
// behind it, starting with a comma.
const QByteArray shaft =
    R"("net":"bitova","group":"shahti","name":"Шахта Ø1000","unit":"бр.","file":"plan.pdf","basis":"спецификация")";

QByteArray items(const QByteArray &row)
{
    return R"({"items":[{)" + row + "}]}";
}

// The sheet is asked for as в1 while the book has В1, so a marking through this helper also relies
// on sheets being found regardless of case. An empty list of nodes is valid and says that the
// region holds nothing of that network.
QByteArray mark(const QByteArray &region, const QByteArray &nodes, const QByteArray &net = "vodoprovod")
{
    return R"({"sheet":"в1","net":")" + net + R"(","region":)" + region + R"(,"nodes":)" + nodes + "}";
}

// One node with one part. Without count the part is one piece, even though the label names two
// hydrants.
const QByteArray hydrant = R"([{"x":300,"y":50,"label":"ПХ 1; ПХ 2","parts":[{"name":"Пожарен хидрант ПХ80","group":"armatura"}]}])";

} // namespace itemsfix

using itemsfix::hydrant;
using itemsfix::items;
using itemsfix::mark;
using itemsfix::sheetBook;
using itemsfix::shaft;

// The tests share one order and one attached drawing, while init puts the same book back before
// each of them. Results are read in two ways: from the ToolResult that a call returns and from the
// book loaded again out of the store. The order goes on collecting versions, so a version is
// compared only with one read in the same test.
class TestVikItems : public QObject
{
    Q_OBJECT

    OrderToolsFixture f;

    // Writes past the tools, so a test can start from a book that no tool call has made. The
    // current version is read on the spot because earlier tests have written to the same order. On
    // failure QVERIFY2 leaves only this helper, and the calling test goes on.
    void put(const vik::Book &book)
    {
        QString error;
        QVERIFY2(f.store->write(f.order, QStringLiteral("vik"), vik::render(book), QStringLiteral("тест"),
                                QStringLiteral("тест"), f.store->version(f.order, QStringLiteral("vik")),
                                &error),
                 qPrintable(error));
    }
    // Loads the document anew, so the checks see what was saved and not what the tool reported.
    vik::Book stored() const { return vik::load(f.store.get(), f.order); }

    // Through the executor, or straight to the tool's run past the schema.
    ToolResult call(const QString &tool, const QByteArray &input, bool direct = false) const
    {
        if (!direct)
            return f.run(tool, itemsfix::json(input));
        // The direct way has to supply the context itself: order, store and author. It serves
        // inputs whose refusal must come from the tool's own code, such as an unknown group or a
        // region of three numbers. The tool must be registered, as the found pointer is used at
        // once.
        ToolContext c;
        c.orderId = f.order;
        c.store = f.store.get();
        c.by = QStringLiteral("агент");
        return f.registry.find(tool)->run(itemsfix::json(input), c);
    }

private Q_SLOTS:
    // Runs once for the class. The name has to match the file in sheetBook, or the sheet would
    // refer to a drawing the order doesn't have.
    void initTestCase() { QVERIFY(!f.attach(QStringLiteral("plan.pdf"), vikfix::planSheet()).isEmpty()); }

    // QtTest calls this before each row of a table too, so a row starts with one sheet and no
    // items, and new items are numbered from 1.
    void init() { put(sheetBook()); }

    void writeItems_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("text"); // the whole text, or its start when it ends in "- "
        // The three depth rows fix both ends of the range: 0 and 14 are refused and 12 passes, so
        // the upper limit is at least 12 and below 14.
        QTest::newRow("depth 14") << items(shaft + R"(,"qty":1,"depth_m":14)") << false << true
                                  << "„Шахта Ø1000“: дълбочина 14 m — в метри, над 0.";
        QTest::newRow("depth 0") << items(shaft + R"(,"qty":1,"depth_m":0)") << false << true
                                 << "„Шахта Ø1000“: дълбочина 0 m — в метри, над 0.";
        QTest::newRow("depth 12") << items(shaft + R"(,"qty":1,"depth_m":12)") << false << false
                                  << "„Съоръжения и арматура“ има 1 реда.\nЗаписани сега:\n- ";
        QTest::newRow("unknown group")
            << items(QByteArray(shaft).replace("shahti", "ventili") + R"(,"qty":1)") << true << true
            << "„Шахта Ø1000“: непозната група „ventili“.";
        // QtTest turns a plain literal into a QString. That suits the text column, but the input
        // column holds QByteArray, so the raw literal is wrapped.
        QTest::newRow("delete a missing row") << QByteArray(R"({"delete":[9]})") << false << true
                                              << "Няма ред № 9 в „Съоръжения и арматура“.";
        QTest::newRow("nothing") << QByteArray("{}") << false << true << "Подай items или delete.";
        // A quantity taken from the pipe length stands alone: it can't be combined with marked
        // places.
        QTest::newRow("length with points")
            << items(shaft + R"(,"qty_from":"sewer_length","sheet":"В1","points":[[10,10]])") << false
            << true
            << "„Шахта Ø1000“: qty_from (количество по дължината на тръбите) е без qty, points и qty_of.";
        // The shared fields name no source of a quantity, so the refusal lists them: qty or
        // points, qty_from and qty_of.
        QTest::newRow("no quantity") << items(shaft) << false << true
                                     << "„Шахта Ø1000“: дай qty (или местата с points), qty_from "
                                        "(количество по дължината на тръбите) или qty_of (производно "
                                        "от друго наименование).";
        QTest::newRow("qty with qty_of")
            << items(shaft + R"(,"qty":2,"qty_of":[{"name":"Хидрант"}])") << false << true
            << "„Шахта Ø1000“: при qty_of количеството го смята програмата — без qty (собствените "
               "места на реда, ако има, са с points).";
        QTest::newRow("term with a plus")
            << items(shaft + R"(,"qty_of":[{"name":"Хидрант + Кран"}])") << false << true
            << "„Шахта Ø1000“: qty_of — name (наименованието, от което е; без „ + “ в него) и factor над 0.";
        QTest::newRow("term with factor 0")
            << items(shaft + R"(,"qty_of":[{"name":"Хидрант","factor":0}])") << false << true
            << "„Шахта Ø1000“: qty_of — name (наименованието, от което е; без „ + “ в него) и factor над 0.";
        // The edge belongs to the sheet: x = 2384 passes and 2384.1 doesn't. No qty is given here,
        // as the single point supplies it.
        QTest::newRow("point on the right edge")
            << items(shaft + R"(,"sheet":"В1","points":[[2384,10]])") << false << false
            << "„Съоръжения и арматура“ има 1 реда.\nЗаписани сега:\n- ";
        QTest::newRow("point beyond the edge")
            << items(shaft + R"(,"sheet":"В1","points":[[2384.1,10]])") << false << true
            << "„Шахта Ø1000“: точка (2384,1; 10) е извън листа (2384 × 1684 pt).";
        QTest::newRow("file not attached")
            << items(QByteArray(shaft).replace("plan.pdf", "drugo.pdf") + R"(,"qty":1)") << false << true
            << "„Шахта Ø1000“: Няма прикачен файл „drugo.pdf“ (list_drawings показва чертежите; от "
               "закачена папка — attach_from_folder).";
        // The input is well formed, but the row takes its quantity from its own name. Only
        // computing the book brings that out, and the change is then not saved.
        QTest::newRow("a computation error")
            << items(shaft + R"(,"qty_of":[{"name":"Шахта Ø1000"}])") << false << true
            << "Не е записано:\n- ";
    }

    void writeItems()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, direct);
        QFETCH(bool, isError);
        QFETCH(QString, text);
        const ToolResult r = call(QStringLiteral("write_vik_items"), input, direct);
        // An expected text that ends in a dash and a space is only a beginning; the list behind it
        // isn't spelt out but must not be empty.
        if (text.endsWith(QStringLiteral("- ")))
            QVERIFY2(r.text.startsWith(text) && r.text.size() > text.size(), qPrintable(r.text));
        else
            QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
        // The book began without items, so the count shows whether the call saved: 1 after
        // success, 0 after a refusal.
        QCOMPARE(stored().items.size(), isError ? 0 : 1);
    }

    // Numbers, corrections that keep or replace the places, and the report
    // of two rows with one name.
    void correctItems()
    {
        ToolResult r = call(QStringLiteral("write_vik_items"),
                            R"({"items":[
            {"net":"vodoprovod","group":"fasonni","name":"Тройник  Ø90/90","unit":"бр.","file":" plan.pdf ","basis":"ситуация","sheet":"В1","points":[[10,10],[20,20]]},
            {"net":"vodoprovod","group":"armatura","name":"Спирателен кран","unit":"бр.","qty":3,"file":"plan.pdf","basis":"спецификация"},
            {"net":"vodoprovod","group":"drugi","name":"Сигнална лента","unit":"m","qty_from":"water_length","file":"plan.pdf","basis":"записка"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, "3 реда");
        // The double space in the name and the spaces around the file are sent on purpose and
        // saved tidied. Two points without qty make 2 pieces.
        QCOMPARE(r.lines.first(), "№ 1 · Тройник Ø90/90 · 2 бр. · 2 места на лист В1");
        vik::Book book = stored();
        QCOMPARE(book.items.size(), 3);
        QCOMPARE(book.items[0].file, "plan.pdf");
        QCOMPARE(book.items[2].qtyFrom, "водопровод");

        // A correction without points keeps the places and their count.
        r = call(QStringLiteral("write_vik_items"),
                 R"({"items":[{"no":1,"net":"vodoprovod","group":"fasonni","name":"Тройник Ø90/90","unit":"бр.","file":"plan.pdf","basis":"монтажен план"},
                              {"net":"vodoprovod","group":"fasonni","name":"тройник Ø90 / 90","unit":"бр.","qty":1,"file":"plan.pdf","basis":"детайл"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        book = stored();
        // One place holds both points of the sheet. The correction gave neither points nor qty, so
        // both stayed while the basis changed.
        QCOMPARE(book.items[0].places.size(), 1);
        QCOMPARE(book.items[0].qty, 2.0);
        QCOMPARE(book.items[0].basis, "монтажен план");
        // A row sent without a number is a new one and takes the next, although its name matches
        // row 1.
        QCOMPARE(book.items[3].no, 4);
        // Names are compared without regard to case or to spaces around the slash. The two rows
        // are only reported, not merged.
        QVERIFY2(r.text.contains("\n\nЕднакви наименования на два реда — ако е едно и също от два листа, "
                                 "остави един ред: № 1 и № 4 „Тройник Ø90/90“"),
                 qPrintable(r.text));

        // With points on another stage the row holds exactly the new place;
        // a plain correction of the crane keeps its quantity.
        r = call(QStringLiteral("write_vik_items"),
                 R"({"items":[{"no":1,"net":"vodoprovod","group":"fasonni","name":"Тройник Ø90/90","unit":"бр.","file":"plan.pdf","basis":"ситуация","sheet":"В1","stage":"2","points":[[30,30]]},
                              {"no":2,"net":"vodoprovod","group":"armatura","name":"Спирателен кран Ø100","unit":"бр.","file":"plan.pdf","basis":"спецификация"}],"delete":[4]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        book = stored();
        QCOMPARE(book.items.size(), 3);
        // The new point took the place of the two older ones, though those had no stage: 2 pieces
        // became 1. The stage is sent as a bare number and saved with its word.
        QCOMPARE(book.items[0].places.size(), 1);
        QCOMPARE(book.items[0].places[0].stage, "Етап 2");
        QCOMPARE(book.items[0].qty, 1.0);
        QCOMPARE(book.items[1].qty, 3.0);
        QCOMPARE(book.items[1].name, "Спирателен кран Ø100");

        // Marking onto the row counted by length is refused.
        r = call(QStringLiteral("mark_vik_items"),
                 mark("[0,0,600,600]", R"([{"x":5,"y":5,"parts":[{"name":"сигнална  лента"}]}])"));
        // Row 3 is found despite the small letter and the double space. It is measured in metres,
        // so marks can't add to it and the call is refused.
        QCOMPARE(r.text, "„сигнална лента“ (ред № 3) е количество по дължина — не се отбелязва с места; "
                         "дай друго наименование.");
        QVERIFY(r.isError);
    }

    void markRefusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("text");
        QTest::newRow("too large") << mark("[0,0,950,100]", "[]") << false
                                   << "Парчето е 950 × 100 pt — най-много 900 pt на страна (при гъст "
                                      "чертеж около 600): раздели го и подай всяка част отделно.";
        // The side is checked before rounding: 900.6 is over 900 and is printed as 901.
        QTest::newRow("900.6 wide") << mark("[0,0,900.6,100]", "[]") << false
                                    << "Парчето е 901 × 100 pt — най-много 900 pt на страна (при гъст "
                                       "чертеж около 600): раздели го и подай всяка част отделно.";
        QTest::newRow("off the sheet") << mark("[3000,0,100,100]", "[]") << false
                                       << "region е извън листа (2384 × 1684 pt).";
        QTest::newRow("node outside")
            << mark("[0,0,900,100]", R"([{"x":950,"y":50,"parts":[{"name":"Тройник"}]}])") << false
            << "Възел (950; 50) е извън парчето (x 0, y 0, 900 × 100 pt) — отбележи го с неговото парче.";
        // The right border belongs to the next piece. With regions side by side, x = 600 falls in
        // the one that begins there, so a part on the line isn't counted twice.
        QTest::newRow("node on the right border")
            << mark("[0,0,600,600]", R"([{"x":600,"y":50,"parts":[{"name":"Тройник"}]}])") << false
            << "Възел (600; 50) е извън парчето (x 0, y 0, 600 × 600 pt) — отбележи го с неговото парче.";
        QTest::newRow("count 501")
            << mark("[0,0,600,600]",
                    R"([{"x":10,"y":10,"parts":[{"name":"Пожарен хидрант ПХ80","count":501}]}])")
            << false << "„Пожарен хидрант ПХ80“: count е броят на това място — от 1 нагоре.";
        QTest::newRow("unknown network") << mark("[0,0,600,600]", "[]", "gaz") << true
                                         << "Непозната мрежа „gaz“.";
        QTest::newRow("no sheet")
            << QByteArray(R"({"sheet":"В5","net":"bitova","region":[0,0,10,10],"nodes":[]})") << false
            << "Няма лист „В5“ (листовете: В1 — „Ситуация — водопровод“).";
        QTest::newRow("region of three") << mark("[0,0,600]", "[]") << true
                                         << "region — парчето [x, y, ширина, височина] в pt (същото, "
                                            "което си огледал с view_drawing).";
        // A node has to say what is on it. To report a region as empty, the list of nodes is left
        // empty instead.
        QTest::newRow("node without parts")
            << mark("[0,0,600,600]", R"([{"x":10,"y":10,"parts":[]}])") << true
            << "Възел (10; 10) е без parts — какво има на него.";
    }

    void markRefusals()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, direct);
        QFETCH(QString, text);
        // Read before the call because earlier rows have raised the version too. If it is the same
        // afterwards, the refusal wrote nothing, not even the region as viewed.
        const int before = f.store->version(f.order, QStringLiteral("vik"));
        const ToolResult r = call(QStringLiteral("mark_vik_items"), input, direct);
        QCOMPARE(r.text, text);
        QVERIFY(r.isError);
        QCOMPARE(f.store->version(f.order, QStringLiteral("vik")), before);
    }

    // Four markings of one region, each building on the book the last one left: new, repeated, for
    // another network, and emptied.
    void marking()
    {
        ToolResult r = call(QStringLiteral("mark_vik_items"), mark("[0,0,600,600]", hydrant));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, "В1 · 1 места · 1 възела");
        QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines[0], "Лист В1 „Ситуация — водопровод“, парче x 0, y 0, 600 × 600 pt (водопровод): "
                           "отбелязани 1 места на 1 възела.");
        QCOMPARE(lines[1], "Редовете (общо за реда · в това парче):");
        QCOMPARE(lines[2], "- № 1 · Пожарен хидрант ПХ80 · 1 бр. · 1 места на лист В1 · в парчето 1");
        QVERIFY2(lines[3].startsWith("Нови редове: № 1 „Пожарен хидрант ПХ80“ (Арматура). Провери групата; "),
                 qPrintable(lines[3]));
        QVERIFY2(lines.last().startsWith("От лист В1 остават непрегледани "), qPrintable(lines.last()));
        const vik::Book first = stored();
        QCOMPARE(first.items.size(), 1);
        QCOMPARE(first.items[0].group, "armatura");
        QCOMPARE(first.items[0].basis, "отбелязано на „Ситуация — водопровод“");
        // The semicolon in the label became a comma, so the one point still has a single label.
        QCOMPARE(first.items[0].places[0].labels, QStringList{"ПХ 1, ПХ 2"});

        // The same region again: the same marks, nothing new, dropped or fewer.
        r = call(QStringLiteral("mark_vik_items"), mark("[0,0,600,600]", hydrant));
        // A marking replaces what its network had in the region, so sending it twice doubles
        // neither the quantity nor the viewed piece.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(!r.text.contains("Нови редове") && !r.text.contains("Отпаднаха")
                && !r.text.contains("По-малко"));
        vik::Book again = stored();
        QCOMPARE(again.items.size(), 1);
        QCOMPARE(again.items[0].places[0].points, first.items[0].places[0].points);
        QCOMPARE(again.items[0].places[0].labels, first.items[0].places[0].labels);
        QCOMPARE(again.seen.size(), 1);
        QCOMPARE(again.seen[0].regions, QList<QRectF>{QRectF(0, 0, 600, 600)});

        // Marks of another network in the region stay.
        r = call(QStringLiteral("mark_vik_items"),
                 mark("[0,0,600,600]", R"([{"x":20,"y":20,"parts":[{"name":"Ревизионна шахта","count":2}]}])",
                      "bitova"));
        // These nodes don't name the hydrant, yet it keeps its mark, since it belongs to the water
        // network. The manhole becomes row 2.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains("Нови редове: № 2 „Ревизионна шахта“ (Шахти)."), qPrintable(r.text));

        // The region emptied: the hydrant had marks only there.
        r = call(QStringLiteral("mark_vik_items"), mark("[0,0,600,600]", "[]"));
        // No nodes for the water network means that its marks in this region go. The hydrant had
        // no others, so the row goes with them and is reported.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains("\nОтпаднаха редове, които бяха само в това парче и не са подадени пак: "
                                 "№ 1 „Пожарен хидрант ПХ80“ (1).\n"),
                 qPrintable(r.text));
        QVERIFY2(r.text.startsWith("Лист В1 „Ситуация — водопровод“, парче x 0, y 0, 600 × 600 pt "
                                   "(водопровод): отбелязани 0 места на 0 възела."),
                 qPrintable(r.text));
        again = stored();
        // The manhole lay in the same region but in the other network, so it stays with its 2
        // pieces.
        QCOMPARE(again.items.size(), 1);
        QCOMPARE(again.items[0].name, "Ревизионна шахта");
        QCOMPARE(again.items[0].qty, 2.0);
    }

    // Pieces contained in a later, larger region give way to it; a piece
    // inside an earlier, larger one is not added.
    void viewedPieces()
    {
        QVERIFY(!call(QStringLiteral("mark_vik_items"), mark("[0,0,300,300]", "[]")).isError);
        QVERIFY(!call(QStringLiteral("mark_vik_items"), mark("[300,0,300,300]", "[]")).isError);
        QVERIFY(!call(QStringLiteral("mark_vik_items"), mark("[0,0,600,600]", "[]")).isError);
        QCOMPARE(stored().seen[0].regions, QList<QRectF>{QRectF(0, 0, 600, 600)});
        // This piece, from (100; 100) to (150; 150), lies within the region viewed before and adds
        // nothing.
        QVERIFY(!call(QStringLiteral("mark_vik_items"), mark("[100,100,50,50]", "[]")).isError);
        QCOMPARE(stored().seen[0].regions, QList<QRectF>{QRectF(0, 0, 600, 600)});
        // Clipped to the page and counted by the page's edges.
        const ToolResult r = call(QStringLiteral("mark_vik_items"),
                                  mark("[2000,1500,500,500]",
                                       R"([{"x":2384,"y":1684,"parts":[{"name":"Тапа Ø110"}]}])"));
        // Of 500 × 500 pt, 2384 - 2000 = 384 and 1684 - 1500 = 184 are left on the sheet. The node
        // sits on the sheet's corner and is accepted, unlike one on a border inside the sheet,
        // because no further piece could take it.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains("парче x 2000, y 1500, 384 × 184 pt"), qPrintable(r.text));
        // The call gave no group, so it was guessed from the name, by the kind of rule that
        // guessedGroup tests.
        QCOMPARE(stored().items[0].group, "fasonni");
    }

    void declaredWithoutCounting()
    {
        vik::Book book = sheetBook();
        // Only the flag is set, with no viewed regions. Any marking takes the declaration back,
        // even one without nodes as here.
        vik::Seen seen;
        seen.sheet = QStringLiteral("В1");
        seen.notCounted = true;
        book.seen << seen;
        put(book);
        const ToolResult r = call(QStringLiteral("mark_vik_items"), mark("[0,0,600,600]", "[]"));
        QVERIFY2(r.text.contains("\nЛист В1 беше обявен за лист без броене — вече се брои и се "
                                 "преглежда целият.\n"),
                 qPrintable(r.text));
        QVERIFY(!stored().seen[0].notCounted);
    }

    // A region without nodes still gives a picture when one is asked for. Decoding it shows that
    // the bytes are a real PNG and not merely present.
    void picture()
    {
        const ToolResult r = call(QStringLiteral("mark_vik_items"),
                                  R"({"sheet":"В1","net":"vodoprovod","region":[0,0,600,300],"nodes":[],"picture":true})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.images.size(), 1);
        QVERIFY(!QImage::fromData(r.images.first(), "PNG").isNull());
    }

    // A row joined to the structures of a profile has no bill row of its
    // own: its line names the row that counts it, with its own quantity.
    void joinedToAProfileStructure()
    {
        vik::Book book = sheetBook();
        vik::Route route;
        route.name = QStringLiteral("Клон 4");
        route.net = vik::Net::Water;
        route.file = QStringLiteral("plan.pdf");
        for (const auto &[name, station] : {std::pair{"A", 0.0}, {"B", 30.0}, {"C", 90.0}}) {
            vik::Point p;
            p.name = QString::fromUtf8(name);
            p.station = station;
            p.pipe = QStringLiteral("PE100 Ø110 SDR17");
            route.points << p;
        }
        route.points[1].structure = QStringLiteral("Пожарен хидрант");
        // The loop gave each point the pipe that leads on from it. Nothing follows the last one,
        // so its pipe is emptied.
        route.points[2].pipe.clear();
        book.routes << route;
        put(book);
        const ToolResult r = call(QStringLiteral("mark_vik_items"),
                                  mark("[0,0,600,600]",
                                       R"([{"x":40,"y":40,"parts":[{"name":"пожарен  хидрант","count":2}]}])"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.lines.size(), 1);
        // The number and name of the counting row stay open in the pattern, as they depend on the
        // layout of the bill. Fixed are the row's own quantity of 2 and the fact that it points to
        // another row.
        QVERIFY2(QRegularExpression(QStringLiteral("^№ 1 · пожарен хидрант · 2 бр\\. · 2 места на лист В1 · "
                                                   "брои се в ред \\d+\\.\\d+ „[^“]+“ · в парчето 2$"))
                     .match(r.lines.first())
                     .hasMatch(),
                 qPrintable(r.lines.first()));
    }

    void guessedGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("valve") << "Спирателен кран Ø100" << "armatura";
        QTest::newRow("tee") << "Тройник Ø90" << "fasonni";
        QTest::newRow("manhole") << "Ревизионна шахта" << "shahti";
        // The short СК counts only as a separate word. In the next row it merely begins a longer
        // word, and the name goes to another group.
        QTest::newRow("stand-alone СК") << "СК 3" << "armatura";
        QTest::newRow("СК inside a word") << "Скоба Ø90" << "fasonni";
        QTest::newRow("nothing known") << "Капак" << "drugi";
        // Longer words are found inside others as well: екран holds кран and takes its group from
        // it.
        QTest::newRow("word inside a word") << "екран" << "armatura";
        // The name fits two groups, and the word that comes first decides: шахта stands before
        // тройник. The next row shows the same for the short ПХ.
        QTest::newRow("the earliest word") << "Шахта с тройник" << "shahti";
        QTest::newRow("ПХ before a word") << "ПХ с тройник" << "armatura";
    }

    void guessedGroup()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QCOMPARE(vik::guessGroup(name), group);
    }
};

ZMO_TEST(TestVikItems)
#include "tst_vikitems.moc"
