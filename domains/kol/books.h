#pragma once
// The four quantity books as far as the drawing tools read them: their
// calibrated sheets and the take-off items that are drawn over a page. The
// readers take the sheet section; every other section is kept as written, so
// that saving a book never drops what this reader does not interpret.
#include "domains/kol/markdown.h"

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

// The opaque overlay colour of an element kind.
QColor kindColor(Kind kind);

// A structural element outlined on a sheet.
struct Element
{
    QString name;
    Kind kind = Kind::Column;
    QString level;
    QString sheet;
    int step = 0;
    QPolygonF outline;
    QList<QPolygonF> holes;
};

// A rebar note placed on a sheet.
struct Rebar
{
    int no = 0;
    QString sheet;
    double x = 0;
    double y = 0;
    QString text;
    // The bars in the call-out form.
    QString zm7Text() const { return text; }
    // Whether the bars have shapes that can be sketched.
    bool hasSketch() const { return false; }
};

// The sections a book reader does not interpret, kept line for line.
struct KeptText
{
    QStringList lines;
};

struct Book
{
    QList<Sheet> sheets;
    QList<Element> elements;
    QList<Rebar> rebars;
    KeptText kept;
    std::optional<Sheet> sheet(const QString &id) const;
    QString nextSheetId() const;
};

enum class ArhMethod { Area = 0, Wall = 1, Opening = 2, Line = 3, Count = 4 };

struct ArhItem
{
    int number = 0;
    QString group;
    QString sheet;
    ArhMethod method = ArhMethod::Area;
    QPolygonF points;
    QList<QPolygonF> openings;
};

struct ArhBook
{
    QList<Sheet> sheets;
    QList<ArhItem> items;
    KeptText kept;
    std::optional<Sheet> sheet(const QString &id) const;
    QString nextSheetId() const;
};

enum class WoodMethod { Member, Series, Board };

struct WoodItem
{
    int number = 0;
    QString group;
    QString sheet;
    WoodMethod method = WoodMethod::Member;
    QPolygonF points;
    QList<QPolygonF> openings;
};

struct WoodBook
{
    QList<Sheet> sheets;
    QList<WoodItem> items;
    KeptText kept;
    std::optional<Sheet> sheet(const QString &id) const;
    QString nextSheetId() const;
};

enum class SteelMethod { Member, Series, Plate, Count };

struct SteelItem
{
    int number = 0;
    QString group;
    QString sheet;
    SteelMethod method = SteelMethod::Member;
    QPolygonF points;
    QList<QPolygonF> openings;
    WoodItem asWood() const;
};

struct SteelBook
{
    QList<Sheet> sheets;
    QList<SteelItem> items;
    KeptText kept;
    std::optional<Sheet> sheet(const QString &id) const;
    QString nextSheetId() const;
};

// A row of a group table: its key, name and overlay colour.
struct GroupRow
{
    QString key;
    QString name;
    QColor color;
};
std::optional<GroupRow> arhGroup(const QString &key);
std::optional<GroupRow> woodGroup(const QString &key);
std::optional<GroupRow> steelGroup(const QString &key);

// One member that a series item lays over its field.
struct SeriesMember
{
    QLineF line;
};
QList<SeriesMember> seriesMembers(const WoodItem &item, double mpp);

Book parse(const QString &text, QStringList *errors = nullptr);
QString render(const Book &book);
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

} // namespace kol
