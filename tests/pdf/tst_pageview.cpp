// Page pictures for the model: PDF pages and halves, pictures, captions, PNG.
#include "formats/pageview.h"
#include "formats/pdfium.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// x and y are the top-left corner in points, with y growing down the page, unlike the PDF
// coordinates used in the raw fixtures.
kol::Word word(const QString &text, double x, double y, double w, double h)
{
    kol::Word out;
    out.text = text;
    out.box = QRectF(x, y, w, h);
    return out;
}

// Only the first page has a drawing; the two newPage calls add blank ones.
QByteArray threePages()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawLine(10, 10, 100, 100);
    writer.newPage();
    writer.newPage();
    // Ends the document while the writer is still in scope, so the bytes are complete when
    // returned.
    painter.end();
    return bytes;
}

// An APP1 segment with a little-endian TIFF block holding one orientation tag.
QByteArray exifOrientation(quint16 orientation)
{
    // The TIFF header: byte order, the magic 42, and offset 8, where the directory starts right
    // after these eight bytes. The explicit size keeps the embedded zeros.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto le16 = [&tiff](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&](quint32 v) { le16(quint16(v & 0xffff)); le16(quint16(v >> 16)); };
    le16(1);                       // one entry
    le16(0x0112); le16(3); le32(1); // Orientation, SHORT, count 1
    // A SHORT fills only the first two bytes of the four-byte value field; the zero pads the rest.
    le16(orientation); le16(0);
    le32(0);                       // no next IFD
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray seg("\xff\xe1", 2);
    // The length counts its own two bytes but not the marker, and is big-endian, unlike the TIFF
    // block. Here the body is 6 + 26 = 32 bytes, so 34 is written as 00 22.
    seg.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff));
    return seg + body;
}

} // namespace

// Tests write a file into one shared temporary directory, run pageview::view on it and compare the
// resulting size, caption or error text. The directory lives as long as the test object, so a
// repeated name overwrites the earlier file, as three.pdf does for each row of pdfPages.
class TestPageView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns an empty path when the file can't be opened or the write is short. The file closes
    // on return, so the caller can read it back at once.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }
    // A null format lets Qt choose the encoder from the file name's extension. An empty result
    // means saving failed.
    QString picture(const QString &name, int w, int h, const char *format = nullptr)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = m_dir.filePath(name);
        return image.save(path, format, 50) ? path : QString();
    }

