// The sections without profile, the scope check, the earthworks rows of the
// bill and the row adder.
#include "domains/kol/ks/numbers.h"
#include "domains/kol/plainbook.h"
#include "domains/vik/compute.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/phases.h"
#include "domains/vik/plangeometry.h"
#include "domains/vik/stageorder.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vik {

namespace {

const QString kEarthworks = QStringLiteral("Земни работи");

double sum(const StageParts &parts)
{
    double total = 0;
    for (const StagePart &part : parts)
        total += part.second;
    return total;
}

// Stage labels and their order stay as they are; only the quantities change.
StageParts scaled(const StageParts &parts, double factor)
{
    StageParts out;
    for (const StagePart &part : parts)
        out.append({part.first, part.second * factor});
    return out;
}

// One part with an empty stage label, the form in which an unstaged total is handed to addRow.
StageParts single(double quantity)
{
    return {{QString(), quantity}};
}

// Refers to another row of the bill by its key, so a query can reuse that row's quantity. The text
// has to match the key given to addRow exactly.
QString placeholder(const QString &key)
{
    return QStringLiteral("{ред:%1}").arg(key);
}

} // namespace

// Turns each section without profile into a Span in result.spans, which earthworksRows later sums
// by trench, so it has to run first. Problems are collected in errors, warnings and unfinished
// instead of stopping the work: a faulty section still yields its span, and one run reports
// everything found.
void computeStubs(const Book &book, Result &result, Work &work)
{
    QSet<int> seen;
    int withoutDepth = 0;
    double withoutDepthLength = 0;
    for (const Stub &stub : book.stubs) {
        const QString label = QStringLiteral("Участък без профил № %1").arg(stub.no);
        // The number identifies the section in the messages and in the span's key, so it must be
        // at least 1 and unique. With 1, 2, 2 the third section gets the error.
        if (stub.no < 1 || seen.contains(stub.no))
            result.errors << QStringLiteral("%1: номерът липсва или се повтаря.").arg(label);
        seen.insert(stub.no);
        if (stub.name.trimmed().isEmpty())
            result.errors << QStringLiteral("%1: няма име (откъде докъде).").arg(label);
        if (stub.pipe.trimmed().isEmpty())
            result.errors << QStringLiteral("%1: няма тръба.").arg(label);
        if (stub.length <= 0)
            result.errors << QStringLiteral("%1: дължината трябва да е над 0.").arg(label);
        if (stub.count < 1)
            result.errors << QStringLiteral("%1: броят е поне 1.").arg(label);
        if (!hows().contains(stub.how))
            result.errors << QStringLiteral(
                                 "%1: начинът е „надпис“, „мерено“ или „таблица“.")
                                 .arg(label);
        if (stub.file.trimmed().isEmpty())
            result.warnings << QStringLiteral("%1: не е посочен листът.").arg(label);
        if (stub.length > 2000)
            result.warnings << QStringLiteral("%1: дължина %2 m — в метри ли е?")
                                   .arg(label, num(stub.length, 2));

        Span span;
        const QString shortName = stub.name.left(40);
        // Three outcomes for the place on the plan: no sheet named, or a line of fewer than 2
        // points, is merely unfinished; a sheet name the book does not know is an error. The
        // span's plan fields are filled only for a known sheet with a usable line.
        if (stub.sheet.trimmed().isEmpty()) {
            result.unfinished << QStringLiteral(
                                     "%1 „%2“ не е посочен върху ситуацията — подай го пак с sheet "
                                     "и points (write_vik_sections).")
                                     .arg(label, shortName);
        } else if (const kol::Sheet *sheet = book.sheet(stub.sheet)) {
            if (stub.line.size() < 2) {
                result.unfinished << QStringLiteral(
                                         "%1 „%2“: линията върху ситуацията иска поне 2 точки.")
                                         .arg(label, shortName);
            } else {
                span.sheet = sheet->id;
                span.planLine = stub.line;
                // The line's length in sheet units times the sheet's mpp gives metres, comparable
                // with the stated length.
                span.planLength = kol::plainPolylineLength(stub.line) * sheet->mpp;
                if (stub.length > 0) {
                    // A measured length must agree with the plan more closely than one taken from
                    // a label or table. For 40 m the allowance is max(0.5, 0.8) = 0.8 m when
                    // measured and max(1.5, 2.0) = 2 m otherwise; for 20 m the fixed minimums of
                    // 0.5 m and 1.5 m take over.
                    const double tolerance = stub.how == QStringLiteral("мерено")
                                                 ? std::max(0.5, 0.02 * stub.length)
                                                 : std::max(1.5, 0.05 * stub.length);
                    if (std::abs(span.planLength - stub.length) > tolerance)
                        result.warnings << QStringLiteral(
                                               "%1 „%2“: по ситуацията %3 m, а L е %4 m (%5) — "
                                               "провери точките на линията и дължината.")
                                               .arg(label, shortName, num(span.planLength, 2),
                                                    num(stub.length, 2), stub.how);
                }
            }
        } else {
            result.errors << QStringLiteral("%1: няма лист „%2“ (set_vik_sheet).")
                                 .arg(label, stub.sheet);
        }

        span.stubNo = stub.no;
        span.label = stub.name.simplified();
        span.net = stub.net;
        span.pipe = normalizePipe(stub.pipe);
        span.dn = pipeDn(stub.pipe);
        // The stated length is for one piece: 12 m with a count of 3 gives 36 m. planLength stays
        // that of the single drawn line, which is why the check above uses stub.length. A count
        // below 1, already reported, is taken as 1 here.
        span.length = stub.length * std::max(stub.count, 1);
        span.trench = stub.trench.trimmed();
        span.shared = stub.shared;
        span.stage = stageLabel(result, work, stub.stage, label);
        span.key = QStringLiteral("Б|%1").arg(stub.no);

        // Null both for an empty trench name and for an unknown one; only the unknown name is an
        // error here. The width check needs a found trench and a diameter of at least 1, and is
        // left out for a section that shares another route's excavation.
        const Trench *trench = book.trench(span.trench);
        double width = 0;
        if (!trench && !span.trench.isEmpty())
            result.errors << QStringLiteral("%1: няма траншея „%2“ (set_vik_trenches).")
                                 .arg(label, span.trench);
        else if (trench && !stub.shared && span.dn >= 1 && !trench->widthFor(span.dn, &width))
            result.errors << QStringLiteral("%1: траншеята %2 няма ширина за Ø%3 (ширините ѝ: %4).")
                                 .arg(label, trench->id, QString::number(span.dn), trench->widthText());

        if (stub.hasDepth) {
            // A section without profile has one depth, which stands for both ends, the mean and
            // the maximum.
            span.depthStart = span.depthEnd = span.depthMean = span.depthMax = stub.depth;
            if (stub.depth <= 0 || stub.depth > 10)
                result.warnings << QStringLiteral("%1: дълбочина %2 m — провери.")
                                       .arg(label, num(stub.depth, 2));
            // Needs the span's length, diameter, trench and depths, so it comes after they are
            // set. The trench may be null here.
            spanEarthworks(span, trench);
        } else if (stub.shared) {
            // A shared section without a depth is expected, so it gets a note and does not count
            // towards the warning about missing depths.
            span.note = QStringLiteral("общ изкоп с друго трасе");
        } else {
            span.note = QStringLiteral("няма дълбочина");
            ++withoutDepth;
            withoutDepthLength += span.length;
        }
        result.spans << span;
    }
    // One warning covers all sections lacking a depth, with their total length, instead of one
    // line per section. The two branches differ only in singular and plural wording.
    if (withoutDepth == 1)
        result.warnings << QStringLiteral(
                               "Без дълбочина %1 — за %2 няма земни работи. Дай дълбочината (от "
                               "котите на двата края или от записката) или опиши в обхвата защо "
                               "не се смятат.")
                               .arg(QStringLiteral("е 1 участък без профил (%1 m)")
                                        .arg(num(withoutDepthLength, 2)),
                                    QStringLiteral("него"));
    else if (withoutDepth > 1)
        result.warnings << QStringLiteral(
                               "Без дълбочина %1 — за %2 няма земни работи. Дай дълбочината (от "
                               "котите на двата края или от записката) или опиши в обхвата защо "
                               "не се смятат.")
                               .arg(QStringLiteral("са %1 участъка без профил (общо %2 m)")
                                        .arg(withoutDepth)
                                        .arg(num(withoutDepthLength, 2)),
                                    QStringLiteral("тях"));
}

