/*
 * Keeps the API key, the model list, and the chosen model and reasoning effort of one LLM
 * provider, and reports changes through signals. The key itself goes to the secure store, while
 * QSettings holds a flag, a masked hint, the choices and the cached list. Two provider objects do
 * the network work: a long-lived one refreshes the list with the saved key, and a second one tests
 * a newly typed key, which replaces the old one after a listing succeeds and the store accepts it.
 * Both answers pass through applyModels(), which filters, caches and announces the list. The saved
 * model and effort are wishes, matched against the current list when they are read.
 */
#include "models/providersettings.h"

#include "core/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace {

// Stands in for the effort list of a model that has adaptive thinking but names no levels. The
// order matters, because effectiveEffortFor() may fall back to the last entry.
const QStringList kAdaptiveEfforts = {QStringLiteral("low"), QStringLiteral("medium"),
                                      QStringLiteral("high"), QStringLiteral("xhigh"),
                                      QStringLiteral("max")};

bool hasOption(const QVariantList &options, const QString &id)
{
    for (const QVariant &o : options) {
        if (o.toMap().value(QStringLiteral("id")).toString() == id)
            return true;
    }
    return false;
}

} // namespace

// Restores state from QSettings without touching the secure store; the secret is read on the first
// apiKey() call. The factory must know the id, since the provider it returns supplies the defaults
// for the values read here.
ProviderSettings::ProviderSettings(const QString &id, const SecureStore &store,
                                   const LlmProvider::Factory &factory, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_store(store)
    , m_factory(factory)
{
    m_provider = m_factory(id, this);
    Q_ASSERT_X(m_provider, "ProviderSettings", "no provider for this id");
    QSettings s;
    m_hasKey = s.value(settingsKey(QStringLiteral("hasKey")), false).toBool();
    m_keyHint = s.value(settingsKey(QStringLiteral("keyHint"))).toString();
    m_model = m_provider->canonicalModelId(
        s.value(settingsKey(QStringLiteral("model")), m_provider->defaultModel()).toString());
    m_effort = s.value(settingsKey(QStringLiteral("effort")), m_provider->defaultEffort()).toString();
    // Needs m_model to be set already, because showModels() keeps the selected model in the
    // visible list.
    loadCachedModels();
    connect(m_provider, &LlmProvider::modelsListed, this, &ProviderSettings::onRefreshListed);
    connect(m_provider, &LlmProvider::modelsFailed, this,
            [this](const QString &message, int) { onRefreshFailed(message); });
}

QString ProviderSettings::name() const
{
    return m_provider->name();
}

QString ProviderSettings::defaultModel() const
{
    return m_provider->defaultModel();
}

// Prefixes each setting with the provider id, so an id "abc" gives "abc/model" and providers do
// not overwrite each other's values.
QString ProviderSettings::settingsKey(const QString &name) const
{
    return m_id + QLatin1Char('/') + name;
}

// Names the entry in the secure store. Saving, loading and removing must agree on it, and a
// changed format would leave keys already stored out of reach.
QString ProviderSettings::secretName(const QString &id)
{
    return id + QStringLiteral("-api-key");
}

// Builds the masked form that is kept in plain settings. Keys of up to 10 characters show nothing
// but four bullets. Longer ones show a quarter of their length, at most 3 characters, then an
// ellipsis and the last 4: 11 characters give 2 + 4 visible, 12 or more give 3 + 4.
QString ProviderSettings::makeHint(const QString &key)
{
    const QString k = key.trimmed();
    if (k.size() <= 10)
        return QString(4, QChar(0x2022));
    const qsizetype head = qMin<qsizetype>(k.size() / 4, 3);
    return k.left(head) + QChar(0x2026) + k.right(4);
}

// Sets the code and its text together before the signal, so a listener sees a matching pair. The
// codes used here are "checking", "ok", "error" and an empty string for no status.
void ProviderSettings::setStatus(const QString &status, const QString &text)
{
    m_keyStatus = status;
    m_keyStatusText = text;
    emit statusChanged();
}

// Reads the secret on first use and keeps it in memory afterwards. An empty result means either
// that there is no key or that reading failed; the failure also sets an error status.
QString ProviderSettings::apiKey()
{
    if (!m_keyLoaded && m_hasKey) {
        QString error;
        const QByteArray secret = m_store.load(secretName(m_id), &error);
        if (!error.isEmpty()) {
            setStatus(QStringLiteral("error"),
                      QStringLiteral("Ключът не може да се прочете от защитеното хранилище: %1. "
                                     "Разрешете достъпа или въведете ключа отново.")
                          .arg(error));
            // m_keyLoaded stays false here, so the next call tries the store again, for example
            // after the user has granted access.
            return {};
        }
        m_key = QString::fromUtf8(secret);
        m_keyLoaded = true;
        // The store answered without an error but had no key, so the saved flag is out of date and
        // is corrected for later runs too.
        if (m_key.isEmpty()) {
            m_hasKey = false;
            QSettings().setValue(settingsKey(QStringLiteral("hasKey")), false);
            emit keyChanged();
        }
    }
    return m_key;
}

// Disconnecting first keeps a late answer for an abandoned key from reaching the handlers.
// Deletion waits for the event loop, as the object may still have work in progress.
void ProviderSettings::dropChecker()
{
    if (!m_checker)
        return;
    m_checker->disconnect(this);
    m_checker->deleteLater();
    m_checker = nullptr;
}

// Starts validation of a new key by listing models with it. The key in use stays untouched until
// onCheckListed() accepts the new one, so a mistyped key does not cost the user a working one.
void ProviderSettings::saveKey(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        setStatus(QStringLiteral("error"), QStringLiteral("Въведете ключ."));
        return;
    }
    // A second save during a check replaces the first: just the latest typed key may answer.
    dropChecker();
    m_checker = m_factory(m_id, this);
    if (!m_checker)
        return;
    connect(m_checker, &LlmProvider::modelsListed, this, &ProviderSettings::onCheckListed);
    connect(m_checker, &LlmProvider::modelsFailed, this,
            [this](const QString &message, int) { onCheckFailed(message); });
    // The pending state is set before the request starts, so the handlers find it however soon the
    // answer comes.
    m_pendingKey = trimmed;
    m_checking = true;
    emit modelsChanged();
    setStatus(QStringLiteral("checking"), QStringLiteral("Ключът се проверява…"));
    m_checker->listModels(m_pendingKey);
}