private slots:
    // A failure here makes Qt Test skip the remaining tests, so a missing PDF library is reported
    // once with its own message.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        QVERIFY2(kol::Pdfium::ensureLoaded(&error), qPrintable(error));
    }

    // The expected sizes follow from a 1568 px limit on the long side, rounded to the nearest
    // pixel. A4 at 595.28 × 841.89 pt scales by 1568 / 841.89, about 1.862, which makes the width
    // 1108.7, so 1109.
    void pdfPages_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("half");
        QTest::addColumn<QString>("expected"); // detail, or the error
        const QByteArray small = pdffix::onePage("0 0 0 RG 1 1 m 9 9 l S", {}, {}, "[0 0 100 50]");
        const QByteArray a4 =
            pdffix::onePage("0 0 0 RG 1 1 m 9 9 l S", {}, {}, "[0 0 595.28 841.89]");
        // Scaling 100 pt up to 1568 px would need 15.68 px per point; the cap of 6 gives 600 × 300
        // instead.
        QTest::newRow("small page capped at 6 px/pt")
            << small << 1 << "all" << "стр. 1 от 1 · 600 × 300 px";
        QTest::newRow("page 0 shows page 1") << small << 0 << "all" << "стр. 1 от 1 · 600 × 300 px";
        QTest::newRow("A4 whole") << a4 << 1 << "all" << "стр. 1 от 1 · 1109 × 1568 px";
        // A half covers 55% of the height, so the two overlap by a tenth of the page. That is 463
        // pt against a width of 595.28 pt; the width is now the long side and becomes 1568, and
        // the height 1220.
        QTest::newRow("A4 top") << a4 << 1 << "top" << "стр. 1 от 1 · 1568 × 1220 px";
        QTest::newRow("A4 bottom") << a4 << 1 << "bottom" << "стр. 1 от 1 · 1568 × 1220 px";
        // The half is matched by exact case, and this unmatched value gives the whole page.
        QTest::newRow("TOP is the whole page") << a4 << 1 << "TOP" << "стр. 1 от 1 · 1109 × 1568 px";
        // A number past the end is an error naming the page count, while 0 is raised to page 1.
        QTest::newRow("beyond the last page") << threePages() << 4 << "all" << "„three.pdf“ има 3 стр.";
        // QPdfWriter rounds A4 to 595 × 842 points.
        QTest::newRow("third page") << threePages() << 3 << "all" << "стр. 3 от 3 · 1108 × 1568 px";
        QTest::newRow("not a PDF") << QByteArray("hello") << 1 << "all"
                                   << "„three.pdf“ не се отваря: PDF файлът не може да бъде "
                                      "прочетен — файлът не е PDF или е повреден.";
    }
    void pdfPages()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(int, page);
        QFETCH(QString, half);
        QFETCH(QString, expected);
        const QString path = write(QStringLiteral("three.pdf"), pdf);
        const PageView v = pageview::view(path, QStringLiteral("three.pdf"), QStringLiteral("PDF"),
                                          page, half);
        QCOMPARE(v.ok ? pageview::detail(v) : v.error, expected);
        // The pdf flag is set only for a page that was really rendered, so the failing rows expect
        // it false although the type passed in is PDF.
        QCOMPARE(v.pdf, v.ok);
        QVERIFY(!v.unsupported);
        if (!v.ok) {
            QVERIFY(v.image.isNull());
            // A failed view reports page 1, even in the row that asked for page 4.
            QCOMPARE(v.page, 1);
        }
    }

    // The word's baseline is 700 pt from the bottom, so 142 pt from the top. The lower part starts
    // at 0.45 × 842 = 378.9 pt, so the word belongs to the top view alone.
    void pdfCaptions()
    {
        const QByteArray text = pdffix::textPage("1 0 0 1 100 700", "Hello", 0);
        const QString path = write(QStringLiteral("t.pdf"), text);
        const PageView top = pageview::view(path, QStringLiteral("t.pdf"), QStringLiteral("pdf"), 1,
                                            QStringLiteral("top"));
        QVERIFY(top.ok);
        QCOMPARE(top.text, QStringLiteral("Hello"));
        QCOMPARE(pageview::caption(top, QStringLiteral("t.pdf"), QStringLiteral("top")),
                 QStringLiteral("„t.pdf“ — стр. 1 от 1 (горната половина) · 1568 × 1220 px\n"
                                "Текстът на страницата:\nHello"));
        const PageView bottom = pageview::view(path, QStringLiteral("t.pdf"), QStringLiteral("pdf"),
                                               1, QStringLiteral("bottom"));
        QVERIFY(bottom.ok);
        QCOMPARE(bottom.text, QString()); // the word stands in the upper part only

        // A page holding only an image yields no words, and the caption must then tell the reader
        // to rely on the picture.
        const QString scan = write(QStringLiteral("s.pdf"),
                                   pdffix::imagePage(40, 60, "595 0 0 842 0 0", "[0 0 595 842]"));
        const PageView s = pageview::view(scan, QStringLiteral("s.pdf"), QStringLiteral("pdf"), 1,
                                          QStringLiteral("all"));
        QVERIFY(s.ok);
        QVERIFY(pageview::caption(s, QStringLiteral("s.pdf"), QStringLiteral("all"))
                    .endsWith(QStringLiteral("\nТекстов слой: няма (сканирана) — четете от картината.")));
    }

    // Builds the view by hand, so the caption is tested without rendering. The text is cut to 8000
    // characters in the caption only; the view keeps its 9000. Page and count aren't set here, and
    // the expected "1 от 1" relies on their defaults.
    void captionCutsLongText()
    {
        PageView v;
        v.ok = v.pdf = true;
        v.image = QImage(10, 20, QImage::Format_RGB32);
        v.text = QString(9000, QLatin1Char('a'));
        // A name holding a placeholder stays as it is.
        const QString c = pageview::caption(v, QStringLiteral("a%2.pdf"), QStringLiteral("all"));
        QCOMPARE(c, QStringLiteral("„a%2.pdf“ — стр. 1 от 1 · 10 × 20 px\nТекстът на страницата:\n")
                        + QString(8000, QLatin1Char('a')));
        QCOMPARE(v.text.size(), 9000);
        // For something other than a PDF the caption leaves the text out, even though the view
        // still holds it.
        v.pdf = false;
        QCOMPARE(pageview::caption(v, QStringLiteral("p.png"), QStringLiteral("bottom")),
                 QStringLiteral("„p.png“ — стр. 1 от 1 (долната половина) · 10 × 20 px"));
    }

    // Words are deliberately listed out of reading order in the first two rows, so these also
    // check the sorting: b comes first in the list but a comes first in the text.
    void textLines_data()
    {
        QTest::addColumn<QList<kol::Word>>("words");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QString>("text");
        const QRectF page(0, 0, 595, 842);
        QTest::newRow("centres 1.5 pt apart share a line")
            << QList<kol::Word>{word("b", 22, 101.5, 10, 3), word("a", 10, 100, 10, 3)} << page
            << "a b";
        QTest::newRow("centres 2.5 pt apart do not")
            << QList<kol::Word>{word("b", 22, 102.5, 10, 3), word("a", 10, 100, 10, 3)} << page
            << "a\nb";
        // The centres are 110, 114 and 121, and half the height is 10. b is 4 from a and joins it;
        // c is 11 from a and starts a new line, though it is only 7 from b. The distance is
        // therefore measured from the line's first word, not from its latest.
        QTest::newRow("tall words use half the smaller height")
            << QList<kol::Word>{word("a", 10, 100, 10, 20), word("b", 22, 104, 10, 20),
                                word("c", 10, 111, 10, 20)}
            << page << "a b\nc";
        // x ends at 120 and y starts at 130; the gap of 10 exceeds y's height of 8, so it is kept
        // visible as a column break. In the next row the gap is 6 and gives a plain space.
        QTest::newRow("gap above the next height: three spaces")
            << QList<kol::Word>{word("x", 100, 100, 20, 8), word("y", 130, 100, 5, 8)} << page
            << "x   y";
        QTest::newRow("gap at most the next height: one space")
            << QList<kol::Word>{word("x", 100, 100, 20, 8), word("y", 126, 100, 5, 8)} << page
            << "x y";
        // The region begins at 378.9 pt: "in" spans 460 to 470 and is kept, "out" spans 300 to 310
        // and is dropped.
        QTest::newRow("words crossing the edge stay, outside ones go")
            << QList<kol::Word>{word("in", 10, 460, 10, 10), word("out", 10, 300, 10, 10)}
            << QRectF(0, 842 * 0.45, 595, 842 * 0.55) << "in";
        QTest::newRow("no words") << QList<kol::Word>{} << page << "";
    }
    void textLines()
    {
        QFETCH(QList<kol::Word>, words);
        QFETCH(QRectF, region);
        QTEST(pageview::textLayer(words, region), "text");
    }

    // Pictures share the 55% halves and the 1568 px limit, but small ones aren't enlarged: a 1000
    // px square gives 1000 × 550. The large one shrinks by 1568 / 4000, so 3000 becomes 1176.
    void pictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("half");
        QTest::addColumn<QString>("expected"); // caption, or the error
        QTest::newRow("bottom half")
            << "p.png" << 1 << "bottom" << "„p.png“ — стр. 1 от 1 (долната половина) · 1000 × 550 px";
        QTest::newRow("top half")
            << "p.png" << 1 << "top" << "„p.png“ — стр. 1 от 1 (горната половина) · 1000 × 550 px";
        QTest::newRow("large photo scaled to 1568")
            << "big.JPG" << 1 << "all" << "„big.JPG“ — стр. 1 от 1 · 1568 × 1176 px";
        QTest::newRow("page 2 of a picture") << "p.jpg" << 2 << "all" << "„p.jpg“ е снимка — една страница.";
    }
    void pictures()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QString, half);
        // Only big.JPG is made large; the other rows use the square. Its upper-case suffix also
        // checks that the type is recognised whatever its case.
        const QString path = file == QLatin1String("big.JPG")
            ? picture(file, 4000, 3000, "JPG")
            : picture(file, 1000, 1000);
        QVERIFY(!path.isEmpty());
        const PageView v =
            pageview::view(path, file, QFileInfo(file).suffix(), page, half);
        QVERIFY(!v.pdf);
        QTEST(v.ok ? pageview::caption(v, file, half) : v.error, "expected");
    }

    // Page 2 is asked of a broken picture on purpose: the reply must be the decoding error, not
    // the one about pictures having a single page.
    void unreadableAndUnsupported()
    {
        const QString bad = write(QStringLiteral("bad.png"), "not a picture");
        PageView v = pageview::view(bad, QStringLiteral("bad.png"), QStringLiteral("png"), 2,
                                    QStringLiteral("all"));
        QVERIFY(!v.ok);
        QVERIFY2(v.error.startsWith(QStringLiteral("„bad.png“ не се чете като картина: ")),
                 qPrintable(v.error));
        // The path still ends in .png, so this shows that the suffix argument decides the type,
        // not the path. The negative page number comes back as 1.
        v = pageview::view(bad, QStringLiteral("x.txt"), QStringLiteral("txt"), -3,
                           QStringLiteral("all"));
        QVERIFY(v.unsupported);
        QVERIFY(!v.ok);
        QCOMPARE(v.error, QStringLiteral("„x.txt“ не е PDF или снимка."));
        QCOMPARE(v.page, 1);
        QVERIFY(pageview::isImage(QStringLiteral("HEIC")));
        QVERIFY(!pageview::isImage(QStringLiteral("pdf")));
    }

    // Orientation 6 means the picture must be turned a quarter to be upright, so 400 × 300 has to
    // come out as 300 × 400. Both sides are under the size limit, so no scaling hides the swap.
    void exifOrientationTurnsThePicture()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPG"));
        QVERIFY(jpeg.startsWith("\xff\xd8"));
        // The segment goes right after the two-byte start marker checked above, where EXIF readers
        // look for it.
        jpeg.insert(2, exifOrientation(6));
        const QString path = write(QStringLiteral("phone.jpg"), jpeg);
        const PageView v = pageview::view(path, QStringLiteral("phone.jpg"), QStringLiteral("jpg"),
                                          1, QStringLiteral("all"));
        QVERIFY2(v.ok, qPrintable(v.error));
        QCOMPARE(v.image.size(), QSize(300, 400));
    }

    // At four bytes a pixel this picture takes 192 million bytes decoded, enough to matter to an
    // image reader's allocation limit. The result is scaled by 1568 / 8000 = 0.196.
    void largePhotoDecodes()
    {
        const QString path = picture(QStringLiteral("48mp.jpg"), 8000, 6000, "JPG");
        QVERIFY(!path.isEmpty());
        const PageView v = pageview::view(path, QStringLiteral("48mp.jpg"), QStringLiteral("jpg"),
                                          1, QStringLiteral("all"));
        QVERIFY2(v.ok, qPrintable(v.error));
        QCOMPARE(v.image.size(), QSize(1568, 1176));
    }

    // The source is coloured and tagged sRGB, so both the grey conversion and the removal of the
    // colour space have something to do.
    void pngIsGreyWithoutProfile()
    {
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(QColor(200, 10, 10));
        image.setColorSpace(QColorSpace::SRgb);
        QVERIFY(!pageview::plain(image).colorSpace().isValid());
        const QByteArray bytes = pageview::png(image);
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        // In a PNG the 8-byte signature and 4-byte chunk length put the chunk type at 12, the
        // width at 16, the bit depth at 24 and the colour type at 25.
        QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 16), 30u);
        QCOMPARE(int(bytes.at(24)), 8); // bit depth
        QCOMPARE(int(bytes.at(25)), 0); // colour type: greyscale
        QVERIFY(!bytes.contains("iCCP"));
        QVERIFY(!bytes.contains("sRGB"));
        // A null image gives empty bytes rather than a broken PNG.
        QVERIFY(pageview::png(QImage()).isEmpty());
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a source file;
// without it the class has no meta-object code to link.
ZMO_TEST(TestPageView)
#include "tst_pageview.moc"
