#pragma once
// One HTTP exchange with a model service at a time: sends a POST or GET with
// its headers and body, watches the transfer for inactivity, allows
// redirects within the same origin only, caps the error body it keeps and
// turns every failure into one sentence with a status. The sentences come
// from the service's wording; the transport knows no service.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace llm {

// One request to send.
struct HttpCall
{
    using Header = QPair<QByteArray, QByteArray>;

    QByteArray method = "POST"; // "POST" or "GET"
    QUrl url;
    QList<Header> headers;
    QByteArray body;            // sent with POST only
    int inactivityMs = 300000;  // given up when no data moves for this long
    // A streamed answer: once a successful answer has begun, only
    // HttpTransport::noteProgress() restarts the inactivity clock, so that a
    // server that sends nothing but keep-alive pings counts as stalled.
    bool progressByCaller = false;
};

// What the transport saw of a failed request.
struct HttpError
{
    int status = 0;          // HTTP status; 0 when no answer came
    QByteArray body;         // the error body, at most HttpTransport::kMaxErrorBody bytes
    QString networkError;    // the network layer's text (Bulgarian for a time-out)
    QByteArray retryAfter;   // the "retry-after" header of the answer, if any
};

// How one service words the failures of its requests.
struct FailureWording
{
    // An HTTP error status (400 or more), or no answer at all (status 0).
    std::function<QString(const HttpError &)> describe;
    // The connection broke after the answer had begun; %1 = the network error text.
    QString brokenDuringAnswer;
    // The service redirected to another origin; %1 = that origin.
    QString crossOriginRedirect;
    // Whether the answer has begun (decides between describe and brokenDuringAnswer).
    std::function<bool()> answerBegun;
};

// The text cut to at most maxChars UTF-16 units on a character boundary,
// with "…" at the cut; shorter texts come back unchanged.
QString clipText(const QString &text, qsizetype maxChars);

// The service's own message of an error body ({"error":{"message":…}}), cut
// to the length that goes into a sentence for the user (300 characters).
QString errorDetail(const QByteArray &body);

// The shortest piece of a secret that is scrubbed: a service may echo a
// part of the key (a prefix, a middle) rather than the whole of it.
inline constexpr qsizetype kSecretRun = 8;

// Every run of kSecretRun or more characters that also occurs in the secret
// replaced by "***" (secrets shorter than kSecretRun are left alone: they
// would blank out ordinary words).
QString withoutSecret(QString text, const QString &secret);

class HttpTransport : public QObject
{
    Q_OBJECT
public:
    // The part of an error body that is kept; the rest is not read.
    static constexpr qsizetype kMaxErrorBody = 64 * 1024;

    HttpTransport(QNetworkAccessManager *nam, FailureWording wording, QObject *parent = nullptr);
    ~HttpTransport() override;

    // Sends the call, aborting a running one silently first. The secret is
    // scrubbed from every failure text.
    void send(const HttpCall &call, const QString &secret);
    // Ends the running call at once; nothing more is emitted for it.
    void abort();
    // The answer of a call with progressByCaller moved on (an event that is
    // more than a keep-alive arrived): the inactivity clock starts again.
    void noteProgress();
    bool isBusy() const { return !m_reply.isNull(); }
    // The text with every piece of the running call's secret scrubbed, for
    // failures that the caller words itself.
    QString scrubbed(const QString &text) const { return withoutSecret(text, m_secret); }
    // The HTTP status of the running answer, else of the one that ended last
    // (0 when none came).
    int lastStatus() const;

Q_SIGNALS:
    // Body bytes of a successful answer (status below 400) as they arrive.
    void received(const QByteArray &bytes);
    // The successful answer ended whole; the call is already released.
    void completed();
    // The call failed; the call is already released.
    void failed(const QString &message, int httpStatus);

private:
    void onReadyRead();
    void onFinished();
    void onRedirected(const QUrl &target);
    void onInactive();
    QNetworkReply *release();
    bool bodyIsCallers() const;
    bool readErrorBody(QNetworkReply *reply);
    void failHttp(QNetworkReply *reply, int status, const QString &networkError);
    void failNetwork(const QString &networkError);
    void emitFailed(const QString &message, int status);

    QNetworkAccessManager *m_nam;
    FailureWording m_wording;
    QPointer<QNetworkReply> m_reply;
    QTimer m_inactivity;
    QUrl m_origin;
    QString m_secret;
    QByteArray m_errorBody;
    bool m_timedOut = false;
    bool m_progressByCaller = false;
    int m_lastStatus = 0;
    quint64 m_generation = 0; // raised by every send and abort
};

} // namespace llm
