/*
 * Builds small Word binary files byte by byte, wraps them in an OLE2 container with CfbWriter and
 * checks the text, note or error that comes back. document() makes the varying input: its
 * parameters change header numbers alone, so one well-formed file becomes a password, old version
 * or empty text case. write() puts the bytes in a temporary directory and returns the path, which
 * goes either through DocReader::read, where the content can outweigh the suffix, or straight to
 * LegacyFormats::readDoc. The slots check ok first and the exact wording after it.
 */
#include "cfbwriter.h"
#include "formats/docreader.h"
#include "formats/legacyformats.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestLegacyDoc : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // A failed open or a short write gives an empty path, so the test fails at its read
        // instead of parsing half a file. On success f is closed by its destructor, before the
        // caller reads the path.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // A Word 97 document whose main text is a UTF-16 piece and a compressed
    // piece: "Оферта\r" and a one-row table "a\x07b\x07\x07".
    static QByteArray document(quint16 flags, quint16 ident = 0xA5EC, quint16 nFib = 193,
                               quint32 ccpText = 12, quint32 ccpTxbx = 0)
    {
        // The header takes the start of the stream, the UTF-16 piece sits at 1024 and the
        // compressed one at 2048; header fields not set below stay zero.
        QByteArray word(3000, '\0');
        qToLittleEndian<quint16>(ident, word.data());
        qToLittleEndian<quint16>(nFib, word.data() + 2);
        qToLittleEndian<quint16>(flags, word.data() + 10);
        // The default of 12 characters is 7 for "Оферта\r" plus 5 for the table text, and must
        // agree with the last entry of cps.
        qToLittleEndian<quint32>(ccpText, word.data() + 76);
        qToLittleEndian<quint32>(ccpTxbx, word.data() + 100);
        const QString first = QStringLiteral("Оферта\r");
        for (int i = 0; i < first.size(); ++i)
            qToLittleEndian<quint16>(first.at(i).unicode(), word.data() + 1024 + 2 * i);
        // The literal is split after \x07 because b is a hex digit: "\x07b" would be the single
        // byte 0x7B. Replacing five bytes by five keeps the stream's size.
        word.replace(2048, 5, QByteArray("a\x07" "b\x07\x07"));
        // The piece table is one marker byte 2, a four-byte length and 28 bytes of data: three
        // character positions of 4 bytes for two pieces, then two descriptors of 8 bytes, at 12
        // and 20.
        QByteArray table(1, '\x02');
        QByteArray plc(28, '\0');
        const quint32 cps[] = {0, 7, 12};
        for (int i = 0; i < 3; ++i)
            qToLittleEndian<quint32>(cps[i], plc.data() + 4 * i);
        // The file offset stands two bytes into a descriptor. A UTF-16 piece stores it as it is.
        qToLittleEndian<quint32>(1024, plc.data() + 12 + 2);
        // A piece with one byte per character stores twice its offset and sets bit 30, so 2048
        // becomes 0x40001000.
        qToLittleEndian<quint32>((2048u << 1) | 0x40000000u, plc.data() + 20 + 2);
        QByteArray lcb(4, '\0');
        qToLittleEndian<quint32>(28, lcb.data());
        table += lcb + plc;
        // Offset and length of the piece table within the table stream: 0 and 33, which is 1 + 4 +
        // 28.
        qToLittleEndian<quint32>(0, word.data() + 418);
        qToLittleEndian<quint32>(quint32(table.size()), word.data() + 422);
        CfbWriter w;
        w.add(QStringLiteral("WordDocument"), word);
        w.add(QStringLiteral("1Table"), table);
        return w.bytes();
    }

