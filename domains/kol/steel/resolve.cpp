/*
 * Resolves one free-text label in a fixed order of stages. resolve() cuts the grade out of the
 * normalised text, then tries fasteners, a catalogue row by name, a beam with its suffix at the
 * end, and last resolveShape(), which reads the numbers and picks a kind of section by marks and
 * words. The shape helpers look for a catalogue row, and those for hollows, bars, flats and angles
 * fall back to a section computed by formula. An empty optional means that a stage does not claim
 * the label, while a record of kind Unknown ends the search with its note.
 */
#include "domains/kol/steel/resolve.h"

#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/fasteners.h"
#include "domains/kol/steel/labeltext.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace kol::steel {

namespace {

// Limit on the gap between a size in the label and one in a row: 6.3 still finds a row of 6.35,
// but not one of 6.4.
constexpr double DimensionTolerance = 0.051;
// Wider than the limit for other sizes, so a pipe written with a rounded diameter still finds its
// row: 114 matches 114.3.
constexpr double DiameterTolerance = 0.6;
constexpr double Equal = 1e-9;

// The values index the list of sources in rx(), so both must keep the same order; PatternCount
// stays last because it sizes that array.
enum Pattern {
    GradeSteel,
    GradeStainless,
    GradeBolt,
    Whitespace,
    BeamSuffix,
    Standard,
    HotMark,
    PlateStart,
    FlatStart,
    ColdFormed,
    TSection,
    IOrU,
    PatternCount
};

const QRegularExpression &rx(Pattern p)
{
    // Compiled once, on first use. The expressions run on normalised text, so their letters are
    // capitals and Cyrillic look-alikes appear as Latin ones.
    static const QList<QRegularExpression> expressions = [] {
        constexpr auto U = QRegularExpression::UseUnicodePropertiesOption;
        const char *const sources[PatternCount] = {
            "(?<![A-Z0-9.])S(185|235|275|355|420|450|460|500|550|620|690|700|960)[A-Z0-9+]*(?![0-9/.X])",
            "(?<![A-Z0-9])(A[2-5]-(50|70|80))(?![0-9])",
            "(?<![0-9.])(4\\.6|4\\.8|5\\.6|5\\.8|6\\.8|8\\.8|10\\.9|12\\.9)(?![0-9])",
            "\\s+",
            "^(IPE|HE)\\s*(\\d+)\\s*(A|AA|O|B|M)$",
            // ГОСТ and БДС as normalize() leaves them: Cyrillic Г, Б, Д with Latin O, C, T.
            "(\u0413OCT|GOST|EN|DIN|ISO|\u0411\u0414C)\\s*\\d+([\\s.-]\\d+)?(:\\d{4})?",
            "\\bHF",
            "^(PL|BL|\u0394|T\\s*=)",
            "^(FLA|FL|FB)(?=[\\s\\d])",
            "^(C|Z|S|\u03A3|SIGMA)\\s*(\\+|H)?\\s*(\\d+)\\s*(ECO)?\\s*[X/]\\s*(\\d+(\\.\\d+)?)$",
            "^T\\s*(\\d+)",
            "^(I|U)\\s*(\\d+(?:\\.\\d+)?)\\s*(A)?\\s*(\u0423|\u041F|Y|P)?$",
        };
        QList<QRegularExpression> out;
        for (const char *s : sources) {
            out.append(QRegularExpression(QString::fromUtf8(s), U));
            out.last().optimize();
        }
        return out;
    }();
    return expressions.at(p);
}

bool near(double a, double b)
{
    return std::abs(a - b) < DimensionTolerance;
}

double dimOf(const Profile &p, const char *key)
{
    // A missing dimension reads as 0, so a row without it does not match a real size.
    return p.dims.value(QLatin1String(key), 0);
}

Resolved withFamily(Resolved r, const QString &family, const QString &designation,
                    const Catalog &catalog)
{
    r.family = family;
    // The title falls back from the family's title to its name and then to the key itself; a
    // family that the catalogue lacks is ordered by NoFamilyOrder.
    if (const Family *f = catalog.family(family)) {
        r.familyTitle = !f->title.isEmpty() ? f->title : !f->name.isEmpty() ? f->name : family;
        r.order = f->index;
    } else {
        r.familyTitle = family;
        r.order = NoFamilyOrder;
    }
    r.designation = designation;
    return r;
}

Resolved resolveByDimension(const QString &family, const char *dimension, double value,
                            const Resolved &fallback, const QString &designation,
                            const Catalog &catalog)
{
    // The first row within tolerance wins; `fallback` was already computed by the caller and
    // serves only when no row fits.
    for (const Profile *p : catalog.profilesOf(family)) {
        if (near(dimOf(*p, dimension), value))
            return fromProfile(*p, catalog);
    }
    return withFamily(fallback, family, designation, catalog);
}

Resolved resolveRectHollow(bool hot, double x, double y, double t, const Catalog &catalog)
{
    // Sorting the sides makes "50x100x4" and "100x50x4" the same section, with H 100 and B 50.
    const double H = std::max(x, y);
    const double B = std::min(x, y);
    const bool square = std::abs(H - B) < Equal;
    const QString hotFamily = square ? QStringLiteral("SHS_H") : QStringLiteral("RHS_H");
    const QString coldFamily = square ? QStringLiteral("SHS_C") : QStringLiteral("RHS_C");
    // A label without a hot-formed mark tries the cold-formed rows first and then the hot-formed
    // ones, while a marked label sees hot-formed rows only. The formula fallback stays cold-formed
    // unless the label is marked.
    const QStringList families = hot ? QStringList{hotFamily} : QStringList{coldFamily, hotFamily};
    for (const QString &family : families) {
        for (const Profile *p : catalog.profilesOf(family)) {
            if (near(dimOf(*p, "h"), H) && near(dimOf(*p, "b"), B) && near(dimOf(*p, "t"), t))
                return fromProfile(*p, catalog);
        }
    }
    const QString designation = (hot ? QStringLiteral("HF") : QString())
                                + (square ? QStringLiteral("SHS ") : QStringLiteral("RHS "))
                                + formatNumber(H) + u'x' + formatNumber(B) + u'x' + formatNumber(t);
    return withFamily(rectangularHollow(H, B, t, hot), hot ? hotFamily : coldFamily, designation, catalog);
}

Resolved resolveFlat(double x, double y, const Catalog &catalog)
{
    // The larger number is the width whatever the order, so "10x100" and "100x10" both give FL
    // 100x10.
    const double b = std::max(x, y);
    const double t = std::min(x, y);
    for (const Profile *p : catalog.profilesOf(QStringLiteral("FL"))) {
        if (near(dimOf(*p, "b"), b) && near(dimOf(*p, "t"), t))
            return fromProfile(*p, catalog);
    }
    return withFamily(flatBar(b, t), QStringLiteral("FL"),
                      QStringLiteral("FL ") + formatNumber(b) + u'x' + formatNumber(t), catalog);
}

Resolved resolveAngle(bool gost, double x, double y, double t, const Catalog &catalog)
{
    const double h = std::max(x, y);
    const double b = std::min(x, y);
    const bool equalLegs = std::abs(h - b) < Equal;
    const QString family = gost ? (equalLegs ? QStringLiteral("GOST_L") : QStringLiteral("GOST_LU"))
                                : (equalLegs ? QStringLiteral("L") : QStringLiteral("LU"));
    for (const Profile *p : catalog.profilesOf(family)) {
        const double rowB = dimOf(*p, "b");
        // A row with no b has equal legs, so its h stands in: h 50 alone is compared as 50x50.
        const double secondLeg = rowB > 0 ? rowB : dimOf(*p, "h");
        if (near(dimOf(*p, "h"), h) && near(secondLeg, b) && near(dimOf(*p, "t"), t))
            return fromProfile(*p, catalog);
    }
    return withFamily(angle(h, b, t), family,
                      QStringLiteral("L ") + formatNumber(h) + u'x' + formatNumber(b) + u'x'
                          + formatNumber(t),
                      catalog);
}

std::optional<Resolved> resolveRound(bool hot, const QString &text, const QString &lower,
                                     const QList<double> &nums, const Catalog &catalog)
{
    // A lone number is the diameter of a solid bar unless the label mentions CHS or тръб: "Ф20"
    // becomes RD 20. With such a mark one number is not enough, since the wall thickness is
    // missing.
    if (nums.size() == 1 && !text.contains(QLatin1String("CHS")) && !lower.contains(QStringLiteral("тръб"))) {
        const double d = nums.first();
        return resolveByDimension(QStringLiteral("RD"), "d", d, roundBar(d),
                                  QStringLiteral("RD ") + formatNumber(d), catalog);
    }
    if (nums.size() < 2)
        return std::nullopt;
    const double D = nums.at(0);
    const double t = nums.at(1);
    const QStringList families = hot ? QStringList{QStringLiteral("CHS_H")}
                                     : QStringList{QStringLiteral("CHS_C"), QStringLiteral("CHS_H")};
    for (const QString &family : families) {
        // Several rows can lie within the wide diameter tolerance, so the nearest one with a
        // fitting wall is kept: with rows of 60.3 and 60.5, a label of 60 takes 60.3. A hit in one
        // family ends the search before the next family is looked at.
        const Profile *best = nullptr;
        double bestGap = 0;
        for (const Profile *p : catalog.profilesOf(family)) {
            const double gap = std::abs(dimOf(*p, "D") - D);
            if (gap <= DiameterTolerance && near(dimOf(*p, "t"), t) && (!best || gap < bestGap)) {
                best = p;
                bestGap = gap;
            }
        }
        if (best)
            return fromProfile(*best, catalog);
    }
    return withFamily(circularHollow(D, t, hot), hot ? QStringLiteral("CHS_H") : QStringLiteral("CHS_C"),
                      (hot ? QStringLiteral("HFCHS ") : QStringLiteral("CHS ")) + formatNumber(D) + u'x'
                          + formatNumber(t),
                      catalog);
}

std::optional<Resolved> resolveByNames(const QString &family, const QStringList &names,
                                       const Catalog &catalog)
{
    // Names are tried in the order given. There is no formula fallback: if every name misses, the
    // caller gets an empty optional.
    for (const QString &name : names) {
        if (const Profile *p = catalog.findProfile(family, name))
            return fromProfile(*p, catalog);
    }
    return std::nullopt;
}

// A family that the catalogue names but holds no row of (no public table of
// its sizes): the label is recognised, but nothing can weigh it.
std::optional<Resolved> withoutTable(const QString &family, const Catalog &catalog)
{
    const Family *f = catalog.family(family);
    if (!f || !catalog.profilesOf(family).isEmpty())
        return std::nullopt;
    Resolved r;
    r.note = QStringLiteral("няма таблица за семейството ") + (!f->title.isEmpty() ? f->title : f->name);
    return r;
}

std::optional<Resolved> resolveColdFormed(const QRegularExpressionMatch &m, const Catalog &catalog)
{
    const QString letter = m.captured(1);
    const QString family = letter == QLatin1String("C")   ? QStringLiteral("CF_C")
                           : letter == QLatin1String("Z") ? QStringLiteral("CF_Z")
                                                          : QStringLiteral("CF_SIGMA");
    if (std::optional<Resolved> none = withoutTable(family, catalog))
        return none;
    const QString prefix = (letter == QStringLiteral("\u03A3") || letter == QLatin1String("SIGMA")
                                ? QStringLiteral("S")
                                : letter)
                           + m.captured(2);
    const double h = m.capturedView(3).toDouble();
    const double t = m.capturedView(5).toDouble();
    const bool eco = m.capturedLength(4) > 0;
    // The compacted row name has to begin with this key. For "Z+ 200 ECO/1.5" it is "Z+200ECO/",
    // and for "Σ 200/2" it is "S200/". The closing slash keeps 20 from matching a 200 row and a
    // plain label from matching an ECO one; the thickness is compared as a number afterwards.
    const QString key = compact(prefix + u' ' + formatNumber(h) + (eco ? QStringLiteral(" ECO") : QString())
                                + u'/');
    for (const Profile *p : catalog.profilesOf(family)) {
        if (compact(p->name).startsWith(key) && near(dimOf(*p, "t"), t))
            return fromProfile(*p, catalog);
    }
    return std::nullopt;
}

std::optional<Resolved> resolveIU(const QRegularExpressionMatch &m, const Catalog &catalog)
{
    const QString letter = m.captured(1);
    const QString number = m.captured(2);
    const double x = number.toDouble();
    const bool a = m.capturedLength(3) > 0;
    const QString series = m.captured(4);
    const QString numberA = a ? number + u'a' : number;
    // The size decides between two numbering schemes: a bare number from 50 up is looked up as IPN
    // or UPN, so "I 200" becomes "IPN 200", while "I 20" goes on to the GOST rows as "I20".
    if (x >= 50 && !a && series.isEmpty()) {
        return letter == QLatin1String("I")
                   ? resolveByNames(QStringLiteral("IPN"), {QStringLiteral("IPN ") + number}, catalog)
                   : resolveByNames(QStringLiteral("UPN"), {QStringLiteral("UPN ") + number}, catalog);
    }
    if (letter == QLatin1String("I"))
        return resolveByNames(QStringLiteral("GOST_I"), {u'I' + numberA}, catalog);
    const QString u = u'U' + numberA;
    if (series == QStringLiteral("\u041F") || series == QLatin1String("P"))
        return resolveByNames(QStringLiteral("GOST_U_P"), {u + u'\u041F'}, catalog);
    if (series == QStringLiteral("\u0423") || series == QLatin1String("Y"))
        return resolveByNames(QStringLiteral("GOST_U_Y"), {u + u'\u0423'}, catalog);
    // Without a series letter the У row is preferred, and the П row is tried only when there is
    // none.
    if (auto r = resolveByNames(QStringLiteral("GOST_U_Y"), {u + u'\u0423'}, catalog))
        return r;
    return resolveByNames(QStringLiteral("GOST_U_P"), {u + u'\u041F'}, catalog);
}

std::optional<Resolved> resolveShape(const QString &lower, const QString &text, const Catalog &catalog)
{
    QString N = text;
    // The number of a standard would otherwise be read as a size: "L 100x10 EN 10056-1:2017" has
    // to yield 100 and 10 only. The mark 10210 is still found below because it is looked for in
    // `lower`.
    N.replace(rx(Standard), QStringLiteral(" "));
    N = N.trimmed();
    const QList<double> nums = numbers(N);
    if (nums.isEmpty())
        return std::nullopt;

    const bool hot = containsAny(lower, {u"10210", u"горещ"}) || rx(HotMark).match(text).hasMatch();
    const bool gost = containsAny(lower, {u"гост", u"gost"});
    const bool round = text.contains(u'\u00D8') || text.contains(QLatin1String("CHS"))
                       || lower.contains(QStringView(u"кр.тр"));
    const bool squareMark = text.contains(u'\u25A1');
    const bool box = text.contains(QLatin1String("SHS")) || text.contains(QLatin1String("RHS"))
                     || containsAny(lower, {u"тръб", u"кв.тр", u"пр.тр", u"кух"});

    // Round comes before the box test because тръб counts as a box word too: "тръба Ф60x4" must
    // not be taken for a square hollow.
    if (round)
        return resolveRound(hot, text, lower, nums, catalog);
    if (squareMark || box) {
        // One number behind a leading □ is a solid square bar. Two numbers are the side and wall
        // of a square hollow, so "□100x5" is read as 100x100x5.
        if (nums.size() == 1 && text.startsWith(u'\u25A1')) {
            const double a = nums.first();
            return resolveByDimension(QStringLiteral("SQ"), "a", a, squareBar(a),
                                      QStringLiteral("SQ ") + formatNumber(a), catalog);
        }
        if (nums.size() == 2)
            return resolveRectHollow(hot, nums.at(0), nums.at(0), nums.at(1), catalog);
        if (nums.size() >= 3)
            return resolveRectHollow(hot, nums.at(0), nums.at(1), nums.at(2), catalog);
        return std::nullopt;
    }
    // A leading dash with one number gives a plate thickness, as in "-10", while "-100x10" falls
    // through to the flat bar test below. The dash is not read as a sign, since numbers() matches
    // only digits and points.
    if (rx(PlateStart).match(text).hasMatch() || startsWithAny(lower, {u"δ", u"лист", u"ламарин"})
        || (text.startsWith(u'-') && nums.size() == 1)) {
        // Two sizes make a flat bar and not a plate: "PL 10x200" becomes FL 200x10.
        if (nums.size() == 2)
            return resolveFlat(nums.at(0), nums.at(1), catalog);
        if (nums.size() == 1) {
            const double t = nums.first();
            return withFamily(plate(t), QStringLiteral("PL"), QStringLiteral("PL ") + formatNumber(t), catalog);
        }
        return std::nullopt;
    }
    if (rx(FlatStart).match(text).hasMatch() || startsWithAny(lower, {u"шина", u"полоса"})
        || text.startsWith(u'-')) {
        if (nums.size() == 2)
            return resolveFlat(nums.at(0), nums.at(1), catalog);
        return std::nullopt;
    }
    if (text.startsWith(u'L') || lower.startsWith(QStringView(u"ъгъл"))) {
        // Two numbers mean equal legs: "L 50x5" is read as 50x50x5.
        if (nums.size() == 2)
            return resolveAngle(gost, nums.at(0), nums.at(0), nums.at(1), catalog);
        if (nums.size() >= 3)
            return resolveAngle(gost, nums.at(0), nums.at(1), nums.at(2), catalog);
        return std::nullopt;
    }
    if (const QRegularExpressionMatch m = rx(ColdFormed).match(N); m.hasMatch())
        return resolveColdFormed(m, catalog);
    if (const QRegularExpressionMatch m = rx(TSection).match(N); m.hasMatch()) {
        if (std::optional<Resolved> none = withoutTable(QStringLiteral("T"), catalog))
            return none;
        return resolveByNames(QStringLiteral("T"),
                              {u'T' + m.captured(1), QStringLiteral("T ") + m.captured(1)}, catalog);
    }
    if (const QRegularExpressionMatch m = rx(IOrU).match(N); m.hasMatch())
        return resolveIU(m, catalog);
    return std::nullopt;
}

} // namespace

