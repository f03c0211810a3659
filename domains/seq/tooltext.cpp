/*
 * Turns a check report into plain Bulgarian text: a summary line, a numbered list of findings and,
 * when a schedule is passed, a line that groups its tasks by kind of work. The summary counts
 * cover the whole report, while the list below it is cut at a fixed length, so the two may differ.
 * A finding with a non-empty reason counts as accepted whatever its severity, and just the rest
 * are split into errors and warnings.
 */
#include "domains/seq/kinds.h"
#include "domains/seq/report.h"
#include "domains/seq/tool.h"

#include "domains/kss/schedule.h"

#include <QMap>

#include <algorithm>

namespace seq {

namespace {

constexpr int kShownFindings = 80;
constexpr int kShownNumbers = 12;

// "\nВидове работи (по наименованието): мазилки: № 1, 4; …; неразпознати: N\n"
QString kindsLine(const tp::Schedule &schedule)
{
    QMap<QString, QStringList> byKind; // ordered by the kind's name
    int unknown = 0;
    for (const tp::ScheduleTask &t : schedule.tasks) {
        // Skipped before the kind is looked up, so these tasks don't raise the count of
        // unrecognised ones either.
        if (t.group || t.milestone || isOrganizational(t))
            continue;
        const QString kind = categoryOf(t.name);
        if (kind.isEmpty()) {
            ++unknown;
            continue;
        }
        // operator[] creates the entry at the first task of a kind. A kind with 15 tasks lists the
        // first 12 numbers in schedule order.
        QStringList &numbers = byKind[categoryName(kind)];
        if (numbers.size() < kShownNumbers)
            numbers << QString::number(t.n);
    }
    QStringList entries;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        entries << QStringLiteral("%1: № %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    return QStringLiteral("\nВидове работи (по наименованието): %1; неразпознати: %2\n")
        .arg(entries.join(QStringLiteral("; ")), QString::number(unknown));
}

} // namespace

QString reportText(const Report &report, const tp::Schedule *schedule)
{
    int accepted = 0;
    int errors = 0;
    int warnings = 0;
    for (const Finding &f : report.findings) {
        if (!f.reason.isEmpty())
            ++accepted;
        else if (f.sev == Sev::Error)
            ++errors;
        else
            ++warnings;
    }
    QString out = QStringLiteral("Източник: %1 · дейности %2 · срок %3 · открити грешки %4, внимание %5, "
                                 "„не е проблем“ %6\n")
                      .arg(report.source == QStringLiteral("lkg") ? QStringLiteral("графикът на програмата")
                                                                  : report.source,
                           QString::number(report.activities),
                           report.deadline < 1 ? QStringLiteral("—") : QString::number(report.deadline),
                           QString::number(errors), QString::number(warnings), QString::number(accepted));
    const int shown = std::min(int(report.findings.size()), kShownFindings);
    for (int i = 0; i < shown; ++i) {
        const Finding &f = report.findings.at(i);
        // All five values go into one arg() call, which substitutes in a single pass. In chained
        // calls a "%1" inside a finding's text would be taken for a placeholder.
        out += QStringLiteral("%1. [%2 · %3] %4%5\n")
                   .arg(QString::number(i + 1), sevName(f.sev), f.code, f.text,
                        f.reason.isEmpty() ? QString() : QStringLiteral(" — ") + f.reason);
    }
    // Compared with the full size, not with shown: 95 findings print 80 lines and then "… и още
    // 15".
    if (report.findings.size() > kShownFindings)
        out += QStringLiteral("… и още %1\n").arg(report.findings.size() - kShownFindings);
    if (schedule)
        out += kindsLine(*schedule);
    return out;
}

} // namespace seq
