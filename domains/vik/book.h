#pragma once
// The water and sewer book: the take-off of one order's outside water-supply
// and sewer networks, as a plain value. The drawings of the set, the scope,
// the calibrated sheets, the typical trenches, the routes transcribed from
// longitudinal profiles, the sections without profile, the counted items
// with their marks, the viewed pieces of each sheet and the designer's bill.
// Also the fixed vocabularies of the domain and the small lookups on records.
//
// Records are found by a text key compared simplified and in lower case
// ("key-equal"): " в1 " finds the sheet В1, "В 1" does not.
#include "domains/kol/books.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace vik {

// Networks; a value outside the table shows as the first row.
enum class Net : int {
    Water = 0, // водопровод
    Domestic = 1, // битова канализация
    Storm = 2, // дъждовна канализация
    Drainage = 3, // дренаж
    Pressure = 4, // напорен тласкател
};

// Shoring of the trench walls; any other value shows as "няма".
enum class Shoring : quint8 { None = 0, Open = 1, Tight = 2 };

// What a page of the set is; None = not described yet.
enum class PageKind : int { None = 0, Profile = 1, Plan = 2, Assembly = 3, Detail = 4, Other = 5 };

enum class ScopeKind : int { Set = 0, Missing = 1, Outside = 2, Assumption = 3 };

struct NetInfo
{
    Net net = Net::Water;
    QString id;
    QString name; // lower-case Bulgarian name
    QString title; // short title of the estimate sections
};

struct GroupInfo
{
    QString id;
    QString title;
};

struct PageKindInfo
{
    PageKind kind = PageKind::None;
    QString id;
    QString name;
};

// The tables, each built once.
const QList<NetInfo> &nets();
const QList<GroupInfo> &groups();
const QList<PageKindInfo> &pageKinds();
// The row of that network; the first row for a value not in the table.
const NetInfo &netInfo(Net net);
// A network id or name; *net is written only on success.
[[nodiscard]] bool findNet(const QString &text, Net *net);
QString shoringName(Shoring shoring);
// Also "none", "—", "-" and an empty text for none, "open", "tight".
[[nodiscard]] bool findShoring(const QString &text, Shoring *shoring);
// The group whose id or lower-case title is the text; null when none.
const GroupInfo *findGroup(const QString &text);
// Empty for None and any value not in the table.
QString pageKindName(PageKind kind);
// From an id, a name or the word "профил".
[[nodiscard]] bool findPageKind(const QString &text, PageKind *kind);
// Empty for any value not in the table.
QString scopeKindName(ScopeKind kind);
[[nodiscard]] bool findScopeKind(const QString &text, ScopeKind *kind);
// "водопровод", "канализация", "мрежата": what an item's length may be of.
const QStringList &lengthSources();
// "надпис", "мерено", "таблица": how a section's length was taken.
const QStringList &hows();
// The group word of a section without profile ("участък") and of a structure
// counted from a profile ("съоръжение по профил").
QString sectionGroup();
QString structureGroup();

// True when the two texts are equal simplified and in lower case.
bool keyEqual(const QString &a, const QString &b);

struct ScopeEntry
{
    ScopeKind kind = ScopeKind::Set;
    QString text;
};

// One page of one attached PDF.
struct PageEntry
{
    QString file;
    int page = 1;
    PageKind kind = PageKind::None;
    QString title;
    QStringList routes; // for a profile: the route names drawn on it
    QString note;
};

// A typical trench. One width rule holds, in this order: `width` > 0, a
// non-empty `widths`, `widthPlus` ≥ 0 (B = D + x); else no width.
struct Trench
{
    QString id; // "Т1", "Т2" …
    QString name; // what it is for, after "Изкоп за …"
    QString file;
    int page = 1;
    bool assumed = false;
    double width = 0;
    QMap<int, double> widths; // by nominal diameter in mm
    double widthPlus = -1;
    double bedding = 0; // m
    double sandOver = -1; // m over the crown; negative = no sand zone
    QString backfill;
    bool backfillFromExcavation = false;
    Shoring shoring = Shoring::None;
    double shoringFrom = 0; // m; shored where the mean depth exceeds it
    double topCut = 0; // m of road structure deducted at the top
    double manualPct = 0;
    QString note;

    // The width for a pipe of that diameter (mm); *out is written only when
    // the rule gives one, and the result is true only for a width above 0.
    [[nodiscard]] bool widthFor(int diameter, double *out) const;
    // The rule as text: "0,9", "200=0,8; 300=1", "D+0,6" or empty.
    QString widthText() const;
};

// A profile cell of one number or "a / b": arriving and leaving side.
struct Pair
{
    bool given = false;
    double value = 0;
    double out = 0;
};

struct PointPlace
{
    QString sheet; // stored simplified
    QPointF pos; // pt
};

