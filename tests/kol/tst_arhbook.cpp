// The architecture book: methods, groups, slopes and lookups, quantities and
// totals, the text form and the check.
#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/arhreport.h"
#include "domains/kol/books.h"
#include "support/testmain.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// QTest::addColumn and QFETCH pass a row's values through the meta-type system, and
// quantities_data has a column of whole items. The macro specialises a Qt template, so it has to
// stand outside the namespace below.
Q_DECLARE_METATYPE(kol::ArhItem)

// Named, so that the unity build does not meet the other files' helpers.
namespace arhbook {

// Gives an empty string when the file can't be opened, so a missing data file shows up as a failed
// comparison in the calling test. ZMO_KS_DATA_DIR must expand to a string literal, because it is
// joined to "/" at compile time.
QString readData(const QString &name)
{
    QFile f(QStringLiteral(ZMO_KS_DATA_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Four corners, with the first not repeated at the end. An area closes this outline itself, while
// a wall follows the points as given and measures three sides, unless the caller appends the first
// corner.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// mpp is metres per point of the drawing: at the default 0.01 a line of 250 pt measures 2.5 m.
// Zero stands for a sheet that is not calibrated.
kol::Sheet sheet(const QString &id, double mpp = 0.01)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("plan.pdf");
    s.mpp = mpp;
    return s;
}

// Places the item on sheet "А1", written with a Cyrillic А, so a book needs a sheet of that id to
// give it a scale. Thickness, width, slope and holes stay as constructed, for the test to set
// where a row needs them.
kol::ArhItem item(int no, const QString &group, kol::ArhMethod method, const QPolygonF &points,
                  double height = 0, const QString &kind = QStringLiteral("Вид"),
                  const QString &level = QStringLiteral("1 етаж"))
{
    kol::ArhItem it;
    it.no = no;
    it.group = group;
    it.kind = kind;
    it.level = level;
    it.sheet = QStringLiteral("А1");
    it.method = method;
    it.height = height;
    it.points = points;
    return it;
}

// 2.5 m at the default scale of sheet().
const QPolygonF kLine250({{0, 0}, {250, 0}});

// The sheet table of the short texts: А1 calibrated, А2 not.
const QString kSheets = QStringLiteral(
    "## Листове\n| Лист | Файл | Стр. | m/pt |\n|---|---|---|---|\n"
    "| А1 | plan.pdf | 1 | 0,01 |\n| А2 | plan.pdf | 2 |  |\n");
// The rows in the tests below follow this order of twelve columns; an empty cell still needs its
// bars, or the later values move into the wrong column.
const QString kItemHeader = QStringLiteral(
    "| № | Ниво | Вид | Елемент | Лист | Начин | Височина | Дебелина | Ширина | Наклон | Точки | "
    "Отвори |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");

QString section(const QString &name, const QStringList &rows)
{
    return QStringLiteral("## %1\n").arg(name) + kItemHeader + rows.join(QLatin1Char('\n'))
           + QLatin1Char('\n');
}

// Tests the book from its parts upward: slope and name lookups, the quantity of one item, totals
// over items, then whole texts through parseArh, renderArh and check. The tables pair a _data slot
// with the slot of the same name, which runs once for a row. Reader messages and check findings
// are tested apart: the reader reports what it can't read, the check reports what is read but
// breaks a rule.
class TestArhBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text column is the normal form: decimal comma, no trailing zero, percent turned into a
    // ratio to 100. The factor is sloped length over flat length, 1/cos for degrees and √(1 +
    // (rise/run)²) for a ratio, so 3/4 gives √1.5625 = 1.25. Refused input has an empty text and
    // the factor 1.
    void slopes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("factor");
        QTest::newRow("degrees") << "45°" << true << "45°" << 1.4142;
        QTest::newRow("spaced degrees") << " 30 ° " << true << "30°" << 1.1547;
        // A number without a sign is read as degrees, not percent.
        QTest::newRow("bare number") << "30,50" << true << "30,5°" << 1.1606;
        QTest::newRow("two decimals") << "30,50°" << true << "30,5°" << 1.1606;
        QTest::newRow("89") << "89" << true << "89°" << 57.2987;
        QTest::newRow("percent") << "12,5 %" << true << "12,5:100" << 1.0078;
        QTest::newRow("100%") << "100%" << true << "100:100" << 1.4142;
        QTest::newRow("slash") << "3/4" << true << "3:4" << 1.25;
        QTest::newRow("ratio kept") << "1,25:10" << true << "1,25:10" << 1.0078;
        // A flat slope is valid and differs from an empty cell, which is refused further down.
        QTest::newRow("zero") << "0" << true << "0°" << 1.0;
        QTest::newRow("zero ratio") << "0:1" << true << "0:1" << 1.0;
        // The limit of 89° holds for ratios too: 6000% rises 60 for a run of 1, and arctan 60 is
        // about 89.05°.
        QTest::newRow("over 89 percent") << "6000%" << false << "" << 1.0;
        QTest::newRow("89,5") << "89,5" << false << "" << 1.0;
        QTest::newRow("90°") << "90°" << false << "" << 1.0;
        // A run of 0 has to be refused, since rise over run would divide by zero.
        QTest::newRow("run 0") << "1:0" << false << "" << 1.0;
        QTest::newRow("separator first") << ":2" << false << "" << 1.0;
        QTest::newRow("three parts") << "1:2:3" << false << "" << 1.0;
        QTest::newRow("letters") << "a:b" << false << "" << 1.0;
        QTest::newRow("negative degrees") << "-5°" << false << "" << 1.0;
        QTest::newRow("negative percent") << "-5%" << false << "" << 1.0;
        QTest::newRow("empty") << "" << false << "" << 1.0;
    }

    // The return value and the valid flag must agree, and text() and factor() must be usable after
    // a refusal, so they are compared for the bad rows as well.
    void slopes()
    {
        QFETCH(QString, input);
        QFETCH(bool, valid);
        kol::Slope s;
        QCOMPARE(kol::parseSlope(input, &s), valid);
        QCOMPARE(s.valid, valid);
        QTEST(s.text(), "text");
        QFETCH(double, factor);
        // The table gives factors to four decimals, so half a unit of the last one is allowed;
        // QCOMPARE on doubles is far stricter and would fail on the rounding.
        QVERIFY2(std::fabs(s.factor() - factor) < 5e-5, qPrintable(QString::number(s.factor())));
    }

    void methodsGroupsAndLookups()
    {
        // Starts from a method other than the expected one, so the comparison proves that
        // findMethod wrote its result.
        kol::ArhMethod m = kol::ArhMethod::Count;
        QVERIFY(kol::findMethod(" Стена ", &m));
        QCOMPARE(m, kol::ArhMethod::Wall);
        // Reset, because the call above left Wall in m and the synonym "линия с височина" must
        // yield Wall by itself.
        m = kol::ArhMethod::Count;
        QVERIFY(kol::findMethod("линия с височина", &m));
        QCOMPARE(m, kol::ArhMethod::Wall);
        QVERIFY(kol::findMethod("OPENING", &m));
        QCOMPARE(m, kol::ArhMethod::Opening);
        // A failed lookup must leave the caller's value alone, so m is set to Line before the call
        // and must still be Line after it.
        for (const char *bad : {"стени", "m2", ""}) {
            m = kol::ArhMethod::Line;
            QVERIFY(!kol::findMethod(QString::fromUtf8(bad), &m));
            QCOMPARE(m, kol::ArhMethod::Line);
        }
        // A number that is no method gets an empty key, yet its unit falls back to m².
        QCOMPARE(kol::methodKey(kol::ArhMethod(7)), QString());
        QCOMPARE(kol::methodUnit(kol::ArhMethod(7)), QString("m²"));
        QCOMPARE(kol::methodUnit(kol::ArhMethod::Count), QString("бр."));

        QCOMPARE(kol::arhGroups().size(), 11);
        // Index 9 is the joinery group, which takes counts alone; the check test "method of the
        // group" relies on the same rule.
        QCOMPARE(kol::arhGroups().at(9).methods, QList<kol::ArhMethod>{kol::ArhMethod::Count});
        // Compares addresses: arhGroup returns a pointer into the list of arhGroups(), so that
        // list has to be the same object on each call. Keys and names match with spaces around
        // them and in another letter case.
        QCOMPARE(kol::arhGroup(" masonry "), &kol::arhGroups().at(0));
        QCOMPARE(kol::arhGroup("зидарии"), &kol::arhGroups().at(0));
        QCOMPARE(kol::arhGroup("РОЛЛИ"), nullptr);
        // Near names are not accepted: the singular "Зидария" does not find "Зидарии".
        QVERIFY(!kol::arhGroup("Зидария"));
        QCOMPARE(kol::arhGroup("railings")->color, QColor(92, 99, 112));

        kol::ArhBook book;
        QCOMPARE(book.nextNo(), 1);
        QCOMPARE(book.nextSheetId(), QString("А1"));
        // The second id is in lower case on purpose: it must still count as number 2, so the next
        // free id is А3.
        book.sheets = {sheet("А1"), sheet("а2", 0.02)};
        QCOMPARE(book.nextSheetId(), QString("А3"));
        QCOMPARE(book.mpp(" А2 "), 0.02);
        // An id that is not found gives 0, the same value as a sheet without calibration.
        QCOMPARE(book.mpp("A1"), 0.0); // a Latin A
        // A sheet changed in place does not change a copy of the book.
        const kol::ArhBook copy = book;
        // Copies of a QList share their data until one of them is changed. The pointer from
        // sheet() therefore has to come from non-const access, which detaches the list first;
        // otherwise this write would reach the copy too.
        book.sheet("а2")->mpp = 0.5;
        QCOMPARE(book.mpp("а2"), 0.5);
        QCOMPARE(copy.mpp("а2"), 0.02);
        // The Latin "A1" is a different id from the Cyrillic "А1", so it does not take up number
        // 1.
        book.sheets = {sheet("A1")};
        QCOMPARE(book.nextSheetId(), QString("А1"));
        // The numbers are out of order, so the next one must come from the highest (7 + 1 = 8),
        // not from the last item or from a gap. indexOf gives the place in the list, here 2 for
        // number 5.
        book.items = {item(3, "masonry", kol::ArhMethod::Wall, kLine250),
                      item(7, "masonry", kol::ArhMethod::Opening, kLine250),
                      item(5, "masonry", kol::ArhMethod::Wall, kLine250)};
        QCOMPARE(book.nextNo(), 8);
        QCOMPARE(book.indexOf(5), 2);
        QCOMPARE(book.indexOf(4), -1);
        QCOMPARE(book.items.at(1).subject(), QString("Вид — отвори"));
        // Numbering starts at 1 even when the highest number present is below zero; -2 + 1 would
        // give -1, which the check refuses.
        book.items = {item(-2, "masonry", kol::ArhMethod::Wall, kLine250)};
        QCOMPARE(book.nextNo(), 1);
    }

    // A row holds an item, the scale of its sheet and the text expected from it, so one comparison
    // covers both the computing and the wording.
    void quantities_data()
    {
        QTest::addColumn<kol::ArhItem>("it");
        QTest::addColumn<double>("mpp");
        QTest::addColumn<QString>("text");
        // 250 pt × 0.01 = 2.5 m; × 3 m height = 7.5 m²; × 0.12 m thickness = 0.9 m³.
        kol::ArhItem wall = item(1, "masonry", kol::ArhMethod::Wall, kLine250, 3);
        wall.thickness = 0.12;
        QTest::newRow("wall") << wall << 0.01 << "7,5 m² (2,5 m × 3), 0,9 m³";
        // Without a scale the length is 0 and the quantities follow it; no error comes from here,
        // since the missing calibration is reported by the check.
        QTest::newRow("wall, no sheet") << wall << 0.0 << "0 m² (0 m × 3), 0 m³";
        // An opening is shown as a deduction, 1.2 × 2.1 = 2.52 m² with a minus sign.
        QTest::newRow("opening") << item(2, "masonry", kol::ArhMethod::Opening,
                                         QPolygonF({{0, 0}, {120, 0}}), 2.1)
                                 << 0.01 << "−2,52 m² (1,2 m × 2,1)";
        // For an area the height field is the thickness of the layer. 6 × 4 − 1 × 0.5 = 23.5 m², ×
        // 0.05 = 1.175 m³. The edging counts the outline and the hole: (20 + 3) m × 0.05 = 1.15
        // m².
        kol::ArhItem area = item(3, "flooring", kol::ArhMethod::Area, rect(0, 0, 600, 400), 0.05);
        area.holes << rect(100, 100, 100, 50);
        QTest::newRow("area with a hole")
            << area << 0.01 << "23,5 m², обем 1,175 m³, обрамчване 1,15 m², 1 изрязан отвор";
        // The slope enlarges the flat area: 10 × 5 = 50 m², × 1.1547 = 57.735 m².
        kol::ArhItem roof = item(4, "roofs", kol::ArhMethod::Area, rect(0, 0, 1000, 500));
        roof.slope = "30°";
        QTest::newRow("sloped area") << roof << 0.01 << "57,735 m² (наклон 30°, ×1,1547)";
        // A slope of zero is valid but changes nothing, so the text leaves out the slope and its
        // factor.
        roof.slope = "0°";
        QTest::newRow("flat area") << roof << 0.01 << "50 m²";
        // 8 m × √(1 + 0.12²) = 8 × 1.0072 ≈ 8.06 m.
        kol::ArhItem line = item(5, "roofs", kol::ArhMethod::Line, QPolygonF({{0, 0}, {800, 0}}));
        line.slope = "12%";
        QTest::newRow("sloped line") << line << 0.01 << "8,06 m (наклон 12:100, ×1,0072)";
        // Here the four corners are four marks, one piece to a point. The area comes from the
        // typed sizes, 4 × 0.9 × 2.1 = 7.56 m², so the next row expects the same text at scale 0.
        kol::ArhItem count = item(6, "joinery", kol::ArhMethod::Count, rect(0, 0, 10, 10), 2.1);
        count.width = 0.9;
        QTest::newRow("count") << count << 0.01 << "4 бр. × 0,9 × 2,1 = 7,56 m²";
        QTest::newRow("count, no sheet") << count << 0.0 << "4 бр. × 0,9 × 2,1 = 7,56 m²";
        // One size alone gives no area, so the text falls back to the number of pieces.
        count.width = 0;
        QTest::newRow("count without width") << count << 0.01 << "4 бр.";
        // A wall is an open path: four corners make three sides, 3 m, and repeating the first
        // corner adds the fourth side, 4 m.
        const QPolygonF room = rect(0, 0, 100, 100);
        QTest::newRow("room of four points")
            << item(7, "plaster", kol::ArhMethod::Wall, room, 1) << 0.01 << "3 m² (3 m × 1)";
        QTest::newRow("room closed")
            << item(8, "plaster", kol::ArhMethod::Wall, QPolygonF(room) << room.first(), 1) << 0.01
            << "4 m² (4 m × 1)";
    }

    void quantities()
    {
        QFETCH(kol::ArhItem, it);
        QFETCH(double, mpp);
        QTEST(kol::quantityText(it, kol::compute(it, mpp)), "text");
    }

    // Items are summed by group, kind and unit. Spaces around a kind or a level are ignored, but
    // letter case in a kind is not, so "зидария 12 см" gets its own total.
    void totals()
    {
        kol::ArhBook book;
        book.sheets << sheet("А1");
        const QString kind = QStringLiteral("Зидария 12 см");
        auto masonry = [&](int no, kol::ArhMethod m, double length, double h, const QString &level,
                           const QString &k) {
            kol::ArhItem it = item(no, "masonry", m, QPolygonF({{0, 0}, {length, 0}}), h, k, level);
            // The opening gets no thickness, so the volume checked below comes from the walls
            // alone.
            it.thickness = m == kol::ArhMethod::Wall ? 0.12 : 0;
            return it;
        };
        book.items << masonry(1, kol::ArhMethod::Wall, 250, 3, " 1 етаж", kind)
                   << masonry(2, kol::ArhMethod::Wall, 200, 2.5, "2 етаж", kind)
                   << masonry(3, kol::ArhMethod::Opening, 120, 2.1, "1 етаж ", kind + " ")
                   << masonry(4, kol::ArhMethod::Wall, 100, 3, "1 етаж", "зидария 12 см")
                   << item(5, "masonry", kol::ArhMethod::Line, kLine250, 0, kind)
                   << item(6, "нещо", kol::ArhMethod::Line, kLine250, 0, kind);
        const QList<kol::ArhTotal> totals = kol::arhTotals(book);
        // The two kinds of wall and the line in metres make three totals; item 6 is left out
        // because its group is unknown.
        QCOMPARE(totals.size(), 3);
        const kol::ArhTotal &t = totals.at(0);
        QCOMPARE(t.kind, kind);
        QCOMPARE(t.unit, QString("m²"));
        // Gross is 2.5 × 3 + 2 × 2.5 = 12.5 m²; the opening takes off 1.2 × 2.1 = 2.52 m², which
        // leaves 9.98 m² net. The opening counts as an item too, hence three.
        QCOMPARE(t.gross, 12.5);
        QCOMPARE(t.openings, 2.52);
        QCOMPARE(t.net, 12.5 - 2.52);
        QCOMPARE(t.itemCount, 3);
        QCOMPARE(t.byLevel.size(), 2);
        QCOMPARE(t.byLevel.at(0).first, QString("1 етаж"));
        // An opening is deducted on its own level: 7.5 − 2.52 = 4.98 m² on the first, while the
        // second keeps its 5 m².
        QCOMPARE(t.byLevel.at(0).second, 7.5 - 2.52);
        QCOMPARE(t.byLevel.at(1), qMakePair(QString("2 етаж"), 5.0));
        // 0.9 + 0.6 = 1.5 m³: the opening reduces the area but not the volume.
        QCOMPARE(kol::arhExtra(t), QString("обем 1,5 m³"));
        QCOMPARE(totals.at(1).kind, QString("зидария 12 см"));
        QCOMPARE(totals.at(2).unit, QString("m"));
        QCOMPARE(totals.at(2).net, 2.5);
        // Filled by hand to get the three extras together, which fixes their order and the "; "
        // between them.
        kol::ArhTotal all;
        all.volume = 4.9;
        all.edgeArea = 1.15;
        all.sizeArea = 7.56;
        QCOMPARE(kol::arhExtra(all), QString("обем 4,9 m³; обрамчване 1,15 m²; 7,56 m² по размера"));
    }

    // The hand-written book reads without messages and renders to its golden
    // text, which reads back into the same book.
    void golden()
    {
        // Starts with an old message to show that parseArh empties the list before it adds its
        // own.
        QStringList messages{"old"};
        const kol::ArhBook book = kol::parseArh(readData("architecture-book.md"), &messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(book.items.size(), 6);
        QCOMPARE(book.items.at(2).method, kol::ArhMethod::Wall);
        const QString written = kol::renderArh(book);
        const QString golden = readData("architecture-book.golden.md");
        // Saved before the comparison, because a failing QCOMPARE leaves the test at once. The
        // file in the temp folder can then be compared with the golden one in full.
        if (written != golden) {
            QFile out(QDir::temp().filePath("architecture-book.written.md"));
            if (out.open(QIODevice::WriteOnly))
                out.write(written.toUtf8());
        }
        QCOMPARE(written, golden);
        const kol::ArhBook back = kol::parseArh(golden, &messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(back.items.size(), book.items.size());
        // Compares field by field, so a loss on the way through the text is reported at the field
        // concerned.
        for (int i = 0; i < book.items.size(); ++i) {
            const kol::ArhItem &a = book.items.at(i);
            const kol::ArhItem &b = back.items.at(i);
            QCOMPARE(b.no, a.no);
            QCOMPARE(b.group, a.group);
            QCOMPARE(b.level + b.kind + b.element + b.sheet + b.note,
                     a.level + a.kind + a.element + a.sheet + a.note);
            QCOMPARE(b.method, a.method);
            QCOMPARE(QList<double>({b.height, b.thickness, b.width}),
                     QList<double>({a.height, a.thickness, a.width}));
            QCOMPARE(b.points, a.points);
            QCOMPARE(b.holes, a.holes);
        }
        QCOMPARE(back.sheets.size(), 2);
        QCOMPARE(back.estimate.rowCount(), 1);
        // Rendering once more covers what the loop does not compare, such as the slopes.
        QCOMPARE(kol::renderArh(back), golden);
        // An empty book still gets the title and the header of the sheet table, but no group
        // sections.
        QCOMPARE(kol::renderArh(kol::ArhBook()),
                 QString("# Количества — част Архитектура\n\n## Листове\n\n"
                         "| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |\n"
                         "|---|---|---|---|---|---|---|\n"));
    }

    // The written column is a piece that the rendered book must contain; an empty one matches any
    // text, so those rows test just the messages and the item count.
    void readerMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("written"); // a part of the text written back
        const QString wall = "| 3 | 1 етаж | Зидария | | А1 | стена | 2,8 | | | | 0 0; 10 0 | |";
        // The rows under an unknown heading are passed over without messages of their own, so one
        // mistyped heading gives one message and no items.
        QTest::newRow("unknown section")
            << "## Плочки\n" + kItemHeader + "| 1 | 1 етаж | Фаянс | | А1 | площ | | | | | 0 0 | |\n"
            << QStringList{"Ред 1: непознат раздел „Плочки“ (очакват се „Листове“, Зидарии, "
                           "Гипсокартон, Замазки, мазилки и шпакловки, Настилки, Облицовки, "
                           "Окачени тавани, Фасади, Покриви, Изолации, Дограма, Парапети, первази и "
                           "профили и „Общо“)."}
            << 0 << "";
        // A heading may be the key of the group in any letter case, as well as its name.
        QTest::newRow("key heading") << section("MASONRY", {wall}) << QStringList() << 1
                                     << "| стена | 2,8 |";
        // The synonym is read as a wall and written back under the one name "стена". replace()
        // changes its string, hence the copies of the constant row.
        QTest::newRow("line with a height")
            << section("Зидарии", {QString(wall).replace("стена", "линия с височина")})
            << QStringList() << 1 << "| стена | 2,8 |";
        // A cell that can't be read costs its value, not the item: the height comes back blank and
        // the rest of the row stays.
        QTest::newRow("height with a unit")
            << section("Зидарии", {QString(wall).replace("2,8", "2,8 m")})
            << QStringList{"Ред 4: „Височина“ на № 3 не е число."} << 1 << "| стена |  |";
        QTest::newRow("no points")
            << section("Зидарии", {QString(wall).replace("0 0; 10 0", "")})
            << QStringList{"Ред 4: точките на № 3 не се четат („x y; x y; …“ в pt)."} << 1
            << "| 0 m² (0 m × 2,8) |";
        // Two faults in one row give two messages and the item remains. Of the two holes the
        // readable first one is kept, while "1 x" drops the second.
        QTest::newRow("bad method and hole")
            << section("Настилки", {"| 3 | 1 етаж | Гранит | | А1 | кръг | | | | | 0 0; 9 0; 9 9 | "
                                    "1 1; 2 1; 2 2 + 1 x |"})
            << QStringList{"Ред 4: непознат начин „кръг“ (площ, стена, отвор, линия, брой).",
                           "Ред 4: отвор на № 3 не се чете."}
            << 1 << "| 1 1; 2 1; 2 2 |";
        QTest::newRow("slope rewritten")
            << section("Покриви", {"| 3 | покрив | Керемиди | | А1 | площ | | | | 30 ° | 0 0; 9 0; 9 9 | |"})
            << QStringList() << 1 << "| 30° |";
        // The reader keeps a slope it can't parse word for word and says nothing; the check
        // reports it later, as with 95° in "item rules".
        QTest::newRow("slope kept")
            << section("Покриви", {"| 3 | покрив | Керемиди | | А1 | площ | | | | стръмно | 0 0; 9 0; 9 9 | |"})
            << QStringList() << 1 << "| стръмно |";
        QTest::newRow("estimate fence")
            << "## Сметка\n```\nСМЕТКА „А“\n## Зидарии\n| 1 |\nКРАЙ\n```\n| не | е ред |\n"
            << QStringList{"Сметка: Ред 3: непознат ред „| 1 |“ (СМЕТКА, РАЗДЕЛ, РЕД или КРАЙ)"}
            << 0 << "";
    }

    void readerMessages()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QStringList found;
        const kol::ArhBook book = kol::parseArh(kSheets + text, &found);
        const int offset = int(kSheets.count(QLatin1Char('\n')));
        QStringList expected;
        QFETCH(QStringList, messages);
        for (QString m : std::as_const(messages)) {
            // The texts count their own lines; the sheet table stands before them.
            static const QRegularExpression line(QStringLiteral("^((?:Сметка: )?)Ред (\\d+):"));
            const QRegularExpressionMatch at = line.match(m);
            // Messages of the estimate keep their number, as they count from the start of the
            // fence; captured(1) holds their prefix and is empty for the others.
            if (at.hasMatch() && at.captured(1).isEmpty())
                m.replace(at.capturedStart(2), at.capturedLength(2),
                          QString::number(at.captured(2).toInt() + offset));
            expected << m;
        }
        QCOMPARE(found.join("\n"), expected.join("\n"));
        QTEST(int(book.items.size()), "items");
        QVERIFY2(kol::renderArh(book).contains(written), qPrintable(kol::renderArh(book)));
    }

    // Findings are compared as whole lists, so their order matters, and so does whether a finding
    // is an error or a warning: the order store refuses errors and lets warnings pass.
    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        const QString window = "Прозорец ② 120/150";
        const QString a = "0 0; 100 0; 100 100; 0 100";
        QTest::newRow("method of the group")
            << section("Дограма", {"| 1 | 2 етаж | " + window + " | | А1 | площ | | | | | " + a + " | |"})
            << QStringList{"№ 1 (Прозорец ② 120/150, 2 етаж): в „Дограма“ начинът „площ“ не се "
                           "ползва (само брой)."}
            << QStringList();
        // Used three times below but reported twice: the first use of a number is accepted, each
        // repeat is an error.
        const QString wall5 = "| 5 | 1 етаж | Зидария 25 см | | А1 | стена | 3 | | | | 0 0; 100 0 | |";
        const QString repeated = "№ 5 (Зидария 25 см, 1 етаж): номерът трябва да е уникален и над 0.";
        QTest::newRow("numbers repeated") << section("Зидарии", {wall5, wall5, wall5})
                                          << QStringList{repeated, repeated} << QStringList();
        // Counting pieces needs no lengths, so the sheet without calibration is accepted here,
        // while the wall in the next row makes it an error.
        QTest::newRow("counts on a sheet without scale")
            << section("Дограма", {"| 4 | 2 етаж | " + window + " | | А2 | брой | | | | | 1 1; 2 2 | |"})
            << QStringList() << QStringList();
        QTest::newRow("wall on a sheet without scale")
            << section("Зидарии", {QString(wall5).replace("А1", "А2")})
            << QStringList{"Лист А2 не е калибриран (m/pt)."} << QStringList();
        // Kind and level must both match: the wall stands on level 2, so the opening on level 1
        // has nothing to be deducted from.
        QTest::newRow("openings without walls")
            << section("Зидарии", {"| 2 | 1 етаж | Зидария 25 см | | А1 | отвор | 2,2 | | | | 0 0; 90 0 | |",
                                   "| 3 | 2 етаж | Зидария 25 см | | А1 | стена | 3 | | | | 0 0; 90 0 | |"})
            << QStringList{"Отвори за „Зидария 25 см“ (1 етаж) без стени от същия вид и ниво — "
                           "отворът се приспада от тях."}
            << QStringList();
        // The opening is 5 × 2.5 = 12.5 m² against 4 × 2.5 = 10 m² of wall. This is a warning, so
        // such a book can still be stored.
        QTest::newRow("openings over walls")
            << section("Зидарии", {"| 1 | 1 етаж | Зидария 25 см | | А1 | стена | 2,5 | | | | 0 0; 400 0 | |",
                                   "| 2 | 1 етаж | Зидария 25 см | | А1 | отвор | 2,5 | | | | 0 0; 500 0 | |"})
            << QStringList()
            << QStringList{"Отворите на „Зидария 25 см“ (1 етаж) (12,5 m²) са повече от стените (10 m²)."};
        QTest::newRow("one size of a piece")
            << section("Дограма", {"| 4 | 2 етаж | " + window + " | | А1 | брой | 0 | | 1,2 | | 1 1 | |"})
            << QStringList()
            << QStringList{"№ 4 (Прозорец ② 120/150, 2 етаж): размерът е с ширина и височина на "
                           "един брой — едното липсва."};
        // A square of 100 × 100 pt with its left side at x, so two floors overlap by a strip 100
        // pt high whose width is set by the second x.
        auto floor = [](int no, double x, const QString &level) {
            return QStringLiteral("| %1 | %2 | Гранитогрес | | А1 | площ | | | | | %3 0; %4 0; %4 100; %3 100 | |")
                .arg(no)
                .arg(level, QString::number(x), QString::number(x + 100));
        };
        // The strip is 0.4 × 100 = 40 pt². The levels differ on purpose: the same kind on the same
        // sheet is compared whatever the level says.
        QTest::newRow("floors overlap by 40 pt²")
            << section("Настилки", {floor(1, 0, "1 етаж"), floor(2, 99.6, "2 етаж")})
            << QStringList{"№ 1 и № 2 („Гранитогрес“, лист А1) се застъпват — площта би се броила "
                           "два пъти."}
            << QStringList();
        // 0.08 × 100 = 8 pt² is let through, which leaves room for small inaccuracies in drawing;
        // the tolerance lies between this row and the one above.
        QTest::newRow("floors overlap by 8 pt²")
            << section("Настилки", {floor(1, 0, "1 етаж"), floor(2, 99.92, "1 етаж")})
            << QStringList() << QStringList();
        QTest::newRow("floors touch")
            << section("Настилки", {floor(1, 0, "1 етаж"), floor(2, 100, "1 етаж")})
            << QStringList() << QStringList();
        // Breaks many rules at once to show that a finding does not stop the check of its item or
        // of later ones. "0 0; 0 0" is two points but not two different ones. For the area, the
        // height field is reported as a thickness.
        QTest::newRow("item rules")
            << section("Зидарии", {"| 1 |  |  | ос 3 | А9 | стена | 0 | 25 | -1 | 5% | 0 0; 0 0 | 1 1; 2 1; 2 2 |"})
                   + section("Покриви", {"| 2 | покрив | Улук | | А1 | линия | 1 | | | 95° | 0 0; 10 0 | |",
                                         "| 3 | покрив | Плоча | | А1 | площ | 5 | | | | 0 0; 10 0 | |"})
            << QStringList{"№ 1 (без вид, ос 3, без ниво): без вид.",
                           "№ 1 (без вид, ос 3, без ниво): без ниво.",
                           "№ 1 (без вид, ос 3, без ниво): няма лист „А9“.",
                           "№ 1 (без вид, ос 3, без ниво): наклон има само при площ и линия.",
                           "№ 1 (без вид, ос 3, без ниво): изрязани отвори има само площта (при "
                           "стените — отделни „отвор“).",
                           "№ 1 (без вид, ос 3, без ниво): височината, дебелината и ширината не "
                           "могат да са отрицателни.",
                           "№ 1 (без вид, ос 3, без ниво): линията е от поне 2 различни точки.",
                           "№ 1 (без вид, ос 3, без ниво): стена иска височина над 0.",
                           "№ 2 (Улук, покрив): наклонът „95°“ не се чете („30°“, „5%“, „5:100“; до "
                           "89°).",
                           "№ 2 (Улук, покрив): линия с височина е „стена“ (m²); линията е в m — без "
                           "височина.",
                           "№ 3 (Плоча, покрив): контурът не е затворен прост многоъгълник (поне 3 "
                           "точки, без пресичане)."}
            << QStringList{"№ 1 (без вид, ос 3, без ниво): дебелина 25 m — проверете (в метри ли е?).",
                           "№ 3 (Плоча, покрив): дебелина 5 m — проверете (в метри ли е?)."};
        // Holes 1 and 2 share the square from 20 to 30, hole 3 reaches x = 101 in an outline that
        // ends at 100, and the sides of hole 4 cross at (2.5, 2.5).
        QTest::newRow("holes")
            << section("Фасади", {"| 1 | фасади | Мазилка | | А1 | площ | | | | | " + a
                                      + " | 10 10; 30 10; 30 30; 10 30 + 20 20; 40 20; 40 40; 20 40 + "
                                        "90 90; 101 90; 101 99; 90 99 + 0 0; 5 0; 0 5; 5 5 |"})
            << QStringList{"№ 1 (Мазилка, фасади): отвори 1 и 2 се застъпват.",
                           "№ 1 (Мазилка, фасади): отвор 3 излиза извън контура.",
                           "№ 1 (Мазилка, фасади): отвор 4 не е затворен прост многоъгълник."}
            << QStringList();
        // The limit itself is allowed: 30 m passes and 30.5 m gives the warning.
        QTest::newRow("heights at the limits")
            << section("Зидарии", {"| 1 | 1 етаж | З | | А1 | стена | 30 | | | | 0 0; 1 0 | |",
                                   "| 2 | 1 етаж | З | | А1 | стена | 30,5 | | | | 0 0; 1 0 | |"})
            << QStringList()
            << QStringList{"№ 2 (З, 1 етаж): височина 30,5 m — проверете (в метри ли е?)."};
    }

