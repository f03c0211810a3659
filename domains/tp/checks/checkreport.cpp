/*
 * Turns the issues and figures of a check into a Markdown report for people and a JSON object for
 * storage, and reads issues back from that JSON. Both forms count errors and warnings from the
 * issue list itself, so the totals always agree with the entries. The Markdown is built by helpers
 * that append to one shared list of lines in reading order and leave out a section, heading
 * included, when it would be empty.
 */
#include "domains/tp/checks/checkreport.h"

#include <QJsonArray>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// " (основата N, P %)": the proposal's share of the base, rounded half away
// from zero; empty without a base.
QString reportBaseShare(int chars, int osnovaChars)
{
    // Also guards the division below.
    if (osnovaChars < 1)
        return QString();
    // Calculated in double, because the characters times 100 could overflow an int. 12345 of 40000
    // is 30.86, printed as " (основата 40000, 31 %)".
    const double share = std::round(double(chars) * 100.0 / double(osnovaChars));
    return QStringLiteral(" (основата %1, %2 %)")
        .arg(QString::number(osnovaChars), QString::number(qint64(share)));
}

QString reportIssueLine(const CheckIssue &issue)
{
    const QString where = issue.doc.isEmpty()
                              ? QString()
                              : QStringLiteral("[%1, ред %2] ").arg(issue.doc, QString::number(issue.line));
    // The message is added by concatenation, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("- ") + where + issue.message;
}

void appendReportSection(QStringList &lines, const QList<CheckIssue> &issues, bool errors)
{
    // Looks ahead, so that no heading is written over an empty section.
    const bool any = std::any_of(issues.cbegin(), issues.cend(),
                                 [errors](const CheckIssue &i) { return i.error == errors; });
    if (!any)
        return;
    lines << QString() << (errors ? QStringLiteral("## ГРЕШКИ") : QStringLiteral("## ВНИМАНИЕ"))
          << QString();
    // Keeps the order of the list; issues are split by severity but not sorted.
    for (const CheckIssue &issue : issues) {
        if (issue.error == errors)
            lines << reportIssueLine(issue);
    }
}

// The acts are listed as given; the site appears only in the heading, as the place to look them
// up.
void appendReportActs(QStringList &lines, const QStringList &acts, const QString &site)
{
    if (acts.isEmpty())
        return;
    lines << QString()
          << QStringLiteral("## Цитирани нормативни актове (провери в %1 дали са в сила и в коя "
                            "редакция)")
                 .arg(site)
          << QString();
    for (const QString &act : acts)
        lines << QStringLiteral("- ") + act;
}

} // namespace

int CheckReport::errors() const
{
    return int(std::count_if(issues.cbegin(), issues.cend(),
                             [](const CheckIssue &i) { return i.error; }));
}

int CheckReport::warnings() const
{
    // Whatever is not an error is a warning, so the two counts add up to the size of the list.
    return int(issues.size()) - errors();
}

QString CheckReport::markdown(const QString &title, const QString &actsSite) const
{
    const int nErrors = errors();
    const int nWarnings = int(issues.size()) - nErrors;
    QStringList lines;
    lines << QStringLiteral("# Проверка на техническото предложение") << QString();
    // Concatenated, not .arg()-chained: a title holding "%1" stays as written.
    lines << title + QStringLiteral(" · глави: ") + QString::number(chapters)
                 + QStringLiteral(" · знаци: ") + QString::number(chars)
                 + reportBaseShare(chars, osnovaChars) + QStringLiteral(" · снимки на основата в ТП: ")
                 + QString::number(usedImages) + QStringLiteral(" от ")
                 + QString::number(osnovaImages) + QStringLiteral(" · позиции: ")
                 + QString::number(positions);
    lines << QString();
    // A single error is enough for the verdict against submission; warnings alone do not hold the
    // proposal back.
    lines << QStringLiteral("**%1 ГРЕШКИ · %2 ВНИМАНИЕ**").arg(nErrors).arg(nWarnings)
                 + (nErrors > 0 ? QStringLiteral(" — ТП не се предава, докато има грешки.")
                                : QStringLiteral(" — ТП може да се сглоби и предаде."));
    appendReportSection(lines, issues, true);
    appendReportSection(lines, issues, false);
    // A blank site from the caller falls back to the setting, and that in turn to the built-in
    // default.
    appendReportActs(lines, acts, actsSite.trimmed().isEmpty() ? legalActsSite() : actsSite.trimmed());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QJsonObject CheckReport::toJson() const
{
    QJsonArray issueArray;
    for (const CheckIssue &issue : issues) {
        // issuesFromJson reads these same five keys, so a renamed key has to change in both
        // places.
        issueArray.append(QJsonObject{
            {QStringLiteral("sev"), issue.error ? QStringLiteral("error") : QStringLiteral("warning")},
            {QStringLiteral("doc"), issue.doc},
            {QStringLiteral("line"), issue.line},
            {QStringLiteral("code"), issue.code},
            {QStringLiteral("message"), issue.message},
        });
    }
    const int nErrors = errors();
    return QJsonObject{
        {QStringLiteral("errors"), nErrors},
        {QStringLiteral("warnings"), int(issues.size()) - nErrors},
        {QStringLiteral("chapters"), chapters},
        {QStringLiteral("chars"), chars},
        {QStringLiteral("osnovaChars"), osnovaChars},
        {QStringLiteral("osnovaImages"), osnovaImages},
        {QStringLiteral("usedImages"), usedImages},
        {QStringLiteral("positions"), positions},
        {QStringLiteral("issues"), issueArray},
        {QStringLiteral("docx"), docx},
        {QStringLiteral("acts"), QJsonArray::fromStringList(acts)},
    };
}

// Tolerates incomplete entries: any "sev" other than "error" gives a warning, a missing line reads
// as 0 and missing texts as empty. An element that is not an object still yields one blank
// warning, so the number of entries is kept.
QList<CheckIssue> CheckReport::issuesFromJson(const QJsonArray &array)
{
    QList<CheckIssue> issues;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        issues.append(CheckIssue{o.value(QStringLiteral("sev")).toString() == QLatin1String("error"),
                                 o.value(QStringLiteral("doc")).toString(), o.value(QStringLiteral("line")).toInt(),
                                 o.value(QStringLiteral("code")).toString(),
                                 o.value(QStringLiteral("message")).toString()});
    }
    return issues;
}

QString legalActsSite()
{
    // Read anew on each call, so a changed setting applies to the next report. A value of blanks
    // alone counts as not set.
    const QString site = QSettings().value(QLatin1String(kLegalActsSiteKey)).toString().trimmed();
    return site.isEmpty() ? QString::fromUtf16(kDefaultLegalActsSite) : site;
}

} // namespace tp
