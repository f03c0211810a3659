/*
 * Checks a directory walk and the small text helpers beside it: which files are visited and in
 * what order, how sizes are written, where long texts are cut and which names count as hidden. The
 * walk tests each build their own tree and go through visited(), which turns the callback of
 * walkFiles into a list of relative paths and can stop it early. The helpers are checked by tables
 * of input and expected result, without touching the disk.
 */
#include "folders/files.h"
#include "foldertree.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// The files a walk visits, relative to root.
QStringList visited(const QString &root, int stopAt = -1, bool *complete = nullptr)
{
    QStringList seen;
    // The walk gives back false when the callback stopped it and true when it ran to its end.
    const bool done = folders::walkFiles(root, [&](const QFileInfo &fi) {
        seen << QDir(root).relativeFilePath(fi.filePath());
        // The file is added before the check, so stopAt 3 still lists the third one. The default
        // -1 never equals a size and lets the walk run through.
        return seen.size() != stopAt;
    });
    if (complete)
        *complete = done;
    return seen;
}
} // namespace

class TestFolderFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The files are created out of order. That sub comes before Sub2 shows that case is ignored,
    // since a plain comparison puts S before s. Names with a leading dot or ~$ are left out, and
    // so are links to a folder outside, to a parent and to a file inside the same tree.
    void walkOrderAndSkippedEntries()
    {
        FolderTree t;
        for (const char *rel : {"r/b.txt", "r/A.txt", "r/sub/x.txt", "r/c.txt", "r/.DS_Store",
                                "r/~$offer.docx", "r/.git/y", "r/Sub2/z.txt", "outside/secret.txt"})
            t.file(QString::fromUtf8(rel));
        QVERIFY(t.link(t.abs("outside"), QStringLiteral("r/elsewhere")));
        QVERIFY(t.link(QStringLiteral(".."), QStringLiteral("r/sub/up"))); // a cycle
        QVERIFY(t.link(t.abs("r/A.txt"), QStringLiteral("r/a-link.txt")));
        bool complete = false;
        QCOMPARE(visited(t.abs("r"), -1, &complete),
                 (QStringList{"A.txt", "b.txt", "c.txt", "sub/x.txt", "Sub2/z.txt"}));
        QVERIFY(complete);
        QCOMPARE(visited(t.abs("r"), 3, &complete), (QStringList{"A.txt", "b.txt", "c.txt"}));
        QVERIFY(!complete);
    }

    void emptyOrMissingFolder()
    {
        FolderTree t;
        bool complete = false;
        QVERIFY(visited(t.dir("empty"), -1, &complete).isEmpty());
        QVERIFY(complete);
        // A folder that does not exist is walked like an empty one: no files, and the walk counts
        // as complete.
        QVERIFY(visited(t.abs("missing"), -1, &complete).isEmpty());
        QVERIFY(complete);
    }

    void dataFolderIsNeverWalked()
    {
        FolderTree t;
        t.file("disk/a.txt");
        t.file("disk/appdata/folders.json");
        t.file("disk/appdata/orders/o1/order.json");
        const DataFolderAt data(t.abs("disk/appdata"));
        QCOMPARE(visited(t.abs("disk")), QStringList{"a.txt"});
        // Starting inside the data folder finds nothing either, so the check covers the root of
        // the walk and not just its subfolders.
        QVERIFY(visited(t.abs("disk/appdata/orders")).isEmpty());
    }

    // Below 1 MiB the size is in whole KB, rounded down but at least 1: 2047 bytes give 1 KB. From
    // 1 MiB on it has one decimal, and there is no larger unit.
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "1 KB";
        QTest::newRow("2047") << qint64(2047) << "1 KB";
        QTest::newRow("2048") << qint64(2048) << "2 KB";
        QTest::newRow("1 MiB - 1") << qint64(1048575) << "1023 KB";
        QTest::newRow("1 MiB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("1.5 MiB") << qint64(1572864) << "1.5 MB";
        QTest::newRow("2 GiB") << qint64(2147483648) << "2048.0 MB";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(folders::sizeText(bytes), text);
    }

    // A part has 12000 characters unless a line feed allows a better cut right after it. One at
    // index 9000 gives a part of 9001, and one at 12000, just past the window, is still taken
    // along. At 6000 or before it is too early, as the part would be too short.
    void textParts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("lineFeeds");
        QTest::addColumn<QList<int>>("parts");
        QTest::newRow("empty") << 0 << QList<int>{} << QList<int>{};
        QTest::newRow("one part") << 12000 << QList<int>{} << QList<int>{12000};
        QTest::newRow("no line feeds") << 30000 << QList<int>{} << QList<int>{12000, 12000, 6000};
        QTest::newRow("line feed at 9000") << 20000 << QList<int>{9000} << QList<int>{9001, 10999};
        QTest::newRow("line feed too early") << 20000 << QList<int>{5000} << QList<int>{12000, 8000};
        QTest::newRow("line feed right after the window")
            << 20000 << QList<int>{12000} << QList<int>{12001, 7999};
        QTest::newRow("line feed at 6000 is too early")
            << 20000 << QList<int>{6000} << QList<int>{12000, 8000};
    }
    void textParts()
    {
        QFETCH(int, length);
        QFETCH(QList<int>, lineFeeds);
        QFETCH(QList<int>, parts);
        QString text(length, QLatin1Char('x'));
        for (int i : lineFeeds)
            text[i] = QLatin1Char('\n');
        const QList<QString> got = folders::textParts(text);
        QList<int> sizes;
        for (const QString &p : got)
            sizes << int(p.size());
        QCOMPARE(sizes, parts);
        // The parts put together give the text back, so no line feed is lost at a cut.
        QCOMPARE(got.join(QString()), text);
    }

    void hiddenName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        QTest::newRow(".git") << ".git" << true;
        QTest::newRow("~$offer.docx") << "~$offer.docx" << true;
        QTest::newRow("~offer.docx") << "~offer.docx" << false;
        QTest::newRow("a.b") << "a.b" << false;
    }
    void hiddenName()
    {
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        QCOMPARE(folders::hiddenName(name), hidden);
    }
};

ZMO_TEST(TestFolderFiles)
#include "tst_files.moc"
