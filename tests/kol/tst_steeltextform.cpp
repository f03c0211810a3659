// The steel book's text form on the small test catalogue: the golden book
// round trip, the cells and messages of reading, the totals and
// material list blocks and the calculated estimate under the template.
#include "domains/kol/books.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/num.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelschedule.h"
#include "support/testmain.h"

#include <QFile>
#include <QtTest>

#include <functional>

// Named, so that the unity build does not meet the other files' helpers.
namespace steeltexttest {

using Probe = std::function<QString(const kol::SteelBook &)>;

// The path is set by the build. A file that cannot be read gives an empty string, which
// goldenRoundTrip checks first, so that a missing file is not taken for a difference in the text.
QString readFixture()
{
    QFile f(QStringLiteral(ZMO_STEEL_TEXT_FIXTURE));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Four corners, with the first not repeated at the end. rect(400, 0, 100, 50) runs 400 0, 500 0,
// 500 50, 400 50, and this order shows in the written points.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// At 0.02 m/pt the point lengths in these tests turn into metres by dividing by 50; 300 pt are 6
// m.
kol::Sheet sheet(const QString &id, int page, const QString &drawing)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("metal.pdf");
    s.page = page;
    s.drawing = drawing;
    s.scale = 50;
    s.mpp = 0.02;
    s.calibration = QStringLiteral("по оразмерителна линия");
    return s;
}

// The level, the element "ос N" and the sheet М1 are the same for each item unless the caller
// changes them afterwards. Fields not set here keep the defaults of kol::SteelItem.
kol::SteelItem item(int no, const QString &group, const QString &kind, kol::SteelMethod method,
                    const QString &profile, const QPolygonF &points)
{
    kol::SteelItem it;
    it.no = no;
    it.group = group;
    it.level = QStringLiteral("+0,00");
    it.kind = kind;
    it.element = QStringLiteral("ос %1").arg(no);
    it.sheet = QStringLiteral("М1");
    it.method = method;
    it.profile = profile;
    it.points = points;
    return it;
}

// A template that does not parse is reported as a warning, not a failure, since this helper runs
// outside a test function. The caller then gets whatever was read so far.
kol::ks::Estimate estimate(const QString &text)
{
    kol::ks::Estimate e;
    QList<QString> messages;
    if (!kol::ks::parseTemplate(text, &e, &messages))
        qWarning("template: %s", qPrintable(messages.join(QLatin1Char('\n'))));
    return e;
}

// One row that sums the weight of the items of kind Колона, so that its quantity can be checked
// against the totals of the columns.
const QString kTemplate = QStringLiteral("СМЕТКА „М“\nРАЗДЕЛ „Колони“\n"
                                         "РЕД „1“; „Колони от тръби“; „кг“; ТЕГЛО ОТ „Колона“\nКРАЙ");

// The book of the checked-in text: every method, a mark with the designer's
// weight, a requirement and an estimate.
kol::SteelBook goldenBook()
{
    using M = kol::SteelMethod;
    kol::SteelBook b;
    // М2 has no drawing title, which covers an empty cell in the sheet table.
    b.sheets = {sheet(QStringLiteral("М1"), 1, QStringLiteral("План колони")),
                sheet(QStringLiteral("М2"), 2, QString())};
    b.scope = {{kol::ScopeKind::Set, QStringLiteral("листове М1 и М2")},
               {kol::ScopeKind::Requirement, QStringLiteral("Антикорозионна боя → ред 1")}};
    // К1 stands for three equal pieces and carries the designer's 68.5 kg, close to the 68,61 kg
    // calculated for one. Ф1 leaves the basis and the weight out, so both forms of a mark row are
    // written and read.
    b.marks = {kol::SteelMark{QStringLiteral("К1"), 3, QStringLiteral("оси 1–3"), 68.5},
               kol::SteelMark{QStringLiteral("Ф1"), 2, QString(), 0}};
    kol::SteelItem rhs = item(1, QStringLiteral("columns"), QStringLiteral("Колона"), M::Member,
                              QStringLiteral("RHS 120x60x4.4"), QPolygonF({{0, 0}, {300, 0}}));
    // In metres here, although the text writes L in mm. It equals the drawn length, 300 pt × 0.02
    // = 6 m.
    rhs.labelLength = 6;
    rhs.mark = QStringLiteral("К1");
    rhs.grade = QStringLiteral("S355");
    // No labelled length: the drawn 150 pt stand for 3 m. Together with the first item both
    // sources of a length occur in the golden text.
    kol::SteelItem hea = item(2, QStringLiteral("columns"), QStringLiteral("Колона"), M::Member,
                              QStringLiteral("HEA 200"), QPolygonF({{0, 50}, {150, 50}}));
    hea.note = QStringLiteral("по разрез 1-1");
    // Three points make a line with a bend, and the slope is kept as the text "30°" rather than as
    // a number.
    kol::SteelItem ipn = item(3, QStringLiteral("beams"), QStringLiteral("Греда"), M::Member,
                              QStringLiteral("IPN 200"), QPolygonF({{0, 100}, {100, 100}, {200, 120}}));
    ipn.slope = QStringLiteral("30°");
    // A series covers an area, here 300 × 100 pt or 6 × 2 m, with members every 1.2 m. The
    // direction is set to Along, the one that the text calls успоредно.
    kol::SteelItem series = item(4, QStringLiteral("purlins"), QStringLiteral("Столица"), M::Series,
                                 QStringLiteral("L 50x5"), rect(0, 200, 300, 100));
    series.step = 1.2;
    series.direction = kol::SeriesDir::Along;
    // The plate is 100 × 50 pt, so 2 × 1 m. Each opening takes 0.2 × 0.2 m, which leaves 2 − 0.08
    // = 1.92 m². Two openings are needed to cover the separator between polygons in one cell.
    kol::SteelItem plate = item(5, QStringLiteral("stairs"), QStringLiteral("Площадка"), M::Plate,
                                QStringLiteral("PL 10"), rect(400, 0, 100, 50));
    plate.openings = {rect(410, 10, 10, 10), rect(450, 10, 10, 10)};
    // Each point is one piece, so three points are three bolts. It is the item that refers to the
    // second sheet.
    kol::SteelItem bolts = item(6, QStringLiteral("embedded"), QStringLiteral("Болтове"), M::Count,
                                QStringLiteral("M16x60"), QPolygonF({{5, 5}, {15, 5}, {25, 5}}));
    bolts.sheet = QStringLiteral("М2");
    kol::SteelItem rail = item(7, QStringLiteral("railings"), QStringLiteral("Парапет"), M::Member,
                               QStringLiteral("CHS 48.3x3.2"), QPolygonF({{0, 300}, {100, 300}}));
    // The density of aluminium, which the material cell can name with a word.
    rail.density = 2700;
    kol::SteelItem truss = item(8, QStringLiteral("trusses"), QStringLiteral("Ферма"), M::Member,
                                QStringLiteral("L 60x6"), QPolygonF({{0, 400}, {200, 400}}));
    truss.mark = QStringLiteral("Ф1");
    kol::SteelItem flat = item(9, QStringLiteral("bracing"), QStringLiteral("Връзка"), M::Member,
                               QStringLiteral("FL 60x8"), QPolygonF({{0, 450}, {100, 500}}));
    // Neither a steel nor an aluminium density, so it has to pass through the material cell as a
    // number in kg/m³.
    flat.density = 7000;
    // The catalogue does not know this profile. The row must survive writing and reading all the
    // same, since a book may hold labels that are not recognised yet.
    kol::SteelItem unknown = item(10, QStringLiteral("other"), QStringLiteral("Друго"), M::Member,
                                  QStringLiteral("Пръчка X"), QPolygonF({{0, 550}, {50, 550}}));
    // In the order of the group table, as the text writes them.
    b.items = {rhs, hea, ipn, truss, flat, series, plate, rail, bolts, unknown};
    // Goes through the template parser, so the book holds the estimate in the same form as one
    // read from text.
    b.estimate = estimate(kTemplate);
    return b;
}

QString polygons(const QList<QPolygonF> &list)
{
    QStringList parts;
    for (const QPolygonF &p : list)
        parts << kol::formatPolygon(p);
    return parts.join(QStringLiteral(" + "));
}

// Every stored field of the book, one line a record, for comparing books.
QString dump(const kol::SteelBook &b)
{
    // Text makes a failing comparison readable and shows which record differs. Numbers are written
    // with QString::number's default of six significant digits, so smaller differences do not
    // show. A new stored field has to be added here, or the round-trip tests will not notice its
    // loss.
    QStringList out;
    for (const kol::Sheet &s : b.sheets)
        out << QStringList{s.id, s.file, QString::number(s.page), s.drawing,
                           QString::number(s.scale), QString::number(s.mpp), s.calibration}
                   .join(QLatin1Char('|'));
    for (const kol::ScopeEntry &e : b.scope)
        out << QString::number(int(e.kind)) + QLatin1Char('|') + e.text;
    for (const kol::SteelMark &m : b.marks)
        out << QStringList{m.name, QString::number(m.count), m.basis, QString::number(m.designerKg)}
                   .join(QLatin1Char('|'));
    for (const kol::SteelItem &i : b.items)
        out << QStringList{QString::number(i.no), i.group, i.level, i.kind, i.element, i.sheet,
                           QString::number(int(i.method)), i.profile, i.grade, i.mark,
                           QString::number(i.density), QString::number(i.labelLength),
                           QString::number(i.step), QString::number(int(i.direction)), i.slope,
                           kol::formatPolygon(i.points), polygons(i.openings), i.note}
                   .join(QLatin1Char('|'));
    // The estimate is compared through its own text form, so differences that formatTemplate does
    // not write are not seen.
    out << kol::ks::formatTemplate(b.estimate);
    return out.join(QLatin1Char('\n'));
}

// All 18 columns in the order in which rows give their cells. Counting from 0, the material is
// cell 9, L is 10, the quantity 14, the points 16 and the openings 17.
const QString kItemHeader = QStringLiteral(
    "| № | Ниво | Вид | Елемент | Лист | Начин | Профил | Клас | Марка | Материал | L, mm | "
    "Стъпка, m | Посока | Наклон | Количество | Бележка | Точки, pt | Отвори, pt |");

// A text with one column item row under the full header.
QString oneItem(const QString &cells)
{
    return QStringLiteral("## Колони\n\n") + kItemHeader + QStringLiteral("\n|---|\n") + cells
           + QLatin1Char('\n');
}

// The member of the tables' check: RHS 120x60x4.4, 6 m, mark К1 × 3.
kol::SteelBook memberBook()
{
    // The marks stay, so the one item still counts three times through К1: 3 × 68,61 = 205,83 kg.
    // The estimate stays too and is calculated from this item alone.
    kol::SteelBook b = goldenBook();
    b.scope.clear();
    b.items = {b.items.at(0)};
    return b;
}

} // namespace steeltexttest

