/*
 * Builds schedule tasks and chapter entries from a few values and picks codes or issues out of a
 * check report, so that rule tests need not fill whole structures.
 */
#pragma once
#include "tests/support/filler.h"
#include "domains/tp/checks/ruleset.h"

#include <QString>
#include <QStringList>

inline tp::ScheduleTask task(int n, const QString &name, double quantity = 0, const QString &unit = QString())
{
    tp::ScheduleTask t;
    t.n = n;
    t.name = name;
    t.quantity = quantity;
    t.unit = unit;
    return t;
}

inline tp::ChapterEntry chapter(int n, const QString &text)
{
    tp::ChapterEntry e;
    /* Padded to two digits: 3 gives tp/glava-03 and 12 gives tp/glava-12. */
    e.id = QStringLiteral("tp/glava-%1").arg(n, 2, 10, QLatin1Char('0'));
    e.text = text;
    return e;
}

inline QStringList codesOf(const tp::CheckReport &report)
{
    QStringList codes;
    for (const tp::CheckIssue &issue : report.issues)
        codes << issue.code;
    return codes;
}

/* Keeps the order of the report; an unknown code gives an empty list. */
inline QList<tp::CheckIssue> issuesWith(const tp::CheckReport &report, const QString &code)
{
    QList<tp::CheckIssue> out;
    for (const tp::CheckIssue &issue : report.issues)
        if (issue.code == code)
            out << issue;
    return out;
}
