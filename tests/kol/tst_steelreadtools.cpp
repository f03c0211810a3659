// steel_profiles, find_steel_labels and check_steel over a real order store,
// on the test catalogue with IPE: a generated plan with the labels HEA 200
// and PL 10, and the seeded book of one column (№ 17, mark К1).
#include "kol/planfixture.h"
#include "kol/steel/labelcatalog.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace steelread {

// М1 is calibrated at 0,02 m/pt, while М2 shares its file and page but has 0, which the tools
// treat as not calibrated. The one beam covers the plan's HEA 200; nothing here has the profile PL
// 10, so that label stays uncovered.
const char *const kLabelBook = R"(# Количества — метални конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| М1 | plan.pdf | 1 | План | 1:50 | 0,02 | ръчно |
| М2 | plan.pdf | 1 | Детайл | 1:50 | 0 | |

## Греди и ригели

| № | Ниво | Вид | Лист | Начин | Профил | Клас | Марка | L, mm | Точки, pt |
|---|---|---|---|---|---|---|---|---|---|
| 1 | +0,00 | Греда | М1 | профил | HEA 200 | S235 |  |  | 100 460; 160 460 |
)";

// The column's points span 300 pt, which at 0,02 m/pt is 6 m and agrees with its L of 6000 mm. М2
// has no item, so that check_steel has a sheet without markups to report.
const char *const kReadSeeded = R"(# Количества — метални конструкции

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

// Text that is not a JSON object turns into an empty object without any error. A typo in a test's
// input therefore acts like {}.
ToolResult readCall(const OrderToolsFixture &f, const QString &tool, const QString &json)
{
    return f.run(tool, QJsonDocument::fromJson(json.toUtf8()).object());
}

// Counts strongly red pixels, the sign of an uncovered label in the picture. Data that does not
// decode gives a null image and the count 0.
int redPixels(const QByteArray &png)
{
    // One fixed format makes the colour test independent of how the PNG stores its pixels.
    const QImage image = QImage::fromData(png).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qRed(c) > 180 && qGreen(c) < 70 && qBlue(c) < 70 ? 1 : 0;
        }
    return n;
}

} // namespace steelread

using namespace steelread;

