#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QStringList>

// "line code" for each issue, in order: the short form the tables compare.
inline QStringList issueCodes(const QList<tp::Issue> &issues)
{
    QStringList out;
    for (const tp::Issue &i : issues)
        out << QStringLiteral("%1 %2").arg(i.line).arg(i.code);
    return out;
}

// The message of the first issue with the code; empty when there is none.
inline QString issueMessage(const QList<tp::Issue> &issues, const QString &code)
{
    for (const tp::Issue &i : issues) {
        if (i.code == code)
            return i.message;
    }
    return QString();
}
