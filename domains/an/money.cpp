#include "domains/an/money.h"

#include "core/bgnum.h"

#include <QtNumeric>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace an {

namespace {

qint64 powerOfTen(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The 15 significant digits of a positive finite x as an integer mantissa
// and the decimal exponent of its first digit: x ≈ mantissa × 10^(exponent − 14);
// value is that decimal read back as a double.
struct Decimal15
{
    qint64 mantissa = 0;
    int exponent = 0;
    double value = 0.0;
};

Decimal15 decimal15(double x)
{
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    Decimal15 d;
    std::from_chars(buf, res.ptr, d.value);
    const char *p = buf;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.mantissa = d.mantissa * 10 + (*p - '0');
    }
    if (p < res.ptr) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        std::from_chars(p, res.ptr, d.exponent);
        if (negative)
            d.exponent = -d.exponent;
    }
    return d;
}

// Rounds the decimal value of x at 15 significant digits to n decimals,
// half away from zero.
double roundDecimal(double x, int n)
{
    if (!std::isfinite(x))
        return x;
    if (x < 0) {
        const double r = -roundDecimal(-x, n);
        return r == 0.0 ? 0.0 : r;
    }
    if (x == 0.0)
        return 0.0;
    const Decimal15 d = decimal15(x);
    const int dropped = 14 - d.exponent - n; // digits below the n-th decimal
    if (dropped <= 0)
        return d.value;
    if (dropped > 15)
        return 0.0;
    const qint64 unit = powerOfTen(dropped);
    qint64 q = d.mantissa / unit;
    if (2 * (d.mantissa % unit) >= unit)
        ++q;
    return double(q) / double(powerOfTen(n));
}

// Optional sign, digits with at most one point (at least one digit), and an
// optional exponent: the C-locale number syntax without "nan", "inf" or hex.
bool isPlainNumber(const QString &t)
{
    int i = 0;
    const int n = int(t.size());
    auto digits = [&] {
        const int start = i;
        while (i < n && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'))
            ++i;
        return i - start;
    };
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    int mantissa = digits();
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

} // namespace

double round2(double x)
{
    return roundDecimal(x, 2);
}

double round4(double x)
{
    return roundDecimal(x, 4);
}

double lineTotal(double a, double b, double c)
{
    return round2((a * b) * c);
}

QString num(double x, int decimals)
{
    if (!std::isfinite(x))
        return bgnum::noValue();
    decimals = std::min(decimals, 100);
    std::string buf(size_t(400 + std::max(decimals, 0)), '\0');
    char *first = buf.data();
    char *last = first + buf.size();
    const auto res = decimals < 0 ? std::to_chars(first, last, x, std::chars_format::fixed)
                                  : std::to_chars(first, last, x, std::chars_format::fixed, decimals);
    QString s = QString::fromLatin1(first, res.ptr - first);
    if (s.startsWith(QLatin1Char('-'))) {
        const bool zero = std::all_of(s.cbegin() + 1, s.cend(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
        });
        if (zero)
            s.remove(0, 1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

bool parseNumber(QString text, double *out)
{
    text = text.trimmed();
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty() || !isPlainNumber(text))
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

void CentSum::add(double amount)
{
    if (m_exact) {
        const double scaled = std::round(amount * 100.0);
        qint64 total = 0;
        if (std::isfinite(scaled) && std::fabs(scaled) <= 9e15
            && !qAddOverflow(m_cents, qint64(scaled), &total)) {
            m_cents = total;
            return;
        }
        m_exact = false;
        m_rest = double(m_cents) / 100.0;
    }
    m_rest += amount;
}

double CentSum::value() const
{
    return m_exact ? double(m_cents) / 100.0 : round2(m_rest);
}

} // namespace an
