/*
 * Converts between numbers and the texts of the book, and between a file with its page and the
 * source notation. Reading goes through parseNum, which parsePair applies to each side of the
 * slash, and writing goes through fixed or num. Readers that return false for a bad number leave
 * the caller's value as it was.
 */
#include "domains/vik/numbers.h"

#include "core/bgnum.h"
#include "domains/kol/num.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vik {

QString num(double value, int decimals)
{
    return kol::num(value, decimals);
}

QString fixed(double value, int decimals)
{
    return bgnum::fixed(value, decimals, false);
}

bool parseNum(const QString &text, double *out)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(QChar(0x2212), QLatin1Char('-'));
    if (t.isEmpty())
        return false;
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "nan", "inf" and values beyond a double are no measure.
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

QString pairText(const Pair &pair, int decimals)
{
    if (!pair.given)
        return {};
    if (pair.out == pair.value)
        return fixed(pair.value, decimals);
    return fixed(pair.value, decimals) + QStringLiteral(" / ") + fixed(pair.out, decimals);
}

bool parsePair(const QString &text, Pair *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("—") || t == QLatin1String("-")) {
        if (out)
            *out = Pair {};
        return true;
    }
    const QStringList pieces = t.split(QLatin1Char('/'));
    if (pieces.size() > 2)
        return false;
    Pair p;
    if (!parseNum(pieces.at(0), &p.value))
        return false;
    // A single number stands for both sides, which pairText later writes as one number again.
    p.out = p.value;
    if (pieces.size() == 2 && !parseNum(pieces.at(1), &p.out))
        return false;
    p.given = true;
    if (out)
        *out = p;
    return true;
}

double round2(double x)
{
    // 2.675 is stored slightly below the half, so times 100 it is just under 267.5. The nudge
    // lifts it over and round gives 268, that is 2.68.
    const double nudged = std::fma(x, 100.0, x < 0 ? -1e-7 : 1e-7);
    const double r = std::round(nudged) / 100.0;
    // Turns negative zero into plain zero.
    return r == 0.0 ? 0.0 : r;
}

bool countedUnit(const QString &unit)
{
    const QString u = unit.simplified().toLower();
    return u.startsWith(QStringLiteral("бр")) || u.startsWith(QStringLiteral("компл"));
}

QString qtyText(double quantity, const QString &unit)
{
    if (countedUnit(unit) && std::isfinite(quantity)) {
        const double whole = std::round(quantity);
        if (std::fabs(quantity - whole) <= 1e-9)
            return fixed(whole, 0);
    }
    return fixed(quantity, 2);
}

double depthClass(double depth)
{
    if (!(depth > 0))
        return 0;
    // The small subtraction keeps a depth a hair over a step in its class: 1.5 gives
    // ceil(2.999999998) / 2 = 1.5, while 1.6 gives ceil(3.2) / 2 = 2.
    return std::ceil(2 * depth - 2e-9) / 2;
}

QString sourceText(const QString &file, int page)
{
    if (file.isEmpty())
        return {};
    if (page < 2)
        return file;
    return QStringLiteral("%1, стр. %2").arg(file, QString::number(page));
}

bool parseSource(const QString &text, QString *file, int *page)
{
    // The end anchor lets the file name itself contain commas: "План, лист 2.pdf, стр. 3" gives
    // "План, лист 2.pdf" and 3.
    static const QRegularExpression re(QStringLiteral("^(.*?),\\s*стр\\.?\\s*(\\d+)\\s*$"));
    const QString t = text.trimmed();
    QString f = t;
    int p = 1;
    const QRegularExpressionMatch m = re.match(t);
    if (m.hasMatch()) {
        f = m.captured(1).trimmed();
        bool ok = false;
        const qlonglong n = m.captured(2).toLongLong(&ok);
        if (ok && n > 1 && n <= std::numeric_limits<int>::max())
            p = int(n);
    }
    if (file)
        *file = f;
    if (page)
        *page = p;
    return !t.isEmpty();
}

} // namespace vik
