/*
 * Sums a structural book and renders the results as text. The two totals functions walk the book
 * and return plain rows; the text report prints the element rows followed by the issues of the
 * check, and leaves the bar rows out. The estimate section needs no book, only an estimate and its
 * tables. Nothing is cached, so each call computes its sums anew.
 */
#include "domains/kol/report.h"

#include "domains/kol/bookgroups.h"
#include "domains/kol/elementq.h"
#include "domains/kol/ks/calculate.h"
#include "domains/kol/ks/results.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/num.h"

#include <QSet>

#include <algorithm>

namespace kol {

QList<Total> totals(const Book &book)
{
    QList<Total> out;
    for (const LevelGroup &level : groupByLevelAndKind(book)) {
        for (const KindGroup &group : level.kinds) {
            Total t;
            t.level = level.level;
            t.kind = group.kind->kind;
            QSet<QString> names;
            // The group's elements and mpp lists run in parallel: index i must mean the same
            // element in both.
            for (int i = 0; i < group.elements.size(); ++i) {
                const ElementQ q = compute(*group.elements.at(i), group.mpp.at(i));
                t.area += q.area;
                t.volume += q.volume;
                t.formwork += q.formwork;
                names.insert(group.elements.at(i)->name);
            }
            // Repeated names count once, but each element still adds its quantities: two elements
            // "K1" of 2 m³ each give count 1 and volume 4.
            t.count = int(names.size());
            out << t;
        }
    }
    return out;
}

QList<RebarTotal> rebarTotals(const Book &book)
{
    QList<RebarTotal> out;
    for (const Rebar &r : book.rebars) {
        for (const RebarItem &item : r.items()) {
            // Latin N and Cyrillic Н look alike in a note, so both cases of both letters fall into
            // one row; every other mark goes to "ф".
            const bool ribbed = item.mark.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0
                                || item.mark == QStringLiteral("Н")
                                || item.mark == QStringLiteral("н");
            const QString mark = ribbed ? QStringLiteral("N") : QStringLiteral("ф");
            auto row = std::find_if(out.begin(), out.end(), [&](const RebarTotal &t) {
                return t.mark == mark && t.diameter == item.diameter;
            });
            if (row == out.end()) {
                out << RebarTotal{mark, item.diameter, 0, 0, 0};
                // Appending may move the list's storage, so the iterator is taken again before the
                // sums are added.
                row = out.end() - 1;
            }
            row->bars += item.bars();
            row->length += item.totalLength();
            row->weight += item.weight();
        }
    }
    // Descending by mark, because "ф" has a higher character code than "N".
    std::stable_sort(out.begin(), out.end(), [](const RebarTotal &a, const RebarTotal &b) {
        if (a.mark != b.mark)
            return a.mark > b.mark;
        return a.diameter < b.diameter;
    });
    return out;
}

QString reportText(const Book &book)
{
    const Issues issues = check(book);
    QStringList lines{QStringLiteral("Листове: %1, елементи: %2, надписи с армировка: %3.")
                          .arg(book.sheets.size())
                          .arg(book.elements.size())
                          .arg(book.rebars.size())};
    for (const Total &t : totals(book)) {
        const KindInfo *kind = kindInfo(t.kind);
        // One arg() call fills all the texts at once, so a "%2" inside a level name is not taken
        // for a placeholder.
        lines << QStringLiteral("- %1 · %2: %3 бр., площ %4 m², обем %5 m³, обрамчване %6 m²")
                     .arg(t.level, kind ? kind->plural : QString(), QString::number(t.count),
                          num(t.area, 3), num(t.volume, 3), num(t.formwork, 3));
    }
    for (const QString &e : issues.errors)
        lines << QStringLiteral("ГРЕШКА: ") + e;
    for (const QString &w : issues.warnings)
        lines << QStringLiteral("ВНИМАНИЕ: ") + w;
    return lines.join(QLatin1Char('\n'));
}

QStringList estimateSection(const ks::Estimate &estimate, const ks::Tables &tables)
{
    // Without sections not even the heading is written.
    if (estimate.sections.isEmpty())
        return {};
    QStringList lines{QStringLiteral("## Сметка"), QString(), QStringLiteral("```"),
                      ks::formatTemplate(estimate), QStringLiteral("```"), QString(),
                      QStringLiteral("### Количества (смята програмата, не се чете обратно)"),
                      QString()};
    lines << ks::resultLines(ks::calculate(estimate, tables));
    lines << QString();
    return lines;
}

} // namespace kol
