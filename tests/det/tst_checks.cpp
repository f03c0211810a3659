// The checks of a parsed drawing: the errors of validate, the warnings, and
// a walk over the message table that every text of it was met exactly.
#include "domains/det/checks.h"
#include "domains/det/textform.h"
#include "support/testmain.h"
#include "tests/det/detfixture.h"

#include <QRegularExpression>
#include <QTest>

// Feeds hand-written drawings to det::validate and det::warnings and compares the whole returned
// lists, so the order and number of messages count as much as their wording. Most rows are text:
// base puts extra lines behind kBase, and parsed turns the result into a Document. States set
// directly, such as a scale of 0 or two sheets, are put into the Document after parsing. The two
// comparing tests add their expected messages to seen(), which vocabularyWalk then reads, so it
// has to stay the last slot and run in the same process.
Q_DECLARE_METATYPE(det::Document)

using namespace det;
using detfix::shapeOf;

namespace {

// Every message the cases below compared exactly.
QStringList &seen()
{
    // Created on the first call and then shared by the test slots for the rest of the run. It is
    // returned by reference so that the tests can append to it.
    static QStringList messages;
    return messages;
}

// A valid detail: lines 7 on go into view A (A3 sheet, scale 1, place 10,10).
const QString kBase = QStringLiteral("# Детайл: тест\n"
                                     "Чертеж: Т\n"
                                     "## Материали\n"
                                     "- m №1: М\n"
                                     "## Изглед A: А ; мащаб=1 ; място=10,10\n"
                                     "размер: 0,0 10,0 0,-5\n");

// Parses a fixture and ends the whole run through qFatal if the parser has anything to say. A typo
// in a row then shows as itself instead of as a puzzling difference in the messages of validate.
Document parsed(const QString &text)
{
    QStringList messages;
    Document d = parseDocument(text, &messages);
    if (!messages.isEmpty())
        qFatal("fixture does not parse: %s", qPrintable(messages.join('\n')));
    return d;
}

Document base(const QString &extra)
{
    return parsed(kBase + extra);
}


} // namespace