// The listing succeeded, so the key is valid. It is written to the store first; memory and
// settings follow once that has worked, which keeps the hasKey flag from promising a key that was
// not saved.
void ProviderSettings::onCheckListed(const QList<llm::ModelInfo> &list)
{
    m_checking = false;
    const QString key = m_pendingKey;
    m_pendingKey.clear();
    QString error;
    if (!m_store.save(secretName(m_id), key.toUtf8(), &error)) {
        // A key the store cannot keep is not used, nor is its listing.
        emit modelsChanged();
        setStatus(QStringLiteral("error"),
                  QStringLiteral("Ключът е валиден, но не може да се запише в защитеното "
                                 "хранилище: %1")
                      .arg(error));
        return;
    }
    m_key = key;
    m_keyLoaded = true;
    m_hasKey = true;
    m_keyHint = makeHint(key);
    QSettings s;
    s.setValue(settingsKey(QStringLiteral("hasKey")), true);
    s.setValue(settingsKey(QStringLiteral("keyHint")), m_keyHint);
    emit keyChanged();
    applyModels(list, true);
    listedStatus(int(list.size()));
}

// Drops the rejected key and leaves m_key, m_hasKey and the hint alone, so an earlier key goes on
// working.
void ProviderSettings::onCheckFailed(const QString &message)
{
    m_checking = false;
    m_pendingKey.clear();
    emit modelsChanged();
    setStatus(QStringLiteral("error"), message);
}

void ProviderSettings::onRefreshListed(const QList<llm::ModelInfo> &list)
{
    m_refreshing = false;
    applyModels(list, true);
    // While a new key is checked, its own answer sets the status.
    if (m_pendingKey.isEmpty())
        listedStatus(int(list.size()));
}

void ProviderSettings::onRefreshFailed(const QString &message)
{
    m_refreshing = false;
    emit modelsChanged();
    if (m_pendingKey.isEmpty())
        setStatus(QStringLiteral("error"), message);
}

void ProviderSettings::listedStatus(int count)
{
    setStatus(QStringLiteral("ok"), QStringLiteral("Ключът е валиден · %1 модела").arg(count));
}

// Removes the secret first and stops if that fails, leaving the settings and the key in memory
// consistent with what is still stored.
void ProviderSettings::clearKey()
{
    QString error;
    if (!m_store.remove(secretName(m_id), &error)) {
        setStatus(QStringLiteral("error"), error);
        return;
    }
    // A key still under validation is dropped with the stored one.
    dropChecker();
    m_pendingKey.clear();
    m_checking = false;
    m_key.clear();
    // Counts as loaded: the known state is now "no key", with nothing left to fetch from the
    // store.
    m_keyLoaded = true;
    m_hasKey = false;
    m_keyHint.clear();
    QSettings s;
    s.remove(settingsKey(QStringLiteral("hasKey")));
    s.remove(settingsKey(QStringLiteral("keyHint")));
    emit keyChanged();
    setStatus(QString(), QString());
}

