// The structural book's text form, its check, its totals and its report.
#include "domains/kol/books.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/num.h"
#include "domains/kol/report.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// A book travels through the data table as a QVariant, which needs its type declared. The macro
// has to stand at global scope, so it comes before the namespace.
Q_DECLARE_METATYPE(kol::Book)

// Named, so that the unity build does not meet the other files' helpers.
namespace structuralbook {

// A file that does not open gives an empty string and no message of its own; the counts and texts
// compared by the callers then fail.
QString readData(const QString &name)
{
    QFile f(QStringLiteral(ZMO_KS_DATA_DIR "/") + name);
    // Opened without text mode, so line ends reach the comparison with the golden text as they are
    // in the file.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Coordinates are in pt. On a sheet at 0,01 m/pt a 20 × 20 outline is 0,04 m², a size many rows
// below rely on.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// At the default scale 100 pt are 1 m. Rows that need a sheet without calibration pass 0.
kol::Sheet sheet(const QString &id, double mpp = 0.01)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("plan.pdf");
    s.mpp = mpp;
    return s;
}

// The defaults describe a column that passes check() in a book made by book(): the sheet Л1 exists
// there and the height is plausible. The step stays 0, which is right for columns, walls and
// slabs; footings have to be given a step from 1 up.
kol::Element element(kol::Kind kind, const QString &name, const QPolygonF &outline,
                     const QString &level = QStringLiteral("+0,00"),
                     const QString &sheetId = QStringLiteral("Л1"), double height = 2.75, int step = 0)
{
    kol::Element e;
    e.kind = kind;
    e.name = name;
    e.level = level;
    e.sheet = sheetId;
    e.height = height;
    e.step = step;
    e.outline = outline;
    return e;
}

// Only the number, sheet and text are filled in. Level, point, original text and shapes keep the
// defaults of the type, and rows that test them set them afterwards.
kol::Rebar rebar(int no, const QString &text, const QString &sheetId = QStringLiteral("Л1"))
{
    kol::Rebar r;
    r.no = no;
    r.sheet = sheetId;
    r.text = text;
    return r;
}

// A one-sheet book at 0,01 m/pt.
kol::Book book(const QList<kol::Element> &elements)
{
    kol::Book b;
    b.sheets = {sheet(QStringLiteral("Л1"))};
    b.elements = elements;
    return b;
}

// What a read gave, compactly: elements with height and holes, rebar notes
// with their point and note, and the estimate's name.
QString describe(const kol::Book &b)
{
    // A book from which nothing was read gives an empty string, so "" in the read column means
    // that the rows were dropped. Outlines, sheets and steps are left out: a fault in those shows
    // in the messages only.
    QStringList parts;
    // The number of holes is shown, not their points, which is enough to tell a kept hole from a
    // dropped one.
    for (const kol::Element &e : b.elements)
        parts << QStringLiteral("%1[%2] h=%3 holes=%4")
                     .arg(e.name, e.level, kol::num(e.height, 3))
                     .arg(e.holes.size());
    // The form of arg() with several strings puts them all in at once, so a "%1" inside a note
    // would stay as it is. It takes strings only, hence the conversion of the number.
    for (const kol::Rebar &r : b.rebars)
        parts << QStringLiteral("№%1 (%2 %3) %4")
                     .arg(QString::number(r.no), kol::num(r.x, 2), kol::num(r.y, 2), r.note);
    if (!b.estimate.name.isEmpty())
        parts << QStringLiteral("сметка %1, редове %2").arg(b.estimate.name).arg(b.estimate.rowCount());
    return parts.join(QStringLiteral("; "));
}

// Field by field, so that a difference names what differs.
void compareBooks(const kol::Book &a, const kol::Book &b)
{
    // A failed QCOMPARE returns from the function it stands in. Unequal sizes therefore never
    // reach the loop, which indexes both lists by the size of the first. The return leaves only
    // this helper: the calling test runs on, so the call belongs at its end.
    QCOMPARE(a.sheets.size(), b.sheets.size());
    for (int i = 0; i < a.sheets.size(); ++i) {
        QCOMPARE(a.sheets[i].id, b.sheets[i].id);
        QCOMPARE(a.sheets[i].file, b.sheets[i].file);
        QCOMPARE(a.sheets[i].page, b.sheets[i].page);
        QCOMPARE(a.sheets[i].drawing, b.sheets[i].drawing);
        QCOMPARE(a.sheets[i].scale, b.sheets[i].scale);
        QCOMPARE(a.sheets[i].mpp, b.sheets[i].mpp);
        QCOMPARE(a.sheets[i].calibration, b.sheets[i].calibration);
    }
    QCOMPARE(a.elements.size(), b.elements.size());
    for (int i = 0; i < a.elements.size(); ++i) {
        const kol::Element &x = a.elements[i];
        const kol::Element &y = b.elements[i];
        QCOMPARE(x.name, y.name);
        // Compared as ints, so that a failure prints the two values.
        QCOMPARE(int(x.kind), int(y.kind));
        QCOMPARE(x.level, y.level);
        QCOMPARE(x.sheet, y.sheet);
        QCOMPARE(x.step, y.step);
        QCOMPARE(x.height, y.height);
        QCOMPARE(x.outline, y.outline);
        QCOMPARE(x.holes, y.holes);
        QCOMPARE(x.note, y.note);
    }
    QCOMPARE(a.rebars.size(), b.rebars.size());
    for (int i = 0; i < a.rebars.size(); ++i) {
        const kol::Rebar &x = a.rebars[i];
        const kol::Rebar &y = b.rebars[i];
        QCOMPARE(x.no, y.no);
        QCOMPARE(x.sheet, y.sheet);
        QCOMPARE(x.level, y.level);
        QCOMPARE(x.element, y.element);
        QCOMPARE(x.elements, y.elements);
        QCOMPARE(x.original, y.original);
        QCOMPARE(x.text, y.text);
        // Shapes are compared by their written form; a difference that formatShapes does not write
        // would not show here.
        QCOMPARE(kol::formatShapes(x.shapes), kol::formatShapes(y.shapes));
        QCOMPARE(x.x, y.x);
        QCOMPARE(x.y, y.y);
        QCOMPARE(x.note, y.note);
    }
    // The estimate is likewise compared as template text, not field by field.
    QCOMPARE(kol::ks::formatTemplate(a.estimate), kol::ks::formatTemplate(b.estimate));
}

const QString kHead = QStringLiteral("## Ниво +0,00\n### Колони\n"
                                     "| Елемент | Лист | Височина | Контур |\n|---|---|---|---|\n");

class TestStructuralBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hand-written book reads without messages and renders to its golden
    // text, which reads back into the same book and renders to itself.
    void golden()
    {
        // The list starts with an old entry: parse has to replace what the caller's list holds,
        // not add to it.
        QStringList errors{QStringLiteral("old")};
        const kol::Book read = kol::parse(readData(QStringLiteral("structural-book.md")), &errors);
        QCOMPARE(errors, QStringList());
        QCOMPARE(read.elements.size(), 8);
        QCOMPARE(read.rebars.size(), 3);
        // Only errors are ruled out here; that the fixture has no warnings either follows from the
        // line count in report().
        QVERIFY(kol::check(read).errors.isEmpty());
        const QString golden = readData(QStringLiteral("structural-book.golden.md"));
        const QString written = kol::render(read);
        // The text is saved before the comparison, because a failed QCOMPARE leaves the function.
        // The file in the temporary folder can then be compared with the golden one.
        if (written != golden) {
            QFile out(QDir::temp().filePath(QStringLiteral("structural-book.actual.md")));
            if (out.open(QIODevice::WriteOnly))
                out.write(written.toUtf8());
        }
        QCOMPARE(written, golden);
        const kol::Book back = kol::parse(golden, &errors);
        QCOMPARE(errors, QStringList());
        // Writing is stable: a book read from written text gives the same text again, so repeated
        // saving does not change the file.
        QCOMPARE(kol::render(back), golden);
        // Footing steps stand by the first place of their name, then by step.
        QStringList footings;
        for (const kol::Element &e : back.elements) {
            if (e.kind == kol::Kind::PadFooting)
                footings << QStringLiteral("%1/%2").arg(e.name).arg(e.step);
        }
        // Ф1 with both its steps stands before Ф2; this is the order in the written text, taken
        // from the book read back.
        QCOMPARE(footings, QStringList({"Ф1/1", "Ф1/2", "Ф2/1"}));
    }

