/*
 * Checks that delo::TextCache keeps extracted text on disk and reads a document again only when it
 * has to. A test writes a file into the shared FolderTree, turns it into an Entry and calls get;
 * FakeReader does the extraction and counts its calls, so an unchanged count proves a cache hit.
 * The helpers set file times and write raw cache files, which puts old, damaged or foreign data
 * where the cache looks. The cache directory is emptied before every run, while the documents
 * stay.
 */
#include "core/clock.h"
#include "fakereader.h"
#include "folders/textcache.h"
#include "folders/textsearch.h"
#include "foldertree.h"
#include "support/testmain.h"

#include <QDataStream>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

namespace {

delo::Entry entryOf(const QString &absPath)
{
    return delo::makeEntry(QFileInfo(absPath).fileName(), QString(), QFileInfo(absPath));
}

QStringList cacheFiles(const QString &dir)
{
    // Hidden is needed so that leftover temporary files with a leading dot are listed too. A
    // directory that does not exist gives an empty list, which the tests count as no entries.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void setTime(const QString &path, const QDateTime &t)
{
    QFile f(path);
    // setFileTime needs an open file, and ReadWrite opens it without truncating; WriteOnly alone
    // would empty it.
    if (f.open(QIODevice::ReadWrite))
        (void)f.setFileTime(t, QFileDevice::FileModificationTime);
}

// Builds a record in the order the cache reads it: version, success flag, error, two numbers,
// text. The layout must stay in step with TextCache, or the rows made from it would be misses for
// the wrong reason.
QByteArray entryBytes(qint32 version, const QString &text)
{
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    out << version << true << QString() << qint32(0) << qint32(0) << text;
    return qCompress(raw, 3);
}

// A qCompress block whose header declares `declared` bytes.
QByteArray withDeclaredSize(QByteArray block, quint32 declared)
{
    // qCompress puts the uncompressed length in the first four bytes, big-endian. Only these are
    // overwritten, so the block needs at least four bytes; the compressed data stays intact.
    qToBigEndian<quint32>(declared, block.data());
    return block;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

class TestTextCache : public QObject
{
    Q_OBJECT

    FolderTree t;
    // The tree t lives as long as the test object, so each test keeps its documents in a subfolder
    // of its own (s, r, d, x, n, h).
    QString cacheDir() const { return t.abs(QStringLiteral("data/papki-tekst")); }

private Q_SLOTS:
    // QtTest calls init before each test function and each data row. Without it, entries left by
    // an earlier row would turn expected misses into hits. It removes the directory itself, so
    // tests that write there directly must create it first.
    void init() { QDir(cacheDir()).removeRecursively(); }

    // A search fills the cache with one entry per readable file; the next
    // search reads nothing again; a touched file is extracted once more.
    void searchStoresOncePerVersion()
    {
        const QList<folders::Folder> list{t.folder(QStringLiteral("Оферти"), QStringLiteral("s"))};
        t.file(QStringLiteral("s/a.txt"), "бетон");
        t.file(QStringLiteral("s/b.md"), "кофраж бетон");
        const QString c = t.file(QStringLiteral("s/c.pdf"), pdfText({"бетон", ""}).toUtf8());
        t.file(QStringLiteral("s/d.exe"), "бетон");
        // A fixed noon, so that the later touch stays on the same date the
        // search text shows, whatever the hour the test runs at.
        const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0));
        setTime(c, noon);
        FakeReader reader;
        delo::TextCache cache(cacheDir(), reader.fn());
        // Walks the folder anew on each call, because the entries carry the file state by which
        // the cache tells versions apart.
        const auto search = [&] {
            QString error;
            const delo::Walk walk = delo::walk(list, delo::Filter{}, &error);
            return delo::searchText(walk, &cache, delo::SearchOptions{QStringLiteral("бетон")}, &error);
        };
        const QString first = search();
        // Three reads for four files: d.exe is not readable as text and never reaches the reader.
        QCOMPARE(reader.calls(), 3);
        const QStringList names = cacheFiles(cacheDir());
        QCOMPARE(names.size(), 3);
        for (const QString &n : names)
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.z$")).match(n).hasMatch(), qPrintable(n));
        const QFile::Permissions perms = QFileInfo(cacheDir()).permissions();
        QVERIFY(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                           | QFile::WriteOther | QFile::ExeOther)));

        QCOMPARE(search(), first);
        QCOMPARE(reader.calls(), 3);