struct Point
{
    QString name;
    QString structure;
    bool byDepth = true;
    double station = 0; // total distance, m
    bool hasPartial = false;
    double partial = 0;
    bool hasTerrain = false;
    double terrain = 0;
    Pair invert;
    Pair bottom;
    Pair depth;
    QString pipe; // to the next point
    bool hasSlope = false;
    double slope = 0;
    QString trench; // to the next point, when it differs from the route's
    bool shared = false;
    QString note;
    QList<double> depths; // profile depths from here to the next recorded point
    QString stage;
    QList<PointPlace> places;

    // The place on that sheet (key-equal); null when none.
    const PointPlace *placeOn(const QString &sheet) const;
    // Moves the place on that sheet, or appends one with the simplified id.
    void setPlace(const QString &sheet, const QPointF &pos);
};

// A stretch of a route on one plan sheet.
struct Part
{
    QString sheet;
    bool whole = false; // no chainage range: the whole route
    double fromKm = 0;
    double toKm = 0;
    QPolygonF axis; // pt, in the direction of the profile
};

struct Route
{
    QString name;
    Net net = Net::Storm;
    QString file;
    int page = 1;
    QString trench;
    double labelLength = 0; // length in the profile's title; 0 when none
    QString note;
    QString stage;
    QList<Part> parts;
    QList<Point> points;

    // The part is whole or its range holds km, with 11 mm to spare.
    static bool covers(const Part &part, double km);
    // The first part on a sheet that covers points i and i+1; null when none.
    const Part *partOf(int i) const;
    // Whole parts first, then by fromKm; drops the point places on sheets
    // where no part covers the point.
    void tidy();
    // Per part "В1" or "В1 (км 0–120,5)", joined by "; ".
    QString sheetsText() const;
};

// A section without a longitudinal profile, taken from the plan.
struct Stub
{
    int no = 0;
    Net net = Net::Storm;
    QString name; // from where to where
    QString file;
    int page = 1;
    QString pipe;
    double length = 0; // one section, m
    int count = 1;
    QString how; // one of hows()
    bool hasDepth = false;
    double depth = 0;
    QString trench;
    bool shared = false;
    QString note;
    QString stage;
    QString sheet;
    QPolygonF line; // pt
};

struct ItemTerm
{
    QString name;
    double factor = 1;
};

// The marks of one item on one sheet for one stage.
struct ItemPlace
{
    QString sheet;
    QString stage;
    QPolygonF points; // one per counted piece, pt
    QStringList labels;
};

// A counted row: fittings, valves, structures and others.
struct Item
{
    int no = 0;
    Net net = Net::Water;
    QString group; // a group id, or the text as written
    QString name;
    QString unit;
    double qty = 0;
    QString qtyFrom; // a length source; empty = not by length
    QList<ItemTerm> qtyOf; // derived quantity; empty = not derived
    bool hasDepth = false;
    double depth = 0;
    QString file;
    int page = 1;
    QString basis;
    QString note;
    QList<ItemPlace> places;

    // Marked pieces over all places.
    int spotCount() const;
    // The place of that sheet and stage (both key-equal), appended empty
    // with the simplified texts when there is none.
    ItemPlace &place(const QString &sheet, const QString &stage);
    // "2 × Шахта + 1 × Тройник Ø90".
    QString ofText() const;
};

// Viewed pieces of one sheet.
struct Seen
{
    QString sheet;
    double width = 0; // pt
    double height = 0;
    QList<QRectF> regions;
    bool notCounted = false; // nothing is counted on the sheet
};

// One row of the designer's bill, kept only for comparison.
struct ReferenceRow
{
    QString key;
    QString name;
    QString unit;
    double qty = 0;
    QString note;
};

struct Book
{
    QList<ScopeEntry> scope;
    QList<PageEntry> pages;
    bool pagesListed = false; // an inventory exists, even an empty one
    QList<kol::Sheet> sheets;
    QList<Trench> trenches;
    QList<Route> routes;
    QList<Stub> stubs;
    QList<Item> items;
    QList<Seen> seen;
    QList<ReferenceRow> reference;

    // Lookups by key-equal texts; none of them creates a record.
    const Trench *trench(const QString &id) const;
    const Route *route(const QString &name) const;
    Route *route(const QString &name);
    // An empty id finds nothing.
    const kol::Sheet *sheet(const QString &id) const;
    kol::Sheet *sheet(const QString &id);
    // Metres per point of that sheet; 0 without one.
    double mpp(const QString &id) const;
    // "В" and the smallest number from 1 that no sheet has.
    QString nextSheetId() const;
    // One more than the largest number (taken as at least 0).
    int nextStubNo() const;
    int nextItemNo() const;
    const Seen *seenOf(const QString &sheet) const;
    Seen *seenOf(const QString &sheet);
    // The first entry with that page whose file is key-equal.
    const PageEntry *pageOf(const QString &file, int page) const;
    PageEntry *pageOf(const QString &file, int page);
    // A route or section whose route key is that of the name (not empty).
    bool hasBranch(const QString &name) const;
    // The first item of that network whose name key is that of the name.
    Item *itemNamed(Net net, const QString &name);
};

// One line "kind: text" per scope entry, in book order.
QStringList scopeLines(const Book &book);

} // namespace vik
