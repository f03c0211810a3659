// The drawing documents of an order and as-built drawings over pages of
// project PDFs, in a real order store in a temporary folder.
#include "domains/det/drawing.h"
#include "domains/det/executive.h"
#include "formats/pdfcompose.h"
#include "formats/pdfdocument.h"
#include "orders/orderstore.h"
#include "pdf/pdffixtures.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace storagetest {

// A sound detail drawing titled by its name.
QString detailText(const QString &title)
{
    // Both places marked %1 get the same title, so the drawing field equals the name passed in.
    // The material has a number and no name, which leaves the name to be filled from the
    // catalogue.
    return QStringLiteral("# Детайл: %1\nВид: детайл\nЛист: A4 изправен\nЧертеж: %1\nОбект: Склад\n\n"
                          "## Материали\n- concrete №1: — плоча\n\n"
                          "## Изглед a: РАЗРЕЗ ; мащаб=10 ; място=40,60\n"
                          "правоъгълник concrete: 0,0 1000,160\nразмер: 0,0 1000,0 0,-80\n")
        .arg(title);
}

// An as-built drawing over page `page` of `file`: a 10 mm line from the page
// point (283.46, 141.73), 1 mm wide.
QString asBuiltText(const QString &file, int page)
{
    // Positions are in page points and the width in millimetres. From 283.46 to 311.81 is 28.35
    // pt, or 10 mm, so the line starts 100 mm from the left and lies 50 mm from the top.
    return QStringLiteral("# Екзекутив: промени\nВид: екзекутив\nПодложка: %1, стр. %2\n\n## Промени\n"
                          "линия: 283.46,141.73 311.81,141.73 ; линия=1\n")
        .arg(file)
        .arg(page);
}

// A landscape page of 841.89 × 595.28 pt with the word PLAN and a blue square
// of 20 mm in its bottom-left corner.
QByteArray landscapePage()
{
    // PDF counts from the bottom-left corner, so the square of 56.69 pt lies at the bottom of the
    // page, while the drawings over it count from the top.
    return pdffix::onePage("0 0 1 rg 0 0 56.69 56.69 re f BT /F1 24 Tf 400 300 Td (PLAN) Tj ET", {},
                           "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>",
                           "[0 0 841.89 595.28]");
}

bool isRed(QRgb c)
{
    // The limits leave room for softened edges. #C00000 has red 192 and passes, while white fails
    // on its green and blue.
    return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90;
}

bool isBlue(QRgb c)
{
    // The pure blue of the test page passes; white and the red of the changes do not.
    return qBlue(c) > 150 && qRed(c) < 90 && qGreen(c) < 90;
}

struct Fixture
{
    // The folder must be declared before the store, which takes its path from it. Members are
    // destroyed in reverse order, so the store goes before its folder.
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    QString order;

    Fixture()
    {
        // The drawing kinds are added before the order is created or anything is written, so the
        // store knows ids such as chertezh/a.
        det::addDocumentKinds(store);
        // An empty reading stands in for the real reader, so attaching an input does not depend on
        // what its content says.
        store.setInputReader([](const QString &) { return InputReading(); });
        order = store.create(QStringLiteral("Склад"));
    }
    bool put(const QString &name, const QString &text, QString *why = nullptr)
    {
        QString error;
        // The write goes through the store's own check of the text, so a drawing with errors is
        // refused here just as in use.
        const bool ok = store.write(order, det::drawingDocId(name), text, QStringLiteral("тест"), QString(),
                                    -1, &error);
        // A caller that passes a target gets the error and judges it alone; otherwise a failure
        // goes to the test log.
        if (why)
            *why = error;
        else if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }
    // Attaches the bytes as an input of that name, replacing the earlier
    // input put under the same key.
    bool attach(const QString &name, const QByteArray &bytes, const QString &key = QStringLiteral("proba"))
    {
        QString error;
        // The store answers with the id of the input, and an empty id means that it was not taken.
        const QString id = store.putGeneratedInput(order, name, bytes, key, &error);
        if (id.isEmpty())
            qWarning("%s", qPrintable(error));
        return !id.isEmpty();
    }
    det::Document asBuilt(const QString &file, int page) const
    {
        QStringList errors;
        // This only parses. The sheet does not have the size of the page until prepareExecutive is
        // called on the result.
        det::Document d = det::loadText(asBuiltText(file, page), &errors);
        if (!errors.isEmpty())
            qWarning("%s", qPrintable(errors.join(u'\n')));
        return d;
    }
};

