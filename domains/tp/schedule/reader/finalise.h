#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finalising: the common second stage of every schedule read. Raw rows and a
// header become a complete Grafik: summaries, milestones, missing days and
// durations, lags given in per cent, the workers count, and each row's
// resource texts sorted into workers, machines and key experts. Pure
// functions; safe on any thread.
namespace tp::g5 {

// The finished schedule of `rows` under `meta`. Messages go to `warnings`
// (when given), each text once; the result's `preduprezhdeniya` and
// `greshka` stay empty.
[[nodiscard]] Grafik finalizirai(QList<SurovRed> rows, const Meta &meta, QStringList *warnings);

// Runs of spaces, tabs and no-break spaces as one space, trimmed; line
// breaks inside stay.
[[nodiscard]] QString sgastiIntervali(const QString &text);

// The comparison key of an expert's name: "кк" read as "контрол качеството",
// the words "по", "на", "за" left out.
[[nodiscard]] QString kluchEkspert(const QString &name);

// Adds `name` unless an expert with the same key is present; a shorter
// spelling already present gives way to the longer one in its place.
void dobaviEkspert(QStringList &experts, const QString &name);

// Adds `resurs` unless a resource of the same name (normT) is present; one
// present without a count takes the new one's count.
void dobaviResurs(QList<Resurs> &list, const Resurs &resurs);

} // namespace tp::g5
