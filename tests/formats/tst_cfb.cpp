/*
 * Checks CfbFile on OLE2 containers from two sources: the gsf command line tool and the tests' own
 * CfbWriter. The damaged cases start from a good container and overwrite single fields at fixed
 * byte offsets of the header, the FAT or a directory entry. Those offsets depend on the writer's
 * layout of header, streams, directory and FAT, in that order, so a change of that layout breaks
 * the patches here. Refused input must give an exact message, while damage that can be read around
 * must still open and end.
 */
#include "cfbwriter.h"
#include "formats/cfbfile.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCfb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes without a bounds check, so at + 4 must lie within the array. data() detaches a shared
    // array, so patching a copy leaves the container it was copied from intact.
    static void put32(QByteArray *b, int at, quint32 v) { qToLittleEndian<quint32>(v, b->data() + at); }

    // A container written by libgsf, another writer than ours: small streams
    // there live in the mini stream.
    QString gsfContainer()
    {
        const QString src = m_dir.filePath(QStringLiteral("src"));
        QDir().mkpath(src + QStringLiteral("/sub"));
        // The file is closed when the lambda returns, so its content is on disk before gsf starts.
        auto write = [](const QString &p, const QByteArray &b) {
            QFile f(p);
            return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
        };
        if (!write(src + QStringLiteral("/WordDocument"), "hello world")
            || !write(src + QStringLiteral("/sub/s"), "0123456789"))
            return {};
        const QString out = m_dir.filePath(QStringLiteral("gsf.ole"));
        QProcess gsf;
        // The stream and storage names are given relative to src, so that no outer folder ends up
        // in the container's paths.
        gsf.setWorkingDirectory(src);
        gsf.start(QStringLiteral("gsf"), {QStringLiteral("createole"), out, QStringLiteral("WordDocument"),
                                          QStringLiteral("sub")});
        // A tool that is not installed, runs longer than 30 seconds or reports an error gives an
        // empty path, which the calling test turns into a failure.
        if (!gsf.waitForFinished(30000) || gsf.exitCode() != 0)
            return {};
        return out;
    }

