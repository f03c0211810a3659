#pragma once
#include <QString>

// Text of exactly n characters: words of letters and single blanks ending in
// a full stop (so that it is no lead label), with no digits, colons or words
// that a check looks for, so that no check's pattern sees anything in it.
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
