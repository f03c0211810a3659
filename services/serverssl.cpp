/*
 * Builds and sends GET requests under one address rule, applied to the first address and again to
 * each redirect. get checks the address, has request set the headers and policies, and ties the
 * redirect check to the reply it returns. BoundedBody then collects that reply's bytes across
 * repeated take calls.
 */
#include "services/serverssl.h"
#include "services/log.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>

void ServerSsl::prepare(QNetworkRequest &)
{
}

bool ServerSsl::allowed(const QUrl &url)
{
    // Addresses with a user name or password are refused, even over https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || QHostAddress(host).isLoopback();
}

QNetworkRequest ServerSsl::request(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArray("zm-office/") + QCoreApplication::applicationVersion().toLatin1());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // With this policy Qt holds each redirect until redirectAllowed is emitted, which the handler
    // in get does.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    prepare(request);
    return request;
}

QNetworkReply *ServerSsl::get(QNetworkAccessManager &manager, const QUrl &url, int timeoutMs)
{
    if (!allowed(url)) {
        qCWarning(lcServices, "Not asked: %s is neither https nor http to a loopback host",
                  qUtf8Printable(url.toDisplayString()));
        return nullptr;
    }
    QNetworkReply *reply = manager.get(request(url, timeoutMs));
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (allowed(to)) {
            emit reply->redirectAllowed();
            return;
        }
        qCWarning(lcServices, "Redirect refused: %s", qUtf8Printable(to.toDisplayString()));
        reply->abort();
    });
    return reply;
}

int ServerSsl::status(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool BoundedBody::take(QNetworkReply *reply)
{
    if (m_tooLong)
        return false;
    const qint64 room = m_limit - m_bytes.size();
    // Asks for one byte more than fits, to tell a full body from one that is too long. With a
    // limit of 10 and 8 bytes held, up to 3 are read: 2 more are accepted, 3 make 11 and fail.
    m_bytes += reply->read(room + 1);
    if (m_bytes.size() > m_limit) {
        // Set before abort, which can emit finished at once, so a handler already sees tooLong().
        m_tooLong = true;
        m_bytes.truncate(m_limit);
        reply->abort();
        return false;
    }
    return true;
}
