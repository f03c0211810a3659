#pragma once
// Reads the server-sent event stream of one DeepSeek chat-completions turn:
// takes the raw bytes in chunks of any size, reports the deltas as they come
// and, at the end, the finished turn or the failure of the stream.
#include "llm/records.h"
#include "llm/streamdecoder.h"

#include <QList>
#include <QObject>
#include <QString>

class DeepSeekStreamDecoder : public llm::StreamDecoder
{
    Q_OBJECT
public:
    // A tool call while its fragments arrive.
    struct PendingToolCall
    {
        QString id;
        QString name;
        QString arguments; // the argument JSON text joined from the fragments
    };

    // Tool-call indexes at or past this are ignored: a stream cannot make
    // the list grow without bound.
    static constexpr int kMaxToolCalls = 256;

    explicit DeepSeekStreamDecoder(QObject *parent = nullptr);

    // Starts a new stream for a turn that asked for model (canonical id),
    // with reasoning on or off.
    void reset(const QString &model, bool thinking);
    // Something of the answer has arrived (reasoning, text or a tool call).
    bool answerBegun() const
    {
        return !m_text.isEmpty() || !m_reasoning.isEmpty() || !m_toolCalls.isEmpty();
    }

    // One Bulgarian sentence for a failed request (HTTP status, 0 when no
    // answer came; the body; the network layer's text).
    static QString describeError(int httpStatus, const QByteArray &body, const QString &networkError);

private:
    bool handleEvent(const QByteArray &payload) override;
    void finishStream() override;
    void readUsage(const QJsonObject &usage);
    bool readDelta(const QJsonObject &delta);
    bool readToolCall(const QJsonObject &fragment);
    llm::Turn buildTurn() const;

    QString m_model;
    QString m_responseModel;
    QString m_text;
    QString m_reasoning;
    bool m_thinking = false;
    QString m_finishReason;
    QList<PendingToolCall> m_toolCalls;
    llm::Usage m_usage;
    bool m_sawDone = false;
};
