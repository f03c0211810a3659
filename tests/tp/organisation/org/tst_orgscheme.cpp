/*
 * Checks tp::narisuvaiShema, which turns a JSON description of boxes and edges into a QImage,
 * through what a caller can observe: a null image with an error text, the picture's size, and
 * counts of exact pixel colours. Descriptions come from JSON literals parsed by a helper, from
 * generated box lists, or from tp::orgSpec. Height expectations are relative: a one-row picture
 * yields the height of a box, and taller pictures are predicted from it. Text widths are measured
 * again here with the font the drawing is expected to use, so results depend on the installed
 * fonts. The last test saves into a folder that standardScheme creates, so that test has to have
 * run before it.
 */
#include "domains/tp/organisation/orgscheme.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>

namespace {
// Text that does not parse gives an empty object, so a typing slip in a literal shows up as the
// "no nodes" error and not as a parse error.
QJsonObject scheme(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Reads each row as 32-bit pixels, so the image must have such a format; standardScheme checks for
// Format_RGB32. The top byte is masked off, and only exact matches count, so blended pixels at the
// edges of a shape are left out.
int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += (line[x] & 0xffffff) == (colour & 0xffffff);
    }
    return n;
}

// The ids are "0" to "n-1", and callers refer to them when they add edges or columns. With no
// edges of their own, the boxes all belong to one row.
QJsonObject manyBoxes(int n, const QString &label)
{
    QJsonArray nodes;
    for (int i = 0; i < n; ++i)
        nodes.append(QJsonObject {
            { QStringLiteral("id"), QString::number(i) }, { QStringLiteral("label"), label } });
    return QJsonObject { { QStringLiteral("nodes"), nodes } };
}

// Heights are rounded up once per picture: sums of box heights may differ
// from the rounded parts by a pixel.
#define QCOMPARE_NEAR(actual, expected)                                                            \
    QVERIFY2(std::abs((actual) - (expected)) <= 1,                                                 \
        qPrintable(QStringLiteral("%1 vs %2").arg(actual).arg(expected)))

// A null image has height 0, so a description that fails to draw surfaces as a wrong height in the
// comparison.
int height(const char *json)
{
    return tp::narisuvaiShema(scheme(json)).height();
}
} // namespace

