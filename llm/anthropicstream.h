#pragma once
// Reads the server-sent event stream of one Anthropic turn: takes the raw
// bytes in chunks of any size, reports the deltas as they come and, at the
// end, the finished turn or the failure of the stream.
#include "llm/records.h"
#include "llm/streamdecoder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

class AnthropicStreamDecoder : public llm::StreamDecoder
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
    // A content block has begun (the answer is under way).
    bool answerBegun() const { return !m_open.isEmpty(); }

    // One Bulgarian sentence for a failed request (HTTP status, 0 when no
    // answer came; the body; the network layer's text).
    static QString describeError(int httpStatus, const QByteArray &body, const QString &networkError);

private:
    bool handleEvent(const QByteArray &payload) override;
    void finishStream() override;
    void onMessageStart(const QJsonObject &ev);
    void onBlockStart(const QJsonObject &ev, int index);
    void onBlockDelta(const QJsonObject &ev, int index);
    void onMessageDelta(const QJsonObject &ev);
    void onError(const QJsonObject &ev);
    QJsonObject finalizeBlock(int index) const;
    llm::Turn buildTurn() const;

    QMap<int, BlockState> m_open;
    QMap<int, QJsonObject> m_finished;
    QString m_requestedModel;
    QString m_reportedModel;
    QString m_stopReason;
    QString m_streamError;
    int m_streamErrorStatus = 0;
    llm::Usage m_usage; // the prompt total is derived when the turn is built
    bool m_messageStop = false;
};
