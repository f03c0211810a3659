// The provider, model and effort of a chat: what the composer's model chip
// shows, its menu, and changing the choice. A bound chat changes alone; a
// chat without a binding changes the settings that every new chat follows.
#include "models/chatengine.h"

#include "models/appsettings.h"

namespace {

// Sets both which providers the menu offers and the order of their groups.
const QStringList ProviderIds = {QStringLiteral("anthropic"), QStringLiteral("deepseek")};

// Writes *efforts only when the current model is among the shown ones. Otherwise the caller's list
// stays as it was, and modelMenu() fills it in itself.
QVariantList modelItems(const ProviderSettings *p, const QString &current, bool isCurrent,
                        QVariantList *efforts)
{
    QVariantList items;
    for (const llm::ModelInfo &m : p->shownModels()) {
        // isCurrent keeps a model with the same id under another provider from being marked as
        // well.
        const bool here = isCurrent && m.id == current;
        if (here)
            *efforts = p->effortOptionsFor(m);
        items << QVariantMap{{QStringLiteral("id"), m.id},
                             {QStringLiteral("name"), m.name.isEmpty() ? m.id : m.name},
                             {QStringLiteral("current"), here}};
    }
    return items;
}

bool anyCurrent(const QVariantList &items)
{
    for (const QVariant &v : items)
        if (v.toMap().value(QStringLiteral("current")).toBool())
            return true;
    return false;
}

} // namespace

// A bound chat is described from its own binding, so later changes to the settings do not alter
// its model or effort. An unbound or unknown chat shows what the settings say now.
QVariantMap ChatEngine::binding(const QString &chatId, int revision) const
{
    Q_UNUSED(revision);
    AppSettings *settings = m_deps.settings;
    const auto it = m_sessions.constFind(chatId);
    if (it != m_sessions.cend() && !it->binding.isEmpty()) {
        const QString provider = it->binding.value(QStringLiteral("provider")).toString();
        const QString model = it->binding.value(QStringLiteral("model")).toString();
        const QString effort = it->binding.value(QStringLiteral("effort")).toString();
        // The model's description is stored with the binding, so its name can be shown even when
        // the provider no longer lists the model.
        const llm::ModelInfo info = llm::ModelInfo::fromJson(it->binding.value(QStringLiteral("info")).toObject());
        // Null without settings or for a provider they do not know. The provider's id then stands
        // in for its name, and the effort label stays empty.
        ProviderSettings *p = settings ? settings->provider(provider) : nullptr;
        return {{QStringLiteral("bound"), true},
                {QStringLiteral("provider"), provider},
                {QStringLiteral("providerName"), p ? p->name() : provider},
                {QStringLiteral("model"), model},
                {QStringLiteral("modelName"), info.name.isEmpty() ? model : info.name},
                {QStringLiteral("effort"), effort},
                {QStringLiteral("effortLabel"), p && !effort.isEmpty() ? p->effortName(effort) : QString()}};
    }
    ProviderSettings *p = settings ? settings->current() : nullptr;
    // The other keys are left out, so modelMenu() reads an empty provider, which matches no group,
    // and marks nothing as current.
    if (!p)
        return {{QStringLiteral("bound"), false}};
    return {{QStringLiteral("bound"), false},
            {QStringLiteral("provider"), p->providerId()},
            {QStringLiteral("providerName"), p->name()},
            {QStringLiteral("model"), p->model()},
            {QStringLiteral("modelName"), p->modelName()},
            {QStringLiteral("effort"), p->effectiveEffort()},
            {QStringLiteral("effortLabel"), p->effortLabel()}};
}

// Builds one group for each provider the settings know. The view from binding() decides which
// model is current, and the effort list belongs to that one model alone.
QVariantMap ChatEngine::modelMenu(const QString &chatId, int revision) const
{
    const QVariantMap view = binding(chatId, revision);
    const QString provider = view.value(QStringLiteral("provider")).toString();
    const QString model = view.value(QStringLiteral("model")).toString();
    const bool bound = view.value(QStringLiteral("bound")).toBool();
    QVariantList groups;
    // Filled at most for the current provider: by modelItems() when the model is shown, or by the
    // fallback in the loop. The other groups leave it alone.
    QVariantList efforts;
    for (const QString &id : ProviderIds) {
        ProviderSettings *p = m_deps.settings ? m_deps.settings->provider(id) : nullptr;
        if (!p)
            continue;
        const bool isCurrent = id == provider;
        QVariantList items = modelItems(p, model, isCurrent, &efforts);
        if (isCurrent && !anyCurrent(items)) {
            // The chat's model is not offered (any more): shown first, as chosen.
            items.prepend(QVariantMap{{QStringLiteral("id"), model},
                                      {QStringLiteral("name"), view.value(QStringLiteral("modelName"))},
                                      {QStringLiteral("current"), true}});
            // A bound chat's stored description comes before a lookup by id, since the provider
            // may no longer know the model. An unbound chat has no stored one and goes through
            // findModel().
            const QJsonObject stored =
                bound ? bindingOf(chatId).value(QStringLiteral("info")).toObject() : QJsonObject();
            efforts = p->effortOptionsFor(stored.isEmpty() ? p->findModel(model) : llm::ModelInfo::fromJson(stored));
        }
        groups << QVariantMap{{QStringLiteral("id"), id},
                              {QStringLiteral("name"), p->name()},
                              {QStringLiteral("hasKey"), p->hasKey()},
                              {QStringLiteral("models"), items}};
    }
    return {{QStringLiteral("provider"), provider}, {QStringLiteral("model"), model},
            {QStringLiteral("effort"), view.value(QStringLiteral("effort"))},
            {QStringLiteral("bound"), bound}, {QStringLiteral("groups"), groups},
            {QStringLiteral("efforts"), efforts}};
}

