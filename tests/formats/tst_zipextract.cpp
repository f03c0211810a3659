/*
 * Checks ZipExtract by giving it archives on disk and comparing the returned result, the files
 * written and the recorded progress calls. Small archives are built in memory with ZipBuilder, and
 * some have header bytes patched afterwards; the large ones come from a Python script. Archives
 * and their targets live in one temporary folder that the test functions share, so each test needs
 * names of its own there. Error texts are mostly compared in full, so rewording a message in the
 * extractor means changing it here too.
 */
#include "formats/zipextract.h"
#include "support/testmain.h"
#include "zipbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Calls = QList<QPair<qint64, qint64>>;

// WriteOnly truncates, so a file already at the path is replaced. A failed or short write aborts
// the whole run through qFatal, because no later check would mean anything with a partial fixture.
// The file closes when f goes out of scope, so the bytes are flushed before the caller uses the
// returned path.
QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Runs a Python zipfile script with the archive's path as argv[1].
bool pythonZip(const QString &path, const QString &script)
{
    // Blocks until the script ends. execute() returns a negative value when the interpreter cannot
    // start or crashes, so comparing with 0 covers those cases as well as a Python exception.
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             { QStringLiteral("-c"), script, path })
        == 0;
}

} // namespace

class TestZipExtract : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString zip(const QString &name, const QByteArray &bytes)
    {
        return writeBytes(m_dir.filePath(name), bytes);
    }

