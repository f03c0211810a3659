// The timber book's schedule, its text form and its check.
#include "domains/kol/books.h"
#include "domains/kol/num.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodschedule.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Feeds timber books, built in memory or read from Markdown text, through kol::parseWood,
// kol::renderWood, kol::timberSchedule and kol::check, and compares what comes out as lines of
// text. The small builders set up one calibrated sheet and items on it, so a test row states just
// what differs. Slots ending in _data fill tables that the slot of the same stem runs through row
// by row. Reader messages and check findings are kept apart: the check tests demand a silent
// reader first. The metatype declaration lets a whole book be a column of such a table.
Q_DECLARE_METATYPE(kol::WoodBook)

// Named, so that the unity build does not meet the other files' helpers.
namespace woodtext {

// Gives a null string when the file cannot be opened, so a wrong folder shows as a failed
// comparison in the caller. The macro has to be a string literal, as it is joined to the slash at
// compile time.
QString readData(const QString &name)
{
    QFile f(QStringLiteral(ZMO_KS_DATA_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Corners in outline order, in points of the sheet; the first corner is not repeated at the end,
// which is also how kField writes an outline.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// At 0,01 m/pt a drawn 100 pt is 1 m, which the expected lengths and areas in the tables are
// worked out from.
kol::Sheet sheet(const QString &id, int page = 1)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("plan.pdf");
    s.page = page;
    s.mpp = 0.01;
    return s;
}

// Sets what the schedule and the check need of any item; step, count, openings and written length
// keep the type's defaults. b and h are metres here, while the text form has centimetres: 0.06 ×
// 0.16 is written 6×16.
kol::WoodItem item(int no, kol::WoodMethod method, const QString &kind, const QPolygonF &points,
                   double b, double h)
{
    kol::WoodItem it;
    it.no = no;
    it.group = QStringLiteral("roof");
    it.level = QStringLiteral("покрив");
    it.kind = kind;
    it.sheet = QStringLiteral("Д1");
    it.method = method;
    it.points = points;
    it.b = b;
    it.h = h;
    return it;
}

// The 9 × 3 m field at 0,01 m/pt, rafters 6/16 across it every 0,5 m.
kol::WoodItem field(int no = 1)
{
    kol::WoodItem it = item(no, kol::WoodMethod::Series, QStringLiteral("Ребра 6/16"),
                            rect(0, 0, 900, 300), 0.06, 0.16);
    // The expected counts fit (9 − 0,06) / step, rounded up, plus one: 8,94 / 0,5 = 17,88, so 18
    // gaps and 19 rafters.
    it.step = 0.5;
    return it;
}

// The drawn line is 1 m long. A labelLength above zero, in metres, takes its place in the
// schedule; zero stands for no written length.
kol::WoodItem member(int no, const QString &kind, double b, double h, double labelLength)
{
    kol::WoodItem it = item(no, kol::WoodMethod::Member, kind, QPolygonF({{0, 0}, {100, 0}}), b, h);
    it.labelLength = labelLength;
    return it;
}

// Holds just the sheet that item() names and no scope, so a test with items on a second sheet has
// to add that sheet itself.
kol::WoodBook book(const QList<kol::WoodItem> &items)
{
    kol::WoodBook b;
    b.sheets << sheet(QStringLiteral("Д1"));
    b.items = items;
    return b;
}

// One line a row: subject, section, pages, piece length, count, total
// length, area and volume.
QStringList rowLines(const kol::TimberSchedule &s)
{
    // The nine texts go into one arg() call, which fills the places in a single pass; a percent
    // sign in a subject would not be taken for a place.
    QStringList out;
    for (const kol::TimberScheduleRow &r : s.rows)
        out << QStringLiteral("%1. %2 %3 [%4] %5 × %6 = %7; %8 m²; %9 m³")
                   .arg(QString::number(r.number), r.subject, r.section, r.pages,
                        kol::num(r.pieceLength, 4), QString::number(r.count),
                        kol::num(r.totalLength, 4), kol::num(r.area, 4), kol::num(r.volume, 4));
    return out;
}

// Keeps the order of the totals, since that order is part of what is tested; the leading word
// tells boards from members.
QStringList totalLines(const kol::TimberSchedule &s)
{
    QStringList out;
    for (const kol::TimberSectionTotal &t : s.totals)
        out << QStringLiteral("%1 %2: %3, %4 m, %5 m², %6 m³")
                   .arg(t.board ? QStringLiteral("board") : QStringLiteral("member"), t.section,
                        QString::number(t.count), kol::num(t.totalLength, 4), kol::num(t.area, 4),
                        kol::num(t.volume, 4));
    return out;
}

// The sheet table of the short texts: Д1 calibrated.
const QString kSheets = QStringLiteral("## Листове\n| Лист | Файл | Стр. | m/pt |\n|---|---|---|---|\n"
                                       "| Д1 | plan.pdf | 1 | 0,01 |\n");
// Put before the items by check(), as a book with items and no scope would add its own warning to
// each expected list.
const QString kScope = QStringLiteral("## Обхват\n| Вид | Описание |\n|---|---|\n"
                                      "| Комплект | лист 1/1 |\n");
const QString kItemHeader = QStringLiteral(
    "| № | Ниво | Вид | Елемент | Лист | Начин | Сечение | L | Стъпка | Посока | Бр. | Основание | "
    "Наклон | Точки | Отвори |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
// The outline of field() in text form. It also serves as an opening that covers the whole field.
const QString kField = QStringLiteral("0 0; 900 0; 900 300; 0 300");

QString section(const QString &name, const QStringList &rows)
{
    return QStringLiteral("## %1\n").arg(name) + kItemHeader + rows.join(QLatin1Char('\n'))
           + QLatin1Char('\n');
}

// A row of the short texts from its cells after "№" and "Ниво".
QString row(int no, const QString &cells)
{
    // The cells go in last, so nothing in them is searched for further places. They begin with the
    // kind and bring their own closing bar.
    return QStringLiteral("| %1 | покрив | %2").arg(no).arg(cells);
}

// Q_OBJECT in a source file needs the .moc include at the end, or the slots would not be found.
// Data columns are fetched by name, so a column and its QFETCH or QTEST must be renamed together.
class TestWoodText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected rows are in the order of the schedule, which numbers them itself; the leading
    // number is not the item's own.
    void schedule_data()
    {
        QTest::addColumn<kol::WoodBook>("book");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("series") << book({field()})
                                << QStringList{"1. Ребра 6/16 6×16 [1] 3 × 19 = 57; 0 m²; 0,5472 m³"};
        kol::WoodItem cut = field();
        // The opening is 2,5 m wide and 5 cm high, from 1,2 m to 1,25 m across the field. Five of
        // the 19 rafters meet it and leave pieces of 1,2 m and 1,75 m each; 14 stay whole. Each
        // length gets its own row, the longest first.
        cut.openings << rect(200, 120, 250, 5);
        QTest::newRow("opening cuts members")
            << book({cut})
            << QStringList{"1. Ребра 6/16 6×16 [1] 3 × 14 = 42; 0 m²; 0,4032 m³",
                           "2. Ребра 6/16 6×16 [1] 1,75 × 5 = 8,75; 0 m²; 0,084 m³",
                           "3. Ребра 6/16 6×16 [1] 1,2 × 5 = 6; 0 m²; 0,0576 m³"};
        // 112,5 cm goes down to 112 and 137,5 cm up to 138, so halves go to the even centimetre.
        // Both lengths are exact in binary, so the test meets true halves. Total and volume use
        // the rounded length: 1,38 × 0,0015 = 0,00207.
        QTest::newRow("halves to the even centimetre")
            << book({member(1, "Летви", 0.03, 0.05, 1.125), member(2, "Летви", 0.03, 0.05, 1.375)})
            << QStringList{"1. Летви 3×5 [1] 1,38 × 1 = 1,38; 0 m²; 0,0021 m³",
                           "2. Летви 3×5 [1] 1,12 × 1 = 1,12; 0 m²; 0,0017 m³"};
        // Plain code point order would put the capital С before the small г; the schedule has to
        // sort by letter whatever the case.
        QTest::newRow("kinds in Bulgarian order")
            << book({member(1, "Столици 14/14", 0.14, 0.14, 2), member(2, "греди 10/20", 0.1, 0.2, 2)})
            << QStringList{"1. греди 10/20 10×20 [1] 2 × 1 = 2; 0 m²; 0,04 m³",
                           "2. Столици 14/14 14×14 [1] 2 × 1 = 2; 0 m²; 0,0392 m³"};
        // The two kinds differ only in case and rank as equal, so the cross-section decides: 10 ×
        // 14 = 140 cm² goes before 8 × 16 = 128 cm². Each row still keeps its own spelling.
        QTest::newRow("larger cross-section first")
            << book({member(1, "Ребра", 0.08, 0.16, 2), member(2, "ребра", 0.1, 0.14, 2)})
            << QStringList{"1. ребра 10×14 [1] 2 × 1 = 2; 0 m²; 0,028 m³",
                           "2. Ребра 8×16 [1] 2 × 1 = 2; 0 m²; 0,0256 m³"};
        kol::WoodItem three = member(1, "Колони 14/14", 0.14, 0.14, 4.7);
        three.count = 3;
        // A slope must not lengthen a written length: 4,7 m stays 4,7 m and is not divided by cos
        // 30°. The total is 3 × 4,7 = 14,1 m.
        three.slope = "30°";
        QTest::newRow("written length without slope")
            << book({three}) << QStringList{"1. Колони 14/14 14×14 [1] 4,7 × 3 = 14,1; 0 m²; 0,2764 m³"};
        // The repeated point makes a segment of zero length, which must give no row. The other two
        // are 2 m and 1,5 m, each a piece of its own, and the count of 2 applies to both.
        kol::WoodItem drawn = item(1, kol::WoodMethod::Member, "Клещи 5/15",
                                   QPolygonF({{0, 0}, {200, 0}, {200, 0}, {200, 150}}), 0.05, 0.15);
        drawn.count = 2;
        drawn.sheet = "д1";
        QTest::newRow("segments on a sheet named in another case")
            << book({drawn})
            << QStringList{"1. Клещи 5/15 5×15 [1] 2 × 2 = 4; 0 m²; 0,03 m³",
                           "2. Клещи 5/15 5×15 [1] 1,5 × 2 = 3; 0 m²; 0,0225 m³"};
        // A board has its thickness in h and no width. The areas are 5 × 4 = 20 m² and 5 × 2,5 =
        // 12,5 m², together 32,5 m², times 0,022 m gives 0,715 m³.
        kol::WoodItem osb = item(1, kol::WoodMethod::Board, "Обшивка OSB", rect(0, 0, 500, 400), 0, 0.022);
        osb.group = "roofing";
        kol::WoodItem joists = member(2, "Греди 10/20", 0.1, 0.2, 2);
        joists.group = "floors";
        kol::WoodItem osb2 = osb;
        osb2.no = 3;
        osb2.sheet = "Д2";
        osb2.points = rect(0, 0, 500, 250);
        kol::WoodBook boards = book({osb, joists, osb2});
        // Page numbers in the rows run over the book and are not PDF pages: the boarding on Д1 is
        // page 1, the joists on the same sheet page 2, the boarding on Д2 page 3. Hence [1, 3] for
        // the merged row, although Д2 is PDF page 2.
        boards.sheets << sheet("Д2", 2);
        QTest::newRow("boardings on two pages")
            << boards
            << QStringList{"1. Греди 10/20 10×20 [2] 2 × 1 = 2; 0 m²; 0,04 m³",
                           "2. Обшивка OSB δ 2,2 [1, 3] 0 × 2 = 0; 32,5 m²; 0,715 m³"};
        kol::WoodBook uncalibrated = book({field()});
        // Without metres per point nothing can be measured, so the items give no rows instead of
        // rows of zero length.
        uncalibrated.sheets[0].mpp = 0;
        QTest::newRow("uncalibrated sheet") << uncalibrated << QStringList();
        QTest::newRow("empty book") << kol::WoodBook() << QStringList();
    }

    void schedule()
    {
        QFETCH(kol::WoodBook, book);
        const kol::TimberSchedule s = kol::timberSchedule(book);
        QTEST(rowLines(s), "rows");
        double volume = 0;
        for (const kol::TimberScheduleRow &r : s.rows)
            volume += r.volume;
        // QCOMPARE of doubles allows a small relative difference, so the order in which the
        // volumes are added does not matter.
        QCOMPARE(s.totalVolume(), volume);
        QCOMPARE(s.totals.isEmpty(), s.rows.isEmpty());
    }

    // The fixture's boardings on two pages are one row; totals put members
    // before boards and the larger volume first.
    void scheduleOfTheFixture()
    {
        QStringList messages;
        const kol::WoodBook b = kol::parseWood(readData("timber-book.md"), &messages);
        QCOMPARE(messages, QStringList());
        const kol::TimberSchedule s = kol::timberSchedule(b);
        QCOMPARE(rowLines(s),
                 QStringList({"1. Мауерлат 14/14 14×14 [1] 3,05 × 1 = 3,05; 0 m²; 0,0598 m³",
                              "2. Ребра 6/16 6×16 [1] 3 × 19 = 57; 0 m²; 0,5472 m³",
                              "3. Обшивка OSB δ 2,2 [2, 3] 0 × 2 = 0; 32,5 m²; 0,715 m³"}));
        // The merged row keeps a key for each item it came from, here the boardings 3 and 4.
        QCOMPARE(s.rows.at(2).keys, QStringList({"W|3", "W|4"}));
        QVERIFY(s.rows.at(2).board);
        // The board comes last although its 0,715 m³ is the largest volume: members go first, and
        // volume decides only within each sort.
        QCOMPARE(totalLines(s), QStringList({"member 6×16: 19, 57 m, 0 m², 0,5472 m³",
                                             "member 14×14: 1, 3,05 m, 0 m², 0,0598 m³",
                                             "board δ 2,2: 2, 0 m, 32,5 m², 0,715 m³"}));
        QCOMPARE(kol::num(s.totalVolume(), 4), QString("1,322"));
    }

    // The hand-written book reads without messages and renders to its golden
    // text, which reads back into the same text.
    void golden()
    {
        // The old text must be gone after reading: the reader clears the list it is given and does
        // not append to it.
        QStringList messages{"old"};
        const kol::WoodBook b = kol::parseWood(readData("timber-book.md"), &messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(b.items.size(), 4);
        QCOMPARE(b.scope.size(), 2);
        QCOMPARE(b.estimate.rowCount(), 1);
        const QString written = kol::renderWood(b);
        const QString golden = readData("timber-book.golden.md");
        // On a mismatch the written text is kept in the temporary folder, to be compared with the
        // golden file by hand. The comparison below then fails as usual; this block changes no
        // result.
        if (written != golden) {
            QFile out(QDir::temp().filePath("timber-book.written.md"));
            if (out.open(QIODevice::WriteOnly))
                out.write(written.toUtf8());
        }
        QCOMPARE(written, golden);
        const kol::WoodBook back = kol::parseWood(golden, &messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(kol::renderWood(back), golden);
        // An empty book still writes its title and the head of the sheet table, but no item
        // sections and no scope.
        QCOMPARE(kol::renderWood(kol::WoodBook()),
                 QString("# Количества — дървени конструкции\n\n## Листове\n\n"
                         "| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |\n"
                         "|---|---|---|---|---|---|---|\n"));
    }

    // Line numbers in the expected messages count from the start of the row's own text;
    // readerMessages() shifts them. The last column is looked for inside the rendered book, to
    // show what the reader kept of a bad cell.
    void readerMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("written"); // a part of the text written back
        // The places are L, count and basis, in that order.
        const QString beam = "Мауерлат 14/14 | ос А | Д1 | греда | 14/14 | %1 | | | %2 | %3 | | 0 0; 300 0 | |";
        // The reader takes a section by its short key as well as by its title; the writer puts the
        // title.
        QTest::newRow("group by key")
            << section("roof", {row(3, beam.arg("", "", ""))}) << QStringList()
            << "## Покривна конструкция\n\n| № |";
        // Only the heading is reported. The item under it draws no message of its own.
        QTest::newRow("unknown section")
            << section("Покривни", {row(3, beam.arg("", "", ""))})
            << QStringList{"Ред 1: непознат раздел „Покривни“ (очакват се „Листове“, „Обхват“, "
                           "Покривна конструкция, Летвене и обшивки, Подове и тавани, Стени и "
                           "колони, Навеси, перголи и други, „Общо“, „Спецификация“ и „Сметка“)."}
            << "";
        QTest::newRow("scope kinds")
            << "## Обхват\n| Вид | Описание |\n|---|---|\n| Забележка | а |\n| Изискване | б |\n"
               "| Извън | |\n"
            << QStringList{"Ред 4: непознат вид в обхвата „Забележка“ (Комплект, Липсва, Извън, "
                           "Допускане)."}
            << "| Вид | Описание |\n|---|---|\n| Изискване | б |\n";
        QTest::newRow("whole count") << section("roof", {row(3, beam.arg("", "2,0", "на едно място: надпис"))})
                                     << QStringList() << "| 2 | на едно място: надпис |";
        // A refused count falls back to 1, so the item stays in the book and is still counted
        // once.
        QTest::newRow("count from 1") << section("roof", {row(3, beam.arg("", "0", ""))})
                                      << QStringList{"Ред 4: броят на № 3 е цяло число от 1."}
                                      << "|  |  | 1 |  |";
        // Three thousand million is above 2147483647, the largest 32-bit int; it has to be
        // refused, not wrapped into some other count.
        QTest::newRow("count past the int range")
            << section("roof", {row(3, beam.arg("", "3000000000", ""))})
            << QStringList{"Ред 4: броят на № 3 е цяло число от 1."} << "|  |  | 1 |  |";
        QTest::newRow("negative L") << section("roof", {row(3, beam.arg("-5", "", ""))})
                                    << QStringList{"Ред 4: L на № 3 не е число в cm."} << "| 14×14 |  |";
        QTest::newRow("basis with a note")
            << section("roof", {row(3, beam.arg("", "3", "на едно място: детайл D.5 — 3 дъски"))})
            << QStringList() << "| 3 | на едно място: детайл D.5 — 3 дъски |";
        // Only the basis is lost here; the count of 3 stays and is written back without one.
        QTest::newRow("unknown basis")
            << section("roof", {row(3, beam.arg("", "3", "по детайл"))})
            << QStringList{"Ред 4: основанието на № 3 започва с „на едно място“ или „не са "
                           "начертани“."}
            << "| 3 |  |";
        // The places are section, step, direction and openings; the outline is the 9 × 3 m field.
        const QString series = "Ребра 6/16 | | Д1 | през стъпка | %1 | | %2 | %3 | | | | " + kField + " | %4 |";
        // For a step the reader asks just for a number, so a negative one passes without a
        // message, unlike a negative L. The blank direction is written out as across the field.
        QTest::newRow("negative step") << section("roof", {row(1, series.arg("6/16", "-0,6", "", ""))})
                                       << QStringList() << "| -0,6 | перпендикулярно |";
        // One bad cell does not stop the reader: each is reported in column order and falls back
        // to its default, here no section, step 0, across and no opening. The unit in „0,6 m“ is
        // enough to make the step unreadable.
        QTest::newRow("bad cells of a series")
            << section("roof", {row(1, series.arg("6/16/2", "0,6 m", "напряко", "1 1; x"))})
            << QStringList{"Ред 4: сечението „6/16/2“ на № 1 не се чете („8×14“ в cm; обшивка — "
                           "„2,5“).",
                           "Ред 4: стъпката на № 1 не е число.",
                           "Ред 4: непозната посока „напряко“ (перпендикулярно, успоредно).",
                           "Ред 4: отвор на № 1 не се чете."}
            << "| през стъпка |  |  | 0 | перпендикулярно |";
        // An unknown method falls back to a member, and the item is kept even without points.
        QTest::newRow("method and points")
            << section("roof", {"| 5 | покрив | Летви | | Д1 | летва | 3/5 | | | | | | | | |"})
            << QStringList{"Ред 4: непознат начин „летва“ (греда, през стъпка, обшивка).",
                           "Ред 4: точките на № 5 не се четат („x y; x y; …“ в pt)."}
            << "| 5 | покрив | Летви |  | Д1 | греда | 3×5 |";
        QTest::newRow("estimate fence")
            << "## Сметка\n```\nСМЕТКА „Д“\n## roof\n| 1 |\nКРАЙ\n```\n| не | е ред |\n"
            << QStringList{"Сметка: Ред 3: непознат ред „| 1 |“ (СМЕТКА, РАЗДЕЛ, РЕД или КРАЙ)"}
            << "";
    }

    void readerMessages()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QStringList found;
        const kol::WoodBook b = kol::parseWood(kSheets + text, &found);
        const int offset = int(kSheets.count(QLatin1Char('\n')));
        QStringList expected;
        QFETCH(QStringList, messages);
        for (QString m : std::as_const(messages)) {
            // The texts count their own lines; the sheet table stands before them.
            static const QRegularExpression line(QStringLiteral("^Ред (\\d+):"));
            // The pattern is tied to the start of the message, so the estimate's messages, which
            // begin with another word and count their own lines, are left as they are.
            const QRegularExpressionMatch at = line.match(m);
            if (at.hasMatch())
                m.replace(at.capturedStart(1), at.capturedLength(1),
                          QString::number(at.captured(1).toInt() + offset));
            expected << m;
        }
        // Joined into one text, so that a failure prints the full messages and not just the first
        // index that differs.
        QCOMPARE(found.join("\n"), expected.join("\n"));
        QVERIFY2(kol::renderWood(b).contains(written), qPrintable(kol::renderWood(b)));
    }

    // The fields a tool sets are read back as they were set.
    void readBackFields()
    {
        kol::WoodBook b = book({member(3, "Мауерлат 14/14", 0.14, 0.14, 0)});
        kol::WoodItem &m = b.items[0];
        // A member has no direction: the writer leaves its cell blank, and the book read back has
        // the default, Across. This is the one field set here that does not survive the round
        // trip.
        m.direction = kol::SeriesDir::Along;
        m.count = 3;
        m.countBasis = kol::CountBasis::SamePlace;
        m.countNote = "детайл D.5 — 3 дъски";
        const QString text = kol::renderWood(b);
        QVERIFY2(text.contains("| Д1 | греда | 14×14 |  |  |  | 3 | на едно място: детайл D.5 — 3 "
                               "дъски |"),
                 qPrintable(text));
        QStringList messages;
        const kol::WoodBook back = kol::parseWood(text, &messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(back.items.at(0).count, 3);
        QCOMPARE(back.items.at(0).countBasis, kol::CountBasis::SamePlace);
        QCOMPARE(back.items.at(0).countNote, m.countNote);
        QCOMPARE(back.items.at(0).direction, kol::SeriesDir::Across);
        QCOMPARE(back.items.at(0).points, m.points);
    }

    // Texts that the reader takes without a message but kol::check may object to, with the errors
    // and warnings expected in their exact order.
    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        // The places are the step and the openings.
        const QString series = "Ребра 6/16 | | Д1 | през стъпка | 6/16 | | %1 | | | | | " + kField + " | %2 |";
        const QString rafters = "№ 1 (Ребра 6/16, покрив)";
        QTest::newRow("step in centimetres")
            << section("roof", {row(1, series.arg("45", ""))})
            << QStringList{rafters + ": стъпка 45 m — стъпката е в метри (60 cm = 0,6)."}
            << QStringList();
        // A 0,04 m step gives 8,94 / 0,04 = 223,5, so 225 members, well below 5000; only the width
        // is objected to.
        QTest::newRow("step below the width")
            << section("roof", {row(1, series.arg("0,04", ""))})
            << QStringList{rafters + ": стъпката 0,04 m е по-малка от ширината на елемента 0,06 m."}
            << QStringList();
        // Below some size the step gets this text in place of the one about the width, never both.
        // The count is 8,94 / 0,000001 + 1 = 8940001.
        QTest::newRow("step far too small")
            << section("roof", {row(1, series.arg("0,000001", ""))})
            << QStringList{rafters + ": стъпката 0,000001 m е твърде малка — стъпката е в метри, ос до ос (60 cm = 0,6).",
                           rafters + ": 8940001 елемента — над 5000 (грешна стъпка или калибрация)."}
            << QStringList();
        QTest::newRow("too many members")
            << section("roof", {row(1, series.arg("0,001", ""))})
            << QStringList{rafters + ": стъпката 0,001 m е по-малка от ширината на елемента 0,06 m.",
                           rafters + ": 8941 елемента — над 5000 (грешна стъпка или калибрация)."}
            << QStringList();
        QTest::newRow("field covered by an opening")
            << section("roof", {row(1, series.arg("0,5", kField))})
            << QStringList{rafters + ": полето не дава нито един елемент."} << QStringList();
        // The places are section, L, count and basis. The line is 300 pt, so 3 m as drawn.
        const QString beam = "Мауерлат 14/14 | | Д1 | греда | %1 | %2 | | | %3 | %4 | | 0 0; 300 0 | |";
        const QString plate = "№ 2 (Мауерлат 14/14, покрив)";
        QTest::newRow("count without a note")
            << section("roof", {row(2, beam.arg("14/14", "", "4", "не са начертани"))})
            << QStringList{plate + ": „Бр.“ 4 „не са начертани“ без бележка откъде е броят "
                                   "(надпис, детайл, план)."}
            << QStringList();
        QTest::newRow("count without a basis")
            << section("roof", {row(2, beam.arg("14/14", "", "2", ""))})
            << QStringList{plate + ": „Бр.“ 2 без основание — „на едно място“ (сдвоени/строени: "
                                   "2x5/15, колона от дъски по детайл) или „не са начертани“ "
                                   "(видени веднъж: ферми в разреза, надпис „10 бр.“); видимите "
                                   "поотделно елементи се чертаят поотделно."}
            << QStringList();
        // With a basis and a note a large count is no error, only something to look at.
        QTest::newRow("many alike")
            << section("roof", {row(2, beam.arg("14/14", "", "750", "не са начертани: по плана"))})
            << QStringList() << QStringList{plate + ": 750 еднакви елемента — проверете."};
        // 80/140 is read as centimetres, a member of 0,8 × 1,4 m; large enough for a warning, but
        // it does not block the book.
        QTest::newRow("section in millimetres")
            << section("roof", {row(2, beam.arg("80/140", "", "", ""))}) << QStringList()
            << QStringList{plate + ": сечение 80×140 cm — проверете (в метри ли е?)."};
        // 35000 cm is 350 m. The error stands alone: the 3 m drawn line brings no second finding
        // about the difference.
        QTest::newRow("L in metres")
            << section("roof", {row(2, beam.arg("14/14", "35000", "", ""))})
            << QStringList{plate + ": L=350 m — L е в cm от надписа (L=470 → 470)."} << QStringList();
        QTest::newRow("L against the drawing")
            << section("roof", {row(2, beam.arg("14/14", "250", "", ""))}) << QStringList()
            << QStringList{plate + ": начертано 3 m, а по надписа L=250 — количеството е по "
                                   "надписа; проверете дали линията е на правилния елемент."};
        // The places are number, level, thickness and outline. The row() helper is not used, as it
        // fixes the level.
        const QString board = "| %1 | %2 | Обшивка OSB | | Д1 | обшивка | %3 | | | | | | | %4 | |";
        QTest::newRow("thick boarding")
            << section("roofing", {board.arg("3", "покрив", "25", "0 0; 100 0; 100 100")})
            << QStringList() << QStringList{"№ 3 (Обшивка OSB, покрив): дебелина 25 cm — проверете."};
        // The second outline is the first moved by 50 pt, so they share 0,5 × 1 m. Same kind on
        // the same sheet is enough; different levels do not excuse the overlap.
        QTest::newRow("boardings overlap on two levels")
            << section("roofing", {board.arg("5", "покрив", "2,2", "0 0; 100 0; 100 100; 0 100"),
                                   board.arg("6", "таван", "2,2", "50 0; 150 0; 150 100; 50 100")})
            << QStringList{"№ 5 и № 6 („Обшивка OSB“, лист Д1) се застъпват — количеството би се "
                           "броило два пъти."}
            << QStringList();
        // Two items that break as many rules as they can, to fix the order: the rules common to
        // both methods first, then those of the method. Missing names are replaced by „без вид“
        // and „без ниво“ in the label, and an element name stands between the two.
        QTest::newRow("rules of every item")
            << section("floors", {"| 0 |  |  | ос 1 | Д9 | обшивка | 2/2 | 300 | 0,6 | | 2 | | 95° | 0 0; 1 1 | 0 0; 1 0; 1 1 |",
                                  "| 0 | таван | Греди | | Д1 | греда | | | | | | | | 0 0; 0 0 | 0 0; 1 0; 1 1 |"})
            << QStringList{"№ 0 (без вид, ос 1, без ниво): номерът трябва да е уникален и над 0.",
                           "№ 0 (без вид, ос 1, без ниво): без вид.",
                           "№ 0 (без вид, ос 1, без ниво): без ниво.",
                           "№ 0 (без вид, ос 1, без ниво): няма лист „Д9“.",
                           "№ 0 (без вид, ос 1, без ниво): наклонът „95°“ не се чете („30°“, „5%“, "
                           "„5:100“; до 89°).",
                           "№ 0 (без вид, ос 1, без ниво): стъпка има само „през стъпка“.",
                           "№ 0 (без вид, ос 1, без ниво): надписана дължина има само гредата.",
                           "№ 0 (без вид, ос 1, без ниво): брой еднакви има само гредата (при "
                           "„обшивка“ се очертава всяко поле).",
                           "№ 0 (без вид, ос 1, без ниво): контурът не е затворен прост "
                           "многоъгълник (поне 3 точки, без пресичане).",
                           "№ 0 (без вид, ос 1, без ниво): обшивката има само дебелина (едно число "
                           "в cm), без ширина.",
                           "№ 0 (без вид, ос 1, без ниво): отвор 1 излиза извън контура.",
                           "№ 0 (Греди, таван): номерът трябва да е уникален и над 0.",
                           "№ 0 (Греди, таван): гредата няма отвори.",
                           "№ 0 (Греди, таван): гредата е линия от поне 2 различни точки.",
                           "№ 0 (Греди, таван): гредата иска сечение b × h (cm от чертежа, напр. "
                           "8/14)."}
            << QStringList();
    }

    void check()
    {
        QFETCH(QString, text);
        QStringList messages;
        const kol::WoodBook b = kol::parseWood(kSheets + kScope + text, &messages);
        // Any reader message ends the test here, so the findings below come from the check alone.
        QCOMPARE(messages, QStringList());
        const kol::Issues issues = kol::check(b);
        QTEST(issues.errors, "errors");
        QTEST(issues.warnings, "warnings");
    }

    // A group written as a name is unknown to the check, since the writer
    // would drop the item; the scope warning comes last, only with items.
    void checkGroupKeysAndScope()
    {
        kol::WoodItem named = member(1, "Мауерлат 14/14", 0.14, 0.14, 0);
        named.group = "Покривна конструкция";
        // 60 cm of width brings the cross-section warning, which must come before the one about
        // the scope, as book() sets none.
        kol::WoodItem wide = member(2, "Мауерлат 14/14", 0.6, 0.14, 0);
        const kol::Issues issues = kol::check(book({named, wide}));
        QCOMPARE(issues.errors,
                 QStringList{"№ 1 (Мауерлат 14/14, покрив): непознат раздел „Покривна конструкция“."});
        QCOMPARE(issues.warnings.size(), 2);
        QVERIFY(issues.warnings.at(0).startsWith("№ 2 (Мауерлат 14/14, покрив): сечение 60×14 cm"));
        QVERIFY(issues.warnings.at(1).startsWith("Обхватът не е описан (set_timber_scope): "));
        kol::WoodBook empty;
        empty.sheets << sheet("Д1");
        empty.sheets[0].mpp = 0;
        const kol::Issues none = kol::check(empty);
        QVERIFY(none.errors.isEmpty() && none.warnings.isEmpty());
    }
};

ZMO_TEST(TestWoodText)

} // namespace woodtext

#include "tst_woodtext.moc"
