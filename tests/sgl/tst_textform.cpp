// The montage text form: reading lines into fields and messages, and
// writing a montage back.
#include "domains/sgl/textform.h"
#include "support/roundtrip.h"
#include "support/testmain.h"

#include <QTest>

using namespace sgl;

namespace {

// Written exactly as render() writes it, down to the two spaces in an empty cell and the decimal
// comma, because example() compares the two as whole strings. An edit here must keep to that form.
const char kExample[] = "# Сглобка: Дълбочина на шахта 5\n"
                        "Въпрос: Каква е дълбочината на шахта 5?\n"
                        "Отговор: 2,35 m\n"
                        "Лист: A4 легнал\n"
                        "\n"
                        "## Лист 1: Ситуация\n"
                        "\n"
                        "### Изрезка 1: Ситуация около шахта 5\n"
                        "Чертеж: Ситуация.pdf, стр. 2\n"
                        "Участък: 120 340,5 300 200\n"
                        "| № | Вид | Точки, pt | Надпис | Цвят | Запълване |\n"
                        "|---|---|---|---|---|---|\n"
                        "| 1 | рамка | 150 360; 260 420 | Шахта 5 | червено | да |\n"
                        "| 2 | стрелка | 300 500; 262 418 | вход | синьо |  |\n";

// A montage text with one sheet and one clip, the given lines after the clip's heading.
QString inClip(const QString &lines)
{
    return QStringLiteral("# Сглобка: т\n\n## Лист 1: л\n\n### Изрезка 1: и\n") + lines;
}

} // namespace