private slots:
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("cyrillic") << QStringLiteral("Папка/файл.txt") << true;
        // One slash at the end marks a folder and is accepted, while the empty part inside "a//x"
        // below is refused.
        QTest::newRow("folder") << QStringLiteral("a/b/") << true;
        QTest::newRow("hidden") << QStringLiteral(".config/x") << true;
        QTest::newRow("dotdot") << QStringLiteral("a/../x") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/x") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\x") << false;
        QTest::newRow("drive") << QStringLiteral("C:/x") << false;
        QTest::newRow("dot part") << QStringLiteral("a/./x") << false;
        // The space ends the first part, not the whole name, so the rule has to be applied to each
        // part of the path.
        QTest::newRow("trailing space") << QStringLiteral("a /x") << false;
        QTest::newRow("trailing dot") << QStringLiteral("x.") << false;
        QTest::newRow("double slash") << QStringLiteral("a//x") << false;
        QTest::newRow("control") << QStringLiteral("a\nx") << false;
        QTest::newRow("star") << QStringLiteral("a*") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(ZipExtract::isSafeName(name), safe);
    }

    // Folders, deflated and stored files, an existing file overwritten, the
    // DOS time kept, and progress at the start and the end.
    void extractsArchive()
    {
        const QByteArray big(3 * 1024 * 1024 + 17, 'z'); // inflates into several buffers
        const QString path = zip(QStringLiteral("ok.zip"),
            ZipBuilder()
                .add("Папка/", QByteArray(), false)
                .add("Папка/файл.txt", "Здравей")
                .add("raw.bin", "raw", false)
                .add("deep/big.txt", big)
                .build());
        const QString target = m_dir.filePath(QStringLiteral("ok"));
        QVERIFY(QDir().mkpath(target));
        // These 12 bytes are longer than the 3 that replace them, so the size check below also
        // shows that the old file is truncated and not just written over from its start.
        writeBytes(target + QStringLiteral("/raw.bin"), "old contents");
        Calls calls;
        const auto r = ZipExtract::extract(path, target, nullptr,
            [&](qint64 done, qint64 total) { calls.append({ done, total }); });
        QVERIFY2(r.success, qPrintable(r.error));
        // The folder entry is not counted; only the three members with data are.
        QCOMPARE(r.files, 3);
        // The sizes are in UTF-8 bytes: 14 for the seven Cyrillic letters, 3 for "raw" and 3145745
        // for the big file, 3145762 in all.
        const qint64 bytes = qint64(QByteArray("Здравей").size()) + 3 + big.size();
        QCOMPARE(r.bytes, bytes);
        QCOMPARE(calls, (Calls { { 0, bytes }, { bytes, bytes } }));
        QFile f(target + QStringLiteral("/Папка/файл.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Здравей"));
        QCOMPARE(QFileInfo(target + QStringLiteral("/raw.bin")).size(), 3);
        QCOMPARE(QFileInfo(target + QStringLiteral("/deep/big.txt")).size(), big.size());
        // 0x5A21 / 0 in the builder's headers: 2025-01-01 00:00:00.
        QCOMPARE(QFileInfo(target + QStringLiteral("/raw.bin")).lastModified(),
                 QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    }

    void emptyArchive()
    {
        const QString path = zip(QStringLiteral("empty.zip"), ZipBuilder().build());
        Calls calls;
        const auto r = ZipExtract::extract(path, m_dir.filePath(QStringLiteral("empty")), nullptr,
            [&](qint64 done, qint64 total) { calls.append({ done, total }); });
        QVERIFY(r.success);
        QCOMPARE(r.files, 0);
        // With nothing to extract, the start and end calls are both still made, each with a total
        // of 0.
        QCOMPARE(calls, (Calls { { 0, 0 }, { 0, 0 } }));
    }

    // Each row gives an archive, the exact error expected and the number of files already
    // extracted when the failure is met.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("files");
        const QByteArray good = ZipBuilder().add("a.txt", "aaa").build();
        QTest::newRow("not a zip") << QByteArray("hello") << QStringLiteral("файлът не е ZIP архив или е непълен") << 0;
        QTest::newRow("bytes after the end")
            << good + "tail" << QStringLiteral("файлът не е ZIP архив или е непълен") << 0;
        QByteArray z64 = ZipBuilder().add("a.txt", "aaa").zip64().build();
        // The archive ends with a 20-byte Zip64 locator and the 22-byte end record. Offset 8 in
        // the locator holds the position of the Zip64 end record; 3 points it into the first local
        // header, where no such record starts.
        const qsizetype locator = z64.size() - 22 - 20;
        qToLittleEndian<quint64>(3, z64.data() + locator + 8);
        QTest::newRow("zip64 garbage") << z64 << QStringLiteral("повреден запис Zip64") << 0;
        QByteArray count = good;
        // Offset 10 of the end record is the total entry count. It now says 2, but the central
        // directory holds one header.
        qToLittleEndian<quint16>(2, count.data() + count.size() - 22 + 10);
        QTest::newRow("fewer headers") << count << QStringLiteral("повредена централна директория") << 0;
        // The bad name is the second entry, yet 0 files are expected: names must all be checked
        // before the first member is written.
        QTest::newRow("unsafe name")
            << ZipBuilder().add("Папка/файл.txt", "x").add("../x", "y").build()
            << QStringLiteral("неправилно име в архива: „../x“") << 0;
        QByteArray crypt = ZipBuilder().add("a.txt", "aaa").add("b.txt", "bbb").build();
        // The last central header belongs to b.txt. Bit 0 of the flags at its offset 8 marks a
        // member as encrypted, and since a.txt before it is untouched, one file is extracted
        // before the error.
        const qsizetype dirB = crypt.lastIndexOf(QByteArray("PK\x01\x02", 4));
        crypt[dirB + 8] = char(crypt[dirB + 8] | 1);
        QTest::newRow("encrypted") << crypt << QStringLiteral("„b.txt“ е шифрован") << 1;
        QByteArray method = good;
        // Offset 10 of a central header is the compression method; the number put there has to
        // reappear in the message.
        qToLittleEndian<quint16>(12, method.data() + method.indexOf(QByteArray("PK\x01\x02", 4)) + 10);
        QTest::newRow("method") << method << QStringLiteral("„a.txt“ е свит по непознат начин (12)") << 0;
        QByteArray changed = ZipBuilder().add("x.bin", "stored data", false).build();
        // Skips the 30-byte local header and the 5-byte name, then changes the fourth data byte,
        // the "r" of "stored". The length stays right, so only the checksum can reveal it.
        changed[30 + 5 + 3] = 'X';
        QTest::newRow("changed byte")
            << changed << QStringLiteral("„x.bin“ е повреден в архива (контролната сума не съвпада)") << 0;
        // The stream inflates to 5000 bytes where 100 are declared. This is reported with the same
        // message as a checksum mismatch.
        QTest::newRow("past declared size")
            << ZipBuilder().addDeflated("x.bin", ZipBuilder::deflate(QByteArray(5000, 'q')), 100).build()
            << QStringLiteral("„x.bin“ е повреден в архива (контролната сума не съвпада)") << 0;
        // The low bits of 0xff select the reserved deflate block type, so inflating fails at once
        // and the message lacks the checksum part.
        QTest::newRow("broken deflate")
            << ZipBuilder().addDeflated("x.bin", QByteArray("\xff\xff\xff\xff", 4), 4).build()
            << QStringLiteral("„x.bin“ е повреден в архива") << 0;
    }
    void failures()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, error);
        QFETCH(int, files);
        // The row name becomes a file name, which gives each row its own archive and target
        // folder.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        const QString path = zip(tag + QStringLiteral(".zip"), archive);
        const QString target = m_dir.filePath(tag);
        const auto r = ZipExtract::extract(path, target, nullptr, {});
        QVERIFY(!r.success);
        QVERIFY(!r.cancelled);
        QCOMPARE(r.error, error);
        QCOMPARE(r.files, files);
        // The byte count stays 0 on failure even in the "encrypted" row, where one file has been
        // extracted.
        QCOMPARE(r.bytes, 0);
        // The x.bin and unknown-method rows are left out because they fail at a member, when the
        // target may already exist.
        if (files == 0 && !error.contains(QStringLiteral("„x.bin“")) && !error.contains(QStringLiteral("свит")))
            QVERIFY(!QFileInfo::exists(target)); // refused before anything is written
        // This is where "../x" would land if it were resolved against the target folder.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x"))));
    }

    void missingArchive()
    {
        // Only the presence of a message is checked here, not its wording.
        const auto r = ZipExtract::extract(m_dir.filePath(QStringLiteral("nope.zip")),
                                           m_dir.filePath(QStringLiteral("nope")), nullptr, {});
        QVERIFY(!r.success);
        QVERIFY(!r.error.isEmpty());
    }

    // A folder of the target that is a link out of it is not followed.
    void linkOutOfTarget()
    {
        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        const QString target = m_dir.filePath(QStringLiteral("linked"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::link(outside, target + QStringLiteral("/lnk")));
        const QString path = zip(QStringLiteral("link.zip"), ZipBuilder().add("lnk/x.txt", "x").build());
        const auto r = ZipExtract::extract(path, target, nullptr, {});
        QVERIFY(!r.success);
        QCOMPARE(r.error, QStringLiteral("папката „lnk“ не може да се създаде"));
        // The error alone would not prove that nothing was written through the link, so the
        // outside folder is checked too.
        QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/x.txt")));
    }

    // A 100 MiB stored member: progress every 32 MiB; a cancel during it stops
    // before the next chunk.
    void largeMemberProgressAndCancel()
    {
        const QString path = m_dir.filePath(QStringLiteral("big.zip"));
        QVERIFY(pythonZip(path, QStringLiteral(
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
            "    z.writestr('big.bin', bytes(range(256)) * 409600)\n")));
        // 256 bytes times 409600. The steps at 32, 64 and 96 MiB are followed by a final call at
        // 100 MiB.
        const qint64 size = 104857600;
        Calls calls;
        auto r = ZipExtract::extract(path, m_dir.filePath(QStringLiteral("big")), nullptr,
            [&](qint64 done, qint64 total) { calls.append({ done, total }); });
        QVERIFY2(r.success, qPrintable(r.error));
        QCOMPARE(calls, (Calls { { 0, size }, { 33554432, size }, { 67108864, size },
                                 { 100663296, size }, { size, size } }));

        std::atomic<bool> cancel { false };
        calls.clear();
        r = ZipExtract::extract(path, m_dir.filePath(QStringLiteral("big2")), &cancel,
            [&](qint64 done, qint64 total) {
                calls.append({ done, total });
                // The start call reports 0 and is passed over, so the flag is set at the first 32
                // MiB step, in the middle of the member.
                if (done > 0)
                    cancel.store(true);
            });
        QVERIFY(r.cancelled);
        QVERIFY(!r.success);
        // A cancel is told apart from a failure by the cancelled flag together with an empty
        // error.
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.files, 0);
        QCOMPARE(calls.size(), 2);
        // The partly written file stays on disk after a cancel, holding exactly the first 32 MiB.
        QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("big2/big.bin"))).size(), 33554432);
    }

    // 70000 entries do not fit the 16-bit count of the plain end record, whose limit is 65535, so
    // Python writes Zip64 records.
    void zip64ManyEntries()
    {
        const QString path = m_dir.filePath(QStringLiteral("many.zip"));
        QVERIFY(pythonZip(path, QStringLiteral(
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for i in range(70000):\n"
            "        z.writestr('d%d/f%d.txt' % (i % 7, i), str(i))\n")));
        const auto r = ZipExtract::extract(path, m_dir.filePath(QStringLiteral("many")), nullptr, {});
        QVERIFY2(r.success, qPrintable(r.error));
        QCOMPARE(r.files, 70000);
        // 69998 % 7 is 5, hence folder d5. The entry lies beyond the 16-bit limit, so its contents
        // show that the directory is read correctly past that point.
        QFile f(m_dir.filePath(QStringLiteral("many/d5/f69998.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("69998"));
    }
};

// A Q_OBJECT class declared in a .cpp file needs its .moc include after the class, or the
// meta-object through which QTest finds the slots is not defined.
ZMO_TEST(TestZipExtract)
#include "tst_zipextract.moc"
