#include "core/bgnum.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bgnum {

namespace {

enum class Direction { HalfAway, Up, Down };

qint64 powerOfTen(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The 15 significant digits of a positive finite x as an integer mantissa
// and the decimal exponent of its first digit: x ≈ mantissa × 10^(exponent − 14).
struct Decimal15
{
    qint64 mantissa = 0;
    int exponent = 0;
};

Decimal15 decimal15(double x)
{
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    Decimal15 d;
    const char *p = buf;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.mantissa = d.mantissa * 10 + (*p - '0');
    }
    if (p < res.ptr) {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, res.ptr, d.exponent);
    }
    return d;
}

// The double nearest to q × 10^e, read from its decimal text so that no
// scaling adds an error of its own; `beyond` when that lies past the
// largest double (the 15 digits of the largest doubles round up past it).
double fromDecimal(qint64 q, int e, double beyond)
{
    char buf[48];
    auto res = std::to_chars(buf, buf + 30, q);
    *res.ptr++ = 'e';
    res = std::to_chars(res.ptr, buf + sizeof buf, e);
    double v = 0;
    if (std::from_chars(buf, res.ptr, v).ec != std::errc())
        return beyond;
    return v;
}

// Rounds the decimal value of x at 15 significant digits to n decimals.
double roundDecimal(double x, int n, Direction direction)
{
    if (!std::isfinite(x) || x == 0.0)
        return x == 0.0 ? 0.0 : x;
    if (x < 0) {
        const double r = -roundDecimal(-x, n, direction);
        return r == 0.0 ? 0.0 : r;
    }
    // Past ±330 decimals every double rounds the same; the bound keeps the
    // digit arithmetic below from overflowing.
    n = std::clamp(n, -330, 330);
    const Decimal15 d = decimal15(x);
    const int dropped = 14 - d.exponent - n; // digits below the n-th decimal
    if (dropped <= 0)
        return fromDecimal(d.mantissa, d.exponent - 14, x);
    if (dropped > 15) // the whole value lies below half a unit of the n-th decimal
        return direction == Direction::Up ? fromDecimal(1, -n, x) : 0.0;
    const qint64 unit = powerOfTen(dropped);
    qint64 q = d.mantissa / unit;
    const qint64 rest = d.mantissa % unit;
    if ((direction == Direction::HalfAway && 2 * rest >= unit) || (direction == Direction::Up && rest != 0))
        ++q;
    return q == 0 ? 0.0 : fromDecimal(q, -n, x);
}

} // namespace

double round(double value, int decimals)
{
    return roundDecimal(value, decimals, Direction::HalfAway);
}

double roundUp(double value, int decimals)
{
    return roundDecimal(value, decimals, Direction::Up);
}

double roundDown(double value, int decimals)
{
    return roundDecimal(value, decimals, Direction::Down);
}

double significant15(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return value == 0.0 ? 0.0 : value;
    const Decimal15 d = decimal15(std::fabs(value));
    const double r = fromDecimal(d.mantissa, d.exponent - 14, std::fabs(value));
    return value < 0 ? -r : r;
}

static QString groupDigits(const QString &digits, QChar separator)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(separator);
        out.append(digits.at(i));
    }
    return out;
}

QString noValue()
{
    return QStringLiteral("—");
}

QString fixed(double value, int decimals, bool group, QChar separator)
{
    if (!std::isfinite(value))
        return noValue();
    const double r = round(value, decimals);
    QString s = QString::number(std::fabs(r), 'f', decimals);
    if (!group) {
        // The same text without the copies that grouping needs.
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            s[dot] = QLatin1Char(',');
        if (r < 0)
            s.prepend(QLatin1Char('-'));
        return s;
    }
    QString intPart = s, frac;
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = s.left(dot);
        frac = s.mid(dot + 1);
    }
    QString out = group ? groupDigits(intPart, separator) : intPart;
    if (!frac.isEmpty())
        out += QLatin1Char(',') + frac;
    if (r < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString plain(double value, int maxDecimals)
{
    QString s = fixed(value, maxDecimals, false);
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString money(double value)
{
    if (!std::isfinite(value))
        return noValue();
    return fixed(value, 2, true) + QStringLiteral(" €");
}

bool parse(const QString &text, double *out)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.remove(QChar(0x2009));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

} // namespace bgnum
