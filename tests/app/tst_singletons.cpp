/*
 * Checks two helpers that serve the QML side: UiHelper, which turns icon names into glyphs, gives
 * the points per pixel and fills the clipboard, and MockData, which reads a JSON file into a
 * variant map. Small made-up inputs fix the parsing rules, and the shipped resources are then
 * checked against the same code. Bad input leads to empty results, in some cases with a warning
 * that the test announces beforehand.
 */
#include "app/startup.h"
#include "qml/mockdata.h"
#include "qml/uihelper.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextStream>

namespace {
// Paths that begin with ":/" point into the resources built into the program, so no files are
// needed beside it.
const QString kCodepoints
    = QStringLiteral(":/qt/qml/ZMOffice/fonts/MaterialSymbolsRounded.codepoints");
const QString kMock = QStringLiteral(":/qt/qml/ZMOffice/data/mock.json");
} // namespace

class TestUiHelper : public QObject
{
    Q_OBJECT

private slots:
    // A line counts when it has exactly two parts, a name and a hexadecimal codepoint, with
    // repeated spaces taken as one. Other lines are skipped without stopping the rest, and a
    // repeated name takes its last value.
    void parseCodepoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("glyph");
        const QString add = QString(QChar(0xE145));
        QTest::newRow("plain") << "add e145\n"
                               << "add" << add;
        QTest::newRow("later line wins") << "add e145\nadd e146\n"
                                         << "add" << QString(QChar(0xE146));
        QTest::newRow("two spaces") << "add  e145\n"
                                    << "add" << add;
        QTest::newRow("no final newline") << "x 41\nadd e145"
                                          << "add" << add;
        // Rejected rows expect an empty string, which is what value() returns for a name that is
        // not in the table.
        QTest::newRow("third part skipped") << "add e145 extra\n"
                                            << "add" << QString();
        QTest::newRow("not hexadecimal") << "add zz\n"
                                         << "add" << QString();
        QTest::newRow("one part") << "add\n"
                                  << "add" << QString();
        QTest::newRow("beyond Unicode") << "add 110000\n"
                                        << "add" << QString();
        // U+F0000 does not fit in one QChar and is stored as a surrogate pair, so the expected
        // text is built from UTF-32.
        QTest::newRow("outside the basic plane") << "big f0000\n"
                                                 << "big" << QString::fromUcs4(U"\U000F0000", 1);
    }

    void parseCodepoints()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, glyph);
        QTextStream in(&text);
        QCOMPARE(UiHelper::parseCodepoints(in).value(name), glyph);
    }

    // The shipped list: 193 names on 188 glyphs, the aliases sharing one,
    // and every glyph present in both icon families.
    void shippedCodepoints()
    {
        UiHelper ui(kCodepoints);
        QCOMPARE(ui.icon(QStringLiteral("add")), QString(QChar(0xE145)));
        // An empty or unknown name gives an empty string, so a caller gets no glyph instead of a
        // wrong one.
        QCOMPARE(ui.icon(QString()), QString());
        QCOMPARE(ui.icon(QStringLiteral("no_such_icon")), QString());
        QFile file(kCodepoints);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextStream in(&file);
        const auto table = UiHelper::parseCodepoints(in);
        QCOMPARE(table.size(), 194);
        QCOMPARE(QSet<QString>(table.cbegin(), table.cend()).size(), 189);
        // Each pair is two names for one glyph; these five pairs account for the names in excess
        // of the distinct glyphs. A change to the shipped list has to keep these numbers in step.
        for (const char *pair :
            { "clear close", "create edit", "draft note", "error error_outline", "https lock" }) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(' '));
            QCOMPARE(ui.icon(names.at(0)), ui.icon(names.at(1)));
        }
        // Has to come before the fonts are used by family name, since QFont silently substitutes
        // another font for an unknown family. The result is the number of files refused.
        QVERIFY(startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts")) == 0);
        for (const char *family :
            { "Material Symbols Rounded", "Material Symbols Rounded Filled" }) {
            const QFontMetrics metrics(QFont(QString::fromLatin1(family)));
            // The glyph is checked as a whole codepoint, because a surrogate pair taken as single
            // QChars would not be found. The key names the missing icon when the check fails.
            for (auto it = table.cbegin(); it != table.cend(); ++it)
                QVERIFY2(metrics.inFontUcs4(it.value().toUcs4().at(0)), qPrintable(it.key()));
        }
    }

    // A missing list is not fatal: the helper warns and then answers each lookup with an empty
    // string.
    void missingCodepointsWarnOnce()
    {
        QTest::ignoreMessage(QtWarningMsg, "Icon codepoints not found");
        UiHelper ui(QStringLiteral("/nonexistent/codepoints"));
        QCOMPARE(ui.icon(QStringLiteral("add")), QString());
    }

    void pointsPerPixelFollowThePrimaryScreen()
    {
        UiHelper ui(kCodepoints);
        // A point is 1/72 inch, so at 96 dots per inch one pixel is 0.75 points.
        QCOMPARE(ui.ptPerPx(), 72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInch());
    }

    // By default the Markdown source is copied as it is and without HTML. With true it is
    // rendered, and the clipboard carries both forms: plain text without the asterisks and HTML
    // with the bold word.
    void copyText()
    {
        UiHelper ui(kCodepoints);
        QClipboard *clipboard = QGuiApplication::clipboard();
        ui.copyText(QStringLiteral("a **bold** word"));
        QCOMPARE(clipboard->text(), QStringLiteral("a **bold** word"));
        QVERIFY(!clipboard->mimeData()->hasHtml());

        ui.copyText(QStringLiteral("a **bold** word"), true);
        // Fetched again after the second copy, since a pointer from before it may no longer be
        // valid.
        const QMimeData *mime = clipboard->mimeData();
        QCOMPARE(mime->text(), QStringLiteral("a bold word"));
        QVERIFY(mime->hasHtml());
        // Bold may be written as a number or as a word, so several forms are accepted, but the
        // weight must sit on the span that holds "bold".
        QVERIFY(mime->html().contains(
            QRegularExpression(QStringLiteral("font-weight:(700|600|bold)[^>]*>bold</span>"))));
    }
};

