/*
 * Converts values to text and back, rounds numbers to decimals and compares texts without regard
 * to letter case. The roundings share one path: the sign is set aside, scaled() moves the wanted
 * digit to the units place, the caller rounds there, and Scaled::undo() moves it back. Pattern
 * matching folds both sides with key(), and keysEqual() gives the answer key() would give while
 * avoiding the temporary strings where it can. The only state kept between calls is the constant
 * unit lists; a changed floating-point rounding mode lasts for one block and is then restored.
 */
#include "domains/kol/ks/numbers.h"

#include <QStringList>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace kol::ks {

namespace {

// Round-to-nearest for one rounding step, the caller's mode restored after.
class NearestRounding
{
public:
    NearestRounding() : m_saved(std::fegetround())
    {
        if (m_saved != FE_TONEAREST)
            std::fesetround(FE_TONEAREST);
    }
    ~NearestRounding()
    {
        if (m_saved != FE_TONEAREST)
            std::fesetround(m_saved);
    }
    // A copy would restore the mode a second time, at the end of its own life, so copying is ruled
    // out.
    NearestRounding(const NearestRounding &) = delete;
    NearestRounding &operator=(const NearestRounding &) = delete;

private:
    int m_saved;
};

// x scaled by 10^digits; `scale` and `divide` say how to undo it exactly:
// for negative digits the value is divided by a power of ten, which keeps
// hundreds whole (1234.5 at −2 comes back as 1200, not 1199.9999…).
struct Scaled
{
    double y = 0;
    double factor = 1;
    bool divided = false;

    double undo(double r) const
    {
        // With digits at −400 the factor is infinite and y is 0; multiplying back would give 0 × ∞
        // = NaN, so zero returns early.
        if (r == 0)
            return 0;
        return divided ? r * factor : r / factor;
    }
};

// Expects a finite x; y may still overflow, which the callers test. 1250 at −2 gives factor 100
// and y 12.5.
Scaled scaled(double x, int digits)
{
    Scaled s;
    if (digits >= 0) {
        s.factor = std::pow(10.0, double(digits));
        s.y = x * s.factor;
    } else {
        s.factor = std::pow(10.0, -double(digits));
        s.divided = true;
        s.y = x / s.factor;
    }
    return s;
}

double roundDirected(double x, int digits, bool up)
{
    if (!std::isfinite(x))
        return x;
    // Working on the magnitude turns ceil into "away from zero": −2.1 at 0 digits upward becomes
    // −ceil(2.1) = −3.
    if (x < 0)
        return -roundDirected(-x, digits, up);
    const Scaled s = scaled(x, digits);
    if (!std::isfinite(s.y))
        return x; // more decimals than a double holds: nothing to round
    // Binary noise from the scaling must not reach ceil or floor: 1.1 × 100 is 110.00000000000001,
    // which ceil would lift to 111; settled to 9 decimals it is 110.
    double y9 = s.y;
    {
        NearestRounding nearest;
        const double big = s.y * 1e9;
        // If the product overflows, y is used as it stands; a double of that size has no fraction
        // left to settle.
        if (std::isfinite(big))
            y9 = std::nearbyint(big) / 1e9;
    }
    return s.undo(up ? std::ceil(y9) : std::floor(y9));
}

bool isGroupSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x2009) || c == QChar(0x202F);
}

struct PatternElement
{
    QChar c;
    bool literal = false;
};

} // namespace

QString formatNumber(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    QString s = QString::number(x, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        // 12.5000000000 becomes 12.5, and 100.0000000000 stops at "100.", whose point goes next.
        // The test for a point protects the zeros of a whole number.
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as −1e-12 prints as −0.0000000000 and is cut to "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString toText(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Nothing:
        return QString();
    case Value::Kind::Number:
        return formatNumber(v.number);
    case Value::Kind::Text:
        return v.text;
    case Value::Kind::Logical:
        return v.logical ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛЪЖА");
    case Value::Kind::List: {
        QStringList parts;
        parts.reserve(v.list.size());
        // A list inside a list gets brackets of its own: [1; [2; 3]].
        for (const Value &item : v.list)
            parts << toText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral("; ")) + QLatin1Char(']');
    }
    }
    return QString();
}

bool parseNumber(const QString &text, double *out)
{
    const QString trimmed = text.trimmed();
    QString copy;
    copy.reserve(trimmed.size());
    for (QChar c : trimmed) {
        // Blanks are dropped wherever they stand, with no check on group size: "1 234,5" and "12
        // 34,5" both read 1234.5.
        if (isGroupSpace(c))
            continue;
        if (c == QLatin1Char(','))
            copy += QLatin1Char('.');
        else if (c == QChar(0x2013) || c == QChar(0x2212))
            copy += QLatin1Char('-');
        else
            copy += c;
    }
    if (copy.isEmpty())
        return false;
    int i = (copy.at(0) == QLatin1Char('-') || copy.at(0) == QLatin1Char('+')) ? 1 : 0;
    bool digit = false;
    bool point = false;
    // A second separator fails, so "1.234,5" is refused and not read as a grouped number. A sign
    // is accepted only in front.
    for (; i < copy.size(); ++i) {
        const QChar c = copy.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit)
        return false;
    bool ok = false;
    const double v = copy.toDouble(&ok);
    // A text of the right shape can still be refused here, when its digits run past the range of a
    // double.
    if (!ok)
        return false;
    if (out)
        *out = v;
    return true;
}

