#pragma once
// Reads the server-sent event stream of one Anthropic turn: takes the raw
// bytes in chunks of any size, reports the deltas as they come and, at the
// end, the finished turn or the failure of the stream.
#include "llm/records.h"
#include "llm/sseparser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

class AnthropicStreamDecoder : public QObject
{
    Q_OBJECT
public:
    // One content block while it streams.
    struct BlockState
    {
        QJsonObject start;   // content_block of "content_block_start" as received
        QString type;
        QString text;
        QString thinking;
        QString signature;
        QString inputText;   // raw JSON text of a tool call's input
        QJsonArray citations;
    };

    explicit AnthropicStreamDecoder(QObject *parent = nullptr);

    // Starts a new stream for a turn that asked for requestedModel.
    void reset(const QString &requestedModel);
    // Received bytes; emits the deltas of the events they complete. An event
    // past the size caps fails the stream at once.
    void feed(QByteArrayView bytes);
    // The end of the body: emits finished with the turn, or failed.
    void finish();
    // Nothing more is emitted for the current stream (until reset).
    void halt() { ++m_generation; m_halted = true; }
    // A content block has begun (the answer is under way).
    bool answerBegun() const { return !m_open.isEmpty(); }
    // Caps of one line and one event (tests shorten them).
    void setLimits(qsizetype maxLine, qsizetype maxEvent) { m_sse.setLimits(maxLine, maxEvent); }

    // One Bulgarian sentence for a failed request (HTTP status, 0 when no
    // answer came; the body; the network layer's text).
    static QString describeError(int httpStatus, const QByteArray &body, const QString &networkError);

Q_SIGNALS:
    void textDelta(const QString &text);
    void thinkingDelta(const QString &text);
    void toolStarted(const QString &toolId, const QString &name);
    void toolInputDelta(const QString &toolId, const QString &partialJson);
    void finished(const llm::Turn &turn);
    void failed(const QString &message, int httpStatus);

private:
    bool handleAll(const QList<QByteArray> &payloads);
    void handleEvent(const QByteArray &payload);
    void onMessageStart(const QJsonObject &ev);
    void onBlockStart(const QJsonObject &ev, int index);
    void onBlockDelta(const QJsonObject &ev, int index);
    void onMessageDelta(const QJsonObject &ev);
    void onError(const QJsonObject &ev);
    QJsonObject finalizeBlock(int index) const;
    llm::Turn buildTurn() const;

    llm::SseParser m_sse;
    QMap<int, BlockState> m_open;
    QMap<int, QJsonObject> m_finished;
    QString m_requestedModel;
    QString m_reportedModel;
    QString m_stopReason;
    QString m_streamError;
    int m_streamErrorStatus = 0;
    llm::Usage m_usage; // the prompt total is derived when the turn is built
    bool m_messageStop = false;
    bool m_halted = false;
    quint64 m_generation = 0; // raised by reset and halt: a handler ended the stream
};
