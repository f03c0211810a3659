/*
 * Turns the items of the four take-off books into coloured, labelled shapes for one drawing page.
 * sheetOverlay passes a single list through four add functions; each skips the items whose sheet
 * is not on the page and appends shapes for the rest. The order of the list matters, because
 * drawOverlay paints it from the first entry to the last and later shapes cover earlier ones.
 * Outlines stay in the items' own coordinates, and scaling to pixels is left to the drawing code.
 */
#include "domains/kol/overlay.h"

#include "domains/kol/steelbook.h"
#include "domains/kol/woodseries.h"

namespace kol {

namespace {

const QColor kArhDefault(11, 114, 133);
const QColor kOpening(201, 42, 42);
const QColor kWoodDefault(139, 90, 43);
const QColor kSteelDefault(84, 110, 122);
const QColor kRebarSketch(27, 94, 32);
const QColor kRebarNoSketch(201, 42, 42);
constexpr int kFieldAlpha = 110;

// Whether an item of a book with these sheets lies on the page.
template<typename B>
bool onPage(const B &book, const QString &sheetId, const DrawingPage &page)
{
    // An item whose sheet id the book does not know is skipped. File name and page number must
    // both agree, since one file can hold several drawing pages.
    const auto s = book.sheet(sheetId); // a copy or a pointer, by book
    return s && s->file == page.name && s->page == page.page;
}

OverlayShape shape(const QString &label, const QPolygonF &outline,
                   const QList<QPolygonF> &holes, const QColor &color, bool filled)
{
    return OverlayShape{label, outline, holes, color, filled};
}

QString numberLabel(int number)
{
    return QStringLiteral("№%1").arg(number);
}

QPolygonF around(const QPointF &p, bool diamond)
{
    // The marker reaches 3 units each way in the coordinates of p, so it scales with the picture.
    // Around (10, 20) the diamond has the corners (10, 17), (13, 20), (10, 23) and (7, 20).
    const double x = p.x(), y = p.y();
    if (diamond)
        return QPolygonF({QPointF(x, y - 3), QPointF(x + 3, y), QPointF(x, y + 3), QPointF(x - 3, y)});
    return QPolygonF({QPointF(x - 3, y - 3), QPointF(x + 3, y - 3), QPointF(x + 3, y + 3),
                      QPointF(x - 3, y + 3)});
}

void addCounts(QList<OverlayShape> &out, int number, const QPolygonF &points, const QColor &color)
{
    // The number goes on the first point alone: a count of five gives five squares but one label,
    // and an item without points adds nothing.
    for (int i = 0; i < points.size(); ++i)
        out << shape(i == 0 ? numberLabel(number) : QString(), around(points.at(i), false), {},
                     color, true);
}

// A field, its direction line and the members laid over it.
void addSeries(QList<OverlayShape> &out, const WoodItem &item, const QColor &color, double mpp)
{
    QColor field = color;
    field.setAlpha(kFieldAlpha);
    out << shape(numberLabel(item.no), item.points, item.openings, field, true);
    // The direction is the outline's first edge, so the order of an item's points carries meaning.
    // With fewer than two points there is no edge and at(1) would be out of range.
    if (item.points.size() >= 2)
        out << shape(QString(), QPolygonF({item.points.at(0), item.points.at(1)}), {}, color, false);
    for (const SeriesMember &m : seriesMembers(item, mpp))
        out << shape(QString(), QPolygonF({m.line.p1(), m.line.p2()}), {}, color, false);
}

void addArh(QList<OverlayShape> &out, const ArhBook &book, const DrawingPage &page)
{
    for (const ArhItem &item : book.items) {
        if (!onPage(book, item.sheet, page))
            continue;
        const ArhGroup *g = arhGroup(item.group);
        const QColor color = item.method == ArhMethod::Opening ? kOpening
            : g                                                ? g->color
                                                               : kArhDefault;
        // A count's points are separate marks, not a ring. Of the other methods Area alone is
        // closed and filled; the rest become open lines.
        if (item.method == ArhMethod::Count)
            addCounts(out, item.no, item.points, color);
        else
            out << shape(numberLabel(item.no), item.points, item.holes, color,
                         item.method == ArhMethod::Area);
    }
}

void addWood(QList<OverlayShape> &out, const WoodBook &book, const DrawingPage &page)
{
    for (const WoodItem &item : book.items) {
        if (!onPage(book, item.sheet, page))
            continue;
        const WoodGroup *g = woodGroup(item.group);
        const QColor color = g ? g->color : kWoodDefault;
        if (item.method == WoodMethod::Member)
            out << shape(numberLabel(item.no), item.points, {}, color, false);
        else if (item.method == WoodMethod::Series)
            addSeries(out, item, color, book.mpp(item.sheet));
        else
            out << shape(numberLabel(item.no), item.points, item.openings, color, true);
    }
}

void addSteel(QList<OverlayShape> &out, const SteelBook &book, const DrawingPage &page)
{
    for (const SteelItem &item : book.items) {
        if (!onPage(book, item.sheet, page))
            continue;
        const SteelGroup *g = steelGroup(item.group);
        const QColor color = g ? g->color : kSteelDefault;
        switch (item.method) {
        case SteelMethod::Member:
            out << shape(numberLabel(item.no), item.points, {}, color, false);
            break;
        case SteelMethod::Series:
            addSeries(out, item.asWood(), color, book.mpp(item.sheet));
            break;
        case SteelMethod::Plate:
            out << shape(numberLabel(item.no), item.points, item.openings, color, true);
            break;
        case SteelMethod::Count:
            addCounts(out, item.no, item.points, color);
            break;
        }
    }
}

void addStructural(QList<OverlayShape> &out, const Book &book, const DrawingPage &page)
{
    for (const Element &e : book.elements) {
        if (!onPage(book, e.sheet, page))
            continue;
        // Step 2 of an element named K1 reads K1/2; a step below 1 leaves the bare name.
        const QString label = e.step >= 1 ? e.name + QStringLiteral("/%1").arg(e.step) : e.name;
        out << shape(label, e.outline, e.holes, kindColor(e.kind), true);
    }
    // Rebar notes come after the elements so that their small diamonds are not covered by the
    // filled outlines.
    for (const Rebar &r : book.rebars) {
        if (!onPage(book, r.sheet, page))
            continue;
        out << shape(QStringLiteral("№%1 %2").arg(QString::number(r.no), r.zm7Text()),
                     around(QPointF(r.x, r.y), true), {},
                     r.hasSketch() ? kRebarSketch : kRebarNoSketch, true);
    }
}

} // namespace

QList<OverlayShape> sheetOverlay(const OrderBooks &books, const DrawingPage &page)
{
    QList<OverlayShape> out;
    addArh(out, books.arh, page);
    addWood(out, books.wood, page);
    addSteel(out, books.steel, page);
    addStructural(out, books.book, page);
    return out;
}

} // namespace kol
