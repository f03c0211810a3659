/*
 * Flattens a book and its computed result into table rows, where a row is a shape on a sheet plus
 * a list of values in a fixed column order. plan() settles the columns first, since they depend on
 * whether the result is staged or has derived items, and keeps the positions of the optional ones
 * in a Layout. Four functions then append to one list: spans, structures, places of items and
 * marks of components. They share markup(), which sizes the value list, so a cell that nobody sets
 * keeps its default. A shape whose sheet is not in the book gives no row.
 */
#include "domains/vik/plantable.h"

#include "domains/vik/estimate.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/plangeometry.h"

#include <QHash>

#include <cmath>

namespace vik {

namespace {

using kol::ks::Value;

// Positions in the list that planColumns() builds. The two orders must stay equal, because cells
// are written by these numbers and titled by that list. The optional columns follow from 17 on and
// take their positions from Layout.
enum Column {
    Group = 0,
    NetName = 1,
    NetTitle = 2,
    RouteCol = 3,
    Element = 4,
    PipeCol = 5,
    TrenchCol = 6,
    RowNo = 7,
    Length = 8,
    Depth = 9,
    To = 10,
    Width = 11,
    Excavation = 12,
    Bedding = 13,
    Sand = 14,
    Backfill = 15,
    Shoring = 16,
};

// Rounds to three decimals, with halves going away from zero: 1.2346 becomes 1.235.
double round3(double x)
{
    return std::round(x * 1000.0) / 1000.0;
}

// Where the optional columns sit for this result. -1 means that the column is absent, so a caller
// must test for >= 0 before using it as an index. `columns` is the full count, from 17 to 20.
struct Layout
{
    int columns = 0;
    int stage = -1;
    int haul = -1;
    int quantity = -1;
};

// A group that findGroup() does not know is shown by its stored text instead of a title.
QString groupTitle(const Item &item)
{
    const GroupInfo *group = findGroup(item.group);
    return group ? group->title : item.group;
}

// Fills what the four kinds of row have in common. The value list gets its full length here
// because the callers assign cells by index, and a QList must not be indexed past its end;
// layout.columns therefore has to cover at least the base columns.
kol::PlainMarkup markup(const Layout &layout, const QString &key, const QString &sheet, Net net,
                        bool counted, const QString &subject, const QPolygonF &points,
                        const QColor &color)
{
    kol::PlainMarkup m;
    m.id = key;
    m.sheet = sheet;
    m.part = netInfo(net).name;
    m.counted = counted;
    m.title = subject;
    m.points = points;
    m.color = color;
    m.values = QList<Value>(layout.columns);
    m.values[NetName] = Value::ofText(netInfo(net).name);
    m.values[NetTitle] = Value::ofText(netInfo(net).title);
    return m;
}

void spanMarkups(const Book &book, const Result &result, const Layout &layout,
                 QList<kol::PlainMarkup> &out)
{
    for (const Span &span : result.spans) {
        // A line needs two points to be drawn. A span that is skipped here is only left out of
        // this table; the computed result still holds it.
        if (span.planLine.size() < 2 || !book.sheet(span.sheet))
            continue;
        kol::PlainMarkup m = markup(layout, span.key, span.sheet, span.net, false,
                                    (netInfo(span.net).title + QLatin1Char(' ') + span.pipe).simplified(),
                                    span.planLine, netColor(span.net));
        m.values[Group] = Value::ofText(sectionGroup());
        m.values[RouteCol] = Value::ofText(span.route.isEmpty() ? QStringLiteral("без профил")
                                                                : span.route);
        m.values[Element] = Value::ofText(span.label);
        m.values[PipeCol] = Value::ofText(span.pipe);
        m.values[TrenchCol] = Value::ofText(span.trench);
        if (span.stubNo > 0)
            m.values[RowNo] = Value::ofNumber(span.stubNo);
        m.values[Length] = Value::ofNumber(span.length);
        QStringList note;
        // The length is written for both kinds of span, the earthwork cells only for a computed
        // one. Otherwise those cells stay unset and the note gives span.note as the reason.
        if (span.computed) {
            m.values[Depth] = Value::ofNumber(round3(span.depthCut));
            m.values[Width] = Value::ofNumber(span.width);
            m.values[Excavation] = Value::ofNumber(span.excavation);
            m.values[Bedding] = Value::ofNumber(span.bedding);
            m.values[Sand] = Value::ofNumber(span.sand);
            m.values[Backfill] = Value::ofNumber(span.backfill);
            m.values[Shoring] = Value::ofNumber(span.shoring);
            // The soil to carry away. With an excavation of 10 and a backfill of 6, 4 is left when
            // the trench is refilled with its own soil, and 10 when it is not. A trench that is
            // not found in the book counts as not refilled.
            if (layout.haul >= 0) {
                const Trench *trench = book.trench(span.trench);
                const bool fromDigging = trench && trench->backfillFromExcavation;
                m.values[layout.haul] = Value::ofNumber(
                    fromDigging ? span.excavation - span.backfill : span.excavation);
            }
            // The depth of the cut is named only where it differs from the mean. The small margin
            // keeps rounding noise from showing the same depth twice; when the two agree, the text
            // is empty and its place in the note vanishes.
            const QString cut = std::abs(span.depthCut - span.depthMean) > 1e-9
                                    ? QStringLiteral(" (за изкопа %1)").arg(num(span.depthCut, 3))
                                    : QString();
            // With a basis the note gives one mean depth and its reason, without one the depths at
            // both ends. The values go through a single arg() call, so a percent sign followed by
            // a digit inside the basis is not taken for a place marker.
            if (!span.depthBasis.isEmpty())
                note << QStringLiteral("L %1 m · дълбочина %2 m — %3%4 · B %5 m")
                            .arg(num(span.length, 2), num(span.depthMean, 3), span.depthBasis, cut,
                                 num(span.width, 3));
            else
                note << QStringLiteral("L %1 m · дълбочина %2 / %3 m%4 · B %5 m")
                            .arg(num(span.length, 2), num(span.depthStart, 2),
                                 num(span.depthEnd, 2), cut, num(span.width, 3));
        } else {
            note << QStringLiteral("L %1 m · без земни работи (%2)").arg(num(span.length, 2), span.note);
        }
        if (layout.stage >= 0)
            m.values[layout.stage] = Value::ofText(span.stage);
        if (span.planLength > 0)
            note << QStringLiteral("по ситуацията %1 m").arg(num(span.planLength, 2));
        if (!span.stage.isEmpty())
            note << span.stage;
        m.notes = note.join(QStringLiteral(" — "));
        out << m;
    }
}

void structureMarkups(const Book &book, const Result &result, const Layout &layout,
                      QList<kol::PlainMarkup> &out)
{
    for (const Structure &s : result.structures) {
        // Only a placed structure has a position to draw, as a polygon of one point. Its depth and
        // levels are written further down only when the depth is above 0, so that an unknown depth
        // is not shown as a measured one.
        if (!s.placed || !book.sheet(s.sheet))
            continue;
        kol::PlainMarkup m = markup(layout, s.key, s.sheet, s.net, true, s.kind,
                                    QPolygonF({s.position}), netColor(s.net).darker(125));
        m.values[Group] = Value::ofText(structureGroup());
        m.values[RouteCol] = Value::ofText(s.routes.join(QStringLiteral(", ")));
        m.values[Element] = Value::ofText(s.name);
        if (s.depth > 0)
            m.values[Depth] = Value::ofNumber(round3(s.depth));
        m.values[To] = Value::ofNumber(s.depthClass);
        if (layout.stage >= 0)
            m.values[layout.stage] = Value::ofText(s.stage);
        if (s.depth > 0)
            m.notes = QStringLiteral("кота терен %1 · кота дъно %2 · дълбочина %3 m")
                          .arg(fixed(s.terrain, 2), fixed(s.invert, 2), fixed(s.depth, 2));
        out << m;
    }
}

// Joins the labels of a place for its note: blank ones and repeats are dropped, and the first
// occurrence sets the order. Up to 40 different labels are shown in full; with 41, the first 40
// are followed by an ellipsis.
QString labelsText(const QStringList &labels)
{
    QStringList kept;
    for (const QString &label : labels) {
        const QString text = label.simplified();
        if (!text.isEmpty() && !kept.contains(text))
            kept << text;
    }
    if (kept.size() > 40)
        return QStringList(kept.mid(0, 40)).join(QStringLiteral(", ")) + QStringLiteral(" …");
    return kept.join(QStringLiteral(", "));
}

void itemMarkups(const Book &book, const Layout &layout, QList<kol::PlainMarkup> &out)
{
    for (const Item &item : book.items) {
        // An item that takes its quantity through qtyFrom gets no row here, even when it has
        // marked places.
        if (item.spotCount() <= 0 || !item.qtyFrom.isEmpty())
            continue;
        int k = 0;
        for (const ItemPlace &place : item.places) {
            const kol::Sheet *sheet = book.sheet(place.sheet);
            if (!sheet || place.points.isEmpty())
                continue;
            // The first drawn place of item 7 has the key Е|7 and the second Е|7|2. The counter
            // moves only past the checks above, so a skipped place leaves no gap in the numbers.
            const QString key = k == 0 ? QStringLiteral("Е|%1").arg(item.no)
                                       : QStringLiteral("Е|%1|%2").arg(item.no).arg(k + 1);
            ++k;
            kol::PlainMarkup m = markup(layout, key, sheet->id, item.net, true,
                                        item.name.simplified(), place.points,
                                        netColor(item.net).lighter(125));
            m.values[Group] = Value::ofText(groupTitle(item));
            m.values[Element] = Value::ofText(item.basis.simplified());
            m.values[RowNo] = Value::ofNumber(item.no);
            if (item.hasDepth)
                m.values[Depth] = Value::ofNumber(item.depth);
            if (layout.stage >= 0) {
                const QString stage = normalizeStage(place.stage);
                m.values[layout.stage] = Value::ofText(stage.isEmpty() ? noStage() : stage);
            }
            // Only an item with qtyOf fills this cell, with one unit per marked point. The share
            // that comes from its components is added by markMarkups() in the same column.
            if (layout.quantity >= 0 && !item.qtyOf.isEmpty())
                m.values[layout.quantity] = Value::ofNumber(double(place.points.size()));
            QStringList note;
            if (!item.note.simplified().isEmpty())
                note << item.note.simplified();
            const QString labels = labelsText(place.labels);
            if (!labels.isEmpty())
                note << labels;
            m.notes = note.join(QStringLiteral(" — "));
            out << m;
        }
    }
}

void markMarkups(const Book &book, const Result &result, const Layout &layout,
                 QList<kol::PlainMarkup> &out)
{
    // Without a derived item the table has no quantity column, and these rows would have no cell
    // for their amount.
    if (layout.quantity < 0)
        return;
    QHash<int, int> running;
    for (const MarkSet &set : result.marks) {
        const kol::Sheet *sheet = book.sheet(set.sheet);
        const Item *item = nullptr;
        // The search does not stop at the first match, so if two items had the same number the
        // later one would be taken.
        for (const Item &candidate : book.items)
            if (candidate.no == set.itemNo)
                item = &candidate;
        if (!sheet || !item || set.positions.isEmpty())
            continue;
        // Numbers the drawn sets of an item from 1, to keep their keys apart: П|7|1, then П|7|2.
        const int n = ++running[set.itemNo];
        kol::PlainMarkup m = markup(layout, QStringLiteral("П|%1|%2").arg(set.itemNo).arg(n),
                                    sheet->id, item->net, true, item->name.simplified(),
                                    QPolygonF(set.positions), netColor(item->net).lighter(150));
        m.values[Group] = Value::ofText(groupTitle(*item));
        m.values[Element] = Value::ofText(
            QStringLiteral("%1 × %2").arg(num(set.factor, 3), set.component));
        m.values[RowNo] = Value::ofNumber(set.itemNo);
        if (layout.stage >= 0)
            m.values[layout.stage] = Value::ofText(set.stage);
        // Each position counts factor times: a factor of 2 on 3 positions gives 6.
        m.values[layout.quantity] = Value::ofNumber(set.factor * double(set.positions.size()));
        m.notes = QStringLiteral("по %1 на всяко „%2“ — %3 места")
                      .arg(num(set.factor, 3), set.component, QString::number(set.positions.size()));
        out << m;
    }
}

} // namespace

// Built on the first call and shared by the later ones. The flag beside a title is true for
// columns that receive numbers and false for those that receive text.
const QList<kol::PlainColumn> &planColumns()
{
    static const QList<kol::PlainColumn> columns = {
        {QStringLiteral("Група"), false},    {QStringLiteral("Мрежа"), false},
        {QStringLiteral("Част"), false},     {QStringLiteral("Трасе"), false},
        {QStringLiteral("Елемент"), false},  {QStringLiteral("Тръба"), false},
        {QStringLiteral("Траншея"), false},  {QStringLiteral("Ред"), true},
        {QStringLiteral("L"), true},         {QStringLiteral("Дълбочина"), true},
        {QStringLiteral("До"), true},        {QStringLiteral("Широчина"), true},
        {QStringLiteral("Изкоп"), true},     {QStringLiteral("Подложка"), true},
        {QStringLiteral("Пясък"), true},     {QStringLiteral("Засипка"), true},
        {QStringLiteral("Укрепване"), true},
    };
    return columns;
}

QList<kol::PlainColumn> planColumns(const Result &result)
{
    // Works on a copy, so the appended columns do not reach the shared base list. plan() relies on
    // the order used here: stage, haul, then quantity at the very end.
    QList<kol::PlainColumn> columns = planColumns();
    if (result.staged)
        columns << kol::PlainColumn{stageColumn(), false} << kol::PlainColumn{haulColumn(), true};
    if (result.derived)
        columns << kol::PlainColumn{quantityColumn(), true};
    return columns;
}

kol::PlainBook plan(const Book &book, const Result &result)
{
    kol::PlainBook out;
    out.sheets = book.sheets;
    out.columns = planColumns(result);
    out.estimate = estimate(result);
    Layout layout;
    layout.columns = int(out.columns.size());
    // The base columns take 0 to 16, so a staged result has its stage at 17 and its haul at 18.
    if (result.staged) {
        layout.stage = int(planColumns().size());
        layout.haul = layout.stage + 1;
    }
    // The quantity column is the last one: 19 in a staged result, 17 otherwise.
    if (result.derived)
        layout.quantity = layout.columns - 1;
    spanMarkups(book, result, layout, out.markups);
    structureMarkups(book, result, layout, out.markups);
    itemMarkups(book, layout, out.markups);
    markMarkups(book, result, layout, out.markups);
    return out;
}

} // namespace vik