private slots:
    void readsPieces()
    {
        // Flag 0x0200 says that the piece table is in the stream "1Table", the one document()
        // writes.
        const DocContent c = DocReader::read(write(QStringLiteral("a.doc"), document(0x0200)));
        QVERIFY2(c.ok, qPrintable(c.error));
        // The paragraph mark turns into a line break and the first cell mark into a bar; the two
        // marks closing the row add no empty cell.
        QCOMPARE(c.text, QStringLiteral("Оферта\na | b"));
        QCOMPARE(c.format, QStringLiteral("doc"));
    }

    // No main text: text in text boxes only is named as such.
    void emptyMainText_data()
    {
        QTest::addColumn<quint32>("ccpTxbx");
        QTest::addColumn<QString>("note");
        QTest::newRow("nothing") << 0u << QStringLiteral("Документът не съдържа текст.");
        QTest::newRow("empty text box") << 2u << QStringLiteral("Документът не съдържа текст.");
        QTest::newRow("text box") << 40u
            << QStringLiteral("Основният текст на документа е празен — текстът му е в текстови полета, "
                              "които не се четат от .doc. Запишете го като .docx, за да се прочетат.");
    }
    void emptyMainText()
    {
        QFETCH(quint32, ccpTxbx);
        QFETCH(QString, note);
        // The pieces are still in the file, but a count of 0 makes the main text empty, so the
        // count has to decide. With flags 0 the header points to "0Table", which this container
        // lacks, and the read must succeed all the same.
        const DocContent c = LegacyFormats::readDoc(write(QStringLiteral("t.doc"), document(0, 0xA5EC, 193, 0, ccpTxbx)));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text, QString());
        QCOMPARE(c.note, note);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("password") << document(0x0300) << QStringLiteral("Документът е защитен с парола.");
        // Word 6 and 95 write their own identifier: they were "unknown".
        const QString word95 = QStringLiteral(
            "Документът е от Word 6/95 — този стар формат не се поддържа. Запишете го като .docx.");
        // Identifier and version decide together: 0xA5DC with 101 or 104 is an old Word, 0xA5EC
        // needs a version above 100, and 0xA5DC with 193 fits neither.
        QTest::newRow("Word 6") << document(0, 0xA5DC, 101) << word95;
        QTest::newRow("Word 95") << document(0, 0xA5DC, 104) << word95;
        QTest::newRow("Word 97 with nFib 100") << document(0, 0xA5EC, 100) << word95;
        QTest::newRow("Word 6 identifier, other version")
            << document(0, 0xA5DC, 193) << QStringLiteral("Непознат формат на Word документ.");
        // Word 95 of some editions writes another identifier.
        QTest::newRow("Word 95 identifier 0xA699") << document(0, 0xA699, 104) << word95;
        // Older or other formats under the suffix, named by their first bytes.
        QTest::newRow("Word 2.0")
            << QByteArray::fromHex("dba52d000000") + QByteArray(200, '\0')
            << QStringLiteral("Документът е от Word 2.0 за Windows — този стар формат не се поддържа. "
                              "Отворете го в Word и го запишете отново като .docx.");
        // The byte order mark in front must not hide the XML. The next row has no Word instruction
        // and no Word root element, so it gets the general OLE2 error.
        QTest::newRow("Word 2003 XML")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<?mso-application progid=\"Word.Document\"?>"
                          "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>")
            << QStringLiteral("Документът е във формат Word 2003 XML, записан като .doc — този формат не се "
                              "поддържа. Отворете го в Word и го запишете отново като .docx.");
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><a/>")
                                   << QStringLiteral("Файлът не е във формат OLE2 (стар Office формат).");
        QTest::newRow("plain text") << QByteArray("just text")
                                    << QStringLiteral("Файлът не е във формат OLE2 (стар Office формат).");
        CfbWriter other;
        other.add(QStringLiteral("Other"), "x");
        QTest::newRow("no Word stream") << other.bytes() << QStringLiteral("Файлът не съдържа Word документ.");
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const DocContent c = LegacyFormats::readDoc(write(QStringLiteral("r.doc"), bytes));
        QVERIFY(!c.ok);
        QCOMPARE(c.error, error);
    }

    // A DOCX or XLSX saved with a password to open is an OLE2 file holding
    // EncryptionInfo and EncryptedPackage: it is said so, as for .doc and
    // .xls, where it was called an invalid package. Other OLE2 files under
    // those names still are.
    void passwordProtectedPackages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("error");
        QTest::newRow("docx") << "p.docx" << true << QStringLiteral("Документът е защитен с парола.");
        QTest::newRow("xlsx") << "p.xlsx" << true << QStringLiteral("Файлът е защитен с парола.");
        QTest::newRow("other OLE2 as docx")
            << "o.docx" << false << QStringLiteral("Невалиден DOCX файл (липсва word/document.xml).");
        QTest::newRow("other OLE2 as xlsx")
            << "o.xlsx" << false << QStringLiteral("Невалиден XLSX файл (няма листове).");
    }
    void passwordProtectedPackages()
    {
        QFETCH(QString, name);
        QFETCH(bool, encrypted);
        QFETCH(QString, error);
        CfbWriter w;
        // The unencrypted rows still carry EncryptedPackage, so that stream alone must not be
        // taken for a password.
        w.add(encrypted ? QStringLiteral("EncryptionInfo") : QStringLiteral("WordDocument"), QByteArray(300, '\x04'));
        w.add(QStringLiteral("EncryptedPackage"), QByteArray(5000, '\x5A'));
        const QString path = write(name, w.bytes());
        const DocContent c = DocReader::read(path);
        QVERIFY(!c.ok);
        QCOMPARE(c.error, error);
        // docxNumberedText opens the file by itself, so it has to give the same error as read,
        // along with an empty text.
        if (name.endsWith(QLatin1String(".docx"))) {
            QString numberedError;
            QVERIFY(DocReader::docxNumberedText(path, &numberedError).isEmpty());
            QCOMPARE(numberedError, error);
        }
    }

    void rtfUnderWordName()
    {
        const DocContent c = DocReader::read(write(QStringLiteral("letter.doc"), "{\\rtf1 Hello\\par}"));
        QVERIFY(c.ok);
        QCOMPARE(c.text, QStringLiteral("Hello"));
        QCOMPARE(c.format, QStringLiteral("rtf"));
    }
};

ZMO_TEST(TestLegacyDoc)
#include "tst_legacydoc.moc"
