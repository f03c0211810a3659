#pragma once
// The four quantity books: their calibrated sheets and the take-off items
// drawn over a page; for the structural book its elements with the table of
// element kinds, its rebar notes and its estimate template. Every book is
// read and written whole (structuralform.cpp, arhform.cpp, woodform.cpp,
// steelform.cpp).
#include "domains/kol/kstypes.h"
#include "domains/kol/markdown.h"
#include "domains/kol/rebar.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kol {

// Errors stop a write; warnings are only reported.
struct Issues
{
    QStringList errors;
    QStringList warnings;
};

enum class Kind {
    Column,
    ShearWall,
    Wall,
    Slab,
    Beam,
    FoundationSlab,
    LeanConcrete,
    StripFooting,
    PadFooting,
};

// One row of the table of element kinds.
struct KindInfo
{
    Kind kind = Kind::Column;
    QString key;    // ASCII, used by the tools and in Element::key
    QString name;   // one element
    QString plural; // the kind's table heading and label in totals
    QString layer;  // the layer word that elements of the kind share
    bool hasHoles = false; // openings are cut out of the outline
    bool hasSteps = false; // footings recorded step by step
    QString help;   // how an element is outlined and what its height means
};

// The nine kinds in order; built once.
const QList<KindInfo> &kinds();
// The row of that kind; null when the value is not in the table.
const KindInfo *kindInfo(Kind kind);
// The row whose key, name or plural the trimmed text names, letter case
// ignored; null when none.
const KindInfo *findKind(const QString &text);
// The opaque overlay colour of an element kind.
QColor kindColor(Kind kind);

// A structural element outlined on a sheet.
struct Element
{
    QString name; // the mark on the drawing, as written
    Kind kind = Kind::Column;
    QString level;
    QString sheet;
    int step = 0;      // footing step from 1; 0 when none was given
    double height = 0; // m: clear height, thickness, depth below the slab or step height
    QPolygonF outline; // page points
    QList<QPolygonF> holes;
    QString note;      // where the dimensions come from

    // "стъпало N" for footings (a step below 2 is 1), else the kind's layer word.
    QString layer() const;
    // "level|kind key|name|step", trimmed: equal keys are one element twice.
    QString key() const;
};

struct Book
{
    QList<Sheet> sheets;
    QList<Element> elements;
    QList<Rebar> rebars;
    ks::Estimate estimate;

    // The first sheet whose id equals the trimmed id, letter case ignored;
    // null when none.
    const Sheet *sheet(const QString &id) const;
    Sheet *sheet(const QString &id);
    // "Л" and the smallest number that no sheet has.
    QString nextSheetId() const;
    // The trimmed level names in the order of first use, each once.
    QStringList levels() const;
    // Metres per point of that sheet; 0 when none or not calibrated.
    double mpp(const QString &id) const;
};

// How an architecture markup is measured.
enum class ArhMethod { Area = 0, Wall = 1, Opening = 2, Line = 3, Count = 4 };

// One markup of the architecture book.
struct ArhItem
{
    int no = 0;
    QString group;   // key of the group table
    QString level;
    QString kind;    // the estimate position; items of one kind are summed
    QString element; // room, axis, facade or type
    QString sheet;
    ArhMethod method = ArhMethod::Area;
    double height = 0;    // m: wall or opening height, layer thickness, piece height
    double thickness = 0; // m: wall thickness
    double width = 0;     // m: width of one counted piece
    QString slope;        // as written; read where it is used
    QPolygonF points;     // pt: contour, polyline or one point per piece
    QList<QPolygonF> holes; // pt: cut-outs of an area
    QString note;

    // The kind as stored; for an opening " — отвори" follows.
    QString subject() const;
};

// One row of the architecture group table.
struct ArhGroup
{
    QString key;
    QString name;
    QList<ArhMethod> methods;
    QColor color;
    QString help;
};

// The eleven groups in table order; built once.
const QList<ArhGroup> &arhGroups();
// The group whose key or name equals the trimmed text, case ignored; null
// when none.
const ArhGroup *arhGroup(const QString &text);

struct ArhBook
{
    QList<Sheet> sheets;
    QList<ArhItem> items;
    ks::Estimate estimate;

    // The first sheet whose id equals the trimmed id, case ignored; null
    // when none.
    const Sheet *sheet(const QString &id) const;
    Sheet *sheet(const QString &id);
    // Metres per point of that sheet; 0 when no sheet has the id.
    double mpp(const QString &id) const;
    // "А" and the smallest number that no sheet has.
    QString nextSheetId() const;
    // One more than the largest item number, at least 1.
    int nextNo() const;
    // The index of the first item with that number; -1 when none.
    int indexOf(int no) const;
};

// How a timber markup is measured.
enum class WoodMethod { Member = 0, Series = 1, Board = 2 };
// Which way the members of a series run against its support side.
enum class SeriesDir { Across = 0, Along = 1 };
// Why one drawn member stands for more than one piece.
enum class CountBasis { None = 0, SamePlace = 1, NotDrawn = 2 };
// What a note on the take-off's scope is about; the steel book shares them.
enum class ScopeKind { Set = 0, Missing = 1, Outside = 2, Assumption = 3, Requirement = 4 };

struct ScopeEntry
{
    ScopeKind kind = ScopeKind::Set;
    QString text;
};

