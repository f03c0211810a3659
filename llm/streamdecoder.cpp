#include "llm/streamdecoder.h"

namespace llm {

StreamDecoder::StreamDecoder(QString overflowText, QObject *parent)
    : QObject(parent)
    , m_overflowText(std::move(overflowText))
{
    m_sse.setStopAtOverflow(true);
}

void StreamDecoder::restart()
{
    ++m_generation;
    m_halted = false;
    m_sse.reset();
}

// Handles the payloads in order; false when a handler of a signal ended or
// restarted the stream (nothing more may be read then).
bool StreamDecoder::handleAll(const QList<QByteArray> &payloads)
{
    const quint64 current = m_generation;
    for (const QByteArray &p : payloads) {
        handleEvent(p);
        if (current != m_generation)
            return false;
    }
    return true;
}

void StreamDecoder::feed(QByteArrayView bytes)
{
    if (m_halted)
        return;
    if (!handleAll(m_sse.feed(bytes)))
        return;
    if (m_sse.overflowed()) {
        halt();
        emit failed(m_overflowText, 0);
    }
}

void StreamDecoder::finish()
{
    if (m_halted)
        return;
    if (!handleAll(m_sse.finish()))
        return;
    halt();
    finishStream();
}

} // namespace llm
