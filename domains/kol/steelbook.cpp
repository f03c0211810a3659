// The steel book's records: methods, the group and material tables, the
// requirement text of a scope entry, the timber view of a markup and the
// book's look-ups.
#include "domains/kol/steelbook.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/elementq.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kol {

namespace {

// Fixed tables translate between stored keys, Bulgarian display names and enum values, and the
// look-ups over them compare text trimmed and with case ignored. Requirement text is joined and
// split at two fixed separators, and the estimate check relies on that split to compare row codes.
// An outline is measured once and then handed to the overlap test in pairs. The sheet and mark
// look-ups are linear scans that return pointers into the book's lists, so such a pointer holds
// only until the list changes.
struct SteelKeyName
{
    const char *key;
    const char *name;
};

// The position in this table is the integer value of SteelMethod, in both directions, so the rows
// must keep the order of the enum.
const SteelKeyName kSteelMethods[] = {
    {"member", "профил"}, {"series", "през стъпка"}, {"plate", "лист"}, {"count", "брой"}};

struct SteelGroupSpec
{
    const char *key;
    const char *name;
    QRgb color;
    const char *help;
};

// clang-format off
const SteelGroupSpec kSteelGroups[] = {
    {"columns", "Колони", qRgb(0x15, 0x65, 0xc0),
     "колоните и стойките — с базите, капителите и ребрата им (сборна марка: профил + планки + анкери)"},
    {"beams", "Греди и ригели", qRgb(0x2e, 0x7d, 0x32),
     "главните греди, ригелите на рамките, второстепенните греди на площадките, конзолите"},
    {"trusses", "Ферми", qRgb(0x6a, 0x1b, 0x9a),
     "поясите, диагоналите и стойките на фермите, фасонките им"},
    {"bracing", "Връзки", qRgb(0xc6, 0x28, 0x28),
     "вертикалните и хоризонталните връзки, обтегачите, разпънките"},
    {"purlins", "Столици и фасадни ригели", qRgb(0xef, 0x6c, 0x00),
     "покривните столици и фасадните ригели (обикновено през стъпка), щурцовете между тях"},
    {"stairs", "Стълби, площадки и скари", qRgb(0x00, 0x83, 0x8f),
     "стъпалата, носачите (косите), площадките, решетъчните скари"},
    {"railings", "Парапети", qRgb(0x8e, 0x24, 0xaa),
     "парапетите и оградите: колчета, ръкохватки, пълнежи"},
    {"embedded", "Закладни части и анкери", qRgb(0x5d, 0x40, 0x37),
     "закладните планки и профили в бетона, анкерните болтове и групи, химическите анкери"},
    {"other", "Други", qRgb(0x54, 0x6e, 0x7a),
     "навеси, козирки, рамки за съоръжения и всичко, което не е в другите раздели"},
};
// clang-format on

const QString kSteelToRow = QStringLiteral(" → ред ");
// The surrounding spaces belong to the separator. Text is trimmed before it is split, so a text
// that ends right after "→ без ред:" has lost the last space and stays whole, with an empty
// reason.
const QString kSteelNoRow = QStringLiteral(" → без ред: ");

bool steelSameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString steelMethodKey(SteelMethod method)
{
    // A value outside the table gives an empty string instead of a read past the array.
    const int i = int(method);
    return i >= 0 && i < 4 ? QString::fromUtf8(kSteelMethods[i].key) : QString();
}

QString steelMethodName(SteelMethod method)
{
    const int i = int(method);
    return i >= 0 && i < 4 ? QString::fromUtf8(kSteelMethods[i].name) : QString();
}

bool findSteelMethod(const QString &text, SteelMethod *out)
{
    const QString wanted = text.trimmed();
    for (int i = 0; i < 4; ++i) {
        if (steelSameName(wanted, QString::fromUtf8(kSteelMethods[i].key))
            || steelSameName(wanted, QString::fromUtf8(kSteelMethods[i].name))) {
            // A null out only asks whether the text names a method.
            if (out)
                *out = SteelMethod(i);
            return true;
        }
    }
    return false;
}

const QList<SteelGroup> &steelGroups()
{
    // The list is not changed after it is built, so the pointers that steelGroup() returns into it
    // stay valid while the program runs.
    static const QList<SteelGroup> table = [] {
        QList<SteelGroup> out;
        for (const SteelGroupSpec &g : kSteelGroups)
            out << SteelGroup{QString::fromUtf8(g.key), QString::fromUtf8(g.name), QColor(g.color),
                              QString::fromUtf8(g.help)};
        return out;
    }();
    return table;
}

const SteelGroup *steelGroup(const QString &text)
{
    const QString wanted = text.trimmed();
    for (const SteelGroup &g : steelGroups()) {
        if (steelSameName(wanted, g.key) || steelSameName(wanted, g.name))
            return &g;
    }
    return nullptr;
}

const QList<SteelMaterial> &steelMaterials()
{
    static const QList<SteelMaterial> table{
        {QStringLiteral("steel"), QStringLiteral("стомана"), 0},
        {QStringLiteral("stainless-1.4301"), QStringLiteral("неръждаема 1.4301"), 7900},
        {QStringLiteral("stainless-1.4401"), QStringLiteral("неръждаема 1.4401"), 8000},
        {QStringLiteral("aluminium"), QStringLiteral("алуминий"), 2700},
    };
    return table;
}

QString steelMaterialName(double density)
{
    // Both 0 and an explicit 7850 give an empty name. The document reader takes an empty material
    // cell as 0, so 7850 comes back from a written document as 0.
    if (density <= 0 || std::abs(density - 7850) < 0.5)
        return QString();
    for (const SteelMaterial &m : steelMaterials()) {
        // The steel row has density 0 and is passed over here. A density of 7900.3 gets the name
        // of 1.4301, while 7901 matches no row and is written as a number.
        if (m.density > 0 && std::abs(density - m.density) < 0.5)
            return m.name;
    }
    return QStringLiteral("%1 kg/m³").arg(num(density, 0));
}

QString steelRequirementText(const SteelRequirement &requirement)
{
    const QString text = requirement.text.trimmed();
    if (!requirement.noRow.trimmed().isEmpty())
        return text + kSteelNoRow + requirement.noRow.trimmed();
    if (!requirement.row.trimmed().isEmpty())
        return text + kSteelToRow + requirement.row.trimmed();
    return text;
}

SteelRequirement parseSteelRequirement(const QString &text)
{
    SteelRequirement r;
    const QString t = text.trimmed();
    // The reason is looked for first, so a row separator after it stays inside the reason. Taking
    // the last separator lets the text hold an arrow of its own: "A → ред 3 → ред 12" gives the
    // text "A → ред 3" and the row "12".
    qsizetype at = t.lastIndexOf(kSteelNoRow);
    if (at >= 0) {
        r.noRow = t.mid(at + kSteelNoRow.size()).trimmed();
        r.text = t.left(at).trimmed();
        return r;
    }
    at = t.lastIndexOf(kSteelToRow);
    if (at >= 0) {
        r.row = t.mid(at + kSteelToRow.size()).trimmed();
        r.text = t.left(at).trimmed();
        return r;
    }
    r.text = t;
    return r;
}

QStringList steelEstimateIssues(const SteelBook &book)
{
    QStringList out;
    if (book.estimate.sections.isEmpty())
        return out;
    // The codes of all sections go into one list, so a requirement may point to a row in any
    // section. The comparison is exact after trimming.
    QStringList codes;
    for (const ks::Section &s : book.estimate.sections) {
        for (const ks::TemplateRow &row : s.rows)
            codes << row.code.trimmed();
    }
    for (const ScopeEntry &e : book.scope) {
        if (e.kind != ScopeKind::Requirement)
            continue;
        const SteelRequirement r = parseSteelRequirement(e.text);
        // A stated reason settles the requirement without a look at the estimate.
        if (!r.noRow.isEmpty())
            continue;
        if (!r.row.isEmpty()) {
            if (!codes.contains(r.row))
                out << QStringLiteral("Изискване „%1“ сочи ред %2, а в сметката няма такъв.")
                           .arg(r.text, r.row);
        } else {
            out << QStringLiteral("Изискване „%1“ няма ред в сметката: добави ред и го посочи "
                                  "(set_steel_scope, requirements, row) или кажи защо няма (no_row).")
                       .arg(r.text);
        }
    }
    return out;
}

SteelOutline steelOutline(const SteelItem &item)
{
    // The outline keeps the address of the item, so the item must outlive it and must not move in
    // its list meanwhile.
    return SteelOutline{&item, item.points.boundingRect(), polygonArea(item.points)};
}

bool steelOverlap(const SteelOutline &a, const SteelOutline &b)
{
    // Fewer than three points enclose no area, and boxes that only touch along an edge do not
    // intersect.
    if (a.item->points.size() < 3 || b.item->points.size() < 3 || !a.box.intersects(b.box))
        return false;
    // The margin keeps neighbours drawn with slightly crossing edges from counting as overlapping.
    // Areas of 50000 and 200000 pt² give a limit of 50 pt²; when the smaller is under 1000 pt²,
    // the floor of 1 pt² applies.
    const double limit = std::max(0.001 * std::min(a.area, b.area), 1.0);
    return overlapArea(a.item->points, a.item->openings, b.item->points, b.item->openings) > limit;
}

// Lets the timber functions for drawn lengths and series positions work on a steel markup.
// Geometry, step, direction, slope and labelled length go over; profile, grade, mark and density
// do not.
WoodItem SteelItem::asWood() const
{
    WoodItem w;
    w.no = no;
    w.sheet = sheet;
    w.method = method == SteelMethod::Series ? WoodMethod::Series
        : method == SteelMethod::Plate       ? WoodMethod::Board
                                             : WoodMethod::Member;
    w.step = step;
    w.direction = direction;
    // The multiplier of an assembly mark is kept apart, in markCount(), so the timber view stands
    // for one set.
    w.count = 1;
    w.countBasis = CountBasis::None;
    w.labelLength = labelLength;
    w.slope = slope;
    w.points = points;
    w.openings = openings;
    return w;
}

const Sheet *SteelBook::sheet(const QString &id) const
{
    for (const Sheet &s : sheets) {
        if (sameSheetId(s.id, id))
            return &s;
    }
    return nullptr;
}

Sheet *SteelBook::sheet(const QString &id)
{
    // The const look-up returns a pointer into storage that may be shared with a copy of the book.
    // Without detaching first, a write through the pointer would change that copy too.
    sheets.detach(); // the caller changes the sheet in place
    return const_cast<Sheet *>(std::as_const(*this).sheet(id));
}

// The lowest free number wins, so with М1 and М3 present the answer is М2. The letter is the
// Cyrillic one.
QString SteelBook::nextSheetId() const
{
    for (int n = 1;; ++n) {
        const QString id = QChar(0x041C) + QString::number(n); // М
        if (!sheet(id))
            return id;
    }
}

// One above the highest number, so gaps are not filled: 1, 2 and 7 give 8, and an empty book gives
// 1.
int SteelBook::nextNo() const
{
    int next = 1;
    for (const SteelItem &item : items)
        next = std::max(next, item.no + 1);
    return next;
}

int SteelBook::indexOf(int no) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).no == no)
            return i;
    }
    return -1;
}

// A missing sheet gives 0, which a test for mpp > 0 treats like a sheet without a scale.
double SteelBook::mpp(const QString &id) const
{
    const Sheet *s = sheet(id);
    return s ? s->mpp : 0;
}

const SteelMark *SteelBook::mark(const QString &name) const
{
    const QString wanted = name.trimmed().toUpper();
    // Without this a markup that has no mark would match a mark whose name is blank.
    if (wanted.isEmpty())
        return nullptr;
    for (const SteelMark &m : marks) {
        if (m.name.trimmed().toUpper() == wanted)
            return &m;
    }
    return nullptr;
}

// An unknown mark, an empty name or a count below 2 gives 1, so the multiplier cannot wipe out a
// quantity.
int SteelBook::markCount(const QString &name) const
{
    const SteelMark *m = mark(name);
    return m && m->count >= 2 ? m->count : 1;
}

} // namespace kol
