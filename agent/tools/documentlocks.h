#pragma once
#include <QHash>
#include <QString>

// Which chat writes which order document: a table from the document key
// (order id, "/", document id) to the holding chat. A chat takes a document
// with its first writing call and keeps it until its run ends. Used on the
// GUI thread only.
class DocumentLocks
{
public:
    // True when no chat holds the key or chatId holds it already (chatId then
    // holds it); otherwise false with the holder's id written to holder.
    bool acquire(const QString &key, const QString &chatId, QString *holder = nullptr);
    // Frees every document the chat holds.
    void releaseAll(const QString &chatId);
    // The chat that holds the key; empty when none.
    QString holder(const QString &key) const { return m_holders.value(key); }

private:
    QHash<QString, QString> m_holders;
};
