// The check of the structural book: its sheets, each element, each rebar
// note, and the elements of one layer that cover each other on one page.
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

// The label works for an element of unknown kind too, with a general word in place of the kind's
// name, so every message can identify its element.
QString elementLabel(const Element &e)
{
    const KindInfo *kind = kindInfo(e.kind);
    return QStringLiteral("%1 %2 (%3)")
        .arg(kind ? kind->name : QStringLiteral("Елемент"), e.name, e.level);
}


// Findings are collected without stopping, so one element can give several messages and the user
// sees them together.
void checkElements(const Book &book, Issues &issues)
{
    QSet<QString> keys;
    for (const Element &e : book.elements) {
        const QString label = elementLabel(e);
        const KindInfo *kind = kindInfo(e.kind);
        if (e.name.trimmed().isEmpty())
            issues.errors << QStringLiteral("%1: без означение.").arg(label);
        if (e.level.trimmed().isEmpty())
            issues.errors << QStringLiteral("%1: без ниво.").arg(label);
        const QString key = e.key();
        // The first element with a key passes and each later one is reported, so three equal
        // elements give two errors. For kinds with steps the step is added to the message to show
        // which one repeats.
        if (keys.contains(key)) {
            const QString step = kind && kind->hasSteps
                                     ? QStringLiteral(" (стъпало %1)").arg(e.step)
                                     : QString();
            issues.errors << QStringLiteral("%1 е два пъти%2.").arg(label, step);
        }
        keys.insert(key);
        if (!book.sheet(e.sheet))
            issues.errors << QStringLiteral("%1: няма лист „%2“.").arg(label, e.sheet);
        // Zero or less is an error, above 30 only a warning. A height of 280 meant as centimetres
        // is caught by the second test; exactly 30 passes without remark.
        if (e.height <= 0)
            issues.errors << QStringLiteral("%1: височината трябва да е над 0.").arg(label);
        else if (e.height > 30)
            issues.warnings << QStringLiteral("%1: височина %2 m — проверете (в метри ли е?).")
                                   .arg(label, num(e.height, 3));
        if (!isSimplePolygon(e.outline))
            issues.errors << QStringLiteral("%1: контурът не е затворен прост многоъгълник (поне "
                                            "3 точки, без пресичане).")
                                 .arg(label);
        // The rules on steps and holes come from the kind's table entry, so an element of unknown
        // kind skips them. A missing step is an error where steps exist, while a superfluous one
        // elsewhere is just a warning.
        if (kind) {
            if (kind->hasSteps && e.step < 1)
                issues.errors << QStringLiteral("%1: липсва стъпалото (1, 2…).").arg(label);
            if (!kind->hasSteps && e.step > 0)
                issues.warnings
                    << QStringLiteral("%1: стъпало се ползва само при фундаментите.").arg(label);
            if (!kind->hasHoles && !e.holes.isEmpty())
                issues.errors << QStringLiteral("%1: %2 нямат отвори.")
                                     .arg(label, kind->plural.toLower());
        }
        checkCutOuts(e.outline, e.holes, label, issues);
    }
}

// Each note needs its own positive number, a known sheet and a text that parses. The label prefers
// the original text and falls back to the parsed form when that is empty.
void checkRebars(const Book &book, Issues &issues)
{
    QSet<int> numbers;
    for (const Rebar &r : book.rebars) {
        const QString label = QStringLiteral("Армировка № %1 („%2“)")
                                  .arg(QString::number(r.no),
                                       r.original.isEmpty() ? r.text : r.original);
        if (r.no <= 0 || numbers.contains(r.no))
            issues.errors << QStringLiteral("%1: номерът трябва да е уникален и над 0.").arg(label);
        numbers.insert(r.no);
        if (!book.sheet(r.sheet))
            issues.errors << QStringLiteral("%1: няма лист „%2“.").arg(label, r.sheet);
        QList<RebarItem> items;
        if (!parseRebar(r.text, &items)) {
            issues.errors << QStringLiteral("%1: записът „%2“ не е във вида на Zamrik — [множител "
                                            "x][брой] N|ф диаметър x дължина в cm (напр. "
                                            "„2N14x245“).")
                                 .arg(label, r.text);
            // The remaining tests are skipped because the shape positions are judged against the
            // parsed items, which do not exist after a failed parse.
            continue;
        }
        if (r.elements < 1)
            issues.errors << QStringLiteral("%1: броят на елементите е поне 1.").arg(label);
        for (const RebarShape &s : r.shapes) {
            // Positions are stored from 0 and shown from 1: with two items, 0 and 1 are valid, and
            // a stored 2 is reported as position 3. The range test comes first, and only a shape
            // in range has its sizes tested. Widening to qint64 before adding 1 keeps the largest
            // int from overflowing in the message.
            if (s.position < 0 || s.position >= items.size()) {
                issues.errors << QStringLiteral("%1: форма за позиция %2 — записът има %3 позиции.")
                                     .arg(label, QString::number(qint64(s.position) + 1),
                                          QString::number(items.size()));
            } else if (!s.isValid()) {
                issues.errors << QStringLiteral("%1, позиция %2: размерите на формата „%3“ трябва "
                                                "да са над 0 (%4).")
                                     .arg(label, QString::number(s.position + 1),
                                          shapeName(s.kind),
                                          shapeParams(s.kind).join(QStringLiteral(", ")));
            }
        }
    }
}

