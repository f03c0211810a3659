// The text of a PDF page with what its annotations show: form-field values
// and text boxes after the page's own text, hidden ones left out, and the
// flattening under the same limits as the page's other reading.
#include "formats/docreader.h"
#include "formats/pdfdocument.h"
#include "pdf/pdffixtures.h"
#include "support/officecorpus.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray ref(int n)
{
    return QByteArray::number(n) + " 0 R";
}

struct Annotation
{
    QByteArray subtype; // "Widget", "FreeText"
    int flags;          // 2: hidden, 4: print
    QByteArray shown;   // the text its appearance draws
    QByteArray yTop;    // where it stands on the page
};

// A one-page document: `text` in Helvetica in the page's content, and the
// annotation objects `annots` ("n 0 R" each).
QByteArray annotatedPage(pdffix::RawPdf &pdf, int font, const QByteArray &text, const QByteArray &annots)
{
    const int content = pdf.addStream({}, text.isEmpty() ? QByteArray() : "BT /F1 12 Tf 100 700 Td (" + text + ") Tj ET");
    const int pages = pdf.reserve();
    const int page = pdf.add("<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 595 842] /Contents " + ref(content)
                             + " /Resources << /Font << /F1 " + ref(font) + " >> >> /Annots [" + annots + "] >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
}

// One page with `text` and the annotations, each with an appearance stream
// that writes its text in Helvetica.
QByteArray pageWithAnnotations(const QByteArray &text, const QList<Annotation> &annotations)
{
    pdffix::RawPdf pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QByteArray annots;
    for (const Annotation &a : annotations) {
        const int ap = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 "
                                         + ref(font) + " >> >>",
                                     "BT /F1 10 Tf 2 6 Td (" + a.shown + ") Tj ET");
        const QByteArray field = a.subtype == "Widget" ? "/FT /Tx /T (f" + QByteArray::number(ap) + ") /V (" + a.shown + ") "
                                                       : "/Contents (" + a.shown + ") ";
        annots += ref(pdf.add("<< /Type /Annot /Subtype /" + a.subtype + " " + field + "/F " + QByteArray::number(a.flags)
                              + " /Rect [100 " + QByteArray::number(a.yTop.toInt() - 20) + " 300 " + a.yTop + "] /AP << /N "
                              + ref(ap) + " >> >>"))
            + " ";
    }
    return annotatedPage(pdf, font, text, annots);
}

// The text "Start" and a field whose appearance draws the form X, which
// draws itself eight times.
QByteArray pageWithEndlessField()
{
    pdffix::RawPdf pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const QByteArray draws = "q " + QByteArray("/X Do ").repeated(8) + "Q";
    const int form = pdf.reserve();
    pdf.set(form, "<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /XObject << /X " + ref(form)
                      + " >> >> /Length " + QByteArray::number(draws.size()) + " >>\nstream\n" + draws + "\nendstream");
    const int ap = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /XObject << /X " + ref(form)
                                     + " >> >>",
                                 "/X Do");
    return annotatedPage(pdf, font, "Start",
                         ref(pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /Rect [100 580 300 600] /AP << /N "
                                     + ref(ap) + " >> >>")));
}

} // namespace

