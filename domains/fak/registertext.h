#pragma once
// The Markdown text form of the invoice register (the order's document "fak").
#include "domains/fak/register.h"

#include <QString>
#include <QStringList>

namespace fak {

// The register as its text: the invoice and line tables, and the skip table
// when there are skips.
QString render(const Register &reg);
// The register read from its text as far as it reads; line-numbered messages
// ("Ред %1: …") are appended to `messages` when given.
Register parse(const QString &text, QStringList *messages = nullptr);

} // namespace fak
