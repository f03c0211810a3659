#pragma once
#include "llm/records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// Token usage per day, provider, model and chat, with the last known title
// of every counted chat. Process-wide; the agent loops count every finished
// model turn here. Kept in one small JSON file once a path is set; before
// that the counts live in memory only.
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

    // The file the program keeps the log in: ZMO_USAGE_FILE when set and not
    // empty, else "usage.json" in the application's data folder.
    static QString defaultPath();

    // Sets the file and reads it (the memory's rows are replaced).
    void setPath(const QString &path);
    QString path() const { return m_path; }
    // Replaces rows and titles with the file's content; a missing or
    // unreadable file gives an empty log.
    void load();
    // Writes the file whole; true also when no path is set (nothing to do).
    [[nodiscard]] bool save() const;

    // Counts one turn on today's row; a turn without any tokens leaves no trace.
    void record(const QString &chat, const QString &provider, const QString &model,
                const llm::Usage &usage);
    // Stores a chat's title (in memory; it reaches the file with the next save).
    void rememberTitle(const QString &chat, const QString &title);
    // Forgets every row and title and saves at once.
    void clear();

    QList<Row> rows() const { return m_rows; }
    QString title(const QString &chat) const { return m_titles.value(chat); }
    QHash<QString, QString> titles() const { return m_titles; }

Q_SIGNALS:
    // A turn was counted; emitted before the save, so that what a receiver
    // stores (the chat's title) is saved with it.
    void recorded(const QString &chat);
    void changed();

private:
    // The file's bytes: compact, "version", "rows" and "titles" in this order.
    QByteArray toJson() const;
    void saveOrWarn() const;

    QString m_path;
    QList<Row> m_rows;
    QHash<QString, QString> m_titles;
};
