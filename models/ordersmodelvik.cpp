// The quantity viewer's map of the outside water and sewer networks: the
// book is loaded and computed anew at each call, its plan book gives the
// pages and the drawn elements, and the transcribed input is shown as report
// tables beside the estimate and the designer's bill.
#include "models/ordersmodel.h"

#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/numbers.h"
#include "domains/kol/plainbook.h"
#include "domains/vik/document.h"
#include "domains/vik/estimate.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/plangeometry.h"
#include "domains/vik/plantable.h"
#include "domains/vik/viewing.h"
#include "models/quantitymaps.h"

#include <QColor>
#include <QHash>
#include <QSet>

#include <cmath>

namespace {

using qtymap::qtyBox;
using qtymap::qtyFlat;

// The text of one cell of a markup's row. A column outside the row, including the -1 that
// vikLastColumn gives for a missing title, yields an empty string, so callers pass a column
// without checking it first.
QString vikCell(const kol::PlainMarkup &m, int column)
{
    return column >= 0 && column < m.values.size() ? kol::ks::toText(m.values.at(column)) : QString();
}

// The number in one cell, or 0 when the column is outside the row or the cell holds something
// other than a number. A real zero looks the same as a missing value, so a caller that must tell
// them apart has to check the column itself, as the branch for derived items does.
double vikNumber(const kol::PlainMarkup &m, int column)
{
    if (column < 0 || column >= m.values.size())
        return 0;
    const kol::ks::Value &v = m.values.at(column);
    return v.kind == kol::ks::Value::Kind::Number ? v.number : 0;
}

// Searches from the end, so when several columns share the title the rightmost one wins. Returns
// -1 when none has it, which vikCell and vikNumber both accept as an absent column.
int vikLastColumn(const kol::PlainBook &plan, const QString &title)
{
    for (qsizetype i = plan.columns.size() - 1; i >= 0; --i)
        if (plan.columns.at(i).title == title)
            return int(i);
    return -1;
}

// Shortens a title for the label on the drawing, without adding an ellipsis. The limit counts
// UTF-16 units, and a text of exactly 24 comes back whole.
QString vikFirst24(const QString &text)
{
    return text.size() > 24 ? text.left(24) : text;
}

// The points as the sheet is shown: turned with the sheet's rotation about
// its page. A sheet whose page size is unknown keeps its points as stored:
// turning them about a page of −1 × −1 would place them nowhere.
QPolygonF vikTurned(const QPolygonF &points, const kol::Sheet *sheet, const QHash<QString, QSizeF> &sizes)
{
    if (!sheet)
        return points;
    const auto size = sizes.constFind(sheet->id);
    if (size == sizes.constEnd())
        return points;
    // Width and height are those of the page before it is turned. The quarter turns below use them
    // to keep the points inside the turned page, whose sides are swapped.
    const double w = size->width();
    const double h = size->height();
    QPolygonF out;
    out.reserve(points.size());
    for (const QPointF &p : points) {
        // On a page of 600 × 800 the point (100, 50) becomes (50, 500) at 270, (500, 750) at 180
        // and (750, 100) at 90. The quarter turns give points of an 800 × 600 page, which is why
        // vikQuantitiesMap swaps width and height for the same two rotations. Any other value
        // leaves the points as stored.
        switch (sheet->rotation) {
        case 270:
            out << QPointF(p.y(), w - p.x());
            break;
        case 180:
            out << QPointF(w - p.x(), h - p.y());
            break;
        case 90:
            out << QPointF(h - p.y(), p.x());
            break;
        default:
            out << p;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Totals per network and pipe, structure or item.

struct VikTotal
{
    // Network and name together are the key of a total. The colour is no part of it: the first
    // element that opens the total sets the colour for all that follow.
    QString net;
    QString name;
    QString color;
    // Pieces and metres are kept apart because one total can receive both: each span adds one
    // piece and its length.
    qint64 count = 0;
    double length = 0;
    double exc = 0;
    double back = 0;
    double shor = 0;
};

// Finds the total of that network and name or appends a new one, so the list keeps the order in
// which the names first appear. The reference points into the list, and a later call that appends
// may move the elements, so it must be used before the next call.
VikTotal &vikTotal(QList<VikTotal> &totals, const QString &net, const QString &name, const QColor &color)
{
    for (VikTotal &t : totals)
        if (t.net == net && t.name == name)
            return t;
    totals.append(VikTotal{net, name, color.name(), 0, 0, 0, 0, 0});
    return totals.last();
}

// The name under which a structure is totalled; a depth class of 0 or less leaves the bare name.
// Structures from the routes and counted shafts both get their name here, so equal kinds of equal
// class in one network fall into one total.
QString vikStructureName(const QString &structure, double depthClass)
{
    return depthClass > 0 ? QStringLiteral("%1 до %2 m").arg(structure, vik::fixed(depthClass, 2)) : structure;
}

// Builds the totals in three passes over one list: spans by pipe, structures by kind and depth
// class, then the items of the book. The order of the passes is the order of the rows in the view,
// except where a later element joins a total that is already there.
QVariantList vikTotals(const vik::Book &book, const vik::Result &result)
{
    QList<VikTotal> totals;
    for (const vik::Span &s : result.spans) {
        VikTotal &t = vikTotal(totals, vik::netInfo(s.net).name, s.pipe, vik::netColor(s.net));
        t.count += 1;
        t.length += s.length;
        t.exc += s.excavation;
        t.back += s.backfill;
        t.shor += s.shoring;
    }
    for (const vik::Structure &s : result.structures)
        vikTotal(totals, vik::netInfo(s.net).name, vikStructureName(s.kind, s.depthClass),
                 vik::netColor(s.net).darker(125))
            .count += 1;
    // An item reaches the totals in one of two ways: by an estimate row of its own, or through a
    // shaft row that has absorbed it. An item with neither adds nothing.
    for (const vik::Item &item : book.items) {
        const QString net = vik::netInfo(item.net).name;
        const QString name = item.name.simplified();
        // The estimate row is found by its key, built from the item's number. Its quantity is used
        // rather than the one written in the item, so that the totals agree with the estimate.
        if (const vik::Row *row = result.row(QStringLiteral("елемент: %1").arg(item.no))) {
            const double q = row->quantity;
            const QColor color = vik::netColor(item.net).darker(150);
            // The unit decides where the quantity goes. Counted units are rounded to whole pieces,
            // 2.5 giving 3, and metres add to the length. For any other unit there is no column to
            // sum in, so the quantity becomes part of the name; items that differ in quantity then
            // stay on separate lines.
            if (vik::countedUnit(item.unit))
                vikTotal(totals, net, name, color).count += qint64(std::round(q));
            else if (item.unit.simplified() == u"m")
                vikTotal(totals, net, name, color).length += q;
            else
                vikTotal(totals, net,
                         QStringLiteral("%1 — %2 %3").arg(name, vik::qtyText(q, item.unit), item.unit), color);
            continue;
        }
        // Without a row of its own the item may be merged into a row for shafts. It is then
        // totalled under that row's reference and depth class, with the item's own number of
        // spots. The break stops at the first such row, so the item is counted once.
        for (const vik::Row &row : result.rows) {
            if (row.element != u"шахта" || !row.itemNos.contains(item.no))
                continue;
            vikTotal(totals, net, vikStructureName(row.reference, row.value), vik::netColor(item.net).darker(125))
                .count += item.spotCount();
            break;
        }
    }
    // A total of zero is shown as an empty cell rather than as 0. The flag chooses between the two
    // number formats: lengths use one, volumes and shoring the other.
    const auto sum = [](double x, bool fixed) {
        return x > 0 ? (fixed ? vik::fixed(x, 2) : vik::num(x, 2)) : QString();
    };
    QVariantList out;
    for (const VikTotal &t : std::as_const(totals))
        out << QVariantMap{{QStringLiteral("net"), t.net},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("color"), t.color},
                           {QStringLiteral("count"), int(t.count)},
                           {QStringLiteral("length"), sum(t.length, false)},
                           {QStringLiteral("exc"), sum(t.exc, true)},
                           {QStringLiteral("back"), sum(t.back, true)},
                           {QStringLiteral("shor"), sum(t.shor, true)}};
    return out;
}

// ---------------------------------------------------------------------------
// Report tables of the transcribed input.

// One column of a report table: its title, width in the view's pixels and
// whether it is right-aligned.
QVariantMap columnMap(const QString &title, int width, bool right)
{
    return {{QStringLiteral("t"), title}, {QStringLiteral("w"), width}, {QStringLiteral("r"), right}};
}

// One report table for the view. Cells have no names of their own and are matched to the columns
// by position, so each row must list its cells in the order of the columns, optional ones
// included.
QVariantMap vikBlock(const QString &title, const QString &sub, const QVariantList &cols, const QVariantList &rows)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("sub"), sub},
            {QStringLiteral("cols"), cols},
            {QStringLiteral("rows"), rows}};
}