class TestSglTextForm : public QObject
{
    Q_OBJECT

private slots:
    void example()
    {
        const QString text = QString::fromUtf8(kExample);
        // The stale entry shows that parse() clears the list instead of adding to it.
        QStringList messages{QStringLiteral("old")};
        const Montage m = parse(text, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(m.title, QStringLiteral("Дълбочина на шахта 5"));
        QCOMPARE(m.answer, QStringLiteral("2,35 m"));
        QCOMPARE(m.sheets.size(), 1);
        QCOMPARE(m.clipCount(), 1);
        const Clip &c = m.sheets.at(0).clips.at(0);
        QCOMPARE(c.file, QStringLiteral("Ситуация.pdf"));
        QCOMPARE(c.page, 2);
        QCOMPARE(c.region, QRectF(120, 340.5, 300, 200));
        QCOMPARE(c.marks.size(), 2);
        // Known kinds and colours are held under English names: рамка becomes frame and червено
        // becomes red.
        QCOMPARE(c.marks.at(0).kind, QStringLiteral("frame"));
        QCOMPARE(c.marks.at(0).color, QStringLiteral("red"));
        QVERIFY(c.marks.at(0).fill);
        QCOMPARE(c.marks.at(1).kind, QStringLiteral("arrow"));
        QCOMPARE(c.marks.at(1).color, QStringLiteral("blue"));
        QVERIFY(!c.marks.at(1).fill);
        QCOMPARE(c.marks.at(1).points, (QList<QPointF>{{300, 500}, {262, 418}}));
        QCOMPARE(render(m), text);
    }

    // Lines before any sheet: the montage's own keys.
    void headLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("landscape");
        // The first letter of the format is a Cyrillic А, which looks like the Latin one but is
        // another character; the format has to come out in Latin.
        QTest::newRow("Cyrillic A3 upright") << QStringLiteral("Лист: А3 изправен") << "A3" << false;
        // With no orientation word the sheet is landscape.
        QTest::newRow("A3 lying") << "Лист: A3" << "A3" << true;
        QTest::newRow("A5 is A4") << "Лист: A5" << "A4" << true;
    }
    void headLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, format);
        QFETCH(bool, landscape);
        QStringList messages;
        const Montage m = parse(line, &messages);
        QVERIFY(messages.isEmpty());
        QCOMPARE(m.format, format);
        QCOMPARE(m.landscape, landscape);
    }

    // Key lines of a clip; the clip heading is on line 5.
    void clipLines_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // The page is split off at the end of the line, so the comma inside the name stays with
        // the name.
        QTest::newRow("file with commas") << QStringLiteral("Чертеж: План, етаж 1, стр. 3") << "План, етаж 1" << 3
                                          << QRectF() << 0 << none;
        QTest::newRow("no page") << QStringLiteral("Чертеж: план.pdf") << "план.pdf" << 1 << QRectF() << 0 << none;
        // Pages count from 1, so 0 is raised to 1; стр is also accepted without its full stop.
        QTest::newRow("page 0") << QStringLiteral("Чертеж: план.pdf, стр 0") << "план.pdf" << 1 << QRectF() << 0
                                << none;
        QTest::newRow("region") << QStringLiteral("Участък: 10 20,5 300 200") << "" << 1
                                << QRectF(10, 20.5, 300, 200) << 0 << none;
        QTest::newRow("region of three, line 9")
            << QStringLiteral("\n\n\nУчастък: 10 20,5 300") << "" << 1 << QRectF() << 0
            << QStringList{QStringLiteral("ред 9: участъкът е „x y ширина височина“ в pt.")};
        // Here there are four parts but the second is no number: x keeps 10, and everything from
        // the bad part on stays 0. A message can thus go with a partly filled region.
        QTest::newRow("region keeps what it read")
            << QStringLiteral("Участък: 10 abc 300 200") << "" << 1 << QRectF(10, 0, 0, 0) << 0
            << QStringList{QStringLiteral("ред 6: участъкът е „x y ширина височина“ в pt.")};
        QTest::newRow("rotation") << QStringLiteral("Завъртане: 180") << "" << 1 << QRectF() << 180 << none;
        // The degree sign keeps the value from being read, which leaves the rotation at 0 and
        // raises no message.
        QTest::newRow("rotation with degree sign") << QStringLiteral("Завъртане: 90°") << "" << 1 << QRectF() << 0
                                                   << none;
        QTest::newRow("note inside a clip")
            << QStringLiteral("Бележка: б") << "" << 1 << QRectF() << 0
            << QStringList{QStringLiteral("ред 6: неразбран ред „Бележка: б“.")};
    }
    void clipLines()
    {
        QFETCH(QString, lines);
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QRectF, region);
        QFETCH(int, rotate);
        QFETCH(QStringList, messages);
        QStringList got;
        const Montage m = parse(inClip(lines), &got);
        QCOMPARE(got, messages);
        const Clip &c = m.sheets.at(0).clips.at(0);
        QCOMPARE(c.file, file);
        QCOMPARE(c.page, page);
        QCOMPARE(c.region, region);
        QCOMPARE(c.rotate, rotate);
    }

    // Rows under a header row; the first mark row is on line 8.
    void markRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QStringList>("messages");
        // In the text itself one backslash stands before the bar and keeps it from ending the
        // cell; the label comes out without it. Kind, colour and the fill word are matched in
        // either case, and the colour is stored in small letters.
        QTest::newRow("escaped bar, capitals")
            << QStringLiteral("| 1 | Рамка | 10 20; 30 40 | a \\| b | Blue | Да |") << "frame"
            << QList<QPointF>{{10, 20}, {30, 40}} << "a | b" << "blue" << true << QStringList();
        // The colour and fill cells may be left off: colour is then red and fill false.
        QTest::newRow("four cells") << QStringLiteral("| 1 | точка | 5 6 | т |") << "point" << QList<QPointF>{{5, 6}}
                                    << "т" << "red" << false << QStringList();
        // Unknown names pass through without a message; falling back to a known colour is left to
        // the painting.
        QTest::newRow("unknown kind and colour kept")
            << QStringLiteral("| 1 | кръг | 5 6 | | black | |") << QStringLiteral("кръг") << QList<QPointF>{{5, 6}}
            << "" << "black" << false << QStringList();
        // The full point before the broken one is kept, so the mark has one point although a
        // message is given.
        QTest::newRow("half a point")
            << QStringLiteral("| 1 | линия | 10 20; 30 | | | |") << "line" << QList<QPointF>{{10, 20}} << ""
            << "red" << false << QStringList{QStringLiteral("ред 8: точките са „x y; x y“ в pt.")};
        // A mark without points is still added, so code that uses marks must not count on a first
        // point.
        QTest::newRow("no points") << QStringLiteral("| 1 | линия |  | | | |") << "line" << QList<QPointF>{} << ""
                                   << "red" << false
                                   << QStringList{QStringLiteral("ред 8: точките са „x y; x y“ в pt.")};
    }
    void markRows()
    {
        QFETCH(QString, row);
        QFETCH(QString, kind);
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, label);
        QFETCH(QString, color);
        QFETCH(bool, fill);
        QFETCH(QStringList, messages);
        QStringList got;
        const Montage m = parse(inClip(QStringLiteral("| h |\n|---|\n") + row), &got);
        QCOMPARE(got, messages);
        const QList<Mark> &marks = m.sheets.at(0).clips.at(0).marks;
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.at(0).kind, kind);
        QCOMPARE(marks.at(0).points, points);
        QCOMPARE(marks.at(0).label, label);
        QCOMPARE(marks.at(0).color, color);
        QCOMPARE(marks.at(0).fill, fill);
    }

    void misplacedLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("clips");
        QTest::addColumn<int>("marks");
        // The clip is dropped rather than put on a sheet made up for it.
        QTest::newRow("clip before any sheet")
            << QStringLiteral("# Сглобка: т\n### Изрезка 1: и") << QStringList{QStringLiteral("ред 2: изрезка преди лист.")}
            << 0 << 0;
        QTest::newRow("mark row without a clip")
            << QStringLiteral("## Лист 1: л\n| h |\n| 1 | точка | 1 2 |")
            << QStringList{QStringLiteral("ред 3: маркировка извън изрезка.")} << 0 << 0;
        QTest::newRow("question after a sheet")
            << QStringLiteral("## Лист 1: л\nВъпрос: в")
            << QStringList{QStringLiteral("ред 2: неразбран ред „Въпрос: в“.")} << 0 << 0;
        QTest::newRow("drawing before any clip")
            << QStringLiteral("## Лист 1: л\nЧертеж: п.pdf")
            << QStringList{QStringLiteral("ред 2: неразбран ред „Чертеж: п.pdf“.")} << 0 << 0;
        QTest::newRow("long line quoted with its first 60")
            << QString(100, QLatin1Char('x'))
            << QStringList{QStringLiteral("ред 1: неразбран ред „%1“.").arg(QString(60, QLatin1Char('x')))} << 0 << 0;
        // The first row of a table is taken as its header whatever it holds, so two rows give one
        // mark, and no message tells of it.
        QTest::newRow("table without a header loses its first mark")
            << inClip(QStringLiteral("| 1 | точка | 1 2 |\n| 2 | точка | 3 4 |")) << QStringList() << 1 << 1;
        // The separator is optional: the row after the header counts as a mark either way.
        QTest::newRow("header without a separator")
            << inClip(QStringLiteral("| h |\n| 1 | точка | 1 2 |")) << QStringList() << 1 << 1;
        // The carriage return must not stick to the page number, the separator or the last cell.
        QTest::newRow("CRLF lines") << inClip(QStringLiteral("Чертеж: п.pdf, стр. 2\r\n| h |\r\n|---|\r\n| 1 | точка | 1 2 |\r\n"))
                                    << QStringList() << 1 << 1;
    }
    void misplacedLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QFETCH(int, clips);
        QFETCH(int, marks);
        QStringList got;
        const Montage m = parse(text, &got);
        QCOMPARE(got, messages);
        QCOMPARE(m.clipCount(), clips);
        QCOMPARE(m.markCount(), marks);
    }

    // A drawing's name is written as it is, whatever placeholders it holds.
    void namesWithPlaceholders_data()
    {
        // Chained QString::arg() calls would damage these names, since a later call replaces
        // placeholders that came in with an earlier argument. The rows cover both orders of the
        // numbers and a doubled percent sign.
        QTest::addColumn<QString>("file");
        QTest::newRow("%1") << QStringLiteral("План %1.pdf");
        QTest::newRow("%2 before %1") << QStringLiteral("%2 план %1.pdf");
        QTest::newRow("%%") << QStringLiteral("100%% план.pdf");
    }
    void namesWithPlaceholders()
    {
        QFETCH(QString, file);
        QStringList messages;
        // A single arg() does not search the text it inserts, so placeholders in the name survive.
        const Montage m = parse(inClip(QStringLiteral("Чертеж: %1, стр. 7\nУчастък: 0 0 100 100\n").arg(file)), &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        const QString text = render(m);
        QVERIFY2(text.contains(QStringLiteral("Чертеж: ") + file + QStringLiteral(", стр. 7\n")), qPrintable(text));
        const Montage back = parse(text, &messages);
        QCOMPARE(back.sheets.at(0).clips.at(0).file, file);
        QCOMPARE(back.sheets.at(0).clips.at(0).page, 7);
    }

    // One reading and writing gives the text that reads back to itself.
    void stableRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("example") << QString::fromUtf8(kExample);
        // No arg() is called on these strings, so the placeholders reach parse() as written, in
        // the file name and in the clip's title.
        QTest::newRow("title with placeholders") << inClip(QStringLiteral("Чертеж: %1 %2.pdf, стр. 2\n")).replace(
            QStringLiteral("Изрезка 1: и"), QStringLiteral("Изрезка 1: %2 и %1"));
        QTest::newRow("empty label and blank cells")
            << inClip(QStringLiteral("Чертеж: a.pdf, стр. 1\n| № | Вид | Точки, pt | Надпис |\n|---|---|---|---|\n"
                                     "| 1 | надпис | 1 2 |  |\n"));
        roundtrip::addRandomRows(QString::fromUtf8(kExample), 300);
    }
    void stableRoundTrip()
    {
        QFETCH(QString, text);
        // The messages are dropped: a row may draw complaints, and what counts here is the text
        // written.
        const auto read = [](const QString &t) {
            QStringList messages;
            return parse(t, &messages);
        };
        ROUNDTRIP_VERIFY_STABLE(text, read, [](const Montage &m) { return render(m); });
    }

    void renderRoundTrip()
    {
        Montage m;
        m.title = QStringLiteral("Сечение: вход");
        // Blank only, so render() leaves the whole line out, as checked below.
        m.question = QStringLiteral("  ");
        m.format = QStringLiteral("А3");
        m.landscape = false;
        Sheet s;
        // A line break would end the heading early, so it is written as a space.
        s.title = QStringLiteral("Лист\nпърви");
        Clip c;
        c.title = QStringLiteral("Детайл: А");
        c.file = QStringLiteral("п.pdf");
        c.page = 0;
        // Written with one decimal: 1.26 becomes 1,3, and -0.04 becomes 0 without a minus sign.
        c.region = QRectF(1.26, -0.04, 300, 200);
        c.rotate = 180;
        Mark mk;
        mk.kind = QStringLiteral("text");
        mk.points = {{1.5, 2}};
        mk.label = QStringLiteral("a|b\nc");
        c.marks << mk;
        s.clips << c;
        // The list holds a copy, so the first clip keeps its 180 and the second, otherwise equal,
        // gets 0, which is not written out.
        c.rotate = 0;
        s.clips << c;
        m.sheets << s;

        const QString text = render(m);
        // The mark's colour was never set, so червено shows the default of red. The bar gains a
        // backslash and the line break becomes a space.
        QVERIFY(text.contains(QStringLiteral("\n| 1 | надпис | 1,5 2 | a\\|b c | червено |  |\n")));
        QVERIFY(text.contains(QStringLiteral("Завъртане: 180")));
        QCOMPARE(text.count(QStringLiteral("Завъртане")), 1);
        QVERIFY(!text.contains(QStringLiteral("Въпрос")));
        QVERIFY(text.contains(QStringLiteral("Участък: 1,3 0 300 200")));

        QStringList messages;
        const Montage back = parse(text, &messages);
        QVERIFY(messages.isEmpty());
        QCOMPARE(back.title, m.title);
        QCOMPARE(back.format, QStringLiteral("A3"));
        QVERIFY(!back.landscape);
        QCOMPARE(back.sheets.at(0).title, QStringLiteral("Лист първи"));
        const Clip &bc = back.sheets.at(0).clips.at(0);
        QCOMPARE(bc.title, c.title);
        // Page 0 was given and comes back as 1, so this field does not survive the trip unchanged.
        QCOMPARE(bc.page, 1);
        QCOMPARE(bc.rotate, 180);
        QCOMPARE(bc.marks.at(0).label, QStringLiteral("a|b c"));
        QCOMPARE(bc.marks.at(0).color, QStringLiteral("red"));
        // The line counts are compared, not the texts: a second pass must neither add nor lose a
        // line.
        QCOMPARE(render(back).count(QLatin1Char('\n')), text.count(QLatin1Char('\n')));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here.
ZMO_TEST(TestSglTextForm)
#include "tst_textform.moc"
