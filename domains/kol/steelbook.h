#pragma once
// The steel book's vocabulary: the methods with their keys and names, the
// group table (names, overlay colours and the help shown to the agent), the
// material table by density, and the text form of a drawing-note
// requirement kept as a scope entry.
#include "domains/kol/books.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace kol {

// "member", "series", "plate", "count"; empty outside the four.
QString steelMethodKey(SteelMethod method);
// "профил", "през стъпка", "лист", "брой"; empty outside the four.
QString steelMethodName(SteelMethod method);
// A key, then a name, trimmed and case ignored; on no match *out is left as
// it was.
[[nodiscard]] bool findSteelMethod(const QString &text, SteelMethod *out);

// One row of the steel group table.
struct SteelGroup
{
    QString key;
    QString name;
    QColor color;
    QString help;
};

// The nine groups in table order; built once.
const QList<SteelGroup> &steelGroups();
// The first group whose key or name equals the trimmed text, case ignored;
// null when none.
const SteelGroup *steelGroup(const QString &text);

// One row of the material table; a density of 0 is steel at 7850.
struct SteelMaterial
{
    QString key;
    QString name;
    double density = 0;
};

// The four materials in table order; built once.
const QList<SteelMaterial> &steelMaterials();
// Empty for plain steel (0 or less, or within 0.5 of 7850), the name of a
// material within 0.5, else "N kg/m³".
QString steelMaterialName(double density);

// "текст → ред 12" or "текст → без ред: причина"; a reason wins over a row.
QString steelRequirementText(const SteelRequirement &requirement);
// The text form back into its parts, splitting at the last separator.
SteelRequirement parseSteelRequirement(const QString &text);
// Requirements whose estimate row is missing or not given; empty when the
// book's estimate has no section.
QStringList steelEstimateIssues(const SteelBook &book);

// The outline of a markup measured once for the overlap tests of the check
// and the layers: its bounding box and its area without the openings.
struct SteelOutline
{
    const SteelItem *item = nullptr;
    QRectF box;
    double area = 0; // pt²
};
SteelOutline steelOutline(const SteelItem &item);
// The common area of the two outlines less the openings of both is over
// max(0,001 × the smaller outline area, 1) pt². Outlines whose boxes do not
// meet are never measured.
bool steelOverlap(const SteelOutline &a, const SteelOutline &b);

} // namespace kol
