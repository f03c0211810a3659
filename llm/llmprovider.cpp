#include "llm/llmprovider.h"
#include "llm/log.h"

#include "llm/anthropicprovider.h"
#include "llm/deepseekprovider.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QNetworkReply>
#include <QUrl>

LlmProvider::LlmProvider(QObject *parent)
    : QObject(parent)
{
}

LlmProvider::~LlmProvider()
{
    // The network manager is destroyed after this body and aborts its replies;
    // their signals must not reach the half-destroyed provider.
    detachReplies();
}

namespace {

// Request bodies are built on a pool of their own, so that long background
// work on the global pool never holds a request back. At exit the pool
// waits for a build still running.
struct BuildPool : QThreadPool
{
    BuildPool() { setMaxThreadCount(2); }
};
Q_GLOBAL_STATIC(BuildPool, buildPool)

} // namespace

void LlmProvider::buildThenSend(std::function<BuiltTurn()> build,
                                std::function<void(const llm::HttpCall &)> send)
{
    const quint64 generation = ++m_buildGeneration;
    m_building = true;
    auto *watcher = new QFutureWatcher<BuiltTurn>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, send] {
        watcher->deleteLater();
        if (generation != m_buildGeneration)
            return;
        m_building = false;
        const BuiltTurn built = watcher->result();
        m_body = built.body;
        send(built.call);
    });
    watcher->setFuture(QtConcurrent::run(static_cast<QThreadPool *>(buildPool()), std::move(build)));
}

void LlmProvider::dropBuild()
{
    ++m_buildGeneration;
    m_building = false;
}

LlmProvider *LlmProvider::create(const QString &id, QObject *parent)
{
    if (id == QLatin1String("anthropic"))
        return new AnthropicProvider(parent);
    if (id == QLatin1String("deepseek"))
        return new DeepSeekProvider(parent);
    return nullptr;
}

QString LlmProvider::canonicalModelId(const QString &modelId) const
{
    return modelId;
}

QList<llm::ModelInfo> LlmProvider::shownModels(const QList<llm::ModelInfo> &models) const
{
    return models;
}

QString LlmProvider::endpointBase(const char *envName, const QString &defaultBase)
{
    const QString value = qEnvironmentVariable(envName);
    if (value.isEmpty())
        return defaultBase;
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    bool ok = false;
    if (url.isValid() && !host.isEmpty()) {
        if (scheme == QLatin1String("https"))
            ok = true;
        else if (scheme == QLatin1String("http"))
            ok = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                 || QHostAddress(host).isLoopback();
    }
    if (!ok) {
        // Keys must not travel in the clear to another machine.
        static bool warned = false;
        if (!warned) {
            warned = true;
            qCWarning(lcLlm, "%s is ignored: only https:// or http:// on a loopback host is allowed", envName);
        }
        return defaultBase;
    }
    return value;
}

void LlmProvider::setTimeouts(int turnMs, int listMs)
{
    m_turnTimeoutMs = qMax(1, turnMs);
    m_listTimeoutMs = qMax(1, listMs);
}

void LlmProvider::detachReplies()
{
    const auto replies = m_nam.findChildren<QNetworkReply *>();
    for (QNetworkReply *r : replies)
        r->disconnect(this);
}
