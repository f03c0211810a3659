/*
 * Plays scripted model answers through the signals of LlmProvider, with no network. The builder
 * calls append steps to a FakeScript; start() records the request and key, takes the first step
 * off the list and queues play(), which sends one delta per pass of the event loop and ends with
 * finished or failed. Providers made by one factory share the script, so the steps run in order
 * across all of them.
 */
#include "support/fakeprovider.h"

#include <QTimer>

FakeScript &FakeScript::reply(const QString &text, const QString &stopReason)
{
    FakeStep s;
    s.textDeltas = QStringList{text};
    s.turn.message.role = llm::Message::Assistant;
    s.turn.message.blocks.append(llm::ContentBlock::makeText(text));
    s.turn.stopReason = stopReason;
    s.turn.usage.promptTotal = 1000;
    s.turn.usage.output = 10;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::thinkAndReply(const QString &thinking, const QString &text)
{
    FakeStep s;
    s.thinkingDeltas = QStringList{thinking};
    s.textDeltas = QStringList{text};
    s.turn.message.role = llm::Message::Assistant;
    llm::ContentBlock t;
    t.kind = llm::ContentBlock::Thinking;
    t.text = thinking;
    s.turn.message.blocks.append(t);
    if (!text.isEmpty())
        s.turn.message.blocks.append(llm::ContentBlock::makeText(text));
    s.turn.stopReason = QStringLiteral("end_turn");
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::calls(const QList<std::pair<QString, QJsonObject>> &nameAndInput, const QString &text)
{
    FakeStep s;
    s.turn.message.role = llm::Message::Assistant;
    if (!text.isEmpty()) {
        s.textDeltas = QStringList{text};
        s.turn.message.blocks.append(llm::ContentBlock::makeText(text));
    }
    for (const auto &[name, input] : nameAndInput) {
        llm::ContentBlock c;
        c.kind = llm::ContentBlock::ToolUse;
        // The counter belongs to the script, not the step: two calls in one step get toolu_1 and
        // toolu_2, and the next step goes on with toolu_3, so ids stay unique through a
        // conversation.
        c.toolId = QStringLiteral("toolu_%1").arg(m_nextId++);
        c.toolName = name;
        c.input = input;
        s.turn.message.blocks.append(c);
    }
    s.turn.stopReason = QStringLiteral("tool_use");
    s.turn.usage.promptTotal = 1000;
    s.turn.usage.output = 10;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::streamed(const QStringList &deltas)
{
    FakeStep s;
    s.textDeltas = deltas;
    s.turn.message.role = llm::Message::Assistant;
    s.turn.message.blocks.append(llm::ContentBlock::makeText(deltas.join(QString())));
    s.turn.stopReason = QStringLiteral("end_turn");
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::turn(const llm::Turn &t)
{
    // No deltas are set, so the turn finishes on the first pass with nothing streamed. play()
    // still overwrites its role and provider.
    FakeStep s;
    s.turn = t;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::fail(const QString &message, int status)
{
    FakeStep s;
    s.kind = FakeStep::Fail;
    s.message = message;
    s.status = status;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::hang()
{
    FakeStep s;
    s.kind = FakeStep::Hang;
    steps.append(s);
    return *this;
}

LlmProvider::Factory FakeScript::factory(const QString &providerId)
{
    // The lambda holds a bare pointer to this script, which must outlive the factory and its
    // providers.
    return [this, providerId](const QString &id, QObject *parent) -> LlmProvider * {
        if (id != providerId)
            return nullptr;
        return new FakeProvider(this, id, parent);
    };
}

FakeProvider::FakeProvider(FakeScript *script, const QString &id, QObject *parent)
    : LlmProvider(parent)
    , m_script(script)
    , m_id(id)
{
}

void FakeProvider::start(const QString &apiKey, const llm::Request &request)
{
    // Recorded before the step is chosen, so requests that hang or find the script empty are
    // counted too.
    m_script->requests.append(request);
    m_script->keys.append(apiKey);
    m_busy = true;
    // A new number silences any play() still queued for an earlier request.
    const int gen = ++m_generation;
    FakeStep step;
    if (m_script->steps.isEmpty()) {
        step.kind = FakeStep::Fail;
        step.message = QStringLiteral("Скриптът на теста няма повече отговори.");
        step.status = 400;
    } else {
        step = m_script->steps.takeFirst();
    }
    // Nothing is queued and m_busy stays true, so the request remains open until abort() or
    // another start().
    if (step.kind == FakeStep::Hang)
        return;
    // Deferred so that no signal is emitted while the caller is still inside start(). With this as
    // context, the timer does nothing once the provider is gone.
    QTimer::singleShot(0, this, [this, gen, step] { play(gen, step, 0); });
}

// Plays one event per pass of the event loop, so that tests can watch the
// live state between deltas.
void FakeProvider::play(int generation, FakeStep step, int index)
{
    // m_busy alone isn't enough: after abort() and a new start() it is true again, and only the
    // generation tells the old timer from the new one.
    if (generation != m_generation || !m_busy)
        return;
    // The index runs through the thinking deltas, then the text. With one thinking and two text
    // deltas, 0 is thinking, 1 and 2 are text, and 3 finishes the turn.
    const int thinking = int(step.thinkingDeltas.size());
    const int text = int(step.textDeltas.size());
    if (step.kind == FakeStep::Reply) {
        if (index < thinking) {
            Q_EMIT thinkingDelta(step.thinkingDeltas.at(index));
        } else if (index < thinking + text) {
            Q_EMIT textDelta(step.textDeltas.at(index - thinking));
        } else {
            // Cleared before the signals, so a slot may call start() for the next turn straight
            // away.
            m_busy = false;
            for (const llm::ContentBlock &b : step.turn.message.blocks)
                if (b.kind == llm::ContentBlock::ToolUse)
                    Q_EMIT toolStarted(b.toolId, b.toolName);
            llm::Turn t = step.turn;
            t.message.role = llm::Message::Assistant;
            t.message.provider = m_id;
            Q_EMIT finished(t);
            return;
        }
        QTimer::singleShot(0, this, [this, generation, step, index] { play(generation, step, index + 1); });
        return;
    }
    m_busy = false;
    Q_EMIT failed(step.message, step.status);
}

void FakeProvider::abort()
{
    m_busy = false;
    ++m_generation;
}
