// Documents of the PDF engine: opening, page geometry, pictures, scan scale.
#include "formats/pdfdocument.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using kol::PageBox;
using kol::PdfDocument;

namespace {
// The page is free of text and pictures but does carry one diagonal line. The extra bytes go into
// the page's dictionary, for entries such as /Rotate and /CropBox.
QByteArray emptyPage(const QByteArray &extra = {}, const QByteArray &mediaBox = "[0 0 595 842]")
{
    return pdffix::onePage("0 0 0 RG 10 10 m 100 100 l S", extra, {}, mediaBox);
}
} // namespace

class TestPdfDocument : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QRectF>("box"); // x0, y0, x1 - x0, y1 - y0
        QTest::newRow("plain") << QByteArray() << QSizeF(595, 842) << 0 << QRectF(0, 0, 595, 842);
        // Rotation exchanges the displayed width and height, while the box keeps the page's
        // unrotated PDF coordinates.
        QTest::newRow("rotate 90") << QByteArray("/Rotate 90") << QSizeF(842, 595) << 90
                                   << QRectF(0, 0, 595, 842);
        // A negative rotation is brought into the range from 0 to 270: -90 is reported as 270.
        QTest::newRow("rotate -90") << QByteArray("/Rotate -90") << QSizeF(842, 595) << 270
                                    << QRectF(0, 0, 595, 842);
        // The crop box takes the place of the media box: 585 - 10 = 575 wide and 822 - 20 = 802
        // high, with its own corner kept in the box.
        QTest::newRow("crop box") << QByteArray("/CropBox [10 20 585 822]") << QSizeF(575, 802) << 0
                                  << QRectF(10, 20, 575, 802);
    }
    void geometry()
    {
        QFETCH(QByteArray, extra);
        PdfDocument doc;
        QString error;
        QVERIFY2(doc.openData(emptyPage(extra), &error), qPrintable(error));
        QCOMPARE(doc.pageCount(), 1);
        const kol::PageInfo info = doc.pageInfo(0);
        QCOMPARE(info.page, 0);
        QTEST(info.size, "size");
        QTEST(info.rotation, "rotation");
        QCOMPARE(info.box.rotation, info.rotation);
        QFETCH(QRectF, box);
        QCOMPARE(QRectF(info.box.x0, info.box.y0, info.box.x1 - info.box.x0, info.box.y1 - info.box.y0),
                 box);
        // The model's origin is the top-left corner as displayed. Of these rotations, only a
        // clockwise turn by 90 brings the box's lower-left corner there; unrotated, it is at (0,
        // height).
        QCOMPARE(info.box.toModel(info.box.x0, info.box.y0).isNull(), info.rotation == 90);
        // An index outside the document gives a page of -1, which is how a caller recognises it.
        QCOMPARE(doc.pageInfo(1).page, -1);
        QCOMPARE(doc.pageInfo(-1).page, -1);
    }

    void conversionsRoundTrip()
    {
        for (int rotation : {0, 90, 180, 270}) {
            // The corner at (10, 20) makes the round trip fail if either conversion forgets the
            // box's offset.
            const PageBox box{10, 20, 585, 822, rotation};
            for (const QPointF p : {QPointF(10, 20), QPointF(300.5, 411.25), QPointF(585, 822)})
                QCOMPARE(box.toPdf(box.toModel(p.x(), p.y())), p);
        }
        const PageBox turned{0, 0, 595, 842, 90};
        QCOMPARE(turned.toModel(0, 0), QPointF(0, 0));
        // Turned clockwise, the lower-right corner comes to the lower left, at the full displayed
        // height of 595.
        QCOMPARE(turned.toModel(595, 0), QPointF(0, 595));
    }

    void render_data()
    {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("maxPx");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("dpm");
        // At scale 3 the region would be 300 × 150 px; the cap of 200 on the longer side brings it
        // to 200 × 100, a real scale of 2. The resolution follows the real scale: 2 × 72 / 0.0254
        // = 5669 dots per metre.
        QTest::newRow("capped") << QRectF(100, 100, 100, 50) << 3.0 << 200 << QSize(200, 100) << 5669;
        // The region is cut at the page's edge: of 545 to 645, only the 50 pt up to 595 remain.
        QTest::newRow("half off the page") << QRectF(545, 0, 100, 50) << 1.0 << 0 << QSize(50, 50) << 2835;
        // A null region means the whole page, and sizes are rounded: 595 × 0.5 = 297.5 becomes
        // 298.
        QTest::newRow("whole page") << QRectF() << 0.5 << 0 << QSize(298, 421) << 1417;
        QTest::newRow("outside") << QRectF(700, 0, 10, 10) << 1.0 << 0 << QSize(0, 0) << 0;
        QTest::newRow("no scale") << QRectF() << 0.0 << 0 << QSize(0, 0) << 0;
        // Scale 40 would need 23800 × 33680 px, about 800 million. A maxPx of 0 lifts the limit on
        // the side but not the one on total pixels, and the picture comes out at about 64 million,
        // with a real scale near 11.3.
        QTest::newRow("pixel cap without maxPx") << QRectF() << 40.0 << 0 << QSize(6724, 9516) << 32035;
    }
    void render()
    {
        QFETCH(QRectF, region);
        QFETCH(double, scale);
        QFETCH(int, maxPx);
        QFETCH(QSize, size);
        PdfDocument doc;
        QVERIFY(doc.openData(emptyPage(), nullptr));
        const QImage image = doc.render(0, region, scale, maxPx);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.isNull(), size.isEmpty());
        if (!size.isEmpty()) {
            QTEST(image.dotsPerMeterX(), "dpm");
            QCOMPARE(image.dotsPerMeterY(), image.dotsPerMeterX());
        }
    }

    void renderDrawsThePage()
    {
        PdfDocument doc;
        // The square spans y 742 to 842 in PDF space, the top 100 pt of the page, so in the
        // picture it covers (0, 0) to (100, 100).
        QVERIFY(doc.openData(pdffix::onePage("0 0 0 rg 0 742 100 100 re f"), nullptr));
        const QImage image = doc.render(0, QRectF(0, 0, 200, 200), 1, 0);
        QCOMPARE(image.pixel(50, 50), qRgb(0, 0, 0));     // top-left square of the page
        QCOMPARE(image.pixel(150, 150), qRgb(255, 255, 255));
    }

    void scanScale_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<double>("expected");
        QTest::newRow("scan") << pdffix::sample(QStringLiteral("scan")) << 8.3319;
        // The matrix lays the picture over 59 of the page's 100 pt in width. Below 60 % the page
        // does not count as a scan and the scale is 0; the next row shows that 60 % itself does.
        QTest::newRow("59 %") << pdffix::imagePage(100, 100, "59 0 0 100 0 0", "[0 0 100 100]") << 0.0;
        QTest::newRow("60 %") << pdffix::imagePage(120, 100, "60 0 0 100 0 0", "[0 0 100 100]") << 1.0;
        QTest::newRow("no image") << emptyPage() << 0.0;
    }
    void scanScale()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(double, expected);
        PdfDocument doc;
        QVERIFY(doc.openData(pdf, nullptr));
        QVERIFY2(qAbs(doc.scanScale(0) - expected) < 0.001, qPrintable(QString::number(doc.scanScale(0))));
        // A page outside the document gives the same 0 as a page without a scan.
        QCOMPARE(doc.scanScale(5), 0.0);
    }

    void refusedBytes()
    {
        PdfDocument doc;
        // A good document is opened first, so that the refusal below has something to discard:
        // after it, the earlier page must be gone and not still be served.
        QVERIFY(doc.openData(emptyPage(), nullptr));
        QCOMPARE(doc.pageCount(), 1);
        QString error;
        QVERIFY(!doc.openData("not a pdf", &error));
        QCOMPARE(error, QStringLiteral("PDF файлът не може да бъде прочетен — файлът не е PDF или е повреден."));
        QCOMPARE(doc.pageCount(), 0);
        QCOMPARE(doc.pageInfo(0).page, -1);
        QVERIFY(doc.render(0, {}, 1, 0).isNull());
        QVERIFY(!doc.openData("not a pdf", nullptr));
    }

    void passwordProtected()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
        const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(emptyPage());
        // qpdf reads the file from disk, so the bytes have to be flushed before it starts.
        file.close();
        // The first password is the one needed for opening, so the locked copy cannot be read
        // without it. Unlike the composition tests, this one needs qpdf: execute() returns a
        // negative code when the program cannot start, and the comparison with 0 fails.
        const int rc = QProcess::execute(QStringLiteral("qpdf"),
            {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
             QStringLiteral("256"), QStringLiteral("--"), plain, locked});
        QCOMPARE(rc, 0);
        PdfDocument doc;
        QString error;
        QVERIFY(!doc.open(locked, &error));
        QCOMPARE(error, QStringLiteral("PDF файлът не може да бъде прочетен — PDF файлът е защитен с парола."));
        // The same object opens the next file after a refusal, so a failed open leaves it usable.
        QVERIFY(doc.open(plain, &error));
        QCOMPARE(doc.path(), plain);
    }

    void missingFile()
    {
        PdfDocument doc;
        QString error;
        QVERIFY(!doc.open(QStringLiteral("/nonexistent/план.pdf"), &error));
        // The message names the file without its directory.
        QCOMPARE(error, QStringLiteral("Файлът „план.pdf“ не може да се отвори."));
    }

    void reasons_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << QStringLiteral("файлът не е намерен или не може да се отвори");
        QTest::newRow("5") << 5 << QStringLiteral("PDF файлът е със защита, която не се поддържа");
        QTest::newRow("6") << 6 << QStringLiteral("страницата не може да бъде прочетена");
        // A code without a text of its own gets the general "unknown error".
        QTest::newRow("1") << 1 << QStringLiteral("неизвестна грешка");
    }
    void reasons()
    {
        QFETCH(int, code);
        QTEST(kol::pdfEngineReason(static_cast<unsigned long>(code)), "text");
    }
};

ZMO_TEST(TestPdfDocument)
#include "tst_pdfdocument.moc"
