#pragma once
// The record of one resolved steel label, filled from a catalogue row or
// computed from dimensions by the formulas of the product standards.
#include <QString>

namespace kol::steel {

class Catalog;
struct Profile;

enum class ResolvedKind : int {
    Unknown = 0, // nothing recognised
    Profile = 1, // bought by length: G in kg/m
    Plate = 2,   // G in kg/m², AL = 2 m² a m²
    Piece = 3,   // counted by piece: pieceMass in kg
    Rod = 4,     // threaded rod: G in kg/m, pieceMass = G × length / 1000
};

// Sorts records without a family after every family.
constexpr int NoFamilyOrder = 1073741824;

struct Resolved
{
    ResolvedKind kind = ResolvedKind::Unknown;
    QString family;
    QString familyTitle;
    int order = NoFamilyOrder;
    QString designation;
    QString grade;
    double A = 0;   // cm²
    double G = 0;   // kg/m (plates kg/m²)
    double AL = -1; // m²/m (plates m²/m²), -1 when unknown
    double t = 0;   // mm
    double pieceMass = 0; // kg
    double length = 0;    // mm
    bool fromCatalogue = false;
    QString formula;
    QString note;
};

// Hollow sections with the corner radii of EN 10210-2 (hot) or EN 10219-2.
Resolved rectangularHollow(double H, double B, double t, bool hot);
Resolved circularHollow(double D, double t, bool hot);
Resolved flatBar(double b, double t);
Resolved squareBar(double a);
Resolved roundBar(double d);
// Root and toe radii neglected.
Resolved angle(double a, double b, double t);
Resolved plate(double t);
// Both faces of a sheet of thickness t weighing G a metre; -1 when t <= 0.
double thinWalledSurface(double G, double t);
// A catalogue row, with the surface derived by shape where the row has none.
Resolved fromProfile(const Profile &profile, const Catalog &catalog);

} // namespace kol::steel
