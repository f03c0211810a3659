#pragma once
// Quantities of one steel markup: the pieces and lengths of a member or a
// series, the area of a plate, the pieces of a fastener, with the mass and
// the painted surface of ONE piece of the markup's assembly mark (the mark's
// count travels with the result); its one-line text; the marking of
// markups that are not drawn; and how much of a drawn markup lies on the
// drawing's own lines.
#include "domains/kol/books.h"
#include "domains/kol/steel/sections.h"

#include "formats/pdfdocument.h"

#include <QList>
#include <QString>

namespace kol {

struct SteelResult
{
    steel::Resolved resolution;
    QString grade;        // the markup's, else the label's
    double density = 7850;
    int markCount = 1;
    QList<double> pieceLengths; // m, each to 2 decimals, ties to even
    double length = 0;    // m
    double area = 0;      // m²
    qint64 count = 0;     // fastener pieces
    double unitMass = 0;  // in `unit`
    QString unit = QStringLiteral("kg/m");
    double mass = 0;      // kg, one piece of the mark
    double surface = 0;   // m², one piece of the mark
    QString error;        // why there is no quantity; empty when there is one
    double perimeter = 0; // m, plate edges with the openings'
};

// More series positions than this are refused before any member is laid.
constexpr int kSteelSeriesCap = 5000;

// The markup on the built-in catalogue. Never fails: a markup without a
// quantity carries the reason in `error` and zero quantities.
SteelResult computeSteel(const SteelBook &book, const SteelItem &item);
// "6 m · 68,61 kg × 4 = 274,44 kg · 8,28 m²", or "— (reason)".
QString steelQuantityText(const SteelResult &result);
// The note, trimmed, begins with "не е начертан", case ignored.
bool steelNotDrawn(const SteelItem &item);
// The note marked as not drawn, unless it already is.
QString steelNotDrawnNote(const QString &note);
// The share (0 to 1) of the drawn markup that lies on the page's lines.
double steelCoverage(const SteelItem &item, double mpp, const QList<Segment> &segments);

} // namespace kol