// Each test or data row builds its own OrderToolsFixture, so attachments and books do not carry
// over. A test attaches the plans, writes the book under "kolm", calls a tool by name and checks
// the text, the error flag and, where it matters, the detail and images.
class TestSteelReadTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected weights and names come from this catalogue, so it must be in place before the
    // first tool call.
    void initTestCase() { QVERIFY(steelfix::installLabelCatalog()); }

    void profiles_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text"); // the answer begins with it
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("detail");
        // With neither labels nor search the call fails, and the same sentence serves as answer
        // and as detail.
        QTest::newRow("nothing asked") << QStringLiteral("{}")
                                       << QStringLiteral("Подай labels (надписите) или search.")
                                       << true << QStringLiteral("Подай labels (надписите) или search.");
        // The label is echoed with its blanks but resolved without them. The weight follows from
        // the thickness: 0,010 m × 7850 kg/m³ = 78,5 kg/m².
        QTest::newRow("label with blanks")
            << QStringLiteral(R"({"labels":["  PL 10 "]})")
            << QStringLiteral("Каталог test-1:\n- „  PL 10 “ → PL 10 · Листова стомана · 78,5 kg/m² "
                              "(t = 10 mm) · ")
            << false << QStringLiteral("1 надпис");
        // An unknown label is an answer, not a failure: the call succeeds and the detail counts
        // both labels, the recognised one and the other.
        QTest::newRow("label the catalogue does not know")
            << QStringLiteral(R"({"labels":["Пръчка X", "HEA 200"]})")
            << QStringLiteral("Каталог test-1:\n- „Пръчка X“ → — не се разпознава: ") << false
            << QStringLiteral("2 надписа");
        // The search text is trimmed before it is used and echoed. The detail counts labels asked
        // for, not search hits, so it says 0.
        QTest::newRow("search without a match")
            << QStringLiteral(R"({"search":" ZZZ "})")
            << QStringLiteral("Каталог test-1:\n- Каталог „ZZZ“: няма") << false
            << QStringLiteral("0 надписа");
    }
    void profiles()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(bool, error);
        QFETCH(QString, detail);
        OrderToolsFixture f;
        const ToolResult r = readCall(f, QStringLiteral("steel_profiles"), input);
        // Just the beginning is compared, since the rest of the answer depends on further
        // catalogue data and wording.
        QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
        QCOMPARE(r.isError, error);
        QCOMPARE(r.detail, detail);
    }

    // A 90 000-character label is echoed cut, saying so, in the answer and
    // in the title.
    void longLabelCut()
    {
        OrderToolsFixture f;
        const QString label = QString(90000, QLatin1Char('X'));
        const ToolResult r = readCall(f, QStringLiteral("steel_profiles"),
                                      QStringLiteral(R"({"labels":["%1"]})").arg(label));
        // An uncut echo anywhere would alone bring 90000 characters, so this bound covers the
        // whole answer and not just the place checked next.
        QVERIFY2(r.text.size() < 2000, qPrintable(r.text.left(300)));
        QVERIFY2(r.text.contains(QString(80, QLatin1Char('X')) + QStringLiteral("… (съкратено, 90000 знака)“")),
                 qPrintable(r.text.left(300)));
        QCOMPARE(r.detail, QStringLiteral("1 надпис"));
    }

    // Fifty IPE sizes match; forty are listed.
    void searchCap()
    {
        OrderToolsFixture f;
        const ToolResult r = readCall(f, QStringLiteral("steel_profiles"), R"({"search":"IPE"})");
        QVERIFY2(r.text.startsWith(QStringLiteral("Каталог test-1:\n- Каталог „IPE“: IPE 100 (12,5 kg/m, 0,4 m²/m); ")),
                 qPrintable(r.text));
        // Each listed size carries its weight once, so the unit counts the entries. The surface
        // unit m²/m does not contain it.
        QCOMPARE(r.text.count(QStringLiteral("kg/m")), 40);
        // From IPE 100 in steps of 10 the fortieth size is 100 + 39 × 10 = 490. The opening
        // bracket ties the match to a list entry.
        QVERIFY(r.text.contains(QStringLiteral("IPE 490 (")));
        QVERIFY(!r.text.contains(QStringLiteral("IPE 500 (")));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("unknown sheet") << QStringLiteral(R"({"sheet":"М5"})")
                                       << QStringLiteral("Няма лист „М5“ на металните конструкции.")
                                       << true;
        // The sheet is found in lower case, and the answer spells it as the book does. It has a
        // file and a page, so the zero in its m/pt cell is what stops the call.
        QTest::newRow("sheet not calibrated") << QStringLiteral(R"({"sheet":"м2"})")
                                              << QStringLiteral("Листът М2 не е калибриран.") << true;
        // An x without y, width and height is answered as a region off the page, together with the
        // page size, here A4 in points.
        QTest::newRow("region off the page")
            << QStringLiteral(R"({"sheet":"М1","x":100})")
            << QStringLiteral("Участъкът е извън страницата (595 × 842 pt).") << true;
        // Finding nothing in a valid region is a success with zero counts, and the heading repeats
        // the limits of the region.
        QTest::newRow("region without labels")
            << QStringLiteral(R"({"sheet":"М1","x":0,"y":0,"width":50,"height":50})")
            << QStringLiteral("М1 · „plan.pdf“, стр. 1, участък x 0…50, y 0…50: надписи на профили "
                              "0, с маркировка наблизо 0, НЕПОКРИТИ 0")
            << false;
    }
    void labels()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(bool, error);
        OrderToolsFixture f;
        // The attachment's name must equal the file cell of the book's sheet rows, as that is how
        // the tool gets from М1 to its page.
        f.attach(QStringLiteral("plan.pdf"), kolfix::steelLabelPlan());
        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kLabelBook)));
        const ToolResult r = readCall(f, QStringLiteral("find_steel_labels"), input);
        // The whole text is compared here, so any extra line in these short answers fails the row.
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, error);
    }

    // One of the two labels has a markup of its profile nearby.
    void uncoveredLabel()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("plan.pdf"), kolfix::steelLabelPlan());
        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kLabelBook)));
        const ToolResult r = readCall(f, QStringLiteral("find_steel_labels"), R"({"sheet":"М1"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList lines = r.text.split(QLatin1Char('\n'));
        // These are the heading with the counts, the title of the uncovered ones, one uncovered
        // label and a closing line that is not checked here.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral(
                     ": надписи на профили 2, с маркировка наблизо 1, НЕПОКРИТИ 1")),
                 qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("Непокритите:"));
        // The position comes from the generated plan, so just its form is fixed: two numbers with
        // a decimal comma and at most one digit after it. The anchors forbid anything else on the
        // line.
        QVERIFY2(QRegularExpression(QStringLiteral(
                     "^„PL 10“ → PL 10 при \\[\\d+(,\\d)?, \\d+(,\\d)?\\] — няма маркировка с "
                     "този профил на листа$"))
                     .match(lines.at(2))
                     .hasMatch(),
                 qPrintable(lines.at(2)));
        QCOMPARE(r.detail, QStringLiteral("2 надписа · непокрити 1"));
        // Without "show" the call returns text alone.
        QVERIFY(r.images.isEmpty());

        // A radius too small for the markup leaves both uncovered, the
        // HEA label with its nearest markup.
        const ToolResult near = readCall(f, QStringLiteral("find_steel_labels"),
                                     R"({"sheet":"М1","radius_cm":1})");
        // Here the profile does have a markup on the sheet, just too far away, so the line names №
        // 1 and its distance in metres instead of saying that there is none.
        QVERIFY2(near.text.contains(QRegularExpression(
                     QStringLiteral("„HEA 200“ → \\S.* — най-близо № 1 на 0,\\d\\d m"))),
                 qPrintable(near.text));

        const ToolResult shown = readCall(f, QStringLiteral("find_steel_labels"),
                                      R"({"sheet":"М1","show":true})");
        QCOMPARE(shown.images.size(), 1);
        // PL 10 has no markup, so the picture of the whole sheet must show red. The bound of 20
        // leaves room for how the lines are smoothed.
        QVERIFY(redPixels(shown.images.first()) > 20);
        // The region x 80…230, y 400…500 holds the beam's markup and the covered HEA 200 but not
        // PL 10. No red at all also shows that the plan itself brings none here.
        const ToolResult covered = readCall(f, QStringLiteral("find_steel_labels"),
                                        R"({"sheet":"М1","show":true,"x":80,"y":400,"width":150,"height":100})");
        QCOMPARE(covered.images.size(), 1);
        QCOMPARE(redPixels(covered.images.first()), 0);
    }

    void checkSteel()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("a.pdf"), kolfix::steelPlan());
        f.attach(QStringLiteral("b.pdf"), kolfix::steelPlan(10));
        // Has to come before the book is written, as this answer belongs to an order without steel
        // markups.
        const ToolResult empty = readCall(f, QStringLiteral("check_steel"), QStringLiteral("{}"));
        QCOMPARE(empty.text, QStringLiteral("Още няма маркировки на металните конструкции."));
        QVERIFY(empty.isError);

        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kReadSeeded)));
        const ToolResult r = readCall(f, QStringLiteral("check_steel"), QStringLiteral("{}"));
        // 300 pt × 0,02 m/pt gives the 6 m. The 68,61 kg are then about 11,4 kg/m, and the detail
        // below must show the same total.
        QVERIFY2(r.text.startsWith(QStringLiteral("Колони:\n  № 17 [М1] Колона · профил · RHS "
                                                  "120x60x4.4 (марка К1) — 6 m · 68,61 kg · "
                                                  "2,07 m²")),
                 qPrintable(r.text));
        QVERIFY(!r.isError);
        QCOMPARE(r.detail, QStringLiteral("1 маркировки · 68,61 kg"));
        // Compared as a list, so the order of the offered actions counts too.
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(),
                 QStringList({QStringLiteral("open-kolm"), QStringLiteral("save-zmq-metal")}));
        // A sheet without markups is a remark and not an error, since sections and details often
        // have none.
        QVERIFY(r.text.contains(QStringLiteral("\nЛистове без маркировки: М2 (нормално за разрези и детайли).")));
        QVERIFY(r.text.contains(QStringLiteral("„Запази в Zamrik…“")));
        // The column lies on none of the plan's lines.
        QVERIFY2(r.text.contains(QStringLiteral("\nМястото на маркировките (спецификацията на "
                                                "проектанта е за сверка — елементите се маркират "
                                                "на чертежа):\n  Лист М1: № 17 — не лежи")),
                 qPrintable(r.text));
        // The short form for display must have something in it but stay within eight lines.
        QVERIFY(!r.lines.isEmpty() && r.lines.size() <= 8);

        // Outside an order the tool gives its own refusal, different from the one for an order
        // that has no markups yet.
        const ToolResult none = f.runIn(QStringLiteral("няма"), QStringLiteral("check_steel"), {});
        QCOMPARE(none.text, QStringLiteral("Чатът не е към поръчка."));
    }
};

ZMO_TEST(TestSteelReadTools)
#include "tst_steelreadtools.moc"
