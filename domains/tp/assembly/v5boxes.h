#pragma once
#include "domains/tp/assembly/v5state.h"

// The framed blocks of chapter markup: "::: каре" boxes and "::: мярка"
// measure cards, written as tables.
namespace tp {

// A shaded one-cell table over the text width, the title in bold first.
void kareBox(V5State &state, const QString &title, const QStringList &lines);
// A two-column table: the title row, then attribute names and texts.
void measureBox(V5State &state, const QString &title, const QStringList &lines);
// The paragraphs of a block's lines: consecutive lines join, a blank line
// or a bullet ("• ") starts a new one.
QStringList boxParagraphs(const QStringList &lines);

} // namespace tp