// One markup of the timber book: a member, a series at a step or a boarding.
struct WoodItem
{
    int no = 0;
    QString group;   // key of the group table
    QString level;
    QString kind;    // the estimate position with its section
    QString element; // slope, axis, truss or field
    QString sheet;
    WoodMethod method = WoodMethod::Member;
    double b = 0;    // m: section width; 0 for a boarding
    double h = 0;    // m: section height, or the boarding's thickness
    double step = 0; // m: axis to axis in a series
    SeriesDir direction = SeriesDir::Across;
    int count = 1;   // identical members one drawn member stands for
    CountBasis countBasis = CountBasis::None;
    QString countNote;
    double labelLength = 0; // m: the length written on the drawing
    QString slope;          // as written; read where it is used
    QPolygonF points;       // pt: polyline, series field or boarded area
    QList<QPolygonF> openings; // pt: cut out of a field or a boarding
    QString note;

    // The section as the book writes it: "8×14" in cm, or "2,5" for a board.
    QString sectionText() const;
};

struct WoodBook
{
    QList<Sheet> sheets;
    QList<ScopeEntry> scope;
    QList<WoodItem> items;
    ks::Estimate estimate;

    // The first sheet whose id equals the trimmed id, case ignored; null
    // when none.
    const Sheet *sheet(const QString &id) const;
    Sheet *sheet(const QString &id);
    // "Д" and the smallest number that no sheet has.
    QString nextSheetId() const;
    // One more than the largest item number, at least 1.
    int nextNo() const;
    // The index of the first item with that number; -1 when none.
    int indexOf(int no) const;
    // Metres per point of that sheet; 0 when no sheet has the id.
    double mpp(const QString &id) const;
};

// One row of the timber group table.
struct WoodGroup
{
    QString key;
    QString name;
    QColor color;
    QString help;
};

// The five groups in table order; built once.
const QList<WoodGroup> &woodGroups();
// The group whose key or name equals the trimmed text, case ignored; null
// when none.
const WoodGroup *woodGroup(const QString &text);

// How a steel markup is measured: along its axis polyline, as members laid at
// a step over a field, as a plate outline, or one piece per point.
enum class SteelMethod { Member = 0, Series = 1, Plate = 2, Count = 3 };

// A requirement of the drawing notes that brings work or material, with the
// estimate row that carries it or the reason why none does.
struct SteelRequirement
{
    QString text;
    QString row;
    QString noRow;
};

// An assembly mark: a part drawn once and built `count` times.
struct SteelMark
{
    QString name;
    int count = 1;         // under 2 counts as 1 wherever it multiplies
    QString basis;         // where the count comes from
    double designerKg = 0; // one mark by the designer's bill of steel; 0 when not given
};

// One markup of the steel book.
struct SteelItem
{
    int no = 0;
    QString group;   // key of the steel group table
    QString level;
    QString kind;    // the object as the estimator names it
    QString element; // axis, frame or bay
    QString sheet;
    SteelMethod method = SteelMethod::Member;
    QString profile; // the label as written on the drawing
    QString grade;   // empty: the grade read from the label
    QString mark;
    double density = 0;     // kg/m³; 0 is steel at 7850
    double labelLength = 0; // m: the length L of the label, 0 when none
    double step = 0;        // m, axis to axis, series only
    SeriesDir direction = SeriesDir::Across;
    QString slope;          // as written; read where it is used
    QPolygonF points;       // pt: axis polyline, field or plate outline, one point a piece
    QList<QPolygonF> openings;
    QString note;

    // The markup as a timber markup, for the series geometry.
    WoodItem asWood() const;
};

struct SteelBook
{
    QList<Sheet> sheets;
    QList<ScopeEntry> scope;
    QList<SteelMark> marks;
    QList<SteelItem> items;
    ks::Estimate estimate;

    // The first sheet whose id equals the trimmed id, case ignored; null
    // when none.
    const Sheet *sheet(const QString &id) const;
    Sheet *sheet(const QString &id);
    // "М" and the smallest number that no sheet has.
    QString nextSheetId() const;
    // One more than the largest markup number, at least 1.
    int nextNo() const;
    // The index of the first markup with that number; -1 when none.
    int indexOf(int no) const;
    // Metres per point of that sheet; 0 when no sheet has the id.
    double mpp(const QString &id) const;
    // The mark of that trimmed name, case ignored; null for a blank name or
    // none.
    const SteelMark *mark(const QString &name) const;
    // The multiplier of that mark's markups: its count, 1 when there is no
    // such mark or its count is under 2.
    int markCount(const QString &name) const;
    // The computed mass of one piece of the mark, its fasteners left out
    // (steelquantities.cpp).
    double markWeight(const QString &name) const;
};

// The structural book's text: every problem of reading as "Ред N: …" in
// *errors (replaced), and everything that could be read in the book.
Book parse(const QString &text, QStringList *errors = nullptr);
// The text with the computed columns and sections, which parse never reads.
QString render(const Book &book);
// Sheets, elements, rebar notes, then the overlaps of elements on one page.
Issues check(const Book &book);
ArhBook parseArh(const QString &text, QStringList *errors = nullptr);
QString renderArh(const ArhBook &book);
Issues check(const ArhBook &book);
WoodBook parseWood(const QString &text, QStringList *errors = nullptr);
QString renderWood(const WoodBook &book);
Issues check(const WoodBook &book);
SteelBook parseSteel(const QString &text, QStringList *errors = nullptr);
QString renderSteel(const SteelBook &book);
Issues check(const SteelBook &book);

// The sheet rules every book's check applies; `inUse` tells whether an id is
// used by an item of the book.
void checkSheets(const QList<Sheet> &sheets, const std::function<bool(const QString &)> &inUse,
                 Issues &issues);
// The rules for the openings cut out of an outline that every book's check
// applies: each a simple polygon, inside the outline or on one of its corners
// and, with `overlaps`, not overlapping an earlier one. `label` starts each
// sentence.
void checkCutOuts(const QPolygonF &outline, const QList<QPolygonF> &cutOuts, const QString &label,
                  Issues &issues, bool overlaps = true);

} // namespace kol