double excelRound(double x, int digits)
{
    if (!std::isfinite(x))
        return x;
    // Mirroring the sign makes halves go away from zero: −2.5 at 0 digits becomes −(3).
    if (x < 0)
        return -excelRound(-x, digits);
    const Scaled s = scaled(x, digits);
    if (!std::isfinite(s.y))
        return x;
    // The scaled value at 15 significant digits: 100.49999999999999 (1.005 at
    // two decimals) reads 100.5 and rounds up, while 2.4999951 stays below
    // the half.
    double y15;
    {
        // Both conversions, to 15 digits and back, run under round-to-nearest, so the caller's
        // mode cannot tip a half.
        NearestRounding nearest;
        y15 = QByteArray::number(s.y, 'g', 15).toDouble();
    }
    const double t = std::trunc(y15);
    return s.undo(y15 - t < 0.5 ? t : std::ceil(y15));
}

double excelRoundUp(double x, int digits)
{
    return roundDirected(x, digits, true);
}

double excelRoundDown(double x, int digits)
{
    return roundDirected(x, digits, false);
}

bool matchesPattern(const QString &text, const QString &pattern)
{
    const QString t = key(text);
    const QString p = key(pattern);
    QList<PatternElement> elements;
    elements.reserve(p.size());
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        // A backslash before anything but ? or * stays an ordinary character of the pattern.
        if (c == QLatin1Char('\\') && i + 1 < p.size()
            && (p.at(i + 1) == QLatin1Char('?') || p.at(i + 1) == QLatin1Char('*'))) {
            elements.append({p.at(i + 1), true});
            ++i;
        } else {
            elements.append({c, false});
        }
    }
    auto isStar = [&elements](int k) {
        return !elements.at(k).literal && elements.at(k).c == QLatin1Char('*');
    };
    int ti = 0;
    int pi = 0;
    int star = -1;
    int starText = 0;
    const int pn = int(elements.size());
    // Greedy match that remembers only the latest star. "AAB" against "*AB": the star first takes
    // nothing, A matches, B fails on the second A, the star then takes one A and the rest fits.
    while (ti < t.size()) {
        if (pi < pn && isStar(pi)) {
            star = pi++;
            starText = ti;
            continue;
        }
        if (pi < pn
            && ((!elements.at(pi).literal && elements.at(pi).c == QLatin1Char('?'))
                || elements.at(pi).c == t.at(ti))) {
            ++ti;
            ++pi;
            continue;
        }
        if (star < 0)
            return false;
        // The star swallows one more character and matching resumes just after it. Without a star
        // to widen, a mismatch is final.
        pi = star + 1;
        ti = ++starText;
    }
    // Stars left over match an empty run, so an empty text fits "*" but not "?".
    while (pi < pn && isStar(pi))
        ++pi;
    return pi == pn;
}

QString key(const QString &text)
{
    return text.trimmed().toUpper();
}

namespace {

// A character whose full upper case is its simple one (one character):
// ASCII, Latin-1 but ß, and the Cyrillic block.
bool simpleCase(char16_t c)
{
    return c < 0xDF || (c > 0xDF && c <= 0xFF) || (c >= 0x400 && c <= 0x4FF);
}

} // namespace

bool keysEqual(QStringView a, QStringView b)
{
    a = a.trimmed();
    b = b.trimmed();
    bool simple = true;
    if (a.size() == b.size()) {
        for (qsizetype i = 0; i < a.size(); ++i) {
            const char16_t x = a[i].unicode();
            const char16_t y = b[i].unicode();
            if (!simpleCase(x) || !simpleCase(y)) {
                simple = false;
                break;
            }
            // Characters before this one matched one to one, so a difference here settles the
            // answer even if a special letter follows.
            if (x != y && QChar::toUpper(x) != QChar::toUpper(y))
                return false;
        }
        if (simple)
            return true;
    } else {
        const auto allSimple = [](QStringView t) {
            return std::all_of(t.begin(), t.end(), [](QChar c) { return simpleCase(c.unicode()); });
        };
        // Simple case mappings keep the length.
        if (allSimple(a) && allSimple(b))
            return false;
    }
    // Needed where upper case changes the length: "ß" and "ss" both fold to "SS".
    return a.toString().toUpper() == b.toString().toUpper();
}

int defaultDecimals(const QString &unit)
{
    static const QStringList whole = {QStringLiteral("бр"), QStringLiteral("бр."), QStringLiteral("брой"),
                                      QStringLiteral("кг"), QStringLiteral("кг."), QStringLiteral("kg")};
    static const QStringList tonnes = {QStringLiteral("т"), QStringLiteral("т."), QStringLiteral("t")};
    // Lower case lets "КГ" find "кг"; Cyrillic and Latin spellings are separate entries.
    const QString u = unit.trimmed().toLower();
    if (whole.contains(u))
        return 0;
    if (tonnes.contains(u))
        return 3;
    return 2;
}

QString quote(const QString &text)
{
    QString t = text;
    // The pair goes first, or one Windows line break would turn into two blanks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t = t.trimmed();

    QString escaped;
    escaped.reserve(t.size() + 2);
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // An adjacent pair passes unchanged and is tested before the lone braces; "{x}" becomes
        // "{{x}}".
        if (c == QLatin1Char('{') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('}')) {
            escaped += QStringLiteral("{}");
            ++i;
        } else if (c == QLatin1Char('{')) {
            escaped += QStringLiteral("{{");
        } else if (c == QLatin1Char('}')) {
            escaped += QStringLiteral("}}");
        } else {
            escaped += c;
        }
    }
    if (!escaped.contains(QChar(0x201C)) && !escaped.contains(QChar(0x201D)))
        return QChar(0x201E) + escaped + QChar(0x201C);
    // Inside straight quotes a straight quote would end the literal early, so it becomes an
    // apostrophe: a“b"c is written "a“b'c".
    escaped.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace kol::ks
