#pragma once
#include "domains/tp/chapters.h"

#include <QList>
#include <QString>
#include <QStringList>

// Text of exactly n characters: words of letters and single blanks ending in
// a full stop, so that it is no lead label and no check's pattern sees
// anything in it.
inline QString filler(int n)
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

// A chapter "# Глава" (line 1) whose body starts on line 3.
inline tp::Chapter chapterOf(const QString &body)
{
    return tp::parseChapter(QStringLiteral("# Глава\n\n") + body, 1);
}

// "code@line" of each issue, to compare lists of findings at a glance.
inline QStringList codesAt(const QList<tp::Issue> &issues)
{
    QStringList out;
    for (const tp::Issue &i : issues)
        out << i.code + QLatin1Char('@') + QString::number(i.line);
    return out;
}
