/*
 * Looks up the base variants the stored map names for a chapter, by parsing the whole map afresh
 * and walking the topics of the one chapter that fits.
 */
#include "domains/tp/documents/mapsources.h"

#include "domains/tp/documents/proposalmap.h"
#include "orders/orderstore.h"

#include <QSet>

namespace tp {

namespace mapsources_detail {

// The map chapter that chapter n answers; null when there is none.
const MapChapter *chapterFor(const Map &map, int n)
{
    // The loop has no break, so a later chapter with the same number replaces an earlier one.
    const MapChapter *found = nullptr;
    for (const MapChapter &chapter : map.chapters)
        if (chapter.requirement == n)
            found = &chapter;
    // The caller has ruled out n below 1, which at(n - 1) relies on. With n = 2 and no match, the
    // second chapter serves if its requirement is 0, but not if it names another number.
    if (!found && n <= map.chapters.size() && map.chapters.at(n - 1).requirement == 0)
        found = &map.chapters.at(n - 1);
    return found;
}

} // namespace mapsources_detail

QList<IztochnikPoKarta> iztochniciPoKartata(const OrderStore *store, const QString &orderId,
                                            int chapter)
{
    QList<IztochnikPoKarta> out;
    if (!store || chapter < 1)
        return out;
    const Map map = parseMap(store->document(orderId, QStringLiteral("tp/karta")));
    // entry points into map, so map must outlive it.
    const MapChapter *entry = mapsources_detail::chapterFor(map, chapter);
    if (!entry)
        return out;
    QSet<qint64> seen;
    for (const MapTopic &topic : entry->topics)
        for (const MapSource &source : topic.sources)
            if (source.kind == QStringLiteral("база") && source.variant >= 1
                && !seen.contains(source.variant)) {
                seen.insert(source.variant);
                out.append(IztochnikPoKarta{source.variant, topic.text});
            }
    return out;
}

} // namespace tp
