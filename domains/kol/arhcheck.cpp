// The check of the architecture book: its sheets, each markup, openings
// against the walls they are deducted from, and areas of one kind that cover
// the same ground on one sheet.
#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/books.h"
#include "domains/kol/elementq.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"

#include <QHash>
#include <QRectF>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

// Builds the prefix that the messages about one markup start with. An item 3 of kind "a" with no
// element and no level gives "№ 3 (a, без ниво)". The number is turned into a string first so that
// both values go through one arg() call; a "%1" or "%2" inside the kind is then left alone.
QString label(const ArhItem &item)
{
    QString t = QStringLiteral("№ %1 (%2").arg(QString::number(item.no),
                                               item.kind.isEmpty() ? QStringLiteral("без вид")
                                                                   : item.kind);
    if (!item.element.isEmpty())
        t += QStringLiteral(", ") + item.element;
    t += QStringLiteral(", ") + (item.level.isEmpty() ? QStringLiteral("без ниво") : item.level);
    return t + QLatin1Char(')');
}

// Only an exact key: the writer puts nothing else into a section.
const ArhGroup *exactGroup(const QString &key)
{
    for (const ArhGroup &g : arhGroups()) {
        if (g.key == key)
            return &g;
    }
    return nullptr;
}

// The methods whose points form an open polyline measured by its length. An area takes its points
// as a closed contour and a count takes them as separate pieces.
bool drawnAsLine(ArhMethod m)
{
    return m == ArhMethod::Wall || m == ArhMethod::Opening || m == ArhMethod::Line;
}

// Adds what depends on the way the markup is measured. It is also called for a method that the
// group does not allow, so it must not assume that the two fit.
void checkByMethod(const ArhItem &item, const QString &l, Issues &issues)
{
    const QString method = methodName(item.method);
    if (drawnAsLine(item.method)) {
        // Two points are not enough by themselves: twice the same point has size 2 but length 0.
        // The negated comparison also rejects a length that is not a number.
        if (item.points.size() < 2 || !(arhDrawnLength(item.points) > 0))
            issues.errors << QStringLiteral("%1: линията е от поне 2 различни точки.").arg(l);
        if (item.method == ArhMethod::Line && item.height > 0)
            issues.errors << QStringLiteral("%1: линия с височина е „стена“ (m²); линията е в m — "
                                            "без височина.")
                                 .arg(l);
        if (item.method != ArhMethod::Line) {
            // A missing height is an error because compute() multiplies by it and the area would
            // be 0. A height above 30 is possible, so it is a warning: 280 was probably typed in
            // centimetres instead of 2.8.
            if (!(item.height > 0))
                issues.errors << QStringLiteral("%1: %2 иска височина над 0.").arg(l, method);
            else if (item.height > 30)
                issues.warnings << QStringLiteral("%1: височина %2 m — проверете (в метри ли е?).")
                                       .arg(l, num(item.height, 3));
        }
        if (item.thickness > 1)
            issues.warnings << QStringLiteral("%1: дебелина %2 m — проверете (в метри ли е?).")
                                   .arg(l, num(item.thickness, 3));
    } else if (item.method == ArhMethod::Area) {
        // For an area the height field is the thickness of the layer, which compute() multiplies
        // by the area to get the volume. That is why the warning below calls it "дебелина" and
        // starts at 3 instead of 30.
        if (!isSimplePolygon(item.points))
            issues.errors << QStringLiteral("%1: контурът не е затворен прост многоъгълник (поне 3 "
                                            "точки, без пресичане).")
                                 .arg(l);
        if (item.height > 3)
            issues.warnings << QStringLiteral("%1: дебелина %2 m — проверете (в метри ли е?).")
                                   .arg(l, num(item.height, 3));
        checkCutOuts(item.points, item.holes, l, issues);
    } else if (item.method == ArhMethod::Count) {
        if (item.points.isEmpty())
            issues.errors << QStringLiteral("%1: брой без точки (по една на всеки брой).").arg(l);
        // compute() multiplies width, height and number of points, so 0.9 by 0 for 5 pieces gives
        // no area by size. Both empty is fine, as the count itself needs no size.
        if ((item.height > 0) != (item.width > 0))
            issues.warnings << QStringLiteral("%1: размерът е с ширина и височина на един брой — "
                                              "едното липсва.")
                                   .arg(l);
    }
}

