// The scans PDF writer: the one-page example byte for byte, then page cases
// checked with qpdf and poppler's tools.
#include "domains/skan/pdf.h"
#include "skanfixture.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace skan;
using namespace skantest;

namespace {

// An uncompressed 1-bit TIFF of `pages` pages, each w × h.
QByteArray tiff1bit(int pages, int w, int h)
{
    // A row is padded to whole bytes: 8 pixels take 1 byte and 40 take 5, so a 40 × 30 page has a
    // strip of 150 bytes.
    const int row = (w + 7) / 8;
    const int strip = row * h;
    // The explicit length keeps the NUL that ends the four-byte signature; a plain literal would
    // stop before it. The offset of the first directory follows.
    QByteArray b("II\x2A\0", 4);
    // Both writers put the low byte first, as the II signature promises. u32 sends its low half
    // through u16 and then its high half.
    auto u16 = [&b](int v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
    auto u32 = [&b, &u16](int v) { u16(v & 0xFFFF); u16(v >> 16); };
    u32(8);
    const int entries = 8;
    // A directory is a 2-byte count, twelve bytes per entry and a 4-byte link to the next
    // directory: 2 + 96 + 4 = 102 bytes. The count must match the entry() calls below, or the
    // offsets that follow are wrong.
    const int ifdSize = 2 + entries * 12 + 4;
    for (int p = 0; p < pages; ++p) {
        // A page is its directory followed at once by its strip, so offsets are known before
        // anything is written. With 40 × 30 pages the first directory is at 8, its data at 110 and
        // the second directory at 260. A zero link ends the chain.
        const int ifdAt = 8 + p * (ifdSize + strip);
        const int dataAt = ifdAt + ifdSize;
        const int next = p + 1 < pages ? dataAt + strip : 0;
        u16(entries);
        // An entry holds one value. Type 3 is 16 bits wide, so it takes the first half of the
        // 4-byte field and zeros pad the rest; type 4 fills the field. Width and height therefore
        // have to stay below 65536.
        auto entry = [&](int tag, int type, int value) { u16(tag); u16(type); u32(1); type == 3 ? (u16(value), u16(0)) : u32(value); };
        // TIFF wants the tags of a directory in ascending order, so a new entry has to go in at
        // its sorted place.
        entry(256, 3, w);
        entry(257, 3, h);
        entry(258, 3, 1);
        entry(259, 3, 1);
        entry(262, 3, 0);
        entry(273, 4, dataAt);
        entry(278, 3, h);
        entry(279, 4, strip);
        u32(next);
        QByteArray data(strip, char(p % 2 ? 0xFF : 0x0F));
        b += data;
    }
    return b;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    // Only standard output is returned; the exit code goes out through the pointer when the caller
    // gives one. The arguments are passed as a list, so no shell splits or quotes the paths.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool haveTools()
{
    for (const char *t : {"qpdf", "pdfinfo", "pdfimages"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(t)).isEmpty())
            return false;
    return true;
}

// "W x H" of each page, as pdfinfo prints it.
QStringList pageSizes(const QString &pdf)
{
    // The page range makes pdfinfo print one numbered size line per page. Without it there is a
    // single "Page size:" line, which the pattern below does not match because it wants a number
    // after "Page".
    const QString out = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QStringLiteral("9999"), pdf});
    QStringList sizes;
    static const QRegularExpression re(QStringLiteral("Page\\s+\\d+ size:\\s+(\\S+ x \\S+) pts"));
    for (auto it = re.globalMatch(out); it.hasNext();)
        sizes << it.next().captured(1);
    return sizes;
}

// "WxH color bpc enc" of each image, from pdfimages -list.
QStringList images(const QString &pdf)
{
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    QStringList out;
    // The first two lines are the column titles and the dashed rule under them.
    for (int i = 2; i < lines.size(); ++i) {
        // Collapsing the padding first makes the split give one item per column. Items 3 and 4 are
        // width and height, 5 the colour, 7 the bits and 8 the encoding; item 6, the component
        // count, is left out. The size check drops the empty line at the end.
        const QStringList c = lines.at(i).simplified().split(QLatin1Char(' '));
        if (c.size() > 9)
            out << QStringLiteral("%1x%2 %3 %4 %5").arg(c.at(3), c.at(4), c.at(5), c.at(7), c.at(8));
    }
    return out;
}

} // namespace

