/*
 * Runs small RTF samples through LegacyFormats and compares the plain text, the note and the error
 * that come back. Samples that need just the text go to rtfToText as bytes; the note, the format
 * and the errors belong to DocContent, so those tests write a temporary file and call readRtf.
 * Most samples concern which code page a byte is read in: that of the current font, that of the
 * document or Windows-1252. One test needs a real document and is skipped when it is absent.
 */
#include "formats/legacyformats.h"
#include "support/officecorpus.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    // In the samples \\'c4 is the RTF escape \'c4, one byte in hex. The space after a control word
    // ends that word and is not text, so "\\f0 \\'cf" yields no space.
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("code page 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0}") << QStringLiteral("Да");
        // No code page is declared, so the font's charset alone makes these bytes Cyrillic. The
        // closing \par leaves no newline at the end of the text.
        QTest::newRow("font charset 204")
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'ec\\'e5\\'f0\\par}")
            << QStringLiteral("Пример");
        // Byte 80 is the telling one: it is the euro sign in Windows-1252 but a control character
        // in Latin-1.
        QTest::newRow("charset 0 is 1252")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'e9\\'80}") << QStringLiteral("é€");
        // A font's charset names its code page; other fonts follow \ansicpg.
        QTest::newRow("charset 238 is 1250")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 Arial CE;}}\\f0 za\\'bf\\'f3\\'b3\\'e6}")
            << QStringLiteral("zażółć");
        // Windows-1252 would turn the same bytes ea, 9c and b9 into ê, œ and ¹.
        QTest::newRow("charset 0 follows code page 1250")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 g\\'ea\\'9cl\\'b9}")
            << QStringLiteral("gęślą");
        // Writers that put Cyrillic under an ANSI font in a 1251 document.
        QTest::newRow("charset 0 keeps the Cyrillic of code page 1251")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset0 Times New Roman;}}"
                          "\\f0 \\'cf\\'f0\\'e8\\'ec\\'e5\\'f0}")
            << QStringLiteral("Пример");
        // Western fonts in a Japanese document: an ANSI font's bytes are
        // Windows-1252, a font of charset 128 Shift JIS.
        QTest::newRow("charset 0 in a double-byte document is 1252")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset0 Times New Roman;}"
                          "{\\f11\\fcharset128 MS Mincho;}}\\f0 Les Mis\\'e9rables {\\f11 \\'8a\\'bf}}")
            << QStringLiteral("Les Misérables 漢");
        QTest::newRow("charset 222 is Thai")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset222 Tahoma;}}\\f0 \\'a1\\'d2}") << QStringLiteral("กา");
        QTest::newRow("charset 161 is Greek")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset161 Arial;}}\\f0 \\'e1}") << QStringLiteral("α");
        // Double-byte pages: a lead byte waits for its trail; a fallback
        // after \u skips bytes, so both bytes of a character.
        QTest::newRow("Shift JIS")
            << QByteArray("{\\rtf1\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 "
                          "\\'8a\\'bf\\uc2\\u12354\\'82\\'a0 x\\'b1}")
            << QStringLiteral("漢あ xｱ");
        // The trail byte need not be escaped: the plain @ after \'b5 completes the character and
        // must not appear as text of its own.
        QTest::newRow("GB2312 with a trail byte in the text")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'d6\\'d0\\'b5@}") << QStringLiteral("中礍");
        // A control word or the end of a group breaks the pair. The lone lead byte becomes U+FFFD,
        // and the c after the group is kept and not taken as its trail.
        QTest::newRow("lead byte without its trail")
            << QByteArray("{\\rtf1\\ansicpg936 a\\'d6\\par b{\\'d6}c}") << QStringLiteral("a\uFFFD\nb\uFFFDc");
        // Four paragraph ends shrink to two newlines, so at most one blank line is left between
        // texts.
        QTest::newRow("paragraph runs") << QByteArray("{\\rtf1 a\\par\\par\\par\\par b}") << QStringLiteral("a\n\nb");
        // The empty third cell leaves no separator at the end of the row.
        QTest::newRow("table row") << QByteArray("{\\rtf1 A\\cell B\\cell\\cell\\row}") << QStringLiteral("A | B");
        QTest::newRow("destinations") << QByteArray("{\\rtf1 {\\*\\x y}{\\info z}v\\'e9}") << QStringLiteral("vé");
        // \bin1 announces one raw byte, here a closing brace. Read as RTF, it would end the
        // picture early and let xy into the text.
        QTest::newRow("binary data") << QByteArray("{\\rtf1 a{\\pict\\bin1 }xy}b}") << QStringLiteral("ab");
        QTest::newRow("field result")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}}}") << QStringLiteral("Link");
        QTest::newRow("unicode") << QByteArray("{\\rtf1 \\u1055?\\uc0\\u1055?\\u-3913?}")
                                 << QString(QChar(0x041F)) + QChar(0x041F) + QStringLiteral("?") + QChar(0xF0B7) + QStringLiteral("?");
        // The escaped braces are text and do not open or close groups. The one extra closing brace
        // at the end adds nothing to the text.
        QTest::newRow("symbols") << QByteArray("{\\rtf1 \\{\\}\\\\\\~\\emdash}}")
                                 << QStringLiteral("{}\\") + QChar(0x00A0) + QChar(0x2014);
        // The input stops in the middle of an escape with its group still open, and the text read
        // so far is returned.
        QTest::newRow("final backslash") << QByteArray("{\\rtf1 ab\\") << QStringLiteral("ab");
    }
    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(LegacyFormats::rtfToText(rtf), text);
    }

    // A code page without a decoder reads as Windows-1252 and says so, once
    // per page; a text without letters beyond ASCII needs no note.
    void undecodableCodePage_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        const QString note = QStringLiteral("Кодовата страница %1 на документа не може да бъде декодирана — "
                                            "буквите извън латиницата може да са показани грешно.");
        // Two undecodable bytes in the same page give a single note.
        QTest::newRow("declared page") << QByteArray("{\\rtf1\\ansi\\ansicpg4711 caf\\'e9\\'e9}")
                                       << QStringLiteral("caféé") << note.arg(4711);
        // Font f1 follows the document's page 4711, while charset 130 brings in page 1361. The
        // notes come in the order of first use, and returning to f1 does not repeat the first.
        QTest::newRow("two pages") << QByteArray("{\\rtf1\\ansicpg4711{\\fonttbl{\\f1\\fcharset0 A;}{\\f2\\fcharset130 J;}}"
                                                 "\\f1\\'e9{\\f2\\'e9}\\'e9}")
                                   << QStringLiteral("ééé") << note.arg(4711) + QLatin1Char(' ') + note.arg(1361);
        // As UTF-8 the two bytes would be one é. The expected result is two Windows-1252
        // characters together with the note.
        QTest::newRow("UTF-8 is not read byte by byte")
            << QByteArray("{\\rtf1\\ansicpg65001 \\'c3\\'a9}") << QStringLiteral("Ã©") << note.arg(65001);
        QTest::newRow("only ASCII") << QByteArray("{\\rtf1\\ansicpg4711 abc}") << QStringLiteral("abc") << QString();
        QTest::newRow("decoded page") << QByteArray("{\\rtf1\\ansicpg1250 \\'9c}") << QStringLiteral("ś") << QString();
    }
    void undecodableCodePage()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QString, note);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("cp.rtf")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(rtf) == rtf.size());
        // Closing writes out the buffered data before readRtf opens the file by its name.
        f.close();
        const DocContent c = LegacyFormats::readRtf(f.fileName());
        QVERIFY(c.ok);
        QCOMPARE(c.text, text);
        QCOMPARE(c.note, note);
    }

    // Written by WordPad in code page 1250.
    void codePageOfAnotherProgram()
    {
        const QString path = officeCorpusFile(QStringLiteral("testRTFWindowsCodepage1250.rtf"));
        // The document is not created by the test, so its absence skips the test and does not fail
        // it.
        if (!QFile::exists(path))
            QSKIP(qPrintable(QStringLiteral("the real office files are not at %1").arg(path)));
        const DocContent c = LegacyFormats::readRtf(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text.split(QLatin1Char('\n')).value(0), QStringLiteral("zażółć gęślą jaźń"));
        QVERIFY(c.note.isEmpty());
    }

    // Unclosed groups beyond the cap are counted, not pushed: the scan ends
    // and the matching closes still pop the right groups.
    void deepGroups()
    {
        // 100000 nested groups would be a heavy load for a reader that recursed or stored each
        // one.
        const QByteArray open(100000, '{');
        QCOMPARE(LegacyFormats::rtfToText("{\\rtf1 " + open + "x"), QStringLiteral("x"));
        // The v lies outside \info and must be visible. If the closes did not match the opens that
        // were merely counted, the reader would leave \info at the wrong brace and the text would
        // differ.
        const QByteArray closed = "{\\rtf1 {\\info " + open + QByteArray(100000, '}') + "}v}";
        QCOMPARE(LegacyFormats::rtfToText(closed), QStringLiteral("v"));
    }

    void readFile()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("a.rtf"));
        const QString bom = dir.filePath(QStringLiteral("b.rtf"));
        QFile f(good);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("{\\rtf1 Здр}") > 0);
        f.close();
        QFile g(bom);
        // A byte order mark before the opening brace is enough for the file to be refused as RTF.
        // A missing file gives a different error, so the two cases can be told apart.
        QVERIFY(g.open(QIODevice::WriteOnly) && g.write("\xEF\xBB\xBF{\\rtf1 x}") > 0);
        g.close();
        const DocContent c = LegacyFormats::readRtf(good);
        QVERIFY(c.ok);
        QCOMPARE(c.format, QStringLiteral("rtf"));
        QCOMPARE(LegacyFormats::readRtf(bom).error, QStringLiteral("Файлът не е валиден RTF."));
        QCOMPARE(LegacyFormats::readRtf(dir.filePath(QStringLiteral("none.rtf"))).error,
                 QStringLiteral("Файлът не може да бъде отворен."));
    }
};

ZMO_TEST(TestRtf)
#include "tst_rtf.moc"
