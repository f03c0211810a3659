#pragma once
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// The chats folder: one compact JSON file per chat, named after its id.
class ChatStore
{
public:
    // The largest chat file that is read: a bigger one would hold up every
    // start and take gigabytes to parse. It is listed as unloadable instead.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    // A chat file that is there but is not read (too large).
    struct Unloadable
    {
        QString id;         // from the file name
        QDateTime modified; // the file's time
        QString error;      // a Bulgarian sentence for the chat list
    };

    // Keeps the path and makes the folder with its missing parents.
    explicit ChatStore(const QString &dir);

    // "chats" in the program's data folder (the screenshot data folder while
    // the screenshot automation runs).
    static QString defaultDir();

    QString dir() const { return m_dir; }
    // Points the store at another folder; the folder is not made.
    void setDir(const QString &dir) { m_dir = dir; }
    // The file of a chat: every character of the id other than an ASCII
    // letter, digit, "_" or "-" becomes "_", so that no id leaves the folder.
    QString pathFor(const QString &chatId) const;
    // Whether an id may name a chat file: 1 to 128 ASCII letters, digits,
    // "_" and "-" (what the engine gives a new chat).
    static bool isPlainId(const QString &chatId);
    // Every "*.json" regular file that parses to an object with "version" 1
    // and a plain "id", in no particular order. A file past kMaxFileBytes
    // goes to unloadable (when given) without being read; a file whose id is
    // not plain is skipped with a log line; anything else is skipped silently.
    QList<QJsonObject> loadAll(QList<Unloadable> *unloadable = nullptr) const;
    // Writes the object (compact) to the file of its "id".
    [[nodiscard]] bool save(const QJsonObject &chat, QString *error = nullptr) const;
    // Deletes the file of a chat; true also when it was not there.
    bool remove(const QString &chatId) const;

private:
    QString m_dir;
};

// The chat list's group title of a day against today ("Днес", "Вчера",
// "Тази седмица" … month names, "Март 2024"); weeks start on Monday.
QString chatTimeGroup(const QDate &date, const QDate &today);
// The chat list's short time label: "HH:mm" today, "вчера", a weekday this
// week, else "dd.MM" or "dd.MM.yyyy"; empty for an invalid time.
QString chatTimeLabel(const QDateTime &when, const QDate &today);
