// The data package's state read from temporary data folders: archive names,
// the installed version, unfinished downloads, the offer decision, the file
// hash and the removal of other versions' downloads.
#include "services/datapackage.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the missing folders on the way to the file. A failed check in here records the failure
// but leaves only this helper, so the calling test runs on. The file is closed on return, and the
// caller can read it at once.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Makes the least that counts as installed: the reference folder inside the tree, and the version
// file next to the tree, not in it.
void installTree(const QString &root, const QByteArray &versionFile)
{
    QVERIFY(QDir().mkpath(root + QStringLiteral("/obrazci/rabotna-programa-3/reference")));
    put(root + QStringLiteral("/obrazci.version"), versionFile);
}

// The defaults make an offer that is accepted as well formed; a test changes one argument to spoil
// just that part. The digest has 64 characters because SHA-256 written in hex has that length.
DataPackage::Offer offerOf(const QString &version, int digestLength = 64,
                           const QUrl &url = QUrl(QStringLiteral("https://h.invalid/o.zip")))
{
    DataPackage::Offer o;
    o.version = version;
    o.sha256 = QString(digestLength, QLatin1Char('a'));
    o.size = 10;
    o.url = url;
    return o;
}

} // namespace

// Lets an Offer be stored in a test data column and fetched again. It has to stand outside the
// unnamed namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(DataPackage::Offer)

