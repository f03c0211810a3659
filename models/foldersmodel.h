#pragma once
// The attached folders as the QML singleton "Folders": the folders an order
// sees, with how far the price library has read the estimates in each, and
// attaching, sharing and detaching them.
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace folders {
class Registry;
struct Folder;
}

// What the price library knows of the price store of one attached folder.
struct FolderPrices
{
    // The four kinds of price entry, in this order: construction works,
    // materials, machinery, labour.
    using Counts = std::array<int, 4>;
    struct File
    {
        Counts entries{};  // priced entries of each kind
        int datedEntries = 0; // entries whose currency was taken by the file's date
    };

    bool reading = false;  // a refresh of the store is running
    int filesRead = 0;     // of the running refresh
    int filesToRead = 0;   // 0 until it is known
    bool ready = false;    // a refresh has finished and its library is published
    QList<File> files;     // the library's estimate files
    Counts kindCounts{};   // the library's entries of each kind in all files
};

// The price library as the folders model reads it: one store per attached
// folder, looked up by the folder's path (exact text), and one change signal.
class FolderPriceSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The folder's store, or none when the library made none for that path.
    virtual std::optional<FolderPrices> prices(const QString &path) const = 0;

Q_SIGNALS:
    void changed();
};

class FoldersModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    // The registry must be given. Without a price source every row says
    // nothing about prices (as for a folder the library has not read).
    explicit FoldersModel(folders::Registry *registry, FolderPriceSource *prices = nullptr,
                          QObject *parent = nullptr);

    // The one model of the process over the process-wide registry, created
    // on the first call; never deleted.
    static FoldersModel *instance();
    // The QML singleton factory: the same object, owned by native code.
    static FoldersModel *create(QQmlEngine *qml, QJSEngine *js);

    int revision() const { return m_revision; }

    // The order's folders and the shared ones (the shared alone for an empty
    // order id), in registry order, then one demonstration row per path of
    // ZMO_SHOT_FOLDERS. `revision` is not read: QML passes Folders.revision
    // so that its bindings read the list again after every change.
    Q_INVOKABLE QVariantList list(const QString &orderId, int revision = 0) const;
    // Attaches the folder of url to the order; the registry's reason when
    // refused, else the empty text.
    Q_INVOKABLE QString attachUrl(const QString &orderId, const QUrl &url);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void setShared(const QString &id, bool shared, const QString &orderId);

    // The note on a folder's prices: the reading progress, nothing while no
    // refresh has finished, else what the ready library holds.
    static QString pricesText(const FolderPrices &prices);

Q_SIGNALS:
    void changed();

private:
    QVariantMap row(const folders::Folder &folder) const;
    void bump();

    folders::Registry *m_registry;
    FolderPriceSource *m_prices;
    int m_revision = 0;
};