// Each test is a pair: the _data slot fills rows of a drawing and its expected list, and the slot
// of the same name runs once per row. Qt Test calls the slots in the order of their declaration.
class TestDetChecks : public QObject
{
    Q_OBJECT

private slots:
    void validate_data()
    {
        QTest::addColumn<Document>("drawing");
        QTest::addColumn<QStringList>("errors");
        const QString at = QStringLiteral("Ред 7 (изглед A): ");

        QTest::newRow("valid") << base(QString()) << QStringList();
        QTest::newRow("line with 3 points")
            << base(QStringLiteral("//\n//\n//\n//\n//\n//\n//\nлиния: 0,0 1,0 2,0"))
            << QStringList{"Ред 14 (изглед A): „линия“ е с точно 2 точки, а са 3."};
        QTest::newRow("line with 1 point") << base("линия: 0,0")
                                           << QStringList{at + "„линия“ иска поне 2 точки, а са 1."};
        QTest::newRow("text with 2 points") << base("текст: 0,0 1,1 ; текст=x") << QStringList{at + "„текст“ е с една точка."};
        QTest::newRow("arc with 4 points") << base("дъга: 0,0 1,1 2,0 3,3")
                                           << QStringList{at + "дъгата е с точно 3 точки (начало, точка от дъгата, край)."};
        // Too few and too many points give different texts: 2 points meet the general minimum of
        // 3, while 4 points in the row above meet the arc's own rule of exactly 3.
        QTest::newRow("arc with 2 points") << base("дъга: 0,0 1,1") << QStringList{at + "„дъга“ иска поне 3 точки, а са 2."};
        {
            // The parser asks an outline for 3 points; the check for 2.
            Document d = base(QString());
            // Built by hand with a material and a layer the drawing knows, so that the number of
            // points is the one thing under test.
            Shape s = shapeOf(Shape::Polyline, {{0, 0}, {1, 1}});
            s.closed = true;
            s.material = QStringLiteral("m");
            s.layer = QStringLiteral("construction");
            s.line = 7;
            d.views.last().shapes << s;
            QTest::newRow("outline with 2 points") << d << QStringList();
        }
        // Points 1e-13 apart count as the same, while the 0.001 of the next row does not, so the
        // comparison has a tolerance somewhere between the two.
        QTest::newRow("coinciding points") << base("линия: 0,0 1e-13,0")
                                           << QStringList{at + "двете точки на „линия“ съвпадат."};
        QTest::newRow("nearly coinciding points") << base("линия: 1,1 1.001,1") << QStringList();
        QTest::newRow("rectangle with coinciding corners") << base("правоъгълник: 5,5 5,5")
                                                           << QStringList{at + "двете точки на „правоъгълник“ съвпадат."};
        QTest::newRow("unknown material") << base("правоъгълник zz: 0,0 1,1")
                                          << QStringList{at + "няма материал „zz“ в „## Материали“."};
        QTest::newRow("band without thickness")
            << base("слой m: 0,0 10,0") << QStringList{at + "слоят няма дебелина („слой m 80: …“ или дебелина=… при материала)."};
        QTest::newRow("missing block") << base("блок zz: 0,0")
                                       << QStringList{at + "няма блок „zz“ („## Блок zz: …“)."};
        // A value of nothing but blanks counts as no text, the same as leaving out the key. The
        // two errors come in the order of the lines, 7 and then 8.
        QTest::newRow("texts without text")
            << base("текст: 0,0 ; текст=  \nнадпис: 0,0 1,1")
            << QStringList{at + "„текст“ няма текст (текст=…).", "Ред 8 (изглед A): „надпис“ няма текст (текст=…)."};
        QTest::newRow("level without value") << base("кота: 0,0") << QStringList{at + "котата няма стойност („кота ±0,00: x,y“)."};
        QTest::newRow("position without material or text")
            << base("позиция: 0,0 1,1\nпозиция m: 0,0 1,1\nпозиция: 0,0 1,1 ; текст=4")
            << QStringList{at + "позицията иска материал („позиция xps: връх балонче“) или текст=…."};
        // The last point does not add a segment: four points make two segments and are refused
        // with a text of their own, three points make one and pass.
        QTest::newRow("dimension text over more than one segment")
            << base("размер: 0,0 1,0 2,0 0,-1 ; текст=x\nразмер: 0,0 1,0 0,-1 ; текст=x")
            << QStringList{at + "„текст“ заменя числото само при размер с една отсечка."};
        QTest::newRow("unknown drawing layer") << base("линия: 0,0 1,0 ; чертожен слой=zz")
                                               << QStringList{at + "няма чертожен слой „zz“."};

        QTest::newRow("block elements")
            << base("## Блок b: Б\nлиния: 0,0 1,0 ; чертожен слой=zz\nблок zz: 0,0\n## Блок e: Празен")
            << QStringList{"Ред 9 (блок b): няма блок „zz“ („## Блок zz: …“).", "Ред 9 (блок b): блок в блок не се поддържа.",
                           "Блокът „e“ е празен."};
        {
            // The shape is built without a source line, so the message starts with the block's id
            // and leaves out the "Ред N" part.
            Document d = base(QString());
            Block b{QStringLiteral("anchor"), QStringLiteral("A"), {shapeOf(Shape::Line, {{0, 0}})}};
            d.blocks << b;
            QTest::newRow("element without a line") << d << QStringList{"блок anchor: „линия“ иска поне 2 точки, а са 1."};
        }
        QTest::newRow("sheet element") << base("## Лист\nтекст: 1,1")
                                       << QStringList{"Ред 8 (лист): „текст“ няма текст (текст=…)."};

        // The first holder of a number is not reported, each later one is, under its own id: a
        // keeps 2, b and c are named. Materials without a number, d and e, do not clash with each
        // other.
        QTest::newRow("three materials with №2")
            << base("## Материали\n- a №2: A\n- b №2: B\n- c №2: C\n- d: D\n- e: E")
            << QStringList{"Номер 2 в легендата се повтаря (материал „b“).",
                           "Номер 2 в легендата се повтаря (материал „c“)."};
        QTest::newRow("material only by id")
            << base("## Материали\n- xps №4")
            << QStringList{"Материал „xps“ го няма в базата и няма име („- xps: Име ; запълване=… ; шарка=…“). Виж detail_materials."};
        // Cuts kBase after its first newline, which removes just the title line.
        QTest::newRow("no title") << parsed(kBase.mid(kBase.indexOf('\n') + 1)) << QStringList{"Липсва заглавието („# Детайл: …“)."};
        QTest::newRow("view without title, empty view")
            << base("## Изглед B: ; мащаб=1 ; място=0,0")
            << QStringList{"Изглед „B“ няма заглавие.", "Изглед „B“ е празен."};
        {
            // The scale is set after parsing, so the row tests validate itself, whatever the
            // parser would do with a 0.
            Document d = base(QString());
            d.views.last().scale = 0;
            QTest::newRow("scale 0") << d << QStringList{"Изглед „A“: мащабът е над 0."};
        }
        // The leading newline lets the heading follow text that does not end in one, as in the row
        // with two fragments. The trailing separator lets each row add its own keys. A fragment
        // with no elements of its own is valid, unlike an empty ordinary view.
        const QString fragment = QStringLiteral("\n## Фрагмент f: Ф ; мащаб=2 ; място=0,0 ; ");
        QTest::newRow("fragment") << base(fragment + "от=A ; изрез=0,0 5,5 ; буква=А") << QStringList();
        QTest::newRow("fragment of the sheet")
            << base(fragment + "от=paper ; изрез=0,0 5,5 ; буква=А")
            << QStringList{"Фрагмент „f“: „от=paper“ трябва да е обикновен изглед от същия чертеж."};
        // The replace works on a copy and turns the second heading into fragment g, leaving f
        // valid. The crop 1,0 1,5 has the same x twice, so it spans no area, and g collects all
        // three errors in this order.
        QTest::newRow("fragment of a fragment, no letter, crop on one line")
            << base(fragment + "от=A ; изрез=0,0 5,5 ; буква=А" + QString(fragment).replace("f:", "g:")
                    + "от=f ; изрез=1,0 1,5")
            << QStringList{"Фрагмент „g“: „от=f“ трябва да е обикновен изглед от същия чертеж.",
                           "Фрагмент „g“: „изрез“ е два срещуположни ъгъла в координатите на изходния изглед.",
                           "Фрагмент „g“ няма буква (буква=А)."};
        QTest::newRow("fragment of no view")
            << base(fragment + "от=q ; изрез=0,0 5,5 ; буква=А")
            << QStringList{"Фрагмент „f“: „от=q“ трябва да е обикновен изглед от същия чертеж."};

        const QString executive = QStringLiteral("# Екзекутив\nВид: екзекутив\nПодложка: п.pdf, стр. 1\n");
        QTest::newRow("as-built") << parsed(executive + "## Промени\nлиния: 0,0 10,0\n## Лист\nтекст: 1,1 ; текст=x")
                                  << QStringList();
        QTest::newRow("as-built with an ordinary view")
            << parsed(executive + "## Промени\nлиния: 0,0 10,0\n## Изглед A: А ; мащаб=1 ; място=0,0\nлиния: 0,0 10,0")
            << QStringList{"Екзекутивът има само „## Промени“ (и „## Лист“ за забележки) — изглед „A“ е излишен."};
        // The empty changes section is reported twice, as an empty view and as an as-built drawing
        // without changes, with the missing underlay between them.
        QTest::newRow("as-built without underlay or changes")
            << parsed("# Е\nВид: екзекутив\n## Промени")
            << QStringList{"Изглед „Промени“ е празен.", "Екзекутивът иска „Подложка: файл.pdf, стр. N“ — листа от проекта.",
                           "Екзекутивът няма нито една промяна („## Промени“ и елементи в pt на страницата)."};
        {
            Document d = base(QString());
            d.underlayFile = QStringLiteral("п.pdf");
            QTest::newRow("underlay of a detail") << d << QStringList{"„Подложка“ е само за екзекутив („Вид: екзекутив“)."};
        }
        {
            // With the views cleared the sheet is gone too, hence the error about exactly one
            // sheet. The first row holds its own copy of d, so changing d afterwards for the
            // as-built row leaves it alone. The order differs by kind: the sheet error comes first
            // for a detail and last for an as-built drawing.
            Document d;
            d.title = QStringLiteral("Т");
            d.views.clear();
            QTest::newRow("no views") << d
                                      << QStringList{"Чертежът има точно един лист.",
                                                     "Няма нито един изглед с елементи („## Изглед ид: Заглавие ; мащаб=10 ; място=x,y“)."};
            d.kind = QStringLiteral("екзекутив");
            d.underlayFile = QStringLiteral("п.pdf");
            QTest::newRow("as-built without views")
                << d << QStringList{"Екзекутивът няма нито една промяна („## Промени“ и елементи в pt на страницата).",
                                    "Чертежът има точно един лист."};
        }
        {
            Document d = base(QString());
            // The parsed drawing already brings one sheet view, otherwise the "valid" row would
            // fail, so this one is the second.
            d.views << sheetView();
            QTest::newRow("two sheets") << d << QStringList{"Чертежът има точно един лист."};
        }
    }
    void validate()
    {
        QFETCH(Document, drawing);
        QFETCH(QStringList, errors);
        // The qualified name is needed because the slot of the same name hides the free function.
        QCOMPARE(det::validate(drawing), errors);
        // QCOMPARE returns from the slot on a mismatch, so messages that did not match are never
        // counted as met.
        seen() << errors;
    }

