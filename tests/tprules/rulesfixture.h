#pragma once
#include "domains/tp/ruleset.h"

#include <QString>
#include <QStringList>

// Text of exactly n characters of plain words ending in a full stop, with no
// digits, colons or words that any rule looks for.
inline QString plainText(int n)
{
    static const QString words = QStringLiteral("изкоп на траншея в участъка край пътя ");
    QString s;
    while (s.size() < n)
        s += words;
    s.truncate(n);
    if (n > 0)
        s[n - 1] = QLatin1Char('.');
    return s;
}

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

inline QList<tp::CheckIssue> issuesWith(const tp::CheckReport &report, const QString &code)
{
    QList<tp::CheckIssue> out;
    for (const tp::CheckIssue &issue : report.issues)
        if (issue.code == code)
            out << issue;
    return out;
}
