#pragma once
// A provider whose model listings the test answers by hand: each
// listModels call is recorded with its key; the test then emits
// modelsListed or modelsFailed on the provider it chooses.
#include "llm/llmprovider.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class ScriptedProvider : public LlmProvider
{
    Q_OBJECT
public:
    using LlmProvider::LlmProvider;

    QString id() const override { return QStringLiteral("anthropic"); }
    QString name() const override { return QStringLiteral("Claude"); }
    QString defaultModel() const override { return QStringLiteral("model-a"); }
    QString defaultEffort() const override { return QStringLiteral("high"); }
    int defaultMaxTokens() const override { return 1000; }
    QList<llm::ModelInfo> fallbackModels() const override
    {
        llm::ModelInfo m;
        m.id = QStringLiteral("model-a");
        m.name = QStringLiteral("Model A");
        m.adaptiveThinking = true;
        return {m};
    }
    // "old-*" ids have the current form "model-*".
    QString canonicalModelId(const QString &id) const override
    {
        QString c = id;
        if (c.startsWith(QStringLiteral("old-")))
            c.replace(0, 4, QStringLiteral("model-"));
        return c;
    }
    void listModels(const QString &apiKey) override { keys << apiKey; }
    void start(const QString &, const llm::Request &) override {}
    void abort() override {}
    bool isBusy() const override { return false; }

    QStringList keys;
};

// Builds scripted providers and keeps every one it built, in order.
struct ScriptedFactory
{
    QList<QPointer<ScriptedProvider>> built;

    LlmProvider::Factory factory()
    {
        return [this](const QString &, QObject *parent) {
            auto *p = new ScriptedProvider(parent);
            built << p;
            return p;
        };
    }
    int listings() const
    {
        int n = 0;
        for (const auto &p : built)
            n += p ? int(p->keys.size()) : 0;
        return n;
    }
};
