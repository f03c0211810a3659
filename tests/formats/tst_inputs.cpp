// The document reader's dispatch and its PDF text, code pages, and files
// made by other programs' libraries.
#include "formats/docreader.h"
#include "formats/legacyformats.h"
#include "packages.h"
#include "support/testmain.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestInputs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A PDF with the given text on each page ("" for a page without text).
    QString writePdf(const QString &name, const QStringList &pages)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        for (int i = 0; i < pages.size(); ++i) {
            // The painter opens the document on its first page, so a page break comes before the
            // second entry and later ones. A break before the first entry too would leave a blank
            // page in front and make c.pages one too high.
            if (i > 0)
                writer.newPage();
            if (pages.at(i).isEmpty())
                painter.drawRect(QRect(200, 200, 2000, 1000)); // a picture, no text
            else
                painter.drawText(QPointF(200, 400), pages.at(i));
        }
        // Ending the painter finishes the document, so the file is complete before its path
        // reaches a reader.
        painter.end();
        return path;
    }

    static QString fixture(const QString &name)
    {
        // With the variable unset the name lands at the root, as in "/smeta.xlsx", so the tests
        // that use it need the fixture step to have run.
        return qEnvironmentVariable("ZMO_OFFICE_FIXTURES") + QLatin1Char('/') + name;
    }

private Q_SLOTS:
    void suffixes()
    {
        QCOMPARE(DocReader::supportedExtensions(),
            (QStringList { "pdf", "docx", "doc", "rtf", "xlsx", "xlsm", "xls", "csv", "tsv", "txt",
                "md", "json", "xml", "log", "mpp", "mpt", "png", "jpg", "jpeg", "webp", "bmp",
                "gif" }));
        // The suffix is matched without regard to case, by its last part, and needs a dot before
        // it: "archive.tar.xlsx" counts as xlsx, a bare "pdf" as nothing.
        QVERIFY(DocReader::isSupported(QStringLiteral("Оферта.PDF")));
        QVERIFY(DocReader::isSupported(QStringLiteral("archive.tar.xlsx")));
        QVERIFY(!DocReader::isSupported(QStringLiteral("a.ini")));
        QVERIFY(!DocReader::isSupported(QStringLiteral("pdf")));
        QVERIFY(!DocReader::isSupported(QStringLiteral("a.docm")));

        // An .ini file is offered as no input, but read as text.
        const DocContent ini = DocReader::read(
            packages::writeFile(m_dir.filePath(QStringLiteral("a.ini")), "[a]\nb=1\n"));
        QVERIFY(ini.ok);
        QCOMPARE(ini.kind, QStringLiteral("text"));
        QCOMPARE(ini.format, QStringLiteral("ini"));
    }

    void pdfText()
    {
        // The suffix in capitals still has to give the format "pdf". The second page holds just a
        // rectangle: it counts as a page and keeps its marker, and as the first page has text, no
        // note about a scan is set.
        const DocContent c = DocReader::read(writePdf(
            QStringLiteral("offer.PDF"), { QStringLiteral("Оферта за ремонт"), QString() }));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.kind, QStringLiteral("pdf"));
        QCOMPARE(c.format, QStringLiteral("pdf"));
        QCOMPARE(c.pages, 2);
        QVERIFY(c.note.isEmpty());
        QCOMPARE(c.text, QStringLiteral("--- стр. 1 ---\nОферта за ремонт\n\n--- стр. 2 ---"));
        QCOMPARE(DocReader::toAgentText(c), c.text);
    }

    void scannedPdfHasOnlyMarkers()
    {
        const DocContent c = DocReader::read(
            writePdf(QStringLiteral("scan.pdf"), { QString(), QString(), QString() }));
        QVERIFY(c.ok);
        QCOMPARE(c.pages, 3);
        QCOMPARE(
            c.note, QStringLiteral("PDF файлът няма текстов слой — вероятно е сканиран документ."));
        // Markers of pages without text stand two empty lines apart.
        QCOMPARE(c.text, QStringLiteral("--- стр. 1 ---\n\n\n--- стр. 2 ---\n\n\n--- стр. 3 ---"));
    }

    void pdfFailures()
    {
        const QString plain = writePdf(QStringLiteral("plain.pdf"), { QStringLiteral("Тайна") });
        const QString locked = m_dir.filePath(QStringLiteral("locked.pdf"));
        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        QVERIFY2(!qpdf.isEmpty(), "qpdf is needed (scripts/install-deps.sh)");
        // The user password must not be empty: a PDF with an empty one opens without asking, and
        // the password error would not come up.
        QCOMPARE(QProcess::execute(qpdf,
                     { QStringLiteral("--encrypt"), QStringLiteral("u"), QStringLiteral("o"),
                         QStringLiteral("256"), QStringLiteral("--"), plain, locked }),
            0);
        QCOMPARE(DocReader::read(locked).error, QStringLiteral("PDF файлът е защитен с парола."));

        const QString text
            = packages::writeFile(m_dir.filePath(QStringLiteral("x.pdf")), "not a PDF at all");
        QCOMPARE(
            DocReader::read(text).error, QStringLiteral("PDF файлът не може да бъде прочетен."));
    }

    void cp1252()
    {
        // 0x8D and 0x81 have no character in this code page and become U+FFFD; 0x80 and 0x9F map
        // away from their own values, while 0xA9 keeps its value.
        QCOMPARE(LegacyFormats::decodeCp1252("\x9F\x8D\xA9\x80\x81"),
            QString::fromUtf16(u"\u0178\uFFFD\u00A9\u20AC\uFFFD"));
        // The length is given on both sides because the data starts with a zero byte: taken as C
        // strings both sides would be empty and the comparison would pass on nothing.
        QCOMPARE(LegacyFormats::decodeCp1252(QByteArray("\x00\x7F\xFF", 3)),
            QString::fromUtf16(u"\u0000\u007F\u00FF", 3));
        QCOMPARE(LegacyFormats::decodeCp1252(QByteArray()), QString());
    }

    // Files written by openpyxl and python-docx (the ctest fixture
    // formats_office_fixtures makes them).
    void workbookOfAnotherProgram()
    {
        const DocContent c = DocReader::read(fixture(QStringLiteral("smeta.xlsx")));
        QVERIFY2(c.ok, qPrintable(c.error));
        // The row is labelled 3, its number in the sheet, while the heading counts the rows read.
        // The empty second cell keeps its place between the bars, so later columns do not shift.
        QCOMPARE(DocReader::toAgentText(c),
            QStringLiteral("## Лист: Смета (1 ред)\n3: Изкоп |  | 14.03.2025 | 2.5 | ИСТИНА"));
        QCOMPARE(c.sheets.at(0).filledCells, QList<QList<int>> { { 0 } });
    }

    void documentOfAnotherProgram()
    {
        const QString path = fixture(QStringLiteral("spisak.docx"));
        QString error;
        QCOMPARE(DocReader::docxNumberedText(path, &error),
            QStringLiteral("## Обхват\n1. Първа\n2. Втора\n• Точка"));
        QVERIFY(error.isEmpty());
        QCOMPARE(DocReader::read(path).text, QStringLiteral("## Обхват\nПърва\nВтора\nТочка"));
    }
};

ZMO_TEST(TestInputs)
#include "tst_inputs.moc"
