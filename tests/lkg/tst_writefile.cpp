/*
 * Checks that lkg::writeFile replaces a file as a whole and reports failure without leaving
 * traces. Each test works in a temporary folder of its own, then looks at the content and at the
 * folder listing, hidden entries included, so a leftover helper file would show. The failure tests
 * also check the message handed back through the error pointer, which may be null.
 */
#include "domains/lkg/files/files.h"
#include "support/otheruser.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestLkgWriteFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("график.xml"));
        QString error;
        QVERIFY(lkg::writeFile(path, "old and longer", &error));
        QVERIFY(lkg::writeFile(path, "new", &error));
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("график.xml") });
    }

    void missingFolder()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!lkg::writeFile(dir.filePath(QStringLiteral("няма/g.xml")), "x", &error));
        QVERIFY2(
            error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
        // The prefix is 29 characters long, so the message must go on to give a reason.
        QVERIFY(error.size() > 29);
        QVERIFY(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
        QVERIFY(!lkg::writeFile(dir.filePath(QStringLiteral("няма/g.xml")), "x", nullptr));
    }

    // A write that cannot be made leaves the previous file byte for byte and
    // nothing beside it.
    void failureKeepsOldFile()
    {
        // QTemporaryDir makes a folder that only its owner may enter; the other user has to pass
        // through it to reach "d".
        QTemporaryDir top;
        ::chmod(QFile::encodeName(top.path()).constData(), 0755);
        const QString dir = top.filePath(QStringLiteral("d"));
        QVERIFY(QDir().mkdir(dir));
        const QString path = dir + QStringLiteral("/g.zmgantt");
        const QByteArray old("<?xml version=\"1.0\"?>\n<ScheduleDocument/>\n");
        QVERIFY(lkg::writeFile(path, old, nullptr));
        // Without write permission on the folder no entry can be created, renamed or removed in
        // it.
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
        bool ok = true;
        QString error;
        // Root is not held back by mode bits, hence the other identity.
        const bool ran = testsupport::runAsOtherUser([&] { ok = lkg::writeFile(path, "new", &error); });
        ::chmod(QFile::encodeName(dir).constData(), 0755);
        if (!ran)
            QSKIP("the file-system identity of another user cannot be taken here");
        QVERIFY(!ok);
        QVERIFY2(
            error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("g.zmgantt") });
    }
};

ZMO_TEST(TestLkgWriteFile)
#include "tst_writefile.moc"
