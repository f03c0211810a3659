/*
 * Turns the five book types into table rows for a spreadsheet-like listing. Each tablesFor
 * overload walks the book's pages in order, picks the items whose sheet and layer (or part) belong
 * to the page, fills a Measure and passes it with notes and extra columns to markupRow, whose row
 * goes to addMarkup. An item that matches no page yields no row. Page numbers are positions in the
 * page list plus one, so the order of that list fixes them. Rebar notes also add one row per item
 * to the separate rebar table.
 */
#include "domains/kol/ks/booktables.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/elementq.h"
#include "domains/kol/layers.h"
#include "domains/kol/num.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"
#include "domains/kol/woodseries.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kol::ks {

namespace {
namespace booktables {

// Compared with the page's layer to find the pages that carry the rebar notes, so it must stay
// equal to the layer name that zmqPages gives them.
const QString kRebarLayer = QStringLiteral("армировка");
const QString kDash = QStringLiteral(" — ");

// "дължина" for a straight two-point line, "полилиния" otherwise.
QString lineKind(const QPolygonF &points)
{
    return points.size() == 2 ? QStringLiteral("дължина") : QStringLiteral("полилиния");
}

// Text that does not parse leaves the slope and its factor in `m` at their defaults; no error is
// reported.
void applySlope(const QString &text, Measure &m)
{
    Slope slope;
    if (parseSlope(text, &slope)) {
        m.slope = slope.text();
        m.slopeFactor = slope.factor();
    }
}

Value text(const QString &t) { return Value::ofText(t); }

// Accepts the Latin N and the Cyrillic Н, which look alike but are different characters, in either
// case. Any other mark is listed as "ф".
bool ribbed(const QString &mark)
{
    const QString m = mark.toUpper();
    return m == u"N" || m == u"Н";
}

// The last valid shape given for item `index` of the note; null when none.
const RebarShape *itemShape(const Rebar &rebar, int index)
{
    // The result points into rebar.shapes, so it holds only while the note lives and its shapes
    // are unchanged. Positions count from 0, like the item index.
    const RebarShape *found = nullptr;
    for (const RebarShape &s : rebar.shapes) {
        if (s.position == index && s.isValid())
            found = &s;
    }
    return found;
}

// Adds one markup row with the note's totals, then one rebar row for each of its items. `position`
// belongs to the caller and runs on through all notes and pages, so item numbers do not restart.
void addRebarNote(Tables &tables, const Rebar &r, const ZmqPage &page, int pageNo, int &position)
{
    const QString subject = r.element.isEmpty() ? QStringLiteral("Армировка") : r.element;
    const QString note = rebarNotes(r);
    Measure m;
    m.kind = QStringLiteral("армировка");
    m.unit = QStringLiteral("kg");
    m.record = r.zm7Text();
    const QList<RebarItem> items = r.items();
    for (const RebarItem &item : items) {
        // A multiplier below 1 counts as one element. 12 bars in 3 elements are 36 bars; at a
        // length of 250 cm they make 36 × 250 / 100 = 90 m, and at 0.9 kg/m 81 kg. The conversion
        // to double comes before the product, so it cannot overflow an int.
        const double bars = double(item.count) * std::max(1, item.multiplier);
        const double metres = item.length * bars / 100;
        m.count += bars;
        m.length += metres;
        m.weight += metres * item.kgPerMeter();
    }
    m.quantity = m.weight;
    const Columns columns{{QStringLiteral("Елемент"), text(r.element)},
                          {QStringLiteral("Ниво"), text(r.level)}};
    // The markup row and all rebar rows of the note share this id, so it is not unique across the
    // two tables.
    const QString id = QStringLiteral("R|%1").arg(r.no);
    tables.addMarkup(markupRow(subject, m, page.title, pageNo, note, columns, id));
    // The per-item figures repeat the arithmetic of the totals above. Change both together, or the
    // rebar rows no longer add up to the markup row.
    for (int i = 0; i < items.size(); ++i) {
        const RebarItem &item = items.at(i);
        const RebarShape *shape = itemShape(r, i);
        const int elements = std::max(1, item.multiplier);
        const double bars = double(item.count) * elements;
        const double metres = item.length * bars / 100;
        // Formats this item alone, while the markup row's record holds the text of the whole note.
        const QString record = formatRebar({item});
        Row row;
        row.values = {
            {QStringLiteral("ПОЗИЦИЯ"), Value::ofNumber(++position)},
            {QStringLiteral("ЕЛЕМЕНТ"), text(subject)},
            {QStringLiteral("ЧЕРТЕЖ"), text(page.title)},
            {QStringLiteral("СТРАНИЦА"), Value::ofNumber(pageNo)},
            {QStringLiteral("ЗАПИС"), text(record)},
            {QStringLiteral("КЛАС"), text(ribbed(item.mark) ? QStringLiteral("N") : QStringLiteral("ф"))},
            {QStringLiteral("Ø"), Value::ofNumber(item.diameter)},
            {QStringLiteral("ЕЛЕМЕНТИ"), Value::ofNumber(elements)},
            {QStringLiteral("ПРЪТИ"), Value::ofNumber(bars)},
            {QStringLiteral("L"), Value::ofNumber(item.length)},
            {QStringLiteral("ДЪЛЖИНА"), Value::ofNumber(metres)},
            {QStringLiteral("КГ_М"), Value::ofNumber(item.kgPerMeter())},
            {QStringLiteral("ТЕГЛО"), Value::ofNumber(metres * item.kgPerMeter())},
            {QStringLiteral("ФОРМА"), text(shape ? shapeName(shape->kind) : QString())},
            {QStringLiteral("РАЗМЕРИ"), text(shape ? shapeDims(*shape) : QString())}};
        row.columns = columns;
        row.id = id;
        // Must follow the filling of row.values, where `position` is incremented; built earlier,
        // the label would show the previous number. All three texts go in with one arg call, so a
        // "%" sequence in the subject is not taken for a placeholder.
        row.label = QStringLiteral("поз. %1 · %2 · %3").arg(QString::number(position), record, subject);
        tables.rebar.rows << row;
    }
}

void addElement(Tables &tables, const Book &book, const Element &e, const ZmqPage &page, int pageNo)
{
    // The scale is that of the element's own sheet, since sheets of one book can differ in it.
    const ElementQ q = compute(e, book.mpp(e.sheet));
    const KindInfo *kind = kindInfo(e.kind);
    Measure m;
    m.kind = QStringLiteral("площ");
    // Unit and quantity hang on the same test and must change together. A volume of 5 m³ with an
    // area of 20 m² is listed as 5 m³; with volume 0 it is listed as 20 m². The area field keeps
    // its value either way.
    m.unit = q.volume > 0 ? QStringLiteral("m³") : QStringLiteral("m²");
    m.quantity = q.volume > 0 ? q.volume : q.area;
    m.length = m.perimeter = q.perimeter;
    m.area = q.area;
    m.volume = q.volume;
    m.edgeArea = q.formwork;
    m.height = std::max(e.height, 0.0);
    // A kind that kindInfo does not know gives an empty first part; the level is still shown.
    const QString subject = QStringLiteral("%1 · %2").arg(kind ? kind->plural : QString(), e.level);
    const Columns columns{{QStringLiteral("Елемент"), text(elementName(e))},
                          {QStringLiteral("Ниво"), text(e.level)}};
    tables.addMarkup(markupRow(subject, m, page.title, pageNo, elementNotes(e), columns, e.key()));
}

// The rows of the items of one book that share the layer pages: each item
// lies on the page of its sheet whose layer is the item's.
template<typename Item, typename AddFn>
void byPages(const QList<ZmqPage> &pages, const QList<Item> &items,
             const QHash<int, QString> &layers, AddFn add)
{
    // Pages form the outer loop, so rows come out page by page and, within a page, in book order.
    // `add` gets the item's index, which callers use on the book's own list; `items` must
    // therefore be that very list.
    for (int p = 0; p < pages.size(); ++p) {
        const ZmqPage &page = pages.at(p);
        for (int i = 0; i < items.size(); ++i) {
            const Item &item = items.at(i);
            // An item number absent from `layers` reads as an empty layer name, so the item lands
            // only on a page whose layer is empty too.
            if (onLayeredSheet(item.sheet, page.sheet) && layers.value(item.no) == page.layer)
                add(i, page, p + 1);
        }
    }
}

// Takes the figures from `q`, already computed, and picks which of them is the row's quantity.
// Fields that a method does not set stay at the Measure's defaults.
Measure arhMeasure(const ArhItem &item, const ArhQ &q)
{
    Measure m;
    // Walls, openings and counted items carry no slope in the table, even when the item has a
    // slope text.
    if (item.method == ArhMethod::Area || item.method == ArhMethod::Line)
        applySlope(item.slope, m);
    switch (item.method) {
    case ArhMethod::Area:
        m.kind = QStringLiteral("площ");
        m.unit = q.volume > 0 ? QStringLiteral("m³") : QStringLiteral("m²");
        m.quantity = q.volume > 0 ? q.volume : q.area;
        m.length = m.perimeter = q.perimeter;
        m.area = q.area;
        m.volume = q.volume;
        m.edgeArea = q.edgeArea;
        m.height = std::max(item.height, 0.0);
        break;
    case ArhMethod::Wall:
    case ArhMethod::Opening:
        // A wall is a polyline even with two points; an opening drawn with two points is a plain
        // length.
        m.kind = item.method == ArhMethod::Wall ? QStringLiteral("полилиния") : lineKind(item.points);
        // Without an area the row falls back to running metres: 12 m with area 30 m² is listed as
        // 30 m², with area 0 as 12 m.
        m.unit = q.area > 0 ? QStringLiteral("m²") : QStringLiteral("m");
        m.quantity = q.area > 0 ? q.area : q.length;
        m.length = q.length;
        m.area = q.area;
        m.height = item.height;
        break;
    case ArhMethod::Line:
        m.kind = QStringLiteral("полилиния");
        m.unit = QStringLiteral("m");
        m.quantity = m.length = q.length;
        break;
    case ArhMethod::Count:
        m.kind = QStringLiteral("брой");
        m.unit = QStringLiteral("бр");
        m.quantity = m.count = q.count;
        break;
    }
    return m;
}

// Gives the measure of one row. `pieces` must be at least 1, as it divides the totals of a Member;
// the other methods ignore it.
Measure woodMeasure(const WoodItem &item, const WoodQ &q, int pieces)
{
    Measure m;
    m.material = QStringLiteral("дърво");
    m.height = std::max(item.h, 0.0);
    m.width = std::max(item.b, 0.0);
    applySlope(item.slope, m);
    switch (item.method) {
    case WoodMethod::Member:
        m.kind = lineKind(item.points);
        // `q` covers all the equal pieces and the caller adds one row for each, so every row takes
        // its share: 4 pieces of 20 m in total give four rows of 5 m. Undivided, the table would
        // count them 4 times over.
        m.length = q.length / pieces;
        m.area = q.area / pieces;
        m.volume = q.volume / pieces;
        // The first positive one of volume, area and length decides. The quantity below follows
        // the same chain and must stay in step with it.
        m.unit = m.volume > 0 ? QStringLiteral("m³")
                 : m.area > 0 ? QStringLiteral("m²")
                              : QStringLiteral("m");
        m.quantity = m.volume > 0 ? m.volume : m.area > 0 ? m.area : m.length;
        break;
    case WoodMethod::Series:
        m.kind = QStringLiteral("през стъпка");
        m.length = q.length;
        m.area = q.area;
        m.volume = q.volume;
        m.count = q.pieces;
        m.step = item.step;
        // Series and boards take unit and quantity as computed, with no choice made here.
        m.unit = q.unit;
        m.quantity = q.quantity;
        break;
    case WoodMethod::Board:
        m.kind = QStringLiteral("площ");
        m.length = m.perimeter = q.perimeter;
        m.area = q.area;
        m.volume = q.volume;
        m.edgeArea = q.edgeArea;
        m.unit = q.unit;
        m.quantity = q.quantity;
        break;
    }
    return m;
}

// Joins the item's drawn geometry with the computed result `r`. Lengths and counts are worked out
// here from the item, while the profile, masses, surface and plate area come from `r`.
Measure steelMeasure(const SteelBook &book, const SteelItem &item, const SteelResult &r)
{
    Measure m;
    m.material = QStringLiteral("стомана");
    applySlope(item.slope, m);
    const double mpp = book.mpp(item.sheet);
    switch (item.method) {
    case SteelMethod::Member:
        m.kind = lineKind(item.points);
        // A length read from the label, in metres, wins over the one measured on the drawing; only
        // without it does the scale matter.
        m.length = item.labelLength > 0 ? item.labelLength : drawnLength(item.asWood(), mpp).first;
        m.unit = QStringLiteral("m");
        m.quantity = m.length;
        break;
    case SteelMethod::Series: {
        const WoodItem wood = item.asWood();
        // The members are laid out again here, because their lengths can differ and the row needs
        // both the sum and the number. Members of 4, 5 and 6 m give a length of 15 m and a count
        // of 3.
        const QList<SeriesMember> members = seriesMembers(wood, mpp);
        for (const SeriesMember &member : members)
            m.length += member.length;
        m.count = double(members.size());
        m.area = seriesFieldArea(wood, mpp);
        m.step = item.step;
        m.kind = QStringLiteral("през стъпка");
        m.unit = QStringLiteral("m");
        m.quantity = m.length;
        break;
    }
    case SteelMethod::Plate:
        m.kind = QStringLiteral("площ");
        m.area = r.area;
        m.length = m.perimeter = r.perimeter;
        m.unit = QStringLiteral("m²");
        m.quantity = m.area;
        break;
    case SteelMethod::Count:
        m.kind = QStringLiteral("брой");
        // Each point stands for one piece, so an item without points counts 0.
        m.count = double(item.points.size());
        m.unit = QStringLiteral("бр");
        m.quantity = m.count;
        break;
    }
    // With an unresolved profile the row shows the item's own text, so the reader still sees what
    // was entered, and the family stays empty.
    const bool resolved = r.resolution.kind != steel::ResolvedKind::Unknown;
    m.profile = resolved ? r.resolution.designation : item.profile.trimmed();
    // The family's title, as the schedule's "Семейство" shows it.
    m.family = resolved ? r.resolution.familyTitle : QString();
    m.grade = r.grade;
    m.mark = item.mark.trimmed();
    m.markCount = r.markCount;
    // After a failed computation the unit mass, weight and surface stay at their defaults, while
    // geometry and names are still listed.
    if (r.error.isEmpty()) {
        m.unitMass = r.unitMass;
        // Weight and surface cover all copies of the mark: 120 kg with a mark count of 3 gives 360
        // kg. Unit mass, length and quantity are not multiplied, so the weight need not equal unit
        // mass times length.
        m.weight = r.mass * r.markCount;
        m.surface = r.surface * r.markCount;
    }
    m.thickness = r.resolution.t;
    m.density = r.density;
    return m;
}

} // namespace booktables
} // namespace

