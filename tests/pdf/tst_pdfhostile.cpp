// Hostile PDFs: a page tree that lists its own parent, form XObjects that draw
// each other, a content stream that inflates to most of a gigabyte. Text,
// pictures, words and lines end on them with an error for the page; the rest
// of the document stays readable.
#include "formats/docreader.h"
#include "formats/pageview.h"
#include "formats/pdfdocument.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The placeholder takes the page number counted from 1, so pageError(0) speaks of page 1.
const QString kUnreadable = QStringLiteral("Страница %1 не може да бъде прочетена.");
const QString kBeyondLimits = QStringLiteral(
    "Страница %1 не може да бъде прочетена — изисква повече памет или време от допустимото "
    "(файлът е повреден или злонамерен).");

// A file that cannot be opened gives empty bytes; endsWithAnError checks for that first, as empty
// input would be refused for a different reason.
QByteArray hostile(const char *name)
{
    QFile f(QStringLiteral(ZMO_PDF_HOSTILE_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Page 1 with the text "Начало", page 2 the forms that draw each other.
QByteArray textThenForms()
{
    pdffix::RawPdf pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The text actually written is "Start", and otherPagesStayReadable expects that word.
    const int text = pdf.addStream({}, "BT /F1 12 Tf 100 700 Td (Start) Tj ET");
    // Each form names the other in its resources, so both object numbers have to be reserved
    // before either body can be written with set().
    const int formA = pdf.reserve();
    const int formB = pdf.reserve();
    const QByteArray a = QByteArray::number(formA) + " 0 R", b = QByteArray::number(formB) + " 0 R";
    // Each form draws the other eight times, so the work grows eightfold with each level: ten
    // levels already mean 8^10, over a thousand million drawings, from a file of a few hundred
    // bytes of forms.
    const QByteArray draws = "q " + QByteArray("/X Do ").repeated(8) + "Q";
    pdf.set(formA, "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /X "
                       + b + " >> >> /Length " + QByteArray::number(draws.size()) + " >>\nstream\n"
                       + draws + "\nendstream");
    pdf.set(formB, "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /X "
                       + a + " >> >> /Length " + QByteArray::number(draws.size()) + " >>\nstream\n"
                       + draws + "\nendstream");
    const int drawing = pdf.addStream({}, "/X Do");
    // The pages point to their parent and the parent lists the pages, so its number is reserved
    // first and its body set once both pages exist.
    const int pages = pdf.reserve();
    const QByteArray parent = " /Parent " + QByteArray::number(pages) + " 0 R";
    const int p1 = pdf.add("<< /Type /Page" + parent + " /MediaBox [0 0 595 842] /Contents "
                           + QByteArray::number(text) + " 0 R /Resources << /Font << /F1 "
                           + QByteArray::number(font) + " 0 R >> >> >>");
    const int p2 = pdf.add("<< /Type /Page" + parent + " /MediaBox [0 0 595 842] /Contents "
                           + QByteArray::number(drawing) + " 0 R /Resources << /XObject << /X " + a
                           + " >> >> >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + QByteArray::number(p1) + " 0 R "
                       + QByteArray::number(p2) + " 0 R] /Count 2 >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + QByteArray::number(pages) + " 0 R >>"));
}

} // namespace

// Both tests take the same bytes through several readers, DocReader among them, and compare what
// becomes of the bad page. The first expects a file with nothing readable to be refused with the
// page's error; the second expects one bad page beside a good one to cost no more than a note.
class TestPdfHostile : public QObject
{
    Q_OBJECT

private slots:
    void endsWithAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("pageError");
        // The count of pages is still reported as 2, and the error is the plain one: the page
        // cannot be found in the tree, and no limit is mentioned.
        QTest::newRow("page tree listing its parent")
            << hostile("page-tree-cycle.pdf") << 2 << kUnreadable.arg(1);
        QTest::newRow("forms drawing each other")
            << hostile("forms-drawing-each-other.pdf") << 1 << kBeyondLimits.arg(1);
        // The shift by 20 turns MiB into bytes: 768 × 1048576 = 805306368.
        QTest::newRow("content inflating to 768 MiB")
            << pdffix::inflatingPage(qint64(768) << 20) << 1 << kBeyondLimits.arg(1);
    }
    void endsWithAnError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, pages);
        QFETCH(QString, pageError);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("чертеж.pdf"));
        QFile f(path);
        // DocReader and pageview take a path, so the bytes go to disk; PdfDocument below is given
        // the same bytes from memory.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();

        const DocContent c = DocReader::read(path);
        QVERIFY(!c.ok);
        QCOMPARE(c.error, QStringLiteral("PDF файлът не може да бъде прочетен. ") + pageError);

        const PageView v = pageview::view(path, QStringLiteral("чертеж.pdf"), QStringLiteral("pdf"),
                                          1, QString());
        QVERIFY(!v.ok);
        QCOMPARE(v.error, QStringLiteral("„чертеж.pdf“: ") + pageError);

        kol::PdfDocument doc;
        QString error;
        // Opening succeeds, because the failure belongs to the page and not to the document. It
        // shows in pageInfo and pageError.
        QVERIFY2(doc.openData(bytes, &error), qPrintable(error));
        QCOMPARE(doc.pageCount(), pages);
        QCOMPARE(doc.pageInfo(0).page, -1);
        QCOMPARE(doc.pageError(0), pageError);
        // The readers return their ordinary empty values for such a page, so a caller needs
        // pageError to tell it from a blank one.
        QVERIFY(doc.render(0, QRectF(), 1.0, 500).isNull());
        QVERIFY(doc.words(0).isEmpty());
        QVERIFY(doc.segments(0, 0).isEmpty());
        QVERIFY(doc.text(0).isEmpty());
        QCOMPARE(doc.scanScale(0), 0.0);
    }

    // A hostile page costs only itself: the other pages are read, the note
    // names the one left out.
    void otherPagesStayReadable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("смесен.pdf"));
        const QByteArray bytes = textThenForms();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.pages, 2);
        // The page that was left out keeps its heading with no text after it, so the page numbers
        // in the text still agree with the document.
        QCOMPARE(c.text, QStringLiteral("--- стр. 1 ---\nStart\n\n--- стр. 2 ---"));
        // A page left out of a successful read is reported in the note and not in the error, and
        // counted from 1.
        QCOMPARE(c.note, kBeyondLimits.arg(2));

        kol::PdfDocument doc;
        QVERIFY(doc.openData(bytes, nullptr));
        // The good page has to work in the same document that holds the bad one, picture included.
        QCOMPARE(doc.pageInfo(0).page, 0);
        QVERIFY(doc.pageError(0).isEmpty());
        QVERIFY(!doc.render(0, QRectF(), 0.5, 0).isNull());
        QCOMPARE(doc.pageInfo(1).page, -1);
        QCOMPARE(doc.pageError(1), kBeyondLimits.arg(2));
    }
};

ZMO_TEST(TestPdfHostile)
#include "tst_pdfhostile.moc"