// A row without a key, for tables whose lines stand for no single element on the drawing.
QVariantMap vikRow(const QStringList &cells)
{
    return {{QStringLiteral("cells"), cells}};
}

// The key ties the row to a drawn element. It begins with a letter for the sort of element, such
// as "Ш|" for a structure or "Б|" for a stub, followed by its name or number.
QVariantMap vikRow(const QStringList &cells, const QString &key)
{
    return {{QStringLiteral("cells"), cells}, {QStringLiteral("key"), key}};
}

QString vikNetName(vik::Net net)
{
    return vik::netInfo(net).name;
}

// Tells whether b continues a: the descriptions are equal and b is exactly the next page. The
// order of the arguments matters, since page 5 follows page 4 but not the other way round.
bool vikSamePage(const vik::PageEntry &a, const vik::PageEntry &b)
{
    return a.file == b.file && a.kind == b.kind && a.title == b.title && a.note == b.note && a.routes == b.routes
           && b.page == a.page + 1;
}

// The state of a run of pages that vikInventoryBlock has joined. The run must hold at least one
// page. Its first page speaks for the others in file, kind and routes, because vikSamePage
// requires these to be equal; only the page numbers differ.
QString vikPageStatus(const vik::Book &book, const QList<const vik::PageEntry *> &run)
{
    const vik::PageEntry &first = *run.first();
    switch (first.kind) {
    case vik::PageKind::None:
        return QStringLiteral("не е описана");
    case vik::PageKind::Profile: {
        // With three routes listed and two of them found in the book the text is "преписани 2 от
        // 3". The case of no routes has to be tested first, because 0 of 0 would otherwise pass as
        // fully transcribed.
        const qsizetype n = first.routes.size();
        const qsizetype k = std::count_if(first.routes.cbegin(), first.routes.cend(),
                                          [&](const QString &r) { return book.hasBranch(r); });
        if (n == 0)
            return QStringLiteral("без трасета в описа");
        if (k == n)
            return QStringLiteral("преписан");
        return QStringLiteral("преписани %1 от %2").arg(k).arg(n);
    }
    case vik::PageKind::Plan:
    case vik::PageKind::Assembly: {
        // Gathers the sheets calibrated on the pages of the run. File names are compared without
        // regard to case here, while vikSamePage compares them exactly.
        QStringList ids;
        for (const vik::PageEntry *page : run)
            for (const kol::Sheet &s : book.sheets)
                if (s.page == page->page && s.file.compare(first.file, Qt::CaseInsensitive) == 0)
                    ids << s.id;
        // The number of sheets against the number of pages: three pages with three sheets list the
        // sheet ids, three pages with two give "калибрирани 2 от 3", and none gives the text for
        // not calibrated.
        const qsizetype m = ids.size();
        const qsizetype p = run.size();
        if (m == p)
            return QStringLiteral("лист %1").arg(ids.join(QStringLiteral(", ")));
        if (m > 0)
            return QStringLiteral("калибрирани %1 от %2").arg(m).arg(p);
        return QStringLiteral("не е калибриран");
    }
    // Other kinds of page need no transcription or calibration to report, so their state stays
    // empty.
    default:
        return {};
    }
}

