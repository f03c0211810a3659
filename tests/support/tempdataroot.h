#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh data folder for one test, laid out as the application's data folder:
// root/orders, root/chats, root/folders.json. Removed with the object.
class TempDataRoot
{
public:
    TempDataRoot();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString ordersDir() const { return m_dir.path() + QStringLiteral("/orders"); }
    QString chatsDir() const { return m_dir.path() + QStringLiteral("/chats"); }
    // Writes a file under the root (folders made as needed) with
    // writeFileViaTemp, warning when that fails; returns its path.
    QString writeFile(const QString &relPath, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};
