/*
 * Gives sections their weight and surface, either by formula from sizes or from a catalogue row.
 * Sizes are in millimetres, and the formulas yield A in cm², G in kg/m and AL in m²/m; plates are
 * the exception, with G and AL per square metre. The formula functions other than plate() share
 * formulaRecord(), which derives G from the area, while fromProfile() copies a row and works out a
 * missing surface from the shape of its family.
 */
#include "domains/kol/steel/sections.h"

#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"

#include <cmath>
#include <numbers>

namespace kol::steel {

namespace {

constexpr double Density = 7850;
constexpr double Pi = std::numbers::pi;

Resolved formulaRecord(double areaCm2, double surface, double t, const QString &formula)
{
    Resolved r;
    r.kind = ResolvedKind::Profile;
    r.A = areaCm2;
    // One cm² over a metre of length is 1/10000 m³, so 10 cm² weighs 7.85 kg/m.
    r.G = areaCm2 * Density / 10000;
    r.AL = surface;
    r.t = t;
    r.formula = formula;
    return r;
}

double dim(const Profile &p, const char *key)
{
    return p.dims.value(QLatin1String(key), 0);
}

// The size of a square or round bar: its a, d or D, else the single number
// of its name.
double barSize(const Profile &p)
{
    // A size of 0 or less counts as absent. The name helps only if it holds exactly one number, as
    // "RD 20" does, and a result of 0 makes fromProfile() skip the formula.
    for (const char *key : {"a", "d", "D"}) {
        const double v = dim(p, key);
        if (v > 0)
            return v;
    }
    const QList<double> nums = numbers(normalize(p.name));
    return nums.size() == 1 ? nums.first() : 0;
}

} // namespace

Resolved rectangularHollow(double H, double B, double t, bool hot)
{
    // The outer and inner corner radii depend on the forming and, for cold-formed sections, on the
    // wall. A cold 100x100x5 has ro 10 and ri 5, so A = (1900 − 64.4)/100 = 18.36 cm² and AL =
    // 0.383 m²/m.
    double ro, ri;
    if (hot) {
        ro = 1.5 * t;
        ri = t;
    } else if (t <= 6) {
        ro = 2 * t;
        ri = t;
    } else if (t <= 10) {
        ro = 2.5 * t;
        ri = 1.5 * t;
    } else {
        ro = 3 * t;
        ri = 2 * t;
    }
    const double area = (2 * t * (B + H - 2 * t) - (4 - Pi) * (ro * ro - ri * ri)) / 100;
    const double surface = (2 * (H + B) - 8 * ro + 2 * Pi * ro) / 1000;
    return formulaRecord(area, surface, t,
                         hot ? QStringLiteral("EN 10210-2: A = 2t(B+H−2t) − (4−π)(ro²−ri²), ro = 1,5t, "
                                              "ri = t; AL = 2(H+B) − 8ro + 2π·ro")
                             : QStringLiteral("EN 10219-2: A = 2t(B+H−2t) − (4−π)(ro²−ri²), ro/ri = "
                                              "2t/t (t≤6), 2,5t/1,5t (t≤10), 3t/2t; AL = 2(H+B) − "
                                              "8ro + 2π·ro"));
}

Resolved circularHollow(double D, double t, bool hot)
{
    return formulaRecord(Pi * t * (D - t) / 100, Pi * D / 1000, t,
                         (hot ? QStringLiteral("EN 10210-2") : QStringLiteral("EN 10219-2"))
                             + QStringLiteral(": A = π·t(D − t); AL = π·D"));
}

Resolved flatBar(double b, double t)
{
    return formulaRecord(b * t / 100, 2 * (b + t) / 1000, t,
                         QStringLiteral("EN 10058: A = b·t; AL = 2(b + t)"));
}

Resolved squareBar(double a)
{
    // The thickness is passed as 0 because a solid bar has no wall; a side of 20 gives 4 cm² and
    // 3.14 kg/m.
    return formulaRecord(a * a / 100, 4 * a / 1000, 0, QStringLiteral("EN 10059: A = a²; AL = 4a"));
}

Resolved roundBar(double d)
{
    return formulaRecord(Pi * d * d / 4 / 100, Pi * d / 1000, 0,
                         QStringLiteral("EN 10060: A = π·d²/4; AL = π·d"));
}

Resolved angle(double a, double b, double t)
{
    return formulaRecord(t * (a + b - t) / 100, 2 * (a + b) / 1000, t,
                         QStringLiteral("ъгъл без радиусите: A = t(a + b − t); AL = 2(a + b)"));
}

Resolved plate(double t)
{
    // G is per square metre here, 78.5 kg for a thickness of 10, and AL counts both faces, so
    // totals come from the plate's area and not from a length. A is not set.
    Resolved r;
    r.kind = ResolvedKind::Plate;
    r.G = t * Density / 1000;
    r.AL = 2;
    r.t = t;
    r.formula = QStringLiteral("лист: m = t·ρ/1000 kg/m²; повърхност = 2 × площта");
    return r;
}

double thinWalledSurface(double G, double t)
{
    if (t <= 0)
        return -1;
    // G divided by the weight of a square metre of sheet is the unrolled width, and both faces
    // count: G 5 and t 2 give 10/15.7 = 0.637 m²/m.
    return 2 * G / (t * Density / 1000);
}

Resolved fromProfile(const Profile &profile, const Catalog &catalog)
{
    const Family *family = catalog.family(profile.family);
    const QString shape = family ? family->shape : QString();
    const double t = dim(profile, "t");
    double surface = profile.AL;
    QString formula;
    // A negative AL marks a row without a surface. If no formula applies, the value stays negative
    // in the result.
    if (surface < 0) {
        const double b = dim(profile, "b");
        const double h = dim(profile, "h");
        if (shape == QLatin1String("FLAT") && b > 0) {
            surface = 2 * (b + t) / 1000;
            formula = QStringLiteral("AL = 2(b + t)");
        } else if (shape == QLatin1String("SQUARE") && barSize(profile) > 0) {
            surface = 4 * barSize(profile) / 1000;
            formula = QStringLiteral("AL = 4a");
        } else if (shape == QLatin1String("ROUND") && barSize(profile) > 0) {
            surface = Pi * barSize(profile) / 1000;
            formula = QStringLiteral("AL = π·d");
        } else if (shape == QLatin1String("T") && h > 0) {
            surface = 2 * (h + b) / 1000;
            formula = QStringLiteral("AL = 2(h + b), без радиусите");
        }
    }
    if (surface < 0 && t > 0
        && (shape == QLatin1String("C") || shape == QLatin1String("Z") || shape == QLatin1String("SIGMA"))) {
        surface = thinWalledSurface(profile.G, t);
        formula = QStringLiteral("AL = 2·G/(t·7,85)");
    }
    const bool isPlate = shape == QLatin1String("PLATE");
    Resolved r;
    r.kind = isPlate ? ResolvedKind::Plate : ResolvedKind::Profile;
    r.family = profile.family;
    if (family) {
        r.familyTitle = !family->title.isEmpty() ? family->title
                        : !family->name.isEmpty() ? family->name
                                                  : profile.family;
        r.order = family->index;
    } else {
        r.familyTitle = profile.family;
    }
    r.designation = profile.name;
    r.A = profile.A;
    // The weight of a plate is computed from its thickness and not taken from the row, which gives
    // the same figure as plate().
    r.G = isPlate ? t * Density / 1000 : profile.G;
    r.AL = isPlate ? 2 : surface;
    r.t = t;
    r.fromCatalogue = true;
    r.formula = formula;
    return r;
}

} // namespace kol::steel
