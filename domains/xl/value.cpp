/*
 * Turns a computed value into the text shown for it. Value::display answers the other kinds itself
 * and hands numbers to displayNumber, which strips the format code, keeps its first section and
 * reads the percent sign, grouping and decimals from it. With a decimal count the number goes
 * through roundHalfAway, without one through generalNumber. Grouping needs the decimal point in
 * the text, so the comma replaces it only afterwards.
 */
#include "domains/xl/value.h"

#include "core/bgnum.h"

#include <QRegularExpression>

#include <cmath>

namespace xl {

double roundHalfAway(int digits, double x)
{
    return bgnum::round(x, digits);
}

QString generalNumber(double x)
{
    // Very large and very small numbers come out with an exponent and are written again with six
    // decimals: 1e-7 gives "0.000000" and, with its zeros cut, "0".
    QString s = QString::number(x, 'g', 12);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(x, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        int end = s.size();
        while (end > 0 && s.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end > 0 && s.at(end - 1) == QLatin1Char('.'))
            --end;
        s.truncate(end);
    }
    // -1e-7 ends as "-0" on the same path.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

namespace {

// Quoted literals, bracketed parts, the spacing and fill codes and
// backslashes: none of them changes how the number itself is written.
const QRegularExpression &formatNoise()
{
    static const QRegularExpression re(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|[_*].|\\)"));
    return re;
}

// Counts from the point leftwards, with the minus left out: "-1234567.5" becomes "-1 234 567.5"
// with no-break spaces.
QString groupDigits(const QString &s)
{
    const QChar nbsp(0x00A0);
    int point = s.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = s.size();
    const int start = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString out = s.mid(point);
    int count = 0;
    for (int i = point - 1; i >= start; --i) {
        if (count > 0 && count % 3 == 0)
            out.prepend(nbsp);
        out.prepend(s.at(i));
        ++count;
    }
    return s.left(start) + out;
}

QString displayNumber(double x, const QString &format, bool decimalComma)
{
    QString section = format;
    // Comes before the split, or a semicolon inside a quoted literal would end the section.
    section.remove(formatNoise());
    const int semi = section.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        section.truncate(semi);

    // The number is scaled before rounding: 0.256 under "0%" gives 25.6, then "26 %".
    const bool percent = section.contains(QLatin1Char('%'));
    if (percent)
        x *= 100;
    const bool grouping = section.contains(QLatin1String("#,#")) || section.contains(QLatin1String("0,0"))
        || section.contains(QLatin1String("# #")) || section.contains(QStringLiteral("#\u00A0#"));

    int decimals = -1; // -1: the general form
    const int point = section.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        decimals = 0;
        for (int i = point + 1; i < section.size() && (section.at(i) == QLatin1Char('#') || section.at(i) == QLatin1Char('0')); ++i)
            ++decimals;
    } else if (section.contains(QLatin1Char('0')) || section.contains(QLatin1Char('#'))) {
        decimals = 0;
    }

    QString s;
    if (decimals < 0) {
        s = generalNumber(x);
    } else {
        s = QString::number(roundHalfAway(decimals, x), 'f', decimals);
    }
    if (grouping)
        s = groupDigits(s);
    if (decimalComma)
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    if (percent)
        s += QStringLiteral(" %");
    return s;
}

} // namespace

QString Value::display(const QString &format, bool decimalComma) const
{
    switch (kind) {
    case Empty:
        return {};
    case Text:
    case Error:
        return text;
    case Bool:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case NotComputed:
        return QStringLiteral("?");
    case Number:
        return displayNumber(number, format, decimalComma);
    }
    return {};
}

} // namespace xl
