#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QList>
#include <QString>

// Resource classes and resource lists of the schedule reader: which names are
// workers, staff, experts, machines, office and site equipment or hand tools,
// and the counts written in resource texts ("Багер 2 бр.; Самосвал [3]").
// Pure functions; the patterns are compiled once and safe on any thread. The
// predicates look at the first 2 000 characters of a name only.
namespace tp::g5 {

// Hand tools or inventory that are not measuring instruments.
[[nodiscard]] bool eRuchniInstrumenti(const QString &name);

// Office and site equipment (laptops, cars, vans, laboratories …).
[[nodiscard]] bool eOfisTehnika(const QString &name);

// An expert or manager; `narrow` leaves out supervision, control, quality,
// administration and accounting words.
[[nodiscard]] bool eEkspert(const QString &name, bool narrow);

// A worker; a machine "с оператор" is not one.
[[nodiscard]] bool eChovek(const QString &name);

// Technical or managing staff; with `strict`, a name that is not a worker is
// tried against the narrow expert list only.
[[nodiscard]] bool eTehPersonal(const QString &name, bool strict);

// A resource that counts as workers (a worker, a crew, staff of workers).
[[nodiscard]] bool eRabotnikResurs(const QString &name);

// The resources of a list text, in order of first appearance, the same name
// (by normT) merged. `countOne` gives the count 1 to every item without one,
// as does a bracket count anywhere in the text; hand tools never get it.
[[nodiscard]] QList<Resurs> parseResursi(const QString &text, bool countOne);

// One item of a resource list; the name may come out empty.
[[nodiscard]] Resurs parseResurs(const QString &item);

// The number of workers of one raw row (0 when it cannot be told).
[[nodiscard]] double samoRabotnici(const SurovRed &row);

} // namespace tp::g5