class TestMockData : public QObject
{
    Q_OBJECT

private slots:
    void shippedData()
    {
        // Turns any warning while the shipped file loads into a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        MockData mock(kMock);
        QStringList keys = mock.data().keys();
        keys.sort();
        QCOMPARE(keys,
            QStringList({ "acts", "areas", "blocks", "doc", "drawing", "gantt", "invoices", "kss",
                "sessions", "skills", "steps" }));
        const QVariantMap kss = mock.data().value(QStringLiteral("kss")).toMap();
        QCOMPARE(kss.value(QStringLiteral("items")).toList().size(), 16);
        const QVariant analysis = kss.value(QStringLiteral("items"))
                                      .toList()
                                      .first()
                                      .toMap()
                                      .value(QStringLiteral("analysis"));
        QVERIFY(analysis.isNull());
        // isNull() is also true for a missing key, which gives an invalid QVariant. The type check
        // shows that the key is there and holds a JSON null.
        QCOMPARE(analysis.metaType(), QMetaType::fromType<std::nullptr_t>());
    }

    // Empty bytes stand for a file that does not exist. An array is valid JSON but no object: the
    // data stays empty, and no warning is expected for it.
    void unreadableData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("warning");
        QTest::newRow("trailing comma") << QByteArray(R"({"a": 1,})") << "^mock\\.json: .+";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QString();
        QTest::newRow("missing") << QByteArray() << "^mock\\.json not found$";
    }

    void unreadableData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        TempDataRoot root;
        const QString path = bytes.isEmpty() ? root.path() + QStringLiteral("/none.json")
                                             : root.writeFile(QStringLiteral("mock.json"), bytes);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        MockData mock(path);
        QVERIFY(mock.data().isEmpty());
    }
};

ZMO_TEST(TestUiHelper)
ZMO_TEST(TestMockData)
#include "tst_singletons.moc"
