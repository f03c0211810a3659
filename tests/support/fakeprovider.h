#pragma once
// A scripted model provider for agent-loop tests: each start() plays the
// next step of a shared script (streamed deltas and a finished turn, a
// failure, or a request that never answers) on the event loop, and records
// every request it was given.
#include "llm/llmprovider.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

struct FakeStep
{
    enum Kind { Reply, Fail, Hang };
    Kind kind = Reply;
    QStringList thinkingDeltas;
    QStringList textDeltas;
    llm::Turn turn;
    QString message;
    int status = 0;
};

class FakeScript
{
public:
    QList<FakeStep> steps;
    QList<llm::Request> requests;
    QStringList keys;
    int defaultMaxTokens = 64000;

    // A reply with text (streamed as the given deltas when there are several).
    FakeScript &reply(const QString &text, const QString &stopReason = QStringLiteral("end_turn"));
    // A reply with thinking and text.
    FakeScript &thinkAndReply(const QString &thinking, const QString &text);
    // A reply that calls tools: (id, name, input) each, with optional text before.
    FakeScript &calls(const QList<std::pair<QString, QJsonObject>> &nameAndInput,
                      const QString &text = QString());
    FakeScript &streamed(const QStringList &deltas);
    FakeScript &turn(const llm::Turn &t);
    FakeScript &fail(const QString &message, int status);
    FakeScript &hang();

    // Builds providers playing this script for the id (nullptr for others),
    // to be given to an agent loop as its provider factory.
    LlmProvider::Factory factory(const QString &providerId = QStringLiteral("fake"));

private:
    int m_nextId = 1;
};

class FakeProvider : public LlmProvider
{
    Q_OBJECT
public:
    FakeProvider(FakeScript *script, const QString &id, QObject *parent);

    QString id() const override { return m_id; }
    QString name() const override { return QStringLiteral("Fake"); }
    QString defaultModel() const override { return QStringLiteral("fake-model"); }
    QString defaultEffort() const override { return QStringLiteral("high"); }
    int defaultMaxTokens() const override { return m_script->defaultMaxTokens; }
    QList<llm::ModelInfo> fallbackModels() const override { return {}; }
    void listModels(const QString &) override {}
    void start(const QString &apiKey, const llm::Request &request) override;
    void abort() override;
    bool isBusy() const override { return m_busy; }

private:
    void play(int generation, FakeStep step, int index);

    FakeScript *m_script;
    QString m_id;
    bool m_busy = false;
    int m_generation = 0;
};
