// The chat engine's prompts and the hooks it gives every chat's agent loop:
// the system prompt of the loaded sections, the skill codes, the API key,
// the goal continuation, the order's progress and the notes for the model.
#include "models/chatengine.h"

#include "agent/skills/systemprompt.h"
#include "agent/tools/tool.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "models/appsettings.h"
#include "models/ordersmodel.h"
#include "orders/orderstore.h"

#include <QJsonArray>

// The prompt for a chat's own loop: it ends with the text of the loaded skills, which
// subagentPrompt() leaves out.
QString ChatEngine::systemPrompt(const QStringList &skills)
{
    return harnessSystemPrompt(skills, true) + QStringLiteral("\n\n") + allowedSkillsPrompt()
           + QStringLiteral("\n") + loadedSkillsPrompt(skills);
}

// Gathers the section codes of the given tools, each once and in order of first appearance: tools
// with "a|b" and "b|c" give a, b, c. A name the registry does not know adds nothing.
QString ChatEngine::subagentPrompt(const QStringList &tools) const
{
    const ToolRegistry *registry = m_deps.executor ? m_deps.executor->registry() : nullptr;
    QStringList codes;
    for (const QString &name : tools) {
        const Tool *tool = registry ? registry->find(name) : nullptr;
        if (!tool)
            continue;
        for (const QString &code : tool->sections().split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (!codes.contains(code))
                codes.append(code);
    }
    // Only an empty tool list stands for all sections. A list of nothing but unknown names leaves
    // the codes empty.
    if (tools.isEmpty())
        codes = skills::sectionCodes();
    return harnessSystemPrompt(codes, false) + QStringLiteral("\n\n") + allowedSkillsPrompt();
}

// Takes the key from the settings if there are any, else from the hook in m_deps, else gives an
// empty key. The first closure holds the settings by pointer, so they must outlive the loops that
// use it.
AgentLoop::KeySource ChatEngine::keyHook(const QString &providerId) const
{
    if (AppSettings *settings = m_deps.settings) {
        // Read at every request, so a key saved or removed later counts at once.
        return [settings, providerId] {
            ProviderSettings *p = settings->provider(providerId);
            return p ? p->apiKey() : QString();
        };
    }
    if (m_deps.apiKey)
        return m_deps.apiKey;
    return [] { return QString(); };
}

// The hooks capture ids, not the session, so each call looks the chat up again and a deleted chat
// gives an empty answer. The order id for progress is fixed here, while the other two read the
// order from the chat's meta at each call.
void ChatEngine::installHooks(const QString &chatId, const QString &orderId, AgentLoop *loop)
{
    loop->continuation = [this, chatId](int n) { return continuationFor(chatId, n); };
    loop->progress = [this, orderId] { return progressOf(orderId); };
    loop->notesSource = [this, chatId] { return notesFor(chatId); };
}

QList<skills::Skill> ChatEngine::availableSkills() const
{
    const ToolRegistry *registry = m_deps.executor ? m_deps.executor->registry() : nullptr;
    // Without a registry the test answers false for every tool.
    return skills::available([registry](const QString &tool) {
        return registry && registry->find(tool) != nullptr;
    });
}

QString ChatEngine::skillCode(const QString &skill) const
{
    const QList<skills::Skill> list = availableSkills();
    // Points into the local list, so the section must be copied out before the list goes.
    const skills::Skill *found = skills::find(list, skill);
    return found ? found->section : QString();
}

// Sums the versions of the order's documents, so a rising version shows as progress: versions 3, 1
// and 2 give 6, and the first going to 4 gives 7. An order without documents gives 0, while -1
// means there is no order to measure.
long long ChatEngine::progressOf(const QString &orderId) const
{
    if (orderId.isEmpty() || !m_deps.store || !m_deps.store->hasOrder(orderId))
        return -1;
    long long sum = 0;
    for (const QString &doc : m_deps.store->documentIds(orderId))
        sum += m_deps.store->version(orderId, doc);
    return sum;
}

// Not a plain query: each new input document is reported once per chat, because its id is added to
// knownInputs as the note is made.
QStringList ChatEngine::notesFor(const QString &chatId)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end() || !m_deps.store)
        return {};
    const QString orderId = it->meta.value(QStringLiteral("orderId")).toString();
    if (orderId.isEmpty() || !m_deps.store->hasOrder(orderId))
        return {};
    QStringList notes = m_deps.store->staleNotes(orderId);
    QStringList names;
    for (const QJsonValue &v : m_deps.store->inputs(orderId)) {
        const QJsonObject input = v.toObject();
        const QString id = input.value(QStringLiteral("id")).toString();
        // An input without an id could not be remembered and would be announced every time, so it
        // is skipped.
        if (id.isEmpty() || it->knownInputs.contains(id))
            continue;
        it->knownInputs.append(id);
        names.append(QStringLiteral("„%1“").arg(input.value(QStringLiteral("name")).toString()));
    }
    if (!names.isEmpty()) {
        notes.append(QStringLiteral("Поръчката има входящи документи, които още не си видял: %1. "
                                    "Прегледай ги (get_order, read_input), ако са нужни за задачата.")
                         .arg(names.join(QStringLiteral(", "))));
        // knownInputs has grown, which changes the chat. Stale notes alone change nothing in it.
        markDirty(chatId);
    }
    return notes;
}

// Asks the tp goal first and the vik goal only when the first has nothing to say. Each keeps its
// own state in the session between calls.
AgentLoop::Continuation ChatEngine::continuationFor(const QString &chatId, int n)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end() || !it->agent)
        return {};
    const QString orderId = it->meta.value(QStringLiteral("orderId")).toString();
    // A reference into the loop, valid because the agent was checked above.
    const QList<llm::Message> &history = it->agent->history();
    const QByteArray wordTemplate = m_deps.settings ? m_deps.settings->wordTemplateData() : QByteArray();
    // The library folders of the settings' technical-solutions folder, where
    // the proposal check finds its pictures and regime B its register.
    const QStringList roots =
        m_deps.settings ? OrdersModel::imageRootsIn(m_deps.settings->techDbFolder()) : QStringList();
    AgentLoop::Continuation tpNext =
        tp::goalContinuation(history, m_deps.store, orderId, roots, n, it->tpGoal, wordTemplate);
    // A stop note alone is an answer too, and must not be overridden by the other goal.
    if (!tpNext.message.isEmpty() || !tpNext.stopNote.isEmpty())
        return tpNext;
    return vik::goalContinuation(history, m_deps.store, orderId, n, it->vikGoal);
}
