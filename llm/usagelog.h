#pragma once
#include "llm/records.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

// Token usage per day, provider, model and chat. Process-wide; the agent
// loops count every finished model turn here.
class UsageLog : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        QDate day;
        QString provider;
        QString model;
        QString chat;
        qint64 requests = 0;
        qint64 input = 0;
        qint64 output = 0;
        qint64 cacheRead = 0;
        qint64 cacheWrite = 0;
    };

    explicit UsageLog(QObject *parent = nullptr);
    static UsageLog *instance();

    // Counts one turn; a turn without any tokens leaves no trace.
    void record(const QString &chat, const QString &provider, const QString &model,
                const llm::Usage &usage);
    QList<Row> rows() const { return m_rows; }

Q_SIGNALS:
    void recorded(const QString &chat);
    void changed();

private:
    QList<Row> m_rows;
};
