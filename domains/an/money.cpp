/*
 * Rounds amounts, writes numbers as text and reads them back, so that estimates round and print
 * alike. Rounding goes through bgnum::round, while num formats with std::to_chars and then puts in
 * the comma. parseNumber normalises its text and lets isPlainNumber judge the syntax before Qt
 * converts it. CentSum counts integer cents and changes over, once and for good, to a double when
 * an amount or the total no longer fits.
 */
#include "domains/an/money.h"

#include "core/bgnum.h"

#include <QtNumeric>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace an {

namespace {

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
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." fails.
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
    return bgnum::round(x, 2);
}

double round4(double x)
{
    return bgnum::round(x, 4);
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
    // This rounds the exact binary value, unlike round2: 1.005 prints as "1,00" with two decimals,
    // so round first where halves matter.
    const auto res = decimals < 0 ? std::to_chars(first, last, x, std::chars_format::fixed)
                                  : std::to_chars(first, last, x, std::chars_format::fixed, decimals);
    QString s = QString::fromLatin1(first, res.ptr - first);
    // A small negative such as -0.004 with two decimals gives "-0.00"; its sign is dropped.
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
    // Both separators become points, so "1.234,5" turns into "1.234.5" and is refused.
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
        // 9e15 lies below 2^53, where a double still holds each whole cent; NaN and infinity also
        // take the fallback.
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
