#pragma once
// The Markdown text form of the cost distribution plan (the order's document
// "raz").
#include "domains/raz/plan.h"

#include <QString>
#include <QStringList>

namespace raz {

// The plan as its text: title, currency line, the tables of materials, of
// their invoice lines and of their positions, and the table of unallocated
// lines when there are any.
QString render(const Plan &plan);
// The plan read from its text as far as it reads; never fails as a whole.
// Line-numbered messages ("Ред %1: …") are appended to `messages` when given.
Plan parse(const QString &text, QStringList *messages = nullptr);

} // namespace raz