// Builds the row that every markup in the document's tables shares. All fields are written each
// time, also those the method left at their defaults, so a row never lacks a key. It only builds
// the row; the caller adds it to the tables.
Row markupRow(const QString &subject, const Measure &m, const QString &pageName, int pageNo,
              const QString &note, const Columns &columns, const QString &id)
{
    Row row;
    QHash<QString, Value> &v = row.values;
    v.reserve(int(markupFields().size()));
    v.insert(QStringLiteral("ПРЕДМЕТ"), Value::ofText(subject));
    v.insert(QStringLiteral("ВИД"), Value::ofText(m.kind));
    // The same for every row; the page's own layer serves only to choose the page and is not
    // listed here.
    v.insert(QStringLiteral("СЛОЙ"), Value::ofText(QStringLiteral("Default")));
    v.insert(QStringLiteral("ПОМЕЩЕНИЕ"), Value::ofText(QString()));
    v.insert(QStringLiteral("ЧЕРТЕЖ"), Value::ofText(pageName));
    v.insert(QStringLiteral("СТРАНИЦА"), Value::ofNumber(pageNo));
    v.insert(QStringLiteral("МЯРКА"), Value::ofText(m.unit));
    v.insert(QStringLiteral("КОЛИЧЕСТВО"), Value::ofNumber(m.quantity));
    v.insert(QStringLiteral("ДЪЛЖИНА"), Value::ofNumber(m.length));
    v.insert(QStringLiteral("ПЕРИМЕТЪР"), Value::ofNumber(m.perimeter));
    v.insert(QStringLiteral("ПЛОЩ"), Value::ofNumber(m.area));
    v.insert(QStringLiteral("ОБЕМ"), Value::ofNumber(m.volume));
    v.insert(QStringLiteral("ОБРАМЧВАНЕ"), Value::ofNumber(m.edgeArea));
    v.insert(QStringLiteral("БРОЙ"), Value::ofNumber(m.count));
    v.insert(QStringLiteral("ТЕГЛО"), Value::ofNumber(m.weight));
    v.insert(QStringLiteral("ВИСОЧИНА"), Value::ofNumber(m.height));
    v.insert(QStringLiteral("ШИРИНА"), Value::ofNumber(m.width));
    v.insert(QStringLiteral("НАКЛОН"), Value::ofText(m.slope));
    v.insert(QStringLiteral("К_НАКЛОН"), Value::ofNumber(m.slopeFactor));
    v.insert(QStringLiteral("МАТЕРИАЛ"), Value::ofText(m.material));
    v.insert(QStringLiteral("СТЪПКА"), Value::ofNumber(m.step));
    v.insert(QStringLiteral("ПРОФИЛ"), Value::ofText(m.profile));
    v.insert(QStringLiteral("СЕМЕЙСТВО"), Value::ofText(m.family));
    v.insert(QStringLiteral("КЛАС"), Value::ofText(m.grade));
    v.insert(QStringLiteral("МАРКА"), Value::ofText(m.mark));
    v.insert(QStringLiteral("БРОЙ_МАРКИ"), Value::ofNumber(m.markCount));
    v.insert(QStringLiteral("КГ_М"), Value::ofNumber(m.unitMass));
    v.insert(QStringLiteral("ПОВЪРХНОСТ"), Value::ofNumber(m.surface));
    v.insert(QStringLiteral("ДЕБЕЛИНА"), Value::ofNumber(m.thickness));
    v.insert(QStringLiteral("ПЛЪТНОСТ"), Value::ofNumber(m.density));
    v.insert(QStringLiteral("ЗАПИС"), Value::ofText(m.record));
    v.insert(QStringLiteral("БЕЛЕЖКА"), Value::ofText(note));
    // Price and value start at 0 for every row, as none of the books passes a price here.
    v.insert(QStringLiteral("ЦЕНА"), Value::ofNumber(0));
    v.insert(QStringLiteral("СТОЙНОСТ"), Value::ofNumber(0));
    v.insert(QStringLiteral("ВИДИМА"), Value::ofLogical(true));
    row.columns = columns;
    row.id = id;
    // The page number is always there, while a blank page name or subject is left out together
    // with its separator: "стр. 2 · Стена" for a page without a name. The fields above keep their
    // texts untrimmed.
    QStringList label{QStringLiteral("стр. %1").arg(pageNo)};
    if (!pageName.trimmed().isEmpty())
        label << pageName.trimmed();
    if (!subject.trimmed().isEmpty())
        label << subject.trimmed();
    row.label = label.join(QStringLiteral(" · "));
    return row;
}

