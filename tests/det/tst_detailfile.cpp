// The sibling estimator's detail file: the exact layout written, the lenient
// reading, the refusals, and every corpus drawing written and read back.
#include "domains/det/detailfile.h"
#include "domains/det/textform.h"
#include "detfixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace detailtest {

// Compares the bytes of det::writeDetailFile with exact fragments, feeds det::readDetailFile odd
// and refused input, and finally runs the corpus through both. A bare document has no layers or
// views, so the writer's empty sections and defaults show. wrap supplies a root element of format
// version 1 around a fragment, and read turns the bytes into a Document for the tests that expect
// success. carried adjusts a parsed drawing to what a file can hold, so that the round trip can be
// compared with a plain ==.
det::Document bare()
{
    det::Document d;
    d.layers.clear();
    d.views.clear();
    return d;
}

// Adds the root's start and end tags without looking at inner, so a broken fragment makes a broken
// file.
QByteArray wrap(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DetailDocument FormatVersion=\"1\" Title=\"т\">" + inner
        + "</DetailDocument>";
}

// A refusal is just logged here and a default Document comes back, so a caller notices it through
// its own comparisons.
det::Document read(const QByteArray &bytes)
{
    det::Document d;
    QString error;
    if (!det::readDetailFile(bytes, &d, &error))
        qWarning("%s", qPrintable(error));
    return d;
}

// What the file does not carry, set as a read drawing has it; numbers as
// the file rounds them.
det::Document carried(det::Document d)
{
    d.kind = QStringLiteral("детайл");
    d.underlayFile.clear();
    d.underlayPage = 1;
    // Reading sets this when the file has a Legend element, and the writer puts one out;
    // lenientReading shows false for a file without it.
    d.legendPlaced = true;
    // Goes through det::num and back, so a value gets the same rounding as in the written file and
    // can then be compared exactly.
    auto round = [](double v) { return det::num(v).toDouble(); };
    auto shapes = [&](QList<det::Shape> &list) {
        for (det::Shape &s : list) {
            // Line numbers belong to the text form, and a shape read from a detail file has none.
            s.line = 0;
            for (QPointF &p : s.points)
                p = QPointF(round(p.x()), round(p.y()));
        }
    };
    for (det::View &v : d.views) {
        v.scale = round(v.scale);
        shapes(v.shapes);
    }
    for (det::Block &b : d.blocks)
        shapes(b.shapes);
    return d;
}

} // namespace detailtest

using namespace detailtest;

// The tests go from the written layout through single values and refusals to whole drawings, so a
// failure in an early slot often explains one in the corpus.
class TestDetailFile : public QObject
{
    Q_OBJECT

private slots:
    void layoutOfAnEmptyDrawing()
    {
        const QByteArray bytes = det::writeDetailFile(bare());
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
        // Leaves out the three bytes of the byte order mark. Splitting at the line feed keeps the
        // carriage return at the end of each line, which the loop looks for; the last line has
        // neither.
        const QList<QByteArray> lines = bytes.mid(3).split('\n');
        QVERIFY(lines[1].startsWith("<DetailDocument FormatVersion=\"1\""));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
        QVERIFY(!lines.last().endsWith('\r'));
        QCOMPARE(bytes.back(), '>');
        // The space before "/>" is part of the expected bytes, and Views is written without it, so
        // the text has to be kept exactly as it is.
        QVERIFY(bytes.contains("\r\n  <Layers />\r\n  <Materials />\r\n  <Blocks />\r\n  <Views/>\r\n"));
        QVERIFY(bytes.contains("  <Sheet Format=\"A3\" Width=\"420\" Height=\"297\" />\r\n"));
        QVERIFY(bytes.contains("  <Legend Title=\"ЛЕГЕНДА\" X=\"296\" Y=\"9\" Width=\"115\" />\r\n"));
    }

