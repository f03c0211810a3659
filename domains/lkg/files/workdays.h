#pragma once
#include "domains/lkg/plan.h"

#include <QString>

#include <array>

// What both schedule writers need: working-day counts from a prefix table of
// one week and texts cut to what XML 1.0 can hold.
namespace lkg::files {

// The working days of a plan (lkg::workingDay) by day number. The calendar
// repeats every seven days from day 1, so a prefix table over days 1 … 7
// gives every count at once.
class Workdays
{
public:
    explicit Workdays(const Plan &plan)
    {
        for (int d = 1; d <= 7; ++d)
            m_prefix[size_t(d)] = m_prefix[size_t(d - 1)] + (workingDay(plan, d) ? 1 : 0);
    }

    // Whether day n (any whole number, day 1 the start date) is a working day.
    [[nodiscard]] bool working(qint64 n) const
    {
        const qint64 i = ((n - 1) % 7 + 7) % 7;
        return m_prefix[size_t(i + 1)] != m_prefix[size_t(i)];
    }
    // Working days among days 1 … n; 0 when n is below 1.
    [[nodiscard]] qint64 count(qint64 n) const
    {
        if (n < 1)
            return 0;
        return n / 7 * m_prefix[7] + m_prefix[size_t(n % 7)];
    }
    // True when the week has no working day (then no date can be moved).
    [[nodiscard]] bool none() const { return m_prefix[7] == 0; }

private:
    std::array<qint64, 8> m_prefix {};
};

// Whether the character (a UTF-16 unit, or a whole pair) is one XML 1.0 allows.
inline bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The text without the characters XML 1.0 cannot hold (control characters,
// lone surrogates, U+FFFE and U+FFFF); most texts come back as they are.
inline QString xmlText(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (!xmlChar(c) || QChar::isSurrogate(c))
            break;
    }
    if (i == n)
        return text;
    QString out;
    out.reserve(n);
    out.append(s, i);
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out.append(s[i]);
            out.append(s[i + 1]);
            ++i;
        } else if (!QChar::isSurrogate(c) && xmlChar(c)) {
            out.append(s[i]);
        }
    }
    return out;
}

} // namespace lkg::files
