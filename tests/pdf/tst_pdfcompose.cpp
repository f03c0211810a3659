// New PDFs from drawing pages: a stamp laid over one page of a project, and
// sheets composed of clipped, moved regions with their titles and marks.
#include "formats/pdfcompose.h"
#include "formats/pdfdocument.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using kol::ComposedSheet;
using kol::SheetClip;

// Named, since the area's tests are compiled as one unit.
namespace composetest {

// A filled 40 × 40 pt square over (0, 0)–(40, 40) of a page's PDF space.
QByteArray cornerSquare()
{
    // The operands of re are x, y, width and height with y growing upwards, so the square sits in
    // the bottom-left corner of the unrotated page and its centre is at (20, 20) in PDF space.
    return pdffix::onePage("0 0 0 rg 0 0 40 40 re f");
}

// A source drawing page (A4 at 72 dpi, model = painter coordinates): a
// filled square over (10, 10)–(30, 30) and the word "ОСИ" at (200, 300).
QByteArray squareAndWord()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner block because the PDF is finished only when they
        // are destroyed. The painter is declared last and so goes first, ending its drawing while
        // the writer still exists; returning from inside the block would risk handing back an
        // incomplete file.
        QPdfWriter writer(&buffer);
        // At 72 dpi one painter unit is one point, so the coordinates drawn here can be compared
        // directly with the boxes that PdfDocument reports.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the painter's origin is the corner of the sheet; a margin would shift
        // the square and the word by its width.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.fillRect(QRectF(10, 10, 20, 20), Qt::black);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(QPointF(200, 300), QStringLiteral("ОСИ"));
    }
    return bytes;
}

// Opens the bytes during construction and keeps just the outcome, since the error text is dropped.
// A caller that needs to tell a failed open from an empty page has to look at ok.
struct OpenedPdf
{
    kol::PdfDocument doc;
    bool ok = false;
    explicit OpenedPdf(const QByteArray &bytes)
    {
        QString error;
        ok = doc.openData(bytes, &error);
    }
};

QStringList wordsOf(const kol::PdfDocument &doc, int page)
{
    QStringList out;
    for (const kol::Word &w : doc.words(page))
        out << w.text;
    return out;
}

// Gives the box of the first word equal to text, or a null rectangle when the page has none, which
// is why composeGeometry checks isEmpty() before it measures against the result.
QRectF wordBox(const kol::PdfDocument &doc, int page, const QString &text)
{
    for (const kol::Word &w : doc.words(page))
        if (w.text == text)
            return w.box;
    return {};
}

// The result page at 1 px per pt, and whether the pixel at a model point is dark.
bool darkAt(const QImage &image, double x, double y)
{
    // Coordinates are cut to whole pixels, so 20.9 reads pixel 20. They have to lie inside the
    // image, and they match points only for a page rendered at scale 1 from its own corner.
    return qGray(image.pixel(int(x), int(y))) < 128;
}

