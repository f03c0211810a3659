// check_quantities and check_rebar through the tool executor over a real
// order store, and the structural book's validation by the store.
#include "domains/kol/documents.h"
#include "domains/kol/report.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QtTest>

namespace quantitytools {

// The scale is 0,01 m per pt, so a contour side of 100 pt measures 1 m. Three sheets are listed so
// that a test can leave some without elements.
const QString kSheets = QStringLiteral(
    "# Количества — част Конструктивна\n\n## Листове\n\n"
    "| Лист | Файл | Стр. | m/pt |\n|---|---|---|---|\n"
    "| Л1 | plan.pdf | 1 | 0,01 |\n| Л2 | plan.pdf | 2 | 0,01 |\n| Л3 | plan.pdf | 3 | 0,01 |\n\n");

const QString kColumns =
    QStringLiteral("## Ниво 1\n\n### Колони\n| Елемент | Лист | Височина | Контур |\n|---|---|---|---|\n");

// A column row: a square of `side` pt at the corner (x, 0).
QString column(const QString &name, double x, const QString &height,
               const QString &sheet = QStringLiteral("Л1"), double side = 100)
{
    // The multi-argument arg() fills all six places in one pass, so text put in for a name cannot
    // be taken for a later place. With x = 200 and side = 100 the corners are 200 0; 300 0; 300
    // 100; 200 100.
    return QStringLiteral("| %1 | %2 | %3 | %4 0; %5 0; %5 %6; %4 %6 |\n")
        .arg(name, sheet, height, QString::number(x), QString::number(x + side),
             QString::number(side));
}

// Starts with a line break because it is appended straight after the last report line. Errors in
// the book suppress it; a warning does not.
const QString kHint = QStringLiteral(
    "\nКажи на потребителя, че може да изтегли количествата с бутона под този инструмент — "
    "„Запази в Zamrik…“ (.zmq за „Zamrik Количества“: чертежите с маркировките, по страница за "
    "всеки вид). Ти не записваш файлове.");
const QString kRebarHint = QStringLiteral(
    "\nКажи на потребителя, че може да изтегли армировката с бутона под този инструмент — "
    "„Запази в Zamrik…“ (.zmq за „Zamrik Количества“). Ти не записваш файлове.");

const QVariantMap kActions{
    {QStringLiteral("actions"), QVariantList{QStringLiteral("open-kol"), QStringLiteral("save-zmq")}}};

// Lays the text into the order folder as a hand edit would, past the
// store's validation; the document gets a version first.
void layByHand(OrderToolsFixture &f, const QString &text)
{
    // A failed QVERIFY returns from this helper alone; the calling test carries on after it.
    QVERIFY(f.write(QStringLiteral("kol"), kSheets));
    QFile file(f.store->documentPath(f.order, QStringLiteral("kol")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed and flushed when it goes out of scope, so the tool run next by the caller
    // reads the whole text.
    file.write(text.toUtf8());
}

// Each test builds its own fixture and writes the documents it needs, so none relies on what
// another slot wrote.
class TestQuantityTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noOrderOrNothingYet()
    {
        OrderToolsFixture f;
        for (const char *tool : {"check_quantities", "check_rebar"}) {
            const ToolResult r = f.runIn(QStringLiteral("няма-такава"), tool, {});
            QVERIFY(r.isError);
            QCOMPARE(r.text, QString("Чатът не е към поръчка."));
        }
        QCOMPARE(f.run("check_quantities", {}).text, QString("Още няма очертани елементи."));
        QCOMPARE(f.run("check_rebar", {}).text, QString("Още няма записана армировка."));
        // Sheets alone are not enough: with a book but no elements the answer is the same as with
        // no book, and it is an error result.
        QVERIFY(f.write("kol", kSheets));
        const ToolResult r = f.run("check_quantities", {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QString("Още няма очертани елементи."));
        QVERIFY(f.run("check_quantities", jsonObject(R"({"part":"kol"})")).text.startsWith("Невалиден вход"));
    }

    // Elements on Л2 only (one written "л2"), 12,3456 m³ and 40,06 m² in all.
    void quantitiesReport()
    {
        OrderToolsFixture f;
        // К1 is 1 × 1 × 3,0232 m = 3,0232 m³ and К2 is 2 × 1 × 4,6612 m = 9,3224 m³, together
        // 12,3456. Formwork is perimeter times height: 4 × 3,0232 + 6 × 4,6612 = 40,06 m².
        const QString text = kSheets + kColumns + column("К1", 0, "3,0232", "л2")
                             + "| К2 | Л2 | 4,6612 | 200 0; 400 0; 400 100; 200 100 |\n";
        QVERIFY(f.write("kol", text));
        const ToolResult r = f.run("check_quantities", {});
        QVERIFY(!r.isError);
        const kol::Book book = kol::loadBook(f.store.get(), f.order);
        // The body is taken from reportText on the stored book, so what this pins is the part the
        // tool adds: the line on unused sheets and the hint.
        QCOMPARE(r.text, kol::reportText(book)
                             + "\nЛистове без елементи: Л1, Л3 (нормално за детайли и разрези)."
                             + kHint);
        QCOMPARE(r.detail, QString("2 елемента · обем 12,35 m³ · обрамчване 40,1 m²"));
        QCOMPARE(r.ui, kActions);
        QVERIFY(r.lines.isEmpty());
    }

    void quantitiesWithErrors()
    {
        OrderToolsFixture f;
        QString text = kSheets + kColumns;
        // Corners 200 pt apart with sides of 100 leave gaps, so there is no overlap and each
        // column has one error, its height of 0.
        for (int i = 1; i <= 10; ++i)
            text += column(QStringLiteral("К%1").arg(i), i * 200, "0");
        layByHand(f, text);
        const ToolResult r = f.run("check_quantities", {});
        // Errors found in the book are the outcome of the check, not a failure of the tool, so
        // isError stays false.
        QVERIFY(!r.isError);
        QCOMPARE(r.text.count("\nГРЕШКА: "), 10);
        QVERIFY(!r.text.contains("Кажи на потребителя"));
        // The text carries all ten errors while lines stops at eight; the full count is kept in
        // the detail.
        QCOMPARE(r.lines.size(), 8);
        QCOMPARE(r.lines.first(), QString("Колона К1 (1): височината трябва да е над 0."));
        QCOMPARE(r.detail, QString("10 елемента · обем 0 m³ · обрамчване 0 m² · грешки 10"));
        QVERIFY(r.ui.isEmpty());
    }

    void quantitiesWithWarnings()
    {
        OrderToolsFixture f;
        // The three columns share one position but lie on different sheets, which is no overlap.
        // The height of 42,5 m gives a warning, and a warning does not stop the write.
        QVERIFY(f.write("kol", kSheets + kColumns + column("К1", 0, "42,5") + column("К2", 0, "3", "Л2")
                                   + column("К3", 0, "3", "Л3")));
        const ToolResult r = f.run("check_quantities", {});
        QVERIFY(r.text.contains("\nВНИМАНИЕ: Колона К1 (1): височина 42,5 m — проверете (в метри ли е?)."));
        QVERIFY(!r.text.contains("Листове без елементи"));
        QVERIFY(r.text.endsWith(kHint));
        QCOMPARE(r.ui, kActions);
    }

    void rebarReport()
    {
        OrderToolsFixture f;
        // By hand: 4 × 3 m = 12 m × 0,888 = 10,656 kg; 2 × 3 × 1,2 m = 7,2 m × 0,395 = 2,844 kg; 2
        // × 5 m = 10 m × 1,578 = 15,78 kg; 29,28 kg in all. The report orders them by diameter,
        // not by note.
        QVERIFY(f.write("kol", kSheets
                                   + "## Армировка\n| № | Лист | Запис | Форми | Точка |\n|---|---|---|---|---|\n"
                                     "| 1 | Л1 | 4N12x300 |  | 10 10 |\n"
                                     "| 2 | Л1 | 2x3ф8x120; 2N16x500 | 2: прав a=500 | 20 20 |\n"));
        const ToolResult r = f.run("check_rebar", {});
        QVERIFY(!r.isError);
        // A note with one position is named by its number alone (№ 1); with several, the position
        // follows (№ 2/1).
        QCOMPARE(r.text, "Надписи: 2. По диаметри:\n- ф8: 6 пръти, 7,2 m, 2,84 kg\n"
                         "- N12: 4 пръти, 12 m, 10,66 kg\n- N16: 2 пръти, 10 m, 15,78 kg\n"
                         "Общо: 29,28 kg.\nБез форма (за спецификация): № 1, № 2/1."
                             + kRebarHint);
        QCOMPARE(r.detail, QString("2 надписа · 29,3 kg · без форма 2"));
        QCOMPARE(r.ui, kActions);
        QVERIFY(r.lines.isEmpty());
    }

    void rebarShapesAndErrors()
    {
        OrderToolsFixture f;
        // One valid shape for every position: nothing is left without one.
        QVERIFY(f.write("kol", kSheets
                                   + "## Армировка\n| № | Лист | Запис | Форми | Точка |\n|---|---|---|---|---|\n"
                                     "| 1 | Л1 | 4N12x300 | 1: прав a=300 | 10 10 |\n"));
        ToolResult r = f.run("check_rebar", {});
        QVERIFY(r.text.contains("\nВсички позиции имат форма (спецификацията е пълна)." + kRebarHint));
        QCOMPARE(r.detail, QString("1 надписа · 10,7 kg"));

        // 45 positions without a shape, one with a dimension 0 (an error).
        QStringList items;
        for (int i = 0; i < 45; ++i)
            items << "1N12x100";
        layByHand(f, kSheets + "## Армировка\n| № | Лист | Запис | Форми | Точка |\n|---|---|---|---|---|\n"
                             "| 7 | Л1 | " + items.join("; ") + " | 3: прав a=0 | 10 10 |\n");
        r = f.run("check_rebar", {});
        QVERIFY(!r.isError);
        QVERIFY(r.text.contains("№ 7/1, № 7/2, "));
        QVERIFY(r.text.contains(", № 7/40.\nГРЕШКА: Армировка № 7 („"));
        QVERIFY(!r.text.contains("№ 7/41"));
        QVERIFY(r.text.contains("позиция 3: размерите на формата „Прав“ трябва да са над 0 (a)."));
        QVERIFY(!r.text.contains("Кажи на потребителя"));
        // The text stops naming positions at № 7/40, but the count covers all 45. Position 3 is
        // among them, since a shape with a dimension of 0 does not count as a shape.
        QVERIFY(r.detail.endsWith(" · без форма 45"));
        QCOMPARE(r.lines.size(), 1);
        QVERIFY(r.ui.isEmpty());
    }

    // The store refuses a book with check errors; one laid by hand still
    // loads, and no save goes through until it is mended.
    void validation()
    {
        OrderToolsFixture f;
        // К1 spans x from 0 to 100 and С1 from 50 to 150 on the same sheet, so a column and a wall
        // share a strip 50 pt wide.
        const QString overlapping = kSheets + kColumns + column("К1", 0, "3")
                                    + "\n### Стени\n| Елемент | Лист | Височина | Контур |\n|---|---|---|---|\n"
                                    + column("С1", 50, "3");
        QString error;
        QVERIFY(!f.store->write(f.order, "kol", overlapping, "тест", "тест", 0, &error));
        QVERIFY2(error.startsWith("Документът „Количества — част Конструктивна“ не е записан: "), qPrintable(error));
        QVERIFY2(error.contains("се застъпват"), qPrintable(error));

        QStringList errors;
        QVERIFY(!f.store->type("kol")->validate("## Ниво 1\n### Колони\n| Елемент | Височина |\n| К1 | x |",
                                                &errors));
        // value(0) yields an empty string if nothing was reported, so the comparison fails instead
        // of reading past the list. Rows count from 1.
        QCOMPARE(errors.value(0), QString("Ред 4: височината на К1 не е число."));
        QVERIFY(f.store->type("kol")->validate(kSheets + kColumns + column("К1", 0, "42,5"), nullptr));

        layByHand(f, overlapping);
        int version = 0;
        const kol::Book loaded = kol::loadBook(f.store.get(), f.order, &version);
        QCOMPARE(loaded.elements.size(), 2);
        QVERIFY(f.run("check_quantities", {}).text.contains("се застъпват"));
        ToolContext context;
        context.orderId = f.order;
        context.store = f.store.get();
        context.by = QStringLiteral("агент");
        // The version read together with the book is handed back, and the refusal must name the
        // overlap.
        const ToolResult saved = saveKolBook(context, loaded, version, "проба");
        QVERIFY(saved.isError);
        QVERIFY(saved.text.contains("се застъпват"));
    }
};

ZMO_TEST(TestQuantityTools)

} // namespace quantitytools

#include "tst_quantitytools.moc"
