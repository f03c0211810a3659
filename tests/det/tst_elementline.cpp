// Element lines: "вид [аргументи]: точки ; опция=стойност", the shape each
// gives and the messages, including the lines that are dropped.
#include "domains/det/textform.h"
#include "support/testmain.h"

#include <QTest>

#include <optional>

using namespace det;

namespace {

// The tail that the unknown-option message carries, shared by the two rows that expect it.
// Messages are compared exactly, so if the parser's list changes in wording or order, both rows
// fail until this text follows it.
const QString kOptionList = QStringLiteral(
    "Опциите са текст, материал, линия, цвят, щрих, запълване, шарка, стрелка, дебелина, страна, префикс, "
    "размер, ъгъл, подравняване, получер, мащаб, огледало, подравнен, група, чертожен слой.");

// The fields of a shape that differ from a default shape, as "name=value".
QString describe(const Shape &s)
{
    // The baseline for the comparisons below. A field that the parser sets to its default value
    // does not show up in the result, so rows can't tell "set to the default" from "not set".
    const Shape d;
    // The kind is used as an index into shapeKinds(), so the names there must stay in the order of
    // the Shape::Kind values.
    QStringList out{shapeKinds().at(s.kind)};
    if (!s.points.isEmpty())
        out << QStringLiteral("points=") + pointsText(s.points);
    auto text = [&](const char *name, const QString &v, const QString &def) {
        if (v != def)
            out << QString::fromLatin1(name) + QLatin1Char('=') + v;
    };
    // Values are compared exactly, since an untouched field holds the very same default. The text
    // goes through num(), which keeps three decimals, so a smaller difference would still be
    // listed but look rounded.
    auto number = [&](const char *name, double v, double def) {
        if (v != def)
            out << QString::fromLatin1(name) + QLatin1Char('=') + num(v);
    };
    // Unlike the two helpers above, this one does not look at the default: it prints the name when
    // the flag is true. It therefore relies on the flags being false in a default shape.
    auto flag = [&](const char *name, bool v) {
        if (v)
            out << QString::fromLatin1(name);
    };
    text("layer", s.layer, d.layer);
    if (s.group != 0)
        out << QStringLiteral("group=%1").arg(s.group);
    text("material", s.material, d.material);
    text("stroke", s.stroke, d.stroke);
    number("weight", s.weight, d.weight);
    text("dash", s.dash, d.dash);
    text("fill", s.fill, d.fill);
    text("pattern", s.pattern, d.pattern);
    flag("closed", s.closed);
    flag("start", s.startArrow);
    flag("end", s.endArrow);
    number("thickness", s.thickness, d.thickness);
    text("side", s.side, d.side);
    text("text", s.text, d.text);
    // The brackets make a trailing space in the prefix visible, as in "prefix=[≥ ]". The default
    // has to be "[]" to match, or an empty prefix would be listed for each shape.
    text("prefix", QLatin1Char('[') + s.prefix + QLatin1Char(']'), QStringLiteral("[]"));
    number("size", s.size, d.size);
    number("angle", s.angle, d.angle);
    text("align", s.align, d.align);
    flag("bold", s.bold);
    number("width", s.width, d.width);
    text("block", s.block, d.block);
    number("factor", s.factor, d.factor);
    flag("aligned", s.aligned);
    flag("mirror", s.mirror);
    // The parts are joined by single spaces in the order of the checks above, not the order of the
    // options in the line. Expected strings in the rows have to follow this order.
    return out.join(' ');
}

} // namespace

