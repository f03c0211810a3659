/*
 * Turns a water and sewer book and its computed result into one plain text report in Bulgarian.
 * reportText fills a single QStringList from top to bottom. The short sections are built in place,
 * and the longer ones come from helpers that append to that same list, so the order of the calls
 * is the order of the text. A section with no data appends nothing, and an empty string put in
 * front of a section becomes the blank line that separates it. Nothing here changes the book or
 * the result.
 */
#include "domains/vik/report.h"

#include "domains/vik/estimate.h"
#include "domains/vik/numbers.h"
#include "domains/vik/stageorder.h"
#include "domains/vik/viewing.h"

#include <algorithm>

namespace vik {

namespace {

QString reportJoin(const QStringList &list, const char *separator)
{
    return list.join(QString::fromUtf8(separator));
}

// The heading must carry a %1, which receives the number of messages. An empty list adds neither
// heading nor blank line, so callers can pass their lists unchecked.
void reportMessages(QStringList &lines, const QString &heading, const QStringList &list)
{
    if (list.isEmpty())
        return;
    // The first dash is written by hand because join puts its separator between entries only: two
    // messages a and b give "- a", a line feed and "- b", held in one list entry.
    lines << QString() << heading.arg(list.size())
          << QStringLiteral("- ") + list.join(QStringLiteral("\n- "));
}

QString sheetsText(const Book &book)
{
    if (book.sheets.isEmpty())
        return QStringLiteral("няма (set_vik_sheet)");
    QStringList parts;
    // The three texts go through a single arg call, which replaces the markers in one pass, so a
    // percent sign inside a drawing name is not taken for a marker. A scale below 1 leaves the
    // "1:n" part out.
    for (const kol::Sheet &s : book.sheets)
        parts << QStringLiteral("%1 „%2“%3")
                     .arg(s.id, s.drawing,
                          s.scale >= 1 ? QStringLiteral(" 1:%1").arg(s.scale) : QString());
    return reportJoin(parts, "; ");
}

// Walks the sheets of the book, not the viewing records, so a sheet without a record still gets an
// entry. The state comes from three facts: whether a record exists, whether it has regions, and
// whether it is flagged as not counted.
QString viewedText(const Book &book)
{
    QStringList parts;
    for (const kol::Sheet &s : book.sheets) {
        const Seen *seen = book.seenOf(s.id);
        if (!seen) {
            parts << QStringLiteral("%1 — не е започнат").arg(s.id);
        } else if (!seen->regions.isEmpty()) {
            // The not-counted flag wins over the remaining pieces: such a sheet is reported
            // without a number even when parts of it are still unseen.
            if (seen->notCounted) {
                parts << QStringLiteral("%1 — без броене").arg(s.id);
            } else {
                const qsizetype left = unseen(*seen).size();
                parts << (left == 0 ? QStringLiteral("%1 — целият").arg(s.id)
                                    : QStringLiteral("%1 — остават %2 парчета").arg(s.id).arg(left));
            }
        } else {
            // A record without regions reads the same as no record at all, unless the sheet is
            // flagged as not counted.
            parts << (seen->notCounted ? QStringLiteral("%1 — без броене").arg(s.id)
                                       : QStringLiteral("%1 — не е започнат").arg(s.id));
        }
    }
    return reportJoin(parts, "; ");
}

// Has two layouts, chosen by the number of structures: up to 60 get a line each with depth and
// routes, while from 61 on they are grouped by kind and listed by name, which keeps the report
// short but drops the depths.
void manholes(QStringList &lines, const Result &result)
{
    if (result.structures.isEmpty())
        return;
    lines << QString()
          << QStringLiteral("Шахти по точките на профилите (дълбочина = кота терен − най-ниската "
                            "кота дъно тръба):");
    if (result.structures.size() <= 60) {
        for (const Structure &s : result.structures) {
            // A depth class of 0 or less means there is no class to print, so the structure is
            // shown as taken by count instead of by depth.
            const QString depth = s.depthClass > 0
                                      ? QStringLiteral("H %1 m → до %2 m")
                                            .arg(fixed(s.depth, 2), fixed(s.depthClass, 2))
                                      : QStringLiteral("по брой");
            // The routes are named only when the structure lies on at least two of them, that is,
            // where routes meet.
            const QString routes = s.routes.size() >= 2
                                       ? QStringLiteral(" · в %1").arg(reportJoin(s.routes, ", "))
                                       : QString();
            lines << QStringLiteral("- %1 · %2 · %3%4").arg(s.name, s.kind, depth, routes);
        }
        return;
    }
    // The two lists run in parallel: names[i] holds the structures of kinds[i]. They must grow
    // together, as the index found in one is used in the other. Kinds keep the order in which they
    // first appear.
    QStringList kinds;
    QList<QStringList> names;
    for (const Structure &s : result.structures) {
        qsizetype i = kinds.indexOf(s.kind);
        if (i < 0) {
            i = kinds.size();
            kinds << s.kind;
            names << QStringList();
        }
        names[i] << s.name;
    }
    for (qsizetype i = 0; i < kinds.size(); ++i)
        lines << QStringLiteral("- %1 — %2 бр.: %3")
                     .arg(kinds.at(i), QString::number(names.at(i).size()),
                          reportJoin(names.at(i), ", "));
}

void bill(QStringList &lines, const Result &result)
{
    if (result.rows.isEmpty())
        return;
    lines << QString() << QStringLiteral("Сметката (№ · наименование · количество · ключ):");
    QString group;
    for (const Row &row : result.rows) {
        // A heading is written whenever the group differs from that of the row before, so the rows
        // must arrive already ordered by group; a group that comes back later gets its heading
        // again. Leading rows with an empty group get none, because the starting value is empty
        // too.
        if (row.group != group) {
            group = row.group;
            lines << group + QLatin1Char(':');
        }
        QString stages;
        // Rows split by stage show the parts in brackets after the total, in the same unit as the
        // row.
        if (!row.parts.isEmpty()) {
            QStringList parts;
            for (const StagePart &part : row.parts)
                parts << QStringLiteral("%1: %2").arg(part.first, qtyText(part.second, row.unit));
            stages = QStringLiteral(" [%1]").arg(reportJoin(parts, " · "));
        }
        lines << QStringLiteral("  %1 · %2 · %3 %4%5 · ключ „%6“")
                     .arg(row.number, row.name, qtyText(row.quantity, row.unit), row.unit, stages,
                          row.key);
    }
}

void comparison(QStringList &lines, const Book &book, const Result &result)
{
    const QList<CompareRow> rows = compare(book, result);
    if (rows.isEmpty())
        return;
    lines << QString()
          << QStringLiteral("Сравнение със сметката на проектанта (тя не е източник — само за "
                            "проверка):");
    for (const CompareRow &row : rows) {
        if (row.found) {
            const double d = compareDelta(row);
            // The plus sign is added by hand for a positive difference; a negative number brings
            // its own minus, and zero stays without a sign.
            lines << QStringLiteral("- %1: при нас %2 %3, при проектанта %4 (%5%6 %)")
                         .arg(row.name, num(row.ours, 2), row.unit, num(row.theirs, 2),
                              d > 0 ? QStringLiteral("+") : QString(), num(d, 1));
        } else {
            // A row that was not matched has just the designer's quantity, so no difference is
            // computed. The key stands in for a missing name, so that the line can still be
            // traced.
            lines << QStringLiteral("- %1: само при проектанта — %2 %3%4")
                         .arg(row.name.isEmpty() ? row.key : row.name, num(row.theirs, 2), row.unit,
                              row.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(row.note));
        }
    }
}

} // namespace

// Reads the result as already computed and just sums, counts and formats it. The book supplies
// what was entered, the result what was derived from it, so both must belong to the same
// computation.
QString reportText(const Book &book, const Result &result)
{
    QStringList lines;
    lines << QStringLiteral("Трасета с профил: %1 · участъци без профил: %2 · съоръжения и арматура: "
                            "%3 реда · траншеи: %4")
                 .arg(book.routes.size())
                 .arg(book.stubs.size())
                 .arg(book.items.size())
                 .arg(book.trenches.size());

    double water = 0;
    double sewer = 0;
    double excavation = 0;
    int withoutEarthworks = 0;
    for (const Span &span : result.spans) {
        // The choice rests on the title text of the net: whatever is not titled exactly so is
        // added to the sewer length. Changing that title elsewhere would silently move the water
        // length to the other sum.
        if (netInfo(span.net).title == QStringLiteral("Водопровод"))
            water += span.length;
        else
            sewer += span.length;
        excavation += span.excavation;
        // Shared spans are left out of this count, so a span without earthworks of its own for
        // that reason is not reported as lacking them.
        if (!span.computed && !span.shared)
            ++withoutEarthworks;
    }
    lines << QStringLiteral("Водопровод: %1 m · канализация: %2 m · изкоп общо: %3 m³%4")
                 .arg(num(water, 2), num(sewer, 2), num(excavation, 2),
                      withoutEarthworks >= 1
                          ? QStringLiteral(" · участъци без земни работи: %1").arg(withoutEarthworks)
                          : QString());

    if (result.pageCount >= 1) {
        // The order must match the markers %1 to %9 in the text below, because each arg call in
        // the loop fills the lowest marker still left. Swapping two entries would print right
        // numbers under wrong labels.
        const QStringList figures = {
            QString::number(result.pageCount),     QString::number(result.profilePages),
            QString::number(result.inventoryRoutes), QString::number(result.writtenRoutes),
            QString::number(result.planPages),     QString::number(result.assemblyPages),
            QString::number(result.calibratedPages), QString::number(result.sheetPages),
            QString::number(result.detailPages),
        };
        QString text = QStringLiteral("Страници на чертежите: %1 — надлъжни профили %2 (трасета по "
                                      "описа %3, записани %4) · ситуации %5 и монтажни планове %6 "
                                      "(калибрирани %7 от %8) · детайли %9 · друго ");
        for (const QString &f : figures)
            text = text.arg(f);
        text += QString::number(result.otherPages);
        if (result.undescribedPages >= 1)
            text += QStringLiteral(" · НЕОПИСАНИ %1").arg(result.undescribedPages);
        lines << text;
    }

    // A span counts as placed when its plan line has at least two points, the least that can draw
    // a line.
    const qsizetype placedSpans = std::count_if(result.spans.cbegin(), result.spans.cend(),
                                                [](const Span &s) { return s.planLine.size() >= 2; });
    const qsizetype placedStructures = std::count_if(result.structures.cbegin(), result.structures.cend(),
                                                     [](const Structure &s) { return s.placed; });
    const qsizetype markedItems = std::count_if(book.items.cbegin(), book.items.cend(),
                                                [](const Item &i) { return i.spotCount() > 0; });
    // This form of arg takes texts, hence the QString::number calls. Filling all seven in one pass
    // also keeps a percent sign in the sheet list from being read as a marker.
    lines << QStringLiteral("Върху ситуацията: участъци %1 от %2 · съоръжения в точките %3 от %4 · "
                            "броено с посочени места %5 от %6 реда · листове: %7")
                 .arg(QString::number(placedSpans), QString::number(result.spans.size()),
                      QString::number(placedStructures), QString::number(result.structures.size()),
                      QString::number(markedItems), QString::number(book.items.size()),
                      sheetsText(book));

    int marked = 0;
    QStringList unplaced;
    for (const Item &item : book.items) {
        marked += item.spotCount();
        // An item is listed when it has no spots and both quantity fields are empty; either field
        // being filled is enough to keep it out.
        if (item.spotCount() == 0 && item.qtyFrom.isEmpty() && item.qtyOf.isEmpty())
            unplaced << QStringLiteral("№ %1 „%2“").arg(QString::number(item.no), item.name.left(40));
    }
    if (marked >= 1)
        lines << QStringLiteral("Отбелязани места на броеното: %1.").arg(marked);
    // The count covers the whole list, but at most 12 items are named: with 15 unplaced items the
    // line says 15, names the first 12 and ends in an ellipsis.
    if (!unplaced.isEmpty())
        lines << QStringLiteral("Без място върху чертеж (по число от спецификация или детайл) са %1 "
                                "реда: %2%3. Което се вижда на лист, се отбелязва на него "
                                "(mark_vik_items).")
                     .arg(QString::number(unplaced.size()), reportJoin(unplaced.mid(0, 12), "; "),
                          unplaced.size() > 12 ? QStringLiteral(" …") : QString());

    if (!book.seen.isEmpty())
        lines << QStringLiteral("Прегледано парче по парче: %1.").arg(viewedText(book));

    if (result.staged) {
        StageParts lengths;
        for (const Span &span : result.spans)
            addStagePart(lengths, span.stage, span.length);
        // The order comes from stageLess and not from plain text comparison. The stable sort
        // leaves stages that compare as equal in the order in which the spans brought them.
        std::stable_sort(lengths.begin(), lengths.end(),
                         [](const StagePart &a, const StagePart &b) { return stageLess(a.first, b.first); });
        QStringList parts;
        for (const StagePart &part : std::as_const(lengths))
            parts << QStringLiteral("%1 — %2 m").arg(part.first, num(part.second, 2));
        lines << QStringLiteral("По етапи (дължина на тръбите): %1.").arg(reportJoin(parts, " · "));
    }

    manholes(lines, result);
    bill(lines, result);
    comparison(lines, book, result);

    const QStringList scope = scopeLines(book);
    if (!scope.isEmpty())
        lines << QString() << QStringLiteral("Обхват:")
              << QStringLiteral("- ") + scope.join(QStringLiteral("\n- "));

    reportMessages(lines, QStringLiteral("ГРЕШКИ (%1) — поправи ги:"), result.errors);
    reportMessages(lines,
             QStringLiteral("НЕЗАВЪРШЕНО (%1) — докато го има, сметката по маркировките е непълна и "
                            "не се записва в Excel и за Zamrik:"),
             result.unfinished);
    reportMessages(lines, QStringLiteral("Предупреждения (%1) — провери всяко на чертежа:"), result.warnings);
    // The closing statement needs all three lists to be empty, so unfinished work alone is enough
    // to withhold it.
    if (result.errors.isEmpty() && result.unfinished.isEmpty() && result.warnings.isEmpty())
        lines << QString()
              << QStringLiteral("Няма грешки и предупреждения; сметката по маркировките съвпада с "
                                "прякото смятане.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace vik
