#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class AgentLoop;
class OrderStore;

// What one tool call receives.
struct ToolContext
{
    // The chat that makes the call; a sub-agent's calls carry the id of the
    // chat that started it. Document locks are held under this id.
    QString chatId;
    // The chat's order; empty when the chat is not bound to one.
    QString orderId;
    OrderStore *store = nullptr; // not owned
    // Author label passed to OrderStore::write for every version written.
    QString by;
    // The scope of a sub-agent's task; empty in a user's chat and in jobs.
    QJsonObject scope;
};

// What one tool call returns to the agent loop.
struct ToolResult
{
    QString text;               // what the model reads
    QList<QByteArray> images;   // PNG files sent with the text
    bool isError = false;       // the call failed
    QString detail;             // one line under the step card's title
    QStringList lines;          // lines of the opened step card
    bool asksUser = false;      // the call is a question to the user
    // Data for the chat view: "card", "actions", "steps", "question",
    // "options", "fields".
    QVariantMap ui;
    // Not empty: the call continues as a background job described here.
    QJsonObject job;

    // A failure: text and detail both set to the message.
    static ToolResult error(const QString &message);
};

// Where the executor runs a tool's calls (see ToolTable for the rule).
enum class ToolThread {
    Gui,    // run() on the GUI thread, inside the agent loop's step
    Worker, // run() on the executor's worker thread; the loop waits without blocking
};

// An agent tool. One object per tool, owned by the tool registry and shared
// by every chat. Every operation is called on the GUI thread, except run()
// of a tool registered with ToolThread::Worker, which runs on the executor's
// worker thread (one call at a time, never beside another tool's run()).
class Tool
{
public:
    virtual ~Tool();

    // Wire name in snake_case, unique in the registry.
    virtual QString name() const = 0;
    // Codes of the skill sections the tool serves, joined by "|"; empty for
    // a general tool offered in every chat. By default the tool's row in the
    // table of tool sections (agent/tools/toolsections.h).
    virtual QString sections() const;
    // Bulgarian text telling the model what the tool does.
    virtual QString description() const = 0;
    // JSON Schema of the input object, sent to the model and checked before
    // every call.
    virtual QJsonObject schema() const = 0;
    // Key of the order document the call will write ("order/docId"); empty
    // when the call writes none. The executor locks it before run.
    virtual QString writesDocument(const QJsonObject &input, const ToolContext &context) const;
    // Icon-font glyph of the call's step card.
    virtual QString icon() const = 0;
    // Title of the call's step card.
    virtual QString title(const QJsonObject &input) const = 0;
    // Does the work synchronously.
    virtual ToolResult run(const QJsonObject &input, const ToolContext &context) = 0;
    // Runs the call's background job itself; false leaves it to the chat
    // engine.
    virtual bool runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                        const ToolContext &context);
    // After the user answered the call's question: a text added for the
    // model, empty when there is nothing to add.
    virtual QString onAnswer(const QJsonObject &input, const QString &answer,
                             const ToolContext &context);
};
