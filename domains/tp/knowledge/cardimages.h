#pragma once
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Whether the knowledge base holds a picture for the kind of work of a
// technology card, answered from a cache that lives in memory and in
// "card-images.json" of the application's cache folder for as long as the
// base stays the same; it keeps the latest 5 000 titles. Views queue what the cache cannot answer for one
// background search; tools search at once.
namespace tp {

class CardImages
{
public:
    // The predicate of one chapter control run: a title the cache does not
    // know is searched at once when `searchNow`, else put into `putAside`
    // and answered false.
    static std::function<bool(const QString &)> predicate(bool searchNow, QStringList *putAside);
    // Queues the titles put aside by one run and starts their background
    // search; a title already known or queued is not searched again.
    static void searchLater(const QStringList &titles);
    // The search query of a card title: markers, a trailing position
    // reference and a trailing quantity removed.
    static QString query(const QString &title);
    // The path of the cache file.
    static QString cacheFile();

private:
    static bool answer(const QString &title, bool searchNow, QStringList *putAside);
    static void searchBatch(const QStringList &batch);
    static void followStamp();
    static void save();
    static void remember(const QString &title, bool found);

    static QMutex mutex;
    static QHash<QString, bool> results;
    static QStringList order; // titles of `results`, oldest first
    static QSet<QString> pending;
    static QString stamp;
};

// Called on the GUI thread after a background search stored its answers;
// replaces the previous callback.
void setCardImagesReady(std::function<void()> callback);

} // namespace tp