class TestOrgShema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failures_data()
    {
        QTest::addColumn<QJsonObject>("description");
        QTest::addColumn<QString>("error");
        const QString none = QStringLiteral("Схемата няма кутийки (nodes).");
        QTest::newRow("empty") << QJsonObject() << none;
        QTest::newRow("no nodes") << scheme(R"({"nodes":[]})") << none;
        QTest::newRow("nodes not array") << scheme(R"({"nodes":{"id":"a"}})") << none;
        QTest::newRow("unknown to")
            << scheme(R"({"nodes":[{"id":"a"}],"edges":[{"from":"a","to":"x"}]})")
            << QStringLiteral("Ръб към непознат id „x“ — няма такава кутийка в nodes.");
        // Both ends are unknown and the message names "y", which fixes the order of the check:
        // "from" before "to".
        QTest::newRow("both unknown")
            << scheme(R"({"nodes":[{"id":"a"}],"edges":[{"from":"y","to":"x"}]})")
            << QStringLiteral("Ръб към непознат id „y“ — няма такава кутийка в nodes.");
        // A missing "from" is treated as an empty id and reported as such, with nothing between
        // the quotes.
        QTest::newRow("empty from")
            << scheme(R"({"nodes":[{"id":"a"}],"edges":[{"to":"a"}]})")
            << QStringLiteral("Ръб към непознат id „“ — няма такава кутийка в nodes.");
        const QString tooLarge = QStringLiteral(
            "Схемата е твърде голяма — най-много 150 кутийки, 400 връзки и 40 нива.");
        QTest::newRow("151 boxes") << manyBoxes(151, QStringLiteral("x")) << tooLarge;
        QJsonObject edges = manyBoxes(2, QStringLiteral("x"));
        QJsonArray list;
        // All 401 edges join the same two boxes, so repeated edges are expected to count towards
        // the limit of 400.
        for (int i = 0; i < 401; ++i)
            list.append(QJsonObject { { QStringLiteral("from"), QStringLiteral("0") },
                { QStringLiteral("to"), QStringLiteral("1") } });
        edges.insert(QStringLiteral("edges"), list);
        QTest::newRow("401 edges") << edges << tooLarge;
        QJsonObject deep = manyBoxes(42, QStringLiteral("x"));
        QJsonArray column;
        // One column holding all 42 ids stacks the boxes. There are far fewer than 150 boxes and
        // no edges, so depth is the limit that is passed.
        for (int i = 0; i < 42; ++i)
            column.append(QString::number(i));
        deep.insert(QStringLiteral("columns"), QJsonArray { column });
        QTest::newRow("42 levels") << deep << tooLarge;
        // 150 boxes is exactly the permitted number, and there are no edges or columns. The width
        // of the single row is what makes this one too large, under the same message.
        QTest::newRow("too wide") << manyBoxes(150, QStringLiteral("широка кутийка")) << tooLarge;
    }
    void failures()
    {
        QFETCH(QJsonObject, description);
        QFETCH(QString, error);
        // The preset text shows that the error is really written, while the last call shows that
        // the caller may pass no error pointer.
        QString actual = QStringLiteral("unchanged");
        QVERIFY(tp::narisuvaiShema(description, &actual).isNull());
        QCOMPARE(actual, error);
        QVERIFY(tp::narisuvaiShema(description, nullptr).isNull());
    }

    // The standard scheme in its colours; written beside the test for a look.
    void standardScheme()
    {
        QString error;
        const QImage image = tp::narisuvaiShema(
            tp::orgSpec(QStringLiteral("Община X"), QStringLiteral("Фирма Y"),
                { QStringLiteral("технически ръководител инж. Петров"),
                    QStringLiteral("геодезист Димов") },
                { QStringLiteral("Земни работи"), QStringLiteral("Пътни работи") }),
            &error);
        QVERIFY(!image.isNull());
        QVERIFY(error.isEmpty());
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // A thousand pixels of one exact colour means filled boxes; a few stray pixels of text or
        // lines would not reach it.
        QVERIFY(countColour(image, qRgb(0xcf, 0xe8, 0xb8)) >= 1000);
        QVERIFY(countColour(image, qRgb(0xb8, 0xcd, 0xf0)) >= 1000);
        QVERIFY(countColour(image, qRgb(0xfb, 0xe3, 0xcf)) >= 1000);
        // The legend is wider than the boxes: the picture widens to hold it.
        QCOMPARE(countColour(image.copy(image.width() - 40, 0, 40, image.height()), qRgb(255, 255, 255)),
                 40 * image.height());
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/tporg-pictures"));
        QVERIFY(image.save(
            QCoreApplication::applicationDirPath() + QStringLiteral("/tporg-pictures/org.png")));
        // The width checks in this class measure text in "Arial". They hold where that name
        // resolves to this family, so a different font setup fails here with a clear cause.
        QCOMPARE(
            QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
    }

    // Level heights: the legend band, empty levels that keep their gap, and
    // two-line labels.
    void heights()
    {
        // The legend is requested here, yet the height equals that of the picture without it: with
        // no edges there is nothing for it to explain.
        const int oneRow
            = height(R"({"nodes":[{"id":"a","label":"А"},{"id":"b","label":"Б"}],"legenda":true})");
        QCOMPARE(
            height(R"({"nodes":[{"id":"a","label":"А"},{"id":"b","label":"Б"}],"legenda":false})"),
            oneRow);
        // 96 is the top and bottom margin of 48 each. If oneRow were 150, box would be 54 and the
        // two-level picture below 48 + 54 + 92 + 54 + 48 + 80 = 376, where 92 is the gap between
        // levels and 80 the legend band.
        const int box = oneRow - 96;
        const int down = height(R"({"nodes":[{"id":"a","label":"А"},{"id":"b","label":"Б"}],
                                    "edges":[{"from":"a","to":"b"}]})");
        QCOMPARE_NEAR(down, 48 + box + 92 + box + 48 + 80);
        QCOMPARE(height(R"({"nodes":[{"id":"a","label":"А"},{"id":"b","label":"Б"}],
                            "edges":[{"from":"a","to":"b"}],"legenda":false})"),
            down - 80);
        // An edge of an unlisted type is still drawn between two levels but brings no legend, so
        // the 80 pixels are missing although "legenda" was not switched off.
        QCOMPARE(height(R"({"nodes":[{"id":"a","label":"А"},{"id":"b","label":"Б"}],
                            "edges":[{"from":"a","to":"b","type":"other"}]})"),
            down - 80);
        // A → B then B → A: B on level 1, A on level 2, level 0 empty.
        QCOMPARE_NEAR(height(R"({"nodes":[{"id":"a","label":"А"},{"id":"b","label":"Б"}],
                            "edges":[{"from":"a","to":"b"},{"from":"b","to":"a"}]})"),
            down + 92);
        // Joined and on one rank: both pushed down to level 2.
        QCOMPARE_NEAR(height(R"({"nodes":[{"id":"a","label":"А"},{"id":"b","label":"Б"}],
                            "edges":[{"from":"a","to":"b"}],"same_rank":[["a","b","x"]]})"),
            48 + 92 + 92 + box + 48 + 80);
        // Inside the raw string the JSON holds two backslashes, so the label contains a backslash
        // and the letter n, not a line break. It must still be drawn on two lines, which makes the
        // box clearly taller.
        QVERIFY(height(R"({"nodes":[{"id":"a","label":"А\\nБ"}]})") > oneRow + 20);
    }

    void wideTitle()
    {
        const QString title = QStringLiteral("ДЪЛЪГ ЗАГЛАВЕН РЕД НА ОРГАНИЗАЦИОННАТА СХЕМА");
        QJsonObject description = scheme(R"({"nodes":[{"id":"a","label":"А","style":"VAZL"}]})");
        description.insert(QStringLiteral("title"), title);
        const QImage image = tp::narisuvaiShema(description);
        // Size and weight have to match the title font of the drawing, because the expected width
        // is the measured title rounded up plus 48 on each side. The single box is narrower and
        // has no influence.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(30);
        font.setWeight(QFont::Bold);
        QCOMPARE(image.width(), int(std::ceil(QFontMetricsF(font).horizontalAdvance(title))) + 96);
        // A style name in capitals is not "vazl": drawn as "upr".
        QCOMPARE(countColour(image, qRgb(0xcf, 0xe8, 0xb8)), 0);
        QVERIFY(countColour(image, qRgb(0xb8, 0xcd, 0xf0)) > 1000);
    }

    // A connection's label longer than the boxes are wide widens the picture:
    // it is drawn whole, its last letters clear of the right edge.
    void longLabelDrawnWhole()
    {
        const QImage image = tp::narisuvaiShema(scheme(R"({"nodes":[{"id":"a","label":"Ръководител"},
            {"id":"b","label":"Бригада"}],
            "edges":[{"from":"a","to":"b","label":"писма, протоколи, заповедна книга, ежеседмични срещи"}]})"));
        QVERIFY(!image.isNull());
        // Finds the rightmost column with a dark pixel, meaning a grey value under 128. Light
        // fills and the white background stay above that and are ignored.
        int inkRight = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    inkRight = std::max(inkRight, x);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(22);
        const double text = QFontMetricsF(font).horizontalAdvance(
            QStringLiteral("писма, протоколи, заповедна книга, ежеседмични срещи"));
        // Width alone would not prove the label whole, since it could be placed partly outside.
        // The next check therefore wants the ink to stop at least 8 pixels before the edge, where
        // a cut label would run up to it.
        QVERIFY2(image.width() > text, qPrintable(QString::number(image.width())));
        QVERIFY2(inkRight < image.width() - 8, qPrintable(QStringLiteral("ink to %1 of %2").arg(inkRight).arg(image.width())));
    }

    // Every kind of connection is drawn: columns, buses, koord, info and labels.
    void everyConnection()
    {
        // The columns include an empty one and the unknown id "x". Neither may stop the drawing,
        // unlike an unknown id in an edge, which is an error.
        const QImage image
            = tp::narisuvaiShema(scheme(R"({"nodes":[{"id":"a","label":"А","style":"izp"},
            {"id":"b","label":"Б"},{"id":"c","label":"В"},{"id":"d","label":"Г","style":"logist"},
            {"id":"e","label":"Д","style":"sluzhba"}],
            "edges":[{"from":"a","to":"b","label":"връзка","dir":"both"},{"from":"a","to":"c","type":"info"},
            {"from":"b","to":"c","type":"koord","label":"к"},{"from":"d","to":"a","type":"info","dir":"both"},
            {"from":"b","to":"e"}],
            "columns":[["b","e"],[],["x","a"]]})"));
        QVERIFY(!image.isNull());
        QVERIFY(countColour(image, qRgb(0xff, 0xf2, 0xb3)) > 1000);
        QVERIFY(image.save(
            QCoreApplication::applicationDirPath() + QStringLiteral("/tporg-pictures/all.png")));
    }
};
ZMO_TEST(TestOrgShema)
#include "tst_orgscheme.moc"