// Runs a poppler tool; its exit code, or -1 when it cannot start.
int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return -1;
    // Output is read after the wait, so that it is complete for a tool that ends within the
    // minute.
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

} // namespace storagetest

using namespace storagetest;

// Tests that need a store build their own Fixture, so drawings and inputs of one test are not seen
// by another.
class TestDetStorage : public QObject
{
    Q_OBJECT

private slots:
    void documentKind()
    {
        det::ChertezhDocument kind;
        QCOMPARE(kind.id(), QStringLiteral("chertezh"));
        QCOMPARE(kind.title(), QStringLiteral("Чертеж"));
        QCOMPARE(kind.icon(), QStringLiteral("architecture"));
        QCOMPARE(kind.viewer(), QStringLiteral("chertezh"));
        QCOMPARE(kind.fileName(QStringLiteral("chertezh/cokal")), QStringLiteral("чертежи/cokal.md"));
        QCOMPARE(kind.titleFor(QStringLiteral("chertezh/cokal")), QStringLiteral("Чертеж „cokal“"));
        QVERIFY(!kind.autoCreate());
        QVERIFY(kind.owns(QStringLiteral("chertezh/a")));
        // The prefix is matched by case, so a capital letter makes it a foreign id.
        QVERIFY(!kind.owns(QStringLiteral("Chertezh/a")));
        QCOMPARE(det::drawingName(QStringLiteral("chertezh/skica-1")), QStringLiteral("skica-1"));
        QCOMPARE(det::drawingName(QStringLiteral("CHERTEZH/skica-1")), QString());
        QCOMPARE(det::drawingName(QStringLiteral("kol")), QString());
        // The prefix alone gives an empty name, the same answer as for an id of another kind.
        QCOMPARE(det::drawingName(QStringLiteral("chertezh/")), QString());
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("cokal") << QStringLiteral("cokal") << true;
        QTest::newRow("skica-1") << QStringLiteral("skica-1") << true;
        // The longest name allowed is 40 characters, and the next row is one over.
        QTest::newRow("40") << QString(40, u'a') << true;
        QTest::newRow("41") << QString(41, u'a') << false;
        QTest::newRow("upper") << QStringLiteral("Cokal") << false;
        QTest::newRow("leading dash") << QStringLiteral("-a") << false;
        QTest::newRow("underscore") << QStringLiteral("a_b") << false;
        QTest::newRow("cyrillic") << QStringLiteral("цокъл") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral("a.b") << false;
    }
    void names()
    {
        QFETCH(QString, name);
        // QTEST compares the result with the column named in its second argument, so that column
        // needs no fetch.
        QTEST(det::validDrawingName(name), "valid");
    }

    void parseErrorsOnlyAreReported()
    {
        det::ChertezhDocument kind;
        // The element line lacks the colon after its coordinates' keyword, which makes it
        // unreadable.
        QStringList errors;
        // A bad element line and a view without dimensions: only the line is told.
        QVERIFY(!kind.validate(QStringLiteral("# Детайл: т\n## Изглед a: А\nлиния 0,0 10,0\n"), &errors));
        QVERIFY(!errors.isEmpty());
        for (const QString &e : errors)
            QVERIFY2(e.startsWith(QStringLiteral("Ред ")), qPrintable(e));
        // Emptied so that a failure below prints only what the sound text caused.
        errors.clear();
        QVERIFY2(kind.validate(detailText(QStringLiteral("т")), &errors), qPrintable(errors.join(u'\n')));

        Fixture f;
        QString why;
        QVERIFY(!f.put(QStringLiteral("bad"), QStringLiteral("# Детайл: т\n## Изглед a: А\nлиния 0,0 10,0\n"), &why));
        // The store puts the drawing's title in front and then the parser's message with its line
        // number, so the user learns both the document and the place.
        QVERIFY(why.startsWith(QStringLiteral("Документът „Чертеж bad“ не е записан: Ред ")));
    }

