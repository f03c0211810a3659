/*
 * Gathers the pieces of one answer in m_body and hands them over in a single signal. Both send and
 * abort empty the buffer, so bytes of one call cannot reach the next.
 */
#include "llm/bodyfetch.h"
#include "llm/log.h"

namespace llm {

BodyFetch::BodyFetch(QNetworkAccessManager *nam, FailureWording wording, QObject *parent)
    : QObject(parent)
    , m_transport(nam, std::move(wording))
{
    connect(&m_transport, &HttpTransport::received, this, &BodyFetch::onReceived);
    connect(&m_transport, &HttpTransport::completed, this, [this] {
        // Emptied before the signal, so a slot may send the next call at once.
        const QByteArray body = std::exchange(m_body, QByteArray());
        emit fetched(m_transport.lastStatus(), body);
    });
    connect(&m_transport, &HttpTransport::failed, this, [this](const QString &message, int status) {
        m_body.clear();
        emit failed(message, status);
    });
}

void BodyFetch::send(const HttpCall &call, const QString &secret)
{
    m_body.clear();
    m_transport.send(call, secret);
}

void BodyFetch::abort()
{
    m_transport.abort();
    m_body.clear();
}

void BodyFetch::onReceived(const QByteArray &bytes)
{
    // The cap itself still fits: with a cap of 10 and 8 bytes held, 2 more are kept, but 3 end the
    // fetch.
    if (m_body.size() + bytes.size() <= m_maxBody) {
        m_body += bytes;
        return;
    }
    // Nothing this large is a model list; what came so far is no JSON either.
    qCWarning(lcLlm, "An answer of more than %lld bytes was cut off", qlonglong(m_maxBody));
    const int status = m_transport.lastStatus();
    m_transport.abort();
    m_body.clear();
    emit fetched(status, QByteArray());
}

} // namespace llm