// Pairs items with pages itself rather than through byPages, because rebar notes have no layer of
// their own and elements answer for theirs with layer().
Tables tablesFor(const Book &book)
{
    Tables tables;
    const QList<ZmqPage> pages = zmqPages(book);
    // Declared outside the page loop so that rebar positions run through the whole book; inside
    // it, each page would start again at 1.
    int position = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const ZmqPage &page = pages.at(p);
        if (page.layer == booktables::kRebarLayer) {
            for (const Rebar &r : book.rebars) {
                if (samePageSheet(r.sheet, page.sheet))
                    booktables::addRebarNote(tables, r, page, p + 1, position);
            }
        }
        // Tried on every page, rebar pages included; the element's layer alone decides, besides
        // the sheet.
        for (const Element &e : book.elements) {
            if (samePageSheet(e.sheet, page.sheet) && e.layer() == page.layer)
                booktables::addElement(tables, book, e, page, p + 1);
        }
    }
    return tables;
}

// The callback runs inside byPages, so capturing the local tables and the book by reference is
// sound.
Tables tablesFor(const ArhBook &book)
{
    Tables tables;
    booktables::byPages(arhPages(book), book.items, arhLayers(book),
                        [&](int i, const ZmqPage &page, int pageNo) {
        const ArhItem &item = book.items.at(i);
        const ArhQ q = compute(item, book.mpp(item.sheet));
        const bool count = item.method == ArhMethod::Count;
        // A group code that is not in the list is shown as it stands instead of leaving the column
        // blank.
        const ArhGroup *group = arhGroup(item.group);
        // Width and height are filled only for counted items with a positive size. Other items get
        // an empty Value, which keeps the same columns in each row.
        const Columns columns{
            {QStringLiteral("Елемент"), booktables::text(item.element)},
            {QStringLiteral("Ниво"), booktables::text(item.level)},
            {QStringLiteral("Раздел"), booktables::text(group ? group->name : item.group)},
            {QStringLiteral("Ширина"), count && item.width > 0 ? Value::ofNumber(item.width) : Value()},
            {QStringLiteral("Височина"),
             count && item.height > 0 ? Value::ofNumber(item.height) : Value()}};
        tables.addMarkup(markupRow(item.subject(), booktables::arhMeasure(item, q), page.title,
                                   pageNo, arhNotes(item, q), columns,
                                   QStringLiteral("A|%1").arg(item.no)));
    });
    return tables;
}