// Has to stand outside the namespace and before the test class, as QtTest stores the probe column
// in a QVariant.
Q_DECLARE_METATYPE(steeltexttest::Probe)

using namespace steeltexttest;

// Books are built in memory, written with renderSteel and read with parseSteel. The tests cover
// both directions, then the messages for bad cells, and last the blocks that are calculated from
// the items. Equality of books is judged by dump(), not by the rendered text, because the text
// also holds computed parts.
class TestSteelTextForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyBook()
    {
        // The title and the sheet table are written even without content, while the other sections
        // are left out.
        QCOMPARE(kol::renderSteel(kol::SteelBook()),
                 QStringLiteral("# Количества — метални конструкции\n\n## Листове\n\n"
                                "| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |\n"
                                "|---|---|---|---|---|---|---|\n"));
        // The old entry must be gone after reading: parseSteel replaces the list it is given and
        // does not add to it.
        QStringList messages{QStringLiteral("old")};
        QVERIFY(kol::parseSteel(kol::renderSteel(kol::SteelBook()), &messages).items.isEmpty());
        QVERIFY(messages.isEmpty());
    }

    // The checked-in text is what the book writes, reads back without a
    // message into the same book, and writes again unchanged.
    void goldenRoundTrip()
    {
        const kol::SteelBook book = goldenBook();
        const QString text = readFixture();
        QVERIFY(!text.isEmpty());
        QCOMPARE(kol::renderSteel(book), text);
        QStringList messages;
        const kol::SteelBook read = kol::parseSteel(text, &messages);
        QCOMPARE(messages, QStringList());
        // Comparing the stored fields catches a value that writing and reading lose in the same
        // way, which the comparison of texts alone would miss.
        QCOMPARE(dump(read), dump(book));
        QCOMPARE(kol::renderSteel(read), text);
    }

    // Whatever is done to the computed parts, the same book is read.
    void computedPartsNotRead()
    {
        const QString text = readFixture();
        // The untouched text gives the reference, so this test depends on reading alone and not on
        // goldenBook().
        const QString expected = dump(kol::parseSteel(text));
        QStringList edited;
        bool skipping = false;
        for (QString line : text.split(QLatin1Char('\n'))) {
            // The flag is set anew at each "## " heading, so the deletion ends where the next
            // section begins. A "### " heading does not match, as its third character is not a
            // blank.
            if (line.startsWith(QLatin1String("## ")))
                skipping = line == QStringLiteral("## Спецификация");
            if (skipping)
                continue; // the material list deleted
            // Matches the column rows of the totals and the result row of the estimate by their
            // beginnings. Turning each 2 into a 9 spoils the numbers but leaves the tables well
            // formed.
            if (line.startsWith(QStringLiteral("| Колони |")) || line.startsWith(QStringLiteral("| 1 | Колони от тръби")))
                line.replace(QLatin1Char('2'), QLatin1Char('9')); // totals and results edited
            edited << line;
        }
        // A quantity cell rewritten.
        QString changed = edited.join(QLatin1Char('\n'));
        changed.replace(QStringLiteral("68,61 kg"), QStringLiteral("1 kg"));
        // Fails when no edit matched the fixture any more, as the comparison below would then
        // prove nothing.
        QVERIFY(changed != text);
        QStringList messages;
        QCOMPARE(dump(kol::parseSteel(changed, &messages)), expected);
        // Wrong computed values are passed over silently; the reader does not complain about them
        // either.
        QCOMPARE(messages, QStringList());
    }

    // Each row gives a text, the exact messages expected from reading it, and a probe that draws
    // one string from the book. Different probes let one table check items, marks, scope and
    // rewritten text.
    void cells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<QString>("expected");
        // Shows the enumerations as numbers. By the rows below, профил is method 0, през стъпка 1
        // and лист 2, and успоредно is direction 1, so reordering those enumerations breaks the
        // expectations.
        const Probe first([](const kol::SteelBook &b) {
            if (b.items.isEmpty())
                return QStringLiteral("<no item>");
            const kol::SteelItem &i = b.items.at(0);
            return QStringLiteral("L %1 ρ %2 step %3 dir %4 m %5 pts %6 op %7")
                .arg(i.labelLength)
                .arg(i.density)
                .arg(i.step)
                .arg(int(i.direction))
                .arg(int(i.method))
                .arg(i.points.size())
                .arg(i.openings.size());
        });
        // Writes the book again and returns cell 10 of row № 1, the L column. It shows what a
        // value becomes on writing, not what is stored.
        const Probe written([](const kol::SteelBook &b) {
            const QStringList lines = kol::renderSteel(b).split(QLatin1Char('\n'));
            for (const QString &l : lines) {
                if (l.startsWith(QLatin1String("| 1 |")))
                    return kol::md::cells(l).value(10);
            }
            return QStringLiteral("<no row>");
        });
        const Probe marks([](const kol::SteelBook &b) {
            QStringList out;
            for (const kol::SteelMark &m : b.marks)
                out << QStringLiteral("%1×%2").arg(m.name).arg(m.count);
            return out.join(QLatin1Char(' '));
        });
        const QString pts = QStringLiteral("0 0; 100 0");
        // 6000,4 mm is read without a message and written back as 6000.
        QTest::newRow("L to whole mm")
            << oneItem("| 1 | | К | | М1 | профил | IPN 200 | | | | 6000,4 | | | | | | " + pts + " | |")
            << QStringList() << written << "6000";
        // The material word is recognised in capitals as well and becomes the density 2700.
        QTest::newRow("aluminium")
            << oneItem("| 1 | | К | | М1 | профил | X | | | АЛУМИНИЙ | | | | | | | " + pts + " | |")
            << QStringList() << first << "L 0 ρ 2700 step 0 dir 0 m 0 pts 2 op 0";
        QTest::newRow("density in kg/m³")
            << oneItem("| 1 | | К | | М1 | лист | X | | | 7850 kg/m³ | | | | | | | " + pts + " | |")
            << QStringList() << first << "L 0 ρ 7850 step 0 dir 0 m 2 pts 2 op 0";
        // Each bad cell gives its own message, in the order of the columns, and leaves its field
        // at the default. The item itself is kept. A length of 0 is refused like a text, so an L
        // that is given has to be positive.
        QTest::newRow("unknown material")
            << oneItem("| 4 | | К | | М1 | профил | X | | | 5 kg/m³ | 0 | x | напред | | | | | 1 2; x |")
            << QStringList{"Ред 5: непознат материал „5 kg/m³“ на № 4 (стомана, неръждаема 1.4301, "
                           "неръждаема 1.4401, алуминий или плътност в kg/m³).",
                           "Ред 5: L на № 4 не е число в mm.",
                           "Ред 5: стъпката на № 4 не е число.",
                           "Ред 5: непозната посока „напред“ (перпендикулярно, успоредно).",
                           "Ред 5: точките на № 4 не се четат („x y; x y; …“ в pt).",
                           "Ред 5: отвор на № 4 не се чете."}
            << first << "L 0 ρ 0 step 0 dir 0 m 0 pts 0 op 0";
        // Openings are read one by one: the "x" in the middle is reported and dropped, while the
        // polygons on both sides stay, hence "op 2".
        QTest::newRow("series and openings")
            << oneItem("| 2 | | К | | М1 | през стъпка | X | | | | | 1,2 | успоредно | | | | " + pts
                       + " | 0 0; 1 0; 1 1 + x + 2 2; 3 2; 3 3 |")
            << QStringList{"Ред 5: отвор на № 2 не се чете."} << first
            << "L 0 ρ 0 step 1.2 dir 1 m 1 pts 2 op 2";
        // An empty method cell is reported, and the item goes on as method 0, a member.
        QTest::newRow("unknown method")
            << oneItem("| 3 | | К | | М1 | | X | | | | | | | | | | " + pts + " | |")
            << QStringList{"Ред 5: непознат начин „“ (профил, през стъпка, лист, брой)."} << first
            << "L 0 ρ 0 step 0 dir 0 m 0 pts 2 op 0";
        QTest::newRow("mark counts")
            << QStringLiteral("## Марки\n\n| Марка | Бр. | Основание |\n|---|---|---|\n"
                              "| К1 | 2,0 | |\n| К2 | 2,5 | |\n| К3 | 0 | |\n| К4 | | |\n")
            << QStringList{"Ред 6: броят на марка „К2“ е цяло число от 1.",
                           "Ред 7: броят на марка „К3“ е цяло число от 1.",
                           "Ред 8: броят на марка „К4“ е цяло число от 1."}
            << marks << "К1×2 К2×1 К3×1 К4×1";
        // The table under the unknown heading is skipped, so К1 is missing. The next known heading
        // ends the skipping. It is found in lower case, and its table is read without a separator
        // row.
        QTest::newRow("unknown section")
            << QStringLiteral("## Бележки\n\n| Марка | Бр. |\n|---|---|\n| К1 | 2 |\n"
                              "## марки\n| Марка | Бр. |\n| К2 | 2 |\n")
            << QStringList{"Ред 1: непознат раздел „Бележки“ (очакват се „Листове“, „Обхват“, "
                           "„Марки“, Колони, Греди и ригели, Ферми, Връзки, Столици и фасадни "
                           "ригели, Стълби, площадки и скари, Парапети, Закладни части и анкери, "
                           "Други, „Общо“, „Спецификация“ и „Сметка“)."}
            << marks << "К2×2";
        // Of three rows one remains. The unknown kind is reported, the row with an empty
        // description is dropped without a message, and изискване is kept as kind 4. The heading
        // may be in capitals.
        QTest::newRow("scope kinds")
            << QStringLiteral("## ОБХВАТ\n| Вид | Описание |\n| изискване | Боя → ред 1 |\n"
                              "| Друго | x |\n| Липсва | |\n")
            << QStringList{"Ред 4: непознат вид в обхвата „Друго“ (Комплект, Липсва, Извън, "
                           "Допускане)."}
            << Probe([](const kol::SteelBook &b) {
                   return QString::number(b.scope.size()) + QLatin1Char(' ')
                          + QString::number(int(b.scope.value(0).kind));
               })
            << "1 4";
        // The internal key of a group works as a heading like its title does. Cells are assigned
        // by column name, so a table with just three of the columns is enough.
        QTest::newRow("group by key")
            << QStringLiteral("## columns\n| № | Начин | Точки |\n| 7 | брой | 1 1 |\n")
            << QStringList() << Probe([](const kol::SteelBook &b) {
                   return b.items.isEmpty() ? QString() : b.items.at(0).group;
               })
            << "columns";
    }

    void cells()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QFETCH(Probe, probe);
        QFETCH(QString, expected);
        QStringList found;
        kol::SteelBook book = kol::parseSteel(text, &found);
        // Checked before the probe, so a row with wrong messages fails on them first.
        QCOMPARE(found, messages);
        book.sheets = {sheet(QStringLiteral("М9"), 1, QString())}; // none of the items' sheets
        QCOMPARE(probe(book), expected);
    }

    // The template's own messages, numbered from the first line inside the
    // fence.
    void templateLines()
    {
        const QString bad = QStringLiteral("СМЕТКА „М“\nРАЗДЕЛ „А“\nРЕД „1“\nКРАЙ");
        kol::ks::Estimate ignored;
        QList<QString> own;
        QVERIFY(!kol::ks::parseTemplate(bad, &ignored, &own));
        QVERIFY(!own.isEmpty());
        QVERIFY2(own.at(0).startsWith(QStringLiteral("Ред 3: ")), qPrintable(own.at(0)));
        QStringList expected;
        for (const QString &m : own)
            expected << QStringLiteral("Сметка: ") + m;
        QStringList messages;
        (void)kol::parseSteel(QStringLiteral("# Т\n\n## Сметка\n\n```\n") + bad
                                  + QStringLiteral("\n```\n"),
                              &messages);
        QCOMPARE(messages, expected);
    }

    void sheetIdCleaned()
    {
        kol::SteelBook b;
        // A bar or a line break inside a cell would split the table row. On writing the bar
        // becomes "/" and the break a blank.
        b.sheets = {sheet(QStringLiteral("М|1\nx"), 1, QStringLiteral("a|b"))};
        kol::SteelItem it = item(1, QStringLiteral("columns"), QStringLiteral("К"),
                                 kol::SteelMethod::Count, QStringLiteral("M16x60"),
                                 QPolygonF({{1, 1}}));
        it.sheet = QStringLiteral("М|1\nx");
        b.items = {it};
        const QString text = kol::renderSteel(b);
        QVERIFY(text.contains(QStringLiteral("| М/1 x | metal.pdf | 1 | a/b |")));
        // The item's reference is cleaned in the same way as the sheet's own id. Otherwise the two
        // would no longer match after reading.
        QVERIFY(text.contains(QStringLiteral("| 1 | +0,00 | К | ос 1 | М/1 x | брой |")));
        QStringList messages;
        const kol::SteelBook read = kol::parseSteel(text, &messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(read.sheets.size(), 1);
        QCOMPARE(read.items.size(), 1);
        // What is read back is the cleaned name and not the original, so for such ids the round
        // trip changes the book once.
        QCOMPARE(read.items.at(0).sheet, QStringLiteral("М/1 x"));
        // The profile follows the sheet cell, so this shows that the following cells did not
        // shift.
        QCOMPARE(read.items.at(0).profile, QStringLiteral("M16x60"));
    }

    void totals()
    {
        kol::SteelBook b = memberBook();
        kol::SteelItem spaced = b.items.at(0);
        spaced.no = 2;
        // The blanks around the kind must not open a second row: this item goes into the same
        // Колона row as the first one.
        spaced.kind = QStringLiteral(" Колона ");
        spaced.profile = QStringLiteral("Пръчка X");
        // Without the mark the item would count once. Its profile is unknown, so it adds neither
        // weight, surface nor a profile name to the row.
        spaced.mark.clear();
        kol::SteelItem failing = spaced;
        failing.no = 3;
        failing.group = QStringLiteral("beams");
        failing.kind = QStringLiteral("Греда");
        b.items << spaced << failing;
        // The first row is the one member three times: 3 × 68,61 = 205,83 kg and 3 × 2,07 = 6,21
        // m². The beam group has just an unknown profile, so its row stays with weight 0 and an
        // empty surface instead of vanishing from the totals.
        QCOMPARE(kol::steelTotalsTable(b),
                 QStringList({"## Общо", "",
                              "| Раздел | Вид | Профили | Тегло, kg | Повърхност, m² |",
                              "|---|---|---|---|---|",
                              "| Колони | Колона | RHS 120x60x4.4 | 205,83 | 6,21 |",
                              "| Греди и ригели | Греда |  | 0 |  |",
                              "| **Общо** |  |  | **205,83** | **6,21** |", ""}));
        QVERIFY(kol::steelTotalsTable(kol::SteelBook()).isEmpty());

        const QStringList schedule = kol::steelScheduleTable(kol::steelSchedule(b));
        QCOMPARE(schedule.value(0), QStringLiteral("## Спецификация"));
        QCOMPARE(schedule.value(2),
                 QStringLiteral("| № | Раздел | Марка | Профил | Семейство | Клас | Брой | "
                                "Дължина на парче, m | Обща дължина, m | Площ, m² | Маса на единица | "
                                "Тегло, kg | Повърхност, m² | Стр. | Бележка |"));
        QCOMPARE(schedule.value(3), kol::md::separator(15));
        int unrecognised = 0;
        for (const QString &line : schedule) {
            const QStringList cells = kol::md::cells(line);
            // For lines that are not table rows or have too few cells, value(1) gives an empty
            // string, so they are passed over.
            if (cells.value(1) != QStringLiteral("8. Неразпознати"))
                continue;
            ++unrecognised;
            QCOMPARE(cells.size(), 15);
            // Cell 11 is the weight. In the material list it is left empty for an unknown profile,
            // unlike the 0 in the totals.
            QCOMPARE(cells.at(11), QString());
        }
        // The two items share the profile text but not the group, and each must have its own row.
        QCOMPARE(unrecognised, 2);
        QVERIFY(kol::steelScheduleTable(kol::SteelSchedule()).isEmpty());
    }

    void estimateBlock()
    {
        const QStringList lines = kol::renderSteel(memberBook()).split(QLatin1Char('\n'));
        // Looking from this heading on keeps the match to the calculated table; a heading that is
        // not found gives −1 and fails the next check.
        const qsizetype heading =
            lines.indexOf(QStringLiteral("### Количества (смята програмата, не се чете обратно)"));
        QVERIFY(heading > 0);
        // The weight of 205,83 kg appears as 206, rounded to whole kilograms, and the last cell
        // repeats the formula from the template.
        QVERIFY2(lines.mid(heading).contains(
                     QStringLiteral("| 1 | Колони от тръби | кг | 206 | 1 | ТЕГЛО ОТ „Колона“ |")),
                 qPrintable(lines.mid(heading).join(QLatin1Char('\n'))));
    }
};

ZMO_TEST(TestSteelTextForm)
#include "tst_steeltextform.moc"
