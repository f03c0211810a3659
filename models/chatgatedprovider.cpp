/*
 * Passes the wrapped provider's signals on as its own and holds back each started turn until the
 * gate opens. A turn counter shared by start() and abort() decides whether a gate that opens late
 * may still send.
 */
#include "models/chatgatedprovider.h"

GatedProvider::GatedProvider(LlmProvider *inner, Gate gate, QObject *parent)
    : LlmProvider(parent)
    , m_inner(inner)
    , m_gate(std::move(gate))
{
    m_inner->setParent(this);
    connect(m_inner, &LlmProvider::modelsListed, this, &LlmProvider::modelsListed);
    connect(m_inner, &LlmProvider::modelsFailed, this, &LlmProvider::modelsFailed);
    connect(m_inner, &LlmProvider::textDelta, this, &LlmProvider::textDelta);
    connect(m_inner, &LlmProvider::thinkingDelta, this, &LlmProvider::thinkingDelta);
    connect(m_inner, &LlmProvider::toolStarted, this, &LlmProvider::toolStarted);
    connect(m_inner, &LlmProvider::toolInputDelta, this, &LlmProvider::toolInputDelta);
    connect(m_inner, &LlmProvider::finished, this, &LlmProvider::finished);
    connect(m_inner, &LlmProvider::failed, this, &LlmProvider::failed);
}

void GatedProvider::start(const QString &apiKey, const llm::Request &request)
{
    // A new turn replaces the running one silently, as start() promises.
    if (m_inner->isBusy())
        m_inner->abort();
    // The closure holds its own copies of the key and the request. With turns 1 and 2 both
    // waiting, the gate of turn 1 finds m_turn at 2 and sends nothing.
    const quint64 turn = ++m_turn;
    m_waiting = true;
    m_gate(this, [this, turn, apiKey, request] {
        if (turn != m_turn || !m_waiting)
            return;
        m_waiting = false;
        m_inner->start(apiKey, request);
    });
}

void GatedProvider::abort()
{
    ++m_turn;
    m_waiting = false;
    m_inner->abort();
}
