#pragma once
// What the user sets for one model provider: the API key (kept only in the
// secure store; the settings hold whether there is one and a masked hint),
// the model list (the last listing, cached), and the model and effort that
// new chats start with. Settings keys are "<provider id>/<name>".
#include "llm/keystore.h"
#include "llm/llmprovider.h"
#include "llm/records.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class ProviderSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString providerId READ providerId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString defaultModel READ defaultModel CONSTANT)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY keyChanged)
    Q_PROPERTY(QString keyHint READ keyHint NOTIFY keyChanged)
    Q_PROPERTY(QString keyStatus READ keyStatus NOTIFY statusChanged)
    Q_PROPERTY(QString keyStatusText READ keyStatusText NOTIFY statusChanged)
    Q_PROPERTY(QVariantList models READ modelsVariant NOTIFY modelsChanged)
    Q_PROPERTY(bool modelsLoading READ modelsLoading NOTIFY modelsChanged)
    Q_PROPERTY(bool modelsFromApi READ modelsFromApi NOTIFY modelsChanged)
    Q_PROPERTY(QString modelsUpdatedText READ modelsUpdatedText NOTIFY modelsChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString modelName READ modelName NOTIFY modelChanged)
    Q_PROPERTY(bool modelMissing READ modelMissing NOTIFY modelChanged)
    Q_PROPERTY(QString effort READ effort WRITE setEffort NOTIFY effortChanged)
    Q_PROPERTY(QString effectiveEffort READ effectiveEffort NOTIFY effortChanged)
    Q_PROPERTY(QString effortLabel READ effortLabel NOTIFY effortChanged)
    Q_PROPERTY(QVariantList effortOptions READ effortOptions NOTIFY modelChanged)

public:
    // The provider comes from factory(id, this); the key lives in store.
    ProviderSettings(const QString &id, const SecureStore &store,
                     const LlmProvider::Factory &factory, QObject *parent);

    QString providerId() const { return m_id; }
    QString name() const;
    QString defaultModel() const;
    LlmProvider *provider() const { return m_provider; }

    bool hasKey() const { return m_hasKey; }
    QString keyHint() const { return m_keyHint; }
    QString keyStatus() const { return m_keyStatus; }
    QString keyStatusText() const { return m_keyStatusText; }
    bool modelsLoading() const { return m_checking || m_refreshing; }
    bool modelsFromApi() const { return m_modelsUpdated.isValid(); }
    QDateTime modelsUpdated() const { return m_modelsUpdated; }
    QString modelsUpdatedText() const;
    QVariantList modelsVariant() const;
    QList<llm::ModelInfo> shownModels() const { return m_shown; }
    QList<llm::ModelInfo> allModels() const { return m_allModels; }
    QString model() const { return m_model; }
    QString modelName() const;
    bool modelMissing() const;
    QString effort() const { return m_effort; }
    QString effectiveEffort() const;
    QString effortLabel() const;
    QVariantList effortOptions() const;

    // The key, read from the secure store on first use; empty when there is
    // none or it cannot be read.
    QString apiKey();
    llm::ModelInfo findModel(const QString &id) const;
    QVariantList effortOptionsFor(const llm::ModelInfo &info) const;
    QString effectiveEffortFor(const llm::ModelInfo &info, const QString &effort) const;
    void setModel(const QString &id);
    void setEffort(const QString &effort);

    // The key's masked form: "••••" up to 10 characters, otherwise at most
    // the first 3 and the last 4 characters around "…".
    static QString makeHint(const QString &key);
    // The secure store's name of a provider's key ("<id>-api-key").
    static QString secretName(const QString &id);

    Q_INVOKABLE void saveKey(const QString &key);
    Q_INVOKABLE void clearKey();
    Q_INVOKABLE void refreshModels();
    Q_INVOKABLE void refreshIfStale();
    Q_INVOKABLE QString effortName(const QString &effort) const;

Q_SIGNALS:
    void keyChanged();
    void statusChanged();
    void modelsChanged();
    void modelChanged();
    void effortChanged();

private:
    QString settingsKey(const QString &name) const;
    void loadCachedModels();
    void setStatus(const QString &status, const QString &text);
    void showModels();
    void applyModels(const QList<llm::ModelInfo> &list, bool fromApi);
    void onCheckListed(const QList<llm::ModelInfo> &list);
    void onCheckFailed(const QString &message);
    void onRefreshListed(const QList<llm::ModelInfo> &list);
    void onRefreshFailed(const QString &message);
    void listedStatus(int count);
    // Stops listening to the provider of an earlier key check.
    void dropChecker();

    QString m_id;
    SecureStore m_store;
    LlmProvider::Factory m_factory;
    LlmProvider *m_provider = nullptr;
    // A provider of its own for each key under validation, so that only a
    // listing made with that key can accept it.
    QPointer<LlmProvider> m_checker;
    bool m_hasKey = false;
    QString m_keyHint;
    QString m_key;
    bool m_keyLoaded = false;
    QString m_pendingKey;
    QString m_keyStatus;
    QString m_keyStatusText;
    QList<llm::ModelInfo> m_shown;
    QList<llm::ModelInfo> m_allModels;
    QDateTime m_modelsUpdated;
    bool m_checking = false;
    bool m_refreshing = false;
    QString m_model;
    QString m_effort;
};
