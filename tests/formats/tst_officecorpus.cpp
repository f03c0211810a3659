// Real files written by office programs, read as the program reads an input
// and held against what their own programs show (the folder's README). The
// folder is not part of the sources (support/officecorpus.h finds it), and
// the tests skip when it is absent. One row per file: whether it is read, and
// texts that its agent text (or its error, when it is refused) must hold.
#include "formats/docreader.h"
#include "formats/isolatedread.h"
#include "formats/xlsxreader.h"
#include "support/officecorpus.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

class TestOfficeCorpus : public QObject
{
    Q_OBJECT

private slots:
    void files_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("expected");

        // One stray byte after the end of the ZIP archive.
        QTest::newRow("stress005.docx")
            << "stress005.docx" << true
            << QStringList { QStringLiteral("TIM - Technologie- und Innovations-Management"),
                   QStringLiteral("ANTRAG"), QStringLiteral("Inkrafttreten"),
                   QStringLiteral("eingebracht werden.") };
        QTest::newRow("protected_agile.docx")
            << "protected_agile.docx" << false
            << QStringList { QStringLiteral("Документът е защитен с парола.") };
        QTest::newRow("Bug50955.doc")
            << "Bug50955.doc" << false
            << QStringList { QStringLiteral(
                   "Документът е от Word 6/95 — този стар формат не се поддържа. Запишете го като .docx.") };
        // Nested entities that expand to nothing: the DOCTYPE is refused
        // before any of them is expanded.
        QTest::newRow("poc-xmlbomb-empty.xlsx")
            << "poc-xmlbomb-empty.xlsx" << false
            << QStringList { QStringLiteral("Грешка при разчитане на XLSX: декларации DOCTYPE не се приемат.") };
        // 1 MB shared by every cell: each cell keeps Excel's 32 767 characters.
        QTest::newRow("poc-shared-strings.xlsx")
            << "poc-shared-strings.xlsx" << true
            << QStringList { QStringLiteral("## Лист: Tabelle1"),
                   QStringLiteral("1: ffffffffffffffffffffffffffffffffIIIIIIII") };
        // Code page 1250 named by the font's charset.
        QTest::newRow("testRTFWindowsCodepage1250.rtf")
            << "testRTFWindowsCodepage1250.rtf" << true
            << QStringList { QStringLiteral("zażółć gęślą jaźń") };
        // Text in form-field values as well as in the page's content.
        // Western fonts (charset 0) in a Japanese document.
        QTest::newRow("europe.rtf")
            << "europe.rtf" << true << QStringList { QStringLiteral("Les Misérables") };
        // Word 95 with another identifier than 0xA5DC.
        QTest::newRow("Bug51944.doc")
            << "Bug51944.doc" << false
            << QStringList { QStringLiteral(
                   "Документът е от Word 6/95 — този стар формат не се поддържа. Запишете го като .docx.") };
        // A CAD drawing whose fonts' ToUnicode maps hold entries to skip.
        QTest::newRow("issue20232.pdf")
            << "issue20232.pdf" << true
            << QStringList { QStringLiteral("Изм."), QStringLiteral("Лист"), QStringLiteral("Разраб."),
                   QStringLiteral("Масса"), QStringLiteral("Масштаб") };
        QTest::newRow("annotation-text-widget.pdf")
            << "annotation-text-widget.pdf" << true
            << QStringList { QStringLiteral("Multiline"),
                   QStringLiteral("Aliquam vitae felis ac lectus bibendum ultricies quis non diam.") };
    }
    void files()
    {
        QFETCH(QString, file);
        QFETCH(bool, read);
        QFETCH(QStringList, expected);
        const QString path = officeCorpusFile(file);
        if (!QFileInfo::exists(path))
            QSKIP(qPrintable(QStringLiteral("Няма файл на офис програма: %1").arg(path)));

        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok == read, qPrintable(c.ok ? QStringLiteral("прочетен") : c.error));
        const QString text = read ? DocReader::toAgentText(c) : c.error;
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(QStringLiteral("„%1“ липсва в: %2").arg(e, text.left(300))));

        // Whatever a file holds, the reading stays within its caps.
        QVERIFY(text.size() <= DocReader::MaxAgentText + 100);
        for (const DocSheet &s : c.sheets) {
            QVERIFY(s.rows.size() <= DocReader::MaxRows);
            for (const QStringList &row : s.rows) {
                for (const QString &cell : row)
                    QVERIFY(cell.size() <= xlsx::MaxCellChars);
            }
        }
    }

    // Read as an attached file is, in the reader child: the shared string's
    // 12 000 copies pass the output cap, and the child stops there rather
    // than run out of memory first.
    void sharedStringInTheReaderChild()
    {
        const QString path = officeCorpusFile(QStringLiteral("poc-shared-strings.xlsx"));
        if (!QFileInfo::exists(path))
            QSKIP(qPrintable(QStringLiteral("Няма файл на офис програма: %1").arg(path)));
        const DocContent c = formats::readIsolated(path);
        QVERIFY(!c.ok);
        QCOMPARE(c.error, QStringLiteral("„poc-shared-strings.xlsx“ не може да се прочете: "
                                         "текстът му е по-голям от допустимото."));
    }
};

ZMO_TEST(TestOfficeCorpus)
#include "tst_officecorpus.moc"
