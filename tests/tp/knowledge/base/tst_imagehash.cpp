// Difference hashes of pictures and the hash file of the library pictures.
#include "domains/tp/assembly/baseimagehash.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Grey falls from 255 in the first column to exactly 0 in the last, because the division is by
// width - 1: at x = 44 it is 255 - 126 = 129. Each column is 2 or 3 levels darker than the one
// before, so a left neighbour is brighter everywhere.
QImage leftToRightDarkening()
{
    QImage image(90, 40, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
        const int v = 255 - x * 255 / (image.width() - 1);
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, qRgb(v, v, v));
    }
    return image;
}

QImage uniform(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    return image;
}

// The format is given explicitly, so the content is PNG whatever the spelling of the suffix.
void savePicture(const QImage &image, const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(image.save(path, "PNG"));
}

// A file that cannot be opened gives an empty object, so a missing hash file shows up as a failed
// comparison and not as a crash.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Size and modification time in milliseconds, joined by a bar: 120 bytes changed at 1000 ms gives
// "120|1000". This must stay equal to the format in the hash file, or the planted entries below
// would never be accepted.
QString signature(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1|%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

class TestImageHash : public QObject
{
    Q_OBJECT
private slots:
    void hashesPictures_data();
    void hashesPictures();
    void writesHashFile();
    void memoAndSignatures();
};

void TestImageHash::hashesPictures_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<quint64>("hash");
    // A bit is set only where the left pixel is strictly brighter, so equal neighbours give 0.
    QTest::newRow("uniform grey") << uniform(50, 30) << quint64(0);
    QTest::newRow("one pixel") << uniform(1, 1) << quint64(0);
    QTest::newRow("darkening") << leftToRightDarkening() << ~quint64(0);
    // Mirrored left to right the same picture grows brighter, and not one bit is set.
    QTest::newRow("brightening") << leftToRightDarkening().mirrored(true, false) << quint64(0);
    // Nine columns give eight neighbour pairs in each of eight rows, 64 bits in all. A picture of
    // exactly this size shows single bits: the white pixel at (0, 0) outshines (1, 0), the first
    // pair, which is bit 63.
    QImage topRow = uniform(9, 8);
    topRow.setPixel(0, 0, qRgb(255, 255, 255));
    QTest::newRow("first bit") << topRow << (quint64(1) << 63);
    QImage lastRow = uniform(9, 8);
    // Column 7 against column 8 in row 7 is the last pair, bit 0. The pair to its left sees the
    // white pixel on the right and stays 0.
    lastRow.setPixel(7, 7, qRgb(255, 255, 255));
    QTest::newRow("last bit") << lastRow << quint64(1);
}

void TestImageHash::hashesPictures()
{
    QFETCH(QImage, image);
    QFETCH(quint64, hash);
    QCOMPARE(tp::dHash(image), hash);
}

void TestImageHash::writesHashFile()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/base");
    savePicture(leftToRightDarkening(), folder + QStringLiteral("/a.png"));
    // The upper-case suffix must be accepted and the subfolder entered, while the hidden folder,
    // the text file and the undecodable .jpg below must leave no trace in the result.
    savePicture(uniform(20, 20), folder + QStringLiteral("/sub/b.PNG"));
    savePicture(uniform(20, 20), folder + QStringLiteral("/.hidden/c.png"));
    QVERIFY(QFile(folder + QStringLiteral("/sub/d.txt")).open(QIODevice::WriteOnly));
    QFile broken(folder + QStringLiteral("/broken.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // The "data" folder does not exist yet; the call has to create it for the file to be read back
    // below.
    const QString hashFile = dir.path() + QStringLiteral("/data/base-dhash.json");

    const QList<tp::BaseImageHash> hashes = tp::baseImageHashes({ folder }, hashFile);
    QCOMPARE(hashes.size(), 2);
    QCOMPARE(hashes.at(0).path, QStringLiteral("a.png"));
    QCOMPARE(hashes.at(0).hash, ~quint64(0));
    QCOMPARE(hashes.at(1).path, QStringLiteral("sub/b.PNG"));
    QCOMPARE(hashes.at(1).hash, quint64(0));

    const QString a = folder + QStringLiteral("/a.png");
    // Results carry paths relative to their folder, while the file is keyed by full paths, so
    // pictures from several folders cannot collide.
    const QJsonObject stored = readJson(hashFile);
    QCOMPARE(stored.keys().size(), 2);
    QCOMPARE(stored.value(a).toArray(),
        (QJsonArray { QStringLiteral("ffffffffffffffff"), signature(a) }));
    // The hash is written in hexadecimal without leading zeros, so its length varies: all bits set
    // takes sixteen digits, zero takes one.
    QCOMPARE(stored.value(folder + QStringLiteral("/sub/b.PNG")).toArray().at(0).toString(),
        QStringLiteral("0"));
}

void TestImageHash::memoAndSignatures()
{
    QTemporaryDir dir;
    const QString one = dir.path() + QStringLiteral("/one"),
                  two = dir.path() + QStringLiteral("/two");
    savePicture(leftToRightDarkening(), one + QStringLiteral("/a.png"));
    savePicture(leftToRightDarkening(), two + QStringLiteral("/b.png"));
    const QString hashFile = dir.path() + QStringLiteral("/hashes.json");
    QCOMPARE(tp::baseImageHashes({ one, two }, hashFile).size(), 2);

    // A second call with the same folders reads nothing from the disk.
    QVERIFY(QFile::remove(hashFile));
    QVERIFY(QFile::remove(two + QStringLiteral("/b.png")));
    // Both the hash file and one picture are gone, yet two hashes come back, and the hash file is
    // not written anew: the answer comes from memory.
    QCOMPARE(tp::baseImageHashes({ one, two }, hashFile).size(), 2);
    QVERIFY(!QFile::exists(hashFile));

    // Stored hashes are taken while the signature holds; a touched picture
    // is decoded again and stored with its new signature.
    savePicture(leftToRightDarkening(), two + QStringLiteral("/b.png"));
    const QString a = one + QStringLiteral("/a.png"), b = two + QStringLiteral("/b.png");
    // "abc" is not the hash of this picture, so a result of 0xabc can only have been read from the
    // file, never decoded.
    const QJsonObject planted { { a, QJsonArray { QStringLiteral("abc"), signature(a) } },
        { b, QJsonArray { QStringLiteral("abc"), signature(b) } } };
    QFile file(hashFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(planted).toJson());
    file.close();
    QFile touched(b);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // Moving the time back an hour makes the planted signature of b stale while its pixels stay
    // the same. The file has to be open for its time to be set.
    QVERIFY(touched.setFileTime(
        QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    touched.close();

    // The reversed folder order asks a question not answered before, so the remembered list is not
    // used and the hash file is read. The result follows the order of the folders.
    const QList<tp::BaseImageHash> reversed = tp::baseImageHashes({ two, one }, hashFile);
    QCOMPARE(reversed.size(), 2);
    QCOMPARE(reversed.at(0).path, QStringLiteral("b.png"));
    // b was decoded again and has the true hash; a kept its signature, so its planted value is
    // taken as it stands.
    QCOMPARE(reversed.at(0).hash, ~quint64(0));
    QCOMPARE(reversed.at(1).hash, quint64(0xabc));
    // signature(b) is computed after the time was changed, so this compares with the new signature
    // and not the planted one.
    QCOMPARE(readJson(hashFile).value(b).toArray().at(1).toString(), signature(b));
}

ZMO_TEST(TestImageHash)
#include "tst_imagehash.moc"