class TestPdfText : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    DocContent read(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("p%1.pdf").arg(++m_files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        f.close();
        return DocReader::read(path);
    }

private slots:
    void annotationsInText_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        const QString scanned = QStringLiteral("PDF файлът няма текстов слой — вероятно е сканиран документ.");
        // The field stands above the label, its value still comes after the
        // page's text; lines end as the engine ends them.
        QTest::newRow("form field after the page's text")
            << pageWithAnnotations("Name:", {{"Widget", 4, "Ivan Petrov", "760"}})
            << QStringLiteral("--- стр. 1 ---\nName:\r\nIvan Petrov") << QString();
        QTest::newRow("only form fields: not a scan")
            << pageWithAnnotations({}, {{"Widget", 4, "Beton", "700"}, {"Widget", 4, "C20", "600"}})
            << QStringLiteral("--- стр. 1 ---\nBeton C20") << QString();
        QTest::newRow("text box") << pageWithAnnotations("Plan", {{"FreeText", 4, "see note", "600"}})
                                  << QStringLiteral("--- стр. 1 ---\nPlan\r\nsee note") << QString();
        QTest::newRow("hidden field left out")
            << pageWithAnnotations("Plan", {{"Widget", 2, "secret", "600"}})
            << QStringLiteral("--- стр. 1 ---\nPlan") << QString();
        QTest::newRow("hidden field on an empty page")
            << pageWithAnnotations({}, {{"Widget", 6, "secret", "600"}}) << QStringLiteral("--- стр. 1 ---")
            << scanned;
    }
    void annotationsInText()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(QString, text);
        QFETCH(QString, note);
        const DocContent c = read(pdf);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text, text);
        QCOMPARE(c.note, note);
    }

    // Flattening leaves the document's pictures and geometry as drawn.
    void drawingKeepsItsAnnotations()
    {
        kol::PdfDocument doc;
        QVERIFY(doc.openData(pageWithAnnotations("Plan", {{"Widget", 4, "Value", "600"}}), nullptr));
        QVERIFY(doc.text(0).contains(QStringLiteral("Value")));
        QCOMPARE(doc.pageInfo(0).size, QSizeF(595, 842));
        QStringList words;
        for (const kol::Word &w : doc.words(0))
            words << w.text;
        QCOMPARE(words, QStringList{QStringLiteral("Plan")});
    }

    // A field whose appearance draws without end: its flattening is tried
    // under the page's limits, so the page's text is refused with the reason
    // while the page as drawn still loads.
    void flatteningRunsUnderTheLimits()
    {
        kol::PdfDocument doc;
        QVERIFY(doc.openData(pageWithEndlessField(), nullptr));
        QCOMPARE(doc.pageInfo(0).page, 0);
        QVERIFY(doc.text(0).isEmpty());
        QCOMPARE(doc.pageError(0),
                 QStringLiteral("Страница 1 не може да бъде прочетена — изисква повече памет или време от "
                                "допустимото (файлът е повреден или злонамерен)."));
    }

    // A form of another program: its fields' values come after the labels.
    void formOfAnotherProgram()
    {
        const QString path = officeCorpusFile(QStringLiteral("annotation-text-widget.pdf"));
        if (!QFile::exists(path))
            QSKIP(qPrintable(QStringLiteral("the real office files are not at %1").arg(path)));
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        QVERIFY(c.note.isEmpty());
        const qsizetype labels = c.text.indexOf(QStringLiteral("Multiline"));
        QVERIFY(labels > 0);
        for (const QString &value :
             {QStringLiteral("Lorem ipsu"), QStringLiteral("Aliquam vitae felis ac lectus bibendum ultricies quis non diam."),
              QStringLiteral("sed mattis libero nunc ut massa."), QStringLiteral("Etiam facilisis tempus interdum.")})
            QVERIFY2(c.text.indexOf(value, labels) > labels, qPrintable(value));
    }

    // A CAD drawing whose fonts' codes are UTF-8 under a map the engine
    // cannot use: the title block's words read as Cyrillic, not as Hangul.
    void drawingOfUtf8Codes()
    {
        const QString path = officeCorpusFile(QStringLiteral("issue20232.pdf"));
        if (!QFile::exists(path))
            QSKIP(qPrintable(QStringLiteral("the real office files are not at %1").arg(path)));
        kol::PdfDocument doc;
        QString error;
        QVERIFY2(doc.open(path, &error), qPrintable(error));
        QStringList words;
        for (const kol::Word &w : doc.words(0))
            words << w.text;
        for (const QString &word : {QStringLiteral("Изм."), QStringLiteral("Лист"), QStringLiteral("Разраб."),
                                    QStringLiteral("Масса"), QStringLiteral("Масштаб")})
            QVERIFY2(words.contains(word), qPrintable(words.join(QLatin1Char(' '))));
        for (const QString &word : words) {
            for (const QChar c : word)
                QVERIFY2(c.unicode() < 0xAC00 || c.unicode() > 0xDFFF, qPrintable(word));
        }
    }
};

ZMO_TEST(TestPdfText)
#include "tst_pdftext.moc"
