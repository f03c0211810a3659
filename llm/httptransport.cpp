#include "llm/httptransport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTextBoundaryFinder>

namespace llm {

namespace {

int transportStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

int transportPort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool transportSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && transportPort(a) == transportPort(b);
}

// "scheme://host:port" of a URL, without user, path or query.
QString transportOriginText(const QUrl &url)
{
    return QStringLiteral("%1://%2:%3").arg(url.scheme(), url.host(QUrl::FullyEncoded),
                                            QString::number(transportPort(url)));
}

QString transportTimeoutText()
{
    return QStringLiteral("времето за изчакване на отговор изтече");
}

} // namespace

QString clipText(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype cut = qMax<qsizetype>(0, maxChars);
    // Back to the start of the character (grapheme) that the cut falls into,
    // so that no surrogate pair or combined letter is split.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(cut);
    if (!graphemes.isAtBoundary())
        cut = qMax<qsizetype>(0, graphemes.toPreviousBoundary());
    return text.left(cut) + QChar(0x2026);
}

QString errorDetail(const QByteArray &body)
{
    constexpr qsizetype maxDetail = 300;
    const QString message = QJsonDocument::fromJson(body)
                                .object()
                                .value(QStringLiteral("error"))
                                .toObject()
                                .value(QStringLiteral("message"))
                                .toString();
    return clipText(message, maxDetail);
}

QString withoutSecret(QString text, const QString &secret)
{
    if (secret.size() < kSecretRun || text.size() < kSecretRun)
        return text;
    // Every piece of kSecretRun characters of the secret; a window of the
    // text that is one of them starts a run, which goes on while the window
    // one character further is one too.
    QSet<QStringView> pieces;
    for (qsizetype i = 0; i + kSecretRun <= secret.size(); ++i)
        pieces.insert(QStringView(secret).mid(i, kSecretRun));
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i + kSecretRun <= text.size()) {
        if (!pieces.contains(QStringView(text).mid(i, kSecretRun))) {
            ++i;
            continue;
        }
        qsizetype end = i + kSecretRun;
        while (end < text.size() && pieces.contains(QStringView(text).mid(end - kSecretRun + 1, kSecretRun)))
            ++end;
        out += QStringView(text).mid(copied, i - copied);
        out += QStringLiteral("***");
        copied = end;
        i = end;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

HttpTransport::HttpTransport(QNetworkAccessManager *nam, FailureWording wording, QObject *parent)
    : QObject(parent)
    , m_nam(nam)
    , m_wording(std::move(wording))
{
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, &HttpTransport::onInactive);
}

HttpTransport::~HttpTransport()
{
    abort();
}

void HttpTransport::send(const HttpCall &call, const QString &secret)
{
    abort();
    m_secret = secret;
    m_errorBody.clear();
    m_timedOut = false;
    m_lastStatus = 0;
    m_origin = call.url;
    m_progressByCaller = call.progressByCaller;

    QNetworkRequest req(call.url);
    for (const auto &[name, value] : call.headers)
        req.setRawHeader(name, value);
    // Every redirect is checked here: the key headers must never reach
    // another origin.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = call.method == "GET" ? m_nam->get(req) : m_nam->post(req, call.body);
    m_reply = reply;
    connect(reply, &QIODevice::readyRead, this, &HttpTransport::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpTransport::onFinished);
    connect(reply, &QNetworkReply::redirected, this, &HttpTransport::onRedirected);
    // Any movement of data restarts the inactivity clock (the body of a
    // streamed answer only through noteProgress()).
    auto restart = [this] { m_inactivity.start(); };
    connect(reply, &QNetworkReply::metaDataChanged, this, restart);
    connect(reply, &QNetworkReply::downloadProgress, this, [this] {
        if (!bodyIsCallers())
            m_inactivity.start();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, restart);
    m_inactivity.start(qMax(1, call.inactivityMs));
}

void HttpTransport::noteProgress()
{
    if (m_reply)
        m_inactivity.start();
}

// Whether the body's bytes leave the inactivity clock to the caller: a
// streamed call whose answer is a success.
bool HttpTransport::bodyIsCallers() const
{
    if (!m_progressByCaller || !m_reply)
        return false;
    const int status = transportStatus(m_reply);
    return status > 0 && status < 400;
}

int HttpTransport::lastStatus() const
{
    return m_reply ? transportStatus(m_reply) : m_lastStatus;
}

void HttpTransport::abort()
{
    ++m_generation;
    if (QNetworkReply *reply = release())
        reply->abort();
}

QNetworkReply *HttpTransport::release()
{
    m_inactivity.stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (reply) {
        reply->disconnect(this);
        reply->deleteLater();
    }
    return reply;
}

void HttpTransport::onInactive()
{
    if (!m_reply)
        return;
    // The reply then ends with the cancelled error; the flag tells that end
    // apart from an abort.
    m_timedOut = true;
    m_reply->abort();
}

void HttpTransport::onReadyRead()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    if (!bodyIsCallers())
        m_inactivity.start();
    const int status = transportStatus(reply);
    if (status < 400) {
        const QByteArray bytes = reply->readAll();
        if (!bytes.isEmpty())
            emit received(bytes);
        return;
    }
    if (readErrorBody(reply))
        return;
    // Past the cap: the rest of the error body is not read. The network
    // layer's text would then speak of a cancellation; the status line's
    // reason stands in for it.
    ++m_generation;
    release();
    QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (reason.isEmpty())
        reason = QStringLiteral("HTTP %1").arg(status);
    reply->abort();
    failHttp(reply, status, reason);
}