    // The text must read without messages first; otherwise a typing slip in a row could pass for a
    // finding of the check.
    void check()
    {
        QFETCH(QString, text);
        QStringList messages;
        const kol::ArhBook book = kol::parseArh(kSheets + text, &messages);
        QCOMPARE(messages, QStringList());
        const kol::Issues issues = kol::check(book);
        QTEST(issues.errors, "errors");
        QTEST(issues.warnings, "warnings");
    }

    // A group written as a name, or in another letter case, is unknown to
    // the check: the writer would drop such an item.
    void checkTakesExactGroupKeys()
    {
        kol::ArhBook book;
        book.sheets << sheet("А1");
        // Built in code, because the reader turns headings into exact keys and could not produce
        // these groups. An empty kind and a two-point area are set on the first item as well.
        book.items << item(1, "Зидарии", kol::ArhMethod::Area, kLine250, 0, "")
                   << item(2, "Masonry", kol::ArhMethod::Opening, kLine250, 2);
        // For an unknown group the missing kind and the bad outline of item 1 are not reported.
        // The search for walls behind an opening still runs, so item 2 gives a second error.
        QCOMPARE(kol::check(book).errors,
                 QStringList({"№ 1 (без вид, 1 етаж): непознат раздел „Зидарии“.",
                              "№ 2 (Вид, 1 етаж): непознат раздел „Masonry“.",
                              "Отвори за „Вид“ (1 етаж) без стени от същия вид и ниво — отворът се "
                              "приспада от тях."}));
        QVERIFY(kol::check(kol::ArhBook()).errors.isEmpty());
    }
};

ZMO_TEST(TestArhBook)

} // namespace arhbook

#include "tst_arhbook.moc"
