/*
 * Turns the bytes of one stream at a time into signals: the parser yields payloads, and the
 * subclass reads each in handleEvent(). Since a receiver may halt or restart the stream from
 * inside a signal, the generation number is compared after every step that can emit.
 */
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
    m_content = 0;
    m_sse.reset();
}

QString StreamDecoder::contentOverflowText()
{
    return QStringLiteral("Отговорът на модела е твърде дълъг (над %1 MiB в един ход) и е спрян. "
                          "Разговорът дотук е запазен.")
        .arg(kMaxTurnContent / (1024 * 1024));
}

bool StreamDecoder::admitContent(const QString &added)
{
    m_content += added.size() * qsizetype(sizeof(QChar));
    if (m_content <= m_maxContent)
        return true;
    // Halting comes before the signal; done afterwards, it would stop a stream that the receiver
    // had just restarted.
    halt();
    emit failed(contentOverflowText(), kContentStatus);
    return false;
}

// Handles the payloads in order; false when a handler of a signal ended or
// restarted the stream (nothing more may be read then).
bool StreamDecoder::handleAll(const QList<QByteArray> &payloads)
{
    const quint64 current = m_generation;
    bool progress = false;
    for (const QByteArray &p : payloads) {
        // handleEvent() must stand first: after the || it would be skipped once progress is true.
        progress = handleEvent(p) || progress;
        if (current != m_generation)
            return false;
    }
    if (progress) {
        emit progressed();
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
    // Payloads completed before the overflow have been delivered by now.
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
