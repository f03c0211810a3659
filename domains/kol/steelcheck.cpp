// The check of a whole steel book: sheets, marks, every markup with its
// quantity and geometry, marks against the designer's masses, the scope and
// the drawing notes, and plates or series fields counted twice.
#include "domains/kol/arhbook.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/woodseries.h"

#include <QLineF>
#include <QSet>

#include <cmath>

namespace kol {

namespace {

// check() gathers errors and warnings into one record and goes on after each finding, leaving the
// book unchanged. Every markup is computed by computeSteel and its result is shared by the label,
// grade and plate checks. Some refusals of that computation are left out of the item's messages,
// among them the one that the series check words itself. The set of numbers already met is carried
// from item to item, while the checks of masses, scope and overlaps look at the book as a whole.
constexpr double kSteelLongestLabel = 60;   // m: a longer L was written in mm as metres
constexpr double kSteelLongestStep = 12;    // m: a longer step was given in mm

// Names a markup in the messages, as in "№ 3 (Колона HEA 200, К1)"; an empty profile or element is
// left out together with its separator.
QString steelItemLabel(const SteelItem &item)
{
    QString label = QStringLiteral("№ %1 (%2")
                        .arg(item.no)
                        .arg(item.kind.isEmpty() ? QStringLiteral("без вид") : item.kind);
    if (!item.profile.trimmed().isEmpty())
        label += QLatin1Char(' ') + item.profile.trimmed();
    if (!item.element.isEmpty())
        label += QStringLiteral(", ") + item.element;
    return label + QLatin1Char(')');
}

// The result is in the units of the points, not in metres. Starting at the second point makes an
// empty or single-point line give 0.
double steelPolylineLength(const QPolygonF &points)
{
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += QLineF(points.at(i - 1), points.at(i)).length();
    return length;
}

// Distance from p to the infinite line through the segment; 0 for a segment
// of no length.
double steelDistanceToLine(const QPointF &p, const QLineF &line)
{
    const double len = line.length();
    if (!(len > 0))
        return 0;
    // The cross product is the area of a parallelogram on the segment, and dividing by the
    // segment's length leaves its height. For the line (0,0) to (10,0) and p at (3,4) it is |10 ×
    // 4 − 0 × 3| / 10 = 4.
    const QPointF d = line.p2() - line.p1();
    return std::abs(d.x() * (p.y() - line.p1().y()) - d.y() * (p.x() - line.p1().x())) / len;
}

void steelCheckSheetsOf(const SteelBook &book, Issues &issues)
{
    checkSheets(book.sheets,
                [&book](const QString &id) {
                    // Tells checkSheets whether the sheet carries a markup measured by length or
                    // area. A sheet with counted markups alone answers no, since counting points
                    // needs no scale.
                    for (const SteelItem &item : book.items) {
                        if (item.method != SteelMethod::Count && sameSheetId(item.sheet, id))
                            return true;
                    }
                    return false;
                },
                issues);
}

void steelCheckMarks(const SteelBook &book, Issues &issues)
{
    QSet<QString> seen;
    for (const SteelMark &m : book.marks) {
        // The same trimming and upper case as in SteelBook::mark(), so two names that differ in
        // case alone are reported as one mark written twice. That look-up returns the first of
        // them, and the count of the second would have no effect.
        const QString key = m.name.trimmed().toUpper();
        if (key.isEmpty())
            issues.errors << QStringLiteral("Марка без име.");
        else if (seen.contains(key))
            issues.errors << QStringLiteral("Марката „%1“ е записана два пъти.").arg(m.name);
        seen.insert(key);
        // From 2 upwards the count multiplies quantities, so its source must be stated; a count of
        // 1 multiplies nothing and needs none.
        if (m.count < 1)
            issues.errors << QStringLiteral("Марка „%1“: броят е поне 1.").arg(m.name);
        else if (m.count >= 2 && m.basis.trimmed().isEmpty())
            issues.errors << QStringLiteral("Марка „%1“ × %2 без основание — откъде е броят (осите "
                                            "на плана, надпис „6 бр.“, детайлът).")
                                 .arg(m.name, QString::number(m.count));
        // A blank key never counts as used, because it would otherwise match every markup without
        // a mark.
        const bool used = std::any_of(book.items.begin(), book.items.end(), [&](const SteelItem &i) {
            return !key.isEmpty() && i.mark.trimmed().toUpper() == key;
        });
        if (!used)
            issues.warnings << QStringLiteral("Марка „%1“ няма маркировки.").arg(m.name);
    }
}

// The line itself is checked in each case, the labelled length only when one is given. Each early
// return keeps the later comparisons from running on a line or length already refused.
void steelCheckMember(const QString &label, const SteelBook &book, const SteelItem &item, Issues &issues)
{
    // Two equal points pass the test of the size and are caught by the length of 0.
    if (item.points.size() < 2 || steelPolylineLength(item.points) <= 0)
        issues.errors << QStringLiteral("%1: профилът е линия по оста от поне 2 различни точки.").arg(label);
    if (!(item.labelLength > 0))
        return;
    if (item.points.size() != 2) {
        issues.errors << QStringLiteral("%1: надписаната дължина L е за прав елемент (две точки) — "
                                        "всяко парче е отделна маркировка.")
                             .arg(label);
        return;
    }
    // The length is held in metres, so a label of L=6000 should be stored as 6. Returning here
    // avoids a second message, about the mismatch with the drawing, for the same cause.
    if (item.labelLength > kSteelLongestLabel) {
        issues.errors << QStringLiteral("%1: L=%2 m — L е в mm от надписа (L=6000 → 6000).")
                             .arg(label, num(item.labelLength, 2));
        return;
    }
    const double mpp = book.mpp(item.sheet);
    // The timber view carries the points, the slope and the labelled length to the functions that
    // compare the drawn line with the label.
    const WoodItem wood = item.asWood();
    if (labelMismatch(wood, mpp))
        issues.warnings << QStringLiteral("%1: начертано %2 m, а по надписа L=%3 mm — количеството е "
                                          "по надписа; проверете дали линията е на правилния елемент.")
                               .arg(label, num(drawnLength(wood, mpp).first, 2),
                                    num(item.labelLength * 1000, 0));
}

// The series checks; the positions are counted once, before any member is laid.
void steelCheckSeries(const QString &label, const SteelBook &book, const SteelItem &item, Issues &issues)
{
    // Kept for the test below as well, since members are laid only in a valid outline.
    const bool simple = isSimplePolygon(item.points);
    if (!simple)
        issues.errors << QStringLiteral("%1: полето не е затворен прост многоъгълник (поне 3 точки, "
                                        "без пресичане).")
                             .arg(label);
    if (item.step <= 0)
        issues.errors << QStringLiteral("%1: „през стъпка“ иска стъпка над 0 (m, ос до ос).").arg(label);
    else if (item.step > kSteelLongestStep)
        issues.errors << QStringLiteral("%1: стъпка %2 m — стъпката е в метри (1200 mm = 1,2).")
                             .arg(label, num(item.step, 3));
    checkCutOuts(item.points, item.openings, label, issues, false);
    const double mpp = book.mpp(item.sheet);
    // Past this point the field is really filled, which needs a scale, a step and a simple
    // outline. The step and the outline have had their messages above; a missing scale ends the
    // check with none from this function.
    if (!(mpp > 0) || item.step <= 0 || !simple)
        return;
    const WoodItem wood = item.asWood();
    // Counting before laying keeps a mistaken step from building a huge list: 0.001 m instead of 1
    // m over a field of 10 m asks for about 10000 positions.
    const int positions = seriesPositions(wood, mpp);
    if (positions > kSteelSeriesCap) {
        issues.errors << QStringLiteral("%1: %2 елемента — над %3 (грешна стъпка или калибрация).")
                             .arg(label, QString::number(positions),
                                  QString::number(kSteelSeriesCap));
        return;
    }
    const QList<SeriesMember> members = seriesMembers(wood, mpp);
    if (members.isEmpty()) {
        issues.errors << QStringLiteral("%1: полето не дава нито един елемент.").arg(label);
        return;
    }
    // The spacing below needs a last member and one before it.
    if (members.size() < 2)
        return;
    // The distance is taken to the infinite line through the previous member, so two parallel
    // members of different length or with shifted ends still give their true spacing. Multiplying
    // by mpp turns points into metres, the unit of the step.
    const double d = mpp * steelDistanceToLine(members.last().line.p1(), members.at(members.size() - 2).line);
    // With a step of 1.2 m the limit is 0.12 m, so a last gap of 0.05 m warns and is shown as 5
    // cm. It is a warning because the layout is valid and only the count is in doubt.
    if (d < 0.1 * item.step)
        issues.warnings << QStringLiteral("%1: крайните два елемента са на %2 cm един от друг — полето е "
                                          "почти кратно на стъпката; проверете броя по чертежа (при "
                                          "нужда скъсете полето с няколко cm).")
                               .arg(label, num(d * 100, 2));
}

void steelCheckPlate(const QString &label, const SteelItem &item, const SteelResult &r, Issues &issues)
{
    if (!isSimplePolygon(item.points))
        issues.errors << QStringLiteral("%1: контурът на листа не е затворен прост многоъгълник (поне 3 "
                                        "точки, без пресичане).")
                             .arg(label);
    // Both ends of the range pass: 1 and 150 mm are quiet, 0.8 and 200 mm warn. The thickness is
    // judged only when the label was resolved as a plate.
    if (r.resolution.kind == steel::ResolvedKind::Plate && (r.resolution.t < 1 || r.resolution.t > 150))
        issues.warnings << QStringLiteral("%1: дебелина %2 mm — проверете.").arg(label, num(r.resolution.t, 1));
    checkCutOuts(item.points, item.openings, label, issues, false);
}

// Whether the series check reports the computation's refusal of too many
// positions itself, so that it is not reported twice.
bool steelSeriesCheckCounts(const SteelBook &book, const SteelItem &item)
{
    // These conditions mirror those under which steelCheckSeries reaches its own message about the
    // cap, and the two must change together. If they drift apart, the refusal is reported twice or
    // not at all. The cheap tests stand first so that positions are counted only for valid input.
    return item.method == SteelMethod::Series && book.mpp(item.sheet) > 0 && item.step > 0
        && isSimplePolygon(item.points)
        && seriesPositions(item.asWood(), book.mpp(item.sheet)) > kSteelSeriesCap;
}

void steelCheckItem(const SteelBook &book, const SteelItem &item, QSet<int> &numbers, Issues &issues)
{
    const QString label = steelItemLabel(item);
    if (item.no <= 0 || numbers.contains(item.no))
        issues.errors << QStringLiteral("%1: номерът трябва да е уникален и над 0.").arg(label);
    // Added after the test, so the first holder of a number passes and each later one gets the
    // error.
    numbers.insert(item.no);
    if (!steelGroup(item.group))
        issues.errors << QStringLiteral("%1: непознат раздел „%2“.").arg(label, item.group);
    if (item.kind.trimmed().isEmpty())
        issues.errors << QStringLiteral("%1: без вид (предмет: „Колона“, „Столици“, „Планка“).").arg(label);
    if (item.level.trimmed().isEmpty())
        issues.errors << QStringLiteral("%1: без ниво.").arg(label);
    if (!book.sheet(item.sheet))
        issues.errors << QStringLiteral("%1: няма лист „%2“.").arg(label, item.sheet);
    // An empty slope is allowed; only text that is present has to be readable.
    if (!item.slope.trimmed().isEmpty() && !parseSlope(item.slope))
        issues.errors << QStringLiteral("%1: наклонът „%2“ не се чете („30°“, „5%“, „5:100“; до 89°).")
                             .arg(label, item.slope);
    // Zero stands for a value not given, here and for the labelled length below, so only a
    // positive one is held against the method.
    if (item.step > 0 && item.method != SteelMethod::Series)
        issues.errors << QStringLiteral("%1: стъпка има само „през стъпка“.").arg(label);
    if (item.labelLength > 0 && item.method != SteelMethod::Member)
        issues.errors << QStringLiteral("%1: надписана дължина има само профилът.").arg(label);
    if (!item.openings.isEmpty()
        && (item.method == SteelMethod::Member || item.method == SteelMethod::Count))
        issues.errors << QStringLiteral("%1: отвори имат само полето „през стъпка“ и листът.").arg(label);
    if (item.density < 0)
        issues.errors << QStringLiteral("%1: плътността не може да е отрицателна.").arg(label);

    // Computed once, ahead of the tests that read the resolved label, the error and the grade.
    const SteelResult r = computeSteel(book, item);
    // The branches run from the most basic cause to the most specific, and at most one of them
    // speaks: no label, an unrecognised label, then an error of the computation.
    if (item.profile.trimmed().isEmpty()) {
        issues.errors << QStringLiteral("%1: без профил — надписът от чертежа („HEA 200“, „PL 10“, "
                                        "„M16x60“).")
                             .arg(label);
    } else if (r.resolution.kind == steel::ResolvedKind::Unknown) {
        issues.errors << QStringLiteral("%1: надписът „%2“ не се разпознава (%3) — сверете го с чертежа "
                                        "и каталога (IPE, HEA, SHS, CHS, L, C/Z, PL, M…).")
                             .arg(label, item.profile.trimmed(), r.resolution.note);
    } else if (!r.error.isEmpty() && r.error != QStringLiteral("листът не е калибриран")
               && !steelSeriesCheckCounts(book, item)) {
        // The missing calibration does not arrive here. It is recognised by its exact wording, so
        // changing that text in one place alone would let it through.
        issues.errors << QStringLiteral("%1: %2.").arg(label, r.error);
    }
    // Labels resolved as pieces or threaded rods are not asked for a grade. The grade tested is
    // that of the computed result, not the field of the markup.
    if ((r.resolution.kind == steel::ResolvedKind::Profile
         || r.resolution.kind == steel::ResolvedKind::Plate)
        && r.grade.trimmed().isEmpty())
        issues.warnings << QStringLiteral("%1: без клас на стоманата (S235, S355…) — от чертежа или "
                                          "спецификацията на проектанта.")
                               .arg(label);
    switch (item.method) {
    case SteelMethod::Member:
        steelCheckMember(label, book, item, issues);
        break;
    case SteelMethod::Series:
        steelCheckSeries(label, book, item, issues);
        break;
    case SteelMethod::Plate:
        steelCheckPlate(label, item, r, issues);
        break;
    case SteelMethod::Count:
        if (item.points.isEmpty())
            issues.errors << QStringLiteral("%1: броят иска точка на всеки брой.").arg(label);
        break;
    }
}

// Marks whose computed mass differs from the designer's by more than 5 %.
// The difference is compared as shown, to 0.1 %, so that 5.0 % never warns
// and 5.1 % always does, whatever the binary rounding of the quotient.
void steelCheckDesignerMasses(const SteelBook &book, Issues &issues)
{
    for (const SteelMark &m : book.marks) {
        if (!(m.designerKg > 0))
            continue;
        const double computed = book.markWeight(m.name);
        // A mark without a computed mass would show as −100 %. It may simply have no markups,
        // which steelCheckMarks already warns about.
        if (!(computed > 0))
            continue;
        // The difference in tenths of a percent: 105.04 kg against 100 kg gives 50.4, rounded to
        // 50, and stays quiet, while 105.06 kg gives 51 and warns with a difference of 5.1 %.
        const double tenths = std::round((computed / m.designerKg - 1) * 1000);
        if (std::abs(tenths) <= 50)
            continue;
        const QString diff = (tenths >= 0 ? QStringLiteral("+") : QString()) + num(tenths / 10, 1);
        issues.warnings << QStringLiteral("Марка „%1“: сметнати %2 kg/бр, а по спецификацията на "
                                          "проектанта %3 kg/бр (%4 %) — обясни разликата.")
                               .arg(m.name, num(computed, 2), num(m.designerKg, 2), diff);
    }
}

void steelCheckScope(const SteelBook &book, Issues &issues)
{
    const bool hasRequirement = std::any_of(book.scope.begin(), book.scope.end(), [](const ScopeEntry &e) {
        return e.kind == ScopeKind::Requirement;
    });
    // This warning needs a scope with entries and the last one needs an empty scope, so a book
    // gets at most one of the two, and a book without markups gets neither.
    if (!book.items.isEmpty() && !book.scope.isEmpty() && !hasRequirement)
        issues.warnings << QStringLiteral(
            "Забележките на чертежите не са записани (set_steel_scope, requirements): прочети ги на "
            "всеки лист — огнезащита, поцинковане, системата на боята и всичко друго, което носи "
            "работа или материал. Ако няма такива, запиши и това.");
    issues.warnings << steelEstimateIssues(book);
    if (!book.items.isEmpty() && book.scope.isEmpty())
        issues.warnings << QStringLiteral(
            "Обхватът не е описан (set_steel_scope): кои листове от комплекта са прикачени, какво се "
            "вижда, но не е мерено (липсващ детайл, друг материал или част) и допусканията.");
}

// Plates or series fields of one group, label, mark and sheet that cover
// each other. The outlines are measured once; the cheap tests come first.
void steelCheckDoubleCounting(const SteelBook &book, Issues &issues)
{
    struct Candidate
    {
        // Holds a pointer into book.items, which stays valid because the book is constant during
        // the check.
        SteelOutline outline;
        QString label; // compact
        QString mark;
    };
    QList<Candidate> candidates;
    // Members and counted markups are lines and points with no area to share, so they are left
    // out.
    for (const SteelItem &item : book.items) {
        if ((item.method == SteelMethod::Series || item.method == SteelMethod::Plate)
            && item.points.size() >= 3)
            candidates << Candidate{steelOutline(item), steel::compact(item.profile),
                                    item.mark.trimmed().toUpper()};
    }
    // Starting the inner loop after i tests each pair once and no item against itself; 200
    // candidates make 19900 pairs, which is why the keys are prepared beforehand.
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const Candidate &a = candidates.at(i);
        const SteelItem &ia = *a.outline.item;
        for (qsizetype j = i + 1; j < candidates.size(); ++j) {
            const Candidate &b = candidates.at(j);
            const SteelItem &ib = *b.outline.item;
            // Markups that differ in any of these are taken as different parts, which may lie over
            // each other on a drawing without being counted twice.
            if (ia.method != ib.method || ia.group != ib.group || a.label != b.label || a.mark != b.mark
                || !sameSheetId(ia.sheet, ib.sheet))
                continue;
            if (steelOverlap(a.outline, b.outline))
                issues.errors << QStringLiteral("№ %1 и № %2 („%3“, лист %4) се застъпват — "
                                                "количеството би се броило два пъти.")
                                     .arg(QString::number(ia.no), QString::number(ib.no),
                                          ia.profile, ia.sheet);
        }
    }
}

} // namespace

Issues check(const SteelBook &book)
{
    Issues issues;
    steelCheckSheetsOf(book, issues);
    steelCheckMarks(book, issues);
    // Shared by all items, so a repeated number is found across groups and sheets.
    QSet<int> numbers;
    for (const SteelItem &item : book.items)
        steelCheckItem(book, item, numbers, issues);
    steelCheckDesignerMasses(book, issues);
    steelCheckScope(book, issues);
    steelCheckDoubleCounting(book, issues);
    return issues;
}

} // namespace kol
