#pragma once
#include "tests/support/filler.h"
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QString>
#include <QStringList>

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
