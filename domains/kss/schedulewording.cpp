/*
 * Builds the short Bulgarian phrases for the days, links, quantities and resources of a schedule.
 * linkText gives a link as a code and linkWords as a sentence part, and both treat a lag within
 * 1e-9 of zero as none. resourcesText puts the worker count before the list from machinesText.
 * That list is also fed to the worker count in schedulecomplete.cpp, so a change to its format
 * reaches further than the display.
 */
#include "domains/kss/schedulewording.h"
#include "core/bgcount.h"

#include <QStringList>

#include <cmath>

namespace tp {

namespace {

bool isZeroLag(double lag)
{
    return std::fabs(lag) <= 1e-9;
}

bool isOne(double v)
{
    return detail::isWhole(v) && std::round(v) == 1.0;
}

} // namespace

QString daysText(double days)
{
    // Agree with the number as written (two decimals at most): "1 ден", "-1 ден", "1,5 дни".
    return bgnum::counted(formatNumber(days), std::round(days * 100) / 100, QStringLiteral("ден"), QStringLiteral("дни"));
}

QString dayRange(int first, int last)
{
    if (first < last)
        return QStringLiteral("дни %1 ÷ %2").arg(first).arg(last);
    // Also covers a reversed range, where only the last day is shown.
    return QStringLiteral("ден %1").arg(last);
}

QString linkText(const ScheduleLink &link)
{
    QString s = QString::number(link.n);
    const bool zero = isZeroLag(link.lag);
    // Plain FS without lag is the common case and shrinks to the number: "12". With a lag the type
    // is written out, as in "12FS+2 дни".
    if (link.type != QLatin1String("FS") || !zero)
        s += link.type;
    if (zero)
        return s;
    // The sign is written separately, so a lag of -1 still gets the singular "ден".
    const double amount = std::fabs(link.lag);
    s += link.lag > 0 ? QLatin1Char('+') : QLatin1Char('-');
    s += formatNumber(amount);
    if (link.percent)
        s += QLatin1Char('%');
    else
        s += isOne(amount) ? QStringLiteral(" ден") : QStringLiteral(" дни");
    return s;
}

QString linkWords(const ScheduleLink &link)
{
    const QString ref = QStringLiteral("№ %1").arg(link.n);
    const bool ss = link.type == QLatin1String("SS");
    const bool ff = link.type == QLatin1String("FF");
    const bool sf = link.type == QLatin1String("SF");
    if (isZeroLag(link.lag)) {
        if (ss)
            return QStringLiteral("започва заедно с %1").arg(ref);
        if (ff)
            return QStringLiteral("завършва заедно с %1").arg(ref);
        if (sf)
            return QStringLiteral("завършва след началото на %1").arg(ref);
        return QStringLiteral("започва след края на %1").arg(ref);
    }
    const double abs = std::fabs(link.lag);
    const QString amount = link.percent ? formatNumber(abs) + QStringLiteral(" %") : daysText(abs);
    const QString dir = link.lag < 0 ? QStringLiteral("преди") : QStringLiteral("след");
    // Finish to start is the fallback, so an unknown type reads the same way.
    QString pattern = QStringLiteral("започва %1 %2 края на %3");
    if (ss)
        pattern = QStringLiteral("започва %1 %2 началото на %3");
    else if (ff)
        pattern = QStringLiteral("завършва %1 %2 края на %3");
    else if (sf)
        pattern = QStringLiteral("завършва %1 %2 началото на %3");
    // Passing all three values in one call fills the places in a single pass, so the percent sign
    // in an amount such as "50 %" is not taken for a placeholder.
    return pattern.arg(amount, dir, ref);
}

QString quantityText(const ScheduleTask &task)
{
    if (task.quantity == 0)
        return {};
    const QString number = formatNumber(task.quantity);
    return task.unit.isEmpty() ? number : number + QLatin1Char(' ') + task.unit;
}

QString machinesText(const ScheduleTask &task)
{
    QStringList items;
    for (const TaskResource &r : task.resources)
        items.append(QStringLiteral("%1 – %2 бр.").arg(r.name, formatNumber(r.count)));
    return items.join(QStringLiteral("; "));
}

QString resourcesText(const ScheduleTask &task)
{
    QStringList items;
    if (task.workers > 0)
        items.append(QStringLiteral("работници – %1").arg(formatNumber(task.workers)));
    const QString machines = machinesText(task);
    if (!machines.isEmpty())
        items.append(machines);
    return items.join(QStringLiteral("; "));
}

QString trimEndPunctuation(QString text)
{
    static const QString kTrailing = QStringLiteral(".,; ");
    // back() needs a non-empty text, so the emptiness test has to come first; a text of
    // punctuation alone ends up empty.
    while (!text.isEmpty() && kTrailing.contains(text.back()))
        text.chop(1);
    return text;
}

} // namespace tp
