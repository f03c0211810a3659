// The chat engine's half of a request: a task typed in a chat binds the chat
// on its first task, titles it, reaches the chat's agent loop, and the loop's
// live state is read back for the chat on screen.
#include "models/chatengine.h"

#include "core/clock.h"
#include "models/appsettings.h"

namespace {

// send() takes a loop result that contains this word for a missing key, so the wording of the
// loop's messages matters here.
const QString KeyWord = QStringLiteral("ключ");
const QString AddKeyHint = QStringLiteral(" Добавете го в Настройки → Доставчици.");
const QString StillAnswering = QStringLiteral("Моделът още отговаря.");
const QString FixAllTask = QStringLiteral(
    "Поправи всички находки от проверката на техническото предложение — грешките и всяко "
    "ВНИМАНИЕ (пълният списък — документи/тп/otchet-proverka.md). Работи, докато проверката "
    "не стане чиста.");

QVariantMap userItem(const QString &text)
{
    return {{QStringLiteral("k"), QStringLiteral("user")},
            {QStringLiteral("text"), text},
            {QStringLiteral("time"), zclock::now().toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("files"), QVariantList()}};
}

QVariantMap errorItem(const QString &text)
{
    return {{QStringLiteral("k"), QStringLiteral("error")}, {QStringLiteral("text"), text}};
}

} // namespace

// Uses the first line of the trimmed task; without a line break indexOf() gives -1 and left(-1)
// returns the whole text. A title of 60 characters stays whole, while one of 61 is cut to 58 plus
// an ellipsis, 59 at most.
QString ChatEngine::titleFromTask(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString title = trimmed.left(trimmed.indexOf(QLatin1Char('\n'))).simplified();
    if (title.size() > 60)
        title = title.left(58).trimmed() + QChar(0x2026);
    return title;
}

// Returns an empty string for an unknown chat or blank text, a refusal to show, "no-key", or
// whatever the loop answered.
QString ChatEngine::send(const QString &chatId, const QString &text, bool autonomous)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end() || text.trimmed().isEmpty())
        return {};
    if (!it->unloadable.isEmpty())
        return it->unloadable;
    // A paused chat whose background job still runs takes no new task: the
    // loop would start a turn beside the job.
    if (it->agent && it->agent->status() == AgentLoop::Paused && it->agent->hasJob())
        return StillAnswering;
    // Binding comes before the title and the loop, so a first task refused for want of a key
    // leaves the chat unbound and untitled, and the next task tries again.
    if (it->binding.isEmpty()) {
        const QString refusal = bindFirstTask(*it, text);
        if (!refusal.isEmpty())
            return refusal;
    }
    // Only the first accepted task names the chat; the flag is removed here, and renameSession()
    // removes it as well.
    if (it->meta.value(QStringLiteral("untitled")).toBool()) {
        it->meta.insert(QStringLiteral("title"), titleFromTask(text));
        it->meta.remove(QStringLiteral("untitled"));
        markDirty(chatId);
        publishRaised();
    }
    AgentLoop *loop = ensureAgent(chatId);
    if (!loop)
        return {};
    const QString result = loop->send(text, autonomous);
    if (result.contains(KeyWord)) {
        // Looked up again rather than read through the iterator, since handlers run by the loop's
        // signals could have changed the session table.
        const QString provider = m_sessions.value(chatId).binding.value(QStringLiteral("provider")).toString();
        Q_EMIT needsKey(provider);
        // The task is put in the transcript together with the error, as bindFirstTask() does, so
        // both ways to "no-key" look the same to the user.
        appendKeyError(chatId, text, result + AddKeyHint);
        return QStringLiteral("no-key");
    }
    markDirty(chatId);
    return result;
}

