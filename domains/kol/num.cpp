/*
 * Turns numbers and point lists into the text form of the books and back. Points are joined with
 * ";" and their coordinates with a blank, which leaves the comma free to be the decimal sign; the
 * polygon functions therefore split only on those two and pass each piece through num or parseNum.
 */
#include "domains/kol/num.h"

#include "core/bgnum.h"

#include <QStringList>

#include <cmath>

namespace kol {

QString num(double value, int decimals)
{
    if (decimals > 0)
        return bgnum::plain(value, decimals);
    // A value such as -0.3 rounds to zero but can keep its minus sign, which is taken off below.
    const QString s = bgnum::fixed(value, 0, false);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

namespace {

// Characters that the reader removes or replaces before it converts.
bool needsCleaning(QStringView text)
{
    for (QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(',') || c == QChar(0x00A0) || c == QChar(0x202F)
            || c == QChar(0x2212))
            return true;
    }
    return false;
}

// No-break spaces are left out on purpose of the separators: one inside a coordinate stays in its
// piece, and parseNum removes it there.
bool asciiBlank(QChar c)
{
    return c == QLatin1Char(' ') || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
}

} // namespace

bool parseNum(const QString &text, double *out)
{
    // An empty text takes the slow path, where it is refused.
    if (!text.isEmpty() && !needsCleaning(text)) {
        // Nothing to clean: convert as it stands (the common case of a
        // coordinate written by the book itself).
        bool ok = false;
        const double v = QStringView(text).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        if (out)
            *out = v;
        return true;
    }
    // Inner blanks go and the comma becomes a point: "1 234,5" reads as 1234.5. There is no notion
    // of a thousands separator, so "1,234" is 1.234, and "1.234,5" ends with two points and fails.
    // A tab inside the number is not removed and fails too.
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "nan", "inf" and values beyond a double are no quantity.
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

QString formatPolygon(const QPolygonF &polygon)
{
    QStringList points;
    // Two decimals are all that is kept, so a polygon read back can differ from the original by up
    // to about 0.005 in each coordinate.
    points.reserve(polygon.size());
    for (const QPointF &p : polygon)
        points << num(p.x(), 2) + QLatin1Char(' ') + num(p.y(), 2);
    return points.join(QStringLiteral("; "));
}

bool parsePolygon(const QString &text, QPolygonF *out)
{
    QPolygonF polygon;
    // A closing ";" does no harm, but a part made only of blanks is not empty: it yields no pieces
    // and fails the count below.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    polygon.reserve(parts.size());
    QStringList xy;
    for (const QString &part : parts) {
        // The pieces between runs of blanks.
        xy.clear();
        qsizetype start = -1;
        // The index runs one past the end and that position counts as blank, which closes a piece
        // reaching the end of the part: "10,5 20" gives "10,5" and "20".
        for (qsizetype i = 0; i <= part.size(); ++i) {
            const bool blank = i == part.size() || asciiBlank(part.at(i));
            if (!blank && start < 0)
                start = i;
            else if (blank && start >= 0) {
                xy << part.mid(start, i - start);
                start = -1;
            }
        }
        double x = 0, y = 0;
        if (xy.size() != 2 || !parseNum(xy.at(0), &x) || !parseNum(xy.at(1), &y))
            return false;
        polygon << QPointF(x, y);
    }
    if (out)
        *out = polygon;
    return !polygon.isEmpty();
}

} // namespace kol