Tables tablesFor(const WoodBook &book)
{
    Tables tables;
    booktables::byPages(woodPages(book), book.items, woodLayers(book),
                        [&](int i, const ZmqPage &page, int pageNo) {
        const WoodItem &item = book.items.at(i);
        const WoodQ q = compute(item, book.mpp(item.sheet));
        // Only a Member is split into rows, and a count of 0 or less still gives one, which also
        // keeps the division in woodMeasure valid.
        const int pieces = item.method == WoodMethod::Member ? std::max(1, item.count) : 1;
        const Measure m = booktables::woodMeasure(item, q, pieces);
        const WoodGroup *group = woodGroup(item.group);
        const Columns columns{
            {QStringLiteral("Елемент"), booktables::text(item.element)},
            {QStringLiteral("Ниво"), booktables::text(item.level)},
            {QStringLiteral("Раздел"), booktables::text(group ? group->name : item.group)},
            {QStringLiteral("Сечение"),
             booktables::text(item.method == WoodMethod::Board ? describeThickness(item.h)
                                                               : describeSection(item.b, item.h))}};
        const QString id = QStringLiteral("W|%1").arg(item.no);
        // The pieces differ only in note and id. Item 7 with 3 pieces gets "W|7", "W|7/2" and
        // "W|7/3"; the first keeps the plain id, so it does not change when the count grows.
        for (int k = 0; k < pieces; ++k) {
            tables.addMarkup(markupRow(item.kind.trimmed(), m, page.title, pageNo,
                                       woodNotes(item, k), columns,
                                       k == 0 ? id : id + QStringLiteral("/%1").arg(k + 1)));
        }
    });
    return tables;
}

