// Reading the drawing text form: the shared readers, the header lines, the
// section headings with their options, materials and layers, and the
// finishing steps. Element lines are in tst_elementline.cpp.
#include "domains/det/textform.h"
#include "support/testmain.h"

#include <QTest>

using namespace det;

namespace {

// One field of the parsed drawing as text, named as the tables name it.
QString field(const Document &d, const QString &name)
{
    // The field name picks one projection of the document into a single string, so a table row can
    // compare several members with one QCOMPARE. A name that matches none of the branches falls
    // through to "?", which no row expects, so a misspelt name in a table fails the test.
    if (name == QLatin1String("sheet"))
        return QStringLiteral("%1 %2x%3").arg(d.sheetFormat, num(d.sheetWidth), num(d.sheetHeight));
    // The flags add words only when they are set, so the untouched legend reads "shown 296 9 115
    // ЛЕГЕНДА": x, y, width, two empty flags, then the title.
    if (name == QLatin1String("legend"))
        return QStringLiteral("%1 %2 %3 %4%5%6 %7")
            .arg(d.legendVisible ? QStringLiteral("shown") : QStringLiteral("hidden"), num(d.legendX),
                 num(d.legendY), num(d.legendWidth), d.legendPlaced ? QStringLiteral(" placed") : QString(),
                 d.legendUsedOnly ? QStringLiteral(" used-only") : QString(), d.legendTitle);
    if (name == QLatin1String("kind"))
        return d.kind;
    if (name == QLatin1String("units"))
        return d.units;
    if (name == QLatin1String("frame"))
        return QStringLiteral("%1 %2").arg(int(d.frame)).arg(int(d.titleBlock));
    // An unset underlay reads " 1": an empty file name, the space, then the default page 1.
    if (name == QLatin1String("underlay"))
        return QStringLiteral("%1 %2").arg(d.underlayFile).arg(d.underlayPage);
    // Empty members keep their place between the bars, so a value stored in the wrong member shows
    // up as a shifted text.
    if (name == QLatin1String("titleblock"))
        return QStringList{d.object, d.drawing, d.subtitle, d.part, d.author, d.date, d.number}.join('|');
    if (name == QLatin1String("title"))
        return d.title;
    // Id, scale and place are written for every view; the other parts appear only when they differ
    // from their empty state. A rejected option therefore shows as a missing part in the expected
    // text.
    if (name == QLatin1String("views")) {
        QStringList out;
        for (const View &v : d.views) {
            QString s = QStringLiteral("%1 %2 @%3,%4").arg(v.id, num(v.scale), num(v.place.x()), num(v.place.y()));
            if (!v.title.isEmpty())
                s += QStringLiteral(" „%1“").arg(v.title);
            if (!v.showTitle)
                s += QStringLiteral(" untitled");
            // A title position of exactly 0,0 equals the default point and prints nothing, just
            // like a position that was not given.
            if (v.titlePos != QPointF())
                s += QStringLiteral(" title@%1,%2").arg(num(v.titlePos.x()), num(v.titlePos.y()));
            // QRectF counts a rectangle without positive width and height as empty, so a frame
            // with zero height would not be printed.
            if (!v.frameRect.isEmpty())
                s += QStringLiteral(" frame %1,%2,%3,%4")
                         .arg(num(v.frameRect.x()), num(v.frameRect.y()), num(v.frameRect.width()),
                              num(v.frameRect.height()));
            // Clip and letter are shown only together with a source. A fragment without one prints
            // like an ordinary view, and its clip has to be checked through the messages instead.
            if (!v.source.isEmpty())
                s += QStringLiteral(" from %1 clip %2 letter %3").arg(v.source, pointsText(v.clip), v.label);
            out << s;
        }
        return out.join(QStringLiteral(" | "));
    }
    if (name == QLatin1String("blocks")) {
        QStringList out;
        // Only the number of shapes is written, so rows about blocks check that elements were
        // collected, not what they contain.
        for (const Block &b : d.blocks)
            out << QStringLiteral("%1:%2:%3").arg(b.id, b.name).arg(b.shapes.size());
        return out.join(' ');
    }
    if (name == QLatin1String("materials")) {
        QStringList out;
        // Empty members leave their separators behind. In "[] []  None  1 #111111 0.25 0 " the
        // first double space is an empty fill, the second an empty pattern colour, and the space
        // at the end an empty category. Expected texts have to keep these spaces.
        for (const Material &m : d.materials)
            out << QStringLiteral("%1 №%2 [%3] [%4] %5 %6 %7 %8 %9")
                       .arg(m.id, QString::number(m.number), m.name, m.description, m.fill, m.pattern,
                            m.patternColor, num(m.patternScale), m.stroke)
                + QStringLiteral(" %1 %2 %3").arg(num(m.weight), num(m.thickness), m.category);
        return out.join(QStringLiteral(" | "));
    }
    if (name == QLatin1String("layers")) {
        QStringList out;
        // A layer that is visible, unlocked and printable is just "id:name"; words are added for
        // departures from that.
        for (const Layer &l : d.layers)
            out << QStringLiteral("%1:%2%3%4%5")
                       .arg(l.id, l.name, l.visible ? QString() : QStringLiteral(" hidden"),
                            l.locked ? QStringLiteral(" locked") : QString(),
                            l.printable ? QString() : QStringLiteral(" noprint"));
        return out.join(' ');
    }
    if (name == QLatin1String("shapes")) {
        QStringList out;
        // Only shapes held by views are walked. Elements inside a block do not appear here, which
        // several rows below rely on. The last number is the line of the text the shape was read
        // from.
        for (const View &v : d.views) {
            for (const Shape &s : v.shapes)
                out << QStringLiteral("%1/%2:%3:%4:%5").arg(v.id, shapeKinds().at(s.kind), s.layer, s.stroke).arg(s.line);
        }
        return out.join(' ');
    }
    return QStringLiteral("?");
}

} // namespace

