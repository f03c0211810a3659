// The check of the timber book: its sheets, each markup by its method, the
// openings of fields and boardings, and fields of one kind that would count
// the same timber twice on one sheet.
#include "core/bgnum.h"
#include "domains/kol/arhbook.h"
#include "domains/kol/books.h"
#include "domains/kol/elementq.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodseries.h"

#include <QHash>
#include <QLineF>
#include <QRectF>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {
namespace woodcheck {

// The check goes through a const book and gathers errors and warnings in one Issues list.
// checkItems builds a label for an item, applies the rules common to the methods, then hands the
// item and its label to the check for its method. A failed rule seldom stops the rest, so one item
// can give several messages. checkDoubleCounting then compares items with each other, which the
// item checks can't do. The limit below caps the positions of one series, and checkSeries compares
// against it before it lays out members.
constexpr int kMostSeriesPositions = 5000;

// Names an item in messages, for example "№ 7 (греда, +3,00)" when there is no element. Number and
// kind go in through one arg() call, so a "%1" typed in the kind is not taken for a placeholder.
// Element and level are appended for the same reason.
QString label(const WoodItem &item)
{
    QString t = QStringLiteral("№ %1 (%2").arg(QString::number(item.no),
                                               item.kind.isEmpty() ? QStringLiteral("без вид")
                                                                   : item.kind);
    if (!item.element.isEmpty())
        t += QStringLiteral(", ") + item.element;
    t += QStringLiteral(", ") + (item.level.isEmpty() ? QStringLiteral("без ниво") : item.level);
    return t + QLatin1Char(')');
}

// Only an exact key: the writer puts an item under its group's section by
// the key alone, so a name there would be dropped on the next save.
bool knownGroupKey(const QString &key)
{
    const QList<WoodGroup> &groups = woodGroups();
    return std::any_of(groups.cbegin(), groups.cend(),
                       [&key](const WoodGroup &g) { return g.key == key; });
}

void checkBoard(const WoodItem &item, const QString &l, Issues &issues)
{
    if (!isSimplePolygon(item.points))
        issues.errors << QStringLiteral("%1: контурът не е затворен прост многоъгълник (поне 3 "
                                        "точки, без пресичане).")
                             .arg(l);
    // Written as "not above 0" so that NaN fails along with 0 and negative values. A thickness
    // over 0.2 m, such as 25 cm, is only a warning.
    if (!(item.h > 0))
        issues.errors << QStringLiteral("%1: обшивката иска дебелина (cm от чертежа, напр. 2,5).")
                             .arg(l);
    else if (item.h > 0.2)
        issues.warnings << QStringLiteral("%1: дебелина %2 cm — проверете.")
                               .arg(l, num(item.h * 100, 2));
    // A single number is read as b = 0 and h = the thickness, so b above 0 means a b×h section was
    // given. A negative b slips past this test and is caught in checkItems.
    if (item.b > 0)
        issues.errors << QStringLiteral("%1: обшивката има само дебелина (едно число в cm), без "
                                        "ширина.")
                             .arg(l);
    checkCutOuts(item.points, item.openings, l, issues);
}

void checkSeries(const WoodBook &book, const WoodItem &item, const QString &l, Issues &issues)
{
    const bool simple = isSimplePolygon(item.points);
    if (!simple)
        issues.errors << QStringLiteral("%1: полето не е затворен прост многоъгълник (поне 3 "
                                        "точки, без пресичане).")
                             .arg(l);
    if (!(item.b > 0) || !(item.h > 0))
        issues.errors << QStringLiteral("%1: елементите иска сечение b × h (cm от чертежа, напр. "
                                        "8/14).")
                             .arg(l);
    // The first matching case wins, so a step gives at most one error here. 60 is caught as
    // centimetres typed for metres, 0.0005 as too small, and 0.05 with b = 0.08 because neighbours
    // would overlap. A step equal to the width passes.
    if (!(item.step > 0))
        issues.errors << QStringLiteral("%1: „през стъпка“ иска стъпка над 0 (m, ос до ос).").arg(l);
    else if (item.step > 3)
        issues.errors << QStringLiteral("%1: стъпка %2 m — стъпката е в метри (60 cm = 0,6).")
                             .arg(l, num(item.step, 3));
    else if (item.step < 0.001)
        // Under a millimetre: said as too small, in metres as given, never
        // rounded to "0 m".
        issues.errors << QStringLiteral("%1: стъпката %2 m е твърде малка — стъпката е в метри, ос до ос (60 cm = 0,6).")
                             .arg(l, bgnum::plain(item.step, 12));
    else if (item.b > 0 && item.step < item.b)
        issues.errors << QStringLiteral("%1: стъпката %2 m е по-малка от ширината на елемента %3 m.")
                             .arg(l, num(item.step, 3), num(item.b, 3));
    checkCutOuts(item.points, item.openings, l, issues);
    const double mpp = book.mpp(item.sheet);
    // The layout needs a scale above 0, a step above 0 and a simple outline. A bad step or outline
    // has been reported above, so the method just ends here.
    if (!(mpp > 0) || !(item.step > 0) || !simple)
        return;
    // Counted before any layout, so that a wrong step builds nothing.
    const int positions = seriesPositions(item, mpp);
    // Exactly 5000 positions pass and 5001 do not. seriesMembers runs only in the other branch, so
    // it never has to build a layout over the limit.
    if (positions > kMostSeriesPositions)
        issues.errors << QStringLiteral("%1: %2 елемента — над %3 (грешна стъпка или калибрация).")
                             .arg(l, QString::number(positions), QString::number(kMostSeriesPositions));
    else if (seriesMembers(item, mpp).isEmpty())
        issues.errors << QStringLiteral("%1: полето не дава нито един елемент.").arg(l);
}

// Adds up the segments in the units of the drawing, with no scale applied. Points (0,0), (3,4),
// (3,10) give 5 + 6 = 11; none or one point gives 0, since the loop starts at the second.
double segmentsLength(const QPolygonF &points)
{
    double sum = 0;
    for (int i = 1; i < points.size(); ++i)
        sum += QLineF(points.at(i - 1), points.at(i)).length();
    return sum;
}

void checkMember(const WoodBook &book, const WoodItem &item, const QString &l, Issues &issues)
{
    // Two equal points pass the size test but have length 0, so both tests are needed. No scale is
    // used, so a line on an uncalibrated sheet is still checked.
    if (item.points.size() < 2 || !(segmentsLength(item.points) > 0))
        issues.errors << QStringLiteral("%1: гредата е линия от поне 2 различни точки.").arg(l);
    if (!(item.b > 0) || !(item.h > 0))
        issues.errors << QStringLiteral("%1: гредата иска сечение b × h (cm от чертежа, напр. "
                                        "8/14).")
                             .arg(l);
    const QString count = QString::number(item.count);
    if (item.count < 1)
        issues.errors << QStringLiteral("%1: броят еднакви е поне 1.").arg(l);
    else if (item.count > 500)
        issues.warnings << QStringLiteral("%1: %2 еднакви елемента — проверете.").arg(l, count);
    // A count of 1 needs neither basis nor note. Above 1 the basis is asked for first and the note
    // only once there is a basis, so the user gets one message at a time.
    if (item.count > 1 && item.countBasis == CountBasis::None)
        issues.errors << QStringLiteral("%1: „Бр.“ %2 без основание — „на едно място“ "
                                        "(сдвоени/строени: 2x5/15, колона от дъски по детайл) или "
                                        "„не са начертани“ (видени веднъж: ферми в разреза, "
                                        "надпис „10 бр.“); видимите поотделно елементи се чертаят "
                                        "поотделно.")
                             .arg(l, count);
    else if (item.count > 1 && item.countNote.trimmed().isEmpty())
        issues.errors << QStringLiteral("%1: „Бр.“ %2 „%3“ без бележка откъде е броят (надпис, "
                                        "детайл, план).")
                             .arg(l, count, countBasisName(item.countBasis));
    // 0 means that no length was labelled, and the checks below concern the label alone. A new
    // check for members in general must go above this return.
    if (!(item.labelLength > 0))
        return;
    if (item.points.size() != 2) {
        issues.errors << QStringLiteral("%1: надписаната дължина L е за права греда (две точки) — "
                                        "всяко парче е отделна маркировка.")
                             .arg(l);
    } else if (item.labelLength > 25) {
        // The field is in metres while the label is in cm: 470 in the table becomes 4.7 here. A
        // value above 25 suggests that centimetres were stored without the division.
        issues.errors << QStringLiteral("%1: L=%2 m — L е в cm от надписа (L=470 → 470).")
                             .arg(l, num(item.labelLength, 2));
    } else {
        const double mpp = book.mpp(item.sheet);
        // Drawn and labelled lengths can be compared only with a scale above 0. A mismatch stays a
        // warning because the quantity follows the label; the label is turned back to cm for the
        // text, 4.7 to 470.
        if (mpp > 0 && labelMismatch(item, mpp))
            issues.warnings << QStringLiteral("%1: начертано %2 m, а по надписа L=%3 — "
                                              "количеството е по надписа; проверете дали линията "
                                              "е на правилния елемент.")
                                   .arg(l, num(drawnLength(item, mpp).first, 2),
                                        num(item.labelLength * 100, 1));
    }
}

void checkItems(const WoodBook &book, Issues &issues)
{
    QSet<int> numbers;
    for (const WoodItem &item : book.items) {
        const QString l = label(item);
        if (item.no < 1 || numbers.contains(item.no))
            issues.errors << QStringLiteral("%1: номерът трябва да е уникален и над 0.").arg(l);
        // Inserted after the test above, or each number would find itself. The first item with a
        // number passes and each later one is reported, so a number used three times gives two
        // errors.
        numbers.insert(item.no);
        if (!knownGroupKey(item.group))
            issues.errors << QStringLiteral("%1: непознат раздел „%2“.").arg(l, item.group);
        if (item.kind.trimmed().isEmpty())
            issues.errors << QStringLiteral("%1: без вид.").arg(l);
        if (item.level.trimmed().isEmpty())
            issues.errors << QStringLiteral("%1: без ниво.").arg(l);
        if (!book.sheet(item.sheet))
            issues.errors << QStringLiteral("%1: няма лист „%2“.").arg(l, item.sheet);
        // The slope is optional, so blank text passes; text that is given must parse.
        if (!item.slope.trimmed().isEmpty() && !parseSlope(item.slope))
            issues.errors << QStringLiteral("%1: наклонът „%2“ не се чете („30°“, „5%“, „5:100“; "
                                            "до 89°).")
                                 .arg(l, item.slope);
        // Applies to all three methods and leaves 0 alone, as 0 stands for "not given". The tests
        // that follow look for values above 0, so a negative step on a member or board is reported
        // once.
        if (item.b < 0 || item.h < 0 || item.step < 0)
            issues.errors << QStringLiteral("%1: сечението и стъпката не могат да са отрицателни.")
                                 .arg(l);
        if (item.method != WoodMethod::Series && item.step > 0)
            issues.errors << QStringLiteral("%1: стъпка има само „през стъпка“.").arg(l);
        if (item.method != WoodMethod::Member && item.labelLength > 0)
            issues.errors << QStringLiteral("%1: надписана дължина има само гредата.").arg(l);
        // Tests for exactly 1, so a count of 0 on a field or boarding is an error too.
        if (item.method != WoodMethod::Member && item.count != 1)
            issues.errors << QStringLiteral("%1: брой еднакви има само гредата (при „%2“ се "
                                            "очертава всяко поле).")
                                 .arg(l, woodMethodName(item.method));
        if (item.method == WoodMethod::Member && !item.openings.isEmpty())
            issues.errors << QStringLiteral("%1: гредата няма отвори.").arg(l);
        // Both sides are in metres. A value of 8 meant as centimetres would be 800 cm and is
        // warned about here.
        if (item.b > 0.5 || item.h > 0.5)
            issues.warnings << QStringLiteral("%1: сечение %2 cm — проверете (в метри ли е?).")
                                   .arg(l, item.sectionText());
        // There is no default case, so a method added to the enum gets no check of its own until a
        // case is written for it.
        switch (item.method) {
        case WoodMethod::Board:
            checkBoard(item, l, issues);
            break;
        case WoodMethod::Series:
            checkSeries(book, item, l, issues);
            break;
        case WoodMethod::Member:
            checkMember(book, item, l, issues);
            break;
        }
    }
}

void checkDoubleCounting(const WoodBook &book, Issues &issues)
{
    QList<SurfaceRef> surfaces;
    // Members are appended with an empty key instead of being skipped, so that a position in
    // surfaces is also the index in book.items. The separator keeps the joined parts apart: "ab" +
    // "c" and "a" + "bc" give different keys. The sheet is compared without case, the kind with
    // it. The entries point into book.items, which must not change while surfaces is in use.
    for (const WoodItem &item : book.items)
        surfaces.append({item.method == WoodMethod::Member
                             ? QString()
                             : QString::number(int(item.method)) + QLatin1Char('\x1f') + item.group
                                   + QLatin1Char('\x1f') + item.kind.trimmed() + QLatin1Char('\x1f')
                                   + item.sheet.trimmed().toLower(),
                         &item.points, &item.openings});
    for (const SurfaceOverlap &o : overlappingSurfaces(surfaces)) {
        // The overlap carries positions in surfaces, used here directly as item indexes. Skipping
        // an item in the loop above would name the wrong pair.
        const WoodItem &ia = book.items.at(o.a);
        const WoodItem &ib = book.items.at(o.b);
        issues.errors << QStringLiteral("№ %1 и № %2 („%3“, лист %4) се застъпват — "
                                        "количеството би се броило два пъти.")
                             .arg(QString::number(ia.no), QString::number(ib.no), ia.kind, ia.sheet);
    }
}

} // namespace woodcheck
} // namespace

Issues check(const WoodBook &book)
{
    Issues issues;
    // The callback tells checkSheets whether an item refers to a given sheet. It compares through
    // sameSheetId, so the rule for equal ids stays in one place.
    checkSheets(
        book.sheets,
        [&book](const QString &id) {
            return std::any_of(book.items.cbegin(), book.items.cend(),
                               [&id](const WoodItem &item) { return sameSheetId(item.sheet, id); });
        },
        issues);
    woodcheck::checkItems(book, issues);
    // A book without items ends here with its sheet messages only. It is not asked for a scope,
    // and there is nothing to overlap.
    if (book.items.isEmpty())
        return issues;
    if (book.scope.isEmpty())
        issues.warnings << QStringLiteral("Обхватът не е описан (set_timber_scope): кои листове от "
                                          "комплекта са прикачени (щампата: „лист N/M“), какво се "
                                          "вижда, но не е мерено (липсващ план, друг материал) и "
                                          "допусканията.");
    woodcheck::checkDoubleCounting(book, issues);
    return issues;
}

} // namespace kol
