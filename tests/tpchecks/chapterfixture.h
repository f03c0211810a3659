#pragma once
#include "domains/tp/chapters.h"

#include <QList>
#include <QPair>
#include <QString>

// Text of exactly n characters: words of letters and single blanks ending in
// a full stop (so that it is no lead label), with no digits or colons, so
// that no check's pattern sees anything in it.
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

// A section per (title, characters) pair under a heading of `level`, each
// holding one paragraph of that many characters.
inline QString partSections(const QList<QPair<QString, int>> &parts, int level)
{
    QString text;
    for (const auto &[title, chars] : parts)
        text += QString(level, QLatin1Char('#')) + QLatin1Char(' ') + title + QStringLiteral("\n\n")
                + filler(chars) + QStringLiteral("\n\n");
    return text;
}

inline tp::Chapter chapterOf(const QString &body)
{
    return tp::parseChapter(QStringLiteral("# Глава\n\n") + body, 1);
}
