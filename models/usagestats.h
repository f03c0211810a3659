#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class UsageLog;

// The token-usage summary behind the QML singleton Usage: totals, a bar
// series by day or month, one entry per model and one per chat for a chosen
// period, with Bulgarian labels. Gives the usage log its file, keeps the
// log's chat titles current and counts the log's changes in revision.
class UsageStats : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)
public:
    // Where names come from: the chat engine's title of a chat (empty for
    // one that no longer exists), a provider's display name and a model's
    // name (both empty when the settings do not know them).
    struct Names
    {
        std::function<QString(const QString &chat)> chatTitle;
        std::function<QString(const QString &provider)> providerName;
        std::function<QString(const QString &provider, const QString &model)> modelName;
    };

    // Points log at UsageLog::defaultPath() and reads it.
    UsageStats(UsageLog *log, Names names, QObject *parent = nullptr);

    int revision() const { return m_revision; }

    // The summary of the last days days including today; 0 or less: the
    // whole log. revision is not used: bindings pass Usage.revision so that
    // they are evaluated again after a change.
    Q_INVOKABLE QVariantMap summary(int days, int revision = 0);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void changed();

private:
    QVariantList bars(const QDate &seriesStart, const QDate &periodStart, const QDate &today) const;
    QVariantList modelEntries(const QDate &from, const QDate &today) const;
    QVariantList taskEntries(const QDate &from, const QDate &today, double periodTotal);

    UsageLog *m_log;
    Names m_names;
    int m_revision = 0;
};
