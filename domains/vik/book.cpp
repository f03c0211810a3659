/*
 * Holds the fixed word tables of the domain and the lookups on the records of a book. Texts from
 * outside are folded to one form and compared with the tables or with record keys, and the first
 * match in list order wins. The record methods settle trench widths, decide which part of a route
 * covers a point and keep the places on sheets in step with the parts. Lookups return pointers
 * into the book's own lists, so such a pointer must not be kept across a change to that list.
 */
#include "domains/vik/book.h"

#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/textwords.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vik {

namespace {

// The form in which keys and vocabulary words are compared: trimmed, inner runs of white space cut
// to one space, lower case. Letters are not mapped between alphabets, so a Latin B never equals a
// Cyrillic В.
QString folded(const QString &text)
{
    return text.simplified().toLower();
}

// A word in the table must already be simplified and in lower case, because findShoring folds only
// the text it is given.
struct ShoringWord
{
    Shoring shoring;
    const char16_t *word;
};

// The first word of each value is its name; the rest are also read.
constexpr ShoringWord ShoringWords[] = {
    { Shoring::None, u"няма" },
    { Shoring::Open, u"неплътно" },
    { Shoring::Tight, u"плътно" },
    { Shoring::None, u"" },
    { Shoring::None, u"none" },
    { Shoring::None, u"—" },
    { Shoring::None, u"-" },
    { Shoring::Open, u"open" },
    { Shoring::Tight, u"tight" },
};

// Indexed by the numeric value of ScopeKind, so the order here must follow the enum: Missing is 1
// and reads "Липсва".
constexpr const char16_t *ScopeWords[] = { u"Комплект", u"Липсва", u"Извън", u"Допускане" };

} // namespace

// The table is built on first use and then stays in place, so references to its rows remain valid.
// Ids and names must be in lower case, as findNet folds only its input, and the first row doubles
// as the fallback of netInfo.
const QList<NetInfo> &nets()
{
    static const QList<NetInfo> table = {
        { Net::Water, QStringLiteral("vodoprovod"), QStringLiteral("водопровод"),
            QStringLiteral("Водопровод") },
        { Net::Domestic, QStringLiteral("bitova"), QStringLiteral("битова канализация"),
            QStringLiteral("Канализация") },
        { Net::Storm, QStringLiteral("dazhdovna"), QStringLiteral("дъждовна канализация"),
            QStringLiteral("Канализация") },
        { Net::Drainage, QStringLiteral("drenazh"), QStringLiteral("дренаж"),
            QStringLiteral("Канализация") },
        { Net::Pressure, QStringLiteral("tlaskatel"), QStringLiteral("напорен тласкател"),
            QStringLiteral("Канализация") },
    };
    return table;
}

const QList<GroupInfo> &groups()
{
    static const QList<GroupInfo> table = {
        { QStringLiteral("fasonni"), QStringLiteral("Фасонни части") },
        { QStringLiteral("armatura"), QStringLiteral("Арматура") },
        { QStringLiteral("shahti"), QStringLiteral("Шахти") },
        { QStringLiteral("otvodnyavane"), QStringLiteral("Отводняване") },
        { QStringLiteral("saorazhenia"), QStringLiteral("Съоръжения") },
        { QStringLiteral("drugi"), QStringLiteral("Други") },
    };
    return table;
}

const QList<PageKindInfo> &pageKinds()
{
    static const QList<PageKindInfo> table = {
        { PageKind::Profile, QStringLiteral("profile"), QStringLiteral("надлъжен профил") },
        { PageKind::Plan, QStringLiteral("plan"), QStringLiteral("ситуация") },
        { PageKind::Assembly, QStringLiteral("assembly"), QStringLiteral("монтажен план") },
        { PageKind::Detail, QStringLiteral("detail"), QStringLiteral("детайл") },
        { PageKind::Other, QStringLiteral("other"), QStringLiteral("друго") },
    };
    return table;
}

const NetInfo &netInfo(Net net)
{
    const QList<NetInfo> &table = nets();
    for (const NetInfo &row : table)
        if (row.net == net)
            return row;
    return table.first();
}

bool findNet(const QString &text, Net *net)
{
    const QString t = folded(text);
    for (const NetInfo &row : nets()) {
        if (t == row.id || t == row.name) {
            if (net)
                *net = row.net;
            return true;
        }
    }
    return false;
}

QString shoringName(Shoring shoring)
{
    // The first row of a value wins: None has five rows and shows as "няма", not as a dash or an
    // empty text.
    for (const ShoringWord &w : ShoringWords)
        if (w.shoring == shoring)
            return QString::fromUtf16(w.word);
    return QString::fromUtf16(ShoringWords[0].word);
}

bool findShoring(const QString &text, Shoring *shoring)
{
    const QString t = folded(text);
    for (const ShoringWord &w : ShoringWords) {
        if (t == QString::fromUtf16(w.word)) {
            if (shoring)
                *shoring = w.shoring;
            return true;
        }
    }
    return false;
}

const GroupInfo *findGroup(const QString &text)
{
    const QString t = folded(text);
    for (const GroupInfo &row : groups())
        if (t == row.id || t == row.title.toLower())
            return &row;
    return nullptr;
}

QString pageKindName(PageKind kind)
{
    for (const PageKindInfo &row : pageKinds())
        if (row.kind == kind)
            return row.name;
    return {};
}

bool findPageKind(const QString &text, PageKind *kind)
{
    const QString t = folded(text);
    PageKind found = PageKind::None;
    // The short word is accepted besides the table name "надлъжен профил". The table has no row
    // for None, which is why None can stand for "not found" below.
    if (t == QStringLiteral("профил")) {
        found = PageKind::Profile;
    } else {
        for (const PageKindInfo &row : pageKinds())
            if (t == row.id || t == row.name)
                found = row.kind;
    }
    if (found == PageKind::None)
        return false;
    if (kind)
        *kind = found;
    return true;
}

QString scopeKindName(ScopeKind kind)
{
    // The range test covers values cast from plain integers, which an enum class with a fixed
    // underlying type can hold without being a listed enumerator.
    const int i = int(kind);
    if (i < 0 || i >= int(std::size(ScopeWords)))
        return {};
    return QString::fromUtf16(ScopeWords[i]);
}

bool findScopeKind(const QString &text, ScopeKind *kind)
{
    const QString t = folded(text);
    for (int i = 0; i < int(std::size(ScopeWords)); ++i) {
        if (t == QString::fromUtf16(ScopeWords[i]).toLower()) {
            if (kind)
                *kind = ScopeKind(i);
            return true;
        }
    }
    return false;
}

const QStringList &lengthSources()
{
    static const QStringList list = { QStringLiteral("водопровод"), QStringLiteral("канализация"),
        QStringLiteral("мрежата") };
    return list;
}

const QStringList &hows()
{
    static const QStringList list
        = { QStringLiteral("надпис"), QStringLiteral("мерено"), QStringLiteral("таблица") };
    return list;
}

QString sectionGroup()
{
    return textWords().stretchGroup;
}

QString structureGroup()
{
    return textWords().structureGroup;
}

bool keyEqual(const QString &a, const QString &b)
{
    return folded(a) == folded(b);
}

// ---- Trench ----

bool Trench::widthFor(int diameter, double *out) const
{
    // A fixed width outranks the other two rules and ignores the diameter.
    if (width > 0) {
        if (out)
            *out = width;
        return true;
    }
    // Once the table has rows it is final: a diameter it does not list has no width, even when
    // widthPlus is set.
    if (!widths.isEmpty()) {
        const auto it = widths.constFind(diameter);
        if (it == widths.cend())
            return false;
        // A listed width of 0 is still written out while the result is false, so callers must go
        // by the result and not by *out.
        if (out)
            *out = it.value();
        return it.value() > 0;
    }
    if (diameter >= 1 && widthPlus >= 0) {
        // The diameter is in millimetres and the allowance in metres: 200 with 0.6 gives 0.2 + 0.6
        // = 0.8 m.
        const double w = diameter / 1000.0 + widthPlus;
        if (out)
            *out = w;
        return w > 0;
    }
    return false;
}

// Tests the rules in the same order as widthFor, so the text shows the rule that is in force. The
// map iterates by rising diameter, which fixes the order of the pairs.
QString Trench::widthText() const
{
    if (width > 0)
        return num(width, 3);
    if (!widths.isEmpty()) {
        QStringList parts;
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            parts << QStringLiteral("%1=%2").arg(QString::number(it.key()), num(it.value(), 3));
        return parts.join(QStringLiteral("; "));
    }
    if (widthPlus >= 0)
        return QStringLiteral("D+") + num(widthPlus, 3);
    return {};
}

// ---- Point ----

const PointPlace *Point::placeOn(const QString &sheet) const
{
    for (const PointPlace &p : places)
        if (keyEqual(p.sheet, sheet))
            return &p;
    return nullptr;
}

// Keeps one place per sheet as long as places are added through here. A move leaves the stored
// sheet text as it was; an append may invalidate pointers obtained from placeOn.
void Point::setPlace(const QString &sheet, const QPointF &pos)
{
    for (PointPlace &p : places) {
        if (keyEqual(p.sheet, sheet)) {
            p.pos = pos;
            return;
        }
    }
    places.append(PointPlace { sheet.simplified(), pos });
}

// ---- Route ----

bool Route::covers(const Part &part, double km)
{
    // The range is compared directly with stations, so both are in the same unit. The margin
    // absorbs rounding at the ends: a part from 0 to 120.5 still covers 120.51 but not 120.52.
    return part.whole || (part.fromKm - 0.011 <= km && km <= part.toKm + 0.011);
}

const Part *Route::partOf(int i) const
{
    // The index names the stretch from point i to the next one, so the last point has no part of
    // its own.
    if (i < 0 || i + 1 >= points.size())
        return nullptr;
    const double a = points.at(i).station;
    const double b = points.at(i + 1).station;
    // One part must cover both ends; a stretch that begins in one part and ends in another gives
    // null. Where parts overlap, the earlier in the list wins, so the order set by tidy() matters:
    // whole parts go first.
    for (const Part &part : parts)
        if (!part.sheet.trimmed().isEmpty() && covers(part, a) && covers(part, b))
            return &part;
    return nullptr;
}

void Route::tidy()
{
    // The key -1e18 puts whole parts ahead of any real chainage, and the stable sort keeps parts
    // with equal keys in the order they were added.
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) {
        const double ka = a.whole ? -1e18 : a.fromKm;
        const double kb = b.whole ? -1e18 : b.fromKm;
        return ka < kb;
    });
    for (Point &point : points) {
        // A place survives if at least one part on its sheet covers the station. A route without
        // parts therefore loses the places of all its points, so the parts have to be set before
        // this is called.
        point.places.removeIf([this, &point](const PointPlace &place) {
            return std::none_of(parts.cbegin(), parts.cend(), [&](const Part &part) {
                return keyEqual(part.sheet, place.sheet) && covers(part, point.station);
            });
        });
    }
}

QString Route::sheetsText() const
{
    QStringList out;
    for (const Part &part : parts) {
        if (part.whole)
            out << part.sheet;
        else
            out << QStringLiteral("%1 (км %2–%3)")
                       .arg(part.sheet, num(part.fromKm, 2), num(part.toKm, 2));
    }
    return out.join(QStringLiteral("; "));
}

// ---- Item ----

int Item::spotCount() const
{
    // Sheets and stages are simply added up, so a piece marked under two stages counts twice.
    int n = 0;
    for (const ItemPlace &p : places)
        n += int(p.points.size());
    return n;
}

// The reference points into the places list. A later call may append and move the elements, so
// finish with one reference before asking for the next.
ItemPlace &Item::place(const QString &sheet, const QString &stage)
{
    for (ItemPlace &p : places)
        if (keyEqual(p.sheet, sheet) && keyEqual(p.stage, stage))
            return p;
    places.append(ItemPlace { sheet.simplified(), stage.simplified(), {}, {} });
    return places.last();
}

QString Item::ofText() const
{
    QStringList out;
    for (const ItemTerm &term : qtyOf)
        out << QStringLiteral("%1 × %2").arg(num(term.factor, 3), term.name.simplified());
    return out.join(QStringLiteral(" + "));
}

// ---- Book ----

