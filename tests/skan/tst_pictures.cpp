// The pictures behind a scans document: a folder's listing, the JPEG header
// reader, the inspection and the page pictures, over files the test writes.
#include "domains/skan/pictures.h"
#include "skanfixture.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace skan;
using namespace skantest;

namespace {

// A JPEG header from its segments, each an FFxx marker with its body.
QByteArray header(const QList<QPair<int, QByteArray>> &segments)
{
    // Two bytes open the file, and each segment follows as its marker, its length and its body.
    QByteArray b("\xFF\xD8", 2);
    for (const auto &s : segments) {
        b += char(0xFF);
        b += char(s.first);
        // The length counts its own two bytes but not the marker, and goes high byte first. A JFIF
        // body of 14 bytes is therefore announced as 16.
        const int len = s.second.size() + 2;
        b += char(len >> 8);
        b += char(len & 0xFF);
        b += s.second;
    }
    // The start-of-scan marker always closes the header, so a list with no frame segment gives a
    // scan that comes before any frame.
    return b + QByteArray("\xFF\xDA\0\x02\0\0", 6);
}

// The body of a frame segment: precision, height, width, component count and three bytes per
// component. The size is fixed, so probe can expect 2480 × 3508 in every row that succeeds.
QByteArray frame(int precision, int components)
{
    QByteArray f;
    f += char(precision);
    f += QByteArray("\x0D\xB4\x09\xB0", 4); // 3508 high, 2480 wide
    f += char(components);
    for (int i = 0; i < components; ++i)
        f += QByteArray("\x01\x11\x00", 3);
    return f;
}

// The body of a JFIF segment, with one density for both directions. Unit 1 means dots per inch, 2
// per centimetre, and 0 gives only a ratio, not a resolution.
QByteArray jfif(int units, int density)
{
    // The explicit length keeps the NUL after the name, which belongs to the segment.
    QByteArray j("JFIF\0\x01\x02", 7);
    j += char(units);
    for (int i = 0; i < 2; ++i) {
        j += char(density >> 8);
        j += char(density & 0xFF);
    }
    // Two zero bytes say that there is no thumbnail.
    return j + QByteArray(2, 0);
}

} // namespace

