// The updater over the real update service against the local HTTP server:
// checks, the installer's download, the hand-over, and the state rules
// between them. The 8 s and 500 ms waits are fired by the test.
#include "models/updater.h"
#include "services/updateservice.h"
#include "signing.h"
#include "support/testhttpserver.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>

namespace updatertest {

using Response = TestHttpServer::Response;

// The version in this text is the one initTestCase() sets; change both together.
const QString kNewest = QStringLiteral("Използвате най-новата версия (1.1.0.19).");
const QString kNoConnection = QStringLiteral("Няма връзка със сървъра за обновления");
const QString kBadSignature = QStringLiteral("Подписът на манифеста не е валиден — обновлението не се предлага.");
// The spaces make the name go through percent-encoding in the address and back to a plain file
// name on disk.
const QString kDeb = QStringLiteral("ZM Office 1.2.deb");

// Installer bytes made from a seed.
QByteArray installerBytes(qint64 size, char seed = 'z')
{
    // The same size and seed give the same bytes, so a test can serve a body and later compare the
    // file with it. Another seed gives a body of equal length with another digest.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined. The top byte is taken
        // below because the low bits of such a generator repeat after short periods.
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The digest is written in capitals while sha() returns lower case, so a download succeeds only if
// the reader evens out the case.
QByteArray manifest(const QByteArray &version, const QByteArray &digest, const QString &file = kDeb)
{
    return "version=" + version + "\nfile=" + file.toUtf8() + "\nsha256=" + digest.toUpper()
           + "\nnotes:\n" + QStringLiteral("По-бързо търсене.").toUtf8() + "\n";
}

Response text(int status, const QByteArray &body)
{
    return TestHttpServer::bodyResponse(status, body, {{"Content-Type", "text/plain"}});
}

// An updater over a real service, with its waits kept for the test to fire.
struct Bed
{
    // Members are destroyed in reverse order, so the updater, declared last, goes first. Its
    // callbacks hold this Bed's address and write to the lists above it; keep it last, and do not
    // move a Bed.
    TestHttpServer server;
    TestKey key;
    QTemporaryDir folder;
    // Length in milliseconds and the function to run. Nothing here elapses by itself: a wait stays
    // until fire() is called with its length.
    QList<std::pair<int, std::function<void()>>> timers;
    QList<QUrl> opened;
    // The answer openUrl gives the updater; false plays a desktop that refuses to open the file.
    // The address is recorded either way.
    bool openerAccepts = true;
    int quits = 0;
    std::unique_ptr<Updater> updater;

    explicit Bed(int timeoutMs = 15000, const QString &base = QString())
    {
        // Must come before the configuration, which takes the server's address from baseUrl().
        if (!server.listen())
            qFatal("the local server does not listen");
        Update::ServiceConfig config;
        // The test's own key is the only one listed, so a signature by another TestKey is refused.
        config.keys = {key.publicKey()};
        config.manifestTimeoutMs = timeoutMs;
        config.installerTimeoutMs = 60000;
        config.base = QUrl(base.isEmpty() ? server.baseUrl() + QStringLiteral("/updates/zmoffice") : base);
        UpdaterDeps deps;
        // The configuration is captured by value because the factory outlives this constructor's
        // locals. The service gets the parent it is handed, which is how progress() finds it as a
        // child of the updater.
        deps.service = [config](QObject *parent) { return new Update::Service(config, nullptr, parent); };
        deps.openUrl = [this](const QUrl &url) {
            opened.append(url);
            return openerAccepts;
        };
        // Only counted, so the test process lives on and can inspect the state after the quit.
        deps.quit = [this] { ++quits; };
        deps.later = [this](int ms, QObject *, std::function<void()> fn) { timers.append({ms, fn}); };
        deps.installerFolder = folder.path() + QStringLiteral("/ZMOffice-update");
        // The dependencies are moved away here, so they have to be complete by now.
        updater = std::make_unique<Updater>(std::move(deps));
    }

    // Fires the waits of that length that are due.
    int fire(int ms)
    {
        int fired = 0;
        // The list is emptied before anything runs: a callback may queue a new wait without
        // disturbing the loop, and that new wait is not fired in the same call. With 8000 and 500
        // pending, fire(500) runs one, puts the 8000 back and returns 1.
        const auto due = std::exchange(timers, {});
        for (const auto &[length, fn] : due) {
            if (length == ms) {
                fn();
                ++fired;
            } else {
                timers.append({length, fn});
            }
        }
        return fired;
    }

    // The manifest and its signature by the test's key.
    void serveSigned(const QByteArray &body)
    {
        // Answers are handed out in the order they are queued, and the service asks for the
        // manifest first, then for its signature. Swapping these two lines would break every check
        // that uses them.
        server.enqueue(text(200, body));
        // The line end belongs to the signature file, not to the signed bytes; the verification
        // ignores white space around the signature.
        server.enqueue(text(200, key.sign(body) + "\n"));
    }

    QString target(const QString &name = kDeb) const
    {
        // Must match the installerFolder given in the constructor, plus the name the updater
        // derives from the address.
        return folder.path() + QStringLiteral("/ZMOffice-update/") + name;
    }

    // An offer of 1.2.0 for these installer bytes.
    void offer(const QByteArray &installer, const QString &file = kDeb)
    {
        // This uses up two requests, which stateRules() counts on. The later download passes the
        // digest check only if the same bytes are served.
        serveSigned(manifest("1.2.0", sha(installer), file));
        updater->check(true);
        // The answers arrive through the event loop, which QTRY_COMPARE keeps running while it
        // polls.
        QTRY_COMPARE(updater->state(), QStringLiteral("available"));
    }
};

} // namespace updatertest

using namespace updatertest;

// The pattern is the same throughout: build a Bed, queue the server's answers, call the updater,
// then poll for the state or signal that ends the step. Answers go in before the call that asks
// for them, and waits run only through Bed::fire(), so the order of events is in the test's hands.
// The states seen are "idle", "checking", "available", "downloading" and "error".
class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    // The version start-up gives the program.
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0.19")); }

