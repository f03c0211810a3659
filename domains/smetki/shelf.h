#pragma once
#include "domains/smetki/library.h"
#include "domains/smetki/pricestore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace smetki {

// The program's one registry of price stores: one store per attached folder
// path, shared by every order that has the folder, and one merged library
// per order, rebuilt only when a store's library or a folder's name
// changed. Lives on the GUI thread.
class Shelf : public QObject
{
    Q_OBJECT
public:
    // One attached folder of an order.
    struct Source
    {
        QString name; // as the user named it
        QString path; // full, cleaned
    };
    using Sources = std::function<QList<Source>(const QString &orderId)>;

    Shelf(const QString &cacheDir, Sources sources, QObject *parent = nullptr);

    // The shelf of the program over the folder registry, created on first use.
    static Shelf *instance();

    // Refreshes or creates the stores of the order's existing folders.
    void read(const QString &orderId);
    [[nodiscard]] bool reading(const QString &orderId) const;
    // At least one of the order's folders exists and each existing one has a ready store.
    [[nodiscard]] bool ready(const QString &orderId) const;
    void progress(const QString &orderId, int *done, int *total) const;
    // The merged library of the order; never null, may be empty.
    [[nodiscard]] std::shared_ptr<const Library> library(const QString &orderId);
    // The store holding the file named as in the order's library (blanks
    // around and letter case ignored); *relPath gets its path in the folder.
    [[nodiscard]] Store *storeOf(const QString &orderId, const QString &fileName, QString *relPath);
    // Stores or removes the fix of the file named exactly as in the library.
    bool setOverride(const QString &orderId, const QString &fileName, const Override &fix,
                     QString *error = nullptr);

    [[nodiscard]] QList<Source> sources(const QString &orderId) const;
    // The store of a folder path (exact text), or null.
    [[nodiscard]] Store *store(const QString &path) const { return m_stores.value(path); }

Q_SIGNALS:
    void changed();

private:
    struct OrderLibrary
    {
        QList<const Library *> sourceLibs;
        QStringList labels;
        std::shared_ptr<const Library> merged;
        QList<std::shared_ptr<const Library>> held;
    };

    QString m_cacheDir;
    Sources m_sources;
    QHash<QString, Store *> m_stores;
    QHash<QString, OrderLibrary> m_libraries;
};

// Why the order's library cannot be used yet, for the price tools; empty
// when it can.
[[nodiscard]] QString libraryProblem(Shelf *shelf, const QString &orderId);

} // namespace smetki