// Copies the default provider's model, its description and the effort into the chat, so later
// changes of the settings leave this chat alone. An empty result means it is bound.
QString ChatEngine::bindFirstTask(Session &s, const QString &text)
{
    AppSettings *settings = m_deps.settings;
    ProviderSettings *p = settings ? settings->provider(settings->defaultProvider()) : nullptr;
    if (!p || p->apiKey().isEmpty()) {
        const QString name = p ? p->name() : QStringLiteral("модела");
        // Without a provider there is no id to ask a key for, so only the transcript tells of the
        // error.
        if (p)
            Q_EMIT needsKey(p->providerId());
        appendKeyError(s.id, text,
                       QStringLiteral("Няма въведен API ключ за %1. Добавете го в Настройки → Доставчици.")
                           .arg(name));
        return QStringLiteral("no-key");
    }
    const QString model = p->model();
    s.binding = QJsonObject{{QStringLiteral("provider"), p->providerId()},
                            {QStringLiteral("model"), model},
                            {QStringLiteral("info"), p->findModel(model).toJson()},
                            {QStringLiteral("effort"), p->effectiveEffort()}};
    raiseRevision();
    return {};
}

void ChatEngine::appendKeyError(const QString &chatId, const QString &text, const QString &error)
{
    appendUi(chatId, {userItem(text.trimmed()), errorItem(error)});
}

void ChatEngine::stop(const QString &chatId)
{
    if (AgentLoop *loop = m_sessions.value(chatId).agent)
        loop->stop();
}

void ChatEngine::pause(const QString &chatId)
{
    if (AgentLoop *loop = m_sessions.value(chatId).agent)
        loop->pause();
}

// Unlike stop() and pause(), which act only on a loop that exists, this asks ensureAgent() for
// one, so a chat without a live loop can go on too.
void ChatEngine::resume(const QString &chatId)
{
    if (AgentLoop *loop = ensureAgent(chatId))
        loop->resume();
}

bool ChatEngine::isBusy(const QString &chatId) const
{
    return status(chatId) == QLatin1String("running");
}

// Starts a fixed task with the tp goal in its fix-all mode. An unknown chat is answered with
// "busy", like a running one.
QString ChatEngine::fixAll(const QString &chatId)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end() || isBusy(chatId))
        return QStringLiteral("busy");
    // Reset and flagged before send(), because continuationFor() hands this state to the goal
    // check once the loop runs.
    it->tpGoal = tp::GoalState();
    it->tpGoal.fixAll = true;
    const QString result = send(chatId, FixAllTask, false);
    // Without a key no turn began, so the goal is cleared again; otherwise the user's next
    // ordinary task would inherit the fix-all mode.
    if (result == QLatin1String("no-key")) {
        const auto again = m_sessions.find(chatId);
        if (again != m_sessions.end())
            again->tpGoal = tp::GoalState();
    }
    return result;
}

// Null when no chat is open or the chat has no loop. The readers below turn that into false or an
// empty string.
const AgentLoop *ChatEngine::currentLoop() const
{
    const auto it = m_sessions.constFind(m_currentChat);
    return it == m_sessions.cend() ? nullptr : it->agent.data();
}

bool ChatEngine::pauseRequested() const
{
    const AgentLoop *loop = currentLoop();
    return loop && loop->pauseRequested();
}

QString ChatEngine::phase() const
{
    const AgentLoop *loop = currentLoop();
    return loop ? loop->phase() : QString();
}

QString ChatEngine::streamText() const
{
    const AgentLoop *loop = currentLoop();
    return loop ? loop->liveText() : QString();
}

QString ChatEngine::streamThinking() const
{
    const AgentLoop *loop = currentLoop();
    return loop ? loop->liveThinking() : QString();
}

QString ChatEngine::liveTool() const
{
    const AgentLoop *loop = currentLoop();
    return loop ? loop->liveTool() : QString();
}

bool ChatEngine::autonomous() const
{
    const AgentLoop *loop = currentLoop();
    // The idle check makes this false once the loop has come to rest, even if its autonomous flag
    // is still set.
    return loop && loop->autonomous() && loop->status() != AgentLoop::Idle;
}

bool ChatEngine::retrying() const
{
    const AgentLoop *loop = currentLoop();
    return loop && loop->retryWaiting();
}
