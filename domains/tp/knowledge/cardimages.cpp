/*
 * Answers whether the base has an image for a title, and remembers the answers in memory and in a
 * JSON file. answer() replies from memory, searches at once, or puts the title aside for
 * searchLater(), which searches on a pool thread and then runs the ready callback on the
 * application's thread. The answers hold for one stamp of the base and are emptied when it
 * changes. The static members are shared between threads under one mutex.
 */
#include "domains/tp/knowledge/cardimages.h"

#include "core/fileio.h"
#include "domains/tp/knowledge/baseaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

namespace tp {

namespace cardimages_detail {

constexpr int kMaxTitles = 5000;

std::function<void()> &readyCallback()
{
    static std::function<void()> callback;
    return callback;
}

// Asked around each background search, so that a batch stops once the application is gone or
// closing.
bool appGoing()
{
    return QCoreApplication::instance() && !QCoreApplication::closingDown();
}

bool hasImage(const QString &title)
{
    return !baseImageSearch(CardImages::query(title), 1).isEmpty();
}

} // namespace cardimages_detail

QMutex CardImages::mutex;
QHash<QString, bool> CardImages::results;
// The keys of `results`, first remembered first; the two must change together for the cap to work.
QStringList CardImages::order;
// Titles handed to a background batch and not yet answered.
QSet<QString> CardImages::pending;
QString CardImages::stamp;

// Reduces a title to its searchable words. The position goes before the quantity, whose pattern
// must reach the end: "Кабел – 120 м (поз. 3)" becomes "Кабел – 120 м", then "Кабел".
QString CardImages::query(const QString &title)
{
    static const QRegularExpression markers(QStringLiteral("\\s*⟦[^⟧]*⟧"));
    static const QRegularExpression position(QStringLiteral("\\s*\\(поз\\.[^)]*\\)\\s*$"));
    static const QRegularExpression quantity(QStringLiteral("\\s+[–—-]\\s+[\\d\\s]+[,.]?\\d*\\s*\\S*\\s*$"));
    QString q = title;
    q.remove(markers);
    q.remove(position);
    q.remove(quantity);
    return q;
}

QString CardImages::cacheFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
           + QStringLiteral("/card-images.json");
}

// Under the mutex: a new stamp of the base empties the answers and takes
// those of the cache file when it was written for that stamp.
void CardImages::followStamp()
{
    const QString now = baseStamp();
    if (now == stamp)
        return;
    stamp = now;
    results.clear();
    order.clear();
    if (stamp.isEmpty())
        return;
    QFile f(cacheFile());
    if (!f.open(QIODevice::ReadOnly))
        return;
    // A damaged file parses to an empty object, whose "base" is an empty string and cannot equal
    // the stamp, which is known to be non-empty here; the file is then ignored.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    if (o.value(QStringLiteral("base")).toString() != stamp)
        return;
    const QJsonObject titles = o.value(QStringLiteral("titles")).toObject();
    // A QJsonObject is ordered by key, so after loading, the order of dropping follows the titles
    // and not their age.
    for (auto it = titles.begin(); it != titles.end(); ++it)
        remember(it.key(), it.value().toBool());
}

// Under the mutex: an answer kept, the oldest dropped beyond the cap.
void CardImages::remember(const QString &title, bool found)
{
    // A title answered again gets the new value but keeps its old place in the order.
    if (!results.contains(title))
        order.append(title);
    results.insert(title, found);
    while (order.size() > cardimages_detail::kMaxTitles)
        results.remove(order.takeFirst());
}

// Under the mutex. Nothing is written without a base.
void CardImages::save()
{
    if (stamp.isEmpty())
        return;
    QJsonObject titles;
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        titles.insert(it.key(), it.value());
    const QJsonObject o{{QStringLiteral("base"), stamp}, {QStringLiteral("titles"), titles}};
    const QString path = cacheFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    (void)writeFileViaTemp(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool CardImages::answer(const QString &title, bool searchNow, QStringList *putAside)
{
    QMutexLocker lock(&mutex);
    // Has to precede the lookup, or an answer from an earlier state of the base could be returned.
    followStamp();
    const auto known = results.constFind(title);
    if (known != results.cend())
        return *known;
    // The search runs with the mutex held, so other callers wait until it is done and saved.
    if (searchNow) {
        const bool found = cardimages_detail::hasImage(title);
        remember(title, found);
        save();
        return found;
    }
    // Nothing shared is needed any more. The false returned below means "not known yet", which the
    // caller can tell from "no image" by the title's place in `putAside`.
    lock.unlock();
    if (putAside)
        putAside->append(title);
    return false;
}

// The returned function keeps the bare pointer, so the list must live as long as the function is
// used.
std::function<bool(const QString &)> CardImages::predicate(bool searchNow, QStringList *putAside)
{
    return [searchNow, putAside](const QString &title) { return answer(title, searchNow, putAside); };
}

void CardImages::searchLater(const QStringList &titles)
{
    QStringList batch;
    {
        QMutexLocker lock(&mutex);
        for (const QString &t : titles) {
            // Keeps a title from being searched twice when several callers ask for it before the
            // batch is through.
            if (pending.contains(t) || results.contains(t))
                continue;
            pending.insert(t);
            batch << t;
        }
    }
    if (!batch.isEmpty())
        QThreadPool::globalInstance()->start([batch] { searchBatch(batch); });
}

void CardImages::searchBatch(const QStringList &batch)
{
    namespace d = cardimages_detail;
    bool whole = true;
    for (const QString &title : batch) {
        if (!d::appGoing()) {
            whole = false;
            break;
        }
        // Searched without the mutex, which is taken just to store the answer, so that answer() is
        // not held up by a long batch.
        const bool found = d::hasImage(title);
        // Asked again because the application may have begun to close during the search; the
        // answer is then discarded.
        if (!d::appGoing()) {
            whole = false;
            break;
        }
        QMutexLocker lock(&mutex);
        remember(title, found);
        pending.remove(title);
    }
    // The file is written once for the whole batch, and not at all for one cut short.
    if (whole && d::appGoing()) {
        {
            QMutexLocker lock(&mutex);
            save();
        }
        // Queued to the application object, so the callback runs on that object's thread. It is
        // looked up at that moment, so the one installed by then is used, and none is allowed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (d::readyCallback())
                    d::readyCallback()();
            },
            Qt::QueuedConnection);
    }
    // Reached after a batch cut short as well, since the loop is left by break and not by return.
    releaseBaseThread();
}

void setCardImagesReady(std::function<void()> callback)
{
    cardimages_detail::readyCallback() = std::move(callback);
}

} // namespace tp
