#pragma once
#include "domains/tp/assembly/v5state.h"

// Pictures and the numbered table and figure captions of the template-V5
// assembly.
namespace tp {

// Places a picture of the chapter markup (caption text and path as written
// in the brackets and parentheses) and its numbered caption; a placeholder
// caption gives way to the fallback caption. widthCm 0 sizes by the pixels.
void renderPicture(V5State &state, const QString &captionText, const QString &path,
                   const QString &fallbackCaption, double widthCm);
// Numbers and appends a table caption paragraph.
void writeTableCaption(V5State &state, const QString &text);
// Puts the caption above the uncaptioned pipe table written just before;
// false when no such table is waiting.
bool captionPreviousTable(V5State &state, const QString &text);
// Takes a caption line after the picture just placed (replacing its
// provisional caption or swallowing the line); false when none is waiting.
bool captionPreviousPicture(V5State &state, const QString &text);
QString tableCaption(const V5State &state, int number, const QString &text);
QString figureCaption(const V5State &state, int number, const QString &text);
// True for a caption that is empty, a ⟦…⟧ marker or a copied figure label.
bool isPlaceholderCaption(const QString &text);
// The picture's key: the path trimmed, without a library prefix.
QString pictureKey(const QString &path);

} // namespace tp
