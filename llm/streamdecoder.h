#pragma once
// What the stream readers of both services share: the server-sent event
// parser with its size caps, bytes fed in chunks of any size, and the rule
// that a receiver of a signal may end or restart the stream at any point.
#include "llm/records.h"
#include "llm/sseparser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

namespace llm {

class StreamDecoder : public QObject
{
    Q_OBJECT
public:
    // The most one turn may stream of text, thinking and tool input together,
    // counted as they take memory (UTF-16, 2 bytes a unit): 8 MiB. Past it the
    // turn fails with kContentStatus, which is not retried: the same request
    // would stream as much again.
    static constexpr qsizetype kMaxTurnContent = 8 * 1024 * 1024;
    // The status of that failure: the service did answer (200), the program
    // cut the answer.
    static constexpr int kContentStatus = 200;

    // Received bytes; emits the deltas of the events they complete. An event
    // past the size caps fails the stream at once.
    void feed(QByteArrayView bytes);
    // The end of the body: emits finished with the turn, or failed.
    void finish();
    // Nothing more is emitted for the current stream (until it restarts).
    void halt()
    {
        ++m_generation;
        m_halted = true;
    }
    // Caps of one line and one event (tests shorten them).
    void setLimits(qsizetype maxLine, qsizetype maxEvent) { m_sse.setLimits(maxLine, maxEvent); }
    // The cap of one turn's content in bytes (tests shorten it).
    void setContentLimit(qsizetype bytes) { m_maxContent = qMax<qsizetype>(1, bytes); }
    static QString contentOverflowText();

Q_SIGNALS:
    void textDelta(const QString &text);
    void thinkingDelta(const QString &text);
    void toolStarted(const QString &toolId, const QString &name);
    void toolInputDelta(const QString &toolId, const QString &partialJson);
    void finished(const llm::Turn &turn);
    void failed(const QString &message, int httpStatus);
    // An event that carries part of the answer arrived (keep-alive pings do
    // not count): the stream is alive.
    void progressed();

protected:
    // overflowText: the failure of an event past the caps.
    StreamDecoder(QString overflowText, QObject *parent);

    // Begins a new stream: the parser is emptied and signals flow again.
    void restart();
    // Raised by every restart and halt: a handler that sees it change after
    // an emit knows that the stream it was reading has ended.
    quint64 generation() const { return m_generation; }
    bool overflowed() const { return m_sse.overflowed(); }
    const QString &overflowText() const { return m_overflowText; }

    // Counts streamed content against the cap; false once the turn passed it
    // (the stream has then failed and ended: stop reading).
    bool admitContent(const QString &added);

    // One event's payload; false when it was only a keep-alive.
    virtual bool handleEvent(const QByteArray &payload) = 0;
    // The body has ended and every event is handled (the stream is already
    // halted): emit finished or failed.
    virtual void finishStream() = 0;

private:
    bool handleAll(const QList<QByteArray> &payloads);

    SseParser m_sse;
    QString m_overflowText;
    bool m_halted = false;
    quint64 m_generation = 0;
    qsizetype m_content = 0; // bytes of content of the current turn
    qsizetype m_maxContent = kMaxTurnContent;
};

} // namespace llm