    // What a write and a read change: coordinates to 0,01 pt, heights to
    // 0,001 m, "|" in notes, the step and holes of kinds without them.
    void roundTripChanges()
    {
        // The column carries a value for each change at once: 100,123 becomes 100,12, 125,996
        // becomes 126, and 2,7504 becomes 2,75. Its level has blanks around it, which are trimmed.
        kol::Book b = book({element(kol::Kind::Column, QStringLiteral("К1"),
                                    QPolygonF({{100.123, 100}, {125.996, 100}, {125, 125.5}}),
                                    QStringLiteral(" 1 "), QStringLiteral("Л1"), 2.7504, 2)});
        // "|" separates the cells of a table row, so inside a note it would split the row. It
        // comes back as "/".
        b.elements[0].note = QStringLiteral("К1 | 25/25");
        b.elements[0].holes = {rect(105, 105, 5, 5)};
        kol::Rebar r = rebar(1, QStringLiteral("2N12x300"));
        r.level = QStringLiteral("1|2");
        // A value halfway between two steps of 0,01 goes up, to 10,01.
        r.x = 10.005;
        r.y = 20;
        b.rebars << r;
        QStringList errors;
        const kol::Book back = kol::parse(kol::render(b), &errors);
        QCOMPARE(errors, QStringList());
        // The expected book is a copy of the one written, with only the changed fields set anew,
        // so the comparison also proves that the other fields, such as the rebar text, survive.
        kol::Book expected = b;
        expected.elements[0].outline = QPolygonF({{100.12, 100}, {126, 100}, {125, 125.5}});
        expected.elements[0].height = 2.75;
        expected.elements[0].level = QStringLiteral("1");
        expected.elements[0].note = QStringLiteral("К1 / 25/25");
        // A column has neither steps nor openings in its table, so both are gone after reading.
        expected.elements[0].step = 0;
        expected.elements[0].holes.clear();
        expected.rebars[0].level = QStringLiteral("1/2");
        expected.rebars[0].x = 10.01;
        compareBooks(back, expected);
    }

