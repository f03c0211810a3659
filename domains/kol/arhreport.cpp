/*
 * Turns the book into lines of text and joins them with newlines. The short overload runs the
 * check itself and passes the result on; a caller that already holds the issues uses the other one
 * and avoids a second check.
 */
#include "domains/kol/arhreport.h"

#include "domains/kol/arhquantities.h"
#include "domains/kol/num.h"

#include <QStringList>

namespace kol {

QString arhReport(const ArhBook &book)
{
    return arhReport(book, check(book));
}

QString arhReport(const ArhBook &book, const Issues &issues)
{
    QStringList lines{QStringLiteral("Листове: %1, маркировки: %2.")
                          .arg(book.sheets.size())
                          .arg(book.items.size())};
    QString lastGroup;
    bool first = true;
    for (const ArhTotal &t : arhTotals(book)) {
        // The heading is written when the group differs from the previous row, so arhTotals has to
        // return a group's rows side by side. `first` covers a first row whose group is empty and
        // so equals the empty lastGroup.
        if (first || t.group != lastGroup) {
            const ArhGroup *group = arhGroup(t.group);
            lines << (group ? group->name : t.group) + QLatin1Char(':');
            lastGroup = t.group;
            first = false;
        }
        const int d = unitDecimals(t.unit);
        QString line = t.openings > 0
                           ? QStringLiteral("- %1: бруто %2 %4, отвори %3 %4, нето %5 %4")
                                 .arg(t.kind, num(t.gross, d), num(t.openings, d), t.unit,
                                      num(t.net, d))
                           : QStringLiteral("- %1: %2 %3").arg(t.kind, num(t.net, d), t.unit);
        const QString extra = arhExtra(t);
        if (!extra.isEmpty())
            line += QStringLiteral(" (%1)").arg(extra);
        // A breakdown appears from two levels up.
        if (t.byLevel.size() > 1) {
            QStringList levels;
            for (const auto &level : t.byLevel)
                levels << QStringLiteral("%1 %2").arg(level.first, num(level.second, d));
            line += QStringLiteral(" · по нива: ") + levels.join(QStringLiteral("; "));
        }
        lines << line;
    }
    for (const QString &e : issues.errors)
        lines << QStringLiteral("ГРЕШКА: ") + e;
    for (const QString &w : issues.warnings)
        lines << QStringLiteral("ВНИМАНИЕ: ") + w;
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol
