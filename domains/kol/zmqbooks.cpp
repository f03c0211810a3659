// What each book's markups hold in the quantities file: the structural
// elements and rebar notes, the architecture, timber and steel items and the
// plain markups, with their refusals before anything is written.
#include "domains/kol/zmq.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/elementq.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/numbers.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"
#include "domains/kol/woodseries.h"
#include "domains/kol/zmqwriter.h"

#include <algorithm>

namespace kol {

namespace {
namespace zmqbooks {

// Stores the message when the caller gave a place for it and returns false, so that a refusal is a
// single return statement.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Text that parseSlope turns down gives no slope, and the writer then leaves the Slope element out
// instead of writing a zero slope.
std::optional<Slope> slopeOf(const QString &text)
{
    Slope slope;
    if (parseSlope(text, &slope))
        return slope;
    return std::nullopt;
}

// Exactly two points make a Length; any other number of points is written as a Polyline.
QString lineType(const QPolygonF &points)
{
    return points.size() == 2 ? QStringLiteral("Length") : QStringLiteral("Polyline");
}

QString counted(qint64 n)
{
    return QStringLiteral("%1 бр").arg(n);
}

// Only for the text a reader sees in DisplayValue. The numeric attributes go through zmqNumber,
// which keeps up to 10 decimals.
QString withUnit(double value, const QString &unit)
{
    return zmqFixed(value) + QLatin1Char(' ') + unit;
}

// Gives the first two text columns for n == 2 and all three for any other n. Both lists are static
// because a ZmqBook keeps only a pointer to its columns, which must stay valid until the file is
// written.
const QList<ZmqColumn> &textColumns(int n)
{
    static const QList<ZmqColumn> all{
        {QStringLiteral("c1"), QStringLiteral("Елемент"), QStringLiteral("Text"), QString()},
        {QStringLiteral("c2"), QStringLiteral("Ниво"), QStringLiteral("Text"), QString()},
        {QStringLiteral("c3"), QStringLiteral("Раздел"), QStringLiteral("Text"), QString()}};
    static const QList<ZmqColumn> two = all.mid(0, 2);
    return n == 2 ? two : all;
}

const QList<ZmqColumn> &arhColumns()
{
    static const QList<ZmqColumn> columns =
        textColumns(3)
        + QList<ZmqColumn>{{QStringLiteral("c4"), QStringLiteral("Ширина"), QStringLiteral("Number"), QString()},
                           {QStringLiteral("c5"), QStringLiteral("Височина"), QStringLiteral("Number"), QString()}};
    return columns;
}

// The fourth column is text, since woodMarkups fills it with a described section or, for boards, a
// described thickness.
const QList<ZmqColumn> &woodColumns()
{
    static const QList<ZmqColumn> columns =
        textColumns(3)
        + QList<ZmqColumn>{{QStringLiteral("c4"), QStringLiteral("Сечение"), QStringLiteral("Text"), QString()}};
    return columns;
}

// ---------------------------------------------------------------------------
// The structural book.

ZmqMarkup rebarMarkup(const Rebar &r)
{
    // A rebar note becomes a Text markup at a single point. Its quantity is the total mass in kg,
    // summed over the items of the note together with the bar count and the metres.
    ZmqMarkup m;
    m.type = QStringLiteral("Text");
    m.subject = r.element.isEmpty() ? QStringLiteral("Армировка") : r.element;
    m.unit = QStringLiteral("kg");
    m.text = r.zm7Text();
    m.points = QPolygonF({QPointF(r.x, r.y)});
    m.color = 0x7048E8;
    double mass = 0;
    for (const RebarItem &item : r.items()) {
        // A multiplier below 1 counts as 1. The product is taken in 64 bits, so two large int
        // factors do not overflow.
        const qint64 bars = qint64(item.count) * std::max(1, item.multiplier);
        // Dividing by 100 turns the item length into metres. With count 12, multiplier 2 and
        // length 350 there are 24 bars and 350 * 24 / 100 = 84 m; at 0.888 kg/m they add 74.592
        // kg.
        const double metres = item.length * double(bars) / 100;
        m.count += bars;
        m.length += metres;
        mass += metres * item.kgPerMeter();
    }
    m.quantity = mass;
    m.displayValue = m.text + QStringLiteral(" = ") + withUnit(mass, QStringLiteral("kg"));
    m.notes = ks::rebarNotes(r);
    m.shapes = r.shapes;
    // Two values, for the two columns that structuralView takes from textColumns(2).
    m.values = {r.element, r.level};
    return m;
}

// Measures the outline with the scale of its own sheet. The volume is both the quantity and the
// Volume attribute; perimeter, area and formwork go to Length, Area and Framing.
ZmqMarkup elementMarkup(const Book &book, const Element &e)
{
    const ElementQ q = compute(e, book.mpp(e.sheet));
    // Can be null for an unknown kind. The subject then starts with an empty name and the holes
    // are left out, but the element is still written.
    const KindInfo *kind = kindInfo(e.kind);
    ZmqMarkup m;
    m.type = QStringLiteral("PolygonArea");
    m.subject = QStringLiteral("%1 · %2").arg(kind ? kind->plural : QString(), e.level);
    m.unit = QStringLiteral("m³");
    m.height = e.height;
    m.points = e.outline;
    m.color = kindColor(e.kind).rgb();
    m.quantity = q.volume;
    m.length = q.perimeter;
    m.area = q.area;
    m.volume = q.volume;
    m.framing = q.formwork;
    m.displayValue = withUnit(q.volume, m.unit);
    m.notes = ks::elementNotes(e);
    // Holes stored on an element whose kind has none do not reach the file.
    if (kind && kind->hasHoles)
        m.holes = e.holes;
    m.values = {ks::elementName(e), e.level};
    return m;
}

// The view holds pointers into the book, and its callback captures the book by reference, so the
// book must stay alive and unchanged until the view has been written.
ZmqBook structuralView(const Book &book)
{
    ZmqBook view;
    view.sheets = &book.sheets;
    view.pages = zmqPages(book);
    view.columns = &textColumns(2);
    view.estimate = &book.estimate;
    view.markups = [&book](ZmqWriter &w, const ZmqPage &page) {
        // Notes have no layer of their own and go to the page with this layer name, which zmqPages
        // makes for them. There is no return after the loop, so an element whose layer has the
        // same name is still written on that page.
        if (page.layer == u"армировка") {
            for (const Rebar &r : book.rebars) {
                if (ks::samePageSheet(r.sheet, page.sheet))
                    w.markup(rebarMarkup(r));
            }
        }
        for (const Element &e : book.elements) {
            // The layer is compared with the text that zmqPages took from the same e.layer(), so a
            // change to how layers are named has to reach both places.
            if (ks::samePageSheet(e.sheet, page.sheet) && e.layer() == page.layer)
                w.markup(elementMarkup(book, e));
        }
    };
    return view;
}

// ---------------------------------------------------------------------------
// The architecture book.

ZmqMarkup arhMarkup(const ArhBook &book, const ArhItem &item)
{
    // The scale of the item's sheet turns the drawing into real measures. The item's method then
    // decides which of the results is the quantity and in what unit.
    const ArhQ q = compute(item, book.mpp(item.sheet));
    const ArhGroup *group = arhGroup(item.group);
    ZmqMarkup m;
    m.subject = item.subject();
    m.points = item.points;
    // An opening has its own colour whatever its group. Other items take the colour of their
    // group, or the last value here when the group is unknown.
    m.color = item.method == ArhMethod::Opening ? 0xC92A2A : group ? group->color.rgb() : 0x2B5797;
    const bool count = item.method == ArhMethod::Count;
    switch (item.method) {
    case ArhMethod::Area:
        m.type = QStringLiteral("PolygonArea");
        // A positive volume decides both unit and quantity. An area of 20 m² with a volume of 3 m³
        // is written as 3 m³, and the 20 stays in Area; without a volume the same item is written
        // as 20 m². This test and the one on the next line must stay the same.
        m.unit = q.volume > 0 ? QStringLiteral("m³") : QStringLiteral("m²");
        m.quantity = q.volume > 0 ? q.volume : q.area;
        m.length = q.perimeter;
        m.area = q.area;
        m.volume = q.volume;
        m.framing = q.edgeArea;
        // A negative height is written as 0 here, while walls and openings pass their height on
        // unchanged.
        m.height = std::max(item.height, 0.0);
        m.holes = item.holes;
        m.slope = slopeOf(item.slope);
        break;
    case ArhMethod::Wall:
    case ArhMethod::Opening:
        // An opening drawn with two points becomes a Length. A wall is a Polyline even when it has
        // only two.
        m.type = item.method == ArhMethod::Opening ? lineType(item.points) : QStringLiteral("Polyline");
        m.unit = QStringLiteral("m²");
        m.quantity = q.area;
        m.length = q.length;
        m.area = q.area;
        m.height = item.height;
        break;
    case ArhMethod::Line:
        m.type = QStringLiteral("Polyline");
        m.unit = QStringLiteral("m");
        m.quantity = m.length = q.length;
        m.slope = slopeOf(item.slope);
        break;
    case ArhMethod::Count:
        m.type = QStringLiteral("Count");
        m.unit = QStringLiteral("бр");
        m.quantity = q.count;
        m.count = q.count;
        m.pointSize = 9;
        break;
    }
    m.displayValue = count ? counted(q.count) : withUnit(m.quantity, m.unit);
    m.notes = ks::arhNotes(item, q);
    // Five values in the order of arhColumns. Width and height are given only for counted items
    // and only when positive; otherwise the cell stays empty rather than showing 0. An unknown
    // group is written by its stored key.
    m.values = {item.element, item.level, group ? group->name : item.group,
                count && item.width > 0 ? zmqNumber(item.width) : QString(),
                count && item.height > 0 ? zmqNumber(item.height) : QString()};
    return m;
}

// The view of a layered book: each page holds the items on its sheet and
// its layer, each written by `write`. `layers` must outlive the view.
template<typename LayeredBook, typename Write>
ZmqBook layeredView(const LayeredBook &book, const QHash<int, QString> &layers, const QList<ZmqPage> &pages,
                    const QList<ZmqColumn> *columns, Write write)
{
    ZmqBook view;
    view.sheets = &book.sheets;
    view.pages = pages;
    view.columns = columns;
    view.estimate = &book.estimate;
    // Book and layers are captured by reference, but `write` is copied, so a lambda passed in as a
    // temporary is still valid when the writer calls the view later.
    view.markups = [&book, &layers, write](ZmqWriter &w, const ZmqPage &page) {
        for (const auto &item : book.items) {
            // An item number that is not in `layers` gives an empty layer and therefore matches
            // only a page without one.
            if (ks::onLayeredSheet(item.sheet, page.sheet) && layers.value(item.no) == page.layer)
                write(w, item);
        }
    };
    return view;
}

// ---------------------------------------------------------------------------
// The timber book.

void woodMarkups(ZmqWriter &w, const WoodBook &book, const WoodItem &item)
{
    // This function writes its markups itself instead of returning one, because a member with
    // several pieces gives several markups.
    const double mpp = book.mpp(item.sheet);
    const WoodQ q = compute(item, mpp);
    const WoodGroup *group = woodGroup(item.group);
    ZmqMarkup m;
    m.subject = item.kind.trimmed();
    m.height = std::max(item.h, 0.0);
    m.extras.timber = true;
    m.points = exportPoints(item, mpp);
    m.color = group ? group->color.rgb() : 0x8B5A2B;
    m.slope = slopeOf(item.slope);
    const bool board = item.method == WoodMethod::Board;
    // The fourth value depends on the method: a board is described by its thickness alone,
    // anything else by width and height of the section.
    m.values = {item.element, item.level, group ? group->name : item.group,
                board ? describeThickness(item.h) : describeSection(item.b, item.h)};
    switch (item.method) {
    case WoodMethod::Member: {
        // The results in q cover all the pieces, so each markup gets an equal share. For 3 pieces
        // with 12 m and 0.18 m³ in total, three markups of 4 m and 0.06 m³ are written, and their
        // sum is again the total. A count below 1 is taken as 1, which also keeps the divisions
        // valid.
        const int pieces = std::max(1, item.count);
        m.type = lineType(item.points);
        m.extras.width = item.b;
        m.length = q.length / pieces;
        m.area = q.area / pieces;
        m.volume = q.volume / pieces;
        // Volume comes first, then area, then length. The quantity on the next line repeats the
        // same tests so that number and unit belong together.
        m.unit = m.volume > 0 ? QStringLiteral("m³") : m.area > 0 ? QStringLiteral("m²") : QStringLiteral("m");
        m.quantity = m.volume > 0 ? m.volume : m.area > 0 ? m.area : m.length;
        m.displayValue = withUnit(m.quantity, m.unit);
        for (int k = 0; k < pieces; ++k) {
            // Only the notes differ between the pieces; the rest of the markup is reused.
            m.notes = ks::woodNotes(item, k);
            w.markup(m);
        }
        // The pieces are already written. A break here would reach the call at the end and write
        // one markup too many.
        return;
    }
    case WoodMethod::Series:
        m.type = QStringLiteral("Series");
        m.extras.width = item.b;
        m.extras.step = item.step;
        m.extras.along = item.direction == SeriesDir::Along;
        m.unit = q.unit;
        m.quantity = q.quantity;
        m.length = q.length;
        m.area = q.area;
        m.count = q.pieces;
        m.volume = q.volume;
        // The volume is added only when there is one, with three decimals because the volumes of
        // timber members are often small.
        m.displayValue = q.volume > 0 ? QStringLiteral("%1 бр · %2 m · %3 m³")
                                            .arg(QString::number(q.pieces), zmqFixed(q.length), zmqFixed(q.volume, 3))
                                      : QStringLiteral("%1 бр · %2 m").arg(QString::number(q.pieces), zmqFixed(q.length));
        m.holes = item.openings;
        break;
    case WoodMethod::Board:
        m.type = QStringLiteral("PolygonArea");
        m.unit = q.unit;
        m.quantity = q.quantity;
        // A board's perimeter goes to Length and the area of its edges to Framing, as for an
        // architecture area.
        m.length = q.perimeter;
        m.area = q.area;
        m.volume = q.volume;
        m.framing = q.edgeArea;
        m.displayValue = withUnit(q.quantity, q.unit);
        m.holes = item.openings;
        break;
    }
    m.notes = ks::woodNotes(item, 0);
    w.markup(m);
}

// ---------------------------------------------------------------------------
// The steel book.

ZmqMarkup steelMarkup(const SteelBook &book, const SteelItem &item)
{
    // Steel quantities are metres, square metres or pieces, not masses; profile, grade and density
    // travel in the extras beside them. Members and series reuse the timber geometry through
    // asWood, while plates are measured by computeSteel.
    const double mpp = book.mpp(item.sheet);
    const SteelGroup *group = steelGroup(item.group);
    ZmqMarkup m;
    m.subject = item.kind.trimmed();
    m.points = item.points;
    m.color = group ? group->color.rgb() : 0x546E7A;
    m.slope = slopeOf(item.slope);
    m.extras.steel = true;
    m.extras.profile = item.profile.trimmed();
    m.extras.grade = item.grade.trimmed();
    m.extras.mark = item.mark.trimmed();
    m.extras.density = item.density;
    m.notes = ks::steelNotes(item, book);
    m.values = {item.element, item.level, group ? group->name : item.group};
    switch (item.method) {
    case SteelMethod::Member: {
        const WoodItem wood = item.asWood();
        m.type = lineType(item.points);
        m.unit = QStringLiteral("m");
        // A length given on the label wins over the measured one. With labelLength 6.2 and a drawn
        // length of 6.13 the file gets 6.2; with labelLength 0 it gets 6.13.
        m.quantity = m.length = item.labelLength > 0 ? item.labelLength : drawnLength(wood, mpp).first;
        // Replaces the drawn points set above. The type was already chosen from the number of
        // drawn points.
        m.points = exportPoints(wood, mpp);
        m.displayValue = withUnit(m.quantity, m.unit);
        break;
    }
    case SteelMethod::Series: {
        const WoodItem wood = item.asWood();
        // The quantity is the sum of the members laid out in the field. Members of 4, 4 and 3.5 m
        // give 11.5 m and a count of 3; with no members both are 0.
        const QList<SeriesMember> members = seriesMembers(wood, mpp);
        double length = 0;
        for (const SeriesMember &member : members)
            length += member.length;
        m.type = QStringLiteral("Series");
        m.unit = QStringLiteral("m");
        m.quantity = m.length = length;
        m.area = seriesFieldArea(wood, mpp);
        m.count = members.size();
        m.extras.step = item.step;
        m.extras.along = item.direction == SeriesDir::Along;
        m.displayValue = QStringLiteral("%1 бр · %2 m").arg(QString::number(members.size()), zmqFixed(length));
        m.holes = item.openings;
        break;
    }
    case SteelMethod::Plate: {
        const SteelResult r = computeSteel(book, item);
        m.type = QStringLiteral("PolygonArea");
        m.unit = QStringLiteral("m²");
        m.quantity = m.area = r.area;
        m.length = r.perimeter;
        m.displayValue = withUnit(r.area, m.unit);
        m.holes = item.openings;
        break;
    }
    case SteelMethod::Count:
        m.type = QStringLiteral("Count");
        m.unit = QStringLiteral("бр");
        // Each point stands for one piece, so no scale is needed.
        m.count = item.points.size();
        m.quantity = double(m.count);
        m.displayValue = counted(m.count);
        break;
    }
    return m;
}

// ---------------------------------------------------------------------------
// Plain markups.

ZmqMarkup plainMarkup(const PlainBook &book, const PlainMarkup &markup)
{
    // A counted markup has one piece per point and needs no scale. Any other one is a line whose
    // length is measured with the scale of its sheet.
    ZmqMarkup m;
    m.subject = markup.title.trimmed();
    m.points = markup.points;
    m.color = markup.color.isValid() ? markup.color.rgb() : 0x2B5797;
    m.notes = markup.notes;
    if (markup.counted) {
        m.type = QStringLiteral("Count");
        m.unit = QStringLiteral("бр");
        m.count = markup.points.size();
        m.quantity = double(m.count);
        m.displayValue = counted(m.count);
        m.pointSize = 9;
    } else {
        m.type = lineType(markup.points);
        m.unit = QStringLiteral("m");
        m.quantity = m.length = plainLength(markup, book.mpp(markup.sheet));
        m.displayValue = withUnit(m.length, m.unit);
    }
    m.values.reserve(book.columns.size());
    // Writes one value for each of the book's columns, in their order, so that the values line up
    // with the keys c1, c2, … made in withPlain. Numbers go through zmqNumber to get the file's
    // number format instead of the display text of the cell.
    for (int c = 0; c < book.columns.size(); ++c) {
        const ks::Value v = markup.values.value(c);
        m.values << (v.kind == ks::Value::Kind::Number ? zmqNumber(v.number) : ks::toText(v));
    }
    return m;
}

// The checks the architecture, timber and steel exports share.
template<typename Book>
bool refused(const Book &book, const QString &empty, QString *error)
{
    // The result is true when the book must not be written, which is why the false from fail is
    // negated. Errors are tested before emptiness, and only the first one is reported.
    const Issues issues = check(book);
    if (!issues.errors.isEmpty())
        return !fail(error, QStringLiteral("Количествата имат грешки: %1").arg(issues.errors.first()));
    if (book.items.isEmpty())
        return !fail(error, empty);
    return false;
}

// Builds the view of a book and hands it to `use`, which writes it.
template<typename R, typename Use>
R withStructural(const Book &book, Use use)
{
    // R appears only as the return type and cannot be deduced, so the callers name it: bool for
    // saving, QByteArray for building.
    const ZmqBook view = structuralView(book);
    return use(view);
}

// The layers are a local that the view refers to, so `use` must finish writing before it returns
// and must not keep the view.
template<typename R, typename Use>
R withArh(const ArhBook &book, Use use)
{
    const QHash<int, QString> layers = arhLayers(book);
    return use(layeredView(book, layers, arhPages(book), &arhColumns(),
                           [&book](ZmqWriter &w, const ArhItem &item) { w.markup(arhMarkup(book, item)); }));
}

template<typename R, typename Use>
R withWood(const WoodBook &book, Use use)
{
    const QHash<int, QString> layers = woodLayers(book);
    return use(layeredView(book, layers, woodPages(book), &woodColumns(),
                           [&book](ZmqWriter &w, const WoodItem &item) { woodMarkups(w, book, item); }));
}

// Works like withArh, with the steel marks added to the view before it is handed on.
template<typename R, typename Use>
R withSteel(const SteelBook &book, Use use)
{
    const QHash<int, QString> layers = steelLayers(book);
    ZmqBook view = layeredView(book, layers, steelPages(book, layers), &textColumns(3),
                               [&book](ZmqWriter &w, const SteelItem &item) { w.markup(steelMarkup(book, item)); });
    for (const SteelMark &mark : book.marks) {
        // A mark enters the list only from a count of 2 on. Its name is trimmed as in steelMarkup,
        // so the text here equals the Mark attribute of its items.
        if (mark.count >= 2)
            view.marks << ZmqMark{mark.name.trimmed(), mark.count, mark.basis.trimmed()};
    }
    return use(view);
}

// The columns are the user's own and are built for each call, unlike the static lists of the other
// books. They live in this frame, which is long enough because `use` writes the file before
// returning.
template<typename R, typename Use>
R withPlain(const PlainBook &book, Use use)
{
    QList<ZmqColumn> columns;
    for (int c = 0; c < book.columns.size(); ++c) {
        const PlainColumn &column = book.columns.at(c);
        columns << ZmqColumn{QStringLiteral("c%1").arg(c + 1), column.title,
                             column.numeric ? QStringLiteral("Number") : QStringLiteral("Text"), QString()};
    }
    ZmqBook view;
    view.sheets = &book.sheets;
    view.pages = plainPages(book);
    view.columns = &columns;
    view.estimate = &book.estimate;
    view.markups = [&book](ZmqWriter &w, const ZmqPage &page) {
        for (const PlainMarkup &markup : book.markups) {
            // A plain markup is placed by its part, compared with the layer of the page.
            if (ks::samePageSheet(markup.sheet, page.sheet) && markup.part == page.layer)
                w.markup(plainMarkup(book, markup));
        }
    };
    return use(view);
}

// The returned lambda refers to the caller's files, title and path, so it may be called only while
// those exist. The functions below pass it straight on and do not store it.
auto saving(const QHash<QString, QString> &files, const QString &title, const QString &path, QString *error)
{
    return [&files, &title, &path, error](const ZmqBook &view) { return zmqSave(view, files, title, path, error); };
}

// The counterpart of saving for a file in memory; an empty array stands for failure where saving
// gives false.
auto building(const QHash<QString, QString> &files, const QString &title, QString *error)
{
    return [&files, &title, error](const ZmqBook &view) { return zmqBytes(view, files, title, error); };
}

} // namespace zmqbooks
} // namespace

bool writeZmq(const Book &book, const QHash<QString, QString> &files, const QString &title, const QString &path,
              QString *error)
{
    const Issues issues = check(book);
    if (!issues.errors.isEmpty())
        return zmqbooks::fail(error, QStringLiteral("Количествата имат грешки: %1").arg(issues.errors.first()));
    // An estimate alone is enough to write the structural book. The item books need at least one
    // item, so this test does not go through `refused`.
    if (book.elements.isEmpty() && book.rebars.isEmpty() && book.estimate.sections.isEmpty())
        return zmqbooks::fail(error, QStringLiteral("Още няма очертани елементи и армировка."));
    return zmqbooks::withStructural<bool>(book, zmqbooks::saving(files, title, path, error));
}

// The refusal comes before layers and pages are worked out and before a file is opened, so a
// refused book leaves the one at `path` untouched.
bool writeZmqArh(const ArhBook &book, const QHash<QString, QString> &files, const QString &title,
                 const QString &path, QString *error)
{
    if (zmqbooks::refused(book, QStringLiteral("Още няма маркировки на архитектурата."), error))
        return false;
    return zmqbooks::withArh<bool>(book, zmqbooks::saving(files, title, path, error));
}

bool writeZmqWood(const WoodBook &book, const QHash<QString, QString> &files, const QString &title,
                  const QString &path, QString *error)
{
    if (zmqbooks::refused(book, QStringLiteral("Още няма маркировки на дървените конструкции."), error))
        return false;
    return zmqbooks::withWood<bool>(book, zmqbooks::saving(files, title, path, error));
}

bool writeZmqSteel(const SteelBook &book, const QHash<QString, QString> &files, const QString &title,
                   const QString &path, QString *error)
{
    if (zmqbooks::refused(book, QStringLiteral("Още няма маркировки на металните конструкции."), error))
        return false;
    return zmqbooks::withSteel<bool>(book, zmqbooks::saving(files, title, path, error));
}

// Needs at least one markup; columns or an estimate alone are not enough.
bool writeZmqPlain(const PlainBook &book, const QHash<QString, QString> &files, const QString &title,
                   const QString &path, QString *error)
{
    if (book.markups.isEmpty())
        return zmqbooks::fail(error, QStringLiteral("Още няма маркировки върху чертежите."));
    return zmqbooks::withPlain<bool>(book, zmqbooks::saving(files, title, path, error));
}

// Uses the same view and the same writer as writeZmq, so for one book the two results differ only
// in the generated ids and the time stamp.
QByteArray zmqXml(const Book &book, const QHash<QString, QString> &files, const QString &title, QString *error)
{
    return zmqbooks::withStructural<QByteArray>(book, zmqbooks::building(files, title, error));
}

QByteArray zmqXmlArh(const ArhBook &book, const QHash<QString, QString> &files, const QString &title,
                     QString *error)
{
    return zmqbooks::withArh<QByteArray>(book, zmqbooks::building(files, title, error));
}

QByteArray zmqXmlWood(const WoodBook &book, const QHash<QString, QString> &files, const QString &title,
                      QString *error)
{
    return zmqbooks::withWood<QByteArray>(book, zmqbooks::building(files, title, error));
}

QByteArray zmqXmlSteel(const SteelBook &book, const QHash<QString, QString> &files, const QString &title,
                       QString *error)
{
    return zmqbooks::withSteel<QByteArray>(book, zmqbooks::building(files, title, error));
}

QByteArray zmqXmlPlain(const PlainBook &book, const QHash<QString, QString> &files, const QString &title,
                       QString *error)
{
    return zmqbooks::withPlain<QByteArray>(book, zmqbooks::building(files, title, error));
}

} // namespace kol
