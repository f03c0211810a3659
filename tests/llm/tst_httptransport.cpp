#include "llm/bodyfetch.h"
#include "llm/httptransport.h"
#include "support/testhttpserver.h"
#include "support/testmain.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kTransportSecret = QStringLiteral("secret-0123456789");

// A transport whose wording shows what it was given.
struct TransportRig
{
    TransportRig()
        : transport(&nam, wording())
        , received(&transport, &llm::HttpTransport::received)
        , completed(&transport, &llm::HttpTransport::completed)
        , failed(&transport, &llm::HttpTransport::failed)
    {
    }
    llm::FailureWording wording()
    {
        llm::FailureWording w;
        w.describe = [this](const llm::HttpError &e) {
            seen = e;
            return QStringLiteral("status %1: %2").arg(e.status).arg(QString::fromUtf8(e.body.left(40)));
        };
        w.brokenDuringAnswer = QStringLiteral("broken: %1");
        w.crossOriginRedirect = QStringLiteral("elsewhere: %1");
        w.answerBegun = [] { return false; };
        return w;
    }
    bool waitEnd()
    {
        return QTest::qWaitFor([this] { return completed.count() + failed.count() > 0; }, 60000);
    }
    QByteArray body() const
    {
        QByteArray all;
        for (const auto &call : received)
            all += call.at(0).toByteArray();
        return all;
    }
    QString failMessage() const { return failed.isEmpty() ? QString() : failed.at(0).at(0).toString(); }
    int failStatus() const { return failed.isEmpty() ? -1 : failed.at(0).at(1).toInt(); }

    QNetworkAccessManager nam;
    llm::HttpError seen;
    llm::HttpTransport transport;
    QSignalSpy received, completed, failed;
};

llm::HttpCall transportCall(const QString &base, const QByteArray &method = "POST")
{
    llm::HttpCall call;
    call.method = method;
    call.url = QUrl(base + QStringLiteral("/v1/x?limit=1"));
    call.headers = {{"x-key", kTransportSecret.toUtf8()}, {"Content-Type", "application/json"}};
    call.body = method == "POST" ? QByteArray(R"({"q":1})") : QByteArray();
    return call;
}

} // namespace