    void loadingInNameOrder()
    {
        Fixture f;
        // An order without drawings gives an empty list and not a failure.
        QVERIFY(det::loadDrawings(&f.store, f.order).isEmpty());
        // Written out of order on purpose, so the sorted list below cannot come from the order of
        // writing.
        for (const QString &name : {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a-2")})
            QVERIFY(f.put(name, detailText(name)));
        const QList<det::StoredDrawing> all = det::loadDrawings(&f.store, f.order);
        QStringList names;
        for (const det::StoredDrawing &d : all) {
            names << d.name;
            QCOMPARE(d.id, det::drawingDocId(d.name));
            // The first write of a document gives version 1.
            QCOMPARE(d.version, 1);
            QCOMPARE(d.errors, QStringList());
            QCOMPARE(d.document.drawing, d.name);
            // Completed from the catalogue.
            QCOMPARE(d.document.material(QStringLiteral("concrete"))->name, QStringLiteral("Стоманобетон"));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("a"), QStringLiteral("a-2"), QStringLiteral("b")}));

        det::StoredDrawing one;
        QVERIFY(det::loadDrawing(&f.store, f.order, QStringLiteral("a-2"), &one));
        QCOMPARE(one.name, QStringLiteral("a-2"));
        det::StoredDrawing untouched;
        // A marker value that shows whether a failed load writes to its target.
        untouched.name = QStringLiteral("x");
        // The leading space is not trimmed away: the name is refused although a drawing called a
        // exists.
        QVERIFY(!det::loadDrawing(&f.store, f.order, QStringLiteral(" a"), &untouched));
        QCOMPARE(untouched.name, QStringLiteral("x"));
        // A missing store is answered with false, and an unknown order on the next line with an
        // empty list.
        QVERIFY(!det::loadDrawing(nullptr, f.order, QStringLiteral("a"), &one));
        QVERIFY(det::loadDrawings(&f.store, QStringLiteral("nosuch")).isEmpty());
    }

    void asBuiltTakesItsPage()
    {
        Fixture f;
        QVERIFY(f.attach(QStringLiteral("p.pdf"), landscapePage()));
        QVERIFY(f.put(QStringLiteral("eks"), asBuiltText(QStringLiteral("p.pdf"), 1)));
        det::StoredDrawing d;
        QVERIFY(det::loadDrawing(&f.store, f.order, QStringLiteral("eks"), &d));
        QCOMPARE(d.errors, QStringList());
        // The sheet comes from the page and not from the text: 841.89 pt × 25.4 / 72 is 297 mm,
        // and 595.28 pt is 210 mm.
        QCOMPARE(d.document.sheetFormat, QStringLiteral("Custom"));
        QVERIFY(qAbs(d.document.sheetWidth - 297) < 0.01 && qAbs(d.document.sheetHeight - 210) < 0.01);

        // Another input put in its place: the drawing still loads, on its parsed sheet.
        QVERIFY(f.attach(QStringLiteral("other.pdf"), landscapePage()));
        QVERIFY(det::loadDrawing(&f.store, f.order, QStringLiteral("eks"), &d));
        // Loading succeeds and still carries errors, so a true result alone does not mean that the
        // page was found.
        QVERIFY(!d.errors.isEmpty());
        QCOMPARE(d.errors.last(), QStringLiteral("Няма прикачен PDF „p.pdf“ — подложката е лист от проекта (виж "
                                                 "list_drawings)."));
        // Without its page the sheet keeps the format a new Document has, not the Custom one from
        // the first load.
        QCOMPARE(d.document.sheetFormat, det::Document().sheetFormat);
    }

