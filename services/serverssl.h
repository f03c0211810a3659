#pragma once
// The one path of every request to the maker's server (the application
// update and the reference data package): which addresses may be asked,
// the request's headers and transfer time-out, the TLS hook, redirects held
// to the same rule, and a reply read through a bounded buffer.
#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class ServerSsl
{
public:
    ServerSsl() = delete;

    // Called for every request just before it is sent. It leaves the request
    // as it is: the platform's trust store judges the server's certificate,
    // with no pinning, no added roots and no ignored errors.
    static void prepare(QNetworkRequest &request);

    // An address the program may ask: https to a host, or http to a loopback
    // host (a local stand-in for the server).
    static bool allowed(const QUrl &url);

    // A GET request for url: User-Agent "zm-office/" and the application
    // version, always from the network, the transfer time-out, redirects
    // left to the caller's check, then prepare().
    static QNetworkRequest request(const QUrl &url, int timeoutMs);

    // Sends request(url, timeoutMs) through manager; a redirect is followed
    // only to an allowed address. Null when url itself is not allowed
    // (nothing is sent). The caller reads what arrives on every readyRead.
    static QNetworkReply *get(QNetworkAccessManager &manager, const QUrl &url, int timeoutMs);

    // The status code of a finished reply; 0 when there is none.
    static int status(const QNetworkReply *reply);
};

// A reply's body gathered whole but no further than a limit: past it the
// reply is aborted and the body counts as too long.
class BoundedBody
{
public:
    explicit BoundedBody(qint64 limit) : m_limit(limit) {}

    // Takes what the reply has ready; false (and the reply aborted) once
    // the body runs past the limit.
    bool take(QNetworkReply *reply);
    bool tooLong() const { return m_tooLong; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    qint64 m_limit;
    QByteArray m_bytes;
    bool m_tooLong = false;
};