class TestHttpTransport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> server;

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->listen());
    }
    void cleanup() { server.reset(); }

    void sendsAndStreams_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("GET") << QByteArray("GET");
    }
    void sendsAndStreams()
    {
        QFETCH(QByteArray, method);
        TestHttpServer::Response resp = TestHttpServer::bodyResponse(200, "0123456789abcdef");
        resp.chunks = TestHttpServer::split("0123456789abcdef", 3, 5);
        server->enqueue(resp);
        TransportRig rig;
        rig.transport.send(transportCall(server->baseUrl(), method), kTransportSecret);
        QVERIFY(rig.transport.isBusy());
        QVERIFY(rig.waitEnd());
        QCOMPARE(rig.completed.count(), 1);
        QCOMPARE(rig.body(), QByteArray("0123456789abcdef"));
        QVERIFY(!rig.transport.isBusy());
        const TestHttpServer::Request &req = server->requests().at(0);
        QCOMPARE(req.method, method);
        QCOMPARE(req.path, QByteArray("/v1/x"));
        QCOMPARE(req.query, QByteArray("limit=1"));
        QCOMPARE(req.header("x-key"), kTransportSecret.toUtf8());
        QCOMPARE(req.body, method == "POST" ? QByteArray(R"({"q":1})") : QByteArray());
    }

    // An error body is kept up to the cap; past it the transfer is dropped
    // at once, also when the body never ends.
    void errorBodyIsCapped_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<qsizetype>("kept");
        const qsizetype cap = llm::HttpTransport::kMaxErrorBody;
        QTest::newRow("within the cap") << qsizetype(1000) << false << qsizetype(1000);
        QTest::newRow("exactly the cap") << cap << false << cap;
        QTest::newRow("one byte over") << cap + 1 << false << cap;
        QTest::newRow("endless") << qsizetype(16 * 1024) << true << cap;
    }
    void errorBodyIsCapped()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, endless);
        QFETCH(qsizetype, kept);
        TestHttpServer::Response resp = TestHttpServer::bodyResponse(400, QByteArray(size, 'e'));
        resp.chunks = TestHttpServer::split(QByteArray(size, 'e'), 4096);
        resp.endless = endless;
        server->enqueue(resp);
        TransportRig rig;
        rig.transport.send(transportCall(server->baseUrl()), kTransportSecret);
        QVERIFY(rig.waitEnd());
        QCOMPARE(rig.failed.count(), 1);
        QCOMPARE(rig.failStatus(), 400);
        QCOMPARE(rig.seen.body.size(), kept);
        // The network text names the answer, not the cut.
        QVERIFY2(rig.seen.networkError.contains(QStringLiteral("Bad Request")), qPrintable(rig.seen.networkError));
        QCOMPARE(rig.received.count(), 0);
        if (endless)
            QTRY_COMPARE_WITH_TIMEOUT(server->clientClosed(), 1, 60000);
        QCoreApplication::processEvents();
        QCOMPARE(rig.failed.count() + rig.completed.count(), 1);
    }

    // Redirects stay within the origin; one to another origin (another
    // port or host name) ends the call with the redirect's status and the
    // key never travels there.
    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // %1 this server's port, %2 the other server's port
        QTest::addColumn<bool>("followed");
        QTest::addColumn<QString>("origin");
        QTest::newRow("same origin, path only") << 307 << "/v1/y" << true << "";
        QTest::newRow("same origin, full address") << 308 << "http://127.0.0.1:%1/v1/y" << true << "";
        QTest::newRow("other port") << 307 << "http://127.0.0.1:%2/v1/y" << false << "http://127.0.0.1:%2";
        QTest::newRow("other host name") << 302 << "http://localhost:%1/v1/y" << false << "http://localhost:%1";
        QTest::newRow("other scheme") << 301 << "https://127.0.0.1:%1/v1/y" << false << "https://127.0.0.1:%1";
    }
    void redirects()
    {
        QFETCH(int, status);
        QFETCH(QString, target);
        QFETCH(bool, followed);
        QFETCH(QString, origin);
        TestHttpServer other;
        QVERIFY(other.listen());
        other.enqueue(TestHttpServer::bodyResponse(200, "there"));
        const QString here = QString::number(server->port());
        const QString there = QString::number(other.port());
        const QString location = QString(target).replace("%1", here).replace("%2", there);
        server->enqueue(TestHttpServer::bodyResponse(status, QByteArray(),
                                                     {{"Location", location.toUtf8()}}));
        server->enqueue(TestHttpServer::bodyResponse(200, "here"));
        TransportRig rig;
        rig.transport.send(transportCall(server->baseUrl()), kTransportSecret);
        QVERIFY(rig.waitEnd());
        QCOMPARE(other.requests().size(), 0);
        if (followed) {
            QCOMPARE(rig.completed.count(), 1);
            QCOMPARE(rig.body(), QByteArray("here"));
            QCOMPARE(server->requests().size(), 2);
            const TestHttpServer::Request &again = server->requests().at(1);
            QCOMPARE(again.path, QByteArray("/v1/y"));
            QCOMPARE(again.method, QByteArray("POST"));
            QCOMPARE(again.body, QByteArray(R"({"q":1})"));
        } else {
            QCOMPARE(rig.failMessage(), QStringLiteral("elsewhere: ") + QString(origin).replace("%1", here).replace("%2", there));
            QCOMPARE(rig.failStatus(), status);
            QCOMPARE(server->requests().size(), 1);
        }
        QVERIFY(!rig.transport.isBusy());
    }

    void secretIsScrubbed()
    {
        server->enqueue(TestHttpServer::bodyResponse(401, "echo " + kTransportSecret.toUtf8()));
        TransportRig rig;
        rig.transport.send(transportCall(server->baseUrl()), kTransportSecret);
        QVERIFY(rig.waitEnd());
        QCOMPARE(rig.failMessage(), QStringLiteral("status 401: echo ***"));
    }

    // Any run of 8 or more characters of the secret goes; shorter runs and
    // short secrets stay (they would blank out ordinary words).
    void withoutSecret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("scrubbed");
        const QString key = QStringLiteral("sk-ant-api03-AbCdEfGhIjKlMnOp");
        QTest::newRow("whole key") << "key " + key + " bad" << key << "key *** bad";
        QTest::newRow("prefix of 24") << "key " + key.left(24) + "… bad" << key << "key ***… bad";
        QTest::newRow("middle run of 8") << "x" + key.mid(7, 8) + "y" << key << "x***y";
        QTest::newRow("run of 7 stays") << "x" + key.mid(7, 7) + "y" << key << "x" + key.mid(7, 7) + "y";
        QTest::newRow("two runs") << key.left(9) + " и " + key.right(10) << key << "*** и ***";
        QTest::newRow("at the ends") << key.left(8) << key << "***";
        QTest::newRow("short secret") << "abc1234 abc1234" << "abc1234" << "abc1234 abc1234";
        QTest::newRow("no piece") << "Невалиден ключ" << key << "Невалиден ключ";
    }
    void withoutSecret()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        QFETCH(QString, scrubbed);
        QCOMPARE(llm::withoutSecret(text, secret), scrubbed);
    }

    void clipText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("clipped");
        const QString emoji = QStringLiteral("😀"); // a surrogate pair
        QTest::newRow("short") << "abc" << 3 << "abc";
        QTest::newRow("long") << "abcdef" << 4 << "abcd…";
        QTest::newRow("pair at the cut") << "ab" + emoji + "c" << 3 << "ab…";
        QTest::newRow("pair before the cut") << "ab" + emoji + "c" << 4 << "ab" + emoji + "…";
        QTest::newRow("combining mark at the cut") << QStringLiteral("абв\u0301г") << 3 << "аб…";
        QTest::newRow("cyrillic") << QStringLiteral("Грешка") << 2 << "Гр…";
    }
    void clipText()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, clipped);
        QCOMPARE(llm::clipText(text, max), clipped);
    }

    // A whole answer is handed over with its status; one past the cap ends
    // at once with nothing, even when it would never end.
    void bodyFetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("whole") << 200 << false << QByteArray(R"({"data":[1]})");
        QTest::newRow("other success status") << 203 << false << QByteArray("x");
        QTest::newRow("endless body") << 200 << true << QByteArray();
    }
    void bodyFetch()
    {
        QFETCH(int, status);
        QFETCH(bool, endless);
        QFETCH(QByteArray, body);
        QNetworkAccessManager nam;
        TransportRig rig;
        llm::BodyFetch fetch(&nam, rig.wording());
        fetch.setMaxBody(4096);
        QSignalSpy fetched(&fetch, &llm::BodyFetch::fetched);
        TestHttpServer::Response resp = TestHttpServer::bodyResponse(status, endless ? QByteArray(1000, 'x') : body);
        if (!endless)
            resp.chunks = TestHttpServer::split(body, 3);
        resp.endless = endless;
        server->enqueue(resp);
        if (endless)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cut off")));
        fetch.send(transportCall(server->baseUrl(), "GET"), kTransportSecret);
        QVERIFY(fetched.wait(60000));
        QCOMPARE(fetched.at(0).at(0).toInt(), status);
        QCOMPARE(fetched.at(0).at(1).toByteArray(), body);
        QVERIFY(!fetch.isBusy());
    }

    void bodyFetchFailure()
    {
        QNetworkAccessManager nam;
        TransportRig rig;
        llm::BodyFetch fetch(&nam, rig.wording());
        QSignalSpy fetched(&fetch, &llm::BodyFetch::fetched);
        QSignalSpy failed(&fetch, &llm::BodyFetch::failed);
        server->enqueue(TestHttpServer::bodyResponse(404, "nope"));
        fetch.send(transportCall(server->baseUrl(), "GET"), kTransportSecret);
        QVERIFY(failed.wait(60000));
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("status 404: nope"));
        QCOMPARE(failed.at(0).at(1).toInt(), 404);
        QCOMPARE(fetched.count(), 0);
    }
};

ZMO_TEST(TestHttpTransport)
#include "tst_httptransport.moc"
