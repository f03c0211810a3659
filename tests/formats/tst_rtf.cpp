#include "formats/legacyformats.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("code page 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0}") << QStringLiteral("Да");
        QTest::newRow("font charset 204")
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'ec\\'e5\\'f0\\par}")
            << QStringLiteral("Пример");
        QTest::newRow("charset 0 is 1252")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'e9\\'80}") << QStringLiteral("é€");
        QTest::newRow("paragraph runs") << QByteArray("{\\rtf1 a\\par\\par\\par\\par b}") << QStringLiteral("a\n\nb");
        QTest::newRow("table row") << QByteArray("{\\rtf1 A\\cell B\\cell\\cell\\row}") << QStringLiteral("A | B");
        QTest::newRow("destinations") << QByteArray("{\\rtf1 {\\*\\x y}{\\info z}v\\'e9}") << QStringLiteral("vé");
        QTest::newRow("binary data") << QByteArray("{\\rtf1 a{\\pict\\bin1 }xy}b}") << QStringLiteral("ab");
        QTest::newRow("field result")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}}}") << QStringLiteral("Link");
        QTest::newRow("unicode") << QByteArray("{\\rtf1 \\u1055?\\uc0\\u1055?\\u-3913?}")
                                 << QString(QChar(0x041F)) + QChar(0x041F) + QStringLiteral("?") + QChar(0xF0B7) + QStringLiteral("?");
        QTest::newRow("symbols") << QByteArray("{\\rtf1 \\{\\}\\\\\\~\\emdash}}")
                                 << QStringLiteral("{}\\") + QChar(0x00A0) + QChar(0x2014);
        QTest::newRow("final backslash") << QByteArray("{\\rtf1 ab\\") << QStringLiteral("ab");
    }
    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(LegacyFormats::rtfToText(rtf), text);
    }

    // Unclosed groups beyond the cap are counted, not pushed: the scan ends
    // and the matching closes still pop the right groups.
    void deepGroups()
    {
        const QByteArray open(100000, '{');
        QCOMPARE(LegacyFormats::rtfToText("{\\rtf1 " + open + "x"), QStringLiteral("x"));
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