namespace {

// Shared by the const and the mutable lookups: the return type follows the list, giving a pointer
// to const for a const list. Looping over a mutable list first detaches it from any shared copy,
// so changes made through the pointer stay in this book. An empty wanted text matches a record
// with an empty key.
template<typename List, typename Key>
auto firstKeyEqual(List &list, const QString &wanted, Key key) -> decltype(&list.first())
{
    const QString w = folded(wanted);
    for (auto &record : list)
        if (folded(key(record)) == w)
            return &record;
    return nullptr;
}

} // namespace

const Trench *Book::trench(const QString &id) const
{
    return firstKeyEqual(trenches, id, [](const Trench &t) { return t.id; });
}

const Route *Book::route(const QString &name) const
{
    return firstKeyEqual(routes, name, [](const Route &r) { return r.name; });
}

Route *Book::route(const QString &name)
{
    return firstKeyEqual(routes, name, [](const Route &r) { return r.name; });
}

const kol::Sheet *Book::sheet(const QString &id) const
{
    // Without this test an empty id would match a sheet whose own id is blank.
    if (folded(id).isEmpty())
        return nullptr;
    return firstKeyEqual(sheets, id, [](const kol::Sheet &s) { return s.id; });
}

kol::Sheet *Book::sheet(const QString &id)
{
    if (folded(id).isEmpty())
        return nullptr;
    return firstKeyEqual(sheets, id, [](const kol::Sheet &s) { return s.id; });
}

double Book::mpp(const QString &id) const
{
    const kol::Sheet *s = sheet(id);
    // The 0 for an unknown sheet is not a usable scale; test for it before dividing.
    return s ? s->mpp : 0;
}

QString Book::nextSheetId() const
{
    // At most one id per sheet is taken, so one of the first n + 1 is free.
    for (int n = 1;; ++n) {
        // Gaps are filled: with В1 and В3 present the next id is В2. The letter is Cyrillic, and
        // sheet() compares key-equal, so an existing "в2" also counts as taken.
        const QString id = QStringLiteral("В%1").arg(n);
        if (!sheet(id))
            return id;
    }
}

// Goes past the largest number instead of filling gaps: 1 and 3 give 4, and an empty list gives 1.
// Items are numbered in the same way below.
int Book::nextStubNo() const
{
    int top = 0;
    for (const Stub &s : stubs)
        top = std::max(top, s.no);
    return top + 1;
}

int Book::nextItemNo() const
{
    int top = 0;
    for (const Item &i : items)
        top = std::max(top, i.no);
    return top + 1;
}

const Seen *Book::seenOf(const QString &sheet) const
{
    return firstKeyEqual(seen, sheet, [](const Seen &s) { return s.sheet; });
}

Seen *Book::seenOf(const QString &sheet)
{
    return firstKeyEqual(seen, sheet, [](const Seen &s) { return s.sheet; });
}

const PageEntry *Book::pageOf(const QString &file, int page) const
{
    // The file is folded once, and the cheap page comparison comes first in the loop, so file
    // names are folded only for entries with the right page.
    const QString f = folded(file);
    for (const PageEntry &e : pages)
        if (e.page == page && folded(e.file) == f)
            return &e;
    return nullptr;
}

PageEntry *Book::pageOf(const QString &file, int page)
{
    return const_cast<PageEntry *>(std::as_const(*this).pageOf(file, page));
}

bool Book::hasBranch(const QString &name) const
{
    // Routes and sections share one set of names here, compared by routeKey and not by the plain
    // folding of route(). A name whose key is empty is turned away first, or it would match any
    // unnamed section.
    const QString key = routeKey(name);
    if (key.isEmpty())
        return false;
    return std::any_of(routes.cbegin(), routes.cend(),
               [&](const Route &r) { return routeKey(r.name) == key; })
        || std::any_of(
            stubs.cbegin(), stubs.cend(), [&](const Stub &s) { return routeKey(s.name) == key; });
}

Item *Book::itemNamed(Net net, const QString &name)
{
    // Both the network and the key have to match, so the same fitting can stand as separate items
    // in two networks.
    const QString key = nameKey(name);
    for (Item &item : items)
        if (item.net == net && nameKey(item.name) == key)
            return &item;
    return nullptr;
}

QStringList scopeLines(const Book &book)
{
    QStringList lines;
    for (const ScopeEntry &entry : book.scope)
        lines << QStringLiteral("%1: %2").arg(scopeKindName(entry.kind), entry.text);
    return lines;
}

} // namespace vik