// Feeds single element lines to parseElementLine() and compares both results, the messages and the
// shape as describe() writes it. Shapes are compared as text, so a row names just the fields that
// matter and a field changed by mistake still appears in the difference. A last test runs whole
// documents through parseDocument() to check what depends on the order of lines.
class TestDetElementLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs elements() once for each row added here. The line number 7 in the messages is
    // the one elements() passes to the parser.
    void elements_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shape"); // empty: the line is dropped
        QTest::addColumn<QStringList>("messages");
        // Builds the message for an option value that is not understood. The keyword and key come
        // as char pointers with Cyrillic text, hence fromUtf8; a Latin-1 conversion would garble
        // them. The value is passed as the message should show it, so it is already cut where a
        // row expects that.
        auto value = [](const char *kw, const char *key, const QString &v) {
            return QStringLiteral("Ред 7: „%1“: стойността на „%2“ не се разбира („%3“).")
                .arg(QString::fromUtf8(kw), QString::fromUtf8(key), v);
        };

        QTest::newRow("rectangle with material") << "правоъгълник concrete: 0,130 250,1100"
                                                 << "Rectangle points=0,130 250,1100 material=concrete"
                                                 << QStringList();
        // Too few points are reported, but the shape is kept with the points it has and is still
        // closed.
        QTest::newRow("outline with two points") << "контур earth: 0,0 10,0"
                                                 << "Polyline points=0,0 10,0 material=earth closed"
                                                 << QStringList{"Ред 7: Контурът иска поне 3 точки."};
        // The argument is reported and ignored: no material appears in the shape.
        QTest::newRow("polyline takes no argument")
            << "полилиния xps: 0,0 10,0" << "Polyline points=0,0 10,0"
            << QStringList{"Ред 7: Полилинията няма аргумент; за запълнен контур с материал — „контур материал: точки“."};
        QTest::newRow("line takes no argument") << "линия x: 0,0 1,0" << "Line points=0,0 1,0"
                                                << QStringList{"Ред 7: „линия“ няма аргумент преди двоеточието („x“)."};
        QTest::newRow("band") << "слой xps 80: 250,130 900,130"
                              << "Band points=250,130 900,130 material=xps thickness=80" << QStringList();
        // The thickness of 50 comes from the "xps" material that elements() puts into the
        // document.
        QTest::newRow("band takes the material's thickness") << "слой xps: 0,0 10,0"
                                                             << "Band points=0,0 10,0 material=xps thickness=50"
                                                             << QStringList();
        // "eps" is not among the document's materials, so there is no thickness to take over. The
        // name is kept and the thickness stays at its default, without a message.
        QTest::newRow("band of an undeclared material") << "слой eps: 0,0 10,0" << "Band points=0,0 10,0 material=eps"
                                                        << QStringList();
        QTest::newRow("band without material")
            << "слой: 0,0 10,0" << "Band points=0,0 10,0"
            << QStringList{"Ред 7: Слоят е „слой материал дебелина: точки“ — липсва материалът."};
        // A thickness that is given but wrong does not fall back to the material's 50; it stays at
        // the default.
        QTest::newRow("band with a bad thickness")
            << "слой xps -5: 0,0 10,0" << "Band points=0,0 10,0 material=xps"
            << QStringList{"Ред 7: Слоят е „слой материал дебелина: точки“ — дебелината е в истински mm."};
        // A circle is stored as an ellipse given by two opposite corners: centre 50,50 and radius
        // 10 give 40,40 and 60,60.
        QTest::newRow("circle") << "окръжност: 50,50 ; радиус=10" << "Ellipse points=40,40 60,60" << QStringList();
        QTest::newRow("circle with material") << "окръжност beton: 100,100 ; радиус=25"
                                              << "Ellipse points=75,75 125,125 material=beton" << QStringList();
        // Without a radius the corners can't be worked out, so the centre stays as the single
        // point.
        QTest::newRow("circle without radius")
            << "окръжност: 100,100" << "Ellipse points=100,100"
            << QStringList{"Ред 7: Окръжността е „окръжност [материал]: cx,cy ; радиус=R“."};
        // Two messages are due, in this order: first the value that is not understood, then the
        // radius that is missing because of it.
        QTest::newRow("circle with a bad radius")
            << "окръжност: 100,100 ; радиус=-2" << "Ellipse points=100,100"
            << QStringList{value("окръжност", "радиус", "-2"),
                           "Ред 7: Окръжността е „окръжност [материал]: cx,cy ; радиус=R“."};
        // The radius is an option of the circle alone; on a line it counts as unknown, and the
        // message shows the whole "key=value" part.
        QTest::newRow("radius on a line")
            << "линия: 0,0 10,0 ; радиус=5" << "Line points=0,0 10,0"
            << QStringList{QStringLiteral("Ред 7: „линия“: непозната опция „радиус=5“. %1").arg(kOptionList)};
        // Fifty letters go in and forty come back, so a long stray text can't flood the message.
        QTest::newRow("unknown option cut to 40")
            << QStringLiteral("линия: 0,0 1,0 ; ") + QString(50, QLatin1Char('z')) << "Line points=0,0 1,0"
            << QStringList{QStringLiteral("Ред 7: „линия“: непозната опция „%1“. %2").arg(QString(40, QLatin1Char('z')), kOptionList)};
        // The first semicolon ends the points, which leaves "0" to be read as a point. The line is
        // dropped with that one message, and the rest, "0 10,0", is not reported as an option.
        QTest::newRow("points with a semicolon")
            << "линия: 0;0 10,0" << ""
            << QStringList{"Ред 7: Точките са „x,y x,y …“ с десетична точка (истински mm в изгледа): „0“."};
        QTest::newRow("points cut to 60")
            << QStringLiteral("линия: ") + QString(70, QLatin1Char('q')) << ""
            << QStringList{QStringLiteral("Ред 7: Точките са „x,y x,y …“ с десетична точка (истински mm в изгледа): „%1“.")
                               .arg(QString(60, QLatin1Char('q')))};
        QTest::newRow("no colon")
            << "линия 0,0 10,0" << ""
            << QStringList{"Ред 7: Елементът е „вид [аргументи]: точки ; опция=стойност“ — липсва двоеточието."};
        // The keyword is put in lower case before it is looked up, so the message shows "стрелка"
        // for "Стрелка". The list in the message is compared in full, including its order.
        QTest::newRow("unknown element")
            << "Стрелка: 0,0 1,1" << ""
            << QStringList{"Ред 7: Непознат елемент „стрелка“. Видовете са: линия, полилиния, контур, правоъгълник, "
                           "елипса, дъга, слой, текст, абзац, размер, кота, надпис, позиция, наклон, прекъсване, "
                           "блок, окръжност."};
        QTest::newRow("keyword in upper case") << "ЛИНИЯ: 0,0 10,0" << "Line points=0,0 10,0" << QStringList();
        // An empty point list is accepted at this stage, without a message; the shape simply has
        // no points.
        QTest::newRow("no points") << "линия:" << "Line" << QStringList();
        // The argument before the colon becomes the text. Its comma is no trouble because the
        // points start after the colon.
        QTest::newRow("level") << "кота ±0,00: 560,0" << "Level points=560,0 text=±0,00" << QStringList();
        QTest::newRow("slope") << "наклон 2 %: 0,0 10,0" << "Slope points=0,0 10,0 text=2 %" << QStringList();
        // In the raw string, \n is a backslash and a letter, which the parser turns into a real
        // line break; in the expected string the compiler has already made it one.
        QTest::newRow("text with options")
            << R"(текст: 10,10 ; текст=Ред 1\nРед 2 ; размер=3.2 ; получер ; подравняване=център)"
            << "Text points=10,10 text=Ред 1\nРед 2 size=3.2 align=Center bold" << QStringList();
        // An escaped semicolon belongs to the value and does not end the option. The space after
        // "б" is trimmed.
        QTest::newRow("escaped semicolon in text") << R"(текст: 10,10 ; текст=а\;б )" << "Text points=10,10 text=а;б"
                                                   << QStringList();
        QTest::newRow("paragraph") << "абзац 110: 300,151 ; текст=1. …" << "TextBlock points=300,151 text=1. … width=110"
                                   << QStringList();
        // A width of 9 is below the limit of 10, so it is reported and the width keeps its
        // default.
        QTest::newRow("paragraph too narrow")
            << "абзац 9: 300,151" << "TextBlock points=300,151"
            << QStringList{"Ред 7: Абзацът е „абзац ширина: x,y ; текст=…“ — ширината е в mm върху листа (от 10 нагоре)."};
        // Values are trimmed, so the quotes are what saves the space after "≥". They are not part
        // of the stored prefix.
        QTest::newRow("dimension with a quoted prefix")
            << "размер: 0,0 250,0 0,-90 ; префикс=\"≥ \" ; подравнен" << "Dimension points=0,0 250,0 0,-90 prefix=[≥ ] aligned"
            << QStringList();
        // One quote is not a pair, so it is taken as the prefix itself.
        QTest::newRow("single quote stays") << "размер: 0,0 1,0 0,1 ; префикс=\"" << "Dimension points=0,0 1,0 0,1 prefix=[\"]"
                                            << QStringList();
        // Option values accept a decimal comma, 0,5 for 0.5. Colours are stored in upper case.
        QTest::newRow("weight and colour") << "линия: 0,0 10,0 ; линия=0,5 ; цвят=#1f3a5f"
                                           << "Line points=0,0 10,0 stroke=#1F3A5F weight=0.5" << QStringList();
        // A bad colour is reported but still stored, in upper case like a good one, while the
        // message shows it as typed.
        QTest::newRow("colour not a colour") << "линия: 0,0 10,0 ; цвят=red" << "Line points=0,0 10,0 stroke=RED"
                                             << QStringList{value("линия", "цвят", "red")};
        QTest::newRow("fill not a colour") << "правоъгълник: 0,0 1,1 ; запълване=blue" << "Rectangle points=0,0 1,1 fill=BLUE"
                                           << QStringList{value("правоъгълник", "запълване", "blue")};
        // Patterns are kept as typed when unknown, with no change of case.
        QTest::newRow("unknown pattern stored") << "правоъгълник: 0,0 1,1 ; шарка=brick"
                                                << "Rectangle points=0,0 1,1 pattern=brick"
                                                << QStringList{value("правоъгълник", "шарка", "brick")};
        // The value is matched without regard to case, and it sets both arrow flags.
        QTest::newRow("both arrows") << "линия: 0,0 10,0 ; стрелка=ДВЕТЕ" << "Line points=0,0 10,0 start end"
                                     << QStringList();
        // The first option sets the end arrow and the second, which is not understood, clears it
        // again. A bad value does not leave the earlier one standing.
        QTest::newRow("arrow up") << "линия: 0,0 10,0 ; стрелка=край ; стрелка=горе" << "Line points=0,0 10,0"
                                  << QStringList{value("линия", "стрелка", "горе")};
        // A negative number is reported yet kept, whereas the fraction in the next row puts the
        // group back to 0, which describe() leaves out.
        QTest::newRow("negative group") << "линия: 0,0 10,0 ; група=-1" << "Line points=0,0 10,0 group=-1"
                                        << QStringList{value("линия", "група", "-1")};
        QTest::newRow("fractional group") << "линия: 0,0 10,0 ; група=3 ; група=2.5" << "Line points=0,0 10,0"
                                          << QStringList{value("линия", "група", "2.5")};
        QTest::newRow("group") << "линия: 0,0 10,0 ; група=3" << "Line points=0,0 10,0 group=3" << QStringList();
        // Options win over the arguments before the colon: thickness 7 replaces 5 and material "b"
        // replaces "a". The key "чертожен слой" has a space inside, and "Осова" shows that dash
        // words ignore case.
        QTest::newRow("dash, side, thickness, layer, material")
            << "слой a 5: 0,0 1,0 ; щрих=Осова ; страна=център ; дебелина=7 ; чертожен слой=x ; материал=b"
            << "Band points=0,0 1,0 layer=x material=b dash=DashDot thickness=7 side=Center" << QStringList();
        // None of these values is stored, and the messages follow the order of the options. The
        // weight of 5.5, the size of 0.5 and the thickness of 0 are numbers, but out of range.
        QTest::newRow("bad dash, side, size, angle, weight")
            << "линия: 0,0 1,0 ; щрих=вълна ; страна=горе ; размер=0.5 ; ъгъл=прав ; линия=5.5 ; дебелина=0"
            << "Line points=0,0 1,0"
            << QStringList{value("линия", "щрих", "вълна"), value("линия", "страна", "горе"),
                           value("линия", "размер", "0.5"), value("линия", "ъгъл", "прав"),
                           value("линия", "линия", "5.5"), value("линия", "дебелина", "0")};
        // "дясно" is valid on its own; the wrong value after it puts the alignment back to the
        // default, so nothing is listed.
        QTest::newRow("bad alignment resets it")
            << "текст: 0,0 ; подравняване=дясно ; подравняване=горе" << "Text points=0,0"
            << QStringList{value("текст", "подравняване", "горе")};
        // The cut to 40 applies to the message alone. The shape keeps all 45 letters.
        QTest::newRow("value cut to 40")
            << QStringLiteral("линия: 0,0 1,0 ; цвят=") + QString(45, QLatin1Char('c')) << QStringLiteral("Line points=0,0 1,0 stroke=") + QString(45, QLatin1Char('C'))
            << QStringList{value("линия", "цвят", QString(40, QLatin1Char('c')))};
        QTest::newRow("insert without block") << "блок: 10,10" << "Insert points=10,10"
                                              << QStringList{"Ред 7: Блокът е „блок ид: x,y“."};
        QTest::newRow("insert") << "блок anchor: 10,10 ; ъгъл=90 ; мащаб=2 ; огледало"
                                << "Insert points=10,10 angle=90 block=anchor factor=2 mirror" << QStringList();
        // A factor of 0 is refused and the default stays, so no factor is listed.
        QTest::newRow("insert with a bad factor") << "блок anchor: 10,10 ; мащаб=0" << "Insert points=10,10 block=anchor"
                                                  << QStringList{value("блок", "мащаб", "0")};
        // Blank parts between or after semicolons are passed over without a message.
        QTest::newRow("empty options skipped") << "дъга: 0,0 1,1 2,0 ; ; " << "Arc points=0,0 1,1 2,0" << QStringList();
    }
    // Each row gets a fresh document with one material, "xps" of thickness 50. The band rows
    // depend on it.
    void elements()
    {
        QFETCH(QString, line);
        QFETCH(QString, shape);
        QFETCH(QStringList, messages);
        Document d;
        Material xps;
        xps.id = QStringLiteral("xps");
        xps.thickness = 50;
        d.materials << xps;
        QStringList got;
        // The 7 must agree with "Ред 7" in the expected messages; it is also stored in the shape,
        // as checked below.
        const std::optional<Shape> s = parseElementLine(d, line, 7, &got);
        QCOMPARE(got, messages);
        // An empty expected text stands for a dropped line, so a shape that is kept always needs a
        // text, even if it is just its kind as in "Line".
        QCOMPARE(s.has_value(), !shape.isEmpty());
        if (s) {
            QCOMPARE(describe(*s), shape);
            QCOMPARE(s->line, 7);
        }
    }

    // The band's thickness comes from a material declared on an earlier line.
    void bandThicknessOrder()
    {
        QStringList got;
        // The same band line stands in two views, one before and one after the material list.
        // Lines are read from top to bottom, so the first band finds no "xps" and keeps thickness
        // 0, while the second takes 50.
        const Document d = parseDocument(QStringLiteral("## Изглед v: V ; мащаб=1 ; място=0,0\n"
                                                        "слой xps: 0,0 10,0\n"
                                                        "## Материали\n- xps: XPS ; дебелина=50\n"
                                                        "## Изглед w: W ; мащаб=1 ; място=0,0\n"
                                                        "слой xps: 0,0 10,0"),
                                         &got);
        // Using a material before it is declared is not an error, so neither band may leave a
        // message.
        QVERIFY2(got.isEmpty(), qPrintable(got.join('\n')));
        QCOMPARE(d.view("v")->shapes.first().thickness, 0.0);
        QCOMPARE(d.view("w")->shapes.first().thickness, 50.0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// here, after the class definition.
ZMO_TEST(TestDetElementLine)
#include "tst_elementline.moc"