Tables tablesFor(const SteelBook &book)
{
    Tables tables;
    // The pages and the matching below use the same map; with two different ones an item's layer
    // could have no page.
    const QHash<int, QString> layers = steelLayers(book);
    // Each item is computed once, when its page first needs it.
    std::vector<std::optional<SteelResult>> results(size_t(book.items.size()));
    booktables::byPages(steelPages(book, layers), book.items, layers,
                        [&](int i, const ZmqPage &page, int pageNo) {
        const SteelItem &item = book.items.at(i);
        // Indexed like book.items. The vector keeps its size from here on, so the reference stays
        // valid while the row is built.
        std::optional<SteelResult> &r = results[size_t(i)];
        if (!r)
            r = computeSteel(book, item);
        const SteelGroup *group = steelGroup(item.group);
        const Columns columns{
            {QStringLiteral("Елемент"), booktables::text(item.element)},
            {QStringLiteral("Ниво"), booktables::text(item.level)},
            {QStringLiteral("Раздел"), booktables::text(group ? group->name : item.group)}};
        tables.addMarkup(markupRow(item.kind.trimmed(), booktables::steelMeasure(book, item, *r),
                                   page.title, pageNo, steelNotes(item, book), columns,
                                   QStringLiteral("S|%1").arg(item.no)));
    });
    return tables;
}