void checkScope(const Book &book, Result &result)
{
    const bool hasSet = std::any_of(book.scope.cbegin(), book.scope.cend(),
                                    [](const ScopeEntry &e) { return e.kind == ScopeKind::Set; });
    const bool content = !book.sheets.isEmpty() || !book.trenches.isEmpty()
                         || !book.routes.isEmpty() || !book.stubs.isEmpty()
                         || !book.items.isEmpty();
    // An empty book gets no warning; the scope is asked for once there is something to take off.
    if (!hasSet && content)
        result.warnings << QStringLiteral(
            "Няма обхват — запиши с set_vik_scope кои чертежи са в комплекта, какво липсва и "
            "допусканията.");
}

// Builds the earthworks rows trench by trench from the computed spans, then one haulage row for
// the whole book. Each row carries both its quantity and a query that describes the same sum over
// the markings, so a change to the arithmetic must be made in both. Needs result.spans and
// result.staged to be final.
void earthworksRows(const Book &book, Result &result)
{
    QStringList excavationKeys;
    QStringList backfillKeys;
    double haulage = 0;
    for (const Trench &t : book.trenches) {
        const QString id = t.id.simplified().toLower();
        StageParts excavation, bedding, sand, backfill, shoring;
        double length = 0;
        double maxDepth = 0;
        QStringList routes;
        for (const Span &span : std::as_const(result.spans)) {
            // Names are compared simplified and in lower case on both sides, so "T 1" and "t  1"
            // are the same trench. Spans not marked computed have no quantities to add.
            if (!span.computed || span.trench.simplified().toLower() != id)
                continue;
            addStagePart(excavation, span.stage, span.excavation);
            addStagePart(bedding, span.stage, span.bedding);
            addStagePart(sand, span.stage, span.sand);
            addStagePart(backfill, span.stage, span.backfill);
            addStagePart(shoring, span.stage, span.shoring);
            length += span.length;
            maxDepth = std::max(maxDepth, span.depthMax);
            // Spans made from sections without profile have no route name, so they appear together
            // in the basis as "без профил".
            const QString route = span.route.isEmpty() ? QStringLiteral("без профил") : span.route;
            if (!routes.contains(route))
                routes << route;
        }
        // Without excavation the trench gets no rows at all, bedding, sand, backfill and shoring
        // included, and adds nothing to the haulage.
        if (sum(excavation) <= 0)
            continue;

        QString basis = QStringLiteral("%1: %2 · %3 m изкоп%4")
                            .arg(t.id, routes.join(QStringLiteral(", ")), num(length, 2),
                                 t.topCut > 0 ? QStringLiteral(" · от кота пътна конструкция (−%1 m)")
                                                    .arg(num(t.topCut, 2))
                                              : QString());
        const QString depthText = QStringLiteral(" с дълбочина до %1 m").arg(num(depthClass(maxDepth), 1));
        const QString shoredText = t.shoring != Shoring::None ? QStringLiteral(", укрепен") : QString();
        const QString filter = QStringLiteral(" ОТ МАРКИРОВКИ КЪДЕТО ")
                               + condition(QStringLiteral("Траншея"), t.id);
        // Sums one column of the markings, limited to this trench by the shared filter; quantities
        // and query thus cover the same spans.
        const auto sumQuery = [&filter](const QString &column) {
            return QStringLiteral("СУМА [%1]").arg(column) + filter;
        };
        // Returns what addRow returns: false when the quantity is not above zero and no row was
        // made. Callers rely on this before they store a key for the haulage query.
        const auto add = [&](const QString &key, const QString &name, const QString &unit,
                             const StageParts &parts, const QString &rowBasis,
                             const QString &query) {
            return addRow(result, key, kEarthworks, name, unit, parts, rowBasis, query, 0, t.id, 0,
                          true);
        };
        const auto excavationName = [&](const QString &pattern, const QString &share) {
            return pattern.arg(t.name, depthText, shoredText, share);
        };

        const double m = t.manualPct;
        const QString m3 = QStringLiteral("m³");
        // Strictly between 0 and 100 the excavation is split into a machine row and a hand row. At
        // 0 or below it is one machine row, at 100 or above one hand row.
        if (m > 0 && m < 100) {
            const QString machineKey = QStringLiteral("изкоп машинен: %1").arg(t.id);
            const QString handKey = QStringLiteral("изкоп ръчен: %1").arg(t.id);
            StageParts machine;
            StageParts hand;
            QString handQuery;
            if (!result.staged) {
                const double total = sum(excavation);
                // The hand part is the rounded total less the rounded machine part, so the two
                // rows add up to the total. With 10.014 m³ and 50 %, rounding both halves gives
                // 5.01 + 5.01 = 10.02; the subtraction gives 5.01 + 5.00 = 10.01.
                const double machinePart = round2(total * (100 - m) / 100);
                machine = single(machinePart);
                hand = single(round2(total) - machinePart);
                // Follows the same subtraction: the sum of the column less the machine row, which
                // is referred to by its key.
                handQuery = QStringLiteral("(%1) - %2")
                                .arg(sumQuery(QStringLiteral("Изкоп")), placeholder(machineKey));
            } else {
                // With stages the split is made inside each stage, so both rows are plain shares
                // of the column. With 20 % by hand the factors are 0.8 and 0.2.
                machine = scaled(excavation, (100 - m) / 100);
                hand = scaled(excavation, m / 100);
                handQuery = QStringLiteral("СУМА [Изкоп] * %1").arg(factorText(m / 100)) + filter;
            }
            if (add(machineKey,
                    excavationName(QStringLiteral("Изкоп за %1%2%3 — машинен (%4 %)"), num(100 - m, 2)),
                    m3, machine, basis,
                    QStringLiteral("СУМА [Изкоп] * %1").arg(factorText((100 - m) / 100)) + filter))
                excavationKeys << machineKey;
            if (add(handKey, excavationName(QStringLiteral("Изкоп за %1%2%3 — ръчен (%4 %)"), num(m, 2)),
                    m3, hand, basis, handQuery))
                excavationKeys << handKey;
        } else {
            const QString key = QStringLiteral("изкоп: %1").arg(t.id);
            if (add(key,
                    excavationName(QStringLiteral("Изкоп за %1%2%3 — %4"),
                                   m >= 100 ? QStringLiteral("ръчен") : QStringLiteral("машинен")),
                    m3, excavation, basis, sumQuery(QStringLiteral("Изкоп"))))
                excavationKeys << key;
        }

        (void)add(QStringLiteral("подложка: %1").arg(t.id),
                  QStringLiteral("Пясъчна подложка %1 cm за %2").arg(num(t.bedding * 100, 2), t.name),
                  m3, bedding, basis, sumQuery(QStringLiteral("Подложка")));
        (void)add(QStringLiteral("пясък: %1").arg(t.id),
                  QStringLiteral("Засипка с пясък около тръбата и %1 cm над нея за %2")
                      .arg(num(std::max(t.sandOver, 0.0) * 100, 2), t.name),
                  m3, sand, basis, sumQuery(QStringLiteral("Пясък")));
        // The key is kept for the haulage query only if the row exists and the fill is the
        // trench's own soil. Fill brought from elsewhere does not reduce what has to be carried
        // away.
        const QString backfillKey = QStringLiteral("засипка: %1").arg(t.id);
        const QString backfillName =
            t.backfill.trimmed().isEmpty()
                ? QStringLiteral("Обратна засипка за %1, с уплътняване").arg(t.name)
                : QStringLiteral("Обратна засипка с %1 за %2, с уплътняване")
                      .arg(t.backfill.simplified(), t.name);
        const QString backfillBasis =
            t.backfillFromExcavation ? basis + QStringLiteral(" · с изкопаната земна маса") : basis;
        if (add(backfillKey, backfillName, m3, backfill, backfillBasis,
                sumQuery(QStringLiteral("Засипка")))
            && t.backfillFromExcavation)
            backfillKeys << backfillKey;
        (void)add(QStringLiteral("укрепване: %1").arg(t.id),
                  QStringLiteral("%1 укрепване и разкрепване на изкоп за %2")
                      .arg(t.shoring == Shoring::Tight ? QStringLiteral("Плътно")
                                                       : QStringLiteral("Неплътно"),
                           t.name),
                  QStringLiteral("m²"), shoring, basis + QStringLiteral(" · двете стени"),
                  sumQuery(QStringLiteral("Укрепване")));

        // Rounded trench by trench, as the rows are, so the haulage equals the excavation rows
        // less the backfill rows. With 120.50 m³ dug and 80.25 m³ put back, 40.25 m³ remain; if
        // the fill is other material, the whole 120.50 m³ is hauled.
        haulage += round2(sum(excavation));
        if (t.backfillFromExcavation)
            haulage -= round2(sum(backfill));
    }

    StageParts haul;
    QString query;
    // Without stages the haulage is written as a formula over the rows above: the excavation keys
    // joined by plus signs, then a minus for each backfill key. The keys were collected only for
    // rows that exist, so no reference points at a missing row.
    if (!result.staged) {
        haul = single(haulage);
        QStringList terms;
        for (const QString &key : std::as_const(excavationKeys))
            terms << placeholder(key);
        query = terms.join(QStringLiteral(" + "));
        for (const QString &key : std::as_const(backfillKeys))
            query += QStringLiteral(" - ") + placeholder(key);
    } else {
        // With stages a single total is not enough, so the surplus is gathered span by span under
        // the span's stage. Here the query sums the haulage column of the section group instead of
        // referring to other rows.
        for (const Span &span : std::as_const(result.spans)) {
            if (!span.computed)
                continue;
            const Trench *trench = book.trench(span.trench);
            // A span whose trench is not found, or whose trench takes other fill, contributes its
            // whole excavation.
            const double fill = trench && trench->backfillFromExcavation ? span.backfill : 0.0;
            addStagePart(haul, span.stage, span.excavation - fill);
        }
        query = QStringLiteral("СУМА [%1] ОТ МАРКИРОВКИ КЪДЕТО ").arg(haulColumn())
                + condition(QStringLiteral("Група"), sectionGroup());
    }
    (void)addRow(result, QStringLiteral("извозване"), kEarthworks,
                 QStringLiteral("Натоварване и извозване на излишните земни маси на депо"),
                 QStringLiteral("m³"), haul, QStringLiteral("изкопът без засипаното с изкопаната земна маса"),
                 query, 0, QString(), 0, true);
}