// Qt Test calls the private slots in turn. A slot with a matching _data slot runs once per row of
// that table, and QFETCH reads the current row by column name and exact type, so a renamed or
// retyped column must change in both places.
class TestDetParse : public QObject
{
    Q_OBJECT

private slots:
    void splitOptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Empty input still gives one piece, so the part before the first semicolon exists
        // whatever the text is.
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("trimmed") << " a ; b=1 " << QStringList{"a", "b=1"};
        // A closing semicolon yields an empty last piece rather than being dropped. The material
        // and layer rows below show that such empty options are passed over without a message.
        QTest::newRow("trailing") << "a ;" << QStringList{"a", ""};
        // The escaped semicolon does not split, and its backslash is removed in the same step, so
        // the piece is already "текст=а;б".
        QTest::newRow("escaped") << R"(текст=а\;б ; x)" << QStringList{"текст=а;б", "x"};
        // Only the escape for the semicolon is resolved here. The sequence \n has to survive the
        // split so that unescapeText can turn it into a line break later.
        QTest::newRow("other backslash stays") << R"(a\n\b)" << QStringList{R"(a\n\b)"};
    }
    void splitOptions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(det::splitOptions(text), pieces);
    }

    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "0.35" << true << 0.35;
        // Point and comma are both decimal marks, and blanks around the number are ignored.
        QTest::newRow("comma") << " 0,35 " << true << 0.35;
        QTest::newRow("negative") << "-12" << true << -12.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("trailing text") << "10mm" << false << 0.0;
        // Infinity has to be refused whether it is spelt out or reached by overflow: 1e999 is far
        // above the largest double, about 1.8e308.
        QTest::newRow("infinite") << "inf" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double v = 0;
        QCOMPARE(det::parseNumber(text, &v), ok);
        // After a refusal the content of v is not checked, so these rows promise nothing about
        // what a failed read leaves there.
        if (ok)
            QCOMPARE(v, value);
    }

    void parsePoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("empty") << "" << true << QList<QPointF>();
        // Blanks separate points and the comma separates x from y, so a run of two spaces counts
        // as one gap and decimals need a point, unlike in parseNumber.
        QTest::newRow("two") << "0,130  250.5,-1100" << true << QList<QPointF>{{0, 130}, {250.5, -1100}};
        QTest::newRow("comma separates x from y") << "0,5 10,5" << true << QList<QPointF>{{0, 5}, {10, 5}};
        // Read with a decimal comma this could be 0.5 and 5 or 0 and 5.5, so three numbers are
        // refused instead of guessed.
        QTest::newRow("three numbers") << "0,5,5" << false << QList<QPointF>();
        QTest::newRow("one number") << "0" << false << QList<QPointF>();
        // The split at the blank comes first and leaves "0," and "5", neither of which is a pair.
        QTest::newRow("empty coordinate") << "0, 5" << false << QList<QPointF>();
        QTest::newRow("text") << "a,b" << false << QList<QPointF>();
    }
    void parsePoints()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QList<QPointF>, points);
        // The list starts with a point that no row expects. A successful read must replace the old
        // content rather than append to it, and the "empty" row must clear it.
        QList<QPointF> read{{9, 9}};
        QCOMPARE(det::parsePoints(text, &read), ok);
        if (ok)
            QCOMPARE(read, points);
    }

    void ids()
    {
        QVERIFY(isDrawingId("a"));
        QVERIFY(isDrawingId("Wall_2.b-1"));
        // Forty characters is the longest id accepted; the next line checks the first length that
        // is refused.
        QVERIFY(isDrawingId(QString(40, 'x')));
        QVERIFY(!isDrawingId(QString(41, 'x')));
        // A hyphen is allowed inside an id, as in "Wall_2.b-1", but not as its first character.
        QVERIFY(!isDrawingId("-a"));
        QVERIFY(!isDrawingId("стена"));
        QVERIFY(isColor("#1f3A5F"));
        QVERIFY(!isColor("#1F3A5"));
        QVERIFY(!isColor("red"));
        // The raw string holds a backslash and the letter n, which become one real line break. The
        // next check goes the other way and also escapes the semicolon, the character that
        // splitOptions would otherwise split at.
        QCOMPARE(unescapeText(R"(a\nb)"), QStringLiteral("a\nb"));
        QCOMPARE(escapeText("a\nb;c"), QStringLiteral(R"(a\nb\;c)"));
    }

    void empty()
    {
        QStringList messages;
        const Document d = parseDocument(QString(), &messages);
        QVERIFY(messages.isEmpty());
        // Reading nothing must give the same value as a default Document, including the standard
        // layers and the one view "paper" that is present before any heading.
        QCOMPARE(d, Document());
        QCOMPARE(d.layers, standardLayers());
        QCOMPARE(d.views.size(), 1);
        QCOMPARE(d.views.first().id, QStringLiteral("paper"));
        // The legend's default x follows from the sheet: 420 wide, less the legend width 115 and a
        // margin of 9, gives 296.
        QCOMPARE(field(d, "legend"), QStringLiteral("shown 296 9 115 ЛЕГЕНДА"));
    }

    // Header lines and headings: the field they set and the messages, in order.
    void header_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("messages");
        const QString sheetMsg = QStringLiteral(
            "Ред 1: „Лист“ е A4, A3, A2 или A1 (с „легнал“ или „изправен“) или размер в mm „420x297“.");
        QTest::newRow("custom sheet") << "Лист: 594x420" << "sheet" << "Custom 594x420" << QStringList();
        QTest::newRow("custom sheet, Cyrillic х and spaces") << "Лист: 594 х 420" << "sheet" << "Custom 594x420"
                                                             << QStringList();
        // The size is stored even though it is reported, so the field shows 30x297. The next row
        // differs: a size followed by an orientation is refused whole and the A3 default stays.
        QTest::newRow("custom sheet too narrow") << "Лист: 30x297" << "sheet" << "Custom 30x297"
                                                 << QStringList{sheetMsg};
        QTest::newRow("custom sheet takes no orientation") << "Лист: 420x297 легнал" << "sheet" << "A3 420x297"
                                                           << QStringList{sheetMsg};
        // The Cyrillic letter А is taken for the Latin one and stored as Latin. Portrait swaps the
        // sides of A3 from 420x297 to 297x420.
        QTest::newRow("Cyrillic А, portrait") << "Лист: А3 изправен" << "sheet" << "A3 297x420" << QStringList();
        QTest::newRow("lower case, landscape") << "лист: a4 ЛЕГНАЛ" << "sheet" << "A4 297x210" << QStringList();
        // An unplaced legend keeps its distance from the right edge: 1000 - 115 - 9 = 876.
        QTest::newRow("legend moves with a custom sheet") << "Лист: 1000x500" << "legend"
                                                          << "shown 876 9 115 ЛЕГЕНДА" << QStringList();
        QTest::newRow("A5") << "Лист: A5" << "sheet" << "A3 420x297" << QStringList{sheetMsg};
        // A width of 25 is below the minimum of 30, and the whole position is refused: x and y
        // keep their defaults too. The next row uses exactly 30 and passes.
        QTest::newRow("legend too narrow")
            << "Легенда: 10 20 25" << "legend" << "shown 296 9 115 ЛЕГЕНДА"
            << QStringList{"Ред 1: „Легенда“ е „x y ширина“ в mm върху листа (ширина от 30 нагоре) или „няма“."};
        QTest::newRow("legend placed, decimal comma") << "Легенда: 10 20,5 30" << "legend"
                                                      << "shown 10 20.5 30 placed ЛЕГЕНДА" << QStringList();
        // Hiding the legend leaves its position and width alone, and the option after the
        // semicolon still applies.
        QTest::newRow("legend hidden, used only") << "Легенда: НЯМА ; само използваните" << "legend"
                                                  << "hidden 296 9 115 used-only ЛЕГЕНДА" << QStringList();
        // An empty part before the first semicolon is allowed and leaves the position unset. The
        // unknown option is reported without undoing the title read before it.
        QTest::newRow("legend title and an unknown option")
            << "Легенда: ; заглавие= Означения ; всички" << "legend" << "shown 296 9 115 Означения"
            << QStringList{"Ред 1: „Легенда“: непозната опция „всички“ (само използваните, заглавие=…)."};
        QTest::newRow("underlay") << "Подложка: проект.pdf, стр. 3" << "underlay" << "проект.pdf 3" << QStringList();
        // Pages count from 1. On a bad page the file name is not taken either, so the field stays
        // at its default " 1".
        QTest::newRow("underlay page 0")
            << "Подложка: проект.pdf, стр. 0" << "underlay" << " 1"
            << QStringList{"Ред 1: „Подложка“ е „файл.pdf, стр. N“ — листът от проекта, върху който се нанасят промените."};
        // 2147483648 is 2^31, one more than a 32-bit int can hold; it has to be refused like page
        // 0 rather than wrap round.
        QTest::newRow("underlay page beyond int")
            << "Подложка: a.pdf, стр. 2147483648" << "underlay" << " 1"
            << QStringList{"Ред 1: „Подложка“ е „файл.pdf, стр. N“ — листът от проекта, върху който се нанасят промените."};
        // Header names and the kind are matched without regard to case, and the kind is stored in
        // lower case.
        QTest::newRow("kind") << "ВИД: Скица" << "kind" << "скица" << QStringList();
        QTest::newRow("bad kind") << "Вид: план" << "kind" << "детайл"
                                  << QStringList{"Ред 1: „Вид“ е детайл, скица или екзекутив."};
        QTest::newRow("units") << "Единици: CM" << "units" << "Centimeters" << QStringList();
        QTest::newRow("bad units") << "Единици: dm" << "units" << "Millimeters"
                                   << QStringList{"Ред 1: „Единици“ е mm, cm или m."};
        QTest::newRow("frame and title block") << "Рамка: НЕ\nАнтетка: не" << "frame" << "0 0" << QStringList();
        // The message quotes the name as it was typed, "рамкА", and both flags keep their default
        // of 1.
        QTest::newRow("frame neither yes nor no") << "рамкА: може" << "frame" << "1 1"
                                                  << QStringList{"Ред 1: „рамкА“ е да или не."};
        // The line is split at its first colon only, so the number keeps its own colon and reads
        // "7: б".
        QTest::newRow("title block fields")
            << "Обект: О\nЧертеж: Ч\nПодзаглавие: П\nЧаст: Ч2\nАвтор: А\nДата: 1.1.2026\nНомер: 7: б"
            << "titleblock" << "О|Ч|П|Ч2|А|1.1.2026|7: б" << QStringList();
        // A later title replaces an earlier one. The colon inside it does not turn the line into a
        // header line, since the "# " is recognised first.
        QTest::newRow("title, comments and empty lines")
            << "// бележка\n\n#  Детайл: цокъл \n# Детайл: нов" << "title" << "Детайл: нов" << QStringList();
        QTest::newRow("an element line as the first line")
            << "линия: 0,0 10,0" << "shapes" << ""
            << QStringList{"Ред 1: Непознат ред „линия“. Заглавните редове са Вид, Лист, Единици, Чертеж, "
                           "Подзаглавие, Обект, Част, Автор, Дата, Номер, Рамка, Антетка, Легенда."};
        QTest::newRow("no colon") << "\n  #Детайл" << "title" << ""
                                  << QStringList{"Ред 2: Очаква се „Име: стойност“ или раздел „## …“."};
        QTest::newRow("colon first") << ": x" << "title" << ""
                                     << QStringList{"Ред 1: Очаква се „Име: стойност“ или раздел „## …“."};
        QTest::newRow("header lines after an unknown section")
            << "## Таблица с данни\nВид: скица\nлиния: 0,0 1,1" << "kind" << "скица"
            << QStringList{"Ред 1: Непознат раздел „Таблица с данни“. Разделите са Материали, Слоеве, Блок, Лист, "
                           "Изглед, Фрагмент (и Промени при екзекутив).",
                           "Ред 3: Непознат ред „линия“. Заглавните редове са Вид, Лист, Единици, Чертеж, "
                           "Подзаглавие, Обект, Част, Автор, Дата, Номер, Рамка, Антетка, Легенда."};
        // 45 letters go in and 40 come back in the message, so a long heading cannot flood the
        // message list.
        QTest::newRow("unknown section cut to 40 characters")
            << QStringLiteral("## ") + QString(45, QChar(0x0430)) << "title" << ""
            << QStringList{QStringLiteral("Ред 1: Непознат раздел „%1“. Разделите са Материали, Слоеве, Блок, Лист, "
                                          "Изглед, Фрагмент (и Промени при екзекутив).")
                               .arg(QString(40, QChar(0x0430)))};
        // The carriage return must not stay on the value, or "m" would not match a unit.
        QTest::newRow("CRLF line ends") << "Вид: скица\r\nЕдиници: m\r\n" << "units" << "Meters" << QStringList();
    }
    void header()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, messages);
        QStringList got;
        const Document d = parseDocument(text, &got);
        // The whole list is compared, so wording, line numbers, order and count of the messages
        // are all fixed by the table.
        QCOMPARE(got, messages);
        // The fetched variable named field hides the function of the same name; the leading ::
        // reaches the function.
        QCOMPARE(::field(d, field), value);
        // The same parse without a message list.
        QCOMPARE(parseDocument(text, nullptr), d);
    }

    void sections_data()
    {
        // These columns repeat those of header_data in name and type, because sections() runs the
        // body of header() on them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("messages");
        const QString opts = QStringLiteral(
            "не се разбира. Опциите са мащаб=N, място=x,y, заглавие=x,y, без заглавие, рамка=x,y,ш,в");
        const QString noScale = QStringLiteral("Ред 1: Изглед „A“ няма мащаб (мащаб=10 е М 1:10).");
        const QString scaleMsg = QStringLiteral("Ред 1: „мащаб“ е знаменателят: мащаб=10 е М 1:10.");

        // The scale may be written as a ratio; "М 1:20" is stored as its denominator 20. The paper
        // view comes first in each expected text, with scale 1 and no title shown.
        QTest::newRow("view") << "## Изглед A: Разрез ; мащаб=М 1:20 ; място=100,150" << "views"
                              << "paper 1 @0,0 „Лист“ untitled | A 20 @100,150 „Разрез“" << QStringList();
        QTest::newRow("view, plain scale, title, frame")
            << "## ИЗГЛЕД A: Разрез ; мащаб=10 ; място=1.5,2 ; заглавие=-90,-124 ; без заглавие ; рамка=0,0,10,5"
            << "views" << "paper 1 @0,0 „Лист“ untitled | A 10 @1.5,2 „Разрез“ untitled title@-90,-124 frame 0,0,10,5"
            << QStringList();
        // A refused scale leaves the view without one, so two messages follow: the bad value when
        // the option is read, then the missing scale. The scale itself stays at 1.
        QTest::newRow("scale 6000")
            << "## Изглед A: Разрез ; мащаб=6000 ; място=1,2" << "views"
            << "paper 1 @0,0 „Лист“ untitled | A 1 @1,2 „Разрез“" << QStringList{scaleMsg, noScale};
        QTest::newRow("scale 0") << "## Изглед A: Разрез ; мащаб=0 ; място=1,2" << "views"
                                 << "paper 1 @0,0 „Лист“ untitled | A 1 @1,2 „Разрез“"
                                 << QStringList{scaleMsg, noScale};
        QTest::newRow("no scale, no place")
            << "## Изглед A" << "views" << "paper 1 @0,0 „Лист“ untitled | A 1 @0,0"
            << QStringList{noScale, "Ред 1: Изглед „A“ няма място върху листа (място=x,y в mm — там отива "
                                    "началото 0,0 на изгледа)."};
        QTest::newRow("fragment option in a view")
            << "## Изглед r: Р ; мащаб=10 ; място=1,2 ; от=q" << "views"
            << "paper 1 @0,0 „Лист“ untitled | r 10 @1,2 „Р“"
            << QStringList{QStringLiteral("Ред 1: Изглед „r“: „от=q“ %1.").arg(opts)};
        // Two points are not a place, so the option is reported as not understood and the view is
        // then also reported as having no place.
        QTest::newRow("place with two points")
            << "## Изглед r: Р ; мащаб=10 ; място=1,2 3,4" << "views" << "paper 1 @0,0 „Лист“ untitled | r 10 @0,0 „Р“"
            << QStringList{QStringLiteral("Ред 1: Изглед „r“: „място=1,2 3,4“ %1.").arg(opts),
                           "Ред 1: Изглед „r“ няма място върху листа (място=x,y в mm — там отива началото 0,0 на изгледа)."};
        // A height of 0 is refused with a message of its own, and no frame is stored.
        QTest::newRow("bad frame")
            << "## Изглед r: Р ; мащаб=10 ; място=1,2 ; рамка=0,0,10,0" << "views"
            << "paper 1 @0,0 „Лист“ untitled | r 10 @1,2 „Р“"
            << QStringList{"Ред 1: „рамка“ е x,y,ширина,височина в mm върху листа спрямо началото на изгледа."};
        QTest::newRow("fragment")
            << "## Фрагмент f: ФРАГМЕНТ „А“ ; мащаб=2 ; място=40,174 ; от=r ; изрез=40,-215 380,-112 ; буква=А"
            << "views" << "paper 1 @0,0 „Лист“ untitled | f 2 @40,174 „ФРАГМЕНТ „А““ from r clip 40,-215 380,-112 letter А"
            << QStringList();
        // A fragment accepts three more options than a view, so its message lists them after the
        // common ones. A single point is no clip, and the missing source is not reported.
        QTest::newRow("fragment with one clip point")
            << "## Фрагмент f: Ф ; мащаб=2 ; място=4,4 ; изрез=1,1 ; цвят=червен" << "views"
            << "paper 1 @0,0 „Лист“ untitled | f 2 @4,4 „Ф“"
            << QStringList{QStringLiteral("Ред 1: Фрагмент „f“: „изрез=1,1“ %1, от=изглед, изрез=x1,y1 x2,y2, буква=А.").arg(opts),
                           QStringLiteral("Ред 1: Фрагмент „f“: „цвят=червен“ %1, от=изглед, изрез=x1,y1 x2,y2, буква=А.").arg(opts)};
        // The view is kept in spite of the reserved id, so two views named "paper" stand side by
        // side. The rows below likewise keep views with bad or repeated ids and only report them.
        QTest::newRow("view id paper")
            << "## Изглед paper: x ; мащаб=1 ; място=0,0" << "views"
            << "paper 1 @0,0 „Лист“ untitled | paper 1 @0,0 „x“"
            << QStringList{"Ред 1: „paper“ е самият лист — изберете друг идентификатор."};
        // The id is the Cyrillic letter, which looks like a Latin a. The second heading gets two
        // messages, first for the alphabet and then for the repetition.
        QTest::newRow("Cyrillic view id, repeated")
            << "## Изглед а: x ; мащаб=1 ; място=0,0\n## Изглед а: y ; мащаб=1 ; място=0,0" << "views"
            << "paper 1 @0,0 „Лист“ untitled | а 1 @0,0 „x“ | а 1 @0,0 „y“"
            << QStringList{"Ред 1: Изгледът е „## Изглед ид: Заглавие ; мащаб=10 ; място=x,y“ — идентификаторът е на латиница.",
                           "Ред 2: Изгледът е „## Изглед ид: Заглавие ; мащаб=10 ; място=x,y“ — идентификаторът е на латиница.",
                           "Ред 2: Изгледът „а“ се повтаря."};
        QTest::newRow("changes view, repeated")
            << "Вид: екзекутив\n## Промени\nлиния: 0,0 1,1\n## Промени" << "views"
            << "paper 1 @0,0 „Лист“ untitled | promeni 2.835 @0,0 „Промени“ untitled | promeni 2.835 @0,0 „Промени“ untitled"
            << QStringList{"Ред 4: „## Промени“ се повтаря."};
        QTest::newRow("views follow the sheet in order")
            << "## Изглед b: Б ; мащаб=5 ; място=1,1\n## Лист\nтекст: 1,1 ; текст=x\n## Изглед a: А ; мащаб=5 ; място=2,2"
            << "shapes" << "paper/Text:text:#111111:3" << QStringList();
        // Without a colon the id serves as the name too.
        QTest::newRow("block without colon") << "## Блок anchor" << "blocks" << "anchor:anchor:0" << QStringList();
        // The line under the first heading is counted in that block even though its id is refused,
        // giving "a b:Две думи:1".
        QTest::newRow("blocks, bad and repeated")
            << "## Блок a b: Две думи\nлиния: 0,0 1,0\n## Блок a b\n## Блок ok: Добър" << "blocks"
            << "a b:Две думи:1 a b:a b:0 ok:Добър:0"
            << QStringList{"Ред 1: Блокът е „## Блок ид: Име“ — идентификаторът е на латиница.",
                           "Ред 3: Блокът е „## Блок ид: Име“ — идентификаторът е на латиница.",
                           "Ред 3: Блокът „a b“ се повтаря."};
        // Once the drawing declares its own layers, the dimension goes to the declared layer "a".
        // The line in the block is absent from the value because the shapes field walks views
        // only.
        QTest::newRow("declared layers only")
            << "## Слоеве\n- a: Ос\n## Изглед A: А ; мащаб=1 ; място=0,0\nразмер: 0,0 1,0 0,1\n## Блок k\nлиния: 0,0 1,1"
            << "shapes" << "A/Dimension:a:#111111:4" << QStringList();
        // Option words ignore case and the empty option is skipped. Layers with a repeated id, a
        // Cyrillic id or no name are reported but kept; only the line without a hyphen adds no
        // layer.
        QTest::newRow("layers and their options")
            << "## Слоеве\n- a: Ос ; СКРИТ ; заключен ; без печат ; ; прозрачен\n- a: Пак\n- б: Б\n- c:\nслой"
            << "layers" << "a:Ос hidden locked noprint a:Пак б:Б c:"
            << QStringList{"Ред 2: Слой „a“: непозната опция „прозрачен“.", "Ред 3: Слоят „a“ се повтаря.",
                           "Ред 4: Слоят иска идентификатор на латиница и име.",
                           "Ред 5: Слоят иска идентификатор на латиница и име.",
                           "Ред 6: Слоят на чертежа е „- ид: Име [; скрит] [; заключен] [; без печат]“."};
        QTest::newRow("as-built colours")
            << "Вид: екзекутив\n## Лист\nлиния: 0,0 1,1\n## Промени\nлиния: 0,0 1,1 ; цвят=#111111\n"
               "линия: 0,0 2,2 ; цвят=#0000ff\n## Блок b\nлиния: 0,0 1,1"
            << "shapes" << "paper/Line:elements:#C00000:3 promeni/Line:elements:#C00000:5 promeni/Line:elements:#0000FF:6"
            << QStringList();
        // The kind overrides an explicit "Рамка: да": both flags end at 0 and no message is given.
        QTest::newRow("as-built hides frame, title block and legend")
            << "Вид: екзекутив\nРамка: да\nЛегенда: 10 10 50" << "frame" << "0 0" << QStringList();
    }
    void sections()
    {
        // QFETCH looks up the row of the running test function, so calling header() directly
        // checks the current row of sections_data.
        header();
    }

    void materials_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QStringList>("messages");
        const QString optionList = QStringLiteral(
            "Опциите са запълване=#RRGGBB, шарка=Diagonal|BackDiagonal|Cross|Horizontal|Vertical|Dots|Concrete|"
            "Aerated|Brick|Hollow|Stone|Insulation|Wool|Foam|Screed|Sand|Gravel|Earth|Clay|Rock|Water|Asphalt|"
            "Wood|WoodEnd|Plywood|Osb|Metal|Glass|Tile|Membrane|Rubber, цвят на шарката=#RRGGBB, гъстота=число, "
            "цвят=#RRGGBB, линия=mm, дебелина=mm, категория=текст.");
        // An id with a number is enough for a catalogue material. Its name stays empty here and no
        // message is given.
        QTest::newRow("catalogue id with number") << "- xps №4" << "xps №4 [] []  None  1 #111111 0.25 0 "
                                                  << QStringList();
        QTest::newRow("description only") << "- xps №4: — за легендата"
                                          << "xps №4 [] [за легендата]  None  1 #111111 0.25 0 " << QStringList();
        // No blank is needed after the hyphen, the dash splits name from description, and colours
        // are stored in capitals. The semicolon at the end leaves an empty option that draws no
        // message.
        QTest::newRow("name and description")
            << "-moi №7: Мазилка — циментова ; запълване=#eeeeee ; шарка=Screed ; цвят на шарката=#808080 ; "
               "гъстота=0,5 ; цвят=#1f3a5f ; линия=0,35 ; дебелина=20 ; категория=покрития ; "
            << "moi №7 [Мазилка] [циментова] #EEEEEE Screed #808080 0.5 #1F3A5F 0.35 20 покрития" << QStringList();
        // A number beyond the range of int is dropped to 0 without a message, and the name is
        // still read.
        QTest::newRow("number too large") << "- a №99999999999: A" << "a №0 [A] []  None  1 #111111 0.25 0 "
                                          << QStringList();
        // A pattern in the wrong case is refused and stays None, but reading goes on: the line
        // width after it is stored as 0.35.
        QTest::newRow("pattern names are case-sensitive")
            << "- moi: Име ; шарка=concrete ; линия=0,35"
            << "moi №0 [Име] []  None  1 #111111 0.35 0 "
            << QStringList{QStringLiteral("Ред 2: Материал „moi“: „шарка=concrete“ не се разбира. %1").arg(optionList)};
        // Each refused option gets its own message in the order written, and the members keep
        // their defaults: width 0.25, pattern scale 1, thickness 0, no fill.
        QTest::newRow("bad values keep the field")
            << "- m: М ; линия=6 ; гъстота=0 ; дебелина=-1 ; запълване=#12 ; звук"
            << "m №0 [М] []  None  1 #111111 0.25 0 "
            << QStringList{QStringLiteral("Ред 2: Материал „m“: „линия=6“ не се разбира. %1").arg(optionList),
                           QStringLiteral("Ред 2: Материал „m“: „гъстота=0“ не се разбира. %1").arg(optionList),
                           QStringLiteral("Ред 2: Материал „m“: „дебелина=-1“ не се разбира. %1").arg(optionList),
                           QStringLiteral("Ред 2: Материал „m“: „запълване=#12“ не се разбира. %1").arg(optionList),
                           QStringLiteral("Ред 2: Материал „m“: „звук“ не се разбира. %1").arg(optionList)};
        // The id is reported but the material is kept; only a line without the hyphen, as in the
        // next row, adds nothing.
        QTest::newRow("Cyrillic id") << "- бетон: Бетон" << "бетон №0 [Бетон] []  None  1 #111111 0.25 0 "
                                     << QStringList{"Ред 2: Идентификаторът „бетон“ е от латински букви, цифри, „-“, „_“ и „.“."};
        QTest::newRow("not a material line")
            << "xps: XPS" << ""
            << QStringList{"Ред 2: Материалът е „- ид [№N]“ (от базата) или „- ид [№N]: Име [— текст за легендата] "
                           "[; запълване=#RRGGBB ; шарка=… ; дебелина=…]“."};
    }
    void materials()
    {
        QFETCH(QString, line);
        QFETCH(QString, material);
        QFETCH(QStringList, messages);
        QStringList got;
        const Document d = parseDocument(QStringLiteral("## Материали\n") + line, &got);
        QCOMPARE(got, messages);
        QCOMPARE(field(d, "materials"), material);
    }

    // A second materials section adds to the first instead of replacing it, and its heading may be
    // in lower case.
    void repeatedMaterials()
    {
        QStringList got;
        const Document d = parseDocument(QStringLiteral("## Материали\n- a: A\n## Изглед v: V ; мащаб=1 ; място=0,0\n"
                                                        "## материали\n- a: Б\n- b: В"),
                                         &got);
        QCOMPARE(got, QStringList{"Ред 5: Материалът „a“ се повтаря."});
        // The repeated material stays in the list, so there are three entries; looking up "a" must
        // still give the first one, named A.
        QCOMPARE(d.materials.size(), 3);
        QCOMPARE(d.material("a")->name, QStringLiteral("A"));
    }
};

// The moc include below has to follow the class, because the code generated for Q_OBJECT needs its
// full definition and the class lives in this source file, not in a header.
ZMO_TEST(TestDetParse)
#include "tst_parse.moc"
