// Words of the text layer and straight pieces of the drawn paths.
#include "formats/pdfdocument.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QtTest>

using kol::PdfDocument;
using kol::Segment;

namespace {
// Reads page 0 only. A document that cannot be opened gives the same empty list as a page without
// lines.
QList<Segment> segmentsOf(const QByteArray &pdf, double minLength = 0)
{
    PdfDocument doc;
    if (!doc.openData(pdf, nullptr))
        return {};
    return doc.segments(0, minLength);
}

// The bar between words makes the splitting itself visible in a comparison: "AB|CD" is two words
// and "ABCD" one.
QString texts(const QList<kol::Word> &words)
{
    QStringList out;
    for (const kol::Word &w : words)
        out << w.text;
    return out.join(u'|');
}
} // namespace

class TestPdfContent : public QObject
{
    Q_OBJECT

private slots:
    void wordsSplitAtBlank()
    {
        PdfDocument doc;
        QVERIFY(doc.openData(pdffix::sample(QStringLiteral("text")), nullptr));
        const QList<kol::Word> words = doc.words(0);
        QCOMPARE(texts(words), QStringLiteral("К1|Ш2"));
        QCOMPARE(words[0].angle, 0.0);
        QVERIFY(words[0].box.right() <= words[1].box.left());
        // The lower edge of the box may lie a little off the baseline, as letters can reach below
        // it, hence the margin of 6 pt.
        QVERIFY(qAbs(words[0].box.bottom() - 100) < 6); // baseline at y 100, top-left origin
        QVERIFY(words[0].fontSize > 11 && words[0].fontSize < 13);
        QVERIFY(doc.words(3).isEmpty());
    }

    void wordAngles_data()
    {
        QTest::addColumn<QByteArray>("tm");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<double>("angle");
        QTest::newRow("plain") << QByteArray("1 0 0 1 100 700") << 0 << 0.0;
        // Angles run anticlockwise on the page as displayed, while /Rotate turns the page
        // clockwise, so the result is the text's own angle less the rotation, taken modulo 360: 0
        // - 90 gives 270.
        QTest::newRow("plain on rotate 90") << QByteArray("1 0 0 1 100 700") << 90 << 270.0;
        QTest::newRow("plain on rotate 180") << QByteArray("1 0 0 1 100 700") << 180 << 180.0;
        // The matrix 0 1 -1 0 sends the writing direction to (0, 1), which is 90 degrees; the
        // page's rotation takes the same 90 away and the word reads level.
        QTest::newRow("upwards on rotate 90") << QByteArray("0 1 -1 0 300 400") << 90 << 0.0;
        QTest::newRow("upwards") << QByteArray("0 1 -1 0 300 400") << 0 << 90.0;
    }
    void wordAngles()
    {
        QFETCH(QByteArray, tm);
        QFETCH(int, rotate);
        PdfDocument doc;
        QVERIFY(doc.openData(pdffix::textPage(tm, "AB12", rotate), nullptr));
        const QList<kol::Word> words = doc.words(0);
        QCOMPARE(texts(words), QStringLiteral("AB12"));
        QTEST(words[0].angle, "angle");
    }

    void gapSplitsWords()
    {
        // "AB" then "CD" moved 40 pt to the right in the same text object.
        PdfDocument doc;
        // The argument closes its first string and leaves the second open, since the fixture
        // supplies the outer brackets and the final Tj.
        QVERIFY(doc.openData(pdffix::textPage("1 0 0 1 100 700", "AB) Tj 40 0 Td (CD", 0), nullptr));
        QCOMPARE(texts(doc.words(0)), QStringLiteral("AB|CD"));
    }