// Reads what has arrived of an error body up to the cap; false once the
// body went past it (the kept part is then exactly the cap).
bool HttpTransport::readErrorBody(QNetworkReply *reply)
{
    m_errorBody += reply->read(kMaxErrorBody + 1 - m_errorBody.size());
    if (m_errorBody.size() <= kMaxErrorBody)
        return true;
    m_errorBody.truncate(kMaxErrorBody);
    return false;
}

void HttpTransport::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    const quint64 generation = ++m_generation;
    release();
    const int status = transportStatus(reply);
    m_lastStatus = status;
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError && !m_timedOut)
        return;
    if (status >= 400) {
        readErrorBody(reply);
        failHttp(reply, status, m_timedOut ? transportTimeoutText() : reply->errorString());
        return;
    }
    if (error != QNetworkReply::NoError) {
        failNetwork(m_timedOut ? transportTimeoutText() : reply->errorString());
        return;
    }
    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty()) {
        emit received(rest);
        if (generation != m_generation)
            return; // a receiver aborted or sent a new call
    }
    emit completed();
}

void HttpTransport::failHttp(QNetworkReply *reply, int status, const QString &networkError)
{
    HttpError e;
    e.status = status;
    e.body = m_errorBody;
    e.networkError = networkError;
    e.retryAfter = reply->rawHeader("retry-after");
    m_errorBody.clear();
    emitFailed(m_wording.describe(e), status);
}

// A transfer that broke off (time-out, reset, closed early) counts as no
// answer at all (status 0), so that callers may retry it.
void HttpTransport::failNetwork(const QString &networkError)
{
    const bool begun = m_wording.answerBegun && m_wording.answerBegun();
    if (begun) {
        emitFailed(m_wording.brokenDuringAnswer.arg(networkError), 0);
        return;
    }
    HttpError e;
    e.networkError = networkError;
    emitFailed(m_wording.describe(e), 0);
}

// A redirect within the origin is followed; one to another origin ends the
// call for good, with the redirect's own status (never a retried one).
void HttpTransport::onRedirected(const QUrl &target)
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    const QUrl resolved = reply->url().resolved(target);
    if (transportSameOrigin(m_origin, resolved)) {
        emit reply->redirectAllowed();
        return;
    }
    int status = transportStatus(reply);
    if (status < 300 || status > 399)
        status = 300;
    ++m_generation;
    release();
    reply->abort();
    emitFailed(m_wording.crossOriginRedirect.arg(transportOriginText(resolved)), status);
}

void HttpTransport::emitFailed(const QString &message, int status)
{
    emit failed(withoutSecret(message, m_secret), status);
}

} // namespace llm