void ProviderSettings::refreshModels()
{
    const QString key = apiKey();
    if (key.isEmpty()) {
        setStatus(QStringLiteral("error"),
                  QStringLiteral("Въведете ключ, за да се зареди списъкът с модели."));
        return;
    }
    m_refreshing = true;
    emit modelsChanged();
    setStatus(QStringLiteral("checking"), QStringLiteral("Списъкът с модели се обновява…"));
    m_provider->listModels(key);
}

// Refreshes at most about once a day: a list 82800 seconds old is kept, one of 86400 or more is
// fetched again. A list without a valid time, meaning the built-in one, is always due.
void ProviderSettings::refreshIfStale()
{
    if (!m_hasKey || modelsLoading())
        return;
    if (m_modelsUpdated.isValid() && m_modelsUpdated.secsTo(zclock::now()) < 86400)
        return;
    refreshModels();
}

// Missing or unreadable JSON yields an empty array and so leads to the provider's fallback list.
// The invalid time set with it marks the list as built-in, which modelMissing(),
// modelsUpdatedText() and refreshIfStale() rely on.
void ProviderSettings::loadCachedModels()
{
    QSettings s;
    const QJsonArray array =
        QJsonDocument::fromJson(s.value(settingsKey(QStringLiteral("models"))).toByteArray())
            .array();
    QList<llm::ModelInfo> list;
    for (const QJsonValue &v : array)
        list << llm::ModelInfo::fromJson(v.toObject());
    if (!list.isEmpty()) {
        m_allModels = list;
        m_modelsUpdated = s.value(settingsKey(QStringLiteral("modelsUpdated"))).toDateTime();
    } else {
        m_allModels = m_provider->fallbackModels();
        m_modelsUpdated = QDateTime();
    }
    showModels();
}

// Keeps just the models that support tools, and uses the fallback list if none remain, so an empty
// listing does not empty the choice. With fromApi the result is also stamped and cached for the
// next start.
void ProviderSettings::applyModels(const QList<llm::ModelInfo> &list, bool fromApi)
{
    QList<llm::ModelInfo> withTools;
    for (const llm::ModelInfo &m : list) {
        if (m.tools)
            withTools << m;
    }
    m_allModels = withTools.isEmpty() ? m_provider->fallbackModels() : withTools;
    showModels();
    if (fromApi) {
        m_modelsUpdated = zclock::now();
        QJsonArray array;
        for (const llm::ModelInfo &m : std::as_const(m_allModels))
            array.append(m.toJson());
        QSettings s;
        s.setValue(settingsKey(QStringLiteral("models")),
                   QJsonDocument(array).toJson(QJsonDocument::Compact));
        s.setValue(settingsKey(QStringLiteral("modelsUpdated")), m_modelsUpdated);
    }
    emit modelsChanged();
    // The name, effort options and effective effort are looked up in the list, so they can change
    // even though the selected id did not.
    emit modelChanged();
    emit effortChanged();
}

// Takes the provider's selection and appends the current model if that selection left it out but
// the full list has it. A model in neither stays out, and modelMissing() can report it.
void ProviderSettings::showModels()
{
    m_shown = m_provider->shownModels(m_allModels);
    for (const llm::ModelInfo &m : std::as_const(m_shown)) {
        if (m.id == m_model)
            return;
    }
    for (const llm::ModelInfo &m : std::as_const(m_allModels)) {
        if (m.id == m_model)
            m_shown << m;
    }
}

QVariantList ProviderSettings::modelsVariant() const
{
    QVariantList out;
    for (const llm::ModelInfo &m : m_shown)
        out << m.toVariant();
    return out;
}

// Searches the visible, full and fallback lists in that order. An id found in none still gets a
// usable entry that has the id as its name, so callers need no failure case.
llm::ModelInfo ProviderSettings::findModel(const QString &id) const
{
    for (const QList<llm::ModelInfo> &list :
         {m_shown, m_allModels, m_provider->fallbackModels()}) {
        for (const llm::ModelInfo &m : list) {
            if (m.id == id)
                return m;
        }
    }
    llm::ModelInfo unknown;
    unknown.id = id;
    unknown.name = id;
    unknown.tools = true;
    return unknown;
}

