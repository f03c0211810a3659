#pragma once
#include "llm/llmprovider.h"

// A stand-in model that asks for one tool call and, once the result is in,
// ends its turn with "Готово.": how the developer command and the benchmarks
// run a single tool through the real agent loop. Each turn is answered on
// the next round of the event loop, as a real provider would.
class OneCallProvider : public LlmProvider
{
public:
    OneCallProvider(llm::ContentBlock call, QObject *parent);
    QString id() const override { return QStringLiteral("zmo-dev"); }
    QString name() const override { return QStringLiteral("zmo-dev"); }
    QString defaultModel() const override { return QStringLiteral("zmo-dev"); }
    QString defaultEffort() const override { return QStringLiteral("high"); }
    int defaultMaxTokens() const override { return 64000; }
    QList<llm::ModelInfo> fallbackModels() const override { return {}; }
    void listModels(const QString &) override {}
    bool isBusy() const override { return m_busy; }
    void abort() override { m_busy = false; }
    void start(const QString &key, const llm::Request &request) override;

private:
    llm::ContentBlock m_call;
    int m_turns = 0;
    bool m_busy = false;
};
