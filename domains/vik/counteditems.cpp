// The counted items: their checks, the derived quantities counted from
// structures and marked places, and the network rows of the bill (pipes,
// structures by kind and depth class, counted items).
#include "core/bgnum.h"
#include "domains/kol/ks/numbers.h"
#include "domains/vik/compute.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/phases.h"
#include "domains/vik/plangeometry.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vik {

namespace {

// Joins the summed expression to its filters in the generated queries. The spaces at both ends
// belong to it, so callers append conditions directly.
const QString kFrom = QStringLiteral(" ОТ МАРКИРОВКИ КЪДЕТО ");

// Comparison form for pipe texts, structure kinds and sheet names: outer blanks go, inner runs of
// whitespace become one space and case is ignored, so "PE  110 " and "pe 110" fall together. It is
// for comparing only; rows show the original spelling.
QString countedFold(const QString &text)
{
    return text.simplified().toLower();
}

QString itemLabel(const Item &item)
{
    return QStringLiteral("Съоръжения и арматура, № %1").arg(item.no);
}

// Nets are compared by this title rather than by their own value, so different nets sharing a
// title land in the same part of the bill.
QString family(Net net)
{
    return netInfo(net).title;
}

double partsSum(const StageParts &parts)
{
    double total = 0;
    for (const StagePart &part : parts)
        total += part.second;
    return total;
}

// The stage of an item place in a staged book; empty otherwise.
QString placeStage(const Result &result, Work &work, const Item &item, const ItemPlace &place)
{
    return stageLabel(result, work, place.stage, itemLabel(item));
}

// Only reports: the item is left as it is and later phases still compute it, whatever is found
// here. The caller passes the same number set for the whole book, and the marked places' labels
// are gathered into work along the way.
void itemChecks(const Book &book, const Item &item, QSet<int> &numbers, Result &result,
                Work &work)
{
    const QString label = itemLabel(item);
    // Numbers must be unique because the derived amounts and the set of joined items are keyed by
    // them. With numbers 1, 2, 2 only the second 2 is reported, since the first was not yet in the
    // set.
    if (item.no < 1 || numbers.contains(item.no))
        result.errors << QStringLiteral("%1: номерът липсва или се повтаря.").arg(label);
    numbers.insert(item.no);
    if (item.name.trimmed().isEmpty())
        result.errors << QStringLiteral("%1: няма наименование.").arg(label);
    if (item.unit.trimmed().isEmpty())
        result.errors << QStringLiteral("%1: няма мярка.").arg(label);
    if (!findGroup(item.group))
        result.errors << QStringLiteral("%1: непозната група „%2“.").arg(label, item.group);
    // A quantity can come from a length, from other names or from the typed number. The test for a
    // quantity above 0 is reached only when neither of the first two is given, so a derived item
    // may keep 0.
    if (!item.qtyFrom.isEmpty()) {
        if (!lengthSources().contains(item.qtyFrom))
            result.errors << QStringLiteral(
                                 "%1: количеството по дължина е „= L водопровод“, „= L "
                                 "канализация“ или „= L мрежата“.")
                                 .arg(label);
        if (!item.qtyOf.isEmpty())
            result.errors << QStringLiteral(
                                 "%1: количество по дължина и производно количество не вървят "
                                 "заедно.")
                                 .arg(label);
    } else if (item.qtyOf.isEmpty() && item.qty <= 0) {
        result.errors << QStringLiteral("%1: количеството трябва да е над 0.").arg(label);
    }
    if (item.basis.trimmed().isEmpty())
        result.warnings << QStringLiteral(
                               "%1 „%2“: няма основание — откъде е броят (възел, спецификация на "
                               "листа, броено по ситуацията).")
                               .arg(label, item.name.left(50));
    if (item.file.trimmed().isEmpty())
        result.warnings << QStringLiteral("%1 „%2“: не е посочен листът.")
                               .arg(label, item.name.left(50));
    if (item.places.isEmpty())
        return;
    for (const ItemPlace &place : item.places) {
        if (!book.sheet(place.sheet))
            result.errors << QStringLiteral("%1: няма лист „%2“ (set_vik_sheet).")
                                 .arg(label, place.sheet);
        // Labels are collected before the length check below can return, so they reach work even
        // for an item whose places are refused there.
        for (const QString &text : place.labels)
            if (!text.trimmed().isEmpty())
                work.placeLabels << text;
    }
    if (!item.qtyFrom.isEmpty()) {
        result.errors << QStringLiteral("%1: количество по дължина не се посочва с места.")
                             .arg(label);
        return;
    }
    const int points = item.spotCount();
    // Applies to derived items with places too, where the typed quantity covers only the pieces
    // marked directly. A quantity of 5 with 4 marked points is an error; the tolerance only
    // absorbs floating-point noise.
    if (std::abs(item.qty - points) > 1e-6)
        result.errors << QStringLiteral(
                             "%1 „%2“: количеството е %3, а посочените места са %4 — по едно "
                             "място за всеки брой.")
                             .arg(label, item.name.left(50), num(item.qty, 3),
                                  QString::number(points));
}

// Sums, per stage, factor times the count of everything bearing each term's name within the item's
// own part: structures from the profiles first, then counted items. Positions that are known also
// become marks. It reads the structures and the staged flag from the result, so both must be set
// beforehand.
void derive(const Book &book, const Item &item, Result &result, Work &work)
{
    const QString label = itemLabel(item);
    const QString own = family(item.net);
    const QString ownKey = nameKey(item.name);
    StageParts amounts;
    for (const ItemTerm &term : item.qtyOf) {
        const QString key = nameKey(term.name);
        if (term.factor <= 0) {
            result.errors << QStringLiteral("%1: множителят на „%2“ трябва да е над 0.")
                                 .arg(label, term.name);
            continue;
        }
        // A term naming the item itself would make the quantity depend on itself, so it is
        // reported and skipped while the remaining terms still count.
        if (key.isEmpty() || key == ownKey) {
            result.errors << QStringLiteral(
                                 "%1: производното количество е от ДРУГО наименование — не от "
                                 "самия ред.")
                                 .arg(label);
            continue;
        }
        int matches = 0;
        for (const Structure &s : std::as_const(result.structures)) {
            if (family(s.net) != own || nameKey(s.kind) != key)
                continue;
            // Each structure of the kind brings the factor once: three in one stage with factor 2
            // give 6 for that stage.
            addStagePart(amounts, s.stage, term.factor);
            ++matches;
            // A structure without a position on a sheet still counts in the amount; it only gets
            // no mark.
            if (s.placed)
                addMark(result, item.no, term, key, s.sheet, s.stage, s.position);
        }
        for (const Item &other : book.items) {
            if (other.no == item.no || family(other.net) != own || nameKey(other.name) != key)
                continue;
            ++matches;
            // Only items counted directly by places feed a derivation. An item that is itself
            // derived or taken from a length is reported instead, so there are no chains and the
            // order of items in the book does not affect the amounts.
            if (other.qtyOf.isEmpty() && other.qtyFrom.isEmpty() && other.spotCount() > 0) {
                for (const ItemPlace &place : other.places) {
                    QString stage;
                    // Follows the blank-stage rule of stageLabel but does not note the owner,
                    // because the place belongs to the other item and not to the one being
                    // derived.
                    if (result.staged) {
                        stage = normalizeStage(place.stage);
                        if (stage.isEmpty())
                            stage = noStage();
                    }
                    // Five points with factor 2 add 10 to the stage. The amount does not depend on
                    // the sheet being found; only the marks below need it, and they carry the id
                    // of the sheet found in the book.
                    addStagePart(amounts, stage, term.factor * double(place.points.size()));
                    if (const kol::Sheet *sheet = book.sheet(place.sheet))
                        for (const QPointF &p : place.points)
                            addMark(result, item.no, term, key, sheet->id, stage, p);
                }
            } else {
                result.unfinished << QStringLiteral(
                                         "%1 „%2“: „%3“ (ред № %4) не е броено с места върху "
                                         "чертежа — производното се смята само от отбелязаното "
                                         "(mark_vik_items).")
                                         .arg(label, item.name.left(40), other.name.left(40),
                                              QString::number(other.no));
            }
        }
        // Counted per term, so one misspelled name is reported even when the other terms matched.
        // Items refused above for lacking places count as matches and do not raise this second
        // message.
        if (matches == 0)
            result.unfinished << QStringLiteral(
                                     "%1 „%2“: няма съоръжение по профил, нито броено нещо с име "
                                     "„%3“ — провери името (видовете са в check_vik).")
                                     .arg(label, item.name.left(40), term.name);
    }
    // Stored even when empty. A repeated item number replaces the earlier entry, so the last such
    // item's amounts remain.
    work.derived.insert(item.no, amounts);
}

// Spans of one pipe text within a part. The spelling and the diameter come from the first span
// met; lengths are kept per stage and each route is listed once.
struct PipeTally
{
    QString pipe;
    int dn = 0;
    StageParts parts;
    QStringList routes;
};

// Structures of one kind and depth class within a part. The names come from the profiles alone;
// the item numbers and the joined total describe counted items merged into the same row.
struct StructureTally
{
    QString kind;
    double depthClass = 0;
    QStringList names;
    StageParts parts;
    QList<int> itemNos;
    int joinedTotal = 0;
};

void pipeRows(const QString &title, Result &result)
{
    QList<PipeTally> tallies;
    for (const Span &span : std::as_const(result.spans)) {
        if (family(span.net) != title || span.pipe.isEmpty())
            continue;
        const QString key = countedFold(span.pipe);
        auto it = std::find_if(tallies.begin(), tallies.end(),
                               [&key](const PipeTally &t) { return countedFold(t.pipe) == key; });
        if (it == tallies.end()) {
            tallies.append(PipeTally{span.pipe, span.dn, {}, {}});
            it = tallies.end() - 1;
        }
        // The length counts whether or not the span's earthworks were computed, so shared spans
        // and those without a trench still get their pipe.
        addStagePart(it->parts, span.stage, span.length);
        const QString route = span.route.isEmpty() ? QStringLiteral("без профил") : span.route;
        if (!it->routes.contains(route))
            it->routes << route;
    }
    // Stable, so pipes of equal diameter stay in the order in which the spans first brought them.
    std::stable_sort(tallies.begin(), tallies.end(),
                     [](const PipeTally &a, const PipeTally &b) { return a.dn < b.dn; });
    const QString f = condition(QStringLiteral("Част"), title);
    for (const PipeTally &t : std::as_const(tallies))
        (void)addRow(result, QStringLiteral("тръба: %1: %2").arg(title, t.pipe), title,
                     QStringLiteral("Доставка и монтаж на тръби %1").arg(t.pipe), QStringLiteral("m"),
                     t.parts, t.routes.join(QStringLiteral(", ")),
                     QStringLiteral("СУМА [L]") + kFrom + f + QStringLiteral(" И ")
                         + condition(QStringLiteral("Тръба"), t.pipe),
                     0, t.pipe, 0, true);
}

// The title of the item group of the last item with that number; empty
// when there is none.
QString groupTitleOf(const Book &book, int no)
{
    QString title;
    for (const Item &item : book.items) {
        if (item.no != no)
            continue;
        const GroupInfo *group = findGroup(item.group);
        // An unknown group clears a title found earlier under the same number, because the last
        // item decides.
        title = group ? group->title : QString();
    }
    return title;
}

// Tallies the profile structures by kind and depth class, merges counted items of the same name
// into them, orders the tallies and writes one row for each. The numbers of merged items go into
// joined, which itemRows uses to avoid billing them again.
void structureRows(const Book &book, const QString &title, Result &result, Work &work,
                   QSet<int> &joined)
{
    QList<StructureTally> tallies;
    for (const Structure &s : std::as_const(result.structures)) {
        if (family(s.net) != title)
            continue;
        const QString key = countedFold(s.kind);
        auto it = std::find_if(tallies.begin(), tallies.end(), [&](const StructureTally &t) {
            // Depth classes are doubles, hence the tolerance instead of equality. The same kind at
            // 1.5 and at 2.0 makes two tallies.
            return countedFold(t.kind) == key && std::abs(t.depthClass - s.depthClass) < 1e-6;
        });
        if (it == tallies.end()) {
            StructureTally t;
            t.kind = s.kind;
            t.depthClass = s.depthClass;
            tallies << t;
            it = tallies.end() - 1;
        }
        it->names << s.name;
        addStagePart(it->parts, s.stage, 1);
    }

    for (const Item &item : book.items) {
        // Only plain counted items can merge. Those with a length source, derived terms or a depth
        // of their own keep a separate row from itemRows.
        if (family(item.net) != title || item.spotCount() < 1 || !item.qtyFrom.isEmpty()
            || !item.qtyOf.isEmpty() || item.hasDepth)
            continue;
        const QString key = nameKey(item.name);
        auto it = std::find_if(tallies.begin(), tallies.end(), [&](const StructureTally &t) {
            // A counted item without a depth fits only a tally without a depth class; putting it
            // into a class would invent a depth for it.
            return t.depthClass <= 0 && nameKey(t.kind) == key;
        });
        if (it == tallies.end())
            continue;
        // One warning per item is enough. Once it is set the distance search stops, but the loop
        // over places goes on, because every place must still be added to the parts.
        bool warned = false;
        for (const ItemPlace &place : item.places) {
            // Added before the coincidence test, so a place lying on a profile structure is still
            // counted; the warning leaves its removal to the user.
            addStagePart(it->parts, placeStage(result, work, item, place),
                         double(place.points.size()));
            if (warned || place.points.isEmpty())
                continue;
            for (const Structure &s : std::as_const(result.structures)) {
                if (warned)
                    break;
                if (!s.placed || countedFold(s.sheet) != countedFold(place.sheet) || nameKey(s.kind) != key)
                    continue;
                const double mpp = book.mpp(s.sheet);
                for (const QPointF &p : place.points) {
                    // The drawing distance is scaled before it is compared with the limit. Points
                    // 20 units apart at a factor of 0.1 give 2 and raise the warning; 40 units
                    // give 4 and do not.
                    const double d = std::hypot(p.x() - s.position.x(), p.y() - s.position.y()) * mpp;
                    if (d < 3.0) {
                        result.warnings << QStringLiteral(
                                               "%1 „%2“: място на лист %3 съвпада с %4 от профила — "
                                               "брои се два пъти; махни го от броеното.")
                                               .arg(itemLabel(item), item.name.left(40), s.sheet,
                                                    s.name);
                        warned = true;
                        break;
                    }
                }
            }
        }
        it->itemNos << item.no;
        it->joinedTotal += item.spotCount();
        // Must be recorded before itemRows runs for this part, otherwise the same pieces would
        // appear in two rows.
        joined.insert(item.no);
    }

    // Kinds keep the order of first appearance and classes rise within each kind: A 2.0, B, A 1.5
    // becomes A 1.5, A 2.0, B.
    QStringList kinds;
    for (const StructureTally &t : std::as_const(tallies))
        if (!kinds.contains(countedFold(t.kind)))
            kinds << countedFold(t.kind);
    QList<StructureTally> ordered;
    for (const QString &kind : std::as_const(kinds)) {
        QList<StructureTally> same;
        for (const StructureTally &t : std::as_const(tallies))
            if (countedFold(t.kind) == kind)
                same << t;
        std::stable_sort(same.begin(), same.end(), [](const StructureTally &a, const StructureTally &b) {
            return a.depthClass < b.depthClass;
        });
        ordered << same;
    }

    const QString f = condition(QStringLiteral("Част"), title);
    const QString g = condition(QStringLiteral("Група"), structureGroup());
    for (const StructureTally &t : std::as_const(ordered)) {
        const QString k = QStringLiteral("ПРЕДМЕТ = ") + queryLiteral(t.kind)
                          + QStringLiteral(" И [До] = ") + factorText(t.depthClass);
        QString basis = t.names.join(QStringLiteral(", "));
        QString query;
        if (t.itemNos.isEmpty()) {
            query = QStringLiteral("СУМА БРОЙ") + kFrom + g + QStringLiteral(" И ") + f
                    + QStringLiteral(" И ") + k;
        } else {
            QStringList terms;
            QStringList refs;
            // Merged items lie under their own groups, not under the structure group, so each
            // needs its own alternative by group title and item number.
            for (int n : t.itemNos) {
                terms << QStringLiteral("(%1 И [Ред] = %2)")
                             .arg(condition(QStringLiteral("Група"), groupTitleOf(book, n)), QString::number(n));
                refs << QStringLiteral("№ %1").arg(n);
            }
            // The part condition stands outside the brackets and so restricts both the structures
            // and the merged items. Without the outer brackets it would bind only to the first
            // alternative.
            query = QStringLiteral("СУМА БРОЙ") + kFrom + f
                    + QStringLiteral(" И ((%1 И %2) ИЛИ %3)").arg(g, k, terms.join(QStringLiteral(" ИЛИ ")));
            basis += QStringLiteral(" + %1 броени по чертежа (ред %2)")
                         .arg(t.joinedTotal)
                         .arg(refs.join(QStringLiteral(", ")));
        }
        QString key;
        QString name;
        // The class goes into the key as well as the name, so rows of one kind with different
        // depths remain distinct.
        if (t.depthClass > 0) {
            key = QStringLiteral("шахта: %1: %2: %3").arg(title, t.kind, num(t.depthClass, 1));
            name = QStringLiteral("%1 с дълбочина до %2 m").arg(t.kind, fixed(t.depthClass, 2));
        } else {
            key = QStringLiteral("шахта: %1: %2").arg(title, t.kind);
            name = t.kind;
        }
        // Only after a true result is the last row the one just added. When addRow refuses, the
        // last row is another one, or there is none, so the item numbers must not be written.
        if (addRow(result, key, title, name, QStringLiteral("бр."), t.parts, basis, query,
                   t.depthClass, t.kind, 0, true))
            result.rows.last().itemNos = t.itemNos;
    }
}

// Writes a row for each item of the part not already merged into a structure row. The outer loop
// follows the order of the groups and the inner one the order of the book; an item with an unknown
// group matches no pass and gets no row. The quantity comes from lengths, derived amounts, marked
// places or the typed number, in that order of preference.
void itemRows(const Book &book, const QString &title, Result &result, Work &work,
              const QSet<int> &joined)
{
    for (const GroupInfo &group : groups()) {
        for (const Item &item : book.items) {
            if (family(item.net) != title || joined.contains(item.no))
                continue;
            const GroupInfo *own = findGroup(item.group);
            if (!own || own->id != group.id)
                continue;
            QString basis = item.basis.simplified();
            // Puts the separator only between texts, so an item without a basis does not start
            // with a dot.
            const auto appendBasis = [&basis](const QString &text) {
                if (!basis.isEmpty())
                    basis += QStringLiteral(" · ");
                basis += text;
            };
            const QString selfFilter = condition(QStringLiteral("Група"), group.title)
                                       + QStringLiteral(" И [Ред] = %1").arg(item.no);
            const QString unit = item.unit.simplified();
            StageParts parts;
            QString query;
            bool split = true;
            if (!item.qtyFrom.isEmpty()) {
                for (const Span &span : std::as_const(result.spans)) {
                    bool match = false;
                    // "мрежата" takes only spans of exactly the item's net, while the other
                    // sources take the whole part, whatever net the item has.
                    if (item.qtyFrom == QStringLiteral("мрежата"))
                        match = span.net == item.net;
                    else if (item.qtyFrom == QStringLiteral("водопровод"))
                        match = family(span.net) == QStringLiteral("Водопровод");
                    else
                        match = family(span.net) == QStringLiteral("Канализация");
                    if (match)
                        addStagePart(parts, span.stage, span.length);
                }
                const bool ofNet = item.qtyFrom == QStringLiteral("мрежата");
                appendBasis(QStringLiteral("дължината на %1")
                                .arg(ofNet ? netInfo(item.net).name : item.qtyFrom));
                QString where;
                if (item.qtyFrom == QStringLiteral("водопровод"))
                    where = condition(QStringLiteral("Част"), QStringLiteral("Водопровод"));
                else if (item.qtyFrom == QStringLiteral("канализация"))
                    where = condition(QStringLiteral("Част"), QStringLiteral("Канализация"));
                else
                    where = condition(QStringLiteral("Мрежа"), netInfo(item.net).name);
                query = QStringLiteral("СУМА [L]") + kFrom + where;
            } else if (!item.qtyOf.isEmpty()) {
                for (const ItemPlace &place : item.places)
                    addStagePart(parts, placeStage(result, work, item, place),
                                 double(place.points.size()));
                // Filled by derive during checkItems, which therefore has to run first; for a
                // number without an entry the value is an empty list and nothing is added.
                for (const StagePart &part : work.derived.value(item.no))
                    addStagePart(parts, part.first, part.second);
                const int own = item.spotCount();
                appendBasis((own >= 1 ? QStringLiteral("%1 броени + ").arg(own) : QString())
                            + item.ofText());
                // Sums the quantity column instead of counting markings, since with a factor one
                // position need not be worth one piece.
                query = QStringLiteral("СУМА [%1]").arg(quantityColumn()) + kFrom + selfFilter;
                // Without stages everything becomes a single part rounded once, after summing: 7
                // places at factor 0.3 give 2.1, which is 2 in a counted unit and 2.1 otherwise.
                // In a staged book the rounding is left to addRow, per stage.
                if (!result.staged)
                    parts = {{QString(), kol::ks::excelRound(partsSum(parts), countedUnit(unit) ? 0 : 2)}};
            } else if (item.spotCount() >= 1) {
                // The quantity is the number of points, not the typed one. If the two differ,
                // itemChecks has already reported it and the row follows the drawing.
                for (const ItemPlace &place : item.places)
                    addStagePart(parts, placeStage(result, work, item, place),
                                 double(place.points.size()));
                query = QStringLiteral("СУМА БРОЙ") + kFrom + selfFilter;
            } else {
                double qty = item.qty;
                // A counted unit holds whole pieces; the estimate rounds the
                // same way, so both computations agree.
                if (countedUnit(unit) && std::isfinite(qty)
                    && std::abs(qty - std::round(qty)) > 1e-9) {
                    // Reached only for a finite quantity further than 1e-9 from a whole number, so
                    // noise from parsing gives no warning. For 2.4 pieces the row holds 2 and the
                    // warning shows both figures.
                    const double whole = kol::ks::excelRound(qty, 0);
                    result.warnings << QStringLiteral(
                                           "%1 „%2“: количеството %3 %4 не е цяло число — в "
                                           "сметката е %5.")
                                           .arg(itemLabel(item), item.name.simplified().left(40),
                                                // Under a thousandth the digits show, never "0".
                                                std::abs(qty) >= 0.001 ? num(qty, 3) : bgnum::plain(qty, 9), unit,
                                                num(whole, 0));
                    qty = whole;
                }
                // A typed quantity has no places and so no stage: it forms one unlabelled part,
                // and the split flag is cleared below so that addRow does not divide it.
                parts = {{QString(), qty}};
                // Uses the quantity as typed, not the rounded one: 2.4 pieces stay 2,4 in the
                // query while the row holds 2.
                query = QStringLiteral("РЪЧНО %1").arg(factorText(item.qty));
                const QString b = item.basis.simplified();
                if (!b.isEmpty())
                    query += QLatin1Char(' ') + kol::ks::quote(b);
                split = false;
            }
            if (!item.file.isEmpty())
                appendBasis(sourceText(item.file, item.page));
            const QString name = item.hasDepth
                                     ? QStringLiteral("%1 с дълбочина до %2 m")
                                           .arg(item.name.simplified(),
                                                fixed(depthClass(item.depth), 2))
                                     : item.name.simplified();
            (void)addRow(result, QStringLiteral("елемент: %1").arg(item.no), title, name, unit,
                         parts, basis, query, 0, QString(), item.no, split);
        }
    }
}

} // namespace

// All items are checked before the first derivation, so the derivation messages follow the checks.
// Expects the structures and the staged flag in the result, and leaves in work the derived amounts
// that networkRows reads.
void checkItems(const Book &book, Result &result, Work &work)
{
    QSet<int> numbers;
    for (const Item &item : book.items)
        itemChecks(book, item, numbers, result, work);
    for (const Item &item : book.items)
        if (!item.qtyOf.isEmpty())
            derive(book, item, result, work);
}

// Water comes before sewer, each with pipes, then structures, then items. Structures must precede
// items because they fill joined, which starts empty for each part. Needs the spans and structures
// in the result and a finished checkItems.
void networkRows(const Book &book, Result &result, Work &work)
{
    for (const QString &title : {QStringLiteral("Водопровод"), QStringLiteral("Канализация")}) {
        QSet<int> joined;
        pipeRows(title, result);
        structureRows(book, title, result, work, joined);
        itemRows(book, title, result, work, joined);
    }
}

} // namespace vik
