#pragma once
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

namespace folders {

// One attachment of a folder of the user's disk: to one order, or shared by
// all orders (empty order).
struct Folder
{
    QString id;    // 10 lowercase hex digits, fixed at attachment
    QString path;  // absolute, "/" separators, cleaned
    QString order; // the order it belongs to; empty when shared
    QString name;  // display name, the first part of the agent's folder paths

    // Whether the path is an existing folder now (asked every time).
    bool available() const;
};

// The registry of attached folders, kept in "folders.json" in the
// application's data folder. One object per process (instance()). Changes
// come from the GUI thread; the list may be read from worker threads.
class Registry : public QObject
{
    Q_OBJECT
public:
    // Loads the file; an empty path gives a registry that never loads.
    explicit Registry(const QString &filePath, QObject *parent = nullptr);

    // The process-wide registry, created on first use; never null.
    static Registry *instance();
    // "folders.json" in the data folder: the one named by ZMO_SHOT_DATA when
    // ZMO_SHOT and ZMO_SHOT_DATA are both set, else the application's.
    static QString defaultFile();
    // Points the process-wide registry at DIR/folders.json (a data folder laid
    // out as the application's), loading it again when it already exists.
    // For the developer command and tests.
    static void useDataFolder(const QString &dir);

    QString filePath() const;

    // Attaches the folder at path to the order (shared by all orders when
    // orderId is empty) and returns the new entry's id; an empty text and
    // the Bulgarian reason in *error when refused.
    [[nodiscard]] QString add(const QString &path, const QString &orderId,
                              QString *error = nullptr);
    // Detaches the folder; the folder on disk is untouched.
    void remove(const QString &id);
    // Makes the folder shared by all orders (its bindings to single orders
    // go), or binds it to the order.
    void setShared(const QString &id, bool shared, const QString &orderId);
    // Writes the whole registry to its file; a failure is logged.
    void save() const;

    // The folders the order sees: the shared ones and those bound to it, in
    // registry order.
    QList<Folder> forOrder(const QString &orderId) const;
    // The block about the order's folders for the agent; empty without any.
    QString summary(const QString &orderId) const;

Q_SIGNALS:
    // After every attachment, detachment and change of sharing.
    void changed();

private:
    void load(const QString &filePath);
    QString uniqueName(const QString &base, const QString &path) const;

    mutable QMutex m_mutex;
    QString m_filePath;
    QList<Folder> m_folders;
};

} // namespace folders
