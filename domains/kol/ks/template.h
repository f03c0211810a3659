#pragma once
// The text of an estimate template (the "## Сметка" block of a quantity
// book): СМЕТКА „…“, РАЗДЕЛ „…“, РЕД code; name; unit; query [; БЕЛЕЖКА „…“],
// КРАЙ. Read with line-numbered messages and written back.
#include "domains/kol/kstypes.h"

#include <QList>
#include <QString>

namespace kol::ks {

// Reads a whole template; true when it gave no message. Either pointer may
// be null. Reading goes on after every message, so that one pass reports
// every faulty line; the estimate receives what could be read.
[[nodiscard]] bool parseTemplate(const QString &text, Estimate *out, QList<QString> *errors);
// The template text: every name quoted, an empty query as "РЪЧНО 0", a
// row's own rounding appended to its query as ЗАКРЪГЛИ n [НАГОРЕ].
QString formatTemplate(const Estimate &estimate);
// The syntax message of one row query, "message (знак N)" with N counted
// from 1; empty when the query is empty or sound.
QString checkQuery(const QString &query);

} // namespace kol::ks
