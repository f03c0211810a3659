// The drawing tools on a real order store in a temporary folder: their
// messages, one road from writing over checking to the as-built PDF and
// deleting, and the sketch photos and scanned pages shown to the model.
#include "domains/det/catalog.h"
#include "domains/det/drawing.h"
#include "domains/det/drawingtools.h"
#include "domains/det/textform.h"
#include "orders/orderstore.h"
#include "pdf/pdffixtures.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QTest>

namespace tooltest {

// A3 landscape with one section view at 1:10.
QString cokalText(const QString &extra = QString())
{
    // The extra lines land after the last line of view r, so they are read as part of that view
    // and inherit its 1:10 scale. At that scale the 250 × 1100 concrete rectangle takes 25 × 110
    // mm of the sheet.
    return QStringLiteral("# Детайл: цокъл\nВид: детайл\nЛист: A3 легнал\nЧертеж: Д-1\n\n## Материали\n"
                          "- xps №4\n- concrete №1\n\n"
                          "## Изглед r: ВЕРТИКАЛЕН РАЗРЕЗ ; мащаб=10 ; място=118,138\n"
                          "правоъгълник concrete: 0,130 250,1100\nслой xps 80: 250,130 900,130\n"
                          "размер: 0,0 250,0 0,-90\nпозиция xps: 480,90 480,-170\nпозиция concrete: 100,600 -300,700\n")
           + extra;
}

// The file name goes into the base line, so the drawing depends on an input of exactly that name.
// The two lines under the changes heading are the two changes that road() later expects to be
// counted.
QString asBuiltText(const QString &file)
{
    return QStringLiteral("# Екзекутив: промени\nВид: екзекутив\nПодложка: %1, стр. 1\n\n## Промени\n"
                          "линия: 100,100 200,100 ; линия=1\nкота +0,15: 150,200\n")
        .arg(file);
}

// The given orientation goes only into the metadata: the stored pixels stay w × h, and a reader
// has to turn them itself. With the default there is nothing to turn.
QByteArray jpeg(int w, int h, QImageIOHandler::Transformations stored = QImageIOHandler::TransformationNone)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The left half red: upright after a quarter turn it is the top half.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixel(x, y, qRgb(220, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(stored);
    // A failed write aborts the whole test program, since an empty picture would otherwise show up
    // later as a misleading tool answer.
    if (!writer.write(img))
        qFatal("photo not written");
    return bytes;
}

// A fresh order store with one order and the context the tools run in. The context holds a pointer
// to the store in the same object, so a Bed must stay where it was built and not be copied.
struct Bed
{
    // Declared before the store, whose initializer asks it for the folder. Destruction runs the
    // other way round, so the store is gone before its folder object.
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    QString order;
    ToolContext context;

    Bed()
    {
        det::addDocumentKinds(store);
        // The reader ignores its path and returns a default reading, so the made-up bytes that the
        // tests attach need not be readable documents.
        store.setInputReader([](const QString &) { return InputReading(); });
        order = store.create(QStringLiteral("Склад"));
        context.orderId = order;
        context.store = &store;
        context.by = QStringLiteral("агент");
    }
    // The key identifies the input, not the name: a later attach under the same key takes the
    // place of the earlier file even when the name differs. road() uses this to make files
    // disappear. An empty result from the store means failure, and its reason is printed.
    bool attach(const QString &name, const QByteArray &bytes, const QString &key)
    {
        QString error;
        const bool ok = !store.putGeneratedInput(order, name, bytes, key, &error).isEmpty();
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }
    // Each call builds a new tool, so whatever carries over from one call to the next has to go
    // through the store in the context.
    template <class T>
    ToolResult run(const QJsonObject &input)
    {
        T tool;
        return tool.run(input, context);
    }
    ToolResult write(const QString &name, const QString &text)
    {
        return run<WriteDrawingTool>({{"name", name}, {"text", text}});
    }
};

// A missing entry converts to an empty list, so an answer without buttons needs no special case.
QStringList actionsOf(const ToolResult &r)
{
    return r.ui.value(QStringLiteral("actions")).toStringList();
}

} // namespace tooltest

using namespace tooltest;

// Every test, and every row of the data-driven ones, builds its own Bed, so the order of the tests
// does not matter.
class TestDrawingTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("head");   // the answer begins so
        QTest::addColumn<int>("listed");     // "- " lines after it
        // Four bad lines, but only three are expected in the answer. The line from 5,5 to 5,5 can
        // be parsed and fails only in the later check for its zero length, and that check's errors
        // are not reported while the text has parse errors.
        QString parseErrors = cokalText(QStringLiteral("непознато: 1,2\nлиния: а,б 1,1\nлиния: 5,5 5,5\nбалон: 3,3\n"));
        QString checkErrors = cokalText();
        // Each of these lines parses and then fails the check, giving 45 errors, five more than
        // the answer lists.
        for (int i = 0; i < 45; ++i)
            checkErrors += QStringLiteral("линия: 5,5 5,5\n");
        QTest::newRow("upper case, text not read")
            << QStringLiteral("Cokal") << QStringLiteral("# x")
            << QStringLiteral("Името „Cokal“ не става — малки латински букви, цифри и „-“, до 40 знака (cokal, "
                              "skica-1).")
            << 0;
        // One character over the limit of 40. The text is valid, so only the name can cause the
        // refusal.
        QTest::newRow("too long") << QString(41, u'a') << cokalText() << QStringLiteral("Името „") << 0;
        QTest::newRow("three parse errors only") << QStringLiteral("cokal") << parseErrors
                                                 << QStringLiteral("Нищо не е записано:\n- Ред ") << 3;
        QTest::newRow("45 check errors, first 40")
            << QStringLiteral("cokal") << checkErrors << QStringLiteral("Нищо не е записано:\n- ") << 40;
        // A scale finer than the written text holds is refused, naming the scale.
        QTest::newRow("scale 0.0004")
            << QStringLiteral("cokal") << cokalText().replace(QStringLiteral("мащаб=10 ;"), QStringLiteral("мащаб=0.0004 ;"))
            << QStringLiteral("Нищо не е записано:\n- Ред ") << 0;
        // Each row starts with an empty order, so p.pdf is missing although the text itself
        // parses.
        QTest::newRow("as-built over a file not attached")
            << QStringLiteral("ekz") << asBuiltText(QStringLiteral("p.pdf"))
            << QStringLiteral("Нищо не е записано:\n- Няма прикачен PDF „p.pdf“") << 1;
    }
    void writeRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, head);
        QFETCH(int, listed);
        Bed bed;
        const ToolResult r = bed.write(name, text);
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(head), qPrintable(r.text));
        // The parse message must name the field at fault; the row is recognised by its text
        // because the columns hold only the beginning of the answer.
        if (text.contains(QStringLiteral("мащаб=0.0004")))
            QVERIFY2(r.text.contains(QStringLiteral("„мащаб“")), qPrintable(r.text));
        // The first line is the heading, so the line breaks count the listed errors. This also
        // proves that a refused write adds no closing line about the errors left out, unlike the
        // view tool. Rows with 0 skip the count.
        if (listed > 0)
            QCOMPARE(r.text.split(u'\n').size() - 1, listed);
        // A refusal must leave the order without any drawing, not even a partly written one.
        QVERIFY(bed.store.documentIds(bed.order).filter(QStringLiteral("chertezh/")).isEmpty());
    }

    void warningsAndCatalogueNotes()
    {
        Bed bed;
        QString text = QStringLiteral("# Детайл: стени\nЧертеж: Д-2\n\n## Материали\n- xps\n\n");
        // Ten squares of 10 mm on the sheet, 25 mm apart, from x = 20 to x = 245. Each view brings
        // one warning.
        for (int i = 0; i < 10; ++i)
            text += QStringLiteral("## Изглед v%1: ИЗГЛЕД ; мащаб=10 ; място=%2,60\nправоъгълник: 0,0 100,100\n")
                        .arg(i)
                        .arg(20 + i * 25);
        const ToolResult r = bed.write(QStringLiteral("steni"), text);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text.split(u'\n').filter(QRegularExpression(QStringLiteral("^ВНИМАНИЕ: "))).size(), 10);
        // The text for the model carries all ten warnings, while the short lines beside it stop at
        // eight.
        QCOMPARE(r.lines.size(), 8);
        // The material line gives just the code, so its name has to come from the catalogue, and
        // the answer must say so. The line breaks at both ends make this match a whole line.
        QVERIFY(r.text.contains(
            QStringLiteral("\nОт базата: материал „xps“ — XPS (екструдиран полистирен) (от базата).\n")));
    }

    // One drawing from its first write to its deletion, with an as-built
    // drawing and its PDF beside it.
    void road()
    {
        // All steps below share this one order and build on each other, so moving or removing a
        // step changes what the later ones find.
        Bed bed;
        ToolResult r = bed.write(QStringLiteral("cokal"), cokalText());
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("Детайл „cokal“ е записан (chertezh/cokal) — лист 420 × 297 mm · r "
                                               "„ВЕРТИКАЛЕН РАЗРЕЗ“ М 1:10."));
        QVERIFY(lines.last().startsWith(QStringLiteral("Картинката показва целия лист (1568 × 1109 px). ")));
        QCOMPARE(r.images.size(), 1);
        // The longer side is brought to 1568 px and the other follows the sheet: 1568 × 297 / 420
        // = 1108.8, rounded to 1109.
        QCOMPARE(QImage::fromData(r.images.first()).size(), QSize(1568, 1109));
        QCOMPARE(actionsOf(r), QStringList{QStringLiteral("open-chertezh")});
        // The spaces around the name are trimmed, so the document announced beforehand is the same
        // one that the write stores.
        QCOMPARE(WriteDrawingTool().writesDocument({{"name", " cokal "}}, bed.context),
                 bed.order + QStringLiteral("/chertezh/cokal"));
        QCOMPARE(WriteDrawingTool().title({{"name", "cokal"}, {"text", cokalText()}}),
                 QStringLiteral("Чертае детайл „cokal“"));

        const QString second = cokalText(QStringLiteral("текст: 0,-300 ; текст=ЦОКЪЛ\n"));
        r = bed.write(QStringLiteral("cokal"), second);
        QVERIFY(r.text.startsWith(QStringLiteral("Детайл „cokal“ е заменен (chertezh/cokal)")));
        QCOMPARE(bed.store.version(bed.order, QStringLiteral("chertezh/cokal")), 2);
        // What is stored is not the text as sent but the parsed document, completed from the
        // catalogue and rendered again. The expected text is built by the same three steps.
        det::Document expected = det::parseDocument(second, nullptr);
        det::applyCatalog(&expected, nullptr, nullptr);
        QCOMPARE(bed.store.document(bed.order, QStringLiteral("chertezh/cokal")), det::renderDocument(expected));

        // Looking at it.
        r = bed.run<ViewOwnDrawingTool>({{"name", "cokal"}, {"x", 400}, {"y", 280}, {"width", 50}, {"height", 50}});
        QCOMPARE(r.text, QStringLiteral("„cokal“ — участък 400,280 20 × 17 mm от листа."));
        r = bed.run<ViewOwnDrawingTool>({{"name", "cokal"}, {"width", 4}, {"height", 50}});
        QCOMPARE(r.text, QStringLiteral("Участъкът е извън листа (420 × 297 mm) или е под 5 mm."));
        // A width without a height does not make a region, so the whole sheet is shown and the 4
        // mm that was refused above does no harm here.
        r = bed.run<ViewOwnDrawingTool>({{"name", "cokal"}, {"width", 4}});
        QCOMPARE(r.text, QStringLiteral("„cokal“ — целият лист, лист 420 × 297 mm · r „ВЕРТИКАЛЕН РАЗРЕЗ“ М 1:10."));
        QCOMPARE(r.detail, QStringLiteral("1568 × 1109 px"));
        r = bed.run<ViewOwnDrawingTool>({{"name", "x"}});
        QCOMPARE(r.text, QStringLiteral("Няма чертеж „x“ — виж check_drawings."));

        // The as-built drawing and its PDF.
        QVERIFY(bed.attach(QStringLiteral("p.pdf"), pdffix::sample(QStringLiteral("text")), QStringLiteral("proba")));
        r = bed.write(QStringLiteral("ekz"), asBuiltText(QStringLiteral("p.pdf")));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("make_executive прави PDF-а и го слага във входящите.")));
        r = bed.run<MakeExecutiveTool>({{"name", "cokal"}});
        QCOMPARE(r.text, QStringLiteral("„cokal“ е детайл, не екзекутив. Детайлите и скиците се записват с бутоните "
                                        "под check_drawings."));
        r = bed.run<MakeExecutiveTool>({{"name", "x"}});
        QCOMPARE(r.text, QStringLiteral("Няма чертеж „x“ — първо write_drawing с „Вид: екзекутив“."));
        // Made twice on purpose: the second PDF must replace the first instead of adding another
        // input, which the count below confirms.
        for (int i = 0; i < 2; ++i) {
            r = bed.run<MakeExecutiveTool>({{"name", "ekz"}});
            QVERIFY2(!r.isError, qPrintable(r.text));
        }
        QVERIFY(r.text.startsWith(QStringLiteral("Екзекутивът е във входящите: „Екзекутив – p стр. 1.pdf“ (")));
        QVERIFY(r.text.contains(QStringLiteral("— „p.pdf“, стр. 1, с 2 нанесени промени.\n")));
        QVERIFY(r.text.endsWith(QStringLiteral("Кажи това на потребителя.")));
        int made = 0;
        for (const QJsonValue &v : bed.store.inputs(bed.order)) {
            if (v.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Екзекутив – p стр. 1.pdf")) {
                ++made;
                // The PDF is stored under the id of its drawing, and that is how it can be found
                // and replaced later.
                QCOMPARE(v.toObject().value(QStringLiteral("generated")).toString(), QStringLiteral("chertezh/ekz"));
            }
        }
        QCOMPARE(made, 1);

        // Checking both.
        r = bed.run<CheckDrawingsTool>({});
        QVERIFY2(r.text.contains(QStringLiteral("— Детайл „cokal“: ")), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\n   PDF-ът е във входящите: „Екзекутив – p стр. 1.pdf“.\n")));
        QCOMPARE(actionsOf(r), QStringList({QStringLiteral("open-chertezh"), QStringLiteral("save-chertezh-detail"),
                                            QStringLiteral("save-chertezh-pdf")}));
        QVERIFY(r.text.contains(QStringLiteral("Ти не записваш файлове.")));
        // Kept to compare with the next check, where a warning about the missing PDF appears but
        // must not change the totals.
        const QString totals = r.detail;
        QVERIFY2(totals.startsWith(QStringLiteral("2 чертежа · грешки 0 · внимание ")), qPrintable(totals));
        // The as-built PDF gone from the inputs: the warning is back, and
        // still counted as neither.
        QVERIFY(bed.attach(QStringLiteral("друго.pdf"), pdffix::sample(QStringLiteral("text")),
                           QStringLiteral("chertezh/ekz")));
        r = bed.run<CheckDrawingsTool>({});
        QVERIFY(r.text.contains(QStringLiteral("\n   ВНИМАНИЕ: PDF-ът още не е направен — make_executive.")));
        QCOMPARE(r.detail, totals);

        // The project PDF gone: the as-built drawing has errors.
        QVERIFY(bed.attach(QStringLiteral("other.pdf"), pdffix::sample(QStringLiteral("text")), QStringLiteral("proba")));
        r = bed.run<MakeExecutiveTool>({{"name", "ekz"}});
        QVERIFY2(r.text.startsWith(QStringLiteral("Чертежът е с грешки:\n- Няма прикачен PDF „p.pdf“ — ")),
                 qPrintable(r.text));

        // Deleting.
        r = bed.run<DeleteDrawingTool>({{"name", "x"}});
        QCOMPARE(r.text, QStringLiteral("Няма чертеж „x“."));
        r = bed.run<DeleteDrawingTool>({{"name", "cokal"}});
        QCOMPARE(r.text, QStringLiteral("Чертежът „cokal“ е изтрит. Ако е екзекутив, PDF-ът му остава във входящите."));
        // Version 0 means that the document does not exist, although it had reached version 2.
        QCOMPARE(bed.store.version(bed.order, QStringLiteral("chertezh/cokal")), 0);
    }

    // A stored text edited by hand into 45 errors: the first 40 and a count.
    void viewListsFortyErrors()
    {
        Bed bed;
        // A valid write first, so that the document and its file exist before the file is
        // overwritten.
        QVERIFY(!bed.write(QStringLiteral("cokal"), cokalText()).isError);
        QString broken = cokalText();
        for (int i = 0; i < 45; ++i)
            broken += QStringLiteral("линия: 5,5 5,5\n");
        // Written past the tools, because write_drawing would refuse this text.
        QFile file(bed.store.docPath(bed.order, QStringLiteral("chertezh/cokal")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(broken.toUtf8()) > 0);
        // Closing flushes the text to disk; the tool reads the file next.
        file.close();
        const ToolResult r = bed.run<ViewOwnDrawingTool>({{"name", "cokal"}});
        QVERIFY(r.text.startsWith(QStringLiteral("Чертежът е с грешки:\n- ")));
        const QStringList lines = r.text.split(u'\n');
        // The heading, 40 errors and the closing count of the remaining 45 − 40 = 5.
        QCOMPARE(lines.size(), 42);
        QCOMPARE(lines.last(), QStringLiteral("- … и още 5"));
    }

    void checkWithoutDrawings()
    {
        Bed bed;
        const ToolResult r = bed.run<CheckDrawingsTool>({});
        QCOMPARE(r.text, QStringLiteral("В поръчката още няма чертежи."));
        QCOMPARE(r.detail, QStringLiteral("0 чертежа · грешки 0 · внимание 0"));
        QVERIFY(actionsOf(r).isEmpty());
        // Only the id changes and the store stays valid, so an order that does not exist is told
        // apart from one without drawings.
        bed.context.orderId = QStringLiteral("o-няма");
        QCOMPARE(bed.run<CheckDrawingsTool>({}).text, QStringLiteral("Чатът не е към поръчка."));
    }

    // A size of width 0 still counts as valid in Qt, while a default QSize is −1 × −1 and invalid.
    // That lets one column hold a refusal, an exact size or just the longer side.
    void sketchPhoto_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("text"); // the answer begins so
        QTest::addColumn<QSize>("sent");   // invalid: refused; width 0: the longer side
        // The name is found without its extension. The longer side goes from 4032 to 1568, and the
        // other becomes 3024 × 1568 / 4032 = 1176.
        QTest::newRow("whole photo") << QJsonObject{{"file", "скица"}}
                                     << QStringLiteral("„скица.jpg“ — цялата, 1568 × 1176 px (снимката е 4032 × 3024 px).")
                                     << QSize(1568, 1176);
        // From 90 % only 10 % is left of the 20 asked for: 403.2 × 302.4 px, rounded to 403 × 302.
        QTest::newRow("the last tenth") << QJsonObject{{"file", "скица.jpg"}, {"x", 90}, {"y", 90}, {"width", 20},
                                                       {"height", 20}}
                                        << QStringLiteral("„скица.jpg“ — участък, 403 × 302 px") << QSize(403, 302);
        // A quarter of 4032 × 3024 is 1008 × 756. That is below the limit of 1568 and must not be
        // enlarged. The omitted x and y count as 0.
        QTest::newRow("a quarter, not scaled")
            << QJsonObject{{"file", "скица.jpg"}, {"width", 25}, {"height", 25}}
            << QStringLiteral("„скица.jpg“ — участък, 1008 × 756 px") << QSize(1008, 756);
        // The 5 % asked for would be enough, but from 99 only 1 % is left. The minimum of 2 %
        // applies after the cut at the edge.
        QTest::newRow("one percent wide") << QJsonObject{{"file", "скица.jpg"}, {"x", 99}, {"width", 5}, {"height", 50}}
                                          << QStringLiteral("Участъкът е в проценти от снимката (0–100) и е поне 2 % "
                                                            "широк и висок.")
                                          << QSize();
        // Stored as 64 × 48 with a quarter turn, so both the picture and the size named in the
        // answer must be 48 × 64.
        QTest::newRow("upright from its orientation")
            << QJsonObject{{"file", "exif6.jpg"}} << QStringLiteral("„exif6.jpg“ — цялата, 48 × 64 px (снимката е 48 × 64 px).")
            << QSize(48, 64);
        QTest::newRow("pdf page 1") << QJsonObject{{"file", "план"}} << QStringLiteral("„план.pdf“ — цялата, ")
                                    << QSize(0, 1568);
        QTest::newRow("pdf page 3 of 2") << QJsonObject{{"file", "план"}, {"page", 3}}
                                         << QStringLiteral("„план.pdf“ има 2 стр.") << QSize();
        QTest::newRow("docx") << QJsonObject{{"file", "спец"}} << QStringLiteral("„спец.docx“ не е снимка или PDF.")
                              << QSize();
        // The extension lets it through as a picture, and only decoding shows that it is none.
        QTest::newRow("jpg that is none") << QJsonObject{{"file", "счупена"}}
                                          << QStringLiteral("„счупена.jpg“ не се чете като картина: ") << QSize();
        QTest::newRow("unknown") << QJsonObject{{"file", "zzz"}}
                                 << QStringLiteral("Няма прикачен файл „zzz“. Прикачените са: план.pdf; скица.jpg; "
                                                   "спец.docx; exif6.jpg; счупена.jpg.")
                                 << QSize();
    }
    void sketchPhoto()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, text);
        QFETCH(QSize, sent);
        Bed bed;
        // Five different keys, so that no file displaces another. The order matters too: the
        // answer for an unknown name lists them in the order they were attached.
        QVERIFY(bed.attach(QStringLiteral("план.pdf"),
                           pdffix::writerTextPages({QStringLiteral("А"), QStringLiteral("Б")}), QStringLiteral("a")));
        QVERIFY(bed.attach(QStringLiteral("скица.jpg"), jpeg(4032, 3024), QStringLiteral("b")));
        QVERIFY(bed.attach(QStringLiteral("спец.docx"), QByteArray("PK\x03\x04 no document"), QStringLiteral("c")));
        QVERIFY(bed.attach(QStringLiteral("exif6.jpg"), jpeg(64, 48, QImageIOHandler::TransformationRotate90),
                           QStringLiteral("d")));
        QVERIFY(bed.attach(QStringLiteral("счупена.jpg"), QByteArray("not a picture"), QStringLiteral("e")));
        const ToolResult r = bed.run<ViewSketchPhotoTool>(input);
        QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
        QCOMPARE(r.isError, !sent.isValid());
        if (!sent.isValid())
            return;
        // An answer without a picture gives empty bytes and a null image, which then fails the
        // size comparison instead of reading past the list.
        const QImage image = QImage::fromData(r.images.value(0));
        if (sent.width() == 0)
            QCOMPARE(std::max(image.width(), image.height()), sent.height());
        else
            QCOMPARE(image.size(), sent);
        if (input.value(QStringLiteral("file")) == QStringLiteral("exif6.jpg")) {
            // Sizes alone would not reveal a turn in the wrong direction. Red near the top and
            // white near the bottom prove a clockwise one, and the loose limits allow for the
            // colour losses of JPEG.
            QVERIFY(qRed(image.pixel(24, 4)) > 150 && qGreen(image.pixel(24, 4)) < 90);
            QVERIFY(qGreen(image.pixel(24, 60)) > 150);
        }
    }

    void sketchPhotoWithoutInputs()
    {
        Bed bed;
        QCOMPARE(bed.run<ViewSketchPhotoTool>({{"file", "x"}}).text,
                 QStringLiteral("Няма прикачен файл „x“. Прикачените са: няма."));
    }
};

ZMO_TEST(TestDrawingTools)
#include "tst_tools.moc"