// Checks the fields that do not depend on the method, then hands over to checkByMethod(). One
// markup can add several messages; an unknown group is the one finding that ends its checks early.
void checkItems(const ArhBook &book, Issues &issues)
{
    QSet<int> numbers;
    for (const ArhItem &item : book.items) {
        const QString l = label(item);
        // Of numbers 1, 2, 2 the second 2 is reported and the first is not, because a number joins
        // the set after its own test.
        if (item.no < 1 || numbers.contains(item.no))
            issues.errors << QStringLiteral("%1: номерът трябва да е уникален и над 0.").arg(l);
        numbers.insert(item.no);
        const ArhGroup *group = exactGroup(item.group);
        if (!group) {
            issues.errors << QStringLiteral("%1: непознат раздел „%2“.").arg(l, item.group);
            // The checks below read group->methods and group->name, so they cannot go on with a
            // null group.
            continue;
        }
        if (!group->methods.contains(item.method)) {
            QStringList allowed;
            for (ArhMethod m : group->methods)
                allowed << methodName(m);
            issues.errors << QStringLiteral("%1: в „%2“ начинът „%3“ не се ползва (само %4).")
                                 .arg(l, group->name, methodName(item.method),
                                      allowed.join(QStringLiteral(", ")));
        }
        if (item.kind.trimmed().isEmpty())
            issues.errors << QStringLiteral("%1: без вид.").arg(l);
        if (item.level.trimmed().isEmpty())
            issues.errors << QStringLiteral("%1: без ниво.").arg(l);
        if (!book.sheet(item.sheet))
            issues.errors << QStringLiteral("%1: няма лист „%2“.").arg(l, item.sheet);
        // These are the two methods for which compute() applies the slope factor; walls, openings
        // and counts are measured without it.
        const bool sloped = item.method == ArhMethod::Area || item.method == ArhMethod::Line;
        if (!item.slope.trimmed().isEmpty()) {
            if (!sloped)
                issues.errors << QStringLiteral("%1: наклон има само при площ и линия.").arg(l);
            else if (!parseSlope(item.slope))
                issues.errors << QStringLiteral("%1: наклонът „%2“ не се чете („30°“, „5%“, "
                                                "„5:100“; до 89°).")
                                     .arg(l, item.slope);
        }
        if (!item.holes.isEmpty() && item.method != ArhMethod::Area)
            issues.errors << QStringLiteral("%1: изрязани отвори има само площта (при стените — "
                                            "отделни „отвор“).")
                                 .arg(l);
        // compute() takes a negative size as 0, so without this message a mistyped sign would just
        // make amounts disappear.
        if (item.height < 0 || item.thickness < 0 || item.width < 0)
            issues.errors << QStringLiteral("%1: височината, дебелината и ширината не могат да са "
                                            "отрицателни.")
                                 .arg(l);
        checkByMethod(item, l, issues);
    }
}

// Walls and openings of one group, kind and level.
struct WallSums
{
    // The flags are kept apart from the sums because a sum of 0 does not mean that nothing was
    // drawn: on a sheet without metres per point compute() returns area 0.
    double walls = 0;
    double openings = 0;
    bool hasWall = false;
    bool hasOpening = false;
    QString label;
};

