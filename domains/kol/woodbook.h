#pragma once
// The timber book's methods, series directions, count bases and scope kinds
// with their keys and names, the section notation (b×h in cm or one board
// thickness) and its short texts.
#include "domains/kol/books.h"

#include <QString>

namespace kol {

// "member", "series", "board"; empty outside the three.
QString woodMethodKey(WoodMethod method);
// "греда", "през стъпка", "обшивка"; empty outside the three.
QString woodMethodName(WoodMethod method);
// A key or name, trimmed and case ignored; on no match *out is left as it was.
[[nodiscard]] bool findWoodMethod(const QString &text, WoodMethod *out);

// "along" for Along, "across" for anything else.
QString seriesDirKey(SeriesDir dir);
// "успоредно" for Along, "перпендикулярно" for anything else.
QString seriesDirName(SeriesDir dir);
[[nodiscard]] bool findSeriesDir(const QString &text, SeriesDir *out);

// "same_place" or "not_drawn"; empty for None.
QString countBasisKey(CountBasis basis);
// "на едно място" or "не са начертани"; empty for None.
QString countBasisName(CountBasis basis);
// A key exactly, or a name that may be followed by a note ("на едно място:
// надпис 2x5/15"); trimmed, case ignored. An empty text is no basis.
[[nodiscard]] bool findCountBasis(const QString &text, CountBasis *out);

// "Комплект", "Липсва", "Извън", "Допускане", "Изискване"; empty outside.
QString scopeKindName(ScopeKind kind);
// "Комплект: …", one line per scope entry in list order.
QStringList scopeLines(const QList<ScopeEntry> &scope);
[[nodiscard]] bool findScopeKind(const QString &text, ScopeKind *out);

// "8×14", "8 x 14 cm", "8/14", "8*14см" → 0,08 and 0,14 m; "2,5" or "δ2,5 см"
// → 0 and 0,025 m. On failure *b and *h keep their values.
[[nodiscard]] bool parseSection(const QString &text, double *b, double *h);
// "8,3×14" to 0,1 cm, "?" for a side not above 0, "—" when neither is.
QString describeSection(double b, double h);
// "δ 2,5" to 0,1 cm; "—" when not above 0.
QString describeThickness(double t);

} // namespace kol
