// The steel schedule: every markup computed once, placed on its viewer page,
// then grouped eight ways. Groups open in the order their keys are first met
// and are then sorted stably by their first items.
#include "domains/kol/steelschedule.h"

#include "core/bgnum.h"
#include "domains/kol/arhbook.h"
#include "domains/kol/layers.h"
#include "domains/kol/num.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steelquantities.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kol {

namespace {
// Named inside, so that the helpers meet no namesake of a neighbouring file
// compiled in the same unit.
namespace steelsched {

using steel::ResolvedKind;

// One markup with its computed result. The pointer leads into the book's own list, so an item is
// valid just as long as that book is alive and its list unchanged.
struct ScheduleItem
{
    const SteelItem *markup = nullptr;
    SteelResult result;
    int page = 0; // 1-based position among the book's pages; 0 for none
};

using Group = QList<const ScheduleItem *>;

// Splits items into groups of equal key. Items keep their incoming order inside a group, so
// first() is the earliest one met, and the callers take labels and shared values from it. The
// comparison sees first items alone, so it should rest on properties that the key holds equal
// across a group.
QList<Group> groupBy(const Group &items, const std::function<QString(const ScheduleItem &)> &keyOf,
                     const std::function<bool(const ScheduleItem &, const ScheduleItem &)> &less)
{
    QStringList keys;
    QList<Group> groups;
    for (const ScheduleItem *item : items) {
        const QString key = keyOf(*item);
        // A linear search through the keys keeps them in the order of first meeting, which a hash
        // would lose.
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            groups << Group{item};
        } else {
            groups[at] << item;
        }
    }
    // Stability matters for groups that compare equal: they stay in the order in which their keys
    // were met.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const Group &a, const Group &b) { return less(*a.first(), *b.first()); });
    return groups;
}

// Twelve significant digits hide rounding noise in keys: 0.1 + 0.2 and 0.3 both give "0.3", where
// the raw doubles would open two groups.
QString twelve(double value) { return QString::number(value, 'g', 12); }

QString effectiveGrade(const ScheduleItem &i) { return i.result.grade; }

// Trimmed and in capitals, so that "s235" and " S235" meet in one grade group.
QString upperGrade(const ScheduleItem &i) { return i.result.grade.trimmed().toUpper(); }

int familyOrder(const ScheduleItem &i) { return i.result.resolution.order; }

// Negative, zero or positive as in a three-way comparison.
int compareInts(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// Builds keys such as "IPE 200|S235|7850". Density takes part because the same section in another
// density has another mass, and one row can show just one unit mass.
QString threeKey(const QString &first, const ScheduleItem &i)
{
    return QStringLiteral("%1|%2|%3").arg(first, effectiveGrade(i), twelve(i.result.density));
}

QString kindText(const ScheduleItem &i)
{
    switch (i.result.resolution.kind) {
    case ResolvedKind::Profile:
        return QStringLiteral("Профили");
    case ResolvedKind::Plate:
        return QStringLiteral("Листова стомана");
    // Whatever is neither profile nor plate counts as a fastener here, the same split that
    // gradeCount() and steelSchedule() make.
    default:
        return QStringLiteral("Болтове и анкери");
    }
}

int multiplier(const ScheduleItem &i) { return i.result.markCount; }

// Pieces as section 4 counts them: a plate once, a profile by its pieces, a
// fastener by its count, each times its mark.
int gradeCount(const ScheduleItem &i)
{
    switch (i.result.resolution.kind) {
    case ResolvedKind::Plate:
        return multiplier(i);
    case ResolvedKind::Profile:
        // Two pieces in a mark made 4 times count as 8.
        return multiplier(i) * int(i.result.pieceLengths.size());
    default:
        return multiplier(i) * int(i.result.count);
    }
}

QString keyOf(const ScheduleItem &i) { return QStringLiteral("S|%1").arg(i.markup->no); }

QList<QString> keysOf(const Group &g)
{
    QList<QString> out;
    for (const ScheduleItem *i : g)
        out << keyOf(*i);
    return out;
}

// Distinct page numbers in ascending order: items on pages 3, 1 and 3 give "1, 3". An item without
// a page contributes 0.
QString pagesOf(const Group &g)
{
    QList<int> pages;
    for (const ScheduleItem *i : g) {
        if (!pages.contains(i->page))
            pages << i->page;
    }
    std::sort(pages.begin(), pages.end());
    QStringList out;
    for (const int p : std::as_const(pages))
        out << QString::number(p);
    return out.join(QStringLiteral(", "));
}

QString notesOf(const ScheduleItem &i)
{
    QStringList out;
    // A formula is noted just when the profile didn't come from the catalogue and there is a
    // formula to speak of.
    if (!i.result.resolution.fromCatalogue && !i.result.resolution.formula.isEmpty())
        out << QStringLiteral("по формула");
    // The half-unit tolerance keeps rounding in the density from raising a note: 7850.3 passes
    // silently, 7700 is noted.
    if (std::abs(i.result.density - 7850) > 0.5)
        out << QStringLiteral("ρ = %1 kg/m³").arg(num(i.result.density, 0));
    return out.join(QStringLiteral("; "));
}

// The designation, the family title and the grade of the first item, its
// unit mass, pages and keys: what the rows of one designation share.
SteelScheduleRow designationRow(SteelSection section, const Group &g)
{
    // The group must not be empty. What the key doesn't cover is taken from the first item, while
    // keys and pages are gathered from the whole group.
    const ScheduleItem &first = *g.first();
    SteelScheduleRow row;
    row.section = section;
    row.key = keyOf(first);
    row.keys = keysOf(g);
    row.label = first.result.resolution.designation;
    row.family = first.result.resolution.familyTitle;
    row.grade = first.result.grade;
    row.unitMass = first.result.unitMass;
    row.unit = first.result.unit;
    row.pages = pagesOf(g);
    return row;
}

// Sums times the mark multiplier.
struct Sums
{
    int pieces = 0;
    int grades = 0;
    int plates = 0;
    int fasteners = 0;
    double length = 0;
    double area = 0;
    double weight = 0;
    double surface = 0;
};

// Adds up each kind of count side by side, and the caller picks the one that fits its section.
// Lengths, areas, masses and surfaces are per piece of the mark, so they are multiplied here:
// 68.61 kg in a mark made 4 times adds 274.44.
Sums sumOf(const Group &g)
{
    Sums s;
    for (const ScheduleItem *i : g) {
        const int c = multiplier(*i);
        s.pieces += c * int(i->result.pieceLengths.size());
        s.grades += gradeCount(*i);
        s.plates += c;
        s.fasteners += c * int(i->result.count);
        s.length += c * i->result.length;
        s.area += c * i->result.area;
        s.weight += c * i->result.mass;
        s.surface += c * i->result.surface;
    }
    return s;
}

bool naturalLess(const QString &a, const QString &b) { return steel::naturalCompare(a, b) < 0; }

// Marks first in natural order, the markups without a mark last.
bool markLess(const ScheduleItem &a, const ScheduleItem &b)
{
    const QString ma = a.markup->mark.trimmed();
    const QString mb = b.markup->mark.trimmed();
    // When exactly one of the two has no mark, a goes first if b is the one without. Two unmarked
    // items fall through and compare as equal, as a strict ordering requires.
    if (ma.isEmpty() != mb.isEmpty())
        return mb.isEmpty();
    return naturalLess(ma, mb);
}

// Kind, then family, then designation.
bool kindLess(const ScheduleItem &a, const ScheduleItem &b)
{
    // A nonzero result settles the order at this level, and zero passes on to the next one. Kinds
    // rank by their enum values, so reordering that enum would reorder the schedule.
    if (int c = compareInts(int(a.result.resolution.kind), int(b.result.resolution.kind)))
        return c < 0;
    if (int c = compareInts(familyOrder(a), familyOrder(b)))
        return c < 0;
    return naturalLess(a.result.resolution.designation, b.result.resolution.designation);
}

// Family, then designation, then grade.
bool designationLess(const ScheduleItem &a, const ScheduleItem &b)
{
    if (int c = compareInts(familyOrder(a), familyOrder(b)))
        return c < 0;
    if (int c = steel::naturalCompare(a.result.resolution.designation, b.result.resolution.designation))
        return c < 0;
    return naturalLess(a.result.grade, b.result.grade);
}

bool gradeLess(const ScheduleItem &a, const ScheduleItem &b)
{
    const QString ga = upperGrade(a);
    const QString gb = upperGrade(b);
    // Items without a grade go last, by the same test as in markLess().
    if (ga.isEmpty() != gb.isEmpty())
        return gb.isEmpty();
    return naturalLess(ga, gb);
}

QString gradeName(const ScheduleItem &i)
{
    const QString g = upperGrade(i);
    return g.isEmpty() ? QStringLiteral("без клас") : g;
}

// Writes the rows of one mark followed by its total. The part rows describe ONE piece of the mark,
// and markCount beside them tells how many are made; the multiplication happens in the total row.
void byMark(const Group &recognised, QList<SteelScheduleRow> &rows)
{
    // Marks that differ just in letter case or outer spaces form one group, shown in the spelling
    // of its first item.
    const auto marks = groupBy(
        recognised, [](const ScheduleItem &i) { return i.markup->mark.trimmed().toUpper(); }, markLess);
    for (const Group &mark : marks) {
        const ScheduleItem &first = *mark.first();
        const QString markText = first.markup->mark.trimmed().isEmpty() ? QStringLiteral("без марка")
                                                                         : first.markup->mark.trimmed();
        // The multiplier of the first item stands for the whole mark in the total row.
        const int c = multiplier(first);
        // w and l gather one piece of the mark, while s is multiplied as it is summed. The total
        // row below has to treat them differently for that reason.
        double w = 0, s = 0, l = 0;
        for (const ScheduleItem *i : mark) {
            w += i->result.mass;
            s += i->result.surface * multiplier(*i);
            l += i->result.length;
        }
        // Inside a mark, rows are split by kind, designation, grade and density, since the unit
        // mass of the first item is applied to all lengths of a part.
        const auto parts = groupBy(
            mark,
            [](const ScheduleItem &i) {
                return QStringLiteral("%1|%2|%3|%4")
                    .arg(QString::number(int(i.result.resolution.kind)), i.result.resolution.designation,
                         i.result.grade, twelve(i.result.density));
            },
            kindLess);
        for (const Group &part : parts) {
            SteelScheduleRow base = designationRow(SteelSection::ByMark, part);
            base.mark = markText;
            base.markCount = multiplier(*part.first());
            const steel::Resolved &res = part.first()->result.resolution;
            if (res.kind == ResolvedKind::Profile) {
                // Lengths are already rounded to 2 decimals in the result, so equal lengths are
                // equal doubles and can serve as exact keys. Pieces from several markups of the
                // part meet here.
                QMap<double, int> pieces; // exact lengths
                for (const ScheduleItem *i : part) {
                    for (const double d : i->result.pieceLengths)
                        ++pieces[d];
                }
                // The map sorts ascending and is walked backwards to list the longest pieces
                // first: lengths 6, 2.5 and 6 give a row of 2 × 6 m, then 1 × 2.5 m. The step back
                // comes before the read, because the end position holds no value.
                for (auto it = pieces.constEnd(); it != pieces.constBegin();) {
                    --it;
                    SteelScheduleRow row = base;
                    row.count = it.value();
                    row.pieceLength = it.key();
                    row.length = it.key() * it.value();
                    // Recomputed from the length rather than taken from the markup's mass, which
                    // covers all its lengths together: 10 kg/m × 6 m × 2 pieces = 120 kg.
                    row.weight = base.unitMass * it.key() * it.value();
                    // A negative AL means there is no surface per metre; multiplied in, it would
                    // give a negative area.
                    row.surface = res.AL >= 0 ? it.key() * it.value() * res.AL : 0;
                    rows << row;
                }
            } else {
                SteelScheduleRow row = base;
                for (const ScheduleItem *i : part) {
                    // A plate markup counts as one piece whatever its area, and a fastener brings
                    // its own count. Neither is multiplied by the mark here.
                    row.count += res.kind == ResolvedKind::Plate ? 1 : int(i->result.count);
                    row.area += i->result.area;
                    row.weight += i->result.mass;
                    row.surface += i->result.surface;
                }
                rows << row;
            }
        }
        SteelScheduleRow total;
        total.section = SteelSection::ByMark;
        total.mark = markText;
        total.markCount = c;
        total.label = QStringLiteral("Общо %1: %2 kg × %3 бр.")
                          .arg(markText, bgnum::fixed(w, 2, true, QChar(0x00A0)), QString::number(c));
        // In the total row the unit mass is that of one whole mark, hence the unit kg/марка.
        total.unitMass = w;
        total.unit = QStringLiteral("kg/марка");
        // With 150 kg per mark and 4 marks this is 600 kg. The surface on the next line already
        // includes the count, and multiplying it again would inflate it.
        total.weight = w * c;
        total.surface = s;
        total.length = l * c;
        total.keys = keysOf(mark);
        total.total = true;
        rows << total;
    }
}

// One row per designation, grade and density over the entire book. Here the sums include the mark
// counts, unlike the part rows of byMark().
void byProfile(const Group &profiles, QList<SteelScheduleRow> &rows)
{
    const auto groups = groupBy(
        profiles, [](const ScheduleItem &i) { return threeKey(i.result.resolution.designation, i); },
        designationLess);
    for (const Group &g : groups) {
        SteelScheduleRow row = designationRow(SteelSection::ByProfile, g);
        const Sums s = sumOf(g);
        row.count = s.pieces;
        row.length = s.length;
        row.weight = s.weight;
        row.surface = s.surface;
        row.notes = notesOf(*g.first());
        rows << row;
    }
}

// Coarser than byProfile(): grades and densities are merged under the family title. The row
// carries no key, unit mass or pages, since those would differ among its members.
void byFamily(const Group &profiles, QList<SteelScheduleRow> &rows)
{
    const auto groups = groupBy(
        profiles, [](const ScheduleItem &i) { return i.result.resolution.familyTitle; },
        [](const ScheduleItem &a, const ScheduleItem &b) {
            if (int c = compareInts(familyOrder(a), familyOrder(b)))
                return c < 0;
            return naturalLess(a.result.resolution.familyTitle, b.result.resolution.familyTitle);
        });
    for (const Group &g : groups) {
        SteelScheduleRow row;
        row.section = SteelSection::ByFamily;
        row.label = row.family = g.first()->result.resolution.familyTitle;
        const Sums s = sumOf(g);
        row.count = s.pieces;
        row.length = s.length;
        row.weight = s.weight;
        row.surface = s.surface;
        rows << row;
    }
}

// Made once and used by both byGrade() and totals(), so the two sections list the grades in the
// same order.
QList<Group> gradeGroups(const Group &recognised)
{
    return groupBy(recognised, upperGrade, gradeLess);
}

void byGrade(const QList<Group> &grades, QList<SteelScheduleRow> &rows)
{
    for (const Group &grade : grades) {
        // Grouped by the printed kind, so rods and single pieces share the fastener row of their
        // grade.
        const auto kinds = groupBy(grade, kindText, [](const ScheduleItem &a, const ScheduleItem &b) {
            return int(a.result.resolution.kind) < int(b.result.resolution.kind);
        });
        for (const Group &g : kinds) {
            SteelScheduleRow row;
            row.section = SteelSection::ByGrade;
            row.grade = gradeName(*g.first());
            row.label = kindText(*g.first());
            const Sums s = sumOf(g);
            // Uses gradeCount() sums, because one column here has to hold plates, profile pieces
            // and fasteners alike.
            row.count = s.grades;
            row.length = s.length;
            row.area = s.area;
            row.weight = s.weight;
            row.surface = s.surface;
            rows << row;
        }
    }
}

void plates(const Group &plateItems, QList<SteelScheduleRow> &rows)
{
    // Thickness goes into the key as text but is compared as a number, so 8 mm stands before 10
    // mm; as text, "10" would come first.
    const auto groups = groupBy(
        plateItems, [](const ScheduleItem &i) { return threeKey(twelve(i.result.resolution.t), i); },
        [](const ScheduleItem &a, const ScheduleItem &b) {
            if (a.result.resolution.t != b.result.resolution.t)
                return a.result.resolution.t < b.result.resolution.t;
            return naturalLess(a.result.grade, b.result.grade);
        });
    for (const Group &g : groups) {
        SteelScheduleRow row = designationRow(SteelSection::Plates, g);
        const Sums s = sumOf(g);
        row.count = s.plates;
        row.area = s.area;
        row.weight = s.weight;
        row.surface = s.surface;
        rows << row;
    }
}

// Counts and weights alone are filled in from the sums; lengths and surfaces of fasteners are left
// out of these rows.
void fasteners(const Group &fastenerItems, QList<SteelScheduleRow> &rows)
{
    const auto groups = groupBy(
        fastenerItems, [](const ScheduleItem &i) { return threeKey(i.result.resolution.designation, i); },
        designationLess);
    for (const Group &g : groups) {
        SteelScheduleRow row = designationRow(SteelSection::Fasteners, g);
        const Sums s = sumOf(g);
        row.count = s.fasteners;
        row.weight = s.weight;
        row.notes = notesOf(*g.first());
        rows << row;
    }
}

void totals(const QList<Group> &grades, const Group &recognised, SteelSchedule &schedule)
{
    // One total per grade, without a piece count; the count appears in the grand total alone.
    for (const Group &grade : grades) {
        SteelScheduleRow row;
        row.section = SteelSection::Totals;
        row.grade = gradeName(*grade.first());
        row.label = QStringLiteral("Общо ") + row.grade;
        const Sums s = sumOf(grade);
        row.weight = s.weight;
        row.surface = s.surface;
        row.total = true;
        schedule.rows << row;
    }
    // With nothing recognised there is no grand total row, and the schedule's own weight and
    // surface keep their initial values.
    if (recognised.isEmpty())
        return;
    // Summed from the items themselves and not from the rows above, so the steel listed in several
    // sections is counted once.
    const Sums s = sumOf(recognised);
    SteelScheduleRow row;
    row.section = SteelSection::Totals;
    row.label = QStringLiteral("Общо стомана");
    row.count = s.grades;
    row.weight = s.weight;
    row.surface = s.surface;
    row.total = true;
    schedule.rows << row;
    // Repeats the grand total on the schedule itself, which lets callers read it without looking
    // for the row.
    schedule.weight = s.weight;
    schedule.surface = s.surface;
}

// One row per failed markup, without grouping, so that each can be found by its key. The row
// carries the typed profile and the reason in place of quantities.
void unrecognised(const Group &items, QList<SteelScheduleRow> &rows)
{
    for (const ScheduleItem *i : items) {
        SteelScheduleRow row;
        row.section = SteelSection::Unrecognised;
        row.key = keyOf(*i);
        row.keys = {row.key};
        row.mark = i->markup->mark.trimmed();
        row.label = i->markup->profile.trimmed();
        row.grade = i->result.grade;
        row.pages = QString::number(i->page);
        const QString kind = i->markup->kind.trimmed();
        row.notes = kind.isEmpty() ? i->result.error : kind + QStringLiteral(": ") + i->result.error;
        rows << row;
    }
}

} // namespace steelsched
} // namespace

