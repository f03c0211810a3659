#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The tasks of one stage (a summary task and everything under it) or of a
// range of task numbers, and the stage table built over them in the table
// JSON form. Pure functions; safe on any thread.
namespace tp::g5 {

// Indexes of the summary tasks whose name contains `text` (trimmed, case
// ignored) where no word character precedes it; with `wholeWord` no word
// character may follow it either.
[[nodiscard]] QList<int> tarsiObobshtavashti(const Grafik &grafik, const QString &text, bool wholeWord);

// The tasks of the stage named by `grupa` (a part of its name), or with an
// empty `grupa` the numbered activities from `ot` to `doNomer`. On success
// `zaglavie` is the stage's name (cleared for a number range) and `greshka`
// is left as it is; an empty result always comes with a message in `greshka`.
[[nodiscard]] QList<int> izberiZadachi(const Grafik &grafik, const QString &grupa, std::optional<int> ot,
                                       std::optional<int> doNomer, QString &zaglavie, QString &greshka);

// The stage table of the tasks izberiZadachi selects; an empty object, with
// the selection message in *greshka when given, when it selects none.
// `kss` adds the unit, quantity and worker-count columns.
[[nodiscard]] QJsonObject etapTablica(const Grafik &grafik, const QString &grupa, std::optional<int> ot,
                                      std::optional<int> doNomer, bool kss, const QString &caption,
                                      QString *greshka = nullptr);

// The stage table of the summary task numbered `id`; an empty object when
// the schedule has no summary task with that number.
[[nodiscard]] QJsonObject etapTablicaPoId(const Grafik &grafik, int id, bool kss, const QString &caption);

// The stage table of the given tasks; an empty `caption` gives the default
// one, naming `zaglavie` when that is not empty.
[[nodiscard]] QJsonObject etapTablicaZaRedove(const Grafik &grafik, const QList<int> &indexes,
                                              const QString &zaglavie, bool kss, const QString &caption);

} // namespace tp::g5