    // Each row answers a manual check and then the quiet one, which the
    // test starts by firing the 8 s wait.
    void checks_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("finished"); // empty: updateAvailable()
        // A 404 for the manifest means that nothing is published yet and has its own message; a
        // 503 counts as no connection.
        QTest::newRow("manifest 404") << "404" << "idle" << "Още няма публикувана версия";
        QTest::newRow("manifest 503") << "503" << "idle" << kNoConnection;
        QTest::newRow("refused port") << "refused" << "idle" << kNoConnection;
        QTest::newRow("silent server") << "silent" << "idle" << kNoConnection;
        // The body "x" carries a good signature, so the refusal comes from reading it, not from
        // the signature check.
        QTest::newRow("signed nonsense") << "x" << "idle" << "Неразбираем манифест на сървъра";
        // A missing signature gets the same message as a wrong one, although the manifest itself
        // arrived.
        QTest::newRow("signature missing") << "nosig" << "idle" << kBadSignature;
        QTest::newRow("signature of another key") << "otherkey" << "idle" << kBadSignature;
        QTest::newRow("signature of other bytes") << "otherbytes" << "idle" << kBadSignature;
        QTest::newRow("same version") << "same" << "idle" << kNewest;
        QTest::newRow("newer version") << "newer" << "available" << "";
    }

    void checks()
    {
        QFETCH(QString, row);
        QFETCH(QString, state);
        QFETCH(QString, finished);
        QString base;
        QTcpServer closed;
        if (row == QLatin1String("refused")) {
            // Listening briefly and closing again yields a port that was free a moment ago, so
            // connecting to it is refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            base = QStringLiteral("http://127.0.0.1:%1/updates/zmoffice").arg(closed.serverPort());
            closed.close();
        }
        // The short time-out is for the silent server alone; elsewhere 15 s leaves slow machines
        // room.
        Bed bed(row == QLatin1String("silent") ? 300 : 15000, base);
        const TestKey other;
        // Queues the answers for one check. It is called once for the manual and once for the
        // quiet check, since answers are used up.
        auto script = [&] {
            // The digest only has to be well-formed: no installer is downloaded in this test.
            const QByteArray good = manifest(row == QLatin1String("same") ? "1.1.0.19" : "1.2.0", QByteArray(64, 'a'));
            if (row == QLatin1String("404") || row == QLatin1String("503")) {
                // The row's name doubles as the status code.
                bed.server.enqueue(text(row.toInt(), "no"));
            } else if (row == QLatin1String("silent")) {
                Response r = text(200, good);
                // Ten minutes, far beyond the 300 ms time-out, so the service has to give up by
                // itself.
                r.headerDelayMs = 600000;
                bed.server.enqueue(r);
            } else if (row == QLatin1String("x")) {
                bed.serveSigned("x");
            } else if (row == QLatin1String("nosig")) {
                bed.server.enqueue(text(200, good));
                bed.server.enqueue(text(404, "no"));
            } else if (row == QLatin1String("otherkey")) {
                bed.server.enqueue(text(200, good));
                bed.server.enqueue(text(200, other.sign(good)));
            } else if (row == QLatin1String("otherbytes")) {
                bed.server.enqueue(text(200, good));
                // The key is right, but the signature covers one more line end than the manifest
                // served.
                bed.server.enqueue(text(200, bed.key.sign(good + "\n")));
            } else if (row != QLatin1String("refused")) {
                // Reached by "same" and "newer", which differ in the version chosen above.
                // "refused" queues nothing, as no request gets to this server.
                bed.serveSigned(good);
            }
        };
        // The spies are set up before check(), so no signal can be missed.
        QSignalSpy done(bed.updater.get(), &Updater::checkFinished);
        QSignalSpy available(bed.updater.get(), &Updater::updateAvailable);
        script();
        bed.updater->check();
        // No event has been processed yet: check() has to change the state before it returns.
        QCOMPARE(bed.updater->state(), QStringLiteral("checking"));
        if (finished.isEmpty()) {
            QTRY_COMPARE(available.size(), 1);
            QCOMPARE(bed.updater->newVersion(), QStringLiteral("1.2.0"));
            QCOMPARE(bed.updater->notes(), QStringLiteral("По-бързо търсене."));
        } else {
            QTRY_COMPARE(done.size(), 1);
            QCOMPARE(done.at(0).at(0).toString(), finished);
            QCOMPARE(available.size(), 0);
        }
        QCOMPARE(bed.updater->state(), state);
        // The quiet check: the same answer, and never a checkFinished.
        bed.updater->later();
        script();
        // Counted before the wait fires, to show below that the quiet check really asked the
        // server.
        const int asked = int(bed.server.requests().size());
        // Exactly one 8 s wait is pending at this point; a second one would mean double checks.
        QCOMPARE(bed.fire(8000), 1);
        if (state == QLatin1String("idle")) {
            // Seen directly after fire(), so the following wait for "idle" cannot be satisfied by
            // the idle state from before.
            QCOMPARE(bed.updater->state(), QStringLiteral("checking"));
            QTRY_COMPARE(bed.updater->state(), QStringLiteral("idle"));
            if (row != QLatin1String("refused"))
                QVERIFY(bed.server.requests().size() > asked);
        } else {
            // The spy still holds the signal of the manual check, hence two.
            QTRY_COMPARE(available.size(), 2);
        }
        // Still the count from the manual check: the quiet one has added nothing, even where it
        // failed.
        QCOMPARE(done.size(), finished.isEmpty() ? 0 : 1);
        // The version in the header comes from initTestCase().
        for (const TestHttpServer::Request &r : bed.server.requests())
            QCOMPARE(r.header("User-Agent"), QByteArray("zm-office/1.1.0.19"));
        if (row == QLatin1String("newer")) {
            // The signature's address is the manifest's with ".sig" appended, and it is asked for
            // second.
            QCOMPARE(bed.server.requests().at(0).path, QByteArray("/updates/zmoffice/linux/manifest.txt"));
            QCOMPARE(bed.server.requests().at(1).path, QByteArray("/updates/zmoffice/linux/manifest.txt.sig"));
        }
    }

    // The progress line as the network layer reports it, then the download
    // of a body with or without a length to its hand-over.
    void progress_data()
    {
        // "received" serves twice: as the size of the first piece sent and as the figure reported
        // by hand further down. "length" says whether the server announces the size.
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("received");
        QTest::addColumn<bool>("length");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("share");
        // A megabyte is 1048576 bytes here: 3145728 is 3.0 and 1572864 is 1.5.
        QTest::newRow("half of 3 MB") << 3145728 << 1572864 << true << "Изтегляне: 50% (1.5 MB от 3.0 MB)" << 0.5;
        // 99.9% is cut down to 99, not rounded up to 100, while the share keeps 0.999. Sizes this
        // small show as 0.0 MB.
        QTest::newRow("999 of 1000") << 1000 << 999 << true << "Изтегляне: 99% (0.0 MB от 0.0 MB)" << 0.999;
        // Without a length there is nothing to divide by: the line has no figures and the share
        // stays 0.
        QTest::newRow("close-delimited body") << 4000 << 2000 << false << "Изтегляне…" << 0.0;
    }

    void progress()
    {
        QFETCH(int, total);
        QFETCH(int, received);
        QFETCH(bool, length);
        QFETCH(QString, line);
        QFETCH(double, share);
        Bed bed;
        const QByteArray body = installerBytes(total);
        bed.offer(body);
        Response r;
        r.chunked = false;
        // With neither chunks nor a length, the end of the body is the closing of the connection.
        r.sendLength = length;
        r.headers = {{"Content-Type", "application/octet-stream"}};
        r.chunks = {{body.left(received), 0}, {body.mid(received), 0}};
        bed.server.enqueue(r);
        auto *service = bed.updater->findChild<Update::Service *>();
        QVERIFY(service);
        QSignalSpy reported(service, &Update::Service::progress);
        bed.updater->install();
        // Set before install() returns, ahead of any network event.
        QCOMPARE(bed.updater->progressText(), QStringLiteral("Свързване…"));
        // Also stops on "error", so a failed download shows its message at once instead of running
        // into the time limit.
        QTRY_VERIFY2(bed.opened.size() == 1 || bed.updater->state() == QLatin1String("error"),
                     qPrintable(bed.updater->message()));
        QCOMPARE(bed.updater->message(), QString());
        QCOMPARE(bed.opened.size(), 1);
        QCOMPARE(bed.updater->progressText(), QStringLiteral("Стартиране на инсталатора…"));
        QVERIFY(!reported.isEmpty());
        // Qt reports a total of -1 when the size is unknown, so the total is compared only if it
        // was announced.
        if (length)
            QCOMPARE(reported.last().at(1).toLongLong(), qint64(total));
        // The line for the figures of the row, as the network layer gives them.
        emit service->progress(received, length ? total : -1);
        // The signal is delivered directly, so the text has already changed when emit returns,
        // although the hand-over is past.
        QCOMPARE(bed.updater->progressText(), line);
        QCOMPARE(bed.updater->progress(), share);
        QCOMPARE(bed.opened.at(0), QUrl::fromLocalFile(bed.target()));
        // The hand-over alone does not quit: the program ends only after the 500 ms wait.
        QCOMPARE(bed.quits, 0);
        QCOMPARE(bed.fire(500), 1);
        QCOMPARE(bed.quits, 1);
        // quit is just a counter here, so the state left behind can be seen: it stays
        // "downloading" to the end.
        QCOMPARE(bed.updater->state(), QStringLiteral("downloading"));
        QFile file(bed.target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        // The mask keeps the read bits of group and others, and none may be set: the installer is
        // readable by its owner alone. The folder is held to the same rule below.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(QFileInfo(bed.folder.path() + QStringLiteral("/ZMOffice-update")).permissions()
                     & (QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther),
                 QFile::Permissions());
    }

    // Failed downloads end in "error" with no file left, also where a file
    // lay before.
    void failures_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong digest") << "digest"
            << "Изтегленият файл е повреден и няма да бъде инсталиран. Опитайте отново по-късно.";
        QTest::newRow("status 500") << "500"
            << "Изтеглянето не успя. Проверете връзката с интернет и опитайте отново по-късно.";
        QTest::newRow("connection reset") << "reset"
            << "Изтеглянето не успя. Проверете връзката с интернет и опитайте отново по-късно.";
    }

    void failures()
    {
        QFETCH(QString, row);
        QFETCH(QString, message);
        Bed bed;
        const QByteArray body = installerBytes(200000);
        bed.offer(body);
        QVERIFY(QDir().mkpath(bed.folder.path() + QStringLiteral("/ZMOffice-update")));
        QFile old(bed.target());
        // An older file under the same name must not survive a failed download, or it could be
        // taken for the new installer.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        if (row == QLatin1String("digest")) {
            // Same size, other seed: only the digest can tell this body from the right one.
            bed.server.enqueue(text(200, installerBytes(200000, 'q')));
        } else if (row == QLatin1String("500")) {
            bed.server.enqueue(text(500, "down"));
        } else {
            // A chunked body cut off before its last chunk.
            Response r = text(200, body.left(100000));
            // Half of the body arrives and then the connection is reset, so a partly received file
            // has to be cleared away.
            r.end = TestHttpServer::End::Reset;
            bed.server.enqueue(r);
        }
        bed.updater->install();
        QTRY_COMPARE(bed.updater->state(), QStringLiteral("error"));
        QCOMPARE(bed.updater->message(), message);
        // Neither the "old" content nor the bytes of the failed download may be left.
        QVERIFY(!QFile::exists(bed.target()));
        QVERIFY(bed.opened.isEmpty());

        // Postponed, the offer stays; a retry downloads from the start.
        bed.updater->later();
        // later() leads from "error" back to "available", so install() can be called again without
        // a new check.
        QCOMPARE(bed.updater->state(), QStringLiteral("available"));
        bed.server.enqueue(text(200, body));
        bed.updater->install();
        QTRY_COMPARE(bed.opened.size(), 1);
        // No Range header means the retry asks for the whole file and does not resume.
        QVERIFY(!bed.server.requests().last().hasHeader("Range"));
        QFile file(bed.target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }

    // An address ending in "/" downloads to "ZMOffice-update", which is no
    // installer of this platform; so is "x.sh". Neither is handed over.
    void namesAndKinds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // An empty value selects the handwritten manifest below; other values go through
        // manifest().
        QTest::newRow("address ending in /") << "" << "ZMOffice-update";
        QTest::newRow("shell script") << "x.sh" << "x.sh";
    }

    void namesAndKinds()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        Bed bed;
        const QByteArray body = installerBytes(5000);
        // "file=" resolves to the manifest's own address; its folder ends in "/".
        bed.serveSigned(file.isEmpty() ? "version=1.2.0\nfile=.\nsha256=" + sha(body) + "\n"
                                       : manifest("1.2.0", sha(body), file));
        bed.updater->check(true);
        QTRY_COMPARE(bed.updater->state(), QStringLiteral("available"));
        bed.server.enqueue(text(200, body));
        bed.updater->install();
        QTRY_COMPARE(bed.updater->state(), QStringLiteral("error"));
        const QString path = bed.folder.path() + QStringLiteral("/ZMOffice-update/") + name;
        QCOMPARE(bed.updater->message(), QStringLiteral("Инсталаторът не се стартира: ") + path);
        // The file stays, unlike after a failed download: its digest was right and only its kind
        // is refused.
        QVERIFY(QFile::exists(path));
        QVERIFY(bed.opened.isEmpty());
        // No 500 ms wait was queued, so the program is not on its way out.
        QCOMPARE(bed.fire(500), 0);
        QCOMPARE(bed.quits, 0);
    }

    // The hand-over refused by the desktop, or of a file changed since it
    // was checked: "error", and the program goes on.
    void handOverRefused()
    {
        Bed bed;
        const QByteArray body = installerBytes(5000);
        bed.offer(body);
        bed.openerAccepts = false;
        // A redirect on the way: the status that counts is the final one.
        bed.server.enqueue(TestHttpServer::bodyResponse(302, "",
            {{"Location", (bed.server.baseUrl() + QStringLiteral("/elsewhere/i.bin")).toUtf8()},
             {"Content-Type", "text/plain"}}));
        bed.server.enqueue(text(200, body));
        bed.updater->install();
        QTRY_COMPARE(bed.updater->state(), QStringLiteral("error"));
        QCOMPARE(bed.updater->message(), QStringLiteral("Инсталаторът не се стартира: ") + bed.target());
        // The desktop was asked once and refused; a refusal is not retried.
        QCOMPARE(bed.opened.size(), 1);
        QCOMPARE(bed.server.requests().last().path, QByteArray("/elsewhere/i.bin"));
        QCOMPARE(bed.fire(500), 0);

        QFile file(bed.target());
        // One byte more is enough for the digest to differ from the one checked after the
        // download.
        QVERIFY(file.open(QIODevice::Append));
        file.write("x");
        file.close();
        // The desktop would accept now, so the second error can only come from the changed file.
        bed.openerAccepts = true;
        // Leaves "error" first, so the state awaited after launch() is a new one and not the old
        // one still standing.
        bed.updater->later();
        bed.updater->launch(bed.target());
        QTRY_COMPARE(bed.updater->state(), QStringLiteral("error"));
        // Still the one call from before: the changed file was stopped ahead of the opener.
        QCOMPARE(bed.opened.size(), 1);
        QCOMPARE(bed.quits, 0);
    }

    // What a check or a download leaves of the other.
    void stateRules()
    {
        Bed bed;
        const QByteArray body = installerBytes(5000);
        bed.offer(body);
        QSignalSpy done(bed.updater.get(), &Updater::checkFinished);

        // A later check that finds nothing newer keeps the offer.
        bed.serveSigned(manifest("1.1.0.19", QByteArray(64, 'a')));
        bed.updater->check(true);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(bed.updater->state(), QStringLiteral("idle"));
        // The state is "idle", yet the offer of 1.2.0 is remembered, and later() brings it back as
        // "available".
        QCOMPARE(bed.updater->newVersion(), QStringLiteral("1.2.0"));
        bed.updater->later();
        QCOMPARE(bed.updater->state(), QStringLiteral("available"));

        // install() while a check runs: the dropped check reports nothing
        // and the state stays "downloading".
        Response silent = text(200, "x");
        silent.headerDelayMs = 600000;
        bed.server.enqueue(silent);
        bed.updater->check(true);
        // Two requests for the offer, two for the second check and one for this one. Waiting for
        // the fifth makes sure the silent answer is taken; otherwise the download could receive
        // it.
        QTRY_COMPARE(bed.server.requests().size(), qsizetype(5));
        Response held = text(200, body);
        held.chunked = false;
        held.chunks = {{body.left(10), 0}, {body.mid(10), 0}};
        // The server sends the first 10 bytes and stops before the piece at index 1, so the
        // download stays under way until endHeld().
        held.holdBefore = 1;
        bed.server.enqueue(held);
        bed.updater->install();
        QCOMPARE(bed.updater->state(), QStringLiteral("downloading"));
        QTRY_COMPARE(bed.server.heldCount(), 1);
        QCOMPARE(bed.updater->state(), QStringLiteral("downloading"));
        // Only the second check has reported; the one dropped by install() stays silent.
        QCOMPARE(done.size(), 1);

        // check() while downloading changes nothing.
        const qsizetype asked = bed.server.requests().size();
        bed.updater->check(true);
        // The quiet check comes due during the download: its wait fires but, like check() above,
        // sends no request.
        QCOMPARE(bed.fire(8000), 1);
        QCOMPARE(bed.updater->state(), QStringLiteral("downloading"));
        QCOMPARE(bed.server.requests().size(), asked);
        // Letting the rest go shows that the checks in between did not disturb the download.
        bed.server.endHeld();
        QTRY_COMPARE(bed.opened.size(), 1);
        QCOMPARE(done.size(), 1);
    }

    // A file-size limit makes a write fall short: the download ends with the
    // write error and leaves no truncated installer. Runs in a child.
    void writeLimit()
    {
        // The test starts itself again with this variable set, and the child takes this branch. A
        // lowered hard limit cannot be raised again by an ordinary process, so setting it here
        // would hamper the tests that follow.
        if (qEnvironmentVariableIsSet("ZMO_WRITE_LIMIT_CHILD")) {
            // By default this signal ends the process; ignored, the write beyond the limit fails
            // with an error the updater can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit is 1 MB, soft and hard, and the installer has 3 MB, so the file can never
            // be written whole.
            struct rlimit limit { 1024 * 1024, 1024 * 1024 };
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            Bed bed;
            const QByteArray body = installerBytes(3 * 1024 * 1024);
            bed.offer(body);
            bed.server.enqueue(text(200, body));
            bed.updater->install();
            QTRY_COMPARE(bed.updater->state(), QStringLiteral("error"));
            QCOMPARE(bed.updater->message(), QStringLiteral("Файлът не може да се запише: ") + bed.target());
            // The part that did fit under the limit must be gone as well.
            QVERIFY(!QFile::exists(bed.target()));
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZMO_WRITE_LIMIT_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Both output streams in one, so a failure in the child is shown in full by the messages
        // below.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--class"), QStringLiteral("TestUpdater"), QStringLiteral("writeLimit")});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE(child.state(), QProcess::NotRunning);
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        // An exit code of 0 would also come from a run in which this test was skipped, so its PASS
        // line is required too.
        QVERIFY2(out.contains("PASS   : TestUpdater::writeLimit()"), out.constData());
    }
};

// Like any Q_OBJECT class in a .cpp file, this one needs its moc output included below the class.
ZMO_TEST(TestUpdater)

#include "tst_updater.moc"