// Appends one row to result.rows and returns true, or returns false and adds nothing when the
// parts sum to zero or less. That is how rows for missing bedding, shoring or surplus soil are
// left out without a check by the caller. The split by stage needs both a staged result and split
// set; otherwise the row holds just the total.
bool addRow(Result &result, const QString &key, const QString &group, const QString &name,
            const QString &unit, const StageParts &parts, const QString &basis,
            const QString &query, double value, const QString &reference, int itemNo, bool split)
{
    if (sum(parts) <= 0)
        return false;
    // Used in the staged branch below: counted units are rounded to whole numbers, others to two
    // decimals.
    const int decimals = countedUnit(unit) ? 0 : 2;
    Row row;
    row.key = key;
    row.group = group;
    row.name = name;
    row.unit = unit;
    row.basis = basis;
    row.value = value;
    row.reference = reference;
    row.itemNo = itemNo;
    // The element is the key up to the first ": ", so "изкоп машинен: Т1" gives "изкоп машинен"; a
    // key without it, such as "извозване", is taken whole.
    const qsizetype colon = key.indexOf(QStringLiteral(": "));
    row.element = colon < 0 ? key : key.left(colon);
    if (result.staged && split) {
        row.parts = parts;
        // Puts the stages in their working order; the stable sort leaves parts that compare equal
        // in the order they were added.
        std::stable_sort(row.parts.begin(), row.parts.end(),
                         [](const StagePart &a, const StagePart &b) { return stageLess(a.first, b.first); });
        double total = 0;
        // Each part is rounded before it is added, so the quantity equals the sum of the stage
        // figures in the row. Two parts of 1.004 give 1.00 + 1.00 = 2.00, while rounding their raw
        // sum would give 2.01.
        for (StagePart &part : row.parts) {
            part.second = kol::ks::excelRound(part.second, decimals);
            total += part.second;
        }
        // Rounded again to clear the small floating-point remainder left by the addition.
        row.quantity = kol::ks::excelRound(total, decimals);
        // Grouping by the stage column makes the query return one figure per stage, matching
        // row.parts.
        row.query = query + QStringLiteral(" ПО [%1]").arg(stageColumn());
    } else {
        // row.parts stays empty here, so a reader of the row has to take the total from quantity.
        row.quantity = round2(sum(parts));
        row.query = query;
    }
    result.rows << row;
    return true;
}

} // namespace vik