QString ProviderSettings::modelName() const
{
    const llm::ModelInfo m = findModel(m_model);
    return m.name.isEmpty() ? m.id : m.name;
}

// The built-in list is no proof that a model is gone, so this answers true only after a dated
// listing that lacks it.
bool ProviderSettings::modelMissing() const
{
    if (!m_modelsUpdated.isValid())
        return false;
    for (const llm::ModelInfo &m : m_allModels) {
        if (m.id == m_model)
            return false;
    }
    return true;
}

QString ProviderSettings::modelsUpdatedText() const
{
    if (!m_modelsUpdated.isValid())
        return QStringLiteral("Списък по подразбиране — с валиден ключ идва актуалният от %1.")
            .arg(name());
    const QDateTime local = m_modelsUpdated.toLocalTime();
    // Compares calendar days, not elapsed hours: a list from 23:50 is shown by date, not time, at
    // 00:10.
    if (local.date() == zclock::now().toLocalTime().date())
        return QStringLiteral("Списъкът е обновен днес в %1").arg(local.toString(QStringLiteral("HH:mm")));
    return QStringLiteral("Списъкът е обновен на %1")
        .arg(local.toString(QStringLiteral("dd.MM.yyyy")));
}

// Aliases are resolved first, so picking another name for the current model changes nothing. The
// visible list is rebuilt because the previous model may have been there just for being selected.
void ProviderSettings::setModel(const QString &id)
{
    const QString canonical = m_provider->canonicalModelId(id);
    if (canonical.isEmpty() || canonical == m_model)
        return;
    m_model = canonical;
    QSettings().setValue(settingsKey(QStringLiteral("model")), m_model);
    showModels();
    emit modelsChanged();
    emit modelChanged();
    emit effortChanged();
}

// Saves the wish without checking it against the model. effectiveEffort() adapts it on reading, so
// a level the current model lacks applies again after switching to one that has it.
void ProviderSettings::setEffort(const QString &effort)
{
    if (effort == m_effort)
        return;
    m_effort = effort;
    QSettings().setValue(settingsKey(QStringLiteral("effort")), m_effort);
    emit effortChanged();
}

QString ProviderSettings::effortName(const QString &effort) const
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("off"), QStringLiteral("Без")},
        {QStringLiteral("low"), QStringLiteral("Ниско")},
        {QStringLiteral("medium"), QStringLiteral("Средно")},
        {QStringLiteral("high"), QStringLiteral("Високо")},
        {QStringLiteral("xhigh"), QStringLiteral("Много високо")},
        {QStringLiteral("max"), QStringLiteral("Макс")},
    };
    return labels.value(effort, effort);
}

// Explicit levels win over the adaptive set, and "off" goes first if thinking can be switched off.
// Levels low and high with the toggle give off, low, high; a model with none of these gives an
// empty list.
QVariantList ProviderSettings::effortOptionsFor(const llm::ModelInfo &info) const
{
    QStringList ids = info.efforts;
    if (ids.isEmpty() && info.adaptiveThinking)
        ids = kAdaptiveEfforts;
    if (info.thinkingToggle)
        ids.prepend(QStringLiteral("off"));
    QVariantList out;
    for (const QString &id : std::as_const(ids))
        out << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("label"), effortName(id)}};
    return out;
}

// Tries the requested effort, then the provider's default, then the model's own, and last the
// final option. With low, medium and high on offer, a saved "max" and a provider default of
// "high", the result is "high". An empty result means the model has no effort setting.
QString ProviderSettings::effectiveEffortFor(const llm::ModelInfo &info,
                                             const QString &effort) const
{
    const QVariantList options = effortOptionsFor(info);
    if (options.isEmpty())
        return {};
    if (hasOption(options, effort))
        return effort;
    if (hasOption(options, m_provider->defaultEffort()))
        return m_provider->defaultEffort();
    if (!info.defaultEffort.isEmpty() && hasOption(options, info.defaultEffort))
        return info.defaultEffort;
    return options.last().toMap().value(QStringLiteral("id")).toString();
}

QString ProviderSettings::effectiveEffort() const
{
    return effectiveEffortFor(findModel(m_model), m_effort);
}

QString ProviderSettings::effortLabel() const
{
    const QString e = effectiveEffort();
    return e.isEmpty() ? QString() : effortName(e);
}

QVariantList ProviderSettings::effortOptions() const
{
    return effortOptionsFor(findModel(m_model));
}
