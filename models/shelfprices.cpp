/*
 * Copies what a folder's store has read so far into a self-contained value on each call, and
 * forwards the shelf's change signal as the base class's own.
 */
#include "models/shelfprices.h"

#include "domains/smetki/shelf.h"

ShelfPrices::ShelfPrices(smetki::Shelf *shelf, QObject *parent)
    : FolderPriceSource(parent)
    , m_shelf(shelf)
{
    connect(m_shelf, &smetki::Shelf::changed, this, &FolderPriceSource::changed);
}

std::optional<FolderPrices> ShelfPrices::prices(const QString &path) const
{
    const smetki::Store *store = m_shelf->store(path);
    // A folder the shelf has no store for gives nullopt, unlike a store that has read nothing yet.
    if (!store)
        return std::nullopt;
    FolderPrices out;
    out.reading = store->reading();
    out.filesRead = store->done();
    out.filesToRead = store->total();
    out.ready = store->ready();
    const std::shared_ptr<const smetki::Library> library = store->library();
    for (const smetki::Parsed &file : library->files)
        out.files.append(FolderPrices::File{ file.kindCounts, file.currencyByDate });
    for (int kind = 0; kind < 4; ++kind)
        out.kindCounts[kind] = library->count(smetki::Kind(kind));
    return out;
}