    void values_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QByteArray>("written");
        // Values are rounded to three decimals: 420.0004 becomes 420 and 0.0005 becomes 0.001. A
        // negative value that rounds to nothing loses its sign, and trailing zeros are dropped.
        // The closing quote in the expected text rules out extra digits.
        QTest::newRow("420.0004") << 420.0004 << QByteArray("Width=\"420\"");
        QTest::newRow("0.0005") << 0.0005 << QByteArray("Width=\"0.001\"");
        QTest::newRow("-0.0001") << -0.0001 << QByteArray("Width=\"0\"");
        QTest::newRow("2.5000") << 2.5 << QByteArray("Width=\"2.5\"");
    }
    void values()
    {
        QFETCH(double, width);
        QFETCH(QByteArray, written);
        det::Document d = bare();
        d.sheetWidth = width;
        QVERIFY(det::writeDetailFile(d).contains("<Sheet Format=\"A3\" " + written));
    }

    void defaultsAreLeftOut()
    {
        det::Document d = bare();
        det::Material m;
        m.id = QStringLiteral("m");
        m.name = QStringLiteral("Бетон");
        d.materials << m;
        det::View v = det::sheetView();
        // The shape has nothing but kind, points and text, so any other attribute in the written
        // element would break the exact match below.
        det::Shape s = detfix::shapeOf(det::Shape::Text, {{0, 0}, {12.5, -3}, {40, 0}});
        s.text = QStringLiteral("ред 1\nред 2\tт");
        v.shapes << s;
        d.views << v;
        const QByteArray bytes = det::writeDetailFile(d);
        QVERIFY(bytes.contains("    <Material Id=\"m\" Name=\"Бетон\" />\r\n"));
        QVERIFY(bytes.contains("<View Id=\"paper\" Name=\"Лист\" Scale=\"1\" X=\"0\" Y=\"0\" Paper=\"true\" "
                               "ShowTitle=\"false\">"));
        // Line feed and tab are written as character references because an XML reader turns the
        // raw characters in an attribute into spaces. Reading back below confirms that the text
        // survives.
        QVERIFY(bytes.contains("<Shape Kind=\"Text\" Points=\"0,0 12.5,-3 40,0\" Text=\"ред 1&#xA;ред 2&#x9;т\" />"));
        const det::Document back = read(bytes);
        QCOMPARE(back.views[0].shapes[0].text, s.text);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        QTest::newRow("other root") << QByteArray("<Drawing/>")
                                    << QStringLiteral("Файлът не е строителен детайл (.detail).");
        // The root is also never closed, yet the message is about the version, so the version is
        // judged before the rest of the content.
        QTest::newRow("newer") << QByteArray("<DetailDocument FormatVersion=\"2\"><Sheet Width=\"1,\"/>")
                               << QStringLiteral("Файлът е от по-нова версия на формата.");
        // An expected text that ends in a space is a prefix; the reader's own reason follows it.
        QTest::newRow("broken") << wrap("<Sheet") << QStringLiteral("Файлът е повреден: ");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Файлът е повреден: ");
        // 200000 elements of 8 bytes make 1.6 MB, well below the size in the next row, so it is
        // the number of elements that is refused.
        QTest::newRow("too many elements")
            << wrap(QByteArray("<Layer/>").repeated(200000)) << QStringLiteral("Файлът е повреден: ");
        // Blanks between valid tags are well-formed XML, so the size alone causes the refusal: 16
        // MiB plus the wrapper.
        QTest::newRow("too large") << wrap(QByteArray(16 * 1024 * 1024, ' ')) << QStringLiteral("Файлът е повреден: ");
    }
    void refusals()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        det::Document d;
        // A marker value: the comparison at the end shows that a refused file leaves the caller's
        // document as it was.
        d.title = QStringLiteral("непипнат");
        const det::Document before = d;
        QString why;
        QVERIFY(!det::readDetailFile(data, &d, &why));
        QVERIFY2(why.startsWith(error), qPrintable(why));
        // Where the expected text is a prefix, something has to follow it.
        QVERIFY(why.size() > error.size() || !error.endsWith(u' '));
        QCOMPARE(d, before);
    }

    void lenientReading()
    {
        const det::Document d = read(wrap(
            "<Layers><Layer Id=\"a\" Visible=\"True\" Locked=\"True\"/></Layers>"
            "<Layer Id=\"outside\"/>"
            "<Materials><Material Id=\"m\" Number=\"12.5\" Weight=\"1,5\"/></Materials>"
            "<Views><Shape Kind=\"Line\" Points=\"0,0 1,1\"/>"
            "<View Id=\"v\" Clip=\"0,0 5,5\"><Shape Kind=\"Curve\" Points=\"1,2 3 4,5,6 7,8\" Text=\"а&#xD;&#xA;б\"/></View>"
            "</Views><Unknown Any=\"1\"/>"));
        // Layers are taken even outside their section, which gives two. "True" with a capital is
        // not read as true, so both flags of the first layer are false.
        QCOMPARE(d.layers.size(), 2);
        QVERIFY(!d.layers[0].visible);
        QVERIFY(!d.layers[0].locked);
        QCOMPARE(d.layers[1].id, QStringLiteral("outside"));
        // A number that is not whole and a weight with a decimal comma both fall back to 0 without
        // refusing the file.
        QCOMPARE(d.materials[0].number, 0);
        QCOMPARE(d.materials[0].weight, 0.0);
        QCOMPARE(d.views.size(), 1); // no sheet view of its own, the stray shape dropped
        QCOMPARE(d.views[0].clip, (QList<QPointF>{{0, 0}, {5, 5}}));
        const det::Shape &s = d.views[0].shapes[0];
        // The unknown kind Curve falls back to Line. Of its four points, "3" has one coordinate
        // and "4,5,6" has three, so both are dropped and 1,2 and 7,8 remain.
        QCOMPARE(s.kind, det::Shape::Line);
        QCOMPARE(s.points, (QList<QPointF>{{1, 2}, {7, 8}}));
        QCOMPARE(s.text, QStringLiteral("а\nб"));
        QCOMPARE(d.sheetWidth, 420.0);
        QVERIFY(!d.legendPlaced);

        det::Document odd;
        // A version that is not a number does not refuse the file, and the caller may pass no
        // place for the error.
        QVERIFY(det::readDetailFile("<DetailDocument FormatVersion=\"abc\"/>", &odd, nullptr));
        QCOMPARE(odd.kind, QStringLiteral("детайл"));
    }

    // Every drawing of the corpus reads back as written, and xmllint accepts
    // each file.
    void corpusReadsBack()
    {
        const QDir dir(QStringLiteral(ZMO_DET_CORPUS));
        const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        QTemporaryDir tmp;
        // execute returns a negative code when the program cannot be started, so a machine without
        // xmllint just turns this part off.
        bool lint = QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--version")}) == 0;
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            det::Document original = det::parseDocument(QString::fromUtf8(f.readAll()), nullptr);
            const QByteArray bytes = det::writeDetailFile(original);
            det::Document back;
            QString error;
            QVERIFY2(det::readDetailFile(bytes, &back, &error), qPrintable(name + u' ' + error));
            QVERIFY2(back == carried(original), qPrintable(name));
            if (lint) {
                const QString path = tmp.filePath(name + QStringLiteral(".detail"));
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
                // Closing flushes the file before xmllint, a separate process, opens it.
                out.close();
                QVERIFY2(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}) == 0,
                         qPrintable(name));
            }
        }
        // The skip comes after the loop, so the round trip is checked for every drawing even where
        // xmllint is absent.
        if (!lint)
            QSKIP("xmllint is not installed");
    }
};

ZMO_TEST(TestDetailFile)
#include "tst_detailfile.moc"