// Lists the inventory with neighbouring pages of the same description joined in one row. Only
// entries next to each other in the list are joined: pages 3, 4, 5 and 7 with equal descriptions
// give the rows "3–5" and "7".
QVariantMap vikInventoryBlock(const vik::Book &book)
{
    QVariantList rows;
    // The loop has no step of its own; i jumps to the first page after the run at the end of the
    // body. Each new page is compared with the last one of the run and not with the first, since
    // the page number must grow by one each time.
    for (qsizetype i = 0; i < book.pages.size();) {
        // The run holds pointers into the book's page list, which is not changed while the table
        // is built.
        QList<const vik::PageEntry *> run{&book.pages.at(i)};
        qsizetype j = i + 1;
        while (j < book.pages.size() && vikSamePage(*run.last(), book.pages.at(j)))
            run << &book.pages.at(j++);
        const vik::PageEntry &first = *run.first();
        const QString pages = run.size() >= 2
                                  ? QStringLiteral("%1–%2").arg(first.page).arg(run.last()->page)
                                  : QString::number(first.page);
        rows << vikRow({first.file, pages, vik::pageKindName(first.kind), first.title,
                        first.routes.join(QStringLiteral("; ")), vikPageStatus(book, run), first.note});
        i = j;
    }
    const QVariantList cols{columnMap(QStringLiteral("Файл"), 300, false),
                            columnMap(QStringLiteral("Стр."), 70, false),
                            columnMap(QStringLiteral("Вид"), 150, false),
                            columnMap(QStringLiteral("Заглавие"), 360, false),
                            columnMap(QStringLiteral("Трасета"), 300, false),
                            columnMap(QStringLiteral("Състояние"), 170, false),
                            columnMap(QStringLiteral("Бележка"), 260, false)};
    return vikBlock(QStringLiteral("Страници на чертежите — описът"),
                    QStringLiteral("всяка страница на всеки прикачен PDF; докато има неописана страница, "
                                   "непреписан профил или некалибриран лист, сметката е незавършена"),
                    cols, rows);
}

// One row per typical trench section. Bedding and sand cover are stored in metres and multiplied
// by 100 for their columns in centimetres, so 0.1 is shown as 10.
QVariantMap vikTrenchBlock(const vik::Book &book)
{
    QVariantList rows;
    for (const vik::Trench &t : book.trenches) {
        QString shoring = vik::shoringName(t.shoring);
        // A depth from which shoring applies is added to the name only when it is above zero;
        // otherwise the name stands alone.
        if (t.shoringFrom > 0)
            shoring += QStringLiteral(" над %1 m").arg(vik::num(t.shoringFrom, 2));
        // The words for an assumed section appear only when no file is given. An assumed trench
        // that does name a file shows that source like the others.
        const QString sheet = t.assumed && t.file.isEmpty() ? QStringLiteral("по допускане")
                                                            : vik::sourceText(t.file, t.page);
        // A negative sand cover means that none is given and is shown as a dash, while 0 is a
        // value and is shown as a number. A top cut of 0, in contrast, leaves its cell empty.
        rows << vikRow({t.id, t.name, t.widthText(), vik::num(t.bedding * 100, 2),
                        t.sandOver >= 0 ? vik::num(t.sandOver * 100, 2) : QStringLiteral("—"), t.backfill,
                        t.backfillFromExcavation ? QStringLiteral("с изкопаната земна маса")
                                                 : QStringLiteral("доставен материал"),
                        shoring, t.topCut > 0 ? vik::num(t.topCut, 2) : QString(), vik::num(t.manualPct, 2),
                        sheet});
    }
    const QVariantList cols{columnMap(QStringLiteral("Траншея"), 70, false),
                            columnMap(QStringLiteral("За какво"), 190, false),
                            columnMap(QStringLiteral("B, m"), 200, false),
                            columnMap(QStringLiteral("Подложка, cm"), 90, true),
                            columnMap(QStringLiteral("Пясък над, cm"), 96, true),
                            columnMap(QStringLiteral("Обратна засипка"), 250, false),
                            columnMap(QStringLiteral("Засипка от"), 160, false),
                            columnMap(QStringLiteral("Укрепване"), 130, false),
                            columnMap(QStringLiteral("Приспадане, m"), 96, true),
                            columnMap(QStringLiteral("Ръчен, %"), 70, true),
                            columnMap(QStringLiteral("Лист"), 300, false)};
    return vikBlock(QStringLiteral("Траншеи — типовите напречни профили"), QString(), cols, rows);
}

// A form for comparing names: outer spaces are dropped, inner runs of white space become one space
// and letters are lowered. It is used for matching only and is not shown.
QString vikSimpleLower(const QString &text)
{
    return text.simplified().toLower();
}

