// The acts XML file: its bytes and line ends, stable act ids, what each act
// carries (fields, tables, sketches, attachments, sources), the notes on what
// cannot be carried over, characters XML has no place for, and the export of
// an order's acts with a sketch cut from a real PDF page.
#include "akt/akttest.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include "domains/akt/actsfile.h"
#include "domains/akt/forms.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

using akt::ActEntry;
using akt::Attachment;

namespace {

// xmllint's complaint, empty when the bytes are well-formed XML.
QString lint(const QByteArray &bytes)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    // A missing xmllint is returned as a complaint, so these tests fail without it. There is no
    // fallback to another parser.
    if (!p.waitForStarted())
        return QStringLiteral("xmllint did not start");
    p.write(bytes);
    // Ends standard input, which xmllint reads to its end because of "-"; otherwise the wait below
    // would run into its limit of one minute.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}


// A sketch source that fills every drawing of "plan.pdf" with one shape.
bool planOnly(const Attachment &a, akt::Sketch *sketch)
{
    if (a.file != u"plan.pdf")
        return false;
    akt::SketchShape line;
    // Points chosen for the rounding to two decimals: 12.345678 is written as 12.35, and -0.001 as
    // 0 without a minus sign.
    line.points = {QPointF(0, 0), QPointF(12.345678, -0.001)};
    // This differs from 0.35 by less than the rounding keeps. The expected shape has no Weight
    // attribute, so the writer has to compare with its default by rounded value and not exactly.
    line.weight = 0.3500000001;
    akt::SketchShape text;
    text.kind = akt::SketchShape::Text;
    text.points = {QPointF(1, 2)};
    text.text = QStringLiteral("ос А");
    text.size = 2.52;
    text.stroke = QStringLiteral("#00a0ff");
    sketch->shapes = {line, text};
    return true;
}

} // namespace

// The acts are passed with a pointer to their form, so the parsed form is kept as a member that
// outlives each test's entries. It has sections, which is why the keys below carry the prefix
// "II/".
class TestActsFile : public QObject
{
    Q_OBJECT

    akt::Form m_form;

private slots:
    void initTestCase()
    {
        QVERIFY(akttest::useStubCatalogue());
        m_form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
    }

    void actUuid()
    {
        // The id is computed from the order and the act's document id, so a repeated export gives
        // an act the same id. The third group starts with 5, the version of name-based ids.
        const QString id = akt::actUuid(QStringLiteral("p1"), QStringLiteral("akt/12-02"));
        // As RFC 4122 computes it (Python's uuid.uuid5 gives the same).
        QCOMPARE(id, QStringLiteral("147e8bda-24a9-527e-b888-18807abf7eef"));
        QCOMPARE(id, akt::actUuid(QStringLiteral("p1"), QStringLiteral("akt/12-02")));
        // The two parts are not interchangeable: swapping them must give another id.
        QVERIFY(id != akt::actUuid(QStringLiteral("akt/12-02"), QStringLiteral("p1")));
    }

