/*
 * Brings steel labels as typed into one canonical spelling, and reads, formats, rounds and orders
 * the numbers in them. normalize() maps the text character by character, and compact() builds on
 * it by dropping the spaces. numbers() expects text in that form, since its patterns look for a
 * capital Latin X and a decimal point. The regular expressions and the collator are static
 * objects, built on first use and shared by later calls.
 */
#include "domains/kol/steel/labeltext.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kol::steel {

namespace {

// Cyrillic letters that look like Latin capitals, as the Latin capital.
QChar latinLookAlike(char16_t c)
{
    // The match is by shape, not by sound: Cyrillic В gives B and Р gives P. A null QChar means
    // there is no look-alike, and generalRule() then goes on to its other rules.
    switch (c) {
    case u'А': case u'а': return u'A';
    case u'В': case u'в': return u'B';
    case u'Е': case u'е': return u'E';
    case u'К': case u'к': return u'K';
    case u'М': case u'м': return u'M';
    case u'Н': case u'н': return u'H';
    case u'О': case u'о': return u'O';
    case u'Р': case u'р': return u'P';
    case u'С': case u'с': return u'C';
    case u'Т': case u'т': return u'T';
    case u'Х': case u'х': return u'X';
    case u'\u0406': case u'\u0456': return u'I';
    case u'\u0408': return u'J';
    case u'\u0405': case u'\u0455': return u'S';
    default: return QChar();
    }
}

bool isLabelLetter(QChar c)
{
    if (c.unicode() < 128)
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    return c.isLetter();
}

bool isLabelDigit(QChar c)
{
    return c.isDigit();
}

// Ф is a diameter sign when it opens a word and a digit follows it.
bool isDiameterF(const QString &s, qsizetype i)
{
    // A letter just before means that Ф belongs to a word. Spaces after it are skipped, so "Ф20"
    // and "Ф 20" both count.
    if (i > 0 && isLabelLetter(s.at(i - 1)))
        return false;
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        if (s.at(j).isSpace())
            continue;
        return isLabelDigit(s.at(j));
    }
    return false;
}

QChar generalRule(QChar c)
{
    // The look-alikes come before toUpper(), so words end up in mixed script: "гайка" becomes
    // "ГAЙKA" with Latin A and K. Patterns for normalised text must be spelled the same way.
    const QChar latin = latinLookAlike(c.unicode());
    if (!latin.isNull())
        return latin;
    if (c.isSpace())
        return u' ';
    return c.toUpper();
}

const QRegularExpression &numberRegex(int which)
{
    // Callers pick an expression by position: 0 finds X or / between digits, 1 a chain of three or
    // more dotted numbers, 2 a single number, and 3 splits text into numeric and other runs.
    // `which` is not checked against that range.
    static const QRegularExpression expressions[] = {
        QRegularExpression(QStringLiteral("\\d\\s*[X/]\\s*\\d"),
                           QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(QStringLiteral("\\d+(\\.\\d+){2,}"),
                           QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(QStringLiteral("\\d+(\\.\\d+)?"),
                           QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(QStringLiteral("\\d+(\\.\\d+)?|\\D+"),
                           QRegularExpression::UseUnicodePropertiesOption),
    };
    return expressions[which];
}

double plainNumber(QStringView text)
{
    return text.toDouble();
}

const QCollator &bulgarianCollator()
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Bulgarian, QLocale::Bulgaria)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        // The first comparison prepares the collator; afterwards it is only read.
        (void)c.compare(QStringLiteral("a"), QStringLiteral("b"));
        return c;
    }();
    return collator;
}

} // namespace