QByteArray drawingOfThree()
{
    // A different letter on each page lets a test tell from the text alone which page a sheet was
    // made from: А is page 0, Б page 1 and В page 2.
    return pdffix::writerTextPages({QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В")});
}

// Runs a poppler or qpdf tool over bytes written to a file that stands for
// "@" in args (at the end when no "@"); its output, or "missing".
QString runTool(const QString &program, const QStringList &args, const QByteArray &pdf, int *exitCode)
{
    // The directory and the PDF in it are deleted when this function returns, so the tool has to
    // do its reading before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QFile f(path);
    // A failed write returns an empty text and not "missing", and leaves exitCode untouched. The
    // callers start it at -1, so their check of the tool fails instead of being passed over.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes to disk; the tool is another process and would otherwise
    // find a short file.
    f.close();
    QStringList withFile = args;
    // The match is on a whole argument and the first one is replaced. It is needed where the file
    // is not the last argument: pdftotext takes "-f 1 -l 1 @ -", with the path before the "-" that
    // sends the text to standard output.
    if (const qsizetype at = withFile.indexOf(QStringLiteral("@")); at >= 0)
        withFile[at] = path;
    else
        withFile << path;
    QProcess p;
    p.start(program, withFile);
    // Starting fails when the program is not installed, and the word "missing" lets the caller
    // skip its check. A tool that starts and then reports an error returns its output and exit
    // code instead.
    if (!p.waitForStarted())
        return QStringLiteral("missing");
    p.waitForFinished(60000);
    *exitCode = p.exitCode();
    // Standard error is appended, so a failed check shows the tool's complaint. It also means that
    // a warning from the tool becomes part of the text that the tests compare.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace composetest

using namespace composetest;

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each row, reading it with QFETCH and QTEST.
class TestPdfCompose : public QObject
{
    Q_OBJECT

private slots:
    void stampFailures_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("stamp");
        QTest::addColumn<QString>("error");
        const QByteArray two = pdffix::writerTextPages({QStringLiteral("А"), QStringLiteral("ПЛАН")});
        const QByteArray stamp = pdffix::writerTextPages({QStringLiteral("ЕКЗЕКУТИВ")}, QPointF(100, 400));
        const QString noPage = QStringLiteral("Проектният PDF няма такава страница.");
        // Pages count from 0, so a project of two pages has pages 0 and 1, and 2 is the first
        // index past the end.
        QTest::newRow("page 2 of 2") << two << 2 << stamp << noPage;
        QTest::newRow("page -1") << two << -1 << stamp << noPage;
        QTest::newRow("project not a PDF") << QByteArray("abc") << 0 << stamp
            << QStringLiteral("Проектният PDF не може да бъде прочетен — файлът не е PDF или е повреден.");
        QTest::newRow("stamp not a PDF") << two << 0 << QByteArray("abc")
                                         << QStringLiteral("Наслагването не може да се подготви.");
    }
    void stampFailures()
    {
        QFETCH(QByteArray, project);
        QFETCH(int, page);
        QFETCH(QByteArray, stamp);
        QString error;
        // Failure is told by empty bytes, with the reason in error.
        QVERIFY(kol::stampPage(project, page, stamp, &error).isEmpty());
        QTEST(error, "error");
        // The error pointer is optional: the same failure has to come back as empty bytes without
        // anything being written through a null pointer.
        QVERIFY(kol::stampPage(project, page, stamp, nullptr).isEmpty());
    }

    // One page of the project's size, holding its words and the stamp's;
    // checked by qpdf and poppler as well.
    void stampKeepsOnePageWithBothTexts()
    {
        const QByteArray project = pdffix::writerTextPages({QStringLiteral("А"), QStringLiteral("ПЛАН")});
        QString error;
        const QByteArray out = kol::stampPage(
            project, 1, pdffix::writerTextPages({QStringLiteral("ЕКЗЕКУТИВ")}, QPointF(100, 400)), &error);
        QVERIFY2(!out.isEmpty(), qPrintable(error));
        OpenedPdf result(out), source(project);
        QVERIFY(result.ok && source.ok);
        QCOMPARE(result.doc.pageCount(), 1);
        // The result holds just the stamped page, so its page 0 corresponds to page 1 of the
        // project, the one with "ПЛАН".
        QCOMPARE(result.doc.pageInfo(0).size, source.doc.pageInfo(1).size);
        const QStringList words = wordsOf(result.doc, 0);
        QVERIFY2(words.contains(QStringLiteral("ПЛАН")) && words.contains(QStringLiteral("ЕКЗЕКУТИВ")),
                 qPrintable(words.join(u' ')));
        int code = -1;
        const QString check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check")}, out, &code);
        // The outside tools are optional; without qpdf the check is left out and the test goes on.
        // When qpdf does run, code has to change from -1 to 0.
        if (check != u"missing")
            QVERIFY2(code == 0, qPrintable(check));
        const QString info = runTool(QStringLiteral("pdfinfo"), {}, out, &code);
        // The line break in the pattern pins the count to exactly 1: "Pages: 12" has a 2 where the
        // break is expected and does not match.
        if (info != u"missing")
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    }

    // A stamp drawn at its bottom-left corner lands at the displayed
    // bottom-left corner of the project page whatever the page's rotation.
    void stampFollowsTheDisplayedPage_data()
    {
        QTest::addColumn<QByteArray>("rotate");
        QTest::newRow("0") << QByteArray();
        QTest::newRow("90") << QByteArray("/Rotate 90");
        QTest::newRow("180") << QByteArray("/Rotate 180");
        QTest::newRow("270") << QByteArray("/Rotate 270");
    }
    void stampFollowsTheDisplayedPage()
    {
        QFETCH(QByteArray, rotate);
        // The project's own content is a short line well away from the four sampled points, so a
        // dark pixel there can come only from the stamp.
        const QByteArray project = pdffix::onePage("0 0 1 RG 300 300 m 310 310 l S", rotate);
        QString error;
        const QByteArray out = kol::stampPage(project, 0, cornerSquare(), &error);
        QVERIFY2(!out.isEmpty(), qPrintable(error));
        OpenedPdf result(out);
        QVERIFY(result.ok);
        const QImage image = result.doc.render(0, QRectF(), 1.0, 0);
        QVERIFY(!image.isNull());
        // The size is that of the page as displayed, with width and height exchanged for 90 and
        // 270, so the corners computed below are the ones a reader sees.
        const double w = result.doc.pageInfo(0).size.width(), h = result.doc.pageInfo(0).size.height();
        // Image y grows downwards, so the bottom-left corner is near (0, h). A point 20 pt in from
        // both edges is the centre of the 40 pt square; on a page 842 pt high that is (20, 822). A
        // stamp that turned with the page would darken one of the other three corners.
        QVERIFY(darkAt(image, 20, h - 20));
        QVERIFY(!darkAt(image, w - 20, h - 20));
        QVERIFY(!darkAt(image, 20, 20));
        QVERIFY(!darkAt(image, w - 20, 20));
    }

    void composeFailures_data()
    {
        QTest::addColumn<QList<ComposedSheet>>("sheets");
        QTest::addColumn<QByteArray>("marks");
        QTest::addColumn<QString>("error");
        const QByteArray drawing = drawingOfThree();
        // A sheet that composes without error. Placed before a bad one, it shows that the message
        // counts sheets from 1 and names the one that failed.
        const ComposedSheet fine{QSizeF(842, 595), {SheetClip{drawing, 0, QTransform(), QRectF(0, 0, 842, 595)}}};
        QTest::newRow("no sheets") << QList<ComposedSheet>() << QByteArray()
                                   << QStringLiteral("Сглобката няма листове.");
        QTest::newRow("page beyond the drawing")
            << QList<ComposedSheet>{fine, {QSizeF(842, 595), {SheetClip{drawing, 4, QTransform(), QRectF(0, 0, 10, 10)}}}}
            << QByteArray() << QStringLiteral("Лист 2, изрезка 1: чертежът няма такава страница.");
        QTest::newRow("negative page")
            << QList<ComposedSheet>{{QSizeF(842, 595), {SheetClip{drawing, -1, QTransform(), QRectF(0, 0, 10, 10)}}}}
            << QByteArray() << QStringLiteral("Лист 1, изрезка 1: чертежът няма такава страница.");
        QTest::newRow("marks not a PDF") << QList<ComposedSheet>{fine} << QByteArray("abc")
            << QStringLiteral("Листовете със заглавията и маркировките не могат да се подготвят.");
        QTest::newRow("source not a PDF")
            << QList<ComposedSheet>{{QSizeF(842, 595), {SheetClip{QByteArray("abc"), 0, QTransform(), QRectF(0, 0, 10, 10)}}}}
            << QByteArray()
            << QStringLiteral("Лист 1, изрезка 1: чертежът не може да бъде прочетен — файлът не е PDF или е повреден.");
        // The bad sheets from here on have no clips, so the refusal can come only from their size.
        // One bad dimension is enough, here a width of 0 beside a usable height.
        QTest::newRow("sheet of no size") << QList<ComposedSheet>{fine, {QSizeF(0, 595), {}}} << QByteArray()
                                          << QStringLiteral("Лист 2 не може да се създаде.");
        QTest::newRow("sheet beyond the largest page")
            << QList<ComposedSheet>{{QSizeF(842, 20000), {}}} << QByteArray()
            << QStringLiteral("Лист 1 не може да се създаде.");
        // Comparisons with NaN are false, so tests such as "not above zero" or "too large" would
        // both let this width through; it has to be refused all the same.
        QTest::newRow("sheet of no number") << QList<ComposedSheet>{{QSizeF(qQNaN(), 595), {}}} << QByteArray()
                                            << QStringLiteral("Лист 1 не може да се създаде.");
    }
    void composeFailures()
    {
        QFETCH(QList<ComposedSheet>, sheets);
        QFETCH(QByteArray, marks);
        QString error;
        // Composition is all or nothing: where sheet 1 is good and sheet 2 is not, the result is
        // still empty and not a PDF of one sheet.
        QVERIFY(kol::composeSheets(sheets, marks, &error).isEmpty());
        QTEST(error, "error");
    }

    // A translation moves the source's words by as much; a scale halves
    // them; the clip rect cuts away what lies outside it.
    void composeGeometry()
    {
        const QByteArray source = squareAndWord();
        OpenedPdf src(source);
        QVERIFY(src.ok);
        // The box is measured in the source rather than taken from (200, 300), because that point
        // is the start of the baseline and the box depends on the font in use.
        const QRectF word = wordBox(src.doc, 0, QStringLiteral("ОСИ"));
        QVERIFY(!word.isEmpty());
        // This clip covers the entire sheet, so the first two compositions test the transform
        // alone.
        const QRectF sheetRect(0, 0, 842, 595);
        QString error;

        const QByteArray moved = kol::composeSheets(
            {{QSizeF(842, 595), {SheetClip{source, 0, QTransform::fromTranslate(100, 50), sheetRect}}}}, {}, &error);
        QVERIFY2(!moved.isEmpty(), qPrintable(error));
        OpenedPdf out(moved);
        QCOMPARE(out.doc.pageInfo(0).size, QSizeF(842, 595));
        const QRectF at = wordBox(out.doc, 0, QStringLiteral("ОСИ"));
        // Both axes grow in the direction of the translation, y downwards, so the box has to be
        // 100 further right and 50 lower. Half a point is allowed for rounding in the written
        // file.
        QVERIFY2(std::abs(at.x() - word.x() - 100) <= 0.5 && std::abs(at.y() - word.y() - 50) <= 0.5,
                 qPrintable(QStringLiteral("%1 %2").arg(at.x()).arg(at.y())));
        QVERIFY(std::abs(at.width() - word.width()) <= 0.5 && std::abs(at.height() - word.height()) <= 0.5);

        QTransform half = QTransform::fromTranslate(100, 50);
        // QTransform applies the later call to the coordinates first, so points are halved and
        // then moved: (10, 10) becomes (105, 55). Scaling after the move would halve the offset as
        // well.
        half.scale(0.5, 0.5);
        OpenedPdf scaled(kol::composeSheets({{QSizeF(842, 595), {SheetClip{source, 0, half, sheetRect}}}}, {}, &error));
        const QRectF small = wordBox(scaled.doc, 0, QStringLiteral("ОСИ"));
        QVERIFY(std::abs(small.width() - word.width() / 2) <= 0.5);
        QVERIFY(std::abs(small.height() - word.height() / 2) <= 0.5);

        // The clip is given in sheet coordinates and spans (100, 50) to (160, 110). The source
        // square moves to (110, 60)–(130, 80), inside it, while the word moves to about (300,
        // 350), far outside. A clip read in source coordinates would have removed the square.
        OpenedPdf cut(kol::composeSheets(
            {{QSizeF(842, 595), {SheetClip{source, 0, QTransform::fromTranslate(100, 50), QRectF(100, 50, 60, 60)}}}},
            {}, &error));
        QVERIFY(cut.ok);
        const QImage image = cut.doc.render(0, QRectF(), 1.0, 0);
        QVERIFY(darkAt(image, 120, 70));
        // This point and the next lie inside the clip but 5 pt beyond opposite corners of the
        // square, so they show that the square kept its size and place.
        QVERIFY(!darkAt(image, 105, 55));
        QVERIFY(!darkAt(image, 135, 85));
        const QRectF gone = word.translated(100, 50);
        // The scan runs pixel by pixel along the middle of where the word would be, a line that
        // its letters would cross with dark strokes.
        for (double x = gone.left() + 1; x < gone.right(); x += 1)
            QVERIFY(!darkAt(image, x, gone.center().y()));
    }

    // Page i of the marks lies over sheet i; later sheets get none.
    void marksOverTheirSheets_data()
    {
        QTest::addColumn<QByteArray>("marks");
        QTest::addColumn<QStringList>("expected"); // the marks' words of sheets 1, 2, 3
        QTest::newRow("two pages of marks")
            << pdffix::writerTextPages({QStringLiteral("Л-1"), QStringLiteral("Л-2")}, QPointF(300, 700))
            << QStringList{QStringLiteral("Л-1"), QStringLiteral("Л-2"), QString()};
        // Empty bytes mean that there are no marks and are accepted, unlike bytes that are not a
        // PDF, which fail in composeFailures.
        QTest::newRow("no marks") << QByteArray() << QStringList{QString(), QString(), QString()};
    }
    void marksOverTheirSheets()
    {
        QFETCH(QByteArray, marks);
        QFETCH(QStringList, expected);
        const QByteArray drawing = drawingOfThree();
        QList<ComposedSheet> sheets;
        for (int i = 0; i < 3; ++i)
            sheets.append({QSizeF(595, 842), {SheetClip{drawing, i, QTransform(), QRectF(0, 0, 595, 842)}}});
        QString error;
        const QByteArray out = kol::composeSheets(sheets, marks, &error);
        QVERIFY2(!out.isEmpty(), qPrintable(error));
        // Success has to leave the error text empty, so a caller may rely on either sign.
        QVERIFY(error.isEmpty());
        OpenedPdf result(out);
        QCOMPARE(result.doc.pageCount(), 3);
        const QStringList own{QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В")};
        for (int i = 0; i < 3; ++i) {
            QStringList words = wordsOf(result.doc, i);
            // A count of 1 shows that the sheet's own letter is there exactly once. Removing it
            // leaves just the marks' words, and on the third sheet the join of nothing equals the
            // expected null string.
            QVERIFY(words.removeAll(own[i]) == 1);
            QCOMPARE(words.join(u' '), expected[i]);
        }
    }

    // Vector sources stay vector: no image in the output, and poppler reads
    // each source's words on its own sheet.
    void composedSheetsStayVector()
    {
        const QByteArray drawing = drawingOfThree();
        // The pages are taken out of order and Б is left out, so the result shows that sheets
        // follow the list and not the drawing.
        const QList<ComposedSheet> sheets{
            {QSizeF(595, 842), {SheetClip{drawing, 2, QTransform(), QRectF(0, 0, 595, 842)}}},
            {QSizeF(595, 842), {SheetClip{drawing, 0, QTransform(), QRectF(0, 0, 595, 842)}}}};
        QString error;
        const QByteArray out = kol::composeSheets(sheets, {}, &error);
        QVERIFY2(!out.isEmpty(), qPrintable(error));
        int code = -1;
        const QString images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, out, &code);
        // QSKIP leaves the function, so nothing below runs either. The pdftotext calls need no
        // such test of their own, as both tools come from poppler-utils.
        if (images == u"missing")
            QSKIP("poppler-utils are not installed");
        // Each image in the file would add a line to this table.
        QCOMPARE(images.split(u'\n', Qt::SkipEmptyParts).size(), 2); // the two heading lines only
        // Poppler counts pages from 1 and PdfDocument from 0, so page 1 here is page 0 in the
        // comparisons at the end.
        for (const auto &[page, word] : {std::pair{1, QStringLiteral("В")}, std::pair{2, QStringLiteral("А")}}) {
            const QString text = runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                 QStringLiteral("@"), QStringLiteral("-")},
                out, &code);
            // pdftotext ends a page with a line break and a form feed, which trimmed() removes as
            // white space.
            QCOMPARE(text.trimmed(), word);
        }
        OpenedPdf result(out);
        QCOMPARE(wordsOf(result.doc, 0), QStringList{QStringLiteral("В")});
        QCOMPARE(wordsOf(result.doc, 1), QStringList{QStringLiteral("А")});
    }
};

ZMO_TEST(TestPdfCompose)
#include "tst_pdfcompose.moc"