    void underlayFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        // This file is attached, but as it is no PDF it gets the same message as one that is
        // absent.
        QTest::newRow("spreadsheet") << QStringLiteral("смета.xlsx") << 1
                                     << QStringLiteral("Няма прикачен PDF „смета.xlsx“ — подложката е лист от проекта "
                                                       "(виж list_drawings).");
        QTest::newRow("not attached") << QStringLiteral("няма.pdf") << 1
                                      << QStringLiteral("Няма прикачен PDF „няма.pdf“ — подложката е лист от проекта "
                                                        "(виж list_drawings).");
        // Pages count from 1, so with two pages both 3 and 0 fall outside.
        QTest::newRow("page 3 of 2") << QStringLiteral("p.pdf") << 3
                                     << QStringLiteral("„p.pdf“ има 2 стр. — няма стр. 3.");
        QTest::newRow("page 0") << QStringLiteral("p.pdf") << 0 << QStringLiteral("„p.pdf“ има 2 стр. — няма стр. 0.");
    }
    void underlayFailures()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QString, message);
        Fixture f;
        QVERIFY(f.attach(QStringLiteral("p.pdf"), pdffix::writerTextPages({QStringLiteral("А"), QStringLiteral("Б")})));
        // The second key keeps this input beside the PDF; under the default key it would take its
        // place.
        QVERIFY(f.attach(QStringLiteral("смета.xlsx"), QByteArray("PK"), QStringLiteral("smeta")));
        det::Document d = f.asBuilt(QStringLiteral("p.pdf"), 1);
        // Set on the parsed drawing and not in its text, so that page 0 and the odd file reach the
        // underlay check whatever the parser thinks of them.
        d.underlayFile = file;
        d.underlayPage = page;
        const det::Document before = d;
        QString why;
        QVERIFY(!det::prepareExecutive(&f.store, f.order, &d, &why));
        QCOMPARE(why, message);
        // A failed preparation leaves the drawing as it was, with no sheet half changed.
        QCOMPARE(d, before);
        // Cleared so that the message checked next must come from the PDF call and not from the
        // preparation.
        why.clear();
        QVERIFY(det::executivePdf(&f.store, f.order, d, QString(), &why).isEmpty());
        QCOMPARE(why, message);
        // The picture falls back to the drawing on white.
        QVERIFY(!det::previewImage(&f.store, f.order, d, 400, QRectF()).isNull());
    }

    void previewOverThePage()
    {
        Fixture f;
        QVERIFY(f.attach(QStringLiteral("p.pdf"), landscapePage()));
        det::Document d = f.asBuilt(QStringLiteral("p.pdf"), 1);
        // Preparing first gives the drawing its 297 × 210 mm sheet, on which the pixel positions
        // below rest.
        QVERIFY(det::prepareExecutive(&f.store, f.order, &d, nullptr));

        // 10 px per mm: the change from 100 mm to 110 mm, 50 mm from the top.
        const QImage whole = det::previewImage(&f.store, f.order, d, 2970, QRectF());
        QCOMPARE(whole.size(), QSize(2970, 2100));
        // Pixel (1050, 500) is 105 mm across and 50 mm down, the middle of the line. The next two
        // points lie 5 mm before its start and 3 mm below it, clear of its 1 mm width.
        QVERIFY(isRed(whole.pixel(1050, 500)));
        QVERIFY(!isRed(whole.pixel(950, 500)));
        QVERIFY(!isRed(whole.pixel(1050, 530)));
        QVERIFY(isBlue(whole.pixel(100, 2000))); // the project page under it

        // 1568 px over 100 mm is 15.68 px per mm. The point checked is 55 mm and 25 mm into a
        // region that starts at (50, 25), so it is again (105, 50) on the sheet.
        const QImage region = det::previewImage(&f.store, f.order, d, 1568, QRectF(50, 25, 100, 50));
        QVERIFY(qAbs(region.width() - 1568) <= 1 && qAbs(region.height() - 784) <= 1);
        QVERIFY(isRed(region.pixel(int(15.68 * 55), int(15.68 * 25))));

        // Without its page the changes still show, on white.
        d.underlayFile = QStringLiteral("няма.pdf");
        // The drawing keeps the sheet size from its preparation, so the same pixels can be checked
        // after its page is gone.
        const QImage white = det::previewImage(&f.store, f.order, d, 2970, QRectF());
        QVERIFY(isRed(white.pixel(1050, 500)));
        QVERIFY(!isBlue(white.pixel(100, 2000)));
    }

    void asBuiltPdf()
    {
        Fixture f;
        QVERIFY(f.attach(QStringLiteral("p.pdf"), landscapePage()));
        det::Document d = f.asBuilt(QStringLiteral("p.pdf"), 1);
        QVERIFY(det::prepareExecutive(&f.store, f.order, &d, nullptr));
        QString why;
        const QByteArray pdf = det::executivePdf(&f.store, f.order, d, QStringLiteral("ВНИМАНИЕ: проба"), &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));
        kol::PdfDocument out;
        QVERIFY(out.openData(pdf, &why));
        QCOMPARE(out.pageCount(), 1);
        // The result keeps the size of the project page in points, within 1 pt for rounding.
        const QSizeF size = out.pageInfo(0).size;
        QVERIFY2(qAbs(size.width() - 841.89) <= 1 && qAbs(size.height() - 595.28) <= 1,
                 qPrintable(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())));

        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("e.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        // Closing flushes the file to disk before another process reads it.
        file.close();
        QByteArray text;
        // Only a tool that cannot start skips the test; one that runs and fails is left to the
        // text checks below.
        if (runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, &text) < 0)
            QSKIP("poppler-utils are not installed");
        QVERIFY(text.contains("PLAN"));
        // Extraction may break the warning over lines or add spaces, so runs of white space are
        // joined before the search.
        QVERIFY(QString::fromUtf8(text).simplified().contains(QStringLiteral("ВНИМАНИЕ: проба")));
        // Page and changes stay vectors: no image at all, only the list's two heading lines.
        QByteArray images;
        QCOMPARE(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, &images), 0);
        // Trimming removes the last line end, which would otherwise count as a third, empty entry.
        QCOMPARE(images.trimmed().split('\n').size(), 2);
    }

    // A project page turned by /Rotate 90: the changes land on the page as
    // it is displayed.
    void asBuiltOnATurnedPage()
    {
        QTemporaryDir tmp;
        const QString plain = tmp.filePath(QStringLiteral("plain.pdf"));
        const QString turned = tmp.filePath(QStringLiteral("turned.pdf"));
        QFile file(plain);
        const QByteArray page = landscapePage();
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(page) == page.size());
        file.close();
        // The turn is made by a real tool, so both a missing qpdf and a failed run skip the test.
        if (runTool(QStringLiteral("qpdf"), {QStringLiteral("--rotate=+90"), plain, turned}) != 0)
            QSKIP("qpdf is not installed");
        QFile rotated(turned);
        QVERIFY(rotated.open(QIODevice::ReadOnly));

        Fixture f;
        QVERIFY(f.attach(QStringLiteral("r.pdf"), rotated.readAll()));
        det::Document d = f.asBuilt(QStringLiteral("r.pdf"), 1);
        QVERIFY(det::prepareExecutive(&f.store, f.order, &d, nullptr));
        // Width and height are swapped against the flat page: the drawing takes the size as seen
        // after the turn.
        QVERIFY(qAbs(d.sheetWidth - 210) < 0.01 && qAbs(d.sheetHeight - 297) < 0.01);
        QString why;
        const QByteArray pdf = det::executivePdf(&f.store, f.order, d, QString(), &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));

        const QString out = tmp.filePath(QStringLiteral("e.pdf"));
        QFile written(out);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write(pdf) == pdf.size());
        written.close();
        // At 72 dots per inch one pixel is one point, so page positions can be read straight from
        // the picture. With -singlefile the name gets no page number and the result is e.png.
        if (runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), out, tmp.filePath(QStringLiteral("e"))})
            != 0)
            QSKIP("poppler-utils are not installed");
        const QImage image(tmp.filePath(QStringLiteral("e.png")));
        QVERIFY(!image.isNull());
        QVERIFY(qAbs(image.width() - 595) <= 1 && qAbs(image.height() - 842) <= 1);
        // 1 px per pt: the change runs from x 283 to 312 at y 142.
        QVERIFY(isRed(image.pixel(297, 142)));
        // Red here would mean that the height was counted from the bottom, and red at the next
        // point that the two axes were swapped by the turn.
        QVERIFY(!isRed(image.pixel(297, 842 - 142)));
        QVERIFY(!isRed(image.pixel(142, 297)));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("underlay");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        // Characters unfit for file names go, with no double space left behind, and so does the
        // ending .pdf before the page number is added.
        QTest::newRow("unsafe characters") << QStringLiteral("Ситуация: кв.5*.pdf") << 2
                                           << QStringLiteral("Екзекутив – Ситуация кв.5 стр. 2.pdf");
        // A slash or question mark between letters leaves one space, so the words do not run
        // together.
        QTest::newRow("slash and question mark") << QStringLiteral("a/b?c.pdf") << 1
                                                 << QStringLiteral("Екзекутив – a b c стр. 1.pdf");
        // The cut applies to the underlay's name alone; the words before it and the page number
        // after it are kept whole.
        QTest::newRow("cut to 80") << QString(100, u'я') + QStringLiteral(".pdf") << 3
                                   << QStringLiteral("Екзекутив – %1 стр. 3.pdf").arg(QString(80, u'я'));
    }
    void fileNames()
    {
        QFETCH(QString, underlay);
        QFETCH(int, page);
        // Only the underlay's file and page are set, and no store is needed: the name is built
        // from these fields without looking for the PDF.
        det::Document d;
        d.underlayFile = underlay;
        d.underlayPage = page;
        QTEST(det::executiveFileName(d), "name");
    }
};

ZMO_TEST(TestDetStorage)
#include "tst_storage.moc"