class TestDataPackageState : public QObject
{
    Q_OBJECT

private slots:
    void archiveNameIsTheSameInEveryFunction()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QCOMPARE(QFileInfo(DataPackage::archivePath(root, QStringLiteral("1.2 beta"))).fileName(),
                 QStringLiteral("obrazci-1.2_beta.zip"));
        // Each character that is not allowed becomes one underscore: "ж", "/" and ":" give three,
        // and the digits stay. "ж" counts once although it takes two bytes in UTF-8.
        QCOMPARE(QFileInfo(DataPackage::archivePath(root, QStringLiteral("ж/1:2"))).fileName(),
                 QStringLiteral("obrazci-__1_2.zip"));
        // The file has the changed name while the calls get the version as written, with its
        // space. A function that skipped the replacement would not find the five bytes, or would
        // delete the file as another version's.
        put(root + QStringLiteral("/obrazci-1.2_beta.zip.part"), "12345");
        QCOMPARE(DataPackage::unfinishedSize(root, QStringLiteral("1.2 beta")), 5);
        DataPackage::removeOtherDownloads(root, QStringLiteral("1.2 beta"));
        QVERIFY(QFile::exists(root + QStringLiteral("/obrazci-1.2_beta.zip.part")));
    }

    void installedVersion_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<QByteArray>("versionFile");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("needsOffer");
        const QByteArray digest(64, 'b');
        // A version file alone proves nothing: without the tree the version is empty and an offer
        // is needed.
        QTest::newRow("version file without the tree") << false << QByteArray("2.4\n") << "" << true;
        // Only the first line is the version; the carriage return is stripped and the digest below
        // it is not part of the result.
        QTest::newRow("CR LF and a digest") << true << QByteArray("2.4\r\n" + digest + "\n") << "2.4" << false;
        QTest::newRow("spaces around") << true << QByteArray("  3.0  \n") << "3.0" << false;
        // The tree counts as installed even when its version is unknown, so no offer is needed.
        QTest::newRow("tree without a version file") << true << QByteArray() << "" << false;
    }
    void installedVersion()
    {
        QFETCH(bool, tree);
        QFETCH(QByteArray, versionFile);
        QTemporaryDir dir;
        const QString root = dir.path();
        // The outer folder exists in every row, so the row without the tree shows that this folder
        // alone is not an installation.
        QDir().mkpath(root + QStringLiteral("/obrazci"));
        if (tree)
            QVERIFY(QDir().mkpath(root + QStringLiteral("/obrazci/rabotna-programa-3/reference")));
        // Empty bytes stand for no version file at all, not for an empty one.
        if (!versionFile.isEmpty())
            put(root + QStringLiteral("/obrazci.version"), versionFile);
        // Where the version file used to be read: never looked at.
        put(root + QStringLiteral("/obrazci/obrazci.version"), "9.9\n");
        QCOMPARE(DataPackage::isInstalled(root), tree);
        QTEST(DataPackage::installedVersion(root), "version");
        QTEST(DataPackage::needsOffer(root), "needsOffer");
    }

    void unfinishedSize()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        installTree(root, "2.3\n");
        // An empty version asks about the downloads of any version.
        QCOMPARE(DataPackage::unfinishedSize(root, QString()), 0);
        QVERIFY(!DataPackage::needsOffer(root));
        put(root + QStringLiteral("/obrazci-2.3.zip.part"), "12345");
        // A folder named like an archive must not be counted as a download.
        QDir().mkpath(root + QStringLiteral("/obrazci-9.zip"));
        // The five bytes belong to 2.3, so they do not count when 2.4 is asked for.
        QCOMPARE(DataPackage::unfinishedSize(root, QStringLiteral("2.4")), 0);
        QCOMPARE(DataPackage::unfinishedSize(root, QString()), 5);
        // The leftover alone brings the need for an offer back, although the package is still
        // installed.
        QVERIFY(DataPackage::needsOffer(root));
        // A file with the full archive name counts too, not just one ending in ".part".
        put(root + QStringLiteral("/obrazci-2.4.zip"), "123");
        QCOMPARE(DataPackage::unfinishedSize(root, QStringLiteral("2.4")), 3);
    }

    void offerAction_data()
    {
        QTest::addColumn<DataPackage::Offer>("offer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("leftover");
        QTest::addColumn<int>("action");
        const QString v = QStringLiteral("2.4");
        // The malformed offers are marked as asked: a well-formed new offer would give 2 there, so
        // the 0 can only come from the spoiled part.
        QTest::newRow("65-character digest") << offerOf(v, 65) << true << false << 0;
        QTest::newRow("63-character digest") << offerOf(v, 63) << true << false << 0;
        QTest::newRow("empty version") << offerOf(QString()) << true << false << 0;
        QTest::newRow("invalid address") << offerOf(v, 64, QUrl(QStringLiteral("http://[x"))) << true << false << 0;
        QTest::newRow("new, not asked, clean") << offerOf(v) << false << false << 1;
        // For a new version either a leftover or having asked is enough to turn 1 into 2.
        QTest::newRow("new, not asked, leftover") << offerOf(v) << false << true << 2;
        QTest::newRow("new, asked") << offerOf(v) << true << false << 2;
        // The version already installed gives 0 whatever the other two values are.
        QTest::newRow("installed, asked") << offerOf(QStringLiteral("2.3")) << true << true << 0;
        QTest::newRow("installed, not asked") << offerOf(QStringLiteral("2.3")) << false << true << 0;
    }
    void offerAction()
    {
        QFETCH(DataPackage::Offer, offer);
        QTemporaryDir dir;
        const QString root = dir.path();
        installTree(root, "2.3\n");
        QFETCH(bool, leftover);
        // The leftover belongs to the installed 2.3 and not to the offered 2.4, and it still
        // counts for the decision.
        if (leftover)
            put(root + QStringLiteral("/obrazci-2.3.zip.part"), "1");
        QFETCH(bool, asked);
        QTEST(DataPackage::offerAction(root, offer, asked), "action");
    }

    void hashFile()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty"));
        // An existing empty file is hashed like any other: it gets the known SHA-256 of no data,
        // with neither an error nor the missing mark.
        put(empty, QByteArray());
        const DataPackage::FileHash e = DataPackage::hashFile(empty);
        QCOMPARE(e.size, 0);
        QVERIFY(e.error.isEmpty());
        QVERIFY(!e.missing);
        QCOMPARE(e.sha256, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));

        const QString abc = dir.filePath(QStringLiteral("abc"));
        put(abc, "abc");
        const DataPackage::FileHash a = DataPackage::hashFile(abc);
        QCOMPARE(a.size, 3);
        QCOMPARE(a.sha256, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

        // A file that does not exist is told by the mark alone; the error text stays empty, so
        // callers have to look at the mark.
        const DataPackage::FileHash m = DataPackage::hashFile(dir.filePath(QStringLiteral("none")));
        QVERIFY(m.missing);
        QVERIFY(m.sha256.isEmpty() && m.error.isEmpty());
        QCOMPARE(m.size, 0);

        // A folder exists but cannot be hashed: there is no digest, and it is not reported as
        // missing.
        const DataPackage::FileHash d = DataPackage::hashFile(dir.path());
        QVERIFY(d.sha256.isEmpty());
        QVERIFY(!d.missing);
    }

    void removeOtherDownloads()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char *name : {"obrazci-2.4.zip", "obrazci-2.4.zip.part", "obrazci-2.3.zip",
                                 "obrazci-2.3.zip.part", "obrazci-1.0.zip", "notes.txt"})
            put(root + QLatin1Char('/') + QLatin1String(name), "x");
        // Has an archive's name but is a folder, so it has to survive both calls below.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/obrazci-9.zip")));
        // Both files of 2.4 stay, the finished one and the partial one; the three files of 2.3 and
        // 1.0 go.
        DataPackage::removeOtherDownloads(root, QStringLiteral("2.4"));
        QDir d(root);
        QCOMPARE(d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"notes.txt", "obrazci-2.4.zip", "obrazci-2.4.zip.part", "obrazci-9.zip"}));
        // With an empty version no download is kept, so the two files of 2.4 go as well. The
        // foreign file and the folder remain.
        DataPackage::removeOtherDownloads(root, QString());
        QCOMPARE(d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"notes.txt", "obrazci-9.zip"}));
    }
};

ZMO_TEST(TestDataPackageState)

#include "tst_datapackagestate.moc"
