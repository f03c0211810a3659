// The canonical text of a drawing: single lines and shapes, and the round
// trip over the checked-in corpus of drawing texts.
#include "domains/det/textform.h"
#include "support/roundtrip.h"
#include "support/testmain.h"
#include "tests/det/detfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Checks that a drawing and its text convert into each other without loss. Small tables pin the
// exact words written for a document or for one shape, and other tests parse a text, render it and
// parse the result again. Those comparisons clear what rendering renumbers or adds. The corpus
// files serve twice, as drawings that must read without messages and as the base for altered texts
// that need not. The declaration here lets a Shape travel through a test table column.
Q_DECLARE_METATYPE(det::Shape)

using namespace det;
using detfix::shapeOf;

namespace {

// Gives an empty string when the file cannot be opened, so tests that need the text check it for
// emptiness before relying on it.
QString corpusText(const QString &name)
{
    QFile f(QStringLiteral(ZMO_DET_CORPUS "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Sorting by name keeps the first entry the same from run to run; the tests that alter one drawing
// take value(0) as their base.
QStringList corpusNames()
{
    return QDir(QStringLiteral(ZMO_DET_CORPUS)).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
}

// The drawing without what a rendered text changes by design: the source
// line numbers, and whether the legend position was written (it always is).
Document withoutLines(Document d)
{
    // The document came in by value, so these resets touch a copy and the caller's drawing keeps
    // its numbers.
    d.legendPlaced = false;
    for (View &v : d.views) {
        for (Shape &s : v.shapes)
            s.line = 0;
    }
    // Blocks keep their own shapes apart from the views, so their line numbers need the same reset
    // or drawings with blocks would compare as different.
    for (Block &b : d.blocks) {
        for (Shape &s : b.shapes)
            s.line = 0;
    }
    return d;
}


} // namespace

// Qt Test runs each private slot as a test and uses a slot with the suffix _data to fill the rows
// of its namesake. The column names given there must match the QFETCH names.
class TestDetRender : public QObject
{
    Q_OBJECT

private slots:
    void emptyDrawing()
    {
        // An empty text still gives a full header from the defaults, including the space after "#"
        // where the title would stand. No view heading is written for a drawing without content.
        QCOMPARE(renderDocument(parseDocument(QString(), nullptr)),
                 QStringLiteral("# \nВид: детайл\nЛист: A3 легнал\nЕдиници: mm\nЛегенда: 296 9 115\n"));
    }

    void document_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rendered");
        // The header written for a text that gives only a title. Rows that leave these settings
        // alone expect it unchanged, so a new default has to be entered here.
        const QString head = QStringLiteral("# Д\nВид: детайл\nЛист: A3 легнал\nЕдиници: mm\nЛегенда: 296 9 115\n");
        // A missing name still leaves the colon and a trailing space in the written line.
        QTest::newRow("material with number only") << "# Д\n## Материали\n- xps №4"
                                                   << head + "\n## Материали\n- xps №4: \n";
        // Colours come back in capitals, #abcdef as #ABCDEF, while the escaped semicolons in the
        // name and category stay escaped and do not start a new option.
        QTest::newRow("material with every option")
            << "# Д\n## Материали\n- m №2: Име\\; ново — опис ; запълване=#abcdef ; шарка=Brick ; цвят на шарката=#010203 ; "
               "гъстота=2 ; цвят=#c00000 ; линия=0.5 ; дебелина=30 ; категория=зидове\\; стари"
            << head + "\n## Материали\n- m №2: Име\\; ново — опис ; запълване=#ABCDEF ; шарка=Brick ; "
                      "цвят на шарката=#010203 ; гъстота=2 ; цвят=#C00000 ; линия=0.5 ; дебелина=30 ; "
                      "категория=зидове\\; стари\n";
        // Header lines have a fixed order whatever the input had: number 3 is given before the
        // object but written after it. The unit M comes back as m, and the missing kind line is
        // filled in.
        QTest::newRow("portrait, units, title block, no frame")
            << "# Д\nЛист: A4 изправен\nЕдиници: M\nНомер: 3\nОбект: О\nРамка: не\nАнтетка: не\n"
               "Легенда: няма ; само използваните ; заглавие=Означения"
            << "# Д\nВид: детайл\nЛист: A4 изправен\nЕдиници: m\nОбект: О\nНомер: 3\nРамка: не\nАнтетка: не\n"
               "Легенда: няма ; само използваните ; заглавие=Означения\n";
        // A size that is no named format is written as width x height, keeping the half millimetre
        // of 594.5.
        QTest::newRow("custom sheet") << "# Д\nЛист: 594.5x420\nЛегенда: 1 2 30"
                                      << "# Д\nВид: детайл\nЛист: 594.5x420\nЕдиници: mm\nЛегенда: 1 2 30\n";
        // The frame and legend lines are present in the input and absent from the result. The
        // change line gets its colour #C00000 written out although the input gave none.
        QTest::newRow("as-built writes no frame, title block or legend")
            << "# Е\nВид: екзекутив\nПодложка: п.pdf, стр. 2\nРамка: не\nЛегенда: 1 2 30\n## Промени\nлиния: 0,0 1,1"
            << "# Е\nВид: екзекутив\nПодложка: п.pdf, стр. 2\nЕдиници: mm\n\n## Промени\n"
               "линия: 0,0 1,1 ; цвят=#C00000\n";
        // In an ordinary drawing the changes section becomes a plain view heading with its id,
        // scale 2.835, place and hidden title spelled out, so the section word is not used again.
        QTest::newRow("changes view outside an as-built drawing")
            << "# Д\n## Промени\nлиния: 0,0 1,1"
            << head + "\n## Изглед promeni: Промени ; мащаб=2.835 ; място=0,0 ; без заглавие\nлиния: 0,0 1,1\n";
        // The input lists view, fragment, sheet, block and layers, nearly the reverse of what is
        // written. A block therefore stands ahead of the sheet and views in the text, wherever it
        // was first defined.
        QTest::newRow("layers, blocks, sheet, views in that order")
            << "# Д\n## Изглед v: В\\; друг ; мащаб=10 ; място=1,2 ; заглавие=0,-5 ; без заглавие ; рамка=0,0,20,10\n"
               "линия: 0,0 1,1\n## Фрагмент f: Ф ; мащаб=2 ; място=3,4 ; от=v ; изрез=0,0 5,5 ; буква=А\n"
               "## Лист\nтекст: 1,1 ; текст=x\n## Блок b: Б\nлиния: 0,0 1,0\n## Слоеве\n- a: Ос\\;ни ; скрит ; заключен ; без печат"
            << "# Д\nВид: детайл\nЛист: A3 легнал\nЕдиници: mm\nЛегенда: 296 9 115\n"
               "\n## Слоеве\n- a: Ос\\;ни ; скрит ; заключен ; без печат\n"
               "\n## Блок b: Б\nлиния: 0,0 1,0\n"
               "\n## Лист\nтекст: 1,1 ; текст=x\n"
               "\n## Изглед v: В\\; друг ; мащаб=10 ; място=1,2 ; заглавие=0,-5 ; без заглавие ; рамка=0,0,20,10\n"
               "линия: 0,0 1,1\n"
               "\n## Фрагмент f: Ф ; мащаб=2 ; място=3,4 ; от=v ; изрез=0,0 5,5 ; буква=А\n";
    }
    void document()
    {
        QFETCH(QString, text);
        QFETCH(QString, rendered);
        // Parser messages are dropped here, so a row proves only the resulting text and not that
        // its input read without complaint.
        QCOMPARE(renderDocument(parseDocument(text, nullptr)), rendered);
    }

    void shape_data()
    {
        // The shape variables below are changed and reused from row to row. This works because
        // streaming into a row stores a copy, but a field set for one row stays set for the next
        // unless it is reset.
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<bool>("blockMode");
        QTest::addColumn<QString>("line");
        // A plain level mark stands before the colon, as part of the head of the line.
        Shape level = shapeOf(Shape::Level, {{560, 0}});
        level.text = QStringLiteral("±0,00");
        QTest::newRow("level") << level << false << "кота ±0,00: 560,0";
        // A semicolon moves the mark out of the head into the text option, where it can be
        // escaped.
        level.text = QStringLiteral("a;b");
        QTest::newRow("level with a semicolon") << level << false << "кота: 560,0 ; текст=a\\;b";
        // A colon in the head would be taken for the one that ends it, so 1:1 goes to the text
        // option as well.
        level.text = QStringLiteral("1:1");
        QTest::newRow("slope-like level with a colon") << level << false << "кота: 560,0 ; текст=1:1";
        Shape text = shapeOf(Shape::Text, {{10, 10}});
        text.text = QStringLiteral("Ред 1\nРед 2");
        // The colour stays in small letters here, unlike in the document rows: the renderer writes
        // it as held, and it is reading that turns it to capitals.
        text.stroke = QStringLiteral("#c00000");
        QTest::newRow("text with a line break") << text << false << "текст: 10,10 ; текст=Ред 1\\nРед 2 ; цвят=#c00000";
        Shape rect = shapeOf(Shape::Rectangle, {{0, 0}, {1, 1}});
        rect.material = QStringLiteral("concrete");
        // Neither this layer nor the stroke #111111 shows in the expected line, since both are
        // what a rectangle has without being told.
        rect.layer = QStringLiteral("construction");
        rect.stroke = QStringLiteral("#111111");
        QTest::newRow("rectangle on its default layer") << rect << false << "правоъгълник concrete: 0,0 1,1";
        rect.layer = QStringLiteral("elements");
        QTest::newRow("rectangle on another layer") << rect << false
                                                    << "правоъгълник concrete: 0,0 1,1 ; чертожен слой=elements";
        // The shape still has the layer elements from the row before; only the block mode flag
        // keeps it from being written.
        QTest::newRow("a block shape names no layer") << rect << true << "правоъгълник concrete: 0,0 1,1";
        Shape dim = shapeOf(Shape::Dimension, {{0, 0}, {250, 0}, {0, -90}});
        // The space at the end is what brings the quotes; the prefix ø below has none and is
        // written bare.
        dim.prefix = QStringLiteral("≥ ");
        dim.aligned = true;
        QTest::newRow("padded prefix in quotes") << dim << false << "размер: 0,0 250,0 0,-90 ; префикс=\"≥ \" ; подравнен";
        dim.prefix = QStringLiteral("ø");
        dim.aligned = false;
        QTest::newRow("prefix without quotes") << dim << false << "размер: 0,0 250,0 0,-90 ; префикс=ø";
        Shape band = shapeOf(Shape::Band, {{0, 0}, {10, 0}});
        band.material = QStringLiteral("xps");
        // The thickness follows the material in the head of a band line, not among the options,
        // and the layer finishes is left out as the default for a band.
        band.thickness = 80;
        band.side = QStringLiteral("Right");
        band.layer = QStringLiteral("finishes");
        QTest::newRow("band") << band << false << "слой xps 80: 0,0 10,0 ; страна=дясно";
        // A side the writer has no word for leaves the option in place with an empty value.
        band.side = QStringLiteral("Up");
        QTest::newRow("band side outside the words") << band << false << "слой xps 80: 0,0 10,0 ; страна=";
        // Coordinates are rounded to three decimals, so 10.00049 becomes 10.000 and is written as
        // 10.
        Shape line = shapeOf(Shape::Line, {{0, 0}, {10.00049, 0}});
        line.material = QStringLiteral("m");
        line.weight = 0.5;
        line.dash = QStringLiteral("Dotted");
        line.fill = QStringLiteral("#FFFFFF");
        line.pattern = QStringLiteral("Sand");
        line.startArrow = true;
        line.size = 3;
        line.angle = 45;
        line.align = QStringLiteral("Middle");
        line.bold = true;
        line.factor = 3; // not an Insert: not written
        line.mirror = true;
        line.group = 2;
        line.thickness = 9; // not a Band: not written
        QTest::newRow("every option in order")
            << line << false
            << "линия: 0,0 10,0 ; материал=m ; линия=0.5 ; щрих=точки ; запълване=#FFFFFF ; шарка=Sand ; "
               "стрелка=начало ; размер=3 ; ъгъл=45 ; подравняване=дясно ; получер ; огледало ; група=2";
        // Starting from a fresh shape drops the options set above, which would otherwise show in
        // this row too.
        line = shapeOf(Shape::Line, {{0, 0}, {1, 0}});
        line.endArrow = true;
        QTest::newRow("end arrow") << line << false << "линия: 0,0 1,0 ; стрелка=край";
        Shape insert = shapeOf(Shape::Insert, {{5, 5}});
        insert.block = QStringLiteral("anchor");
        // The factor of an insert is written as its scale, while the same field on the line above
        // was ignored.
        insert.factor = 1.5;
        insert.layer = QStringLiteral("elements");
        QTest::newRow("insert") << insert << false << "блок anchor: 5,5 ; мащаб=1.5";
        Shape para = shapeOf(Shape::TextBlock, {{300, 151}});
        // The width goes into the head, and the text option is written even when it is empty.
        para.width = 110;
        QTest::newRow("paragraph always has its text") << para << false << "абзац 110: 300,151 ; текст=";
        Shape pos = shapeOf(Shape::Position, {{1, 1}, {2, 2}});
        pos.material = QStringLiteral("xps");
        pos.text = QStringLiteral("4");
        pos.align = QStringLiteral("Center");
        QTest::newRow("position") << pos << false << "позиция xps: 1,1 2,2 ; текст=4 ; подравняване=център";
        Shape outline = shapeOf(Shape::Polyline, {{0, 0}, {1, 0}, {1, 1}});
        // Closing a polyline changes the word that opens its line, and with it the place of the
        // material: in the head for an outline, an option for an open one.
        outline.closed = true;
        outline.material = QStringLiteral("earth");
        QTest::newRow("outline") << outline << false << "контур earth: 0,0 1,0 1,1";
        outline.closed = false;
        QTest::newRow("open polyline carries its material as an option") << outline << false
                                                                         << "полилиния: 0,0 1,0 1,1 ; материал=earth";
    }
    void shape()
    {
        QFETCH(Shape, shape);
        QFETCH(bool, blockMode);
        QFETCH(QString, line);
        // A default Document supplies the layers against which the default layer of each shape is
        // judged.
        QCOMPARE(renderShape(shape, Document(), blockMode), line);
    }

    void layerWithoutLayers()
    {
        Document d;
        // With no layers there is no default to leave out, so a named layer is written and an
        // empty one is not.
        d.layers.clear();
        Shape s = shapeOf(Shape::Line, {{0, 0}, {1, 0}});
        s.layer = QStringLiteral("elements");
        QCOMPARE(renderShape(s, d, false), QStringLiteral("линия: 0,0 1,0 ; чертожен слой=elements"));
        s.layer.clear();
        QCOMPARE(renderShape(s, d, false), QStringLiteral("линия: 0,0 1,0"));
        // Without the default layer the first layer is the one the parser gives.
        d.layers = {Layer{QStringLiteral("a"), QStringLiteral("A")}};
        // The only layer is also the first, so it can be left out: reading the line back puts the
        // shape on it again.
        s.layer = QStringLiteral("a");
        QCOMPARE(renderShape(s, d, false), QStringLiteral("линия: 0,0 1,0"));
    }

    // Texts the parser reads through the option splitter come back whole:
    // ";" is written as "\;" in titles, names and categories too, and a line
    // break as "\n", so that it cannot end the line.
    void escapedFields()
    {
        Document d;
        d.title = QStringLiteral("Д");
        d.legendTitle = QStringLiteral("Означения; нови");
        d.layers = {Layer{QStringLiteral("a"), QStringLiteral("Ос; главна")}};
        Material m;
        m.id = QStringLiteral("m");
        m.name = QStringLiteral("Бетон; клас");
        m.description = QStringLiteral("C25/30; XC2");
        m.category = QStringLiteral("бетони; монолитни");
        d.materials << m;
        View v;
        v.id = QStringLiteral("A");
        v.title = QStringLiteral("Разрез; 1-1");
        // The view goes into the list as a copy, so it can be renamed below and added again with
        // the same shape inside.
        v.scale = 10;
        v.place = QPointF(1, 2);
        Shape t = shapeOf(Shape::Text, {{1, 1}});
        t.text = QStringLiteral("а;б\nв");
        t.layer = QStringLiteral("a");
        v.shapes << t;
        d.views << v;
        v.title = QStringLiteral("Заглавие\nна два реда");
        v.id = QStringLiteral("B");
        d.views << v;

        QStringList messages;
        const Document back = parseDocument(renderDocument(d), &messages);
        // An unescaped semicolon would split a field into options the parser does not know, so a
        // message here points to missing escaping.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(back.legendTitle, d.legendTitle);
        QCOMPARE(back.layers, d.layers);
        QCOMPARE(back.materials, d.materials);
        // Three and not two, because a new Document already holds one view. The two added above
        // therefore stand at 1 and 2 in both documents.
        QCOMPARE(back.views.size(), 3);
        QCOMPARE(back.views.at(1).title, d.views.at(1).title);
        QCOMPARE(back.views.at(1).shapes.first().text, t.text);
        // A title's line break is kept as the two characters "\n".
        QCOMPARE(back.views.at(2).title, QStringLiteral("Заглавие\\nна два реда"));
        // The title with a line break did not cut its heading in two, so the shape below it is
        // still read as part of the view.
        QCOMPARE(back.views.at(2).shapes.size(), 1);
    }

    // One reading and writing gives the text that reads back to itself, from
    // the real drawings and from odd variants of them.
    void stableRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // With no corpus the name is empty and so is the text, which makes the check below stop
        // the test before it builds rows from nothing.
        const QString base = corpusText(corpusNames().value(0));
        QVERIFY(!base.isEmpty());
        QString band = base;
        // The captured group puts each view heading back in front of the added band, which names
        // no material and has thickness 0.
        band.replace(QRegularExpression(QStringLiteral("(## Изглед [^\\n]*\\n)")), QStringLiteral("\\1слой  0: 0,0 10,0\\n"));
        QTest::newRow("band without material") << band;
        QString tiny = base;
        // Rounded to three decimals this scale would be 0, and the parser refuses it. The text
        // must settle even so.
        tiny.replace(QRegularExpression(QStringLiteral("мащаб=[0-9.,]+")), QStringLiteral("мащаб=0.0004"));
        QTest::newRow("scale 0.0004") << tiny;
        roundtrip::addRandomRows(base, 300);
    }
    void stableRoundTrip()
    {
        QFETCH(QString, text);
        // The messages are collected and dropped, since altered texts may be refused in part and
        // still have to come out stable.
        const auto read = [](const QString &t) {
            QStringList messages;
            return parseDocument(t, &messages);
        };
        ROUNDTRIP_VERIFY_STABLE(text, read, [](const Document &d) { return renderDocument(d); });
        // Separate lists, because the second is judged only when the first stays empty.
        QStringList first, second;
        const Document once = parseDocument(text, &first);
        const Document twice = parseDocument(renderDocument(once), &second);
        // The document is compared as well as the text, and a failure prints the input so that a
        // random row can be repeated.
        QVERIFY2(withoutLines(twice) == withoutLines(once), qPrintable(text));
        // The written text of a drawing that read cleanly reads cleanly.
        if (first.isEmpty())
            QVERIFY2(second.isEmpty(), qPrintable(second.join('\n')));
    }

    // A scale too fine for the written text is refused by the reader, naming
    // the scale, rather than written back as 0.
    void tinyScale()
    {
        QString text = corpusText(corpusNames().value(0));
        text.replace(QRegularExpression(QStringLiteral("мащаб=[0-9.,]+")), QStringLiteral("мащаб=0.0004"));
        QStringList messages;
        (void)parseDocument(text, &messages);
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.first().contains(QStringLiteral("„мащаб“")), qPrintable(messages.first()));
        double v = 0;
        // Numbers are rounded as they are read, 0.0015 to 0.002. By the same rule 0.0004 would
        // become 0, which is no usable scale.
        QVERIFY(parseNumber(QStringLiteral("0.0015"), &v));
        QCOMPARE(v, 0.002);
        QVERIFY(!parseNumber(QStringLiteral("1e300"), &v));
    }

    void corpus_data()
    {
        QTest::addColumn<QString>("text");
        const QStringList names = corpusNames();
        // A wrong corpus path gives an empty list, and without this check no drawing would be
        // tried.
        QVERIFY(names.size() >= 10);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << corpusText(name);
    }
    void corpus()
    {
        QFETCH(QString, text);
        QVERIFY(!text.isEmpty());
        QStringList messages;
        const Document parsed = parseDocument(text, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        // One view is there from the start, so two or more mean that the file really brought a
        // view of its own.
        QVERIFY(parsed.views.size() >= 2);

        const QString rendered = renderDocument(parsed);
        QStringList again;
        const Document reparsed = parseDocument(rendered, &again);
        QVERIFY2(again.isEmpty(), qPrintable(again.join('\n')));
        // Equal texts alone would not show something lost in the first writing, as it would be
        // missing from both. Comparing the documents on the next line catches that.
        QCOMPARE(renderDocument(reparsed), rendered);
        QCOMPARE(withoutLines(reparsed), withoutLines(parsed));
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
ZMO_TEST(TestDetRender)
#include "tst_render.moc"