// The tests call writePdf on pictures that initTestCase puts in a temporary folder, and judge the
// outcome by the raw bytes, the tools' output or the error text. Paths in a document start with
// the attached folder's name, Сканове, and not with its place on disk.
class TestSkanPdf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<folders::Folder> m_folders;
    QString m_root;

    // The default title is there because most cases are about pages; a case that looks at the
    // title passes its own.
    Doc doc(const QString &format, const QList<Page> &pages, const QString &title = QStringLiteral("Т"))
    {
        Doc d;
        d.title = title;
        d.format = format;
        d.pages = pages;
        return d;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase makes Qt Test skip the other test functions too, so none of them
        // needs its own check for the tools.
        if (!haveTools())
            QSKIP("qpdf and poppler-utils are needed");
        m_root = m_dir.path() + QStringLiteral("/Сканове");
        QVERIFY(QDir().mkpath(m_root));
        // The last field is the name that document paths begin with, and m_root is the directory
        // it stands for.
        m_folders = {folders::Folder{QStringLiteral("0123456789"), m_root, QString(), QStringLiteral("Сканове")}};
        // At 300 dpi this is an A4 scan: 2480 × 72 / 300 = 595.2 points wide and 3508 × 72 / 300 =
        // 841.92 high.
        put(m_root + QStringLiteral("/а4.jpg"), jpeg(2480, 3508, 300));
        put(m_root + QStringLiteral("/малък.jpg"), jpeg(600, 900, 300));
        // Orientation 6 asks for a quarter turn, which a PDF matrix can do; orientation 2 below is
        // a mirror image, and the writer is expected to encode that one again.
        put(m_root + QStringLiteral("/завъртян.jpg"), withOrientation(jpeg(600, 900, 300), 6));
        put(m_root + QStringLiteral("/огледало.jpg"), withOrientation(jpeg(600, 900, 300), 2));
        put(m_root + QStringLiteral("/600.jpg"), jpeg(4960, 7016, 600));
        put(m_root + QStringLiteral("/50.jpg"), jpeg(400, 600, 50));
        put(m_root + QStringLiteral("/широк.jpg"), jpeg(300, 200, 300));
        put(m_root + QStringLiteral("/квадрат.jpg"), jpeg(100, 100, 300));
        put(m_root + QStringLiteral("/три.tif"), tiff1bit(3, 40, 30));
        // One page more than the limit that pageLimit checks. The pages are 8 × 1 pixels, so the
        // whole file is only about 200 kB.
        put(m_root + QStringLiteral("/много.tif"), tiff1bit(2001, 8, 1));
        QImage png(20, 20, QImage::Format_ARGB32);
        // Transparent here is black with zero alpha, so a writer that merely dropped the alpha
        // would embed a black picture.
        png.fill(Qt::transparent);
        QVERIFY(png.save(m_root + QStringLiteral("/прозрачен.png"), "png"));
        // A TIFF whose picture data is cut off: its header reads, its picture does not.
        put(m_root + QStringLiteral("/счупен.tif"), tiff1bit(1, 400, 300).left(200));
    }

    // One scanner page with the notice: every object where the layout puts it.
    void example()
    {
        const QString pdf = m_dir.path() + QStringLiteral("/акт.pdf");
        QString error;
        int pages = 0;
        QVERIFY2(writePdf(m_folders, doc(QStringLiteral("auto"), {{QStringLiteral("Сканове/а4.jpg"), 0}}, QStringLiteral("Акт")),
                          pdf, QStringLiteral("Съдържанието е създадено с изкуствен интелект"), &error, &pages),
                 qPrintable(error));
        QCOMPARE(pages, 1);
        const QByteArray b = readAll(pdf);
        const QByteArray scan = readAll(m_root + QStringLiteral("/а4.jpg"));
        // The second line is a comment of four bytes above 127, the usual sign to other programs
        // that a PDF is binary.
        QCOMPARE(b.left(15), QByteArray("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n", 15));
        // The JPEG file goes in whole and unchanged, so the stream's length is the file's size.
        QVERIFY(b.contains("4 0 obj\n<< /Type /XObject /Subtype /Image /Width 2480 /Height 3508 /ColorSpace "
                           "/DeviceGray /BitsPerComponent 8 /Filter /DCTDecode /Length "
                           + QByteArray::number(scan.size()) + " >>\nstream\n" + scan + "\nendstream\nendobj\n"));
        // The notice is a strip 16 points high and as wide as the page. Its 64 rows make 4 pixels
        // per point, and 595.2 × 4 gives 2381 columns after rounding.
        QVERIFY(b.contains("7 0 obj\n<< /Type /XObject /Subtype /Image /Width 2381 /Height 64 /ColorSpace "
                           "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "));
        // The two drawing lines take 54 and 42 bytes, newlines included, which makes 96. The line
        // break before endstream is not part of the length.
        QVERIFY(b.contains("5 0 obj\n<< /Length 96 >>\nstream\n"
                           "q 595.200 0.000 0.000 841.920 0.000 0.000 cm /Im Do Q\n"
                           "q 595.200 0 0 16.000 0 841.920 cm /N Do Q\n\nendstream\nendobj\n"));
        // The strip is added above the scan and covers none of it: 841.92 + 16 = 857.92 points.
        QVERIFY(b.contains("6 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.20 857.92] /Resources "
                           "<< /XObject << /Im 4 0 R /N 7 0 R >> >> /Contents 5 0 R >>\nendobj\n"));
        QVERIFY(b.contains("2 0 obj\n<< /Type /Pages /Count 1 /Kids [ 6 0 R ] >>\nendobj\n"));
        QVERIFY(b.contains("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));
        // The title is UTF-16 with the high byte first, written in hex after the mark FEFF: 0410,
        // 043A and 0442 are the three letters of "Акт".
        QVERIFY(b.contains("3 0 obj\n<< /Title <FEFF0410043A0442> /Producer (ZM Office) >>\nendobj\n"));
        const qsizetype xref = b.lastIndexOf("xref\n0 8\n0000000000 65535 f \n");
        QVERIFY(xref > 0);
        // The table's heading and its free entry take 9 + 20 = 29 bytes, and every entry after
        // them is exactly 20. The first ten digits of an entry must lead to the line that opens
        // the object of that number.
        for (int k = 1; k <= 7; ++k) {
            const QByteArray entry = b.mid(xref + 29 + (k - 1) * 20, 20);
            QVERIFY(entry.endsWith(" 00000 n \n"));
            QVERIFY(b.mid(entry.left(10).toLongLong(), 8).startsWith(QByteArray::number(k) + " 0 obj\n"));
        }
        QVERIFY(b.endsWith("trailer\n<< /Size 8 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref)
                           + "\n%%EOF\n"));
        int code = -1;
        run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
        QCOMPARE(code, 0);
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Page size:       595.2 x 857.92 pts")));
        QCOMPARE(images(pdf), (QStringList{QStringLiteral("2480x3508 gray 8 jpeg"), QStringLiteral("2381x64 rgb 8 image")}));
    }

    // Each row gives the format, the file and the page's turn, then the page sizes, the images and
    // the placement matrix expected. An empty matrix means that it is not checked.
    void pages_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<QStringList>("imgs");
        QTest::addColumn<QByteArray>("content");
        // The quarter turn from the file and the one from the page add up to 180 degrees: both
        // scales are negative, the origin moves to the far corner and the page stays upright.
        QTest::newRow("exif 90 on page 90") << "auto" << "Сканове/завъртян.jpg" << 90 << QStringList{"144 x 216"}
                                            << QStringList{"600x900 gray 8 jpeg"}
                                            << QByteArray("q -144.000 0.000 0.000 -216.000 144.000 216.000 cm");
        QTest::newRow("mirrored") << "auto" << "Сканове/огледало.jpg" << 0 << QStringList{"144 x 216"}
                                  << QStringList{"600x900 gray 8 jpeg"}
                                  << QByteArray("q 144.000 0.000 0.000 216.000 0.000 0.000 cm");
        // At 270 degrees the sides change places. The matrix sends the picture's lower left corner
        // to (216, 0) and its lower right one to (216, 144), so its top lies along the left edge.
        QTest::newRow("turned 270") << "auto" << "Сканове/малък.jpg" << 270 << QStringList{"216 x 144"}
                                    << QStringList{"600x900 gray 8 jpeg"}
                                    << QByteArray("q 0.000 144.000 -216.000 0.000 216.000 0.000 cm");
        QTest::newRow("tiff 3 pages") << "auto" << "Сканове/три.tif" << 0
                                      << QStringList{"841.89 x 595.28", "841.89 x 595.28", "841.89 x 595.28"}
                                      << QStringList{"40x30 gray 8 image", "40x30 gray 8 image", "40x30 gray 8 image"}
                                      << QByteArray();
        QTest::newRow("600 dpi") << "auto" << "Сканове/600.jpg" << 0 << QStringList{"595.2 x 841.92"}
                                 << QStringList{"4960x7016 gray 8 jpeg"} << QByteArray();
        // Taken at its word, 50 dpi would give a page of 576 × 864 points; the picture is expected
        // on A4 instead.
        QTest::newRow("50 dpi into A4") << "auto" << "Сканове/50.jpg" << 0 << QStringList{"595.28 x 841.89"}
                                        << QStringList{"400x600 gray 8 jpeg"} << QByteArray();
        QTest::newRow("A3 landscape") << "A3" << "Сканове/широк.jpg" << 0 << QStringList{"1190.55 x 841.89"}
                                      << QStringList{"300x200 gray 8 jpeg"} << QByteArray();
        // The square is scaled to the page's width, and the height left over is halved: (1190.55 −
        // 841.89) / 2 = 174.33.
        QTest::newRow("A3 square centred") << "A3" << "Сканове/квадрат.jpg" << 0 << QStringList{"841.89 x 1190.55"}
                                           << QStringList{"100x100 gray 8 jpeg"}
                                           << QByteArray("q 841.890 0.000 0.000 841.890 0.000 174.330 cm");
    }
    void pages()
    {
        QFETCH(QString, format);
        QFETCH(QString, file);
        QFETCH(int, rotate);
        QFETCH(QStringList, sizes);
        QFETCH(QStringList, imgs);
        QFETCH(QByteArray, content);
        const QString pdf = m_dir.path() + QStringLiteral("/стр.pdf");
        QString error;
        QVERIFY2(writePdf(m_folders, doc(format, {{file, rotate}}), pdf, QString(), &error), qPrintable(error));
        int code = -1;
        run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
        QCOMPARE(code, 0);
        QCOMPARE(pageSizes(pdf), sizes);
        QCOMPARE(images(pdf), imgs);
        const QByteArray b = readAll(pdf);
        // With an empty notice text the page must not name the strip at all.
        QVERIFY(!b.contains(" /N "));
        if (!content.isEmpty())
            QVERIFY2(b.contains(content), b.mid(b.indexOf("stream\nq"), 80).constData());
        // Dropping the first part of the path, the folder's name, gives the place under m_root.
        // The JPEGs must appear in the PDF byte for byte, the turned ones too; the mirrored one
        // and the TIFF must not.
        const bool unchanged = b.contains(readAll(m_root + QLatin1Char('/') + file.section(QLatin1Char('/'), 1)));
        QCOMPARE(unchanged, file.endsWith(QStringLiteral(".jpg")) && !file.contains(QStringLiteral("огледало")));
    }

    // A transparent PNG is drawn on white: the embedded picture is white.
    void alphaOnWhite()
    {
        const QString pdf = m_dir.path() + QStringLiteral("/png.pdf");
        QVERIFY(writePdf(m_folders, doc(QStringLiteral("A4"), {{QStringLiteral("Сканове/прозрачен.png"), 0}}), pdf, QString()));
        const QByteArray b = readAll(pdf);
        const QRegularExpression re(QStringLiteral("/DCTDecode /Length (\\d+) >>\nstream\n"));
        // Latin-1 turns each byte into one character, so a position in the match is also a
        // position in the bytes.
        const auto m = re.match(QString::fromLatin1(b));
        QVERIFY(m.hasMatch());
        const QImage img = QImage::fromData(b.mid(m.capturedEnd(), m.captured(1).toInt()), "jpeg");
        QCOMPARE(img.size(), QSize(20, 20));
        // JPEG is lossy, so near white is enough.
        QVERIFY(qGray(img.pixel(10, 10)) > 250);
    }

    // One file gives at most 2000 pages; a PDF that would pass 2000 is refused.
    void pageLimit()
    {
        const QString pdf = m_dir.path() + QStringLiteral("/много.pdf");
        int count = 0;
        QString error;
        QVERIFY2(writePdf(m_folders, doc(QStringLiteral("A4"), {{QStringLiteral("Сканове/много.tif"), 0}}), pdf,
                          QString(), &error, &count),
                 qPrintable(error));
        // The page past the limit is left out without an error. In the second call the same file
        // fills all 2000 places, and one more picture makes the writer refuse.
        QCOMPARE(count, 2000);
        QVERIFY(!writePdf(m_folders,
                          doc(QStringLiteral("A4"), {{QStringLiteral("Сканове/много.tif"), 0},
                                                     {QStringLiteral("Сканове/малък.jpg"), 0}}),
                          pdf, QString(), &error, &count));
        QCOMPARE(error, QStringLiteral("PDF-ът става над 2000 страници — разделете снимките в няколко описа."));
    }

    void titleOutsideBasicPlane()
    {
        const QString pdf = m_dir.path() + QStringLiteral("/нота.pdf");
        QVERIFY(writePdf(m_folders, doc(QStringLiteral("A4"), {{QStringLiteral("Сканове/малък.jpg"), 0}},
                                        QStringLiteral("А\U0001D11E")), pdf, QString()));
        // U+1D11E does not fit in 16 bits and has to be written as the pair D834 DD1E.
        QVERIFY(readAll(pdf).contains("/Title <FEFF0410D834DD1E>"));
    }

    // A page that fails leaves the older PDF as it was and no other file.
    void failureKeepsOlder()
    {
        // A directory of its own lets the listing at the end prove that nothing else was left
        // behind.
        QTemporaryDir out;
        const QString pdf = out.path() + QStringLiteral("/опис.pdf");
        put(pdf, "стар");
        // Four good pages come first, so the failure happens on the fifth page and not at the
        // start. The last file keeps its first 200 bytes: the directory ends at 110, which leaves
        // 90 of 15000 bytes of picture data.
        QList<Page> pages(4, Page{QStringLiteral("Сканове/малък.jpg"), 0});
        pages.append({QStringLiteral("Сканове/счупен.tif"), 0});
        QString error;
        int count = -1;
        QVERIFY(!writePdf(m_folders, doc(QStringLiteral("auto"), pages), pdf, QString(), &error, &count));
        QVERIFY2(error.startsWith(QStringLiteral("„счупен.tif“ не се чете като снимка: ")), qPrintable(error));
        // The page count is an output of success only; on failure the caller's value stays.
        QCOMPARE(count, -1);
        QCOMPARE(readAll(pdf), QByteArray("стар"));
        // Hidden files are listed as well, so a temporary file with a leading dot would show.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("опис.pdf")});

        QVERIFY(!writePdf(m_folders, doc(QStringLiteral("auto"), {}), pdf, QString(), &error));
        QCOMPARE(error, QStringLiteral("Няма нито една снимка."));
    }
};

ZMO_TEST(TestSkanPdf)

#include "tst_pdf.moc"