// One table per route: a subtitle with the sums of its computed spans, then a row for each point
// of the profile. Some columns depend on the data, and the same flags steer both the headings and
// the cells, so the two must be changed together.
QVariantMap vikRouteBlock(const vik::Route &route, const vik::Result &result)
{
    double length = 0;
    double excavation = 0;
    // Spans are tied to their route by name and not by a pointer or number, hence the normalised
    // key. It is computed once here, before the loop over all spans.
    const QString routeKey = vikSimpleLower(route.name);
    for (const vik::Span &s : result.spans) {
        if (vikSimpleLower(s.route) != routeKey)
            continue;
        length += s.length;
        excavation += s.excavation;
    }
    // All texts go into a single call of arg, which fills the places in one pass. A percent sign
    // followed by a digit inside a route's or sheet's name is therefore not taken for another
    // place to fill.
    const QString sub =
        QStringLiteral("%1 · траншея %2 · %3 m%4 · изкоп %5 m³ · върху %6%7")
            .arg(vik::sourceText(route.file, route.page), route.trench.isEmpty() ? QStringLiteral("—") : route.trench,
                 vik::num(length, 2),
                 route.labelLength > 0 ? QStringLiteral(" (по надпис %1)").arg(vik::num(route.labelLength, 2))
                                       : QString(),
                 vik::fixed(excavation, 2),
                 route.parts.isEmpty() ? QStringLiteral("никой лист")
                                       : QStringLiteral("лист ") + route.sheetsText(),
                 route.stage.isEmpty() ? QString() : QStringLiteral(" · ") + vik::normalizeStage(route.stage));

    // The column of measured depths appears when at least one point has some. Points without any
    // then get an empty cell, which keeps the later cells under their headings.
    const bool depths = std::any_of(route.points.cbegin(), route.points.cend(),
                                    [](const vik::Point &p) { return !p.depths.isEmpty(); });
    // The stage column is shown when the whole result is staged, and also when only a point of
    // this route names a stage.
    const bool staged = result.staged || std::any_of(route.points.cbegin(), route.points.cend(),
                                                     [](const vik::Point &p) { return !p.stage.isEmpty(); });
    // With two or more parts the route runs over several sheets, so coordinates need the sheet's
    // name before them and the column is made wider.
    const bool manyParts = route.parts.size() >= 2;

    QVariantList cols{columnMap(QStringLiteral("Точка"), 90, false),
                      columnMap(QStringLiteral("Съоръжение"), 230, false),
                      columnMap(QStringLiteral("Общо, m"), 80, true),
                      columnMap(QStringLiteral("Кота терен"), 90, true),
                      columnMap(QStringLiteral("Кота дъно тръба"), 130, true),
                      columnMap(QStringLiteral("Кота изкоп"), 130, true),
                      columnMap(QStringLiteral("Дълбочина, m"), 110, true)};
    if (depths)
        cols << columnMap(QStringLiteral("Дълбочини по профила, m"), 260, false);
    cols << columnMap(QStringLiteral("Тръба до следващата"), 170, false)
         << columnMap(QStringLiteral("Наклон"), 70, true);
    if (staged)
        cols << columnMap(QStringLiteral("Етап"), 90, false);
    cols << columnMap(QStringLiteral("Място, pt"), manyParts ? 220 : 120, true)
         << columnMap(QStringLiteral("Бележка"), 320, false);

    QVariantList rows;
    // Pipe, slope and stage in a point's row describe the stretch from this point to the next one,
    // while the levels and the depth belong to the point itself.
    for (qsizetype i = 0; i < route.points.size(); ++i) {
        const vik::Point &p = route.points.at(i);
        QStringList cells{p.name, p.structure, vik::fixed(p.station, 2),
                          p.hasTerrain ? vik::fixed(p.terrain, 2) : QString(), vik::pairText(p.invert, 2),
                          vik::pairText(p.bottom, 2), vik::pairText(p.depth, 2)};
        if (depths) {
            QStringList list;
            for (double d : p.depths)
                list << vik::num(d, 3);
            cells << list.join(QStringLiteral("; "));
        }
        cells << p.pipe << (p.hasSlope ? vik::num(p.slope, 4) : QString());
        // The last point starts no stretch, so its stage stays empty. For the others the point's
        // own stage comes first, and the normalised stage of the route fills in when the point has
        // none.
        if (staged) {
            QString stage;
            if (i + 1 < route.points.size())
                stage = !p.stage.isEmpty() ? p.stage : vik::normalizeStage(route.stage);
            cells << stage;
        }
        // A point with no place on any sheet says so in words, so that it is not mistaken for a
        // cell left empty.
        QString places = QStringLiteral("няма");
        if (!p.places.isEmpty()) {
            // The sheet is named when the route has several parts or the point itself has several
            // places. Otherwise the bare coordinates are enough, because there is just one sheet
            // they can belong to.
            const bool named = manyParts || p.places.size() >= 2;
            QStringList list;
            for (const vik::PointPlace &place : p.places) {
                const QString xy =
                    QStringLiteral("%1; %2").arg(vik::num(place.pos.x(), 1), vik::num(place.pos.y(), 1));
                list << (named ? QStringLiteral("%1: %2").arg(place.sheet, xy) : xy);
            }
            places = list.join(QStringLiteral(" · "));
        }
        cells << places;
        cells << (p.shared ? (p.note.isEmpty() ? QStringLiteral("общ изкоп") : QStringLiteral("общ изкоп · ") + p.note)
                           : p.note);
        // Only a point with a structure gets a key; a structure text of nothing but spaces counts
        // as none. The other rows stay without a link to an element.
        const QString key =
            p.structure.trimmed().isEmpty() ? QString() : QStringLiteral("Ш|%1").arg(p.name.simplified());
        rows << vikRow(cells, key);
    }
    return vikBlock(QStringLiteral("Трасе „%1“ — %2").arg(route.name, vikNetName(route.net)), sub, cols, rows);
}

// Lists the stretches that have no profile, with their length, depth and trench taken from the
// book and their excavation from the computed span. The stage column is added to headings and
// cells under the same flag.
QVariantMap vikStubBlock(const vik::Book &book, const vik::Result &result)
{
    QVariantList cols{columnMap(QStringLiteral("№"), 44, true),
                      columnMap(QStringLiteral("Мрежа"), 150, false),
                      columnMap(QStringLiteral("Участък"), 240, false),
                      columnMap(QStringLiteral("Тръба"), 190, false),
                      columnMap(QStringLiteral("L, m"), 90, true),
                      columnMap(QStringLiteral("Начин"), 70, false),
                      columnMap(QStringLiteral("Дълбочина, m"), 96, true),
                      columnMap(QStringLiteral("Траншея"), 70, false)};
    if (result.staged)
        cols << columnMap(QStringLiteral("Етап"), 90, false);
    cols << columnMap(QStringLiteral("Изкоп, m³"), 150, true)
         << columnMap(QStringLiteral("Върху лист"), 80, false)
         << columnMap(QStringLiteral("Лист"), 280, false)
         << columnMap(QStringLiteral("Бележка"), 320, false);

    QVariantList rows;
    for (const vik::Stub &s : book.stubs) {
        // The span of a stub is recognised by an empty route and the stub's number; the route test
        // keeps spans of profiles out. The search does not stop at a match, so the last one would
        // count if there were several.
        const vik::Span *span = nullptr;
        for (const vik::Span &candidate : result.spans)
            if (candidate.route.isEmpty() && candidate.stubNo == s.no)
                span = &candidate;
        // Three outcomes: no span leaves the cell empty, a computed span gives its volume, and a
        // span that was not computed gives a dash with the reason from its note.
        QString excavation;
        if (span)
            excavation = span->computed ? vik::fixed(span->excavation, 2)
                                        : QStringLiteral("— (%1)").arg(span->note);
        // Repeated stretches show the number and the length of one of them, as in "3 × 4" for
        // three of 4 m, not the product.
        const QString length = s.count >= 2 ? QStringLiteral("%1 × %2").arg(s.count).arg(vik::num(s.length, 2))
                                            : vik::num(s.length, 2);
        QStringList cells{QString::number(s.no), vikNetName(s.net), s.name, s.pipe, length, s.how,
                          s.hasDepth ? vik::num(s.depth, 2) : QString(), s.trench};
        if (result.staged) {
            // In a staged result a stub without a stage gets the common text for no stage instead
            // of an empty cell.
            const QString stage = vik::normalizeStage(s.stage);
            cells << (stage.isEmpty() ? vik::noStage() : stage);
        }
        cells << excavation << (s.sheet.isEmpty() ? QStringLiteral("няма") : s.sheet)
              << vik::sourceText(s.file, s.page) << s.note;
        rows << vikRow(cells, QStringLiteral("Б|%1").arg(s.no));
    }
    return vikBlock(QStringLiteral("Участъци без профил"),
                    QStringLiteral("дължината — по надписа на ситуацията или мерена"), cols, rows);
}