// Computes the markups, finds their pages, sorts them by page, splits them by outcome and kind,
// and lets the section writers append their rows to one list.
SteelSchedule steelSchedule(const SteelBook &book)
{
    using namespace steelsched;
    const QList<LayerPage> pages = steelPages(book);
    const QHash<int, QString> layers = steelLayers(book);
    QList<ScheduleItem> items;
    items.reserve(book.items.size());
    for (const SteelItem &markup : book.items) {
        ScheduleItem item{&markup, computeSteel(book, markup), 0};
        const QString layer = layers.value(markup.no);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            // A page belongs to a sheet and a layer together, so both must match. The first match
            // wins and is counted from 1; without one the page stays 0 and the item sorts ahead of
            // the rest.
            if (sameSheetId(pages.at(p).sheet, markup.sheet) && pages.at(p).layer == layer) {
                item.page = int(p + 1);
                break;
            }
        }
        items << item;
    }
    // The sort must be finished before the groups below are filled: they hold addresses of
    // elements in this list, and sorting later would put other items behind them. Book order
    // remains within a page.
    std::stable_sort(items.begin(), items.end(),
                     [](const ScheduleItem &a, const ScheduleItem &b) { return a.page < b.page; });

    Group failed, recognised, profiles, plateItems, fastenerItems;
    for (const ScheduleItem &item : std::as_const(items)) {
        // A markup with an error goes to the last section alone and adds nothing to the sums.
        if (!item.result.error.isEmpty()) {
            failed << &item;
            continue;
        }
        recognised << &item;
        switch (item.result.resolution.kind) {
        case ResolvedKind::Profile:
            profiles << &item;
            break;
        case ResolvedKind::Plate:
            plateItems << &item;
            break;
        default:
            fastenerItems << &item;
            break;
        }
    }

    SteelSchedule schedule;
    // The order of these calls is the order of the sections in the result, and steelSectionTitle()
    // numbers its titles to match. Moving a call means renumbering there.
    byMark(recognised, schedule.rows);
    byProfile(profiles, schedule.rows);
    byFamily(profiles, schedule.rows);
    const QList<Group> grades = gradeGroups(recognised);
    byGrade(grades, schedule.rows);
    plates(plateItems, schedule.rows);
    fasteners(fastenerItems, schedule.rows);
    totals(grades, recognised, schedule);
    unrecognised(failed, schedule.rows);
    // Numbers run from 1 across the sections, total rows included, so they are given once the list
    // is complete.
    for (qsizetype i = 0; i < schedule.rows.size(); ++i)
        schedule.rows[i].number = int(i + 1);
    return schedule;
}

QString steelSectionTitle(SteelSection section)
{
    switch (section) {
    case SteelSection::ByMark:
        return QStringLiteral("1. По марка");
    case SteelSection::ByProfile:
        return QStringLiteral("2. По профил");
    case SteelSection::ByFamily:
        return QStringLiteral("3. По семейство");
    case SteelSection::ByGrade:
        return QStringLiteral("4. По клас");
    case SteelSection::Plates:
        return QStringLiteral("5. Листова стомана");
    case SteelSection::Fasteners:
        return QStringLiteral("6. Болтове и анкери");
    case SteelSection::Totals:
        return QStringLiteral("7. Общо");
    case SteelSection::Unrecognised:
        return QStringLiteral("8. Неразпознати");
    }
    // Reached just by a value outside the listed sections, which gets an empty title.
    return QString();
}

} // namespace kol
