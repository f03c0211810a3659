#pragma once
// Provider-neutral records of a conversation with a language model. Plain
// value types; each provider converts them to and from its own wire format.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace llm {

// One typed block of a message.
struct ContentBlock
{
    // Stored as a signed 32-bit integer; values outside the list may be read
    // back from a file and are kept unchanged (providers ignore them).
    enum Kind : qint32 { Text = 0, Thinking = 1, ToolUse = 2, ToolReply = 3 };

    Kind kind = Text;
    QString text;        // Text: the text; Thinking: reasoning; ToolReply: the answer
    QString toolId;      // ToolUse: the call id; ToolReply: the id of the call answered
    QString toolName;    // ToolUse: wire name of the tool
    QJsonObject input;   // ToolUse: the call's arguments
    bool isError = false;     // ToolReply: the tool run failed
    bool inputValid = true;   // ToolUse: false when the streamed arguments were no JSON object
    QList<QByteArray> images; // Text of a user message and ToolReply: PNG files
    qint32 imageCount = 0;    // pictures the block had when it was made; survives saving

    static ContentBlock makeText(const QString &text);
};

// One message of the conversation.
struct Message
{
    enum Role : qint32 { User = 0, Assistant = 1, System = 2 };

    Role role = User;
    QList<ContentBlock> blocks;
    QString provider;  // on a model's reply: the provider id
    QString model;     // on a model's reply: the requested model (canonical form)
    QJsonValue raw;    // on a model's reply: the provider's own form of it; Null when absent

    // The text of every Text block in order, joined with nothing between.
    QString text() const;

    QJsonObject toJson() const;
    static Message fromJson(const QJsonObject &o);
};

// One tool offered to the model.
struct ToolSpec
{
    QString name;
    QString description;
    QJsonObject inputSchema;
};

// The description of one model of a provider.
struct ModelInfo
{
    QString id;             // empty: no description known
    QString name;
    qint64 contextWindow = 0;
    qint64 maxOutput = 0;
    bool vision = false;
    bool tools = true;
    bool adaptiveThinking = false;
    bool thinkingToggle = false;
    QStringList efforts;
    QString defaultEffort;
    QString created;

    QJsonObject toJson() const;
    static ModelInfo fromJson(const QJsonObject &o);
    // The map QML reads ("name" falls back to the id; no "created").
    QVariantMap toVariant() const;
};

// Everything one model call needs.
struct Request
{
    QString model;
    ModelInfo info;
    QString system;
    QList<Message> messages;
    QList<ToolSpec> tools;
    QString effort;     // "off", "low", "medium", "high", "xhigh", "max" or empty
    qint32 maxTokens = 0; // 0 or less: the provider's default
};

// Token counts of one turn; 0 when the service did not report a count.
struct Usage
{
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheRead = 0;
    qint64 cacheWrite = 0;
    qint64 promptTotal = 0;
};

// A token count as the service sent it: a JSON number cut to a 64-bit
// integer, and never below 0 (absent, negative or not a number gives 0).
qint64 tokenCount(const QJsonValue &v);
// a + b held at the 64-bit limits instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b);

// One finished answer of the model.
struct Turn
{
    Message message;
    QString stopReason;
    QString model;   // the model that actually answered
    Usage usage;
};

} // namespace llm

Q_DECLARE_METATYPE(llm::ContentBlock)
Q_DECLARE_METATYPE(llm::Message)
Q_DECLARE_METATYPE(llm::ModelInfo)
Q_DECLARE_METATYPE(llm::Request)
Q_DECLARE_METATYPE(llm::Usage)
Q_DECLARE_METATYPE(llm::Turn)
