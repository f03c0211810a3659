#pragma once
// One request whose whole answer is wanted at once (a model listing): the
// transport's body bytes are gathered up to a cap and handed over with the
// status when the answer ends.
#include "llm/httptransport.h"

#include <QByteArray>
#include <QObject>

namespace llm {

class BodyFetch : public QObject
{
    Q_OBJECT
public:
    // A longer answer is cut off: the fetch ends with the body empty.
    static constexpr qsizetype kMaxBody = 16 * 1024 * 1024;

    BodyFetch(QNetworkAccessManager *nam, FailureWording wording, QObject *parent = nullptr);

    // Sends the call, silently dropping a fetch still running.
    void send(const HttpCall &call, const QString &secret);
    void abort();
    bool isBusy() const { return m_transport.isBusy(); }
    void setMaxBody(qsizetype bytes) { m_maxBody = bytes; }

Q_SIGNALS:
    // The answer ended with a status below 400 (not necessarily 200).
    void fetched(int httpStatus, const QByteArray &body);
    // An HTTP error, a network failure or a time-out, worded by the service.
    void failed(const QString &message, int httpStatus);

private:
    void onReceived(const QByteArray &bytes);

    HttpTransport m_transport;
    QByteArray m_body;
    qsizetype m_maxBody = kMaxBody;
};

} // namespace llm
