/*
 * Turns a written rebar call-out into items and back, and derives bar counts, metres and kilograms
 * from them. parseRebar splits and matches the text, formatRebar writes the uniform form, and
 * withElements folds the number of identical elements into the multipliers. Rebar::items chains
 * parsing and folding, so the quantities of a note follow its text and are not stored beside it.
 * Limits are split in two: parseRebar refuses oversized counts, while rebarProblem judges bar
 * sizes and the total over the elements.
 */
#include "domains/kol/rebar.h"
#include "core/bgcount.h"

#include "core/bgnum.h"
#include "domains/kol/num.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kol {

namespace {

// A whole number of the notation: 0 when it does not fit in 32 bits.
int wholeNumber(const QString &digits, int absent)
{
    // An empty capture means the number was not written, so the default applies; a number too
    // large gives 0, which parseRebar refuses.
    if (digits.isEmpty())
        return absent;
    bool ok = false;
    const int v = digits.toInt(&ok);
    return ok ? v : 0;
}

// A decimal of the notation; 0 when it does not read as a finite number.
double decimalNumber(QString digits)
{
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString tenths(double value)
{
    // 14 gives "14" and 7.5 gives "7.5".
    QString s = QString::number(bgnum::round(value, 1), 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(2);
    return s;
}

int groups(int multiplier)
{
    return multiplier < 2 ? 1 : multiplier;
}

} // namespace

double rebarKgPerMeter(double diameter)
{
    const double pi = 3.141592653589793;
    // Diameter 14: 14² × π/4 × 0.00785 = 1.2084, rounded to 1.208.
    return std::round(diameter * pi * diameter * 0.25 * 0.00785 * 1000) / 1000;
}

double RebarItem::kgPerMeter() const { return rebarKgPerMeter(diameter); }

qint64 RebarItem::bars() const
{
    // Widened before multiplying, so that the product of two large ints does not overflow.
    return qint64(count) * groups(multiplier);
}

double RebarItem::totalLength() const
{
    // Division by 100 turns cm into m: "2x4N14x245" has 8 bars, so 245 × 8 / 100 = 19.6 m.
    return length * double(bars()) / 100;
}

double RebarItem::weight() const
{
    // Uses the already rounded kg per metre: 19.6 × 1.208 = 23.68 kg.
    return totalLength() * kgPerMeter();
}

bool parseRebar(const QString &text, QList<RebarItem> *items)
{
    static const QRegularExpression separators(QStringLiteral("[;+\\n\\r]"));
    // Anchored at both ends, so stray text refuses the piece. "2x4N14x245" gives multiplier 2,
    // count 4, diameter 14, length 245; "N14x245" gives neither number, and both become 1.
    static const QRegularExpression item(QStringLiteral(
        "^(?:(?<multiplier>\\d+)\\s*[xXхХ×*]\\s*)?(?<count>\\d+)?\\s*(?<mark>[NnНнфФøØ∅])\\s*"
        "(?<diameter>\\d+(?:[.,]\\d+)?)\\s*[xXхХ×*]\\s*(?<length>\\d+(?:[.,]\\d+)?)$"));
    if (text.trimmed().isEmpty())
        return false;
    QList<RebarItem> read;
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    for (const QString &raw : pieces) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        const QRegularExpressionMatch m = item.match(piece);
        if (!m.hasMatch())
            return false;
        RebarItem r;
        r.multiplier = wholeNumber(m.captured(u"multiplier"), 1);
        r.count = wholeNumber(m.captured(u"count"), 1);
        r.mark = m.captured(u"mark");
        r.diameter = decimalNumber(m.captured(u"diameter"));
        r.length = decimalNumber(m.captured(u"length"));
        // Counts beyond any drawing are a misread, not bars to weigh.
        if (r.multiplier < 1 || r.multiplier > kRebarMaxCount || r.count < 1
            || r.count > kRebarMaxCount || !(r.diameter > 0) || !(r.length > 0))
            return false;
        read << r;
    }
    if (items)
        *items = read;
    return !read.isEmpty();
}

QString formatRebar(const QList<RebarItem> &items)
{
    QStringList parts;
    for (const RebarItem &r : items) {
        // The count is written even when it is 1, so "N14x245" comes back as "1N14x245".
        parts << QStringLiteral("%1%2%3%4x%5")
                     .arg(r.multiplier < 2 ? QString() : QString(QString::number(r.multiplier) + QLatin1Char('x')),
                          QString::number(r.count),
                          r.mark.isEmpty() ? QStringLiteral("N") : r.mark, tenths(r.diameter),
                          tenths(r.length));
    }
    return parts.join(QStringLiteral("; "));
}

QList<RebarItem> withElements(QList<RebarItem> items, int elements)
{
    if (elements <= 1)
        return items;
    // Two groups over 3 elements make 6: "2x4N14x245" becomes "6x4N14x245".
    for (RebarItem &r : items)
        r.multiplier = int(std::min<qint64>(qint64(elements) * groups(r.multiplier), INT_MAX));
    return items;
}

QString rebarProblem(const QList<RebarItem> &items, qint64 elements)
{
    const QString most = bgnum::fixed(kRebarMaxCount, 0);
    if (elements < 1 || elements > kRebarMaxCount)
        return QStringLiteral("elements трябва да е цяло число от 1 до %1.").arg(most);
    for (const RebarItem &r : items) {
        if (r.diameter > kRebarMaxDiameter)
            return QStringLiteral("text: диаметър %1 mm — прът е до %2 mm.")
                .arg(num(r.diameter, 1), num(kRebarMaxDiameter, 0));
        if (r.length > kRebarMaxLength)
            return QStringLiteral("text: дължина %1 cm — прът е до %2 cm.")
                .arg(num(r.length, 1), num(kRebarMaxLength, 0));
        // For parsed items the product stays within 1e5 × 1e5 × 1e5 = 1e15, which 64 bits hold.
        if (r.bars() * elements > kRebarMaxCount)
            return QStringLiteral("text и elements: %1 на позиция — най-много %2.")
                .arg(bgnum::counted(qint64(r.bars()) * elements, QStringLiteral("прът"), QStringLiteral("пръти")), most);
    }
    return QString();
}

QString rebarNumber(double value, int decimals)
{
    return num(value, decimals);
}

QList<RebarItem> Rebar::items() const
{
    QList<RebarItem> read;
    if (!parseRebar(text, &read))
        return {};
    if (elements > 1) {
        for (const RebarItem &r : read) {
            // Tested before withElements, whose cap would otherwise pass for a real, too small
            // quantity.
            if (qint64(elements) * groups(r.multiplier) > INT_MAX)
                return {};
        }
    }
    return withElements(read, elements);
}

QString Rebar::zm7Text() const
{
    const QList<RebarItem> list = items();
    return list.isEmpty() ? text : formatRebar(list);
}

} // namespace kol