    void scaledRectangle()
    {
        // The matrix doubles both coordinates and line width: x from 10 to 50 becomes 20 to 100,
        // and width 0.5 becomes 1.0. The path has three drawn sides, and h adds the fourth back to
        // the start, which is why the last piece ends where the first begins.
        const QList<Segment> s = segmentsOf(pdffix::onePage(
            "q 2 0 0 2 0 0 cm 0.5 w 10 10 m 50 10 l 50 30 l 10 30 l h S Q"));
        QCOMPARE(s.size(), 4);
        for (const Segment &seg : s) {
            QCOMPARE(seg.width, 1.0);
            QCOMPARE(seg.path, 0);
            QVERIFY(seg.stroke && !seg.fill && !seg.curve && !seg.dashed);
        }
        // PDF y grows upwards and model y downwards, so a height of 20 on the 842 pt page becomes
        // 822.
        QCOMPARE(s[0].a, QPointF(20, 842 - 20));
        QCOMPARE(s[0].b, QPointF(100, 842 - 20));
        QCOMPARE(s[3].b, QPointF(20, 842 - 20));
    }

    void fills_data()
    {
        QTest::addColumn<QByteArray>("colour");
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<bool>("dark");
        // The components are bytes divided by 255: 0.156863 × 255 is 40, or 0x28, and 0.784314 ×
        // 255 is 200, or 0xC8.
        QTest::newRow("dark") << QByteArray("0.156863 0.156863 0.156863") << quint32(0x282828) << true;
        QTest::newRow("light") << QByteArray("0.784314 0.784314 0.784314") << quint32(0xC8C8C8) << false;
    }
    void fills()
    {
        QFETCH(QByteArray, colour);
        const QList<Segment> s = segmentsOf(pdffix::onePage(colour + " rg 100 100 40 20 re f"));
        QCOMPARE(s.size(), 4);
        QVERIFY(s[0].fill && !s[0].stroke);
        QTEST(s[0].fillColor, "rgb");
        QTEST(s[0].darkFill(), "dark");
    }

    void pathsCountedAndAttributes()
    {
        // Dashing stays in the graphics state after S, so the last path needs "[] 0 d" to become
        // solid again.
        const QList<Segment> s = segmentsOf(pdffix::onePage(
            "1 0 0 RG [3 2] 0 d 10 10 m 100 10 l S "   // path 0: red, dashed
            "10 20 m 100 20 l n "                      // neither stroked nor filled
            "[] 0 d 10 30 m 10 100 l S"));             // path 1
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].path, 0);
        QVERIFY(s[0].dashed);
        QCOMPARE(s[0].strokeColor, quint32(0xFF0000));
        // The path ended by n gives no piece and uses up no number; had it been counted, this
        // would be 2.
        QCOMPARE(s[1].path, 1);
        QVERIFY(!s[1].dashed);
    }

    void curveFlattenedIntoEightChords()
    {
        const QList<Segment> s = segmentsOf(pdffix::onePage("10 10 m 10 50 50 50 50 10 c S"));
        QCOMPARE(s.size(), 8);
        for (const Segment &seg : s)
            QVERIFY(seg.curve);
        // The first and last chords meet the curve's end points exactly: y 10 becomes 842 - 10 =
        // 832.
        QCOMPARE(s[0].a, QPointF(10, 832));
        QCOMPARE(s[7].b, QPointF(50, 832));
    }

    void nestedForms_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("count");
        // Forms are followed to a depth of 12. The line lies in the innermost form, so one level
        // more loses it and the page gives no pieces.
        QTest::newRow("12") << 12 << 1;
        QTest::newRow("13") << 13 << 0;
    }
    void nestedForms()
    {
        QFETCH(int, depth);
        QTEST(int(segmentsOf(pdffix::nestedForms("10 10 m 100 10 l S", depth)).size()), "count");
    }

    void minimumLength()
    {
        // The two lines are 1.5 and 2 pt long. A minimum of 2 keeps the second, so the limit is
        // inclusive.
        const QByteArray pdf = pdffix::onePage("10 10 m 11.5 10 l S 10 20 m 12 20 l S");
        QCOMPARE(segmentsOf(pdf, 2).size(), 1);
        QCOMPARE(segmentsOf(pdf, 2).first().length(), 2.0);
        QCOMPARE(segmentsOf(pdf, 0).size(), 2);
        // A line of no length is dropped even when the minimum is 0.
        QCOMPARE(segmentsOf(pdffix::onePage("10 10 m 10 10 l S"), 0).size(), 0);
    }
};

ZMO_TEST(TestPdfContent)
#include "tst_pdfcontent.moc"