// Lists the counted items. Where the estimate has a row for the item, that row's name and quantity
// are shown in place of the item's own; an item merged into another row keeps its own and names
// that row in the basis.
QVariantMap vikItemBlock(const vik::Book &book, const vik::Result &result)
{
    QVariantList rows;
    for (const vik::Item &item : book.items) {
        const vik::Row *own = result.row(QStringLiteral("елемент: %1").arg(item.no));
        // Says how the quantity relates to the drawing. Spots and a derivation from other items
        // can both apply and are joined; the last wording is used only when neither does, and
        // tells a quantity taken from a length from one that stands as given.
        QStringList drawing;
        if (item.spotCount() > 0) {
            // Each sheet is named once, in the order in which the item's places first mention it.
            QStringList sheets;
            for (const vik::ItemPlace &place : item.places)
                if (!sheets.contains(place.sheet))
                    sheets << place.sheet;
            drawing << QStringLiteral("%1 места, лист %2").arg(item.spotCount()).arg(sheets.join(QStringLiteral(", ")));
        }
        if (!item.qtyOf.isEmpty())
            drawing << QStringLiteral("= ") + item.ofText();
        if (drawing.isEmpty())
            drawing << (item.qtyFrom.isEmpty() ? QStringLiteral("не — с числото си") : QStringLiteral("по дължината"));
        QString basis = item.basis;
        // Without a row of its own the item is looked up among the rows that combine several
        // items. If more than one holds its number, the last one is named. An item found in none
        // keeps its basis unchanged.
        if (!own) {
            const vik::Row *merged = nullptr;
            for (const vik::Row &row : result.rows)
                if (row.itemNos.contains(item.no))
                    merged = &row;
            if (merged)
                basis += QStringLiteral(" · ") + QStringLiteral("в ред %1 „%2“").arg(merged->number, merged->name);
        }
        const vik::GroupInfo *group = vik::findGroup(item.group);
        // Spots on the drawing take precedence, then a derivation from other items. An item with
        // neither has nothing drawn and gets no key. The "П|" prefix is the one by which
        // vikQuantitiesMap recognises derived markups.
        const QString key = item.spotCount() >= 1 ? QStringLiteral("Е|%1").arg(item.no)
                            : !item.qtyOf.isEmpty() ? QStringLiteral("П|%1|1").arg(item.no)
                                                    : QString();
        // An unknown group shows the text stored in the item instead of a title.
        rows << vikRow({QString::number(item.no), vikNetName(item.net), group ? group->title : item.group,
                        own ? own->name : item.name, item.unit,
                        vik::qtyText(own ? own->quantity : item.qty, item.unit),
                        drawing.join(QStringLiteral(" · ")), basis, vik::sourceText(item.file, item.page), item.note},
                       key);
    }
    const QVariantList cols{columnMap(QStringLiteral("№"), 44, true),
                            columnMap(QStringLiteral("Мрежа"), 150, false),
                            columnMap(QStringLiteral("Група"), 130, false),
                            columnMap(QStringLiteral("Наименование"), 360, false),
                            columnMap(QStringLiteral("Мярка"), 60, false),
                            columnMap(QStringLiteral("К-во"), 80, true),
                            columnMap(QStringLiteral("Върху чертежа"), 260, false),
                            columnMap(QStringLiteral("Основание"), 300, false),
                            columnMap(QStringLiteral("Лист"), 280, false),
                            columnMap(QStringLiteral("Бележка"), 260, false)};
    return vikBlock(QStringLiteral("Съоръжения и арматура — броеното"),
                    QStringLiteral("с място върху чертежа — бройка на него; производното — на местата, от които е "
                                   "сметнато; от спецификация или детайл — с числото си в сметката"),
                    cols, rows);
}

// Shows for each calibrated sheet how far it has been looked through. The loop goes over the
// sheets and not over the records, so a sheet that nobody has started is listed too.
QVariantMap vikSeenBlock(const vik::Book &book)
{
    QVariantList rows;
    for (const kol::Sheet &sheet : book.sheets) {
        const vik::Seen *seen = book.seenOf(sheet.id);
        // The value -1 stands for a sheet with no record or no regions looked at yet. It has to
        // differ from 0, which means that no region is left.
        const int unseen = seen && !seen->regions.isEmpty() ? int(vik::unseen(*seen).size()) : -1;
        // The mark that a sheet is not counted is tested first and outweighs its regions. Such a
        // sheet also shows no number of regions in the last column.
        QString status;
        if (seen && seen->notCounted)
            status = QStringLiteral("на този лист не се брои");
        else if (unseen < 0)
            status = QStringLiteral("не е започнат");
        else if (unseen == 0)
            status = QStringLiteral("прегледан целият");
        else
            status = QStringLiteral("остават %1 парчета").arg(unseen);
        rows << vikRow({sheet.id, sheet.drawing, status,
                        seen && !seen->notCounted ? QString::number(seen->regions.size()) : QString()});
    }
    const QVariantList cols{columnMap(QStringLiteral("Лист"), 70, false),
                            columnMap(QStringLiteral("Чертеж"), 360, false),
                            columnMap(QStringLiteral("Състояние"), 260, false),
                            columnMap(QStringLiteral("Прегледани парчета"), 150, true)};
    return vikBlock(QStringLiteral("Прегледано за броене"),
                    QStringLiteral("листовете се преглеждат парче по парче; докато има непрегледано парче, "
                                   "сметката е незавършена"),
                    cols, rows);
}