// Returns an empty string when the choice is made or changes nothing, and otherwise the message
// that says why not.
QString ChatEngine::chooseModel(const QString &chatId, const QString &providerId, const QString &modelId)
{
    ProviderSettings *p = m_deps.settings ? m_deps.settings->provider(providerId) : nullptr;
    if (!p)
        return QStringLiteral("Няма такъв доставчик.");
    // Checked ahead of both paths, so neither the settings nor a binding moves to a provider
    // without a key.
    if (!p->hasKey()) {
        Q_EMIT needsKey(providerId);
        return QStringLiteral("Няма въведен API ключ за %1 — добавете го в Настройки → Доставчици.").arg(p->name());
    }
    const auto it = m_sessions.constFind(chatId);
    // An unknown chat id counts as unbound, so the choice then goes to the settings.
    if (it == m_sessions.cend() || it->binding.isEmpty()) {
        p->setModel(modelId);
        m_deps.settings->setDefaultProvider(providerId);
        return {};
    }
    // An alias is bound as the provider's canonical id, so the menu finds it.
    const QString canonical = p->provider() ? p->provider()->canonicalModelId(modelId) : QString();
    // Without a provider object, or with an empty answer from it, the chosen id is used as given.
    const QString model = canonical.isEmpty() ? modelId : canonical;
    // Compared after the alias is resolved, so picking another name of the model already bound
    // causes no rebind and no note in the transcript.
    if (it->binding.value(QStringLiteral("provider")).toString() == providerId
        && it->binding.value(QStringLiteral("model")).toString() == model)
        return {};
    const llm::ModelInfo info = p->findModel(model);
    // The chat's earlier effort is passed through the new model's description, because the two
    // models may not offer the same efforts.
    const QJsonObject next{
        {QStringLiteral("provider"), providerId},
        {QStringLiteral("model"), model},
        {QStringLiteral("info"), info.toJson()},
        {QStringLiteral("effort"), p->effectiveEffortFor(info, it->binding.value(QStringLiteral("effort")).toString())}};
    const QString note = QStringLiteral("Моделът е сменен на %1 (%2). Разговорът и документите остават; "
                                        "досегашният размисъл на предишния модел не се пренася.")
                             .arg(info.name.isEmpty() ? model : info.name, p->name());
    return rebind(chatId, next, note);
}

// For an unbound chat the effort goes to the settings' current provider; for a bound one only the
// binding changes.
QString ChatEngine::chooseEffort(const QString &chatId, const QString &effort)
{
    const auto it = m_sessions.constFind(chatId);
    if (it == m_sessions.cend() || it->binding.isEmpty()) {
        if (ProviderSettings *p = m_deps.settings ? m_deps.settings->current() : nullptr)
            p->setEffort(effort);
        return {};
    }
    if (it->binding.value(QStringLiteral("effort")).toString() == effort)
        return {};
    // Copying the whole binding keeps the provider, the model and its stored description. The
    // empty note given to rebind() means nothing is added to the transcript.
    QJsonObject next = it->binding;
    next.insert(QStringLiteral("effort"), effort);
    return rebind(chatId, next, QString());
}

// Replaces the binding and retires the loop built on the old one. A refusal comes before anything
// is touched, so the chat then stays exactly as it was.
QString ChatEngine::rebind(const QString &chatId, const QJsonObject &binding, const QString &note)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end())
        return {};
    if (AgentLoop *loop = it->agent) {
        // A loop that is not running but still has a job's tool id is refused too, because the
        // job's result has to come back to that same loop.
        if (loop->status() == AgentLoop::Running || !loop->jobToolId().isEmpty())
            return QStringLiteral("Чатът работи — спрете го или изчакайте да приключи, после сменете модела.");
        // The loop's state goes back into the chat; a new loop takes it up.
        it->history = loop->history();
        it->status = loop->statusName();
        it->pending = loop->pendingState();
        // Disconnecting first keeps later signals of the old loop away from the engine.
        // deleteLater() destroys it only once control is back in the event loop, so code of the
        // loop still on the call stack can finish.
        loop->disconnect(this);
        loop->deleteLater();
        it->agent = nullptr;
    }
    it->binding = binding;
    // A paused chat, or one awaiting an answer, gets its new loop at once.
    const bool needsLoop = !it->status.isEmpty() && it->status != QLatin1String("idle");
    if (!note.isEmpty())
        appendUi(chatId, {QVariantMap{{QStringLiteral("k"), QStringLiteral("note")}, {QStringLiteral("text"), note}}});
    // Has to follow the new binding and the saved state, since the new loop takes them up. An idle
    // chat gets its loop later, from send() or resume().
    if (needsLoop)
        ensureAgent(chatId);
    raiseRevision();
    markDirty(chatId);
    publishRaised();
    return {};
}
