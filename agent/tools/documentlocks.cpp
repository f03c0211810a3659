/*
 * Keeps one holder per document key; a refused request changes nothing, and releasing walks the
 * whole table because it is keyed by document and not by chat.
 */
#include "agent/tools/documentlocks.h"

bool DocumentLocks::acquire(const QString &key, const QString &chatId, QString *holder)
{
    const auto it = m_holders.constFind(key);
    if (it == m_holders.constEnd() || it.value() == chatId) {
        m_holders.insert(key, chatId);
        return true;
    }
    if (holder)
        *holder = it.value();
    return false;
}

void DocumentLocks::releaseAll(const QString &chatId)
{
    for (auto it = m_holders.begin(); it != m_holders.end();) {
        if (it.value() == chatId)
            it = m_holders.erase(it);
        else
            ++it;
    }
}
