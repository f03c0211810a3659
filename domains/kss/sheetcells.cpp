/*
 * Turns the text of single spreadsheet cells into numbers, dates and lists of names with counts.
 * Text that cannot be read gives 0, an invalid date or an empty list, and no error is raised.
 * Lists pass through splitItems, which picks the separators, and then countedName, which takes
 * each item apart and reads its count with scheduleCellNumber. The only state kept between calls
 * is the compiled patterns, built on first use.
 */
#include "domains/kss/sheetcells.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace tp {

namespace sheetcells_detail {

const QRegularExpression &numberRe()
{
    // The match must end in a digit, or in an exponent, so "12 дни" gives "12" without the space
    // and "12." gives "12".
    static const QRegularExpression re(QStringLiteral("^[-+]?[\\d\\s]*[.,]?\\d+(?:[eE][-+]?\\d+)?"));
    return re;
}

// Separators of the second split: ";", line feeds and commas that do not
// stand between two digits.
const QRegularExpression &commaSplitRe()
{
    static const QRegularExpression re(QStringLiteral("[;\\n]|(?<!\\d),|,(?!\\d)"));
    return re;
}

const QRegularExpression &countFirstRe()
{
    // The count comes first: "2 x Багер" captures 2 and "Багер". Both the Latin x and the Cyrillic
    // х are accepted.
    static const QRegularExpression re(QStringLiteral("^(\\d+(?:[.,]\\d+)?)\\s*(?:x|х|×|бр\\.?)\\s*(.+)$"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &countLastRe()
{
    // The count comes last, after a dash or an opening bracket: "Кран (1)" captures "Кран" and 1.
    // The lazy first group leaves the spaces before the dash out of the name.
    static const QRegularExpression re(
        QStringLiteral("^(.*?)\\s*(?:[–—-]|\\(|\\[)\\s*(\\d+(?:[.,]\\d+)?)\\s*(?:бр\\.?)?[\\)\\]]?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool isCountedItem(const QString &item)
{
    const QString t = item.trimmed();
    return countFirstRe().match(t).hasMatch() || countLastRe().match(t).hasMatch();
}

QStringList splitItems(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("[;\\n]"));
    const QStringList first = text.split(plain, Qt::SkipEmptyParts);
    // Once a semicolon appears, commas stay inside the items.
    if (text.contains(QLatin1Char(';')))
        return first;
    const QStringList second = text.split(commaSplitRe(), Qt::SkipEmptyParts);
    qsizetype counted = 0;
    for (const QString &item : second)
        counted += isCountedItem(item) ? 1 : 0;
    // Commas separate items only when at least two of them carry a count;
    // "Кофражисти, арматуристи – 4" stays one item.
    return counted >= 2 ? second : first;
}

TaskResource countedName(const QString &item)
{
    TaskResource r;
    r.count = 1;
    r.name = item;
    QRegularExpressionMatch m = countFirstRe().match(item);
    if (m.hasMatch()) {
        r.count = scheduleCellNumber(m.captured(1));
        r.name = m.captured(2).trimmed();
        return r;
    }
    m = countLastRe().match(item);
    // With nothing before the dash, as in "– 3", the whole item stays the name and the count stays
    // 1.
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty()) {
        r.name = m.captured(1).trimmed();
        r.count = scheduleCellNumber(m.captured(2));
    }
    return r;
}

} // namespace sheetcells_detail

double scheduleCellNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    // \s in these patterns matches ASCII white space only, so no-break spaces used to group
    // thousands have to go first.
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    const QRegularExpressionMatch m = sheetcells_detail::numberRe().match(t);
    bool read = false;
    double value = 0;
    if (m.hasMatch()) {
        QString s = m.captured(0);
        static const QRegularExpression spaces(QStringLiteral("\\s"));
        s.remove(spaces);
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        value = s.toDouble(&read);
        // A number beyond double, such as "1e999", counts as unread and gives 0.
        if (!read || !std::isfinite(value)) {
            read = false;
            value = 0;
        }
    }
    if (ok)
        *ok = read;
    return value;
}

QDate cellDate(const QString &text)
{
    // Ten characters hold dd.MM.yyyy, so "05.03.2024 14:30" loses its time here.
    const QString t = text.trimmed().left(10);
    static const char *const formats[] = {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"};
    for (const char *format : formats) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    // dd.MM.yy: Qt would read the year as 19yy; schedules are of this century.
    static const QRegularExpression shortYear(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{2})$"));
    const QRegularExpressionMatch m = shortYear.match(t);
    if (!m.hasMatch())
        return QDate();
    // An impossible date such as 31.02.24 comes out as an invalid QDate.
    return QDate(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QList<TaskResource> parseCountedNames(const QString &text)
{
    QList<TaskResource> out;
    for (const QString &piece : sheetcells_detail::splitItems(text)) {
        const QString item = piece.trimmed();
        if (item.isEmpty())
            continue;
        const TaskResource r = sheetcells_detail::countedName(item);
        if (!r.name.isEmpty())
            out.append(r);
    }
    return out;
}

namespace sheet {

// Converting a double outside the range of int is undefined in C++, hence the limits before the
// cast.
int intPart(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

} // namespace sheet

} // namespace tp