void checkOverlaps(const Book &book, Issues &issues)
{
    QList<SurfaceRef> surfaces;
    // The key joins sheet and layer, so only elements sharing both are compared. The sheet is
    // lowercased because its case does not matter, and the separator keeps two different pairs
    // from running together into one key. The entries point at the outlines and holes inside the
    // book, so the book must stay unchanged while they are in use. One entry is added per element,
    // in order, which is why o.a and o.b below index book.elements.
    for (const Element &e : book.elements)
        surfaces.append({e.sheet.toLower() + QLatin1Char('\x1f') + e.layer(), &e.outline, &e.holes});
    auto named = [](const Element &e) {
        const KindInfo *kind = kindInfo(e.kind);
        return QStringLiteral("%1 %2").arg(kind ? kind->name : QStringLiteral("Елемент"), e.name);
    };
    for (const SurfaceOverlap &o : overlappingSurfaces(surfaces)) {
        const Element &ei = book.elements.at(o.a);
        const Element &ej = book.elements.at(o.b);
        const double mpp = book.mpp(ei.sheet);
        // The overlap is measured in page units, so it is multiplied by the scale squared: 5000 at
        // 0.02 m per unit is 5000 × 0.0004 = 2 m². Without a scale the size is left out, but the
        // overlap is still an error.
        const QString size = mpp > 0 ? QStringLiteral(" с %1 m²").arg(num(o.area * mpp * mpp, 3)) : QString();
        issues.errors << QStringLiteral("%1 и %2 (%3, лист %4) се застъпват%5 — в една "
                                        "страница площите не бива да се застъпват; ако са "
                                        "различни нива, сложете ги на отделни листове.")
                             .arg(named(ei), named(ej), ei.layer(), ei.sheet, size);
    }
}

} // namespace

Issues check(const Book &book)
{
    Issues issues;
    // checkSheets receives a test that tells whether some element lies on a sheet; ids are
    // compared without regard to case, as in the overlap key.
    checkSheets(
        book.sheets,
        [&book](const QString &id) {
            return std::any_of(book.elements.cbegin(), book.elements.cend(),
                               [&id](const Element &e) {
                                   return e.sheet.compare(id, Qt::CaseInsensitive) == 0;
                               });
        },
        issues);
    checkElements(book, issues);
    checkRebars(book, issues);
    checkOverlaps(book, issues);
    return issues;
}

// A point inside the outline, or on one of its corners.
static bool insideOrOnCorner(const QPolygonF &outline, const QPointF &p)
{
    if (polygonContains(outline, p))
        return true;
    // Holes may touch the outline's corners. The tolerance of 0.01 page units absorbs small
    // rounding differences between a hole's corner and the outline's.
    return std::any_of(outline.cbegin(), outline.cend(), [&p](const QPointF &c) {
        return std::hypot(c.x() - p.x(), c.y() - p.y()) <= 0.01;
    });
}

// Adds errors for holes that are not simple polygons, that leave the outline or that overlap one
// another. The caller's label opens each message, and holes are numbered from 1.
void checkCutOuts(const QPolygonF &outline, const QList<QPolygonF> &cutOuts, const QString &label,
                  Issues &issues, bool overlaps)
{
    for (int k = 0; k < cutOuts.size(); ++k) {
        const QPolygonF &cut = cutOuts.at(k);
        if (!isSimplePolygon(cut)) {
            issues.errors << QStringLiteral("%1: отвор %2 не е затворен прост многоъгълник.")
                                 .arg(label, QString::number(k + 1));
            // A malformed hole gets this one message; testing its points against the outline would
            // add little.
            continue;
        }
        for (const QPointF &p : cut) {
            if (!insideOrOnCorner(outline, p)) {
                issues.errors << QStringLiteral("%1: отвор %2 излиза извън контура.")
                                     .arg(label, QString::number(k + 1));
                // One corner outside is enough, so a hole is reported once however many of its
                // corners lie out.
                break;
            }
        }
        // Comparing only with earlier holes takes each pair once: the third hole is tested against
        // the first and second. With `overlaps` false the loop does not start.
        for (int j = 0; overlaps && j < k; ++j) {
            if (polygonsOverlap(cut, cutOuts.at(j), 0.5))
                issues.errors << QStringLiteral("%1: отвори %2 и %3 се застъпват.")
                                     .arg(label, QString::number(j + 1), QString::number(k + 1));
        }
    }
}

} // namespace kol
