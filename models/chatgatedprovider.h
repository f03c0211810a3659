#pragma once
#include "llm/llmprovider.h"

#include <functional>

// A chat's provider that sends each turn only once the chat's file holds
// what the turn sends: start() waits until the writes of the chat file asked
// for so far are done (the gate), then hands the turn to the provider it
// wraps. Everything else goes straight through. While a turn waits the
// provider is busy, and abort() or a newer start() drops it.
class GatedProvider : public LlmProvider
{
    Q_OBJECT
public:
    // Calls `open` once the chat's file is written; `open` is dropped when
    // context goes first.
    using Gate = std::function<void(QObject *context, std::function<void()> open)>;

    // Takes ownership of inner.
    GatedProvider(LlmProvider *inner, Gate gate, QObject *parent = nullptr);

    QString id() const override { return m_inner->id(); }
    QString name() const override { return m_inner->name(); }
    QString defaultModel() const override { return m_inner->defaultModel(); }
    QString defaultEffort() const override { return m_inner->defaultEffort(); }
    int defaultMaxTokens() const override { return m_inner->defaultMaxTokens(); }
    QList<llm::ModelInfo> fallbackModels() const override { return m_inner->fallbackModels(); }
    QString canonicalModelId(const QString &modelId) const override { return m_inner->canonicalModelId(modelId); }
    QList<llm::ModelInfo> shownModels(const QList<llm::ModelInfo> &models) const override
    {
        return m_inner->shownModels(models);
    }
    void listModels(const QString &apiKey) override { m_inner->listModels(apiKey); }
    void start(const QString &apiKey, const llm::Request &request) override;
    void abort() override;
    bool isBusy() const override { return m_waiting || m_inner->isBusy(); }

private:
    LlmProvider *m_inner;
    Gate m_gate;
    bool m_waiting = false;
    // Tells a gate that opens for a turn since dropped from the current one.
    quint64 m_turn = 0;
};
