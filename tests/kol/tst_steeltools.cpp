// The steel markup, scope and marks tools over a real order store, on a
// seeded book with one column (№ 17, mark К1) on sheet М1 of a generated
// plan, and the steel report of such books.
#include "domains/kol/documents.h"
#include "domains/kol/steelreport.h"
#include "domains/kol/steeltools.h"
#include "kol/planfixture.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace steeltools {

// Sheet М1 is scaled at 0,02 m per pt, so the 300 pt between the column's two points come to 6 m,
// the same as its written L of 6000 mm. Number 17 is the highest in the book, which is why the
// tests below expect 18 for the first added item. М2 carries no items and serves the scanned sheet
// row.
const char *const kSeeded = R"(# Количества — метални конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| М1 | a.pdf | 1 | План | 1:50 | 0,02 | ръчно |
| М2 | b.pdf | 1 | План | 1:50 | 0,02 | ръчно |

## Колони

| № | Ниво | Вид | Лист | Начин | Профил | Клас | Марка | L, mm | Точки, pt |
|---|---|---|---|---|---|---|---|---|---|
| 17 | +0,00 | Колона | М1 | профил | RHS 120x60x4.4 | S235 | К1 | 6000 | 0 0; 300 0 |
)";

// The order with a.pdf (21 lines) and b.pdf (10 lines) and the seeded book.
void seed(OrderToolsFixture &f)
{
    f.attach(QStringLiteral("a.pdf"), kolfix::steelPlan());
    f.attach(QStringLiteral("b.pdf"), kolfix::steelPlan(10));
    // A QVERIFY that fails inside this helper records the failure but returns only from seed();
    // the calling test slot goes on with whatever was stored so far.
    QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kSeeded)));
}

// Returns the current text of the steel book, used as the before and after value in the tests. The
// version is only there to satisfy the store's signature and is dropped.
QString stored(const OrderToolsFixture &f)
{
    int version = 0;
    return f.store->document(f.order, QStringLiteral("kolm"), &version);
}

