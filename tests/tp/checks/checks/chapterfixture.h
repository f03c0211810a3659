#pragma once
#include "tests/support/filler.h"
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QPair>
#include <QString>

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
