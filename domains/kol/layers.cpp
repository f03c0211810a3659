/*
 * Sorts the markups of three quantity books into layers and lists the pages, one sheet seen
 * through one layer each. The templates layersOf and pagesOf serve the architecture and timber
 * books; the steel book has its own pair because its plates are matched by label and compared as
 * outlines. Both ways go sheet by sheet and group by group over the members that onSheet gathers.
 * The layer map is keyed by item number and the pages are read out of it, so both steps must use
 * the same book. Book order decides which surfaces keep the group's layer.
 */
#include "domains/kol/layers.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/elementq.h"
#include "domains/kol/geometry.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/woodbook.h"

#include <algorithm>

namespace kol {

namespace {

// What differs between the two books: the surface method and its cut-outs.
bool isSurface(const ArhItem &item) { return item.method == ArhMethod::Area; }
bool isSurface(const WoodItem &item) { return item.method == WoodMethod::Board; }
const QList<QPolygonF> &cutOuts(const ArhItem &item) { return item.holes; }
const QList<QPolygonF> &cutOuts(const WoodItem &item) { return item.openings; }

// The same overlap rule as the architecture check's.
template<typename Item>
bool overlaps(const Item &a, const Item &b)
{
    // The limit is a thousandth of the smaller area but at least 1, so surfaces that only touch or
    // barely cross do not count. Areas of 5000 and 20000 give a limit of 5; with a smaller area of
    // 300, 0.3 is raised to 1.
    const double limit = std::max(
        0.001 * std::min(polygonArea(a.points), polygonArea(b.points)), 1.0);
    return overlapArea(a.points, cutOuts(a), b.points, cutOuts(b)) > limit;
}

template<typename Book, typename Group>
QList<int> onSheet(const Book &book, const Group &group, const Sheet &sheet)
{
    // Holds positions in book.items, not item numbers, in book order. They are valid only while
    // the item list stays unchanged.
    QList<int> out;
    for (int i = 0; i < book.items.size(); ++i) {
        const auto &item = book.items.at(i);
        if (item.group == group.key && sameSheetId(item.sheet, sheet.id))
            out << i;
    }
    return out;
}

template<typename Book, typename Groups>
QHash<int, QString> layersOf(const Book &book, const Groups &groups)
{
    // An item whose group or sheet is not in the lists matches nothing in onSheet and so gets no
    // entry in the map.
    QHash<int, QString> map;
    for (const Sheet &sheet : book.sheets) {
        for (const auto &group : groups) {
            const QList<int> members = onSheet(book, group, sheet);
            // The distinct kinds in order of first use. This order is the priority: the first kind
            // meets an empty `placed` and so stays on the group's layer.
            QStringList kinds;
            for (const int i : members) {
                const auto &item = book.items.at(i);
                if (isSurface(item) && !kinds.contains(item.kind.trimmed()))
                    kinds << item.kind.trimmed();
            }
            QList<int> placed;
            QStringList separated;
            for (const QString &kind : std::as_const(kinds)) {
                QList<int> ofKind;
                for (const int i : members) {
                    if (isSurface(book.items.at(i)) && book.items.at(i).kind.trimmed() == kind)
                        ofKind << i;
                }
                // A kind is judged as a whole, so one overlapping surface moves all of its
                // surfaces. Overlaps within the kind are not tested. A separated kind does not
                // join `placed`: if B covers A and C covers only B, B gets its own layer and C
                // stays with A.
                const bool covers = std::any_of(ofKind.begin(), ofKind.end(), [&](int i) {
                    return std::any_of(placed.begin(), placed.end(), [&](int j) {
                        return overlaps(book.items.at(i), book.items.at(j));
                    });
                });
                if (covers)
                    separated << kind;
                else
                    placed << ofKind;
            }
            // Members that are not surfaces keep the group's layer, even when their kind text
            // equals a separated kind.
            for (const int i : members) {
                const auto &item = book.items.at(i);
                const QString kind = item.kind.trimmed();
                map.insert(item.no, isSurface(item) && separated.contains(kind)
                                        ? group.name + QStringLiteral(": ") + kind
                                        : group.name);
            }
        }
    }
    return map;
}

template<typename Book, typename Groups>
QList<LayerPage> pagesOf(const Book &book, const Groups &groups, const QHash<int, QString> &layers)
{
    // Expects layers made from this same book; a number missing from the map would read as an
    // empty layer name.
    QList<LayerPage> pages;
    for (const Sheet &sheet : book.sheets) {
        QStringList names;
        for (const auto &group : groups) {
            // The flag puts the group's own layer ahead of its separated ones, whichever item
            // comes first in the book.
            bool base = false;
            QStringList separate;
            for (const int i : onSheet(book, group, sheet)) {
                const QString layer = layers.value(book.items.at(i).no);
                if (layer == group.name)
                    base = true;
                else if (!separate.contains(layer))
                    separate << layer;
            }
            if (base)
                names << group.name;
            names << separate;
        }
        const QString caption = sheet.drawing.isEmpty() ? sheet.file : sheet.drawing;
        // The loop below then has nothing to add, so an empty sheet still gives exactly one page.
        if (names.isEmpty())
            pages << LayerPage{sheet.id, QString(), caption};
        for (const QString &name : std::as_const(names))
            pages << LayerPage{sheet.id, name, caption + QStringLiteral(" — ") + name};
    }
    return pages;
}

} // namespace

QHash<int, QString> arhLayers(const ArhBook &book) { return layersOf(book, arhGroups()); }
QHash<int, QString> woodLayers(const WoodBook &book) { return layersOf(book, woodGroups()); }

QList<LayerPage> arhPages(const ArhBook &book)
{
    return pagesOf(book, arhGroups(), arhLayers(book));
}

QList<LayerPage> woodPages(const WoodBook &book)
{
    return pagesOf(book, woodGroups(), woodLayers(book));
}

namespace {

// The steel layers of one group on one sheet, `members` in book order.
void steelGroupLayers(const SteelBook &book, const SteelGroup &group, const QList<int> &members,
                      QHash<int, QString> &map)
{
    // The outline is worked out once per plate because the pair tests below use it repeatedly.
    struct Plate
    {
        SteelOutline outline;
        QString label; // compact
    };
    QList<Plate> plates;
    QStringList labels;
    for (const int i : members) {
        const SteelItem &item = book.items.at(i);
        if (item.method != SteelMethod::Plate)
            continue;
        plates << Plate{steelOutline(item), steel::compact(item.profile)};
        if (!labels.contains(plates.last().label))
            labels << plates.last().label;
    }
    // These pointers refer to elements of `plates`, so that list must be complete before this
    // point and must not grow or detach while they are in use.
    QList<const Plate *> placed;
    QStringList apart;
    for (const QString &label : std::as_const(labels)) {
        QList<const Plate *> own;
        for (const Plate &p : std::as_const(plates)) {
            if (p.label == label)
                own << &p;
        }
        bool covers = std::any_of(own.begin(), own.end(), [&](const Plate *p) {
            return std::any_of(placed.begin(), placed.end(),
                               [&](const Plate *q) { return steelOverlap(p->outline, q->outline); });
        });
        // Unlike the surfaces of the other books, plates of one label are also tested against each
        // other. Three plates are compared as 0-1, 0-2 and 1-2, stopping at the first hit.
        for (qsizetype a = 0; !covers && a < own.size(); ++a) {
            for (qsizetype b = a + 1; !covers && b < own.size(); ++b)
                covers = steelOverlap(own.at(a)->outline, own.at(b)->outline);
        }
        if (covers)
            apart << label;
        else
            placed << own;
    }
    for (const int i : members) {
        const SteelItem &item = book.items.at(i);
        // The decision was made by compact label, but the name uses the trimmed profile and mark.
        // Plates of one separated label with different marks therefore land on different layers.
        QString name = group.name;
        if (item.method == SteelMethod::Plate && apart.contains(steel::compact(item.profile))) {
            name += QStringLiteral(": ") + item.profile.trimmed();
            if (!item.mark.trimmed().isEmpty())
                name += QLatin1Char(' ') + item.mark.trimmed();
        }
        map.insert(item.no, name);
    }
}

} // namespace

QHash<int, QString> steelLayers(const SteelBook &book)
{
    QHash<int, QString> map;
    for (const Sheet &sheet : book.sheets) {
        for (const SteelGroup &group : steelGroups())
            steelGroupLayers(book, group, onSheet(book, group, sheet), map);
    }
    return map;
}

QList<LayerPage> steelPages(const SteelBook &book)
{
    // A caller that already holds the map should use the other overload, which skips the outline
    // comparisons.
    return steelPages(book, steelLayers(book));
}

QList<LayerPage> steelPages(const SteelBook &book, const QHash<int, QString> &layers)
{
    QList<LayerPage> pages;
    for (const Sheet &sheet : book.sheets) {
        const QString title = sheet.drawing.isEmpty() ? sheet.file : sheet.drawing;
        QStringList names;
        for (const SteelGroup &group : steelGroups()) {
            bool own = false;
            QStringList others;
            for (const int i : onSheet(book, group, sheet)) {
                // Layers are told apart by name alone, so the names must be exactly those that
                // steelGroupLayers builds.
                const QString layer = layers.value(book.items.at(i).no);
                if (layer == group.name)
                    own = true;
                else if (!others.contains(layer))
                    others << layer;
            }
            if (own)
                names << group.name;
            names << others;
        }
        if (names.isEmpty())
            pages << LayerPage{sheet.id, QString(), title};
        for (const QString &name : std::as_const(names))
            pages << LayerPage{sheet.id, name, title + QStringLiteral(" — ") + name};
    }
    return pages;
}

} // namespace kol