// Builds one item of 200 pt, that is 4 m on М1, with no mark and no label length. Whatever is
// passed in extra goes after the standard keys, so a key given again replaces the earlier one:
// extra "sheet":"М9" yields an item on М9, not on М1. The tests rely on the last duplicate winning
// when the JSON is parsed.
QString column(const QString &extra)
{
    return QStringLiteral(R"({"group":"columns","type":"Колона","level":"+0,00","sheet":"М1",)"
                          R"("method":"member","profile":"RHS 120x60x4.4","grade":"S355",)"
                          R"("points":[[0,0],[200,0]]%1})")
        .arg(extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

// Text that isn't valid JSON parses to an empty object here, so a typo in a row shows up as the
// tool's answer to missing arguments and not as a parse error.
ToolResult call(const OrderToolsFixture &f, const QString &tool, const QString &json)
{
    return f.run(tool, QJsonDocument::fromJson(json.toUtf8()).object());
}

// One valid call of each writing tool, on the seeded book.
QList<std::pair<QString, QString>> everyTool()
{
    // noOrder() and unreadLines() walk this list, so a new writing tool needs an entry here to be
    // covered by them. The inputs have to be acceptable on the seeded book; otherwise a refusal
    // could come from the input and hide the condition under test. The calls run one after another
    // on the same book, and the delete of № 17 doesn't spoil the copy after it because both tests
    // expect refusals.
    return {
        {QStringLiteral("add_steel_items"), QStringLiteral("{\"items\":[%1]}").arg(column({}))},
        {QStringLiteral("edit_steel_items"), QStringLiteral(R"({"changes":[{"no":17,"set":{}}]})")},
        {QStringLiteral("delete_steel_items"), QStringLiteral(R"({"nos":[17]})")},
        {QStringLiteral("copy_steel_items"), QStringLiteral(R"({"nos":[17]})")},
        {QStringLiteral("set_steel_scope"), QStringLiteral(R"({"set":"листове"})")},
        {QStringLiteral("set_steel_marks"), QStringLiteral(R"({"marks":[]})")},
    };
}

} // namespace steeltools

using namespace steeltools;

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// The slots build their own OrderToolsFixture, so no book or numbering carries over from one row
// or test to the next.
class TestSteelTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One call per row on a freshly seeded book: the answer's beginning, its
    // error flag and detail, and whether the stored text changed.
    void calls_data()
    {
        // The column names and types must match the QFETCH lines in calls(), and each row streams
        // its five values in this order.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text"); // the answer begins with it
        QTest::addColumn<bool>("error");
        // Left empty on an error row, the detail isn't compared; on a success row it is compared
        // in any case.
        QTest::addColumn<QString>("detail");
        const QString add = QStringLiteral("add_steel_items");
        const QString edit = QStringLiteral("edit_steel_items");
        // 200 pt × 0,02 m/pt gives 4 m, and the total of 2 counts the seeded column too.
        QTest::newRow("add one")
            << add << QStringLiteral("{\"items\":[%1]}").arg(column({}))
            << QStringLiteral("Записани 1:\n- № 18 Колона (+0,00, М1; профил; RHS 120x60x4.4 "
                              "S355): 4 m · 45,74 kg · 1,38 m²")
            << false << QStringLiteral("+1 · общо 2");
        // The first item is valid, yet nothing is stored: one bad item refuses the whole list. The
        // "2" in the answer is the item's place in the list, counted from 1, not a markup number.
        QTest::newRow("add on an unknown sheet")
            << add
            << QStringLiteral("{\"items\":[%1,%2]}")
                   .arg(column({}), column(QStringLiteral(R"("sheet":"М9")")))
            << QStringLiteral("Нищо не е записано:\n- 2 (Колона RHS 120x60x4.4): няма лист „М9“ "
                              "(calibrate_sheet с part „metal“)")
            << true << QString();
        QTest::newRow("label length under a millimetre")
            << add << QStringLiteral("{\"items\":[%1]}").arg(column(QStringLiteral(
                          R"("label_length_mm":0.4)")))
            << QStringLiteral("Нищо не е записано:\n- 1 (Колона RHS 120x60x4.4): "
                              "label_length_mm — дължината е в mm, поне 1 (L=6000 → 6000)")
            << true << QString();
        // The step is in metres, so 0.0004 is 0,4 mm, below the 0,001 limit.
        QTest::newRow("step under a millimetre")
            << add << QStringLiteral("{\"items\":[%1]}").arg(column(QStringLiteral(
                          R"("step":0.0004)")))
            << QStringLiteral("Нищо не е записано:\n- 1 (Колона RHS 120x60x4.4): step — "
                              "стъпката е в метри, поне 0,001 (1200 mm → 1,2)")
            << true << QString();
        // The refusal stands although column() also supplies two points, so giving region_id is
        // enough to turn a count away.
        QTest::newRow("count from a region")
            << add << QStringLiteral("{\"items\":[%1]}").arg(column(QStringLiteral(
                          R"("method":"count","region_id":"r1")")))
            << QStringLiteral("Нищо не е записано:\n- 1 (Колона RHS 120x60x4.4): count иска "
                              "points — точка на всеки брой")
            << true << QString();
        // № 17 exists and its new mark is fine, but the missing № 40 holds back both changes; the
        // unchanged stored text in calls() proves that К2 wasn't written.
        QTest::newRow("edit of a missing number beside a valid change")
            << edit
            << QStringLiteral(R"({"changes":[{"no":17,"set":{"mark":"К2"}},{"no":40,"set":{}}]})")
            << QStringLiteral("Нищо не е записано:\n- Няма маркировка № 40.") << true
            << QString();
        QTest::newRow("not drawn without a note")
            << edit << QStringLiteral(R"({"changes":[{"no":17,"set":{"not_drawn":true}}]})")
            << QStringLiteral("Нищо не е записано:\n- № 17: not_drawn иска note — откъде е "
                              "елементът (таблицата, листът) и защо не е начертан")
            << true << QString();
        // Zero means "no label length", unlike the 0.4 refused above. The length then comes from
        // the points, 300 pt × 0,02 = 6 m, so the figure stays the same and only the L=6000 part
        // disappears from the description.
        QTest::newRow("edit clears the length")
            << edit << QStringLiteral(R"({"changes":[{"no":17,"set":{"label_length_mm":0}}]})")
            << QStringLiteral("Променени 1:\n- № 17 Колона (+0,00, М1; профил; RHS 120x60x4.4 "
                              "S235, марка К1): 6 m")
            << false << QStringLiteral("1 променени");
        QTest::newRow("delete with a missing number")
            << QStringLiteral("delete_steel_items") << QStringLiteral(R"({"nos":[17,99]})")
            << QStringLiteral("Нищо не е махнато:\n- Няма маркировка № 99.") << true << QString();
        // The detail starts with the minus sign U+2212, not an ASCII hyphen; the two look alike
        // but would not compare equal.
        QTest::newRow("delete")
            << QStringLiteral("delete_steel_items") << QStringLiteral(R"({"nos":[17]})")
            << QStringLiteral("Махнати: № 17. Остават 0 маркировки.") << false
            << QStringLiteral("\u22121");
        // This refusal repeats its sentence in the detail, which is why the row fills that column
        // despite the error.
        QTest::newRow("copy to an unknown sheet")
            << QStringLiteral("copy_steel_items") << QStringLiteral(R"({"nos":[17],"sheet":"М7"})")
            << QStringLiteral("Няма лист „М7“ на металните конструкции.") << true
            << QStringLiteral("Няма лист „М7“ на металните конструкции.");
        // The copy takes the next number and keeps the label length, hence L=6000 mm and the same
        // 6 m as the original; only the mark is replaced in the text. The shift itself isn't
        // visible in this answer.
        QTest::newRow("copy shifted with a new mark")
            << QStringLiteral("copy_steel_items")
            << QStringLiteral(R"({"nos":[17],"dx":420,"mark":"К2"})")
            << QStringLiteral("Копирани 1 (провери ги с view_drawing):\n- № 18 Колона (+0,00, М1; "
                              "профил; RHS 120x60x4.4 S235, марка К2, L=6000 mm): 6 m · 68,61 kg "
                              "· 2,07 m²")
            << false << QStringLiteral("+1");
        QTest::newRow("copy of a missing number")
            << QStringLiteral("copy_steel_items") << QStringLiteral(R"({"nos":[17,5]})")
            << QStringLiteral("Нищо не е записано:\n- Няма маркировка № 5.") << true << QString();
        // Blank entries are dropped and the rest trimmed: one set, one of two assumptions and one
        // of two requirements make the 3 notes. A requirement whose text is blank goes even though
        // it names a row.
        QTest::newRow("scope")
            << QStringLiteral("set_steel_scope")
            << QStringLiteral(R"({"set":"листове 1–6 от 14","assumptions":["  клас S355 по аналогия ", " "],)"
                              R"("requirements":[{"text":"Поцинковане на парапетите","row":"4.2"},{"text":" ","row":"1"}]})")
            << QStringLiteral("Обхватът е записан:\n- Комплект: листове 1–6 от 14\n- Допускане: "
                              "клас S355 по аналогия\n- Изискване: Поцинковане на парапетите → ред "
                              "4.2")
            << false << QStringLiteral("3 бележки");
        QTest::newRow("blank set")
            << QStringLiteral("set_steel_scope") << QStringLiteral(R"({"set":"  "})")
            << QStringLiteral("set — кои листове от комплекта са прикачени (от щампата: „лист "
                              "N/M“).")
            << true << QString();
        // A count of 3 needs a basis. The report row with a count of 1 further down is accepted
        // without one.
        QTest::newRow("mark without a basis")
            << QStringLiteral("set_steel_marks")
            << QStringLiteral(R"({"marks":[{"name":"К1","count":3}]})")
            << QStringLiteral("Нищо не е записано:\n- Марка „К1“ × 3 без основание — откъде е "
                              "броят (осите на плана, надпис „6 бр.“, детайлът).")
            << true << QString();
        // The total is the weight of one piece times the count: 68,61 × 3 = 205,83 kg.
        QTest::newRow("mark with its basis")
            << QStringLiteral("set_steel_marks")
            << QStringLiteral(R"({"marks":[{"name":"К1","count":3,"basis":"оси 1–3"}]})")
            << QStringLiteral("Марките са записани:\n- Общо К1: 68,61 kg × 3 бр. = 205,83 kg")
            << false << QStringLiteral("1 марка");
    }
    // Runs one row on its own seeded book, going through the registered tool as a chat would.
    void calls()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(bool, error);
        QFETCH(QString, detail);
        OrderToolsFixture f;
        seed(f);
        const QString before = stored(f);
        const ToolResult r = call(f, tool, input);
        // Only the beginning is compared, because an answer may go on with further lines, such as
        // the warnings checked in placement().
        QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
        QCOMPARE(r.isError, error);
        if (!detail.isEmpty() || !error)
            QCOMPARE(r.detail, detail);
        // Works in both directions: a refused call must leave the text identical, and a successful
        // one must alter it. A row for a successful call that changes nothing would therefore fail
        // here.
        QCOMPARE(stored(f) == before, error);
    }

    // Every writing tool, called from a chat whose order the store does not
    // know, answers the same and reads nothing.
    void noOrder()
    {
        OrderToolsFixture f;
        seed(f);
        const QString before = stored(f);
        for (const auto &[tool, input] : everyTool()) {
            const ToolResult r = f.runIn(QStringLiteral("nosuch"), tool,
                                         QJsonDocument::fromJson(input.toUtf8()).object());
            QVERIFY2(r.isError, qPrintable(tool));
            QCOMPARE(r.text, QStringLiteral("Чатът не е към поръчка."));
        }
        // Compared once after the loop, which is enough to show that none of the calls fell back
        // to the fixture's real order.
        QCOMPARE(stored(f), before);
    }

    // A refused add takes no number; points are kept to 0,01 pt; an edit
    // stores a slope as the book writes it; after an add, deleting the new
    // highest number frees it for the next add.
    void numbersPointsAndSlopes()
    {
        OrderToolsFixture f;
        seed(f);
        // The refused item would have been № 18. The next add must still get 18, not 19.
        QVERIFY(call(f, "add_steel_items",
                     QStringLiteral("{\"items\":[%1]}")
                         .arg(column(QStringLiteral(R"("sheet":"М9")"))))
                    .isError);
        // 100.125 is exact in binary, so it is a true tie between 100,12 and 100,13. The expected
        // text shows ties going away from zero on both sides: 100,13 and -100,13. Snapping is off
        // so that the stored coordinates are the given ones, only rounded.
        ToolResult r = call(f, "add_steel_items",
                            QStringLiteral("{\"items\":[%1]}")
                                .arg(column(QStringLiteral(
                                    R"("points":[[100.125,0],[-100.125,0]],"snap":false)"))));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записани 1:\n- № 18 ")), qPrintable(r.text));
        QVERIFY2(stored(f).contains(QStringLiteral("| 100,13 0; -100,13 0 |")), qPrintable(stored(f)));
        r = call(f, "edit_steel_items", R"({"changes":[{"no":18,"set":{"slope":"10%"}}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(stored(f).contains(QStringLiteral("| 10:100 |")));
        r = call(f, "delete_steel_items", R"({"nos":[18]})");
        // With one markup left the sentence takes the singular; the delete row above, with 0 left,
        // has the plural.
        QCOMPARE(r.text, QStringLiteral("Махнати: № 18. Остава 1 маркировка."));
        QCOMPARE(r.detail, QStringLiteral("\u22121"));
        // The next number is one above the highest present: with 18 gone that is 17 + 1. A number
        // once quoted in a chat can thus come to mean another item.
        r = call(f, "add_steel_items", QStringLiteral("{\"items\":[%1]}").arg(column({})));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записани 1:\n- № 18 ")), qPrintable(r.text));
    }

    // Markups lying on a drawn line pass; one away from every line is named
    // with the closing hint; a sheet of few lines gets the scanned warning.
    void placement_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("warnings"); // after "ВНИМАНИЕ:\n- ", empty: none
        const QString hint = QStringLiteral(
            "Линията върви по оста на елемента на чертежа (в общия изглед или в детайла на "
            "позицията), а не в полето или върху легендата — премести ги с edit_steel_items. "
            "Елемент само в таблица — not_drawn с основание в note.");
        // Shows the tolerance: a markup 2 pt off a drawn line still counts as lying on it.
        QTest::newRow("2 pt beside a line")
            << column(QStringLiteral(R"("points":[[150,102],[650,102]],"snap":false)"))
            << QString();
        // The hint follows as a list entry of its own after the entry that names the numbers.
        QTest::newRow("away from every line")
            << column(QStringLiteral(R"("points":[[100,500],[700,500]],"snap":false)"))
            << QStringLiteral("Лист М1: № 18 — не лежи върху начертан елемент.\n- ") + hint;
        // The same points as in the row above, but on М2, whose plan has 10 lines against 21 on
        // М1. Too few lines means the position isn't judged, so the warning replaces the one about
        // lying away from an element.
        QTest::newRow("scanned sheet")
            << column(QStringLiteral(R"("sheet":"М2","points":[[100,500],[700,500]],"snap":false)"))
            << QStringLiteral("Лист М2 няма векторна геометрия (сканиран е) — мястото на "
                              "маркировките не е проверено; сверявай го с view_drawing.");
    }
    void placement()
    {
        QFETCH(QString, item);
        QFETCH(QString, warnings);
        OrderToolsFixture f;
        seed(f);
        // The seeded book has no scope, so this writes its first note; the detail keeps the plural
        // form even for one.
        QVERIFY(call(f, "set_steel_scope", R"({"set":"листове 1–2 от 2"})").detail
                == QStringLiteral("1 бележки"));
        const ToolResult r = call(f, "add_steel_items", QStringLiteral("{\"items\":[%1]}").arg(item));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const qsizetype at = r.text.indexOf(QStringLiteral("\nВНИМАНИЕ:\n- "));
        // 13 is the length of the searched marker in QChars: newline, eight letters, colon,
        // newline, hyphen and space. Changing the heading means changing this number as well.
        const QString tail = at < 0 ? QString() : r.text.mid(at + 13);
        QVERIFY2(tail.contains(warnings), qPrintable(r.text));
        // The contains() above holds for a row that expects no warning whatever the tail says, so
        // such rows are checked here instead. Warnings that don't start with a sheet name are
        // allowed.
        if (warnings.isEmpty())
            QVERIFY2(!tail.contains(QStringLiteral("Лист М")), qPrintable(r.text));
    }

    // A stored text with lines the reader skips refuses every writing tool,
    // and the file stays as it was.
    void unreadLines()
    {
        OrderToolsFixture f;
        seed(f);
        QString path;
        for (QDirIterator it(f.root.ordersDir(), {QStringLiteral("metalni.md")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString p = it.next();
            if (!p.contains(QStringLiteral("/."))) // history copies live in hidden folders
                path = p;
        }
        QVERIFY(!path.isEmpty());
        QFile file(path);
        // Appends straight to the file, going round the store and its tools, as a person editing
        // the text by hand would.
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n## Бележки\n\nръчна бележка\n");
        file.close();
        QFile reread(path);
        QVERIFY(reread.open(QIODevice::ReadOnly));
        const QByteArray before = reread.readAll();
        // The file must be closed here, since the same object is opened again after the loop to
        // read from the start, and opening an open QFile fails.
        reread.close();
        const QString prefix = QStringLiteral(
            "Нищо не е записано: текстът на металните конструкции има редове, които програмата "
            "не разбира, и записът би ги изтрил:\n- ");
        for (const auto &[tool, input] : everyTool()) {
            const ToolResult r = call(f, tool, input);
            // The size check demands something after the closing "- ", so a refusal that doesn't
            // list the unread lines fails.
            QVERIFY2(r.isError && r.text.startsWith(prefix) && r.text.size() > prefix.size(),
                     qPrintable(tool + QStringLiteral(": ") + r.text));
        }
        // Compares bytes on disk, not the store's text, so even a rewrite with the same meaning
        // but another layout would be caught.
        QVERIFY(reread.open(QIODevice::ReadOnly));
        QCOMPARE(reread.readAll(), before);
    }

    // Checks what the tools say about themselves, without running them: title, icon and the
    // document they write. No book is seeded because none of these is expected to need one.
    void titles()
    {
        OrderToolsFixture f;
        ToolContext c;
        c.orderId = f.order;
        const QJsonObject one{{"type", "Колона"}, {"profile", "HEA 200"}};
        // Empty objects are enough, as the titles for several items use only their count.
        const QJsonArray two{QJsonObject(), QJsonObject()};
        const QList<std::tuple<const char *, QJsonObject, QString, QString>> rows = {
            {"add_steel_items", {{"items", QJsonArray{one}}}, "Очертава „Колона“ HEA 200",
             "construction"},
            {"add_steel_items", {{"items", two}}, "Очертава 2 стоманени елемента", "construction"},
            {"edit_steel_items", {{"changes", two}}, "Променя 2 стоманени елемента", "edit"},
            {"delete_steel_items", {{"nos", QJsonArray{1, 2}}}, "Маха 2 стоманени елемента",
             "delete"},
            {"copy_steel_items", {{"nos", QJsonArray{1}}}, "Копира 1 стоманени елемента",
             "content_copy"},
            {"set_steel_scope", {}, "Обхватът на сметката", "checklist"},
            {"set_steel_marks", {{"marks", two}}, "Броят на 2 марки", "label"},
        };
        // The pointer is checked before use, so a tool missing from the registry fails with its
        // name instead of crashing the test.
        for (const auto &[name, input, title, icon] : rows) {
            Tool *tool = f.registry.find(QString::fromLatin1(name));
            QVERIFY2(tool, name);
            QCOMPARE(tool->title(input), title);
            QCOMPARE(tool->icon(), icon);
            // All six tools must name the same document, order id plus "/kolm", and do so even for
            // an empty input.
            QCOMPARE(tool->writesDocument({}, c), f.order + QStringLiteral("/kolm"));
        }
    }

    void report_data()
    {
        QTest::addColumn<QString>("marks"); // set_steel_marks input, empty: none
        QTest::addColumn<QStringList>("lines"); // lines the report holds, in order
        // Weight and area are both multiplied by the mark's count: 68,61 × 3 = 205,83 kg and 2,07
        // × 3 = 6,21 m². The basis is repeated in brackets after the count.
        QTest::newRow("by mark")
            << QStringLiteral(R"({"marks":[{"name":"К1","count":3,"basis":"оси 1–3"}]})")
            << QStringList{QStringLiteral("Колони:"),
                           QStringLiteral("  № 17 [М1] Колона · профил · RHS 120x60x4.4 (марка "
                                          "К1) — 6 m · 68,61 kg × 3 = 205,83 kg · 6,21 m²"),
                           QStringLiteral("Марки: К1 × 3 (оси 1–3)")};
        // 68,61 against 70 is 1,39 kg less, or -1,99 %, shown as -2 %. Without a basis the marks
        // line ends at the count.
        QTest::newRow("designer's weight within 5 %")
            << QStringLiteral(R"({"marks":[{"name":"К1","count":1,"designer_kg":70}]})")
            << QStringList{QStringLiteral("Марки: К1 × 1"),
                           QStringLiteral("Сверка със спецификацията на проектанта (сметнато / "
                                          "проектант, без крепежа):"),
                           QStringLiteral("  К1: 68,61 / 70 kg/бр (-2 %)")};
    }
    void report()
    {
        QFETCH(QString, marks);
        QFETCH(QStringList, lines);
        OrderToolsFixture f;
        seed(f);
        const ToolResult r = call(f, "set_steel_marks", marks);
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The report is built from the book as loaded back from the store, so this also covers
        // saving and reading the marks. The store stays owned by the fixture.
        const QStringList report =
            kol::steelReport(kol::loadSteel(f.store.get(), f.order)).split(QLatin1Char('\n'));
        qsizetype from = 0;
        for (const QString &line : lines) {
            // Matches whole lines, and each search starts after the previous hit. The expected
            // lines must come in the given order, but others may stand between them.
            const qsizetype at = report.indexOf(line, from);
            QVERIFY2(at >= 0, qPrintable(line + QStringLiteral("\n---\n") + report.join('\n')));
            from = at + 1;
        }
    }

    // A book with nothing in it gives a single sentence instead of an empty report, and no scope
    // lines at all.
    void emptyReport()
    {
        QCOMPARE(kol::steelReport(kol::SteelBook()),
                 QStringLiteral("Няма маркировки на металните конструкции."));
        QVERIFY(kol::steelScopeLines(kol::SteelBook()).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// below, after the class; without it the test would fail to link.
ZMO_TEST(TestSteelTools)
#include "tst_steeltools.moc"