// Collects the tables in the order in which the view shows them. An empty part of the book gives
// no table; the routes need no such test, since each makes its own table. The designer's rows are
// appended later by vikReference.
QVariantList vikBlocks(const vik::Book &book, const vik::Result &result)
{
    QVariantList blocks;
    if (!book.pages.isEmpty())
        blocks << vikInventoryBlock(book);
    if (!book.trenches.isEmpty())
        blocks << vikTrenchBlock(book);
    for (const vik::Route &route : book.routes)
        blocks << vikRouteBlock(route, result);
    if (!book.stubs.isEmpty())
        blocks << vikStubBlock(book, result);
    if (!book.items.isEmpty())
        blocks << vikItemBlock(book, result);
    if (!book.seen.isEmpty())
        blocks << vikSeenBlock(book);
    return blocks;
}

// ---------------------------------------------------------------------------
// The estimate beside the designer's bill.

// Annotates the estimate's rows with the designer's quantities, names the
// stage rows by their stage and appends the block of the designer's rows
// that match none of ours; returns the number of big differences.
int vikReference(const vik::Book &book, const vik::Result &result, QVariantMap &estimate, QVariantList &blocks)
{
    // The comparison must outlive the map below, which holds pointers to its rows.
    const QList<vik::CompareRow> comparison = vik::compare(book, result);
    // Leads from the number of an estimate row to its comparison, by way of the key of the
    // result's row. It relies on the estimate map carrying the same number under "code". If two
    // comparisons led to one row, the later would replace the earlier.
    QHash<QString, const vik::CompareRow *> byCode;
    for (const vik::CompareRow &c : comparison)
        if (c.found)
            if (const vik::Row *row = result.row(c.key))
                byCode.insert(row->number, &c);

    int big = 0;
    QVariantList sections;
    // The lists and maps taken out of a QVariant are copies. Rows and sections are therefore
    // edited as copies, gathered in new lists and put back at each level; an edit that is not put
    // back would be lost.
    for (const QVariant &sectionValue : estimate.value(QStringLiteral("sections")).toList()) {
        QVariantMap section = sectionValue.toMap();
        QVariantList rows;
        for (const QVariant &rowValue : section.value(QStringLiteral("rows")).toList()) {
            QVariantMap row = rowValue.toMap();
            if (const vik::CompareRow *c = byCode.value(row.value(QStringLiteral("code")).toString())) {
                // The difference is in percent of the designer's quantity: ours 105 against 100
                // gives +5, ours 90 gives -10. A designer's quantity of 0 would divide by zero, so
                // it is shown as a difference of 0 and does not count as big.
                const double t = c->theirs;
                const double p = t == 0 ? 0 : (c->ours - t) / t * 100;
                row.insert(QStringLiteral("theirs"), vik::qtyText(t, row.value(QStringLiteral("unit")).toString()));
                row.insert(QStringLiteral("pct"),
                           (p > 0 ? QStringLiteral("+") : QString()) + vik::num(p, 1) + QStringLiteral(" %"));
                // The limit includes 5 itself and applies in both directions. It is tested on the
                // unrounded value, not on the text shown.
                const bool isBig = std::abs(p) >= 5;
                row.insert(QStringLiteral("big"), isBig);
                if (!c->note.isEmpty())
                    row.insert(QStringLiteral("note"), c->note);
                if (isBig)
                    ++big;
            }
            // Rows split by stage carry the stage as their group, and it replaces the child's
            // name. Children without a group keep the name they have.
            QVariantList children = row.value(QStringLiteral("children")).toList();
            for (QVariant &childValue : children) {
                QVariantMap child = childValue.toMap();
                const QString group = child.value(QStringLiteral("group")).toString();
                if (!group.isEmpty())
                    child.insert(QStringLiteral("name"), group);
                childValue = child;
            }
            // A row without children does not get an empty list, so the key is present only where
            // it was before.
            if (!children.isEmpty())
                row.insert(QStringLiteral("children"), children);
            rows << row;
        }
        section.insert(QStringLiteral("rows"), rows);
        sections << section;
    }
    estimate.insert(QStringLiteral("sections"), sections);
    // True as soon as the comparison has any row, even when none of them matches a row of ours.
    estimate.insert(QStringLiteral("hasRef"), !comparison.isEmpty());

    QVariantList designerOnly;
    // The rows left out of the matching above. A row without a name shows its key instead, and the
    // table is added only when there is at least one.
    for (const vik::CompareRow &c : comparison)
        if (!c.found)
            designerOnly << vikRow({c.name.isEmpty() ? c.key : c.name, c.unit, vik::qtyText(c.theirs, c.unit), c.note});
    if (!designerOnly.isEmpty())
        blocks << vikBlock(QStringLiteral("Само в сметката на проектанта"),
                           QStringLiteral("редове без съответствие при нас"),
                           {columnMap(QStringLiteral("Наименование"), 420, false),
                            columnMap(QStringLiteral("Мярка"), 70, false),
                            columnMap(QStringLiteral("К-во"), 90, true),
                            columnMap(QStringLiteral("Бележка"), 420, false)},
                           designerOnly);
    return big;
}

} // namespace

// Loads the book of an order and hands it on to vikQuantitiesMap. A version below 1 means that the
// order has no such document; the view then gets only the flag and the name of the part.
QVariantMap OrdersModel::vikQuantities(const QString &orderId) const
{
    int version = 0;
    const vik::Book book = vik::load(store(), orderId, &version);
    if (version < 1)
        return {{QStringLiteral("exists"), false}, {QStringLiteral("part"), QStringLiteral("vik")}};
    return vikQuantitiesMap(store(), orderId, book, version);
}

