#pragma once
#include "formats/doccontent.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <optional>

// The last documents read, by path, each valid while the file keeps its size
// and modification time; the oldest goes past the capacity. Thread-safe.
class ReadCache
{
public:
    explicit ReadCache(int capacity) : m_capacity(capacity) {}

    std::optional<DocContent> find(const QString &key, const QDateTime &modified, qint64 size)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.constFind(key);
        if (it != m_entries.cend() && it->modified == modified && it->size == size)
            return it->content;
        return std::nullopt;
    }

    void store(const QString &key, const QDateTime &modified, qint64 size, const DocContent &content)
    {
        QMutexLocker lock(&m_mutex);
        m_entries.insert(key, {modified, size, content});
        m_order.removeAll(key);
        m_order.append(key);
        while (m_order.size() > m_capacity)
            m_entries.remove(m_order.takeFirst());
    }

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = 0;
        DocContent content;
    };
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    int m_capacity;
};