private slots:
    void readsAnotherWritersContainer()
    {
        const QString path = gsfContainer();
        QVERIFY2(!path.isEmpty(), "gsf createole failed (package libgsf-bin)");
        CfbFile cfb;
        QString error;
        QVERIFY2(cfb.open(path, &error), qPrintable(error));
        QCOMPARE(cfb.dump(), (QStringList {QStringLiteral("sub/"), QStringLiteral("sub/s  (10)"),
                                           QStringLiteral("WordDocument  (11)")}));
        // Lookups ignore case and leading slashes. A storage is no stream, the bare slash is the
        // root at directory index 0, an unknown path is -1, and listing a stream gives nothing.
        QCOMPARE(cfb.stream(QStringLiteral("SUB/S")), QByteArray("0123456789"));
        QCOMPARE(cfb.stream(QStringLiteral("//WordDocument")), QByteArray("hello world"));
        QVERIFY(cfb.hasStorage(QStringLiteral("sub")));
        QVERIFY(!cfb.hasStream(QStringLiteral("sub")));
        QCOMPARE(cfb.find(QStringLiteral("/")), 0);
        QCOMPARE(cfb.find(QStringLiteral("nope")), -1);
        QVERIFY(cfb.list(QStringLiteral("WordDocument")).isEmpty());
    }

    void sectorSizes_data()
    {
        QTest::addColumn<int>("shift");
        QTest::newRow("512") << 9;
        QTest::newRow("4096") << 12;
    }
    void sectorSizes()
    {
        QFETCH(int, shift);
        CfbWriter w(shift);
        // 5000 bytes need ten sectors of 512 or two of 4096, so both rows have to follow a FAT
        // chain.
        const QByteArray big(5000, 'x');
        w.add(QStringLiteral("a/b"), big);
        w.add(QStringLiteral("c"), "abc");
        CfbFile cfb;
        QString error;
        QVERIFY2(cfb.openData(w.bytes(), &error), qPrintable(error));
        QCOMPARE(cfb.stream(QStringLiteral("A/b")), big);
        QCOMPARE(cfb.list(QString()), (QStringList {QStringLiteral("a/"), QStringLiteral("c")}));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        CfbWriter w;
        w.add(QStringLiteral("s"), "x");
        const QByteArray good = w.bytes();
        const QString header = QStringLiteral("Повреден OLE2 заглавен блок.");
        // Bytes 30 and 32 of the header hold the sector and mini sector sizes as powers of two; 9
        // and 6 mean 512 and 64.
        auto shifts = [&](quint16 shift, quint16 mini) {
            QByteArray b = good;
            qToLittleEndian<quint16>(shift, b.data() + 30);
            qToLittleEndian<quint16>(mini, b.data() + 32);
            return b;
        };
        QTest::newRow("511 bytes") << good.left(511) << QStringLiteral("Файлът не е във формат OLE2.");
        QTest::newRow("signature") << QByteArray(600, 'x') << QStringLiteral("Файлът не е във формат OLE2.");
        QTest::newRow("shift 6") << shifts(6, 6) << header;
        QTest::newRow("shift 17") << shifts(17, 6) << header;
        QTest::newRow("mini 3") << shifts(9, 3) << header;
        // Mini sectors of 1024 bytes would not fit into sectors of 512.
        QTest::newRow("mini above") << shifts(9, 10) << header;
        QByteArray noFat = good;
        // The header has room for 109 FAT sector numbers from byte 76 on. Marking them all as free
        // leaves no FAT to read.
        for (int i = 0; i < 109; ++i)
            put32(&noFat, 76 + 4 * i, 0xFFFFFFFF);
        QTest::newRow("no FAT") << noFat << QStringLiteral("Повреден OLE2 файл (празна FAT таблица).");
        QByteArray noRoot = good;
        // Byte 48 is the directory's first sector; the end-of-chain mark there leaves no root
        // entry.
        put32(&noRoot, 48, 0xFFFFFFFE);
        QTest::newRow("no root") << noRoot << QStringLiteral("Повреден OLE2 файл (няма коренов запис).");
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        CfbFile cfb;
        QString got;
        QVERIFY(!cfb.openData(bytes, &got));
        QCOMPARE(got, error);
    }

    // Hostile tables end: a DIFAT chain that points at itself with the
    // largest count, a FAT chain that loops, a directory that loops.
    void loopsEnd()
    {
        CfbWriter w;
        w.add(QStringLiteral("s"), QByteArray(1500, 'y'));
        w.add(QStringLiteral("t"), "t");
        QByteArray b = w.bytes();
        CfbFile plain;
        QString error;
        QVERIFY(plain.openData(b, &error));
        put32(&b, 68, 0); // the DIFAT chain starts (and, through its last entry, stays) at sector 0
        put32(&b, 72, 0xFFFFFFFF);
        QByteArray loop = b;
        // Sector 0 follows the 512-byte header, and its last four bytes are the link to the next
        // DIFAT sector. Its other words are stream data, 0x79797979, which as FAT sector numbers
        // lie far beyond the file and must not stop the opening.
        put32(&loop, 512 + 508, 0);
        CfbFile cfb;
        QVERIFY2(cfb.openData(loop, &error), qPrintable(error));
        QCOMPARE(cfb.stream(QStringLiteral("t")), QByteArray("t"));

        // The stream's last sector leads back to its first: the declared
        // size is reached by repeating, and nothing beyond the file is built.
        const int fatSector = int(b.size() / 512) - 2; // the writer puts the FAT last
        QByteArray cyc = w.bytes();
        put32(&cyc, 512 * (fatSector + 1) + 4 * 2, 0);
        CfbFile c2;
        QVERIFY(c2.openData(cyc, &error));
        const QByteArray s = c2.stream(QStringLiteral("s"));
        QCOMPARE(s.size(), 1500);
        // With -1 no size limits the chain, so the loop has to be stopped by the length of the
        // file.
        QVERIFY(c2.chain(0, -1).size() <= cyc.size());

        // Two storages that hold each other are listed once each.
        CfbWriter d;
        d.add(QStringLiteral("a/x"), "1");
        QByteArray dir = d.bytes();
        CfbFile c3;
        QVERIFY(c3.openData(dir, &error));
        const int dirSector = 1; // streams first, then the directory
        // Entry 0 is the root and entry 1 is "a", at byte 1024 + 128; the field 76 bytes into an
        // entry names its child.
        const int aAt = 512 * (dirSector + 1) + 128 * 1;
        put32(&dir, aAt + 76, 1); // "a" holds itself
        QVERIFY(c3.openData(dir, &error));
        QVERIFY(c3.dump().size() <= 2);
    }

    void sizesAndNames()
    {
        CfbWriter w(12);
        w.add(QStringLiteral("s"), "abc");
        QByteArray b = w.bytes();
        const int dirAt = 4096 * 2 + 128; // header, stream, then the directory
        // Byte 124 of an entry is the upper half of its size, so a 1 there adds 4 GB to the three
        // bytes.
        put32(&b, dirAt + 124, 1);
        CfbFile cfb;
        QString error;
        QVERIFY(cfb.openData(b, &error));
        QCOMPARE(cfb.directory().at(1).size, (quint64(1) << 32) + 3);
        // The chain ends long before the declared size: the stream is what it holds.
        QCOMPARE(cfb.stream(QStringLiteral("s")).size(), 4096);

        CfbWriter w5;
        w5.add(QStringLiteral("s"), "abc");
        QByteArray b5 = w5.bytes();
        // With 512-byte sectors the upper half of the size is ignored and the size stays 3. The
        // name length of 200 bytes exceeds the 64-byte field, which holds 32 UTF-16 units; less
        // the terminator, 31 remain.
        put32(&b5, 512 * 2 + 128 + 124, 1);
        qToLittleEndian<quint16>(200, b5.data() + 512 * 2 + 128 + 64);
        CfbFile c5;
        QVERIFY(c5.openData(b5, &error));
        QCOMPARE(c5.directory().at(1).size, quint64(3));
        QCOMPARE(c5.directory().at(1).name.size(), 31);
    }
};

ZMO_TEST(TestCfb)
#include "tst_cfb.moc"
