#pragma once
// The one interface through which the program talks to a language-model
// service. Every operation returns at once; answers come back as signals on
// the thread that owns the provider.
#include "llm/httptransport.h"
#include "llm/records.h"

#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

class LlmProvider : public QObject
{
    Q_OBJECT
public:
    explicit LlmProvider(QObject *parent = nullptr);
    ~LlmProvider() override;

    // "anthropic" or "deepseek" (exact, case-sensitive) gives a new provider
    // owned by parent; any other id gives nullptr.
    static LlmProvider *create(const QString &id, QObject *parent);
    // What builds providers for those who need them (an agent loop): create()
    // in the program, a scripted provider in tests.
    using Factory = std::function<LlmProvider *(const QString &id, QObject *parent)>;

    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual QString defaultModel() const = 0;
    virtual QString defaultEffort() const = 0;
    virtual int defaultMaxTokens() const = 0;
    virtual QList<llm::ModelInfo> fallbackModels() const = 0;
    virtual QString canonicalModelId(const QString &modelId) const;
    virtual QList<llm::ModelInfo> shownModels(const QList<llm::ModelInfo> &models) const;
    // Answered once by modelsListed or modelsFailed.
    virtual void listModels(const QString &apiKey) = 0;
    // Starts one streamed turn (aborting a running one silently); answered by
    // the stream signals and then exactly one of finished or failed.
    virtual void start(const QString &apiKey, const llm::Request &request) = 0;
    // Ends the running turn at once; no signal follows for it.
    virtual void abort() = 0;
    virtual bool isBusy() const = 0;

    // The body of the turn request most recently started.
    QJsonObject currentBody() const { return m_body; }

    // Transfer time-outs: a request is given up when no data moves for this
    // long (turn requests 300 s, model listing 20 s); a streamed turn counts
    // only events of the answer as movement, never keep-alive pings. Tests
    // shorten them.
    void setTimeouts(int turnMs, int listMs);
    int turnTimeoutMs() const { return m_turnTimeoutMs; }
    int listTimeoutMs() const { return m_listTimeoutMs; }

Q_SIGNALS:
    void modelsListed(const QList<llm::ModelInfo> &models);
    void modelsFailed(const QString &message, int httpStatus);
    void textDelta(const QString &text);
    void thinkingDelta(const QString &text);
    void toolStarted(const QString &toolId, const QString &name);
    void toolInputDelta(const QString &toolId, const QString &partialJson);
    void finished(const llm::Turn &turn);
    void failed(const QString &message, int httpStatus);

protected:
    // The endpoint base from the environment variable envName when it is set,
    // not empty and safe (https://, or http:// on a loopback host), otherwise
    // defaultBase. The text is used as it is: callers append the path.
    static QString endpointBase(const char *envName, const QString &defaultBase);
    // Disconnects every reply of the network manager from this object, so
    // that nothing reaches a provider that is being destroyed.
    void detachReplies();

    // A turn request ready to go: the call and the JSON body it carries.
    struct BuiltTurn
    {
        llm::HttpCall call;
        QJsonObject body;
    };
    // Builds a turn request on a worker thread (a long conversation makes a
    // body of megabytes whose conversion would hold the window up) and hands
    // it to `send` on this object's thread, unless another build or
    // dropBuild() came first. The body becomes currentBody().
    void buildThenSend(std::function<BuiltTurn()> build, std::function<void(const llm::HttpCall &)> send);
    // buildThenSend for a turn made by Builder's body() and turnCall(),
    // sent through transport with the turn time-out.
    template<typename Builder>
    void startTurn(llm::HttpTransport &transport, const QString &base, const QString &apiKey,
                   const llm::Request &request)
    {
        const int timeout = turnTimeoutMs();
        buildThenSend(
            [request, base, apiKey, timeout] {
                BuiltTurn built;
                built.body = Builder::body(request);
                built.call = Builder::turnCall(base, apiKey, built.body);
                built.call.inactivityMs = timeout;
                built.call.progressByCaller = true;
                return built;
            },
            [&transport, apiKey](const llm::HttpCall &call) { transport.send(call, apiKey); });
    }
    // Forgets a build still running: its request is never sent.
    void dropBuild();
    bool building() const { return m_building; }

    QNetworkAccessManager m_nam;
    QJsonObject m_body;

private:
    quint64 m_buildGeneration = 0;
    bool m_building = false;
    int m_turnTimeoutMs = 300000;
    int m_listTimeoutMs = 20000;
};