    void warnings_data()
    {
        QTest::addColumn<Document>("drawing");
        QTest::addColumn<QStringList>("warnings");
        // Scale 1 and place 0,0 make the coordinates of the view equal to millimetres on the
        // sheet, so the limits below can be read straight from the points.
        const QString view = QStringLiteral("# Д\nЧертеж: Т\n## Изглед A: А ; мащаб=1 ; място=0,0\n");
        QTest::newRow("none") << base(QString()) << QStringList();
        // Up to 0.5 mm past the edge is tolerated: on a sheet 420 wide, 420.5 passes and 420.51 in
        // the next row is warned about.
        QTest::newRow("0.5 mm past the right edge") << parsed(view + "размер: 400,10 420.5,10 400,5") << QStringList();
        QTest::newRow("0.51 mm past the right edge")
            << parsed(view + "размер: 400,10 420.51,10 400,5")
            << QStringList{"Изглед „A“ излиза извън листа (420×297 mm): заема от 400,5 до 420.51,10. "
                           "Преместете го (място=…) или сменете мащаба."};
        QTest::newRow("above the sheet")
            << parsed(view + "размер: 10,-0.6 20,-0.6 10,5")
            << QStringList{"Изглед „A“ излиза извън листа (420×297 mm): заема от 10,-0.6 до 20,5. "
                           "Преместете го (място=…) или сменете мащаба."};
        // A portrait A4 is 297 high, so y=300 is outside. The ordinary view is added with a level
        // so that it causes no warning about dimensions.
        QTest::newRow("sheet element off a portrait A4")
            << parsed("# Д\nЧертеж: Т\nЛист: A4 изправен\n## Лист\nлиния: 100,290 100,300\n" + view.mid(view.indexOf("##"))
                      + "кота 0: 1,1")
            << QStringList{"Елемент върху листа излиза извън листа (210×297 mm): заема от 100,290 до 100,300. "
                           "Преместете го (място=…) или сменете мащаба."};
        // The extent comes from the crop, not from the text inside: a crop of 30 by 10 at scale 1
        // placed at 400,10 ends at 430,20.
        QTest::newRow("fragment crop off the sheet, fragments need no dimension")
            << base("## Фрагмент f: Ф ; мащаб=1 ; място=400,10 ; от=A ; изрез=0,0 30,10 ; буква=А\nтекст: 1,1 ; текст=x")
            << QStringList{"Изглед „f“ излиза извън листа (420×297 mm): заема от 400,10 до 430,20. "
                           "Преместете го (място=…) или сменете мащаба."};
        // View B has an element but no dimension and is named; view C has no elements and is
        // passed over.
        QTest::newRow("no dimension")
            << base("## Изглед B: Б ; мащаб=1 ; място=0,0\nлиния: 0,0 1,1\n## Изглед C: В ; мащаб=1 ; място=0,0")
            << QStringList{"Изглед „B“ няма нито един размер или кота."};
        QTest::newRow("as-built changes need a dimension too")
            << parsed("# Е\nВид: екзекутив\nПодложка: п.pdf, стр. 1\n## Промени\nлиния: 0,0 10,0")
            << QStringList{"Изглед „Промени“ няма нито един размер или кота."};
        // Material a is used twice but named once, and b is found through the key of a line.
        // Nothing is said of m, which has number 1, nor of c, which appears just inside a block
        // that no view inserts.
        QTest::newRow("unnumbered materials, once each")
            << base("## Материали\n- a: A\n- b: B\n- c: C\n## Изглед B: Б ; мащаб=1 ; място=0,0\nкота 0: 1,1\n"
                    "правоъгълник a: 0,0 1,1\nправоъгълник a: 0,0 2,2\nлиния: 0,0 1,1 ; материал=b\nпозиция m: 0,0 1,1\n"
                    "## Блок k\nправоъгълник c: 0,0 1,1")
            << QStringList{"Материал „a“ е в чертежа, но няма номер — няма да влезе в легендата („- a №N: …“).",
                           "Материал „b“ е в чертежа, но няма номер — няма да влезе в легендата („- b №N: …“)."};
        // A sketch is spared both the warning about unnumbered materials and the one about a
        // missing "Чертеж".
        QTest::newRow("sketch")
            << parsed("# С\nВид: скица\n## Материали\n- a: A\n## Изглед B: Б ; мащаб=1 ; място=0,0\nкота 0: 1,1\n"
                      "правоъгълник a: 0,0 1,1")
            << QStringList();
        // Joins the title line to everything from the first "## " on, which drops the "Чертеж"
        // line between them.
        QTest::newRow("title block without drawing") << parsed(kBase.mid(0, kBase.indexOf("Чертеж")) + kBase.mid(kBase.indexOf("## ")))
                                                     << QStringList{"Антетката няма „Чертеж: …“."};
    }
    void warnings()
    {
        QFETCH(Document, drawing);
        QFETCH(QStringList, warnings);
        QCOMPARE(det::warnings(drawing), warnings);
        seen() << warnings;
    }

    // Every text of the table was met by a case above; runs after them.
    void vocabularyWalk()
    {
        // Fails when this slot is run by itself, since the list is filled by the two tests before
        // it.
        QVERIFY(!seen().isEmpty());
        static const QRegularExpression placeholder(QStringLiteral("%\\d"));
        for (const QString &text : checkMessages()) {
            // Split first and escape afterwards: escaping the whole text would also put a
            // backslash before each %, and it would stay behind in the parts.
            QStringList parts = text.split(placeholder);
            for (QString &part : parts)
                part = QRegularExpression::escape(part);
            // A text "x %1 y" becomes the pattern "x .* y". It is not anchored, so a prefix such
            // as "Ред 7 (изглед A): " does not prevent a match.
            const QRegularExpression re(parts.join(QStringLiteral(".*")));
            bool met = false;
            for (const QString &m : seen())
                met = met || re.match(m).hasMatch();
            // Stops at the first text without a case, so a new entry in checkMessages() needs a
            // row above that produces it.
            QVERIFY2(met, qPrintable(QStringLiteral("no case meets „%1“").arg(text)));
        }
    }
};

ZMO_TEST(TestDetChecks)
#include "tst_checks.moc"
