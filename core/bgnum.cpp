#include "core/bgnum.h"

#include <cmath>

namespace bgnum {

double round(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    // Scaled values such as 2.675 * 100 = 267.4999… are first settled to
    // micro-units so that halves written in decimal round away from zero.
    const double settled = std::round(value * f * 1e6) / 1e6;
    const double r = std::round(settled) / f; // std::round is half away from zero
    return r == 0.0 ? 0.0 : r;                  // no "-0"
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
    if (ok && out)
        *out = v;
    return ok && std::isfinite(v);
}

} // namespace bgnum