// Markups carry their own unit of measure: a counted one gives its number of points, any other its
// length in metres at the scale of its sheet.
Tables tablesFor(const PlainBook &book)
{
    Tables tables;
    const QList<ZmqPage> pages = plainPages(book);
    for (int p = 0; p < pages.size(); ++p) {
        const ZmqPage &page = pages.at(p);
        for (const PlainMarkup &markup : book.markups) {
            // A markup's part plays the role that the layer has in the other books. It is compared
            // exactly, case included, unlike the sheet.
            if (!samePageSheet(markup.sheet, page.sheet) || markup.part != page.layer)
                continue;
            Measure m;
            if (markup.counted) {
                m.kind = QStringLiteral("брой");
                m.unit = QStringLiteral("бр");
                m.count = m.quantity = double(markup.points.size());
            } else {
                m.kind = booktables::lineKind(markup.points);
                m.unit = QStringLiteral("m");
                m.length = m.quantity = plainLength(markup, book.mpp(markup.sheet));
            }
            Columns columns;
            columns.reserve(book.columns.size());
            // Goes by the book's columns, not the markup's values: a markup with fewer values gets
            // empty ones at the end, so all rows line up.
            for (int c = 0; c < book.columns.size(); ++c)
                columns.append({book.columns.at(c).title, markup.values.value(c)});
            tables.addMarkup(markupRow(markup.title.trimmed(), m, page.title, p + 1, markup.notes,
                                       columns, markup.id));
        }
    }
    return tables;
}