QString normalize(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QString();
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        switch (c.unicode()) {
        case u'#': case u'\u2116':
            out.append(u' ');
            continue;
        case u'*': case u'X': case u'x': case u'\u00D7': case u'\u0425': case u'\u0445':
            out.append(u'X');
            continue;
        case u'[': case u'\u228F':
            out.append(u'U');
            continue;
        case u'\u00D8': case u'\u00F8': case u'\u03A6': case u'\u03C6': case u'\u2205':
        case u'\u2300':
            out.append(u'\u00D8');
            continue;
        case u'\u221F': case u'\u2514':
            out.append(u'L');
            continue;
        case u'\u0424': case u'\u0444':
            out.append(isDiameterF(s, i) ? QChar(u'\u00D8') : generalRule(c));
            continue;
        case u',':
            // Only a comma with a digit directly on both sides is decimal: "2,5" becomes "2.5",
            // but "100, 5" keeps its comma.
            if (i > 0 && i < n - 1 && isLabelDigit(s.at(i - 1)) && isLabelDigit(s.at(i + 1)))
                out.append(u'.');
            else
                out.append(generalRule(c));
            continue;
        case u'\u2013': case u'\u2014': case u'\u2212':
            out.append(u'-');
            continue;
        default:
            out.append(generalRule(c));
        }
    }
    return out.simplified();
}

QString compact(const QString &text)
{
    QString s = normalize(text);
    s.remove(u' ');
    return s;
}

QList<double> numbers(const QString &text)
{
    QList<double> out;
    if (text.isEmpty())
        return out;
    if (!numberRegex(0).match(text).hasMatch()) {
        const QRegularExpressionMatch dotted = numberRegex(1).match(text);
        if (dotted.hasMatch()) {
            const QStringList parts = dotted.captured(0).split(u'.');
            if (parts.size() == 4) {
                out << plainNumber(parts.at(0)) << plainNumber(parts.at(1))
                    << plainNumber(QString(parts.at(2) + u'.' + parts.at(3)));
            } else {
                for (const QString &p : parts)
                    out << plainNumber(p);
            }
            return out;
        }
    }
    QRegularExpressionMatchIterator it = numberRegex(2).globalMatch(text);
    while (it.hasNext())
        out << plainNumber(it.next().capturedView(0));
    return out;
}

QString formatNumber(double value)
{
    QString s = QString::number(value, 'f', 3);
    // Zeros are cut only behind a point, so "100.000" ends as "100" and not as "1". A tiny
    // negative such as -0.0001 comes out as "-0" and loses its sign below.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double roundEven(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // nearbyint() follows the current rounding mode, which by default sends ties to even: 0.125 at
    // two decimals goes through 12.5 and 12 to 0.12.
    return std::nearbyint(value * scale) / scale;
}

int naturalCompare(const QString &a, const QString &b)
{
    // Splits "IPE 80" into "IPE " and "80". The views point into the characters of a or b, and
    // each run holds at least one character, so front() below has one to read.
    auto runs = [](const QString &s) {
        QList<QStringView> out;
        QRegularExpressionMatchIterator it = numberRegex(3).globalMatch(s);
        while (it.hasNext())
            out << it.next().capturedView(0);
        return out;
    };
    const QList<QStringView> ra = runs(a);
    const QList<QStringView> rb = runs(b);
    const qsizetype common = std::min(ra.size(), rb.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QStringView x = ra.at(i);
        const QStringView y = rb.at(i);
        if (isLabelDigit(x.front()) && isLabelDigit(y.front())) {
            const double vx = plainNumber(x);
            const double vy = plainNumber(y);
            if (vx < vy)
                return -1;
            if (vx > vy)
                return 1;
            continue;
        }
        // Trimming makes "IPE80" and "IPE 80" compare as equal, so a result of 0 does not mean
        // identical strings.
        const int c = bulgarianCollator().compare(x.trimmed(), y.trimmed());
        if (c < 0)
            return -1;
        if (c > 0)
            return 1;
    }
    // When the common runs are equal, the label with fewer runs comes first: "IPE" before "IPE
    // 80".
    if (ra.size() != rb.size())
        return ra.size() < rb.size() ? -1 : 1;
    return 0;
}

bool containsAny(const QString &s, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (s.contains(QStringView(w)))
            return true;
    }
    return false;
}

bool startsWithAny(const QString &s, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (s.startsWith(QStringView(w)))
            return true;
    }
    return false;
}

} // namespace kol::steel
