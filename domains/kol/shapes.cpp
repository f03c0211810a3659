/*
 * Holds the catalogue of rebar shapes and answers questions about a shape from its row: keys,
 * names, help, parameter letters and outline. A RebarShape carries only a kind, a position and the
 * sizes a, b and c; its length and validity come from combining those with the row. Shapes are
 * written as text such as "1: П a=30 b=139 c=30; 2: …" and read back through the same short names,
 * so a change to a row affects both directions.
 */
#include "domains/kol/shapes.h"

#include "domains/kol/rebar.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace kol {

namespace {

// With both components ±√½ a slanted segment at 45° still has unit length.
constexpr double kHalf = 0.7071067811865476; // √½
// Pairs with 0.5 to a unit vector, for slopes of 30° and the hook at right angles to them.
constexpr double kCos30 = 0.8660254037844387;

// One straight stretch of a bar: a unit direction, with negative dy pointing up, and the index of
// the size that gives its length (0 a, 1 b, 2 c). Several stretches may share one size.
struct Seg
{
    double dx;
    double dy;
    int param;
};

// One row of the catalogue.
struct ShapeRow
{
    // Must equal the row's index in the table, since rowOf() looks rows up by position.
    ShapeKind kind;
    // Lower case: findShape() compares it as it stands with lowered input.
    const char *toolKey;
    const char *key;
    const char *name;
    // Written by formatShapes() and read back as a single run of non-blanks, so it must hold no
    // space or semicolon; hence the hyphen in "лежащо-П".
    const char *shortName;
    int params; // 1 a; 2 a, b; 3 a, b, c
    // In order along the bar, each starting where the one before ends.
    std::initializer_list<Seg> segments;
    // Extra spellings for findShape(), in lower case for the same reason as the tool key.
    std::initializer_list<const char *> synonyms;
    const char *help;
};

// clang-format off
const std::array<ShapeRow, 14> kShapes{{
    {ShapeKind::Straight, "straight", "Straight", "Прав", "прав", 1,
     {{1, 0, 0}}, {},
     "a — дължината"},
    {ShapeKind::Hook, "hook", "Hook", "Г-образен", "Г", 2,
     {{0, -1, 0}, {1, 0, 1}}, {"г-образен", "l"},
     "a — кракът, b — дългата част"},
    {ShapeKind::Bracket, "bracket", "Bracket", "Скоба (П)", "П", 3,
     {{0, -1, 0}, {1, 0, 1}, {0, 1, 2}}, {"скоба", "u"},
     "a и c — краката, b — средата"},
    {ShapeKind::Step, "step", "Step", "Z-образен", "Z", 3,
     {{1, 0, 0}, {0, 1, 1}, {1, 0, 2}}, {"z-образен"},
     "a и c — хоризонталните, b — отклонението"},
    {ShapeKind::Stirrup, "stirrup", "Stirrup", "Стреме", "стреме", 3,
     {{-kHalf, -kHalf, 2}, {1, 0, 0}, {0, 1, 1}, {-1, 0, 0}, {0, -1, 1}, {kHalf, kHalf, 2}}, {},
     "a × b — стремето, c — куките (135°)"},
    {ShapeKind::BentUp, "bent_up", "BentUp", "Отклонен (_/‾\\_)", "отклонен", 3,
     {{1, 0, 0}, {kHalf, -kHalf, 1}, {1, 0, 2}, {kHalf, kHalf, 1}, {1, 0, 0}}, {},
     "_/‾\\_: a — краищата долу, b — наклоните (45°), c — средата горе (заобикаля колона)"},
    {ShapeKind::Cranked, "cranked", "Cranked", "Кобилица (‾\\_/‾)", "кобилица", 3,
     {{1, 0, 0}, {kHalf, kHalf, 1}, {1, 0, 2}, {kHalf, -kHalf, 1}, {1, 0, 0}}, {},
     "‾\\_/‾: a — краищата горе, b — наклоните, c — средата долу"},
    {ShapeKind::Chair, "chair", "Chair", "Столче", "столче", 3,
     {{kHalf, -kHalf, 2}, {0, -1, 1}, {1, 0, 0}, {0, 1, 1}, {kHalf, kHalf, 2}}, {},
     "столче за горната мрежа: a — горната част, b — височината, c — крачетата навън (45°)"},
    {ShapeKind::Link, "link", "Link", "Фиба", "фиба", 2,
     {{-kHalf, -kHalf, 1}, {1, 0, 0}, {-kHalf, -kHalf, 1}}, {},
     "фиба (шпилка): a — правият участък, b — куките в двата края"},
    {ShapeKind::Trough, "trough", "Trough", "Корито", "корито", 3,
     {{-1, 0, 2}, {0, 1, 1}, {1, 0, 0}, {0, -1, 1}, {-1, 0, 2}}, {},
     "корито (дъно на фундамент): a — дъното, b — страните, c — подгъвките навътре"},
    {ShapeKind::LyingU, "lying_u", "LyingU", "Лежащо П (⊐)", "лежащо-П", 3,
     {{1, 0, 0}, {0, 1, 1}, {-1, 0, 2}}, {"лежащо п", "⊐"},
     "⊐ (фиба при отвор, прът на площадка): a — горното рамо, b — гърбът, c — долното рамо"},
    {ShapeKind::Stair, "stair", "Stair", "Стълбищен (_/)", "стълбищен", 2,
     {{1, 0, 0}, {kCos30, -0.5, 1}}, {},
     "_/: a — хоризонталът, b — наклонът по рамото"},
    {ShapeKind::StairHook, "stair_hook", "StairHook", "Стълбищен с кука", "стълбищен-кука", 3,
     {{1, 0, 0}, {kCos30, -0.5, 1}, {0.5, kCos30, 2}}, {"стълбищен с кука"},
     "a — хоризонталът, b — наклонът, c — куката в горния край"},
    {ShapeKind::SSpacer, "s_spacer", "SSpacer", "S-дистанционер", "S-дистанционер", 2,
     {{0, -1, 0}, {1, 0, 1}}, {"s_spacer", "s-дистанционер", "дистанционер"},
     "вълна между мрежите: a — височината, b — стъпката (не са дължини на пръта)"},
}};
// clang-format on

const ShapeRow *rowOf(ShapeKind kind)
{
    // A value outside the table gives null, which the name, short name and help turn into an empty
    // string.
    const int i = int(kind);
    return i >= 0 && i < int(kShapes.size()) ? &kShapes[size_t(i)] : nullptr;
}

// The row for the keys and outlines, which fall back to the straight bar
// for every value outside 1 to 13.
const ShapeRow &rowOrStraight(ShapeKind kind)
{
    const ShapeRow *r = rowOf(kind);
    return r ? *r : kShapes[0];
}

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

double RebarShape::param(int index) const
{
    // Any index other than 0 and 1 reads c.
    return index == 0 ? a : index == 1 ? b : c;
}

double RebarShape::length() const
{
    // The spacer's sizes are a height and a pitch, not stretches of the bar, so their sum would
    // mean nothing.
    if (!hasDevelopedLength(kind))
        return 0;
    double sum = 0;
    // Each stretch adds its size, so a shared size counts once per stretch, and negative sizes
    // count as 0. A stirrup with a=30, b=40, c=10 gives 10+30+40+30+40+10 = 160.
    for (const ShapeSegment &s : shapeSegments(kind))
        sum += std::max(param(s.param), 0.0);
    return sum;
}

bool RebarShape::isValid() const
{
    // Only the sizes the shape uses are checked: a straight bar is valid with b and c at 0. A kind
    // outside the table needs all three.
    const qsizetype n = shapeParams(kind).size();
    for (int i = 0; i < n; ++i) {
        // The negated comparison also rejects NaN.
        if (!(param(i) > 0))
            return false;
    }
    return true;
}

const QList<ShapeKind> &allShapes()
{
    // Built on the first call and kept, so the returned reference stays valid; the order is that
    // of the table.
    static const QList<ShapeKind> kinds = [] {
        QList<ShapeKind> out;
        for (const ShapeRow &r : kShapes)
            out << r.kind;
        return out;
    }();
    return kinds;
}

QString shapeToolKey(ShapeKind kind) { return text(rowOrStraight(kind).toolKey); }
QString shapeKey(ShapeKind kind) { return text(rowOrStraight(kind).key); }

QString shapeName(ShapeKind kind)
{
    const ShapeRow *r = rowOf(kind);
    return r ? text(r->name) : QString();
}

QString shapeShort(ShapeKind kind)
{
    const ShapeRow *r = rowOf(kind);
    return r ? text(r->shortName) : QString();
}

QString shapeHelp(ShapeKind kind)
{
    const ShapeRow *r = rowOf(kind);
    return r ? text(r->help) : QString();
}

QStringList shapeParams(ShapeKind kind)
{
    const ShapeRow *r = rowOf(kind);
    const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // A shape uses the first letters without gaps, so the count is enough: 2 gives a and b. An
    // unknown kind gets all three.
    return all.mid(0, r ? r->params : 3);
}

QList<ShapeSegment> shapeSegments(ShapeKind kind)
{
    QList<ShapeSegment> out;
    // Directions are passed on unscaled; the length of each stretch is found through its param
    // index.
    for (const Seg &s : rowOrStraight(kind).segments)
        out << ShapeSegment{s.dx, s.dy, s.param};
    return out;
}

bool hasDevelopedLength(ShapeKind kind)
{
    return kind != ShapeKind::SSpacer;
}

// Ignores case and outer blanks and accepts a key, tool key, name, short name or synonym: "П", "u"
// and "Bracket" all give the bracket. The first matching row wins, so a new synonym must not
// repeat a spelling of another row. When nothing matches, *kind is left as it was; kind may be
// null.
bool findShape(const QString &text, ShapeKind *kind)
{
    const QString wanted = text.trimmed().toLower();
    for (const ShapeRow &r : kShapes) {
        QStringList candidates{QString::fromUtf8(r.key).toLower(), QString::fromUtf8(r.toolKey),
                               QString::fromUtf8(r.name).toLower(),
                               QString::fromUtf8(r.shortName).toLower()};
        for (const char *s : r.synonyms)
            candidates << QString::fromUtf8(s);
        if (candidates.contains(wanted)) {
            if (kind)
                *kind = r.kind;
            return true;
        }
    }
    return false;
}

QString shapeDims(const RebarShape &shape)
{
    const QStringList names = shapeParams(shape.kind);
    QStringList parts;
    // Sizes the shape does not use are left out, even when they are set.
    for (int i = 0; i < names.size(); ++i)
        parts << names.at(i) + QLatin1Char('=') + rebarNumber(shape.param(i), 1);
    return parts.join(QLatin1Char(' '));
}

QString formatShapes(const QList<RebarShape> &shapes)
{
    QStringList parts;
    for (const RebarShape &s : shapes)
        parts << QStringLiteral("%1: %2 %3")
                     .arg(QString::number(qint64(s.position) + 1), shapeShort(s.kind), shapeDims(s));
    return parts.join(QStringLiteral("; "));
}

// Stops at the first part it can't read and quotes that part in the error. Sizes are not judged
// here: a missing one keeps its default, and isValid() tells whether the shape is complete.
bool parseShapes(const QString &text, QList<RebarShape> *shapes, QString *error)
{
    static const QRegularExpression part(QStringLiteral("^(\\d+)\\s*:\\s*(\\S+)\\s*(.*)$"));
    static const QRegularExpression param(
        QStringLiteral("([abc])\\s*=\\s*([0-9]+(?:[.,][0-9]+)?)"));
    QList<RebarShape> read;
    // Empty parts are skipped, so an empty text succeeds with an empty list.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        const QString trimmed = raw.trimmed();
        const QRegularExpressionMatch m = part.match(trimmed);
        RebarShape s;
        if (!m.hasMatch() || !findShape(m.captured(2), &s.kind)) {
            if (error)
                *error = QStringLiteral("формата „%1“ не се чете („1: П a=30 b=139 c=30“)")
                             .arg(trimmed);
            return false;
        }
        bool ok = false;
        const int number = m.captured(1).toInt(&ok);
        // Back to counting from 0; a number too large for int becomes -1, as does a written 0.
        s.position = ok ? number - 1 : -1;
        // Picks out the letter=value pairs in any order and ignores text between them; if a letter
        // is repeated, the last value stays.
        QRegularExpressionMatchIterator it = param.globalMatch(m.captured(3));
        while (it.hasNext()) {
            const QRegularExpressionMatch p = it.next();
            QString value = p.captured(2);
            value.remove(QChar(0x00A0));
            value.remove(QChar(0x202F));
            value.remove(QLatin1Char(' '));
            value.replace(QChar(0x2212), QLatin1Char('-'));
            value.replace(QLatin1Char(','), QLatin1Char('.'));
            bool readable = false;
            double v = value.toDouble(&readable);
            // A number too large for a double becomes 0, which isValid() refuses if the shape uses
            // that size.
            if (!readable || !std::isfinite(v))
                v = 0;
            const QChar letter = p.captured(1).at(0);
            (letter == QLatin1Char('a') ? s.a : letter == QLatin1Char('b') ? s.b : s.c) = v;
        }
        read << s;
    }
    // Written only after every part has been read, so a failure leaves the caller's list
    // untouched.
    if (shapes)
        *shapes = read;
    return true;
}

} // namespace kol
