#pragma once
#include "domains/an/money.h"

#include <QRegularExpression>
#include <QString>

// Small helpers shared by the readers of this library.
namespace smetki::detail {

inline constexpr auto kCi = QRegularExpression::CaseInsensitiveOption;
inline constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// A pattern compiled at once, for a constant built on first use: matching
// it afterwards from several threads only reads it.
inline QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions options = {})
{
    QRegularExpression re(pattern, options);
    re.optimize();
    return re;
}

inline bool matches(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

// The cell read as a number above 0 (an::parseNumber); *value is set only then.
inline bool positiveNumber(const QString &cell, double *value)
{
    double v = 0;
    if (!an::parseNumber(cell, &v) || !(v > 0))
        return false;
    *value = v;
    return true;
}

inline bool isNumber(const QString &cell)
{
    double v = 0;
    return an::parseNumber(cell, &v);
}

} // namespace smetki::detail