// Builds the whole map for the view from a book that is already loaded: pages first, then the
// elements that refer to them, then tables and estimate. The store must not be null. The version
// is only passed through to the map.
QVariantMap OrdersModel::vikQuantitiesMap(const OrderStore *store, const QString &orderId, const vik::Book &book,
                                          int version)
{
    const OrderStore &s = *store;
    // The order is fixed: the plan is made from the book and its result. All three stay unchanged
    // in this function, so the pointers into their lists that the hashes below hold remain valid.
    const vik::Result result = vik::compute(book);
    const kol::PlainBook plan = vik::plan(book, result);

    // Pages: one per calibrated sheet and network drawn on it.
    const QHash<QString, QSizeF> sizes = qtymap::qtyPageSizes(s, orderId, book.sheets);
    // Counts the markups for each pair of sheet and layer. A page is looked up by the same joined
    // key, with the layer in the place of the markup's part.
    QHash<QString, int> markupCount;
    for (const kol::PlainMarkup &m : plan.markups)
        ++markupCount[m.sheet + QLatin1Char('|') + m.part];
    QVariantList pageEntries;
    QHash<QString, int> pageIndex;
    const QList<kol::ZmqPage> pages = kol::plainPages(plan);
    // Pages are numbered from 1, which leaves 0 free for an element whose sheet and layer have no
    // page.
    for (int i = 0; i < pages.size(); ++i) {
        const kol::ZmqPage &p = pages.at(i);
        const kol::Sheet *sheet = book.sheet(p.sheet);
        QVariantMap entry = qtymap::qtyPageEntry(i + 1, {p.sheet, p.layer, p.title}, sheet, sizes,
                                                 markupCount.value(p.sheet + QLatin1Char('|') + p.layer));
        // A quarter turn swaps the sides, so a page of 600 × 800 is shown as 800 × 600. This has
        // to agree with vikTurned, which turns the points of the elements in the same two cases.
        if (sheet && (sheet->rotation == 90 || sheet->rotation == 270)) {
            const QVariant w = entry.value(QStringLiteral("width"));
            entry.insert(QStringLiteral("width"), entry.value(QStringLiteral("height")));
            entry.insert(QStringLiteral("height"), w);
        }
        pageIndex.insert(p.sheet + QLatin1Char('|') + p.layer, i + 1);
        pageEntries << entry;
    }

    // The stage and quantity columns are found by title and give -1 if the plan has none. The
    // other cells are read by fixed positions, so a change in the order of the plan's columns must
    // be followed here.
    const int stageColumn = vikLastColumn(plan, vik::stageColumn());
    const int quantityColumn = vikLastColumn(plan, vik::quantityColumn());
    // The key of a span or structure is also the id of its markup. These hashes let the loop below
    // reach the computed values behind each drawn element.
    QHash<QString, const vik::Span *> spans;
    for (const vik::Span &span : result.spans)
        spans.insert(span.key, &span);
    QHash<QString, const vik::Structure *> structures;
    for (const vik::Structure &structure : result.structures)
        structures.insert(structure.key, &structure);
    QHash<int, const vik::Item *> items;
    for (const vik::Item &item : book.items)
        items.insert(item.no, &item);

    QVariantList elements;
    // These two sums cover the spans that the plan draws, because they grow inside the loop over
    // the markups. The sums in vikTotals go over all spans of the result.
    double pipes = 0;
    double excavation = 0;
    int no = 0;
    // Each markup becomes one element, with common fields first and then those of its sort: a
    // span, a structure, a derived item or, failing these, marks that are counted. The tests run
    // in that order and the first that fits decides.
    for (const kol::PlainMarkup &m : plan.markups) {
        // Page 0 means that no page was found, so the page's name is read only for numbers above
        // 0; the list itself starts at 0.
        const int page = pageIndex.value(m.sheet + QLatin1Char('|') + m.part, 0);
        const QPolygonF pts = vikTurned(m.points, book.sheet(m.sheet), sizes);
        const int points = int(m.points.size());
        QVariantMap e{{QStringLiteral("key"), m.id},
                      {QStringLiteral("no"), ++no},
                      {QStringLiteral("page"), page},
                      {QStringLiteral("pageName"),
                       page > 0 ? pageEntries.at(page - 1).toMap().value(QStringLiteral("name")).toString() : QString()},
                      {QStringLiteral("sheet"), m.sheet},
                      {QStringLiteral("layer"), m.part},
                      {QStringLiteral("subject"), m.title},
                      {QStringLiteral("group"), vikCell(m, 1)},
                      {QStringLiteral("kind"), vikCell(m, 1)},
                      {QStringLiteral("level"), vikCell(m, 3)},
                      {QStringLiteral("what"), vikCell(m, 0)},
                      {QStringLiteral("id"), vikCell(m, 4)},
                      {QStringLiteral("pipe"), vikCell(m, 5)},
                      {QStringLiteral("trench"), vikCell(m, 6)},
                      {QStringLiteral("stage"), vikCell(m, stageColumn)},
                      {QStringLiteral("color"), m.color.name()},
                      {QStringLiteral("shape"), m.counted ? QStringLiteral("count") : QStringLiteral("line")},
                      {QStringLiteral("note"), m.notes},
                      {QStringLiteral("pts"), qtyFlat(pts)},
                      {QStringLiteral("holes"), QVariantList()},
                      {QStringLiteral("bbox"), qtyBox(pts)}};
        // Plain numbers beside the formatted texts of the element. A counted markup starts with
        // its number of points, a line with 0, and the branches below overwrite what they know
        // better.
        QVariantMap v{{QStringLiteral("count"), m.counted ? points : 0},
                      {QStringLiteral("length"), 0.0},
                      {QStringLiteral("excavation"), 0.0},
                      {QStringLiteral("backfill"), 0.0},
                      {QStringLiteral("shoring"), 0.0}};
        if (const vik::Span *span = spans.value(m.id)) {
            const QString length = vik::num(span->length, 2);
            e.insert(QStringLiteral("amount"), length);
            e.insert(QStringLiteral("unit"), QStringLiteral("m"));
            e.insert(QStringLiteral("plan"), vik::num(span->planLength, 2));
            // A span that was not computed has a length but no earthworks. Its earthwork texts
            // stay empty instead of showing zeros, and the status gives the reason from the note.
            const bool works = span->computed;
            e.insert(QStringLiteral("depth"), works ? vik::num(span->depthCut, 3) : QString());
            e.insert(QStringLiteral("width"), works ? vik::fixed(span->width, 2) : QString());
            e.insert(QStringLiteral("exc"), works ? vik::fixed(span->excavation, 2) : QString());
            e.insert(QStringLiteral("bed"), works ? vik::fixed(span->bedding, 2) : QString());
            // Sand appears only when there is some, and shoring depends on the span's own flag
            // instead of on whether it was computed.
            e.insert(QStringLiteral("sand"), works && span->sand > 0 ? vik::fixed(span->sand, 2) : QString());
            e.insert(QStringLiteral("back"), works ? vik::fixed(span->backfill, 2) : QString());
            e.insert(QStringLiteral("shor"), span->shored ? vik::fixed(span->shoring, 2) : QString());
            e.insert(QStringLiteral("label"), QStringLiteral("%1 m").arg(length));
            // The common part of the tip and the status, so that both show the same length as the
            // amount.
            const QString a = QStringLiteral("%1 · %2 · L %3 m").arg(span->label, span->pipe, length);
            e.insert(QStringLiteral("tip"), QStringLiteral("%1\n%2").arg(a, m.notes));
            e.insert(QStringLiteral("status"),
                     QStringLiteral("%1 · %2%3")
                         .arg(span->route.isEmpty() ? QStringLiteral("без профил № %1").arg(span->stubNo) : span->route,
                              a,
                              works ? QStringLiteral(" · изкоп %1 m³").arg(vik::fixed(span->excavation, 2))
                                    : QStringLiteral(" · без земни работи (%1)").arg(span->note)));
            v.insert(QStringLiteral("length"), span->length);
            v.insert(QStringLiteral("excavation"), span->excavation);
            v.insert(QStringLiteral("backfill"), span->backfill);
            v.insert(QStringLiteral("shoring"), span->shoring);
            pipes += span->length;
            excavation += span->excavation;
        } else if (const vik::Structure *st = structures.value(m.id)) {
            // A structure is one piece, whatever points its markup has. The depth and the depth
            // class are shown only when above zero.
            e.insert(QStringLiteral("amount"), QStringLiteral("1"));
            e.insert(QStringLiteral("unit"), QStringLiteral("бр."));
            e.insert(QStringLiteral("depth"), st->depth > 0 ? vik::fixed(st->depth, 2) : QString());
            e.insert(QStringLiteral("cls"), st->depthClass > 0 ? vik::fixed(st->depthClass, 2) : QString());
            e.insert(QStringLiteral("label"), st->name);
            e.insert(QStringLiteral("tip"),
                     QStringLiteral("%1 · %2%3\n%4")
                         .arg(st->name, st->kind,
                              st->depthClass > 0 ? QStringLiteral(" · до %1 m").arg(vik::fixed(st->depthClass, 2))
                                                 : QString(),
                              m.notes));
            e.insert(QStringLiteral("status"),
                     QStringLiteral("%1 · %2 · %3%4")
                         .arg(st->name, st->kind, st->routes.join(QStringLiteral(", ")),
                              st->depth > 0 ? QStringLiteral(" · H %1 m → до %2 m")
                                                  .arg(vik::fixed(st->depth, 2), vik::fixed(st->depthClass, 2))
                                            : QString()));
        } else if (m.id.startsWith(QStringLiteral("П|"))) {
            // The item's number is read from the plan as a floating value and cut to a whole one.
            // If no item has that number the pointer is null, and the unit falls back to pieces.
            const vik::Item *item = items.value(int(std::trunc(vikNumber(m, 7))));
            const QString unit = item ? item->unit : QStringLiteral("бр.");
            const double q = vikNumber(m, quantityColumn);
            // Without a quantity column the number of points stands in for the amount, which keeps
            // a missing column from showing as 0.
            const QString amount = quantityColumn >= 0 ? vik::qtyText(q, unit) : QString::number(points);
            e.insert(QStringLiteral("amount"), amount);
            e.insert(QStringLiteral("unit"), unit);
            e.insert(QStringLiteral("label"), QStringLiteral("%1 %2 · %3").arg(amount, unit, vikFirst24(m.title)));
            e.insert(QStringLiteral("tip"), QStringLiteral("%1 · %2 %3\n%4").arg(m.title, amount, unit, m.notes));
            e.insert(QStringLiteral("status"), QStringLiteral("%1 · %2 %3 · %4").arg(m.title, amount, unit, m.notes));
            if (quantityColumn >= 0) {
                // Replaces the count of points set above: 12.5 m derived from four points must
                // count as 0 pieces and 12.5 of length, not as 4 pieces. With no quantity column
                // the count of points stays.
                v.insert(QStringLiteral("count"), vik::countedUnit(unit) ? q : 0.0);
                if (unit.simplified() == u"m")
                    v.insert(QStringLiteral("length"), q);
            }
        } else {
            // Marks counted directly on the sheet: the amount is the number of points, and the
            // fifth cell tells which element they belong to.
            const QString element = vikCell(m, 4);
            e.insert(QStringLiteral("amount"), QString::number(points));
            e.insert(QStringLiteral("unit"), QStringLiteral("бр."));
            e.insert(QStringLiteral("label"), QStringLiteral("%1 × %2").arg(points).arg(vikFirst24(m.title)));
            e.insert(QStringLiteral("tip"),
                     QStringLiteral("%1 · %2 бр.\n%3%4")
                         .arg(m.title)
                         .arg(points)
                         .arg(element, m.notes.isEmpty() ? QString() : QStringLiteral("\n") + m.notes));
            e.insert(QStringLiteral("status"), QStringLiteral("%1 · %2 бр. · %3").arg(m.title).arg(points).arg(element));
        }
        // Put in last, because the element stores a copy and the branches above still change the
        // numbers.
        e.insert(QStringLiteral("v"), v);
        elements << e;
    }

    // The tables and the estimate are made first, since vikReference adds to both. It must run
    // before the map is returned, which takes copies of them.
    QVariantList blocks = vikBlocks(book, result);
    QVariantMap estimate = qtymap::estimateMap(plan.estimate, kol::ks::tablesFor(plan));
    const int bigDiffs = vikReference(book, result, estimate, blocks);

    // The unfinished points are listed after the errors in one list, and their number is also
    // given alone under "pending". The two sums are those of the drawn spans.
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("part"), QStringLiteral("vik")},
            {QStringLiteral("pages"), pageEntries},
            {QStringLiteral("scope"), vik::scopeLines(book)},
            {QStringLiteral("elements"), elements},
            {QStringLiteral("vikTotals"), vikTotals(book, result)},
            {QStringLiteral("blocks"), blocks},
            {QStringLiteral("pipes"), vik::num(pipes, 2)},
            {QStringLiteral("excavation"), vik::fixed(excavation, 2)},
            {QStringLiteral("billRows"), int(result.rows.size())},
            {QStringLiteral("bigDiffs"), bigDiffs},
            {QStringLiteral("staged"), result.staged},
            {QStringLiteral("errors"), result.errors + result.unfinished},
            {QStringLiteral("warnings"), result.warnings},
            {QStringLiteral("pending"), int(result.unfinished.size())},
            {QStringLiteral("version"), version},
            {QStringLiteral("estimate"), estimate}};
}
