/*
 * Converts between cell texts and numbers: one function writes a double as trimmed Bulgarian text,
 * one reads the first number out of free text, and one flattens a multi-line cell. They don't call
 * each other; the patterns they use are built once, on first use.
 */
#include "domains/kss/numbers.h"

#include "core/bgnum.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tp {

namespace {

const QRegularExpression &cellSeparatorRe()
{
    static const QRegularExpression re(QStringLiteral("[;\\r\\n]"));
    return re;
}

// A space between a digit and a group of exactly three digits.
const QRegularExpression &thousandsSpaceRe()
{
    static const QRegularExpression re(QStringLiteral("(?<=\\d)[ \\x{00A0}\\x{202F}](?=\\d{3}(?:\\D|$))"));
    return re;
}

const QRegularExpression &firstNumberRe()
{
    static const QRegularExpression re(QStringLiteral("-?\\d+(?:[.,]\\d+)?"));
    return re;
}

} // namespace

QString formatNumber(double value)
{
    QString s = bgnum::fixed(value, 2, true);
    // Zeros are trimmed behind a decimal comma only: "12,50" becomes "12,5" and "3,00" becomes
    // "3", while a whole "100" must keep its zeros.
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    return s;
}

QString joinCellLines(const QString &text)
{
    QStringList items;
    for (const QString &piece : text.split(cellSeparatorRe(), Qt::SkipEmptyParts)) {
        const QString item = piece.simplified();
        if (!item.isEmpty())
            items.append(item);
    }
    return items.join(QStringLiteral("; "));
}

double firstNumber(QString text)
{
    // Grouping spaces have to go before the match, or "1 234,5" would be read as 1.
    text.remove(thousandsSpaceRe());
    const QRegularExpressionMatch m = firstNumberRe().match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double v = m.captured(0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace tp
