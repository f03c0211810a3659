// The shelf of price stores: one per folder path, merged per order.
#include "domains/smetki/shelf.h"

#include "core/datafolder.h"
#include "folders/registry.h"

#include <QFileInfo>

namespace smetki {

namespace {

bool existingDir(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

Shelf::Shelf(const QString &cacheDir, Sources sources, QObject *parent)
    : QObject(parent)
    , m_cacheDir(cacheDir)
    , m_sources(std::move(sources))
{
}

Shelf *Shelf::instance()
{
    static Shelf *const shelf = new Shelf(appDataFolder() + QStringLiteral("/smetki"), [](const QString &orderId) {
        // The registry is asked anew on each call, so folders attached or removed later are seen
        // without telling the shelf.
        QList<Source> out;
        for (const folders::Folder &f : folders::Registry::instance()->forOrder(orderId))
            out.append(Source{f.name, f.path});
        return out;
    });
    return shelf;
}

QList<Shelf::Source> Shelf::sources(const QString &orderId) const
{
    // Calling an empty std::function would throw, so a shelf without one simply has no folders.
    return m_sources ? m_sources(orderId) : QList<Source>();
}

void Shelf::read(const QString &orderId)
{
    for (const Source &s : sources(orderId)) {
        if (!existingDir(s.path))
            continue;
        // Stores are keyed by path alone, so an order that shares a folder with another one
        // refreshes the same store instead of reading the folder twice.
        if (Store *store = m_stores.value(s.path)) {
            store->refresh();
            continue;
        }
        auto *store = new Store(m_cacheDir, this);
        m_stores.insert(s.path, store);
        // Connected and entered in the table before setFolder, so that a change signalled during
        // that call is passed on and its receivers already find the store.
        connect(store, &Store::changed, this, &Shelf::changed);
        store->setFolder(s.path);
    }
    // Sent even when no folder exists and nothing was started, so that listeners look at the state
    // again.
    Q_EMIT changed();
}

bool Shelf::reading(const QString &orderId) const
{
    for (const Source &s : sources(orderId)) {
        const Store *store = m_stores.value(s.path);
        if (store && store->reading())
            return true;
    }
    return false;
}

bool Shelf::ready(const QString &orderId) const
{
    // Stays false when no folder exists, so an order without reachable folders is not ready. A
    // missing folder beside an existing one does not hold the order up.
    bool seen = false;
    for (const Source &s : sources(orderId)) {
        if (!existingDir(s.path))
            continue;
        const Store *store = m_stores.value(s.path);
        if (!store || !store->ready())
            return false;
        seen = true;
    }
    return seen;
}

void Shelf::progress(const QString &orderId, int *done, int *total) const
{
    // Counts are summed over the stores: 3 of 10 and 5 of 5 give 8 of 15. A store shared by
    // several orders counts in full for each.
    int d = 0;
    int t = 0;
    for (const Source &s : sources(orderId)) {
        if (const Store *store = m_stores.value(s.path)) {
            d += store->done();
            t += store->total();
        }
    }
    if (done)
        *done = d;
    if (total)
        *total = t;
}

std::shared_ptr<const Library> Shelf::library(const QString &orderId)
{
    QList<const Store *> stores;
    QList<std::shared_ptr<const Library>> held;
    QList<const Library *> libs;
    QStringList labels;
    for (const Source &s : sources(orderId)) {
        const Store *store = m_stores.value(s.path);
        if (!store || !existingDir(s.path))
            continue;
        stores.append(store);
        held.append(store->library());
        libs.append(held.last().get());
        labels.append(s.name);
    }
    OrderLibrary &entry = m_libraries[orderId];
    // Both the libraries and the labels must agree, in the same order. Comparing plain pointers is
    // enough because the entry's held list keeps the earlier libraries alive, so a new one cannot
    // turn up at an old address.
    if (entry.merged && entry.sourceLibs == libs && entry.labels == labels)
        return entry.merged;
    auto merged = std::make_shared<Library>();
    for (qsizetype i = 0; i < stores.size(); ++i)
        stores.at(i)->appendTo(*merged, labels.at(i));
    // Built once, after all stores have added their part. Without stores this still makes an empty
    // library, which is why the result is never null.
    merged->build();
    entry.sourceLibs = libs;
    entry.labels = labels;
    // Must be replaced together with sourceLibs, whose pointers it keeps valid.
    entry.held = held;
    entry.merged = std::move(merged);
    return entry.merged;
}

Store *Shelf::storeOf(const QString &orderId, const QString &fileName, QString *relPath)
{
    const std::shared_ptr<const Library> lib = library(orderId);
    const QString wanted = fileName.trimmed();
    for (const Parsed &f : lib->files) {
        // The first match in the merged library wins when names differ only in letter case.
        if (f.path.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (relPath)
            *relPath = f.relPath;
        if (Store *store = m_stores.value(f.folder))
            return store;
        // A source path written otherwise than the store keeps it.
        for (Store *store : std::as_const(m_stores)) {
            if (store->folder() == f.folder)
                return store;
        }
        return nullptr;
    }
    return nullptr;
}

bool Shelf::setOverride(const QString &orderId, const QString &fileName, const Override &fix, QString *error)
{
    const std::shared_ptr<const Library> lib = library(orderId);
    for (const Parsed &f : lib->files) {
        // Compared exactly, unlike in storeOf, so a fix never lands on a file whose name differs
        // in letter case.
        if (f.path != fileName)
            continue;
        Store *store = m_stores.value(f.folder);
        // Runs only when the direct lookup failed, to find a store that spells its folder path
        // otherwise than the key it was entered under.
        for (auto it = m_stores.cbegin(); !store && it != m_stores.cend(); ++it) {
            if (it.value()->folder() == f.folder)
                store = it.value();
        }
        return store && store->setOverride(f.relPath, fix, error);
    }
    if (error)
        *error = QStringLiteral("В закачените папки няма файл „%1“.").arg(fileName);
    return false;
}

QString libraryProblem(Shelf *shelf, const QString &orderId)
{
    const QList<Shelf::Source> sources = shelf->sources(orderId);
    if (sources.isEmpty())
        return QStringLiteral("Няма закачена папка. Кажи на потребителя да закачи папката с готовите сметки от "
                              "„+“ → „Папка“ в полето за задача или в десния панел, раздел „Контекст“.");
    // Has to come before the test of ready, which is also false when no folder exists; the user
    // would otherwise be told to wait for a reading that cannot finish.
    if (std::none_of(sources.cbegin(), sources.cend(), [](const Shelf::Source &s) { return existingDir(s.path); }))
        return QStringLiteral("Закачените папки не са достъпни. Кажи на потребителя да ги закачи отново.");
    if (!shelf->ready(orderId))
        return QStringLiteral("Сметките още не са прочетени — извикай price_library, то изчаква четенето.");
    // Asked last, since this call may merge the libraries and an empty result means something only
    // once all existing folders are read.
    if (shelf->library(orderId)->entries.isEmpty())
        return QStringLiteral("В закачените папки няма сметки с цени, които програмата чете.");
    return {};
}

} // namespace smetki