// Compares sums instead of single markups, since an opening does not name the wall it belongs to.
// Everything is summed first and judged afterwards, so an opening may stand before its wall in the
// book, or on another sheet.
void checkOpenings(const ArhBook &book, Issues &issues)
{
    // QHash has no defined iteration order; walking this list keeps the messages in the order of
    // the book.
    QList<QString> order; // keys in the order they first occur
    QHash<QString, WallSums> sums;
    for (const ArhItem &item : book.items) {
        if (item.method != ArhMethod::Wall && item.method != ArhMethod::Opening)
            continue;
        // Kind and level are trimmed as in arhTotals(), so stray spaces do not part an opening
        // from its wall. Upper and lower case do count. The level is part of the key here, whereas
        // a total joins the levels of a kind.
        const QString key = item.group + QLatin1Char('|') + item.kind.trimmed() + QLatin1Char('|')
                            + item.level.trimmed();
        auto at = sums.find(key);
        if (at == sums.end()) {
            order << key;
            at = sums.insert(key, WallSums());
        }
        const double area = compute(item, book.mpp(item.sheet)).area;
        if (item.method == ArhMethod::Wall) {
            at->walls += area;
            at->hasWall = true;
        } else {
            at->openings += area;
            at->hasOpening = true;
        }
        at->label = QStringLiteral("„%1“ (%2)").arg(item.kind, item.level);
    }
    for (const QString &key : order) {
        // value() returns a copy, and binding it to a const reference keeps that copy alive to the
        // end of the loop body.
        const WallSums &s = sums.value(key);
        if (!s.hasOpening)
            continue;
        // The missing wall is tested first, as it is the error; too many openings is a warning.
        // The margin of 1e-6 m² keeps rounding in the sums from raising it: walls of 12 and
        // openings of 12.0000001 pass.
        if (!s.hasWall)
            issues.errors << QStringLiteral("Отвори за %1 без стени от същия вид и ниво — отворът "
                                            "се приспада от тях.")
                                 .arg(s.label);
        else if (s.openings - s.walls > 1e-6)
            issues.warnings << QStringLiteral("Отворите на %1 (%2 m²) са повече от стените (%3 m²).")
                                   .arg(s.label, num(s.openings, 3), num(s.walls, 3));
    }
}

// One entry is added per markup, also for those that are not areas, so that o.a and o.b can be
// used as positions in book.items. Skipping the others would shift the numbers in the messages.
// The sheet is lowered and trimmed to agree with sameSheetId(). The entries point into book.items,
// so the book must stay unchanged until the loop is done.
void checkOverlaps(const ArhBook &book, Issues &issues)
{
    QList<SurfaceRef> surfaces;
    for (const ArhItem &item : book.items)
        surfaces.append({item.method == ArhMethod::Area
                             ? item.group + QLatin1Char('\x1f') + item.kind.trimmed() + QLatin1Char('\x1f')
                                   + item.sheet.trimmed().toLower()
                             : QString(),
                         &item.points, &item.holes});
    for (const SurfaceOverlap &o : overlappingSurfaces(surfaces)) {
        const ArhItem &ii = book.items.at(o.a);
        const ArhItem &ij = book.items.at(o.b);
        issues.errors << QStringLiteral("№ %1 и № %2 („%3“, лист %4) се застъпват — площта би "
                                        "се броила два пъти.")
                             .arg(QString::number(ii.no), QString::number(ij.no), ii.kind, ii.sheet);
    }
}

} // namespace

// Runs the four checks one after the other whatever the earlier ones found, so the user gets the
// findings together and in this order.
Issues check(const ArhBook &book)
{
    Issues issues;
    checkSheets(
        book.sheets,
        [&book](const QString &id) {
            // True for a sheet with at least one markup that is measured in metres. Counts are
            // left out because compute() gets them without the metres per point of the sheet.
            return std::any_of(book.items.cbegin(), book.items.cend(), [&id](const ArhItem &item) {
                return item.method != ArhMethod::Count && sameSheetId(item.sheet, id);
            });
        },
        issues);
    checkItems(book, issues);
    checkOpenings(book, issues);
    checkOverlaps(book, issues);
    return issues;
}

} // namespace kol
