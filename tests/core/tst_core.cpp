#include "core/bgnum.h"
#include "core/fileio.h"
#include "core/safepath.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeViaTempReplacesWhole()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("a.json"));
        QVERIFY(writeFileViaTemp(p, "old"));
        QVERIFY(writeFileViaTemp(p, "new content"));
        QCOMPARE(readTextFile(p), QStringLiteral("new content"));
        // no temporary file is left beside the target
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void writeViaTempFailureKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(writeFileViaTemp(p, "old"));
        // A folder that cannot take a temporary file: the write must fail
        // and report it, and the target stays as it was.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString err;
        const bool ok = writeFileViaTemp(p, "new", &err);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner);
        if (ok && geteuid() == 0)
            QSKIP("root ignores folder permissions");
        QVERIFY(!ok);
        QVERIFY(!err.isEmpty());
        QCOMPARE(readTextFile(p), QStringLiteral("old"));
    }

    void writeViaTempMissingFolder()
    {
        QTemporaryDir dir;
        QString err;
        QVERIFY(!writeFileViaTemp(dir.filePath(QStringLiteral("no/such/x.txt")), "x", &err));
        QVERIFY(!err.isEmpty());
    }

    void writeViaTempOverDirectoryFails()
    {
        // The target is a folder: the rename cannot replace it, nothing is lost.
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("t"));
        QString err;
        QVERIFY(!writeFileViaTemp(dir.filePath(QStringLiteral("t")), "x", &err));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("t"))).isDir());
    }

    void safeJoin_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("maxSep");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "params.md" << -1 << true;
        QTest::newRow("prefix") << "akt/01" << 1 << true;
        QTest::newRow("two seps over limit") << "akt/a/b" << 1 << false;
        QTest::newRow("dotdot") << "akt/../../x" << -1 << false;
        QTest::newRow("absolute") << "/etc/passwd" << -1 << false;
        QTest::newRow("hidden") << ".текст" << -1 << false;
        QTest::newRow("backslash") << "a\\b" << -1 << false;
        QTest::newRow("empty part") << "a//b" << -1 << false;
        QTest::newRow("empty") << "" << -1 << false;
        QTest::newRow("control") << "a\nb" << -1 << false;
        QTest::newRow("cyrillic") << "Оферта (2).pdf" << 0 << true;
    }
    void safeJoin()
    {
        QFETCH(QString, rel);
        QFETCH(int, maxSep);
        QFETCH(bool, ok);
        QString err;
        const QString j = safepath::join(QStringLiteral("/base/dir"), rel, &err, maxSep);
        QCOMPARE(!j.isEmpty(), ok);
        QCOMPARE(err.isEmpty(), ok);
        if (ok)
            QVERIFY(j.startsWith(QStringLiteral("/base/dir/")));
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("fixed2");
        QTest::addColumn<QString>("plain");
        QTest::newRow("grouped") << 1250000.5 << "1 250 000,50" << "1250000,5";
        QTest::newRow("small") << 12.5 << "12,50" << "12,5";
        QTest::newRow("whole") << 3.0 << "3,00" << "3";
        QTest::newRow("half away") << 2.675 << "2,68" << "2,675";
        QTest::newRow("negative zero") << -0.0000001 << "0,00" << "0";
        QTest::newRow("negative") << -1234.5 << "-1 234,50" << "-1234,5";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, fixed2);
        QFETCH(QString, plain);
        QCOMPARE(bgnum::fixed(value, 2), fixed2);
        QCOMPARE(bgnum::plain(value), plain);
    }
};

ZMO_TEST(TestCore)
#include "tst_core.moc"
