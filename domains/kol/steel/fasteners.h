#pragma once
// Bolts, nuts, washers, threaded studs and anchors in drawing labels
// ("M16x60", "гайка M20", "HV M24x90", "шпилка M16x500").
#include "domains/kol/steel/sections.h"

#include <optional>

namespace kol::steel {

class Catalog;

// Nothing when the label names no fastener; otherwise the catalogue fastener
// or, when the catalogue cannot weigh it, an Unknown record with the reason.
// `lower` is the trimmed label in lower case, `text` its normalised form
// without the grade.
std::optional<Resolved> resolveFastener(const QString &lower, const QString &text,
                                        const Catalog &catalog);
// The catalogue fastener under (family, name); a null designation takes the
// row's name.
std::optional<Resolved> fastenerResult(const QString &family, const QString &name,
                                       ResolvedKind kind, const QString &designation,
                                       const Catalog &catalog);
Resolved unresolvedResult(const QString &designation, const QString &note);

} // namespace kol::steel