// The tests share one folder tree that initTestCase builds and none of them changes, so they do
// not depend on each other's order. Most rows are data for one call: imagesIn, probeJpeg, inspect
// or pageImage.
class TestSkanPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<folders::Folder> m_folders;
    QString m_root;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/Сканове");
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/обект/под")));
        m_folders = {folders::Folder{QStringLiteral("0123456789"), m_root, QString(), QStringLiteral("Сканове")}};
        const QString obekt = m_root + QStringLiteral("/обект/");
        const QByteArray small = jpeg(40, 50, 300);
        // The folder mixes what a listing should give with what it should leave out: a hidden
        // file, one that starts with ~$, one in a subfolder, a text file and a link. A new file
        // here changes what listing expects.
        for (const char *n : {"скан 10.jpg", "скан 2.jpg", ".скрит.jpg", "~$скан.jpg", "под/скан 0.jpg"})
            put(obekt + QString::fromUtf8(n), small);
        QImage png(30, 20, QImage::Format_ARGB32);
        png.fill(Qt::transparent);
        QVERIFY(png.save(obekt + QStringLiteral("Скан 1.PNG"), "png"));
        put(obekt + QStringLiteral("бележки.txt"), "текст");
        QVERIFY(QFile::link(obekt + QStringLiteral("скан 2.jpg"), obekt + QStringLiteral("връзка.jpg")));
        put(m_root + QStringLiteral("/лист.jpg"), jpeg(2480, 3508, 300));
        // A density of 0 stands for a phone picture, one with no scanner resolution.
        put(m_root + QStringLiteral("/телефон.jpg"), jpeg(60, 80, 0));
        put(m_root + QStringLiteral("/огледало.jpg"), withOrientation(jpeg(60, 80, 300), 2));
        put(m_root + QStringLiteral("/лист.pdf"), "%PDF-1.4");
    }

    void listing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        // Both rows expect the same files. A slash and a blank at the end of the path must not
        // show in the paths returned.
        QTest::newRow("plain") << QStringLiteral("Сканове/обект") << QStringLiteral("Сканове/обект");
        QTest::newRow("slash and blank") << QStringLiteral("Сканове/обект/ ") << QStringLiteral("Сканове/обект");
    }
    void listing()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QString error;
        // Numbers are compared by value and letters without regard to case, so 2 comes before 10
        // and the capital "Скан 1.PNG" still stands first. Plain text order would put 10 before 2.
        QCOMPARE(imagesIn(m_folders, path, &error),
                 (QStringList{base + QStringLiteral("/Скан 1.PNG"), base + QStringLiteral("/скан 2.jpg"),
                              base + QStringLiteral("/скан 10.jpg")}));
        QVERIFY(error.isEmpty());
    }

    void listingRefused()
    {
        QString error;
        QVERIFY(imagesIn(m_folders, QStringLiteral("Сканове/лист.jpg"), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("„Сканове/лист.jpg“ не е папка."));
        QVERIFY(imagesIn(m_folders, QStringLiteral("Сканове/няма"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        // The message of the refusal before is still in the variable; without clearing it the last
        // check would say nothing about this call.
        error.clear();
        // The subfolder that the listing of its parent passes over can be listed when it is named
        // itself.
        QVERIFY(imagesIn(m_folders, QStringLiteral("Сканове/обект/под"), &error).size() == 1);
        QVERIFY(error.isEmpty());
    }

    void probe_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("dpi");
        // 118 dots per centimetre × 2.54 = 299.72 dpi.
        QTest::newRow("jfif per cm") << header({{0xE0, jfif(2, 118)}, {0xC0, frame(8, 3)}}) << true << 299.72;
        QTest::newRow("jfif per inch grey") << header({{0xE0, jfif(1, 300)}, {0xC0, frame(8, 1)}}) << true << 300.0;
        QTest::newRow("no unit") << header({{0xE0, jfif(0, 300)}, {0xC2, frame(8, 3)}}) << true << 0.0;
        // From here on come headers whose JPEG cannot go in as it is: four components, 12 bits per
        // sample and arithmetic coding.
        QTest::newRow("cmyk") << header({{0xC0, frame(8, 4)}}) << false << 0.0;
        QTest::newRow("12 bit") << header({{0xC1, frame(12, 3)}}) << false << 0.0;
        QTest::newRow("arithmetic") << header({{0xC9, frame(8, 3)}}) << false << 0.0;
        // The last byte of the Adobe segment is the colour transform. With three components, 0
        // means plain RGB, which is refused, and 1 means YCbCr, the usual case, which passes.
        QTest::newRow("adobe transform 0")
            << header({{0xEE, QByteArray("Adobe\0\x64\0\0\0\0\0", 12)}, {0xC0, frame(8, 3)}}) << false << 0.0;
        QTest::newRow("adobe transform 1")
            << header({{0xEE, QByteArray("Adobe\0\x64\0\0\0\0\x01", 12)}, {0xC0, frame(8, 3)}}) << true << 0.0;
        // The density read before the scan is still reported, although the header as a whole is
        // refused.
        QTest::newRow("scan before frame") << header({{0xE0, jfif(1, 300)}}) << false << 300.0;
        QTest::newRow("not a jpeg") << QByteArray("\x89PNG\r\n\x1A\n", 8) << false << 0.0;
        // The segment claims 0x4000 = 16384 bytes and the data ends after one more byte, so the
        // reader has to check the length against what it holds.
        QTest::newRow("cut length") << QByteArray("\xFF\xD8\xFF\xE0\x40\x00\x00", 7) << false << 0.0;
    }
    void probe()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(double, dpi);
        const JpegInfo info = probeJpeg(bytes);
        QCOMPARE(info.ok, ok);
        // Whole hundredths are compared, so 299.72 is checked as 29972 and tiny differences
        // between doubles do not matter.
        QCOMPARE(qRound(info.dpiX * 100), qRound(dpi * 100));
        QCOMPARE(qRound(info.dpiY * 100), qRound(dpi * 100));
        if (ok)
            QCOMPARE(QSize(info.width, info.height), QSize(2480, 3508));
    }

    void inspection_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<int>("kept");
        const QString phoneNote = QStringLiteral("1 от снимките са без разделителна способност на скенер "
                                                 "(снимки от телефон) — влизат побрани в A4.");
        // The last column counts the pages whose file can go into the PDF without being encoded
        // again. The mirrored JPEG and the PNG count 0, the phone picture 1.
        QTest::newRow("scanner jpeg") << "Т" << "auto" << QStringList{"Сканове/лист.jpg"} << QStringList()
                                      << QStringList() << 1;
        QTest::newRow("phone under auto") << "Т" << "auto" << QStringList{"Сканове/телефон.jpg"}
                                          << QStringList() << QStringList{phoneNote} << 1;
        // The note about phone pictures belongs to the auto format alone; with A4 chosen the page
        // is fitted anyway.
        QTest::newRow("phone under A4") << "Т" << "A4" << QStringList{"Сканове/телефон.jpg"}
                                        << QStringList() << QStringList() << 1;
        QTest::newRow("mirrored") << "Т" << "auto" << QStringList{"Сканове/огледало.jpg"} << QStringList()
                                  << QStringList() << 0;
        QTest::newRow("png") << "Т" << "auto" << QStringList{"Сканове/обект/Скан 1.PNG"} << QStringList()
                             << QStringList() << 0;
        // Errors number the pages from 1, and a bad page does not stop the check: the third page
        // is still read and counted.
        QTest::newRow("pdf and folder and missing")
            << "Т" << "auto" << QStringList{"Сканове/лист.pdf", "Сканове/обект", "Сканове/лист.jpg"}
            << QStringList{"Страница 1: „лист.pdf“ не е снимка (jpg, png, tif, bmp, gif, webp, heic).",
                           "Страница 2: „Сканове/обект“ не е файл."}
            << QStringList() << 1;
        // The file does not exist either, yet only the title is reported.
        QTest::newRow("empty title") << "" << "auto" << QStringList{"Сканове/няма.jpg"}
                                     << QStringList{"Липсва заглавие."} << QStringList() << 0;
    }
    void inspection()
    {
        QFETCH(QString, title);
        QFETCH(QString, format);
        QFETCH(QStringList, files);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        QFETCH(int, kept);
        Doc d;
        d.title = title;
        d.format = format;
        for (const QString &f : files)
            d.pages.append({f, 0});
        const Inspection r = inspect(m_folders, d);
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.warnings, warnings);
        QCOMPARE(r.kept, kept);
    }

    void missingFileNamed()
    {
        Doc d;
        d.title = QStringLiteral("Т");
        d.pages = {{QStringLiteral("Сканове/няма.jpg"), 0}};
        const Inspection r = inspect(m_folders, d);
        QCOMPARE(r.errors.size(), 1);
        // Only the page number at the start is compared, not the reason that follows it.
        QVERIFY(r.errors.first().startsWith(QStringLiteral("Страница 1: ")));
        QCOMPARE(r.bytes, 0);
    }

    void pictures_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QSize>("size");
        // The longer side is brought to 360 and the other follows: 2480 × 360 / 3508 = 254.5,
        // which comes out as 254. A quarter turn swaps the two.
        QTest::newRow("upright") << 0 << QSize(254, 360);
        QTest::newRow("turned") << 90 << QSize(360, 254);
    }
    void pictures()
    {
        QFETCH(int, rotate);
        QFETCH(QSize, size);
        QString error;
        const QImage img = pageImage(m_folders, {QStringLiteral("Сканове/лист.jpg"), rotate}, 360, &error);
        QCOMPARE(img.size(), size);
        QVERIFY(error.isEmpty());
        QVERIFY(pageImage(m_folders, {QStringLiteral("Сканове/лист.pdf"), 0}, 360, &error).isNull());
        QVERIFY(error.startsWith(QStringLiteral("„лист.pdf“ не се чете като снимка: ")));
    }

    void names()
    {
        // The name holds и and a separate breve, as some systems store it; shortName drops the
        // folders and joins the two into the single letter U+0439.
        QCOMPARE(shortName(QStringLiteral("Папка/под/и\u0306.jpg")), QStringLiteral("\u0439.jpg"));
        // isScan takes the extension without a dot and in any case of letters.
        QVERIFY(isScan(QStringLiteral("HEIC")));
        QVERIFY(!isScan(QStringLiteral("pdf")));
    }
};

ZMO_TEST(TestSkanPictures)

#include "tst_pictures.moc"