// Drops empty parts before joining, so no dash is left hanging: an empty first part with "A" and
// "B" gives "A — B". A part of spaces alone is kept.
QString joinedNotes(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(booktables::kDash);
}

// Ignores case but not surrounding spaces: "A1" equals "a1" but not " A1".
bool samePageSheet(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Ignores surrounding spaces as well as case, so " A1" and "a1" match. byPages relies on it, while
// the Book and PlainBook tables use the stricter samePageSheet.
bool onLayeredSheet(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString rebarNotes(const Rebar &rebar)
{
    return joinedNotes({rebar.original.isEmpty() ? QString() : QStringLiteral("На чертежа: ") + rebar.original,
                        rebar.note});
}

// Put together by hand because the step joins the name with a comma and only the note gets the
// dash: "Ф1, стъпало 2 — бележка". Without step and note the name stands alone.
QString elementNotes(const Element &element)
{
    QString notes = element.name;
    if (element.step > 0)
        notes += QStringLiteral(", стъпало %1").arg(element.step);
    if (!element.note.isEmpty())
        notes += booktables::kDash + element.note;
    return notes;
}

QString elementName(const Element &element)
{
    // Step 0 means no suffix. Step 2 of "Ф1" gives "Ф1 (стъпало 2)", which tells the steps of one
    // element apart in the column.
    return element.step >= 1
               ? QStringLiteral("%1 (стъпало %2)").arg(element.name, QString::number(element.step))
               : element.name;
}

QString arhNotes(const ArhItem &item, const ArhQ &q)
{
    const bool count = item.method == ArhMethod::Count;
    QStringList notes;
    if (item.method == ArhMethod::Wall && item.thickness > 0)
        notes << QStringLiteral("дебелина %1 m").arg(num(item.thickness, 3));
    // The total area of counted items appears only in this note; arhMeasure lists them by number
    // and leaves their area unset.
    if (count && item.width > 0 && item.height > 0)
        notes << QStringLiteral("един брой %1 × %2 m; общо %3 m²")
                     .arg(num(item.width, 3), num(item.height, 3), num(q.sizeArea, 3));
    notes << item.note;
    return joinedNotes(notes);
}

QString woodNotes(const WoodItem &item, int piece)
{
    QStringList parts;
    // `piece` counts from 0 and is shown from 1. The first arg fills both places of %1, so piece 1
    // of 4 reads "еднакви елементи: 4 (2 от 4)".
    if (item.method == WoodMethod::Member && item.count > 1)
        parts << QStringLiteral("еднакви елементи: %1 (%2 от %1)").arg(item.count).arg(piece + 1);
    if (item.method == WoodMethod::Series)
        parts << QStringLiteral("през %1 m, %2").arg(num(item.step, 3), seriesDirName(item.direction));
    parts << item.note;
    return joinedNotes(parts);
}

QString steelNotes(const SteelItem &item, const SteelBook &book)
{
    QStringList parts;
    if (item.method == SteelMethod::Series)
        parts << QStringLiteral("през %1 m, %2").arg(num(item.step, 3), seriesDirName(item.direction));
    // The label's length is held in metres and shown in whole millimetres: 6.25 becomes "L=6250
    // mm".
    if (item.labelLength > 0)
        parts << QStringLiteral("L=%1 mm по надписа").arg(num(item.labelLength * 1000, 0));
    // An item whose mark is not in the book gives null, and a mark made once needs no remark. A
    // higher count is noted with its basis, which explains the multiplied weight in the row.
    const SteelMark *mark = book.mark(item.mark);
    if (mark && mark->count > 1) {
        const QString basis = mark->basis.trimmed();
        parts << QStringLiteral("марка %1 × %2%3")
                     .arg(mark->name, QString::number(mark->count),
                          basis.isEmpty() ? QString() : booktables::kDash + basis);
    }
    parts << item.note;
    return joinedNotes(parts);
}

} // namespace kol::ks