    // A book of sheets only, as the sheet tools write it, is kept as it is.
    void sheetsOnlyUnchanged()
    {
        kol::Book b;
        // The second sheet is not calibrated; its 0 has to survive the round trip without a
        // message.
        b.sheets = {sheet(QStringLiteral("Л1")), sheet(QStringLiteral("Л2"), 0)};
        const QString text = kol::render(b);
        QStringList errors;
        QCOMPARE(kol::render(kol::parse(text, &errors)), text);
        QCOMPARE(errors, QStringList());
        // An empty book still gets its title and the head of the sheet table, but no empty section
        // for levels, totals, rebar or the estimate.
        QCOMPARE(kol::render(kol::Book()),
                 QString("# Количества — част Конструктивна\n\n## Листове\n\n"
                         "| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |\n"
                         "|---|---|---|---|---|---|---|\n"));
    }

    // The messages are compared whole and in order, with line numbers counted from 1. The last
    // column shows what was kept despite them: a bad section loses its rows, while a bad cell
    // costs only that cell and the element or note stays.
    void parseMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("read");
        // One message for the section, at its heading; its rows are skipped without further ones.
        QTest::newRow("unknown section")
            << "## Бележки\n| a | b |\n| 1 | 2 |"
            << QStringList{"Ред 1: непознат раздел „Бележки“ (очакват се „Листове“, „Ниво …“ и "
                           "„Общо“)."}
            << "";
        // Stairs are recognised and answered with a message of their own, apart from the one for
        // an unknown kind.
        QTest::newRow("stairs") << "## Ниво 1\n### Стълбища\n| Елемент |\n| С1 |"
                                << QStringList{"Ред 2: стълбищата не се смятат."} << "";
        QTest::newRow("kind before any level")
            << "### Колони\n| Елемент | Височина |\n| К1 | 1 |"
            << QStringList{"Ред 1: „Колони“ е извън ниво (нужно е „## Ниво …“ преди него)."} << "";
        // A level without a name does not open a level, so the kind below it is outside any level
        // as well and gives a second message.
        QTest::newRow("level without a name")
            << "## Ниво \n### Колони\n| Елемент |\n| К1 |"
            << QStringList{"Ред 1: нивото е без име.",
                           "Ред 2: „Колони“ е извън ниво (нужно е „## Ниво …“ преди него)."}
            << "";
        QTest::newRow("unknown kind") << "## Ниво 1\n### Стълби\n| Елемент |\n| С1 |"
                                      << QStringList{"Ред 2: непознат вид „Стълби“."} << "";
        // The element stays, with a height of 0, so its row is not lost over one bad cell.
        QTest::newRow("height a dash")
            << kHead + "| К1 | Л1 | — | 0 0; 10 0; 10 10 |"
            << QStringList{"Ред 5: височината на К1 не е число."} << "К1[+0,00] h=0 holes=0";
        // Cells are found by the heading of their column: the order is free, "Височина, m" counts
        // as the height, and columns may be missing. The kind is found by its key in capitals, and
        // a decimal point reads like a comma.
        QTest::newRow("height with a point, any heading case")
            << "## Ниво 1\n### COLUMN\n| Височина, m | Елемент | Контур |\n|---|---|---|\n"
               "| 2.75  | К1 | 0 0; 10 0; 10 10 |"
            << QStringList() << "К1[1] h=2,75 holes=0";
        // The second point has no y. The message names the element, and its height is still read.
        QTest::newRow("outline does not read")
            << kHead + "| К1 | Л1 | 3 | 0 0; 10 |"
            << QStringList{"Ред 5: контурът на К1 не се чете („x y; x y; …“ в pt)."}
            << "К1[+0,00] h=3 holes=0";
        // "+" separates the holes in a cell. Each is read on its own, so the first stays although
        // the second fails.
        QTest::newRow("one good hole, one bad")
            << "## Ниво 1\n### Плочи\n| Елемент | Височина | Контур | Отвори |\n|---|---|---|---|\n"
               "| К1 | 0,2 | 0 0; 100 0; 100 100 | 10 10; 20 10; 10 20 + x y |"
            << QStringList{"Ред 5: отвор на К1 не се чете."} << "К1[1] h=0,2 holes=1";
        // An empty point is reported too. The note stays at (0 0) with its text.
        QTest::newRow("rebar point empty")
            << "## Армировка\n| № | Запис | Точка, pt | Бележка |\n|---|---|---|---|\n"
               "| 2 | 2N12x300 |  | горна |"
            << QStringList{"Ред 4: точката на армировка № 2 не се чете („x y“ в pt)."}
            << "№2 (0 0) горна";
        // Two points are one too many, and neither of them is used. The table has no line of
        // dashes, which a read does not need; hence row 3.
        QTest::newRow("rebar point of two points")
            << "## Армировка\n| № | Точка |\n| 3 | 1 2; 3 4 |"
            << QStringList{"Ред 3: точката на армировка № 3 не се чете („x y“ в pt)."}
            << "№3 (0 0) ";
        // The word for the shape is unknown. Only the shapes are lost: the point in the next cell
        // is read.
        QTest::newRow("rebar shapes do not read")
            << "## Армировка\n| № | Форми | Точка |\n| 1 | 1: кръг a=3 | 5 6 |"
            << QStringList{"Ред 3: формата „1: кръг a=3“ не се чете („1: П a=30 b=139 c=30“)."}
            << "№1 (5 6) ";
        // Both the totals and the table under the estimate are computed from the rest, so they are
        // passed over silently. Only the block between the fences is read; it has a section but no
        // rows.
        QTest::newRow("totals and computed table not read")
            << "## Общо\n| Ниво | Вид |\n| 1 | Колони |\n## Сметка\n```\nСМЕТКА „А“\nРАЗДЕЛ „Б“\n"
               "КРАЙ\n```\n### Количества (смята програмата, не се чете обратно)\n| Код |\n| 1 |"
            << QStringList() << "сметка А, редове 0";
        // The level and the column after the open fence go to the estimate, so no element is read.
        // The numbers in these messages count from the first line inside the fence: row 5 there is
        // row 7 of the whole text. The two heading lines starting with "#" give no message.
        QTest::newRow("unclosed fence takes every later line")
            << "## Сметка\n```\nСМЕТКА „А“\nКРАЙ\n" + kHead + "| К1 | Л1 | 3 | 0 0; 1 0; 1 1 |"
            << QStringList{"Сметка: Ред 5: „| Елемент | Лист | Височина | Контур |“ е извън СМЕТКА … КРАЙ",
                           "Сметка: Ред 6: „|---|---|---|---|“ е извън СМЕТКА … КРАЙ",
                           "Сметка: Ред 7: „| К1 | Л1 | 3 | 0 0; 1 0; 1 1 |“ е извън СМЕТКА … КРАЙ"}
            << "сметка А, редове 0";
    }
    void parseMessages()
    {
        QFETCH(QString, text);
        QStringList errors;
        const kol::Book b = kol::parse(text, &errors);
        QTEST(errors, "messages");
        QTEST(describe(b), "read");
    }

    void check_data()
    {
        QTest::addColumn<kol::Book>("book");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        // 20 × 20 pt, so 400 pt² or 0,04 m² at the scale of the sheet.
        const QPolygonF square = rect(100, 100, 20, 20);

        QTest::newRow("empty") << kol::Book() << QStringList() << QStringList();
        {
            kol::Book b;
            // Ids that differ only in case are the same sheet. The message names the second one,
            // as it is written there.
            b.sheets = {sheet("Л1"), sheet("л1")};
            QTest::newRow("sheet twice") << b << QStringList{"Листът л1 е два пъти."} << QStringList();
        }
        {
            kol::Book b = book({element(kol::Kind::Column, "К1", square)});
            // A missing calibration matters only once an element lies on the sheet: the first row
            // passes, the second, with К2 added, does not.
            b.sheets << sheet("Л3", 0);
            QTest::newRow("uncalibrated, unused") << b << QStringList() << QStringList();
            // The element names the sheet in lower case and still finds it; the message uses the
            // sheet's own spelling.
            b.elements << element(kol::Kind::Column, "К2", rect(300, 100, 20, 20), "+0,00", "л3");
            QTest::newRow("uncalibrated, used")
                << b << QStringList{"Лист Л3 не е калибриран (m/pt)."} << QStringList();
        }
        // An unlikely height is only a warning, as it may be meant; a height of 0 is an error, as
        // the row "order of the passes" shows.
        QTest::newRow("height 42,5")
            << book({element(kol::Kind::Column, "К1", square, "+0,00", "Л1", 42.5)})
            << QStringList()
            << QStringList{"Колона К1 (+0,00): височина 42,5 m — проверете (в метри ли е?)."};
        {
            kol::Element k = element(kol::Kind::Column, "К2", square);
            k.holes = {rect(105, 105, 5, 5)};
            QTest::newRow("column with an opening")
                << book({k}) << QStringList{"Колона К2 (+0,00): колони нямат отвори."}
                << QStringList();
        }
        {
            kol::Element p = element(kol::Kind::Slab, "П1", rect(0, 0, 100, 100), "+3,00", "Л1", 0.2);
            // The opening runs from x 90 to 101, while the slab ends at 100. The rows take copies
            // of the element, so its holes can be replaced for the next row.
            p.holes = {rect(90, 10, 11, 10)};
            QTest::newRow("hole 1 pt outside")
                << book({p}) << QStringList{"Плоча П1 (+3,00): отвор 1 излиза извън контура."}
                << QStringList();
            // The first point lies on the lower edge of the slab, 0,005 pt from its corner.
            // Touching the outline is not leaving it.
            p.holes = {QPolygonF({{0.005, 0}, {20, 10}, {10, 20}})};
            QTest::newRow("hole point near a corner") << book({p}) << QStringList() << QStringList();
            // The openings share the square from 20 to 30 in both directions. They are numbered
            // from 1 in the message.
            p.holes = {rect(10, 10, 20, 20), rect(20, 20, 20, 20)};
            QTest::newRow("overlapping openings")
                << book({p}) << QStringList{"Плоча П1 (+3,00): отвори 1 и 2 се застъпват."}
                << QStringList();
            // The sides from (10, 10) to (20, 20) and from (20, 10) to (10, 20) cross at (15, 15),
            // so the outline has no clear inside.
            p.holes = {QPolygonF({{10, 10}, {20, 20}, {20, 10}, {10, 20}})};
            QTest::newRow("crossed opening")
                << book({p})
                << QStringList{"Плоча П1 (+3,00): отвор 1 не е затворен прост многоъгълник."}
                << QStringList();
        }
        // Columns and walls share the layer "вертикали", so they are compared with each other. The
        // common part is the whole column: 400 pt² · 0,01² = 0,04 m².
        QTest::newRow("column over a wall")
            << book({element(kol::Kind::Column, "К1", rect(100, 100, 20, 20)),
                     element(kol::Kind::Wall, "С1", rect(100, 100, 20, 50))})
            << QStringList{"Колона К1 и Стена С1 (вертикали, лист Л1) се застъпват с 0,04 m² — "
                           "в една страница площите не бива да се застъпват; ако са различни "
                           "нива, сложете ги на отделни листове."}
            << QStringList();
        // The slab covers the column completely, but it is in another layer, and only elements of
        // the same layer and sheet are compared.
        QTest::newRow("column over a slab")
            << book({element(kol::Kind::Column, "К1", square),
                     element(kol::Kind::Slab, "П1", rect(0, 0, 500, 500), "+0,00", "Л1", 0.2)})
            << QStringList() << QStringList();
        // Both kinds of footing share the layers by step, so a strip and a pad meet in "стъпало
        // 1".
        QTest::newRow("first steps of two footings")
            << book({element(kol::Kind::StripFooting, "Ф1", square, "ф", "Л1", 0.5, 1),
                     element(kol::Kind::PadFooting, "Ф2", square, "ф", "Л1", 0.5, 1)})
            << QStringList{"Ивичен фундамент Ф1 и Единичен фундамент Ф2 (стъпало 1, лист Л1) се "
                           "застъпват с 0,04 m² — в една страница площите не бива да се "
                           "застъпват; ако са различни нива, сложете ги на отделни листове."}
            << QStringList();
        // The steps of a footing stand on top of each other, so the same outline in steps 1 and 2
        // is no fault. The step is also part of the key, so the name does not count as repeated.
        QTest::newRow("step 1 over step 2")
            << book({element(kol::Kind::PadFooting, "Ф1", square, "ф", "Л1", 0.5, 1),
                     element(kol::Kind::PadFooting, "Ф1", square, "ф", "Л1", 0.4, 2)})
            << QStringList() << QStringList();
        {
            // Without a scale the common 5 × 10 pt cannot be given in m². The overlap is still
            // reported, without an area.
            kol::Book b;
            b.sheets = {sheet("Л1", 0)};
            b.elements = {element(kol::Kind::Column, "К1", rect(0, 0, 10, 10)),
                          element(kol::Kind::Column, "К2", rect(5, 0, 10, 10))};
            QTest::newRow("overlap on an uncalibrated sheet")
                << b
                << QStringList{"Лист Л1 не е калибриран (m/pt).",
                               "Колона К1 и Колона К2 (вертикали, лист Л1) се застъпват — в една "
                               "страница площите не бива да се застъпват; ако са различни нива, "
                               "сложете ги на отделни листове."}
                << QStringList();
        }
        {
            kol::Book b = book({});
            // The first note with the number 3 is accepted and the second is reported. 0 is
            // refused by itself, without a second note that has it.
            b.rebars = {rebar(3, "2N12x300"), rebar(3, "4ф8x100"), rebar(0, "1N8x100")};
            QTest::newRow("rebar numbers")
                << b
                << QStringList{"Армировка № 3 („4ф8x100“): номерът трябва да е уникален и над 0.",
                               "Армировка № 0 („1N8x100“): номерът трябва да е уникален и над 0."}
                << QStringList();
        }
        {
            kol::Book b = book({});
            kol::Rebar r = rebar(1, "2N12x300; 4ф8x100", "");
            // Messages quote the original text of a note where there is one; the notes without it,
            // as in the row above, are quoted by their text.
            r.original = "2N12 L=300";
            r.elements = 0;
            // Positions count from 0 in the shape and from 1 in the messages: position 1 is
            // reported as 2. No size is set, which is the fault.
            kol::RebarShape bad;
            bad.position = 1;
            // The text has two bars, so the valid positions are 0 and 1. The size is set, to leave
            // the position as the only fault.
            kol::RebarShape beyond;
            beyond.position = 2;
            beyond.a = 5;
            r.shapes = {bad, beyond};
            kol::Rebar unread = rebar(2, "дванайсет пръта");
            b.rebars = {r, unread};
            QTest::newRow("rebar note faults")
                << b
                << QStringList{
                       "Армировка № 1 („2N12 L=300“): няма лист „“.",
                       "Армировка № 1 („2N12 L=300“): броят на елементите е поне 1.",
                       "Армировка № 1 („2N12 L=300“), позиция 2: размерите на формата „Прав“ "
                       "трябва да са над 0 (a).",
                       "Армировка № 1 („2N12 L=300“): форма за позиция 3 — записът има 2 позиции.",
                       "Армировка № 2 („дванайсет пръта“): записът „дванайсет пръта“ не е във "
                       "вида на Zamrik — [множител x][брой] N|ф диаметър x дължина в cm (напр. "
                       "„2N14x245“)."}
                << QStringList();
        }
        {
            // Sheets, then each element's rules in order, then notes, then overlaps.
            kol::Book b = book({element(kol::Kind::Column, "К1", rect(0, 0, 10, 10)),
                                element(kol::Kind::Column, "К1", rect(5, 0, 10, 10), "+0,00",
                                        "Л1", 0),
                                element(kol::Kind::PadFooting, " ", QPolygonF({{0, 0}, {1, 1}}),
                                        "", "Л9", 1, 0)});
            b.sheets << sheet("", 0.01);
            b.rebars = {rebar(1, "x")};
            // The second К1 has the same key as the first and a height of 0, yet still takes part
            // in the overlaps: 5 × 10 pt is 0,005 m². The footing breaks five rules, and one fault
            // does not hide the next.
            QTest::newRow("order of the passes")
                << b
                << QStringList{"Лист без означение.",
                               "Колона К1 (+0,00) е два пъти.",
                               "Колона К1 (+0,00): височината трябва да е над 0.",
                               "Единичен фундамент   (): без означение.",
                               "Единичен фундамент   (): без ниво.",
                               "Единичен фундамент   (): няма лист „Л9“.",
                               "Единичен фундамент   (): контурът не е затворен прост "
                               "многоъгълник (поне 3 точки, без пресичане).",
                               "Единичен фундамент   (): липсва стъпалото (1, 2…).",
                               "Армировка № 1 („x“): записът „x“ не е във вида на Zamrik — "
                               "[множител x][брой] N|ф диаметър x дължина в cm (напр. "
                               "„2N14x245“).",
                               "Колона К1 и Колона К1 (вертикали, лист Л1) се застъпват с 0,005 m² "
                               "— в една страница площите не бива да се застъпват; ако са "
                               "различни нива, сложете ги на отделни листове."}
                << QStringList();
        }
        QTest::newRow("step of a column")
            << book({element(kol::Kind::Column, "К1", square, "+0,00", "Л1", 2.75, 2)})
            << QStringList()
            << QStringList{"Колона К1 (+0,00): стъпало се ползва само при фундаментите."};
        // The outlines are far apart, so the repeated key is the only fault. With different steps
        // the pair would be allowed.
        QTest::newRow("footing step twice")
            << book({element(kol::Kind::PadFooting, "Ф1", square, "ф", "Л1", 0.5, 1),
                     element(kol::Kind::PadFooting, "Ф1", rect(300, 300, 10, 10), "ф", "Л1", 0.5, 1)})
            << QStringList{"Единичен фундамент Ф1 (ф) е два пъти (стъпало 1)."} << QStringList();
    }
    void check()
    {
        // Errors and warnings are compared apart, so a finding that moves from one list to the
        // other fails the row.
        QFETCH(kol::Book, book);
        const kol::Issues issues = kol::check(book);
        QTEST(issues.errors, "errors");
        QTEST(issues.warnings, "warnings");
    }

    // Elements are summed by level and kind, and those with the same name count once. The two К1
    // on level 1 are one column of 0,01 + 0,03 = 0,04 m²; the steps of Ф1 are one footing, which
    // with Ф2 makes 2 and 1 + 0,25 + 1 = 2,25 m².
    void totals()
    {
        kol::Book b = book({element(kol::Kind::Slab, "П1", rect(0, 0, 100, 100), "1", "Л1", 0.2),
                            element(kol::Kind::Column, "К1", rect(0, 0, 10, 10), " 1"),
                            element(kol::Kind::PadFooting, "Ф1", rect(0, 0, 100, 100), "1", "Л1", 0.5, 1),
                            element(kol::Kind::Column, "К1", rect(0, 0, 10, 30), "1"),
                            element(kol::Kind::PadFooting, "Ф1", rect(0, 0, 50, 50), "1", "Л1", 0.5, 2),
                            element(kol::Kind::Slab, "П2", rect(0, 0, 100, 100), "2", "Л1", 0.2),
                            element(kol::Kind::PadFooting, "Ф2", rect(0, 0, 100, 100), "1", "Л1", 0.5, 1),
                            element(kol::Kind::Column, "К3", rect(0, 0, 10, 10), "2", "Л9")});
        QStringList rows;
        for (const kol::Total &t : kol::totals(b))
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(t.level, kol::kindInfo(t.kind)->plural, QString::number(t.count),
                             kol::num(t.area, 3), kol::num(t.volume, 3), kol::num(t.formwork, 3));
        // Within a level the kinds have a fixed order: columns come first though the slab was
        // entered before them. К3 lies on a sheet the book does not have, so it is counted but
        // adds no quantities.
        QCOMPARE(rows, QStringList({"1 Колони 1 0,04 0,11 3,3", "1 Плочи 1 1 0,2 0,8",
                                    "1 Единични фундаменти 2 2,25 1,125 5", "2 Колони 1 0 0 0",
                                    "2 Плочи 1 1 0,2 0,8"}));
    }

    void rebarTotals()
    {
        kol::Book b = book({});
        // Both spellings of the mark, Latin N and Cyrillic Н, go to the same sum. The third note
        // does not read and is left out of the totals.
        b.rebars = {rebar(1, "2N12x300; 4ф8x100"), rebar(2, QStringLiteral("3Н12x100")),
                    rebar(3, "не се чете"), rebar(4, "1x1ф8x100")};
        QStringList rows;
        for (const kol::RebarTotal &t : kol::rebarTotals(b))
            rows << QStringLiteral("%1%2 %3 %4 %5")
                        .arg(t.mark, kol::num(t.diameter, 1), QString::number(t.bars),
                             kol::num(t.length, 3), kol::num(t.weight, 3));
        // N12 has 2 · 3 m + 3 · 1 m = 9 m, at 0,888 kg/m 7,992 kg. ф8 has 4 m + 1 m = 5 m, at
        // 0,395 kg/m 1,975 kg. ф8 stands first although N12 was read first.
        QCOMPARE(rows, QStringList({"ф8 5 5 1,975", "N12 5 9 7,992"}));
    }

    void report()
    {
        const kol::Book fixture = kol::parse(readData(QStringLiteral("structural-book.md")));
        const QStringList lines = kol::reportText(fixture).split('\n');
        QCOMPARE(lines.value(0), QString("Листове: 3, елементи: 8, надписи с армировка: 3."));
        // One line for the counts and one per total: any error or warning in the fixture would add
        // a line and fail this.
        QCOMPARE(lines.size(), 1 + int(kol::totals(fixture).size()));
        // The volume is rounded for display only: 0,125 m² · 2,75 m = 0,34375 m³ is shown as
        // 0,344.
        QCOMPARE(lines.value(1),
                 QString("- +0,00 · Колони: 2 бр., площ 0,125 m², обем 0,344 m³, обрамчване 5,5 m²"));

        // К1 gives a warning for its height, К2 an error for its missing sheet. К2 is counted
        // among the 2 columns, but the quantities are those of К1 alone: 0,01 m² · 40 m = 0,4 m³
        // and 0,4 m · 40 m = 16 m². The error is printed before the warning, though К1 comes first
        // in the book.
        kol::Book b = book({element(kol::Kind::Column, "К1", rect(0, 0, 10, 10), "1", "Л1", 40),
                            element(kol::Kind::Column, "К2", rect(0, 0, 10, 10), "1", "Л2")});
        QCOMPARE(kol::reportText(b),
                 QString("Листове: 1, елементи: 2, надписи с армировка: 0.\n"
                         "- 1 · Колони: 2 бр., площ 0,01 m², обем 0,4 m³, обрамчване 16 m²\n"
                         "ГРЕШКА: Колона К2 (1): няма лист „Л2“.\n"
                         "ВНИМАНИЕ: Колона К1 (1): височина 40 m — проверете (в метри ли е?)."));
        QCOMPARE(kol::reportText(kol::Book()),
                 QString("Листове: 0, елементи: 0, надписи с армировка: 0."));
    }

    void estimateSection()
    {
        kol::ks::Estimate named;
        QVERIFY(kol::ks::parseTemplate(QStringLiteral("СМЕТКА „Само име“\nКРАЙ"), &named, nullptr));
        QCOMPARE(named.name, QString("Само име"));
        // An estimate with a name but no sections has nothing to show and gives no lines at all,
        // so render writes no heading for it either.
        QCOMPARE(kol::estimateSection(named, kol::ks::Tables()), QStringList());
        kol::Book b;
        b.estimate = named;
        QVERIFY(!kol::render(b).contains("## Сметка"));

        kol::ks::Estimate full;
        // One section with one row whose quantity is entered by hand is enough for the section to
        // be written.
        QVERIFY(kol::ks::parseTemplate(QStringLiteral("СМЕТКА „А“\nРАЗДЕЛ „Б“\nРЕД 1; „Изкоп“; "
                                                      "„куб.м“; РЪЧНО 12\nКРАЙ"),
                                       &full, nullptr));
        const QStringList lines = kol::estimateSection(full, kol::ks::Tables());
        // The template text is a single entry of the list, line breaks included, so the positions
        // do not depend on its length. The fences around it mark the part that parse reads back;
        // the heading after them begins the computed part that it skips.
        QCOMPARE(lines.mid(0, 8),
                 QStringList({"## Сметка", "", "```", kol::ks::formatTemplate(full), "```", "",
                              "### Количества (смята програмата, не се чете обратно)", ""}));
        QVERIFY(lines.value(8).startsWith("| Код | Наименование |"));
        // The section ends with an empty line.
        QCOMPARE(lines.last(), QString());
    }
};

ZMO_TEST(TestStructuralBook)

} // namespace structuralbook

#include "tst_structuralbook.moc"
