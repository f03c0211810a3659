#include "core/bgcount.h"
#include "core/bgnum.h"
#include "core/fileio.h"
#include "core/safepath.h"
#include "support/otheruser.h"
#include "support/roundingcases.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

} // namespace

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

    // A write that cannot finish reports it, leaves the old file whole and
    // no temporary file behind. Root ignores permissions, so as root the
    // write runs in a thread of its own under the file-system identity of an
    // unprivileged user (per thread on Linux), which also makes a rename
    // fail: in a sticky folder a file of another user cannot be replaced.
    void writeViaTempFailureKeepsOldFile_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("onlyAsRoot");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder without write permission")
            << 0555 << false << QStringLiteral("Файлът „a.txt“ не може да се отвори за запис: ");
        QTest::newRow("sticky folder, file of another user")
            << 01777 << true << QStringLiteral("Файлът „a.txt“ не може да се замени с новия: ");
    }
    void writeViaTempFailureKeepsOldFile()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, onlyAsRoot);
        QFETCH(QString, error);
        const bool root = ::geteuid() == 0;
        if (onlyAsRoot && !root)
            QSKIP("needs a file of another user, which only root can make");
        QTemporaryDir top;
        ::chmod(QFile::encodeName(top.path()).constData(), 0755); // reachable by the other user
        const QString dir = top.filePath(QStringLiteral("d"));
        QVERIFY(QDir().mkdir(dir));
        const QString p = dir + QStringLiteral("/a.txt");
        QVERIFY(writeFileViaTemp(p, "old"));
        ::chmod(QFile::encodeName(p).constData(), 0644);
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), mode_t(folderMode)), 0);
        bool ok = true;
        QString err;
        const bool ran = testsupport::runAsOtherUser([&] { ok = writeFileViaTemp(p, "new", &err); });
        ::chmod(QFile::encodeName(dir).constData(), 0755);
        if (!ran)
            QSKIP("the file-system identity of another user cannot be taken here");
        QVERIFY2(!ok, "a failed write was reported as success");
        QVERIFY2(err.startsWith(error), qPrintable(err));
        QCOMPARE(readTextFile(p), QStringLiteral("old"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.txt")});
    }

    void appendAfterTornLineStartsAFreshLine()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("x.log"));
        QVERIFY(appendLine(p, "{\"a\":1}"));
        QVERIFY(writeFileViaTemp(p, "{\"a\":1}\n{\"b\":")); // a crash tore the last line
        QVERIFY(appendLine(p, "{\"c\":3}"));
        QCOMPARE(readTextFile(p), QStringLiteral("{\"a\":1}\n{\"b\":\n{\"c\":3}\n"));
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

    // A folder moves only to a free name: whatever is there, even an empty
    // folder, makes the move fail with both sides as they were.
    void folderMoveNeverReplaces_data()
    {
        QTest::addColumn<QString>("there");
        QTest::newRow("nothing") << QString();
        QTest::newRow("empty folder") << "empty";
        QTest::newRow("folder with a file") << "full";
        QTest::newRow("file") << "file";
    }
    void folderMoveNeverReplaces()
    {
        QFETCH(QString, there);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("нова"));
        const QString to = dir.filePath(QStringLiteral("o1"));
        QVERIFY(QDir().mkpath(from + QStringLiteral("/документи")));
        QVERIFY(writeFileViaTemp(from + QStringLiteral("/поръчка.json"), "нов"));
        if (there == QLatin1String("empty") || there == QLatin1String("full"))
            QVERIFY(QDir().mkdir(to));
        if (there == QLatin1String("full"))
            QVERIFY(writeFileViaTemp(to + QStringLiteral("/поръчка.json"), "стар"));
        if (there == QLatin1String("file"))
            QVERIFY(writeFileViaTemp(to, "стар"));
        QString err;
        const bool moved = moveFolderNoReplace(from, to, &err);
        QCOMPARE(moved, there.isEmpty());
        if (moved) {
            QVERIFY(!QFileInfo::exists(from));
            QCOMPARE(readTextFile(to + QStringLiteral("/поръчка.json")), QStringLiteral("нов"));
            QVERIFY(QFileInfo(to + QStringLiteral("/документи")).isDir());
            return;
        }
        QVERIFY2(err.startsWith(QStringLiteral("Папката „нова“ не може да се премести в „o1“: ")), qPrintable(err));
        QCOMPARE(readTextFile(from + QStringLiteral("/поръчка.json")), QStringLiteral("нов"));
        if (there == QLatin1String("file"))
            QCOMPARE(readTextFile(to), QStringLiteral("стар"));
        else
            QCOMPARE(QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     there == QLatin1String("full") ? QStringList{QStringLiteral("поръчка.json")} : QStringList());
    }

    // A lock file left empty by a writer killed before it wrote its owner
    // is removed at once; one a running program holds locked, or one that
    // names its owner, stays.
    void abandonedEmptyLockFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("removed");
        QTest::newRow("empty, left") << QByteArray() << 5 << false << false << true;
        QTest::newRow("empty, held") << QByteArray() << 5 << true << false << false;
        // Its owner was killed a moment ago: nobody holds it open.
        QTest::newRow("empty, just left") << QByteArray() << 0 << false << false << true;
        // Its owner has made it and not yet locked it.
        QTest::newRow("empty, just made") << QByteArray() << 0 << false << true << false;
        QTest::newRow("owner written") << QByteArray("4242\nzmo-dev\nhost\n") << 5 << false << false << false;
    }
    void abandonedEmptyLockFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, ageSeconds);
        QFETCH(bool, held);
        QFETCH(bool, open);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".поръчка.lock"));
        QVERIFY(writeFileViaTemp(path, content));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                  QFileDevice::FileModificationTime));
        }
        int fd = -1;
        if (held || open) {
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
        }
        if (held)
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(removeAbandonedLockFile(path), removed);
        QCOMPARE(QFileInfo::exists(path), !removed);
        if (fd >= 0)
            ::close(fd);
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
        row("root a broken link", "via", "none", "via", "via/base", "via/base/a.txt", false);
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

    // Where the root leads is looked at anew at every check: after the root
    // (a folder, or a link) is made a link to another folder, a link there
    // back into where the root led before is a link out, although that
    // place was inside the root at the check before.
    void checkedFollowsARootReplacedByALink_data()
    {
        QTest::addColumn<bool>("rootIsLink");
        QTest::newRow("folder replaced by a link") << false;
        QTest::newRow("link pointed elsewhere") << true;
    }
    void checkedFollowsARootReplacedByALink()
    {
        QFETCH(bool, rootIsLink);
        QTemporaryDir tmp;
        const auto at = [&tmp](const char *rel) { return tmp.path() + QLatin1Char('/') + QString::fromUtf8(rel); };
        const QString root = at("root");
        const QString base = at("root/base");
        QVERIFY(QDir().mkpath(at("first/base")));
        QVERIFY(writeFileViaTemp(at("first/base/a.txt"), "a"));
        QVERIFY(QFile::link(QStringLiteral("a.txt"), at("first/base/l.txt")));
        if (rootIsLink)
            QVERIFY(QFile::link(at("first"), root));
        else
            QVERIFY(QDir().rename(at("first"), root));
        // A link below the root: this check resolves the root.
        QCOMPARE(safepath::checked(root, base, at("root/base/l.txt")), at("root/base/l.txt"));

        const QString before = rootIsLink ? at("first") : at("before");
        if (rootIsLink)
            QVERIFY(QFile::remove(root));
        else
            QVERIFY(QDir().rename(root, before));
        QVERIFY(QDir().mkpath(at("second/base")));
        QVERIFY(QFile::link(before + QStringLiteral("/base"), at("second/base/d")));
        QVERIFY(QFile::link(at("second"), root));
        QString err;
        QVERIFY(safepath::checked(root, base, at("root/base/d/a.txt"), &err).isEmpty());
        QVERIFY(err.contains(QStringLiteral("сочи извън папката с данни (символна връзка)")));
        QCOMPARE(safepath::checked(root, base, at("root/base/new.md")), at("root/base/new.md"));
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

    // The one rounding: half away from zero, away from and toward zero, all
    // decided on the value at 15 significant digits; the grouped text shows
    // the rounded value.
    void rounding_data()
    {
        roundingcases::addRows();
    }
    void rounding()
    {
        QFETCH(double, x);
        QFETCH(int, digits);
        QFETCH(double, rounded);
        QFETCH(double, up);
        QFETCH(double, down);
        QFETCH(QString, text);
        const double r = bgnum::round(x, digits);
        QVERIFY2(r == rounded, qPrintable(QString::number(r, 'g', 17)));
        QVERIFY(!(r == 0 && std::signbit(r)));
        QCOMPARE(bgnum::roundUp(x, digits), up);
        QCOMPARE(bgnum::roundDown(x, digits), down);
        if (!text.isEmpty())
            QCOMPARE(bgnum::fixed(x, digits), text);
    }

    // Finite values of any size are written in full, infinities and NaN as
    // the dash; a refused text leaves the output as it was.
    void extremeNumbers()
    {
        // 308 digits in 103 groups, and two decimals.
        QVERIFY(!bgnum::fixed(1.8e307, 2).contains(QLatin1String("inf")));
        QCOMPARE(bgnum::fixed(1.8e307, 2).size(), 308 + 102 + 3);
        // The largest double: 309 digits in 103 groups, and the sign.
        QCOMPARE(bgnum::fixed(-1.7976931348623157e308, 0).size(), 1 + 309 + 102);
        QCOMPARE(bgnum::plain(5e306, 3).size(), 307);
        QCOMPARE(bgnum::money(std::numeric_limits<double>::infinity()), bgnum::noValue());
        QCOMPARE(bgnum::round(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
        for (const char *t : {"1e309", "-1e400", "inf", "nan", "abc"}) {
            double out = 7;
            QVERIFY2(!bgnum::parse(QString::fromLatin1(t), &out), t);
            QCOMPARE(out, 7.0);
        }
        double out = 0;
        QVERIFY(bgnum::parse(QStringLiteral("1 234,5"), &out));
        QCOMPARE(out, 1234.5);
    }

    // The noun agrees with the number before it, per noun the program writes.
    void agreement_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("many");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 ден") << 1.0 << "ден" << "дни" << "1 ден";
        QTest::newRow("2 дни") << 2.0 << "ден" << "дни" << "2 дни";
        QTest::newRow("0 дни") << 0.0 << "ден" << "дни" << "0 дни";
        QTest::newRow("1,5 дни") << 1.5 << "ден" << "дни" << "1,5 дни";
        QTest::newRow("-1 ден") << -1.0 << "ден" << "дни" << "-1 ден";
        QTest::newRow("1 страница") << 1.0 << "страница" << "страници" << "1 страница";
        QTest::newRow("21 страници") << 21.0 << "страница" << "страници" << "21 страници";
        QTest::newRow("1 позиция") << 1.0 << "позиция" << "позиции" << "1 позиция";
        QTest::newRow("3 позиции") << 3.0 << "позиция" << "позиции" << "3 позиции";
        QTest::newRow("1 задача") << 1.0 << "задача" << "задачи" << "1 задача";
        QTest::newRow("5 задачи") << 5.0 << "задача" << "задачи" << "5 задачи";
        QTest::newRow("1 час") << 1.0 << "час" << "часа" << "1 час";
        QTest::newRow("8 часа") << 8.0 << "час" << "часа" << "8 часа";
        QTest::newRow("1 знак") << 1.0 << "знак" << "знака" << "1 знак";
        QTest::newRow("101 знака") << 101.0 << "знак" << "знака" << "101 знака";
    }
    void agreement()
    {
        QFETCH(double, value);
        QFETCH(QString, one);
        QFETCH(QString, many);
        QFETCH(QString, expected);
        QCOMPARE(bgnum::counted(bgnum::plain(value), value, one, many), expected);
        if (value == std::floor(value))
            QCOMPARE(bgnum::counted(qint64(value), one, many), expected);
    }

};

ZMO_TEST(TestCore)
#include "tst_core.moc"