Resolved resolve(const QString &label, const Catalog &catalog)
{
    const QString trimmed = label.trimmed();
    Resolved working;
    working.designation = trimmed;
    if (trimmed.isEmpty()) {
        working.note = QStringLiteral("няма профил");
        return working;
    }
    const QString lower = trimmed.toLower();
    const QString norm = normalize(label);

    QString grade;
    QString text = norm;
    // Each grade pattern needs one character (S, a dash, a point): a label
    // without it skips the expression.
    for (const auto &[p, needed] : {std::pair{GradeSteel, u'S'}, std::pair{GradeStainless, u'-'},
                                    std::pair{GradeBolt, u'.'}}) {
        if (!norm.contains(needed))
            continue;
        const QRegularExpressionMatch m = rx(p).match(norm);
        if (!m.hasMatch())
            continue;
        // The first grade pattern that matches wins, and its text is cut out so that its digits
        // cannot pass for sizes: "HEA 200 S355" leaves "HEA 200", and "M16x60 8.8" leaves
        // "M16X60".
        grade = m.captured(0);
        text = norm.left(m.capturedStart(0)) + norm.mid(m.capturedEnd(0));
        text.replace(rx(Whitespace), QStringLiteral(" "));
        text = text.trimmed();
        break;
    }

    auto finish = [&grade](Resolved r) {
        // A grade already set on the record wins over the one cut from the label.
        if (r.grade.isEmpty())
            r.grade = grade;
        return r;
    };

    if (std::optional<Resolved> r = resolveFastener(lower, text, catalog))
        return finish(*r);
    if (const Profile *p = catalog.findProfile(text))
        return finish(fromProfile(*p, catalog));
    if (const QRegularExpressionMatch m = rx(BeamSuffix).match(text); m.hasMatch()) {
        // Moves the suffix in front of the number: "HE 200 A" is looked up as "HEA200".
        if (const Profile *p = catalog.findProfile(m.captured(1) + m.captured(3) + m.captured(2)))
            return finish(fromProfile(*p, catalog));
    }
    if (std::optional<Resolved> r = resolveShape(lower, text, catalog)) {
        // An Unknown record gives only its note; the result keeps the trimmed label as its
        // designation.
        if (r->kind != ResolvedKind::Unknown)
            return finish(*r);
        working.note = r->note;
        working.grade = grade;
        return working;
    }
    working.note = QStringLiteral("непознат профил");
    working.grade = grade;
    return working;
}

} // namespace kol::steel
