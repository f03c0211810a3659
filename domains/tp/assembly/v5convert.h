#pragma once
#include "domains/tp/assembly/v5state.h"

namespace tp {

// Converts one chapter (or included file) in chapter markup into body
// elements of the state; label names the text in messages.
void convertChapter(V5State &state, const QString &text, const QString &label);

// Appends a heading of the given level (limited to 1…5) and, for levels 1
// to 3, its contents entry.
void headingParagraph(V5State &state, const QString &text, int level);

} // namespace tp
