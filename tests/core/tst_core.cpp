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

    // A data folder "root" with a folder "base" in it, and a folder "outside"
    // beside the root; each row plants at most one link and checks a path.
    void checkedResolvesLinks_data()
    {
        QTest::addColumn<QString>("link");   // where a link is planted, under the temp folder
        QTest::addColumn<QString>("target"); // what it points at, under the temp folder
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        // name, link, target, root, base, path, ok
        const auto row = [](const char *name, const char *link, const char *target,
                            const char *root, const char *base, const char *path, bool ok) {
            QTest::newRow(name) << QString::fromUtf8(link) << QString::fromUtf8(target)
                                << QString::fromUtf8(root) << QString::fromUtf8(base)
                                << QString::fromUtf8(path) << ok;
        };
        row("plain file", "", "", "root", "root/base", "root/base/a.txt", true);
        row("missing parts", "", "", "root", "root/base", "root/base/x/y.md", true);
        row("base itself", "", "", "root", "root/base", "root/base", true);
        row("file link out", "root/base/l.txt", "outside/secret.txt", "root", "root/base",
            "root/base/l.txt", false);
        row("below a folder link out", "root/base/d", "outside", "root", "root/base",
            "root/base/d/new/x.md", false);
        row("broken link", "root/base/b.txt", "outside/none.txt", "root", "root/base",
            "root/base/b.txt", false);
        row("link within base", "root/base/l.txt", "root/base/a.txt", "root", "root/base",
            "root/base/l.txt", true);
        row("link to a sibling of base", "root/base/l.txt", "root/other.txt", "root", "root/base",
            "root/base/l.txt", false);
        row("base is a link", "root/base2", "root/base", "root", "root/base2", "root/base2/a.txt",
            false);
        row("root reached through a link", "via", "root", "via", "via/base", "via/base/a.txt", true);
        row("written outside", "", "", "root", "root/base", "root/other.txt", false);
    }
    void checkedResolvesLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, root);
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QTemporaryDir tmp;
        const auto at = [&tmp](const QString &rel) { return tmp.path() + QLatin1Char('/') + rel; };
        QVERIFY(QDir().mkpath(at(QStringLiteral("root/base"))));
        QVERIFY(QDir().mkpath(at(QStringLiteral("outside"))));
        QVERIFY(writeFileViaTemp(at(QStringLiteral("root/base/a.txt")), "a"));
        QVERIFY(writeFileViaTemp(at(QStringLiteral("root/other.txt")), "o"));
        QVERIFY(writeFileViaTemp(at(QStringLiteral("outside/secret.txt")), "s"));
        if (!link.isEmpty())
            QVERIFY(QFile::link(at(target), at(link)));
        QString err;
        const QString got = safepath::checked(at(root), at(base), at(path), &err);
        QCOMPARE(!got.isEmpty(), ok);
        QCOMPARE(err.isEmpty(), ok);
        if (ok)
            QCOMPARE(got, QDir::cleanPath(at(path)));
        else if (!link.isEmpty())
            QVERIFY(err.contains(QStringLiteral("сочи извън папката с данни (символна връзка)")));
        else
            QVERIFY(err.startsWith(QStringLiteral("Недопустим път")));
    }

    void joinRefusesLinksOut()
    {
        QTemporaryDir tmp;
        const QString base = tmp.filePath(QStringLiteral("base"));
        QVERIFY(QDir().mkpath(base));
        QVERIFY(QFile::link(tmp.path(), base + QStringLiteral("/up")));
        QString err;
        QVERIFY(safepath::join(base, QStringLiteral("up/x.txt"), &err).isEmpty());
        QCOMPARE(err, QStringLiteral("„up/x.txt“ сочи извън папката с данни (символна връзка) — "
                                     "такива връзки не се следват."));
        QCOMPARE(safepath::join(base, QStringLiteral("x.txt")), base + QStringLiteral("/x.txt"));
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