        // One hour later is still 10 March, so the report stays the same while the cache sees a
        // new version: calls go from 3 to 4. The entry of the old version is not deleted, hence
        // four cache files for three documents.
        setTime(c, noon.addSecs(3600));
        QCOMPARE(search(), first);
        QCOMPARE(reader.calls(), 4);
        QCOMPARE(cacheFiles(cacheDir()).size(), 4);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("error");
        QTest::newRow("exe") << "prog.exe" << qint64(5) << "не се чете като текст";
        // 80 × 1024 × 1024 = 83886080, and the limit is inclusive: that size passes and one byte
        // more is refused. An empty error marks the row that must succeed.
        QTest::newRow("80 MiB and one byte") << "big.txt" << qint64(83886081) << "по-голям от 80.0 MB";
        QTest::newRow("80 MiB exactly") << "big.txt" << qint64(83886080) << "";
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        // The file on disk holds one word; overwriting the size in the entry reaches the limit
        // without writing 80 MiB.
        delo::Entry e = entryOf(t.file(QStringLiteral("r/") + name, "текст"));
        e.size = size; // the walk's size is used, not read again
        FakeReader reader;
        delo::TextCache cache(cacheDir(), reader.fn());
        const delo::CachedText got = cache.get(e);
        QCOMPARE(got.error, error);
        QCOMPARE(got.ok, error.isEmpty());
        // A refusal is decided before extraction and leaves nothing in the cache, unlike an error
        // reported by the reader, which is stored.
        QCOMPARE(reader.calls(), error.isEmpty() ? 1 : 0);
        QCOMPARE(cacheFiles(cacheDir()).size(), error.isEmpty() ? 1 : 0);
        QCOMPARE(cache.has(e), error.isEmpty());
    }

    // Entries that are not whole version-2 records are misses: extracted
    // again and replaced.
    void damagedEntry_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = entryBytes(2, QStringLiteral("старо"));
        QTest::newRow("version 1") << entryBytes(1, QStringLiteral("старо"));
        // Six bytes take away the four-byte zlib checksum and the end of the compressed data
        // before it.
        QTest::newRow("truncated") << good.left(good.size() - 6);
        QTest::newRow("not compressed") << QByteArray("garbage, not an entry");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("declares 4 GB") << withDeclaredSize(good, 0xFFFFFFF0u);
        // The record is 31 bytes uncompressed (4 + 1 + 4 + 4 + 4 + 4 + 10), and half of the small
        // compressed block is less than that.
        QTest::newRow("declares less than it holds") << withDeclaredSize(good, quint32(good.size() / 2));
        QByteArray tooLong;
        QDataStream out(&tooLong, QIODevice::WriteOnly);
        // Version and compression are valid here, so the fault shows only when the string length,
        // 1 << 30 bytes, is checked against what is left.
        out << qint32(2) << true << qint32(1 << 30); // error string longer than the entry
        QTest::newRow("string past the end") << qCompress(tooLong, 3);
    }
    void damagedEntry()
    {
        QFETCH(QByteArray, bytes);
        const delo::Entry e = entryOf(t.file(QStringLiteral("d/doc.txt"), "ново"));
        FakeReader reader;
        delo::TextCache cache(cacheDir(), reader.fn());
        QDir().mkpath(cacheDir());
        // cache.file gives the path that get will look up for this entry, so the damaged bytes are
        // really met. The stored text differs from the document's, which would expose a stale hit.
        writeBytes(cache.file(e), bytes);
        QCOMPARE(cache.get(e).text, QStringLiteral("ново"));
        QCOMPARE(reader.calls(), 1);
        // The second get adds no call, which proves that the damaged file was replaced by a whole
        // one.
        QCOMPARE(cache.get(e).text, QStringLiteral("ново"));
        QCOMPARE(reader.calls(), 1);
    }

    void readerResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("emptyPages");
        QTest::addColumn<int>("textLength"); // -1: not empty
        QTest::addColumn<QString>("error");
        QStringList some(10, QStringLiteral("текст"));
        // Three of ten pages are blank, so the row expects 10 pages and 3 empty ones.
        some[2] = some[5] = some[9] = QString();
        QTest::newRow("pdf, 3 of 10 pages scanned") << "p.pdf" << pdfText(some) << true << 10 << 3 << -1 << "";
        // A document with no text at all is still a success: ok is true, the text is empty and all
        // pages count as empty.
        QTest::newRow("pdf, all scanned") << "s.pdf" << pdfText(QStringList(10, QString())) << true << 10 << 10
                                          << 0 << "";
        QTest::newRow("password") << "x.pdf" << "!error PDF файлът е защитен с парола." << false << 0 << 0 << 0
                                  << "PDF файлът е защитен с парола.";
        QTest::newRow("4 000 000 units stay") << "l.txt" << "!repeat 4000000" << true << 0 << 0 << 4000000 << "";
        // The notice is added after the cut, so the result is longer than the limit of 4000000.
        QTest::newRow("4 000 001 units are cut")
            << "m.txt" << "!repeat 4000001" << true << 0 << 0
            << int(4000000 + QStringLiteral("\n[Текстът е отрязан — документът е по-дълъг от 4 000 000 знака.]").size())
            << "";
    }
    // Whatever the reader gives is stored and comes back unchanged from the
    // cache without a second extraction.
    void readerResults()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(bool, ok);
        QFETCH(int, pages);
        QFETCH(int, emptyPages);
        QFETCH(int, textLength);
        QFETCH(QString, error);
        const delo::Entry e = entryOf(t.file(QStringLiteral("x/") + name, content.toUtf8()));
        FakeReader reader;
        delo::TextCache cache(cacheDir(), reader.fn());
        // Round 0 goes through the reader and round 1 through the stored entry; the same checks in
        // both show that nothing is lost in storage, failures included.
        for (int round = 0; round < 2; ++round) {
            const delo::CachedText got = cache.get(e);
            QCOMPARE(got.ok, ok);
            QCOMPARE(got.pages, pages);
            QCOMPARE(got.emptyPages, emptyPages);
            QCOMPARE(got.error, error);
            if (textLength < 0)
                QVERIFY(!got.text.isEmpty());
            else
                QCOMPARE(got.text.size(), textLength);
            if (textLength > 4000000)
                QVERIFY(got.text.endsWith(QStringLiteral("по-дълъг от 4\u00a0000\u00a0000 знака.]")));
        }
        QCOMPARE(reader.calls(), 1);
    }

    void withoutFolder()
    {
        const delo::Entry e = entryOf(t.file(QStringLiteral("n/a.txt"), "текст"));
        FakeReader reader;
        // An empty directory name turns storage off: both gets extract, has is false and prune
        // must simply return.
        delo::TextCache cache(QString(), reader.fn());
        QCOMPARE(cache.get(e).text, QStringLiteral("текст"));
        QCOMPARE(cache.get(e).text, QStringLiteral("текст"));
        QCOMPARE(reader.calls(), 2);
        QVERIFY(!cache.has(e));
        cache.prune(0);
    }

    void hitRefreshesOldEntries_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("refreshed");
        // A hit sets the entry's modification time to now only if it is more than 7 days old.
        // Since prune judges age by that time, entries in use survive without a write on each hit.
        QTest::newRow("7 days") << 7 << false;
        QTest::newRow("8 days") << 8 << true;
    }
    void hitRefreshesOldEntries()
    {
        QFETCH(int, age);
        QFETCH(bool, refreshed);
        const QDateTime now(QDate(2026, 5, 20), QTime(12, 0));
        // The clock stands still while this object lives, so the refreshed time can be compared
        // with now exactly.
        zclock::Override clock([now] { return now; });
        const delo::Entry e = entryOf(t.file(QStringLiteral("h/a.txt"), "текст"));
        FakeReader reader;
        delo::TextCache cache(cacheDir(), reader.fn());
        (void)cache.get(e);
        const QDateTime used = now.addDays(-age);
        setTime(cache.file(e), used);
        QVERIFY(cache.get(e).ok);
        QCOMPARE(reader.calls(), 1);
        QCOMPARE(QFileInfo(cache.file(e)).lastModified(), refreshed ? now : used);
    }

    void prune()
    {
        const QDateTime now(QDate(2026, 5, 20), QTime(12, 0));
        zclock::Override clock([now] { return now; });
        QDir().mkpath(cacheDir());
        // Entries and temporary files, hidden ones too, go at 91 days and stay at 89 when the
        // limit is 90. The name keep.txt does not belong to the cache, so it stays at any age.
        const QStringList old{"a.z", "a.z.tmp", ".b.z.tmp-Ab12cd", "keep.txt"};
        const QStringList young{"c.z", "c.z.tmp"};
        for (const QString &n : old + young) {
            writeBytes(cacheDir() + QLatin1Char('/') + n, "x");
            setTime(cacheDir() + QLatin1Char('/') + n, now.addDays(old.contains(n) ? -91 : -89));
        }
        QDir().mkpath(cacheDir() + QStringLiteral("/old.z"));
        delo::TextCache(cacheDir(), FakeReader().fn()).prune(90);
        QCOMPARE(cacheFiles(cacheDir()), (QStringList{"c.z", "c.z.tmp", "keep.txt"}));
        // cacheFiles lists only files, so the directory named like an entry needs its own check.
        QVERIFY(QFileInfo(cacheDir() + QStringLiteral("/old.z")).isDir());
    }
};

ZMO_TEST(TestTextCache)
#include "tst_textcache.moc"