    void writesTheFile()
    {
        akt::SiteData site;
        // The leading space and the line feed must survive, while the field of blanks only, added
        // next, must be left out. In the third field U+0001 and U+FFFF are each replaced by a
        // space.
        site.fields.insert(QStringLiteral("Строеж"), QStringLiteral(" Склад\nЮг"));
        site.fields.insert(QStringLiteral("Местонахождение"), QStringLiteral("   "));
        site.fields.insert(QStringLiteral("Бележка"), QStringLiteral("a\u0001b\uFFFFc"));
        // A person without a name is still written, with an empty Name, whereas an empty note
        // leaves its attribute out.
        site.persons = {{QStringLiteral("Строител"), QString(), QString()}, {QStringLiteral("Проектант"), QStringLiteral("Мария"), QStringLiteral("б")}};

        akt::Act act;
        act.form = QStringLiteral("2");
        // An act without a number of its own: the file gets Number="1", while the notes still call
        // it № 0.
        act.number = 0;
        act.date = QStringLiteral("1.1.2024");
        act.fields.insert(QStringLiteral("Строеж"), QStringLiteral("Склад \u0001"));
        act.fields.insert(QStringLiteral("II/Дата"), QStringLiteral("09.05.2024"));
        // This field repeats the act's date. It is expected neither among the written fields nor
        // in the notes, unlike „Цвят“ below, which has no place in the form and is reported.
        act.fields.insert(QStringLiteral("Дата"), QStringLiteral("1.1.2024"));
        act.fields.insert(QStringLiteral("Цвят"), QStringLiteral("сив"));
        // The table has three columns. The row of one cell is filled up with two empty ones, and
        // the row of five loses its last two.
        act.tables.insert(QStringLiteral("II/Котировка"), {{QStringLiteral("1")}, {"1", "2", "3", "4", "5"}});
        act.tables.insert(QStringLiteral("Котировка"), {{QStringLiteral("по име")}});
        Attachment document;
        document.caption = QStringLiteral("Разрешение");
        // An attachment with neither caption nor file has nothing to print and is missing from the
        // expected list.
        Attachment noCaption;
        // The order matters: the two drawings of page 1 and page 2 ask for the same place, and
        // only the first can have it. The document with a caption is given first but listed last,
        // after the drawings that could not be read.
        act.attachments = {document,
                           akttest::drawing(QStringLiteral("plan.pdf"), 1, QStringLiteral("Скица на строежа")),
                           akttest::drawing(QStringLiteral("plan.pdf"), 2, QStringLiteral("Скица на строежа")),
                           akttest::drawing(QStringLiteral("lost.pdf"), 4, QString(), QStringLiteral("ос Б")),
                           akttest::drawing(QStringLiteral("plan.pdf"), 4),
                           noCaption};
        act.sources = {QStringLiteral("Разрешение за строеж")};
        // The copy is taken after the act is complete, so the second one repeats its fields and
        // tables and also its unknown field „Цвят“.
        akt::Act second = act;
        second.number = 2;
        second.attachments.clear();
        // The four entries cover a used id, an act without a form and an empty id. The one without
        // a form is skipped silently, so three acts reach the file and no note speaks of the
        // fourth.
        const QList<ActEntry> entries = {{QStringLiteral("same"), act, &m_form},
                                         {QStringLiteral("same"), second, &m_form},
                                         {QStringLiteral("x"), act, nullptr},
                                         {QString(), second, &m_form}};
        QList<QString> notes;
        const QByteArray bytes = akt::writeActsFile(QStringLiteral("Склад"), site, entries,
                                                    [](const Attachment &a, akt::Sketch *s) {
                                                        // Page 4 fails even for plan.pdf, so that one file
                                                        // gives both drawings that are carried over and one
                                                        // that is only listed.
                                                        return a.page != 4 && planOnly(a, s);
                                                    },
                                                    &notes);

        QVERIFY(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        // Looks for a line feed without a carriage return before it. The line feed inside the site
        // field is covered as well, so text has to be converted like the markup.
        QVERIFY(!QRegularExpression(QStringLiteral("[^\\r]\\n")).match(QString::fromUtf8(bytes)).hasMatch());
        const QString lintError = lint(bytes);
        QVERIFY2(lintError.isEmpty(), qPrintable(lintError));
        // Drops the three bytes of the byte order mark and goes back to plain line feeds, which
        // keeps the expected texts below readable.
        const QString text = QString::fromUtf8(bytes.mid(3)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

        QVERIFY(text.contains(QStringLiteral("<ActsDocument FormatVersion=\"1\" Title=\"Склад\">\n  <Site>\n"
                                             "    <Field Key=\"Строеж\"> Склад\nЮг</Field>\n"
                                             "    <Field Key=\"Бележка\">a b c</Field>\n  </Site>\n")));
        QVERIFY(text.contains(QStringLiteral("<Person Role=\"Строител\" Name=\"\"/>\n    <Person Role=\"Проектант\" Name=\"Мария\" Note=\"б\"/>")));
        QVERIFY(text.contains(QStringLiteral("<Act Id=\"same\" Form=\"2\" Number=\"1\" Date=\"1.1.2024\">\n      <Fields>\n"
                                             "        <Field Key=\"Строеж\">Склад  </Field>\n"
                                             "        <Field Key=\"II/Дата\">09.05.2024</Field>\n      </Fields>")));
        // The second act with a used id and the one without an id get random ones.
        const auto ids = QRegularExpression(QStringLiteral("<Act Id=\"([^\"]+)\"")).globalMatch(text);
        QStringList found;
        for (auto it = ids; it.hasNext();)
            found.append(it.next().captured(1));
        QCOMPARE(found.size(), 3);
        QCOMPARE(found.at(0), QStringLiteral("same"));
        // The version tells a random id from a computed one, so a replacement derived from the
        // repeated id would fail here.
        QVERIFY(found.at(1) != found.at(0) && QUuid::fromString(found.at(1)).version() == QUuid::Random);
        QVERIFY(QUuid::fromString(found.at(2)).version() == QUuid::Random);

        // Cells: one per column of the slot; a table under the name only is
        // not written.
        QVERIFY(text.contains(QStringLiteral("<Table Key=\"II/Котировка\">\n          <Row>\n            <Cell>1</Cell>\n"
                                             "            <Cell></Cell>\n            <Cell></Cell>\n          </Row>")));
        // Three acts, each with two rows of three cells.
        QCOMPARE(text.count(QStringLiteral("<Cell>")), 3 * 6); // a row of five cells gives three
        QVERIFY(!text.contains(QStringLiteral("по име")));

        // The first drawing of a slot takes its key, the second its caption.
        QVERIFY(text.contains(QStringLiteral("<Sketch Key=\"II/Скица на строежа\" Width=\"170\" Height=\"110\">\n"
                                             "          <Shape Kind=\"Line\" Points=\"0,0 12.35,0\"/>\n"
                                             "          <Shape Kind=\"Text\" Points=\"1,2\" Stroke=\"#00a0ff\" Text=\"ос А\" Size=\"2.52\"/>")));
        // This drawing has no caption, so its name is made from the file and the page. It carries
        // Caption in place of Key because the form's place is already taken.
        QVERIFY(text.contains(QStringLiteral("<Sketch Caption=\"Чертеж: plan.pdf, стр. 2\" Width=\"170\"")));
        QVERIFY(text.contains(QStringLiteral("<Attachments>\n        <Attachment>ос Б (lost.pdf, стр. 4)</Attachment>\n"
                                             "        <Attachment>Чертеж: plan.pdf, стр. 4</Attachment>\n"
                                             "        <Attachment>Разрешение</Attachment>\n      </Attachments>")));
        QVERIFY(text.contains(QStringLiteral("<Sources>\n        <Source>Разрешение за строеж</Source>\n        <Source>ВНИМАНИЕ: ")));
        // The notice is added to the sources of each written act.
        QCOMPARE(text.count(QStringLiteral("<Source>ВНИМАНИЕ: ")), 3);

        // Notes follow the order of the entries, and within an act the field comes before the
        // drawings. The second and the fourth entry are copies of one act, so the same note stands
        // twice and is not merged.
        QCOMPARE(notes, (QList<QString>{
                            QStringLiteral("Протокол обр. 2 № 0: полето „Цвят“ го няма в образеца — не е пренесено."),
                            QStringLiteral("Протокол обр. 2 № 0: чертежът „lost.pdf“, стр. 4, не може да се прочете — остава само в описа."),
                            QStringLiteral("Протокол обр. 2 № 0: чертежът „plan.pdf“, стр. 4, не може да се прочете — остава само в описа."),
                            QStringLiteral("Протокол обр. 2 № 2: полето „Цвят“ го няма в образеца — не е пренесено."),
                            QStringLiteral("Протокол обр. 2 № 2: полето „Цвят“ го няма в образеца — не е пренесено.")}));
        // No callback: every drawing stays in the list only.
        QList<QString> quiet;
        const QString bare = QString::fromUtf8(akt::writeActsFile(QString(), {}, {{QStringLiteral("a"), act, &m_form}}, {}, &quiet));
        QVERIFY(!bare.contains(QStringLiteral("<Sketch ")));
        QVERIFY(bare.contains(QStringLiteral("<ActsDocument FormatVersion=\"1\">")));
        // One unknown field and four drawings that nobody could draw. The empty title passed above
        // also leaves the Title attribute out.
        QCOMPARE(quiet.size(), 5);

        // A sketch cut short at its cap is told.
        akt::Act one;
        one.form = QStringLiteral("2");
        one.number = 1;
        one.attachments = {akttest::drawing(QStringLiteral("plan.pdf"), 1)};
        QList<QString> capped;
        (void)akt::writeActsFile(QString(), {}, {{QStringLiteral("a"), one, &m_form}},
                                 [](const Attachment &, akt::Sketch *s) {
                                     // The flag alone is enough for the note: the sketch has no
                                     // shapes, and returning true still counts as drawn.
                                     s->simplified = true;
                                     return true;
                                 },
                                 &capped);
        QCOMPARE(capped, QList<QString>{QStringLiteral("Протокол обр. 2 № 1: чертежът „plan.pdf“, стр. 1, има над 50 000 "
                                                       "елемента — пренесен е опростено.")});
    }

    // The order's export: the acts of known forms with their stable ids and
    // a sketch cut from the attached PDF through the drawing engine.
    void orderExport()
    {
        akttest::ActsOrder o;
        // A red line across an A4 page, 2 pt wide.
        const QString pdf = o.root.writeFile(QStringLiteral("src/plan.pdf"),
                                             pdffix::onePage("1 0 0 RG 2 w 100 700 m 300 700 l S"));
        QString error;
        {
            // Skips the test where the PDF engine cannot open even this simple page. The braces
            // release the file before it is added to the order.
            kol::PdfDocument probe;
            if (!probe.open(pdf, &error))
                QSKIP(qPrintable(QStringLiteral("the PDF engine cannot open the drawing: ") + error));
        }
        QVERIFY2(!o.store->addInput(o.order, pdf, &error).isEmpty(), qPrintable(error));
        o.store->waitForExtractions();
        QVERIFY(o.write(QStringLiteral("akt-danni"), QStringLiteral("## Строеж\nСтроеж: Склад\n")));
        // The PDF has one page, so the second attachment asks for a page that does not exist and
        // must end in a note, without harm to the sketch from page 1.
        QVERIFY(o.write(QStringLiteral("akt/2-01"),
                        akttest::actText(QStringLiteral("2"), 1, QStringLiteral("1.3.2024"),
                                         QStringLiteral("## Приложения\n- чертеж: plan.pdf, стр. 1, в Скица на строежа\n"
                                                        "- чертеж: plan.pdf, стр. 2\n"))));
        // An input record whose file lies outside the order's folder is
        // never opened.
        QJsonArray inputs = o.store->inputs(o.order);
        inputs.append(QJsonObject{{"id", "x"}, {"name", "out.pdf"}, {"file", "../../src/plan.pdf"}, {"format", "pdf"}});
        QVERIFY(o.setInputs(inputs));
        QVERIFY(o.write(QStringLiteral("akt/5-01"),
                        akttest::actText(QStringLiteral("5"), 1, QStringLiteral("2.3.2024"),
                                         QStringLiteral("## Приложения\n- чертеж: out.pdf, стр. 1\n"))));
        QList<QString> notes;
        const QByteArray bytes = akt::orderActsFile(o.store.get(), o.order, QStringLiteral("Склад"), &notes);
        const QString text = QString::fromUtf8(bytes);
        QVERIFY2(lint(bytes).isEmpty(), qPrintable(lint(bytes)));
        QVERIFY(text.contains(QStringLiteral("<Act Id=\"%1\" Form=\"2\" Number=\"1\" Date=\"1.3.2024\">")
                                  .arg(akt::actUuid(o.order, QStringLiteral("akt/2-01")))));
        // The size is that of the page in millimetres, not the 170 by 110 of the sketches above:
        // 595 pt * 25.4 / 72 = 209.9 and 842 pt gives 297.04.
        QVERIFY(text.contains(QStringLiteral("<Sketch Key=\"II/Скица на строежа\" Width=\"209.9\" Height=\"297.04\">")));
        // Points become millimetres, and the vertical axis is turned over, since PDF measures from
        // the bottom. The ends at 100 and 300 pt give 35.28 and 105.83; the height is 842 - 700 =
        // 142 pt, or 50.09; the width of 2 pt gives 0.71.
        QVERIFY2(text.contains(QStringLiteral("<Shape Kind=\"Line\" Points=\"35.28,50.09 105.83,50.09\" Stroke=\"#FF0000\" Weight=\"0.71\"/>")),
                 qPrintable(text));
        QCOMPARE(notes, (QList<QString>{
                            QStringLiteral("Протокол обр. 2 № 1: чертежът „plan.pdf“, стр. 2, не може да се прочете — остава само в описа."),
                            QStringLiteral("Акт обр. 5 № 1: чертежът „out.pdf“, стр. 1, не може да се прочете — остава само в описа.")}));
    }
};

ZMO_TEST(TestActsFile)
#include "tst_actsfile.moc"
