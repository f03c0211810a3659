/*
 * Holds the tables, sizes, counts and number texts that the montage code shares. Kinds and colours
 * live in two static tables, and one template searches either by id or Bulgarian name, so code can
 * compare ids while readers see names. num and parseNum form a pair: the first writes a decimal
 * comma, the second takes it back.
 */
#include "domains/sgl/model.h"

#include <QLocale>

namespace sgl {

QSizeF Clip::shownSize() const
{
    if (rotate == 90 || rotate == 270)
        return {region.height(), region.width()};
    return region.size();
}

QSizeF Montage::sheetSize() const
{
    const QSizeF upright = format == QLatin1String("A3") ? QSizeF(841.89, 1190.55) : QSizeF(595.28, 841.89);
    return landscape ? upright.transposed() : upright;
}

int Montage::clipCount() const
{
    int n = 0;
    for (const Sheet &s : sheets)
        n += int(s.clips.size());
    return n;
}

int Montage::markCount() const
{
    int n = 0;
    for (const Sheet &s : sheets)
        for (const Clip &c : s.clips)
            n += int(c.marks.size());
    return n;
}

const QList<Kind> &kinds()
{
    // Ids and names must stay lower case, since lookup lower-cases the searched text and then
    // compares exactly.
    static const QList<Kind> table{
        {QStringLiteral("frame"), QStringLiteral("рамка"), 2, 2},
        {QStringLiteral("ellipse"), QStringLiteral("елипса"), 2, 2},
        {QStringLiteral("line"), QStringLiteral("линия"), 2, 0},
        {QStringLiteral("arrow"), QStringLiteral("стрелка"), 2, 0},
        {QStringLiteral("point"), QStringLiteral("точка"), 1, 1},
        {QStringLiteral("text"), QStringLiteral("надпис"), 1, 1},
    };
    return table;
}

const QList<Color> &colors()
{
    // The row order matters: the first row is the default that findColor gives for blank text.
    static const QList<Color> table{
        {QStringLiteral("red"), QStringLiteral("червено"), QColor(214, 40, 40)},
        {QStringLiteral("blue"), QStringLiteral("синьо"), QColor(29, 78, 216)},
        {QStringLiteral("green"), QStringLiteral("зелено"), QColor(21, 128, 61)},
        {QStringLiteral("orange"), QStringLiteral("оранжево"), QColor(217, 119, 6)},
        {QStringLiteral("purple"), QStringLiteral("лилаво"), QColor(124, 58, 237)},
    };
    return table;
}

namespace {
template<typename Row>
const Row *lookup(const QList<Row> &table, const QString &text)
{
    const QString key = text.simplified().toLower();
    if (key.isEmpty())
        return nullptr;
    for (const Row &row : table)
        if (row.id == key || row.name == key)
            return &row;
    return nullptr;
}
} // namespace

const Kind *findKind(const QString &text)
{
    return lookup(kinds(), text);
}

const Color *findColor(const QString &text)
{
    if (text.simplified().isEmpty())
        return &colors().first();
    return lookup(colors(), text);
}

QString num(double value, int decimals)
{
    // With one decimal, 12.5 ends as "12,5" and 3 as "3"; -0.04 gives "-0.0", which is cut to "-0"
    // and then becomes "0".
    QString s = QString::number(value, 'f', decimals);
    // Without decimals the zeros belong to the number: 100 must not be cut to 1.
    if (decimals >= 1 && s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

bool parseNum(QString text, double *out)
{
    text = text.trimmed();
    text.replace(QChar(0x2212), QLatin1Char('-'));
    // A single comma with no point is the decimal sign, so "1,5" reads as 1.5. "1,234.5" and
    // "1,2,3" keep their commas and fail below, where group separators are rejected.
    if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text, &ok);
    if (!ok)
        return false;
    if (out)
        *out = v;
    return true;
}

} // namespace sgl
