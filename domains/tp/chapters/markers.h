#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QString>
#include <QStringList>

// Markers: notes to the writer between "⟦" and "⟧" that must be resolved
// before the proposal is handed in ("⟦ПРОВЕРИ⟧", "⟦ЧУЖДО: …⟧", …).
namespace tp {

inline const QString &markerOpen()
{
    static const QString bracket(QChar(0x27E6)); // ⟦
    return bracket;
}
inline const QString &markerClose()
{
    static const QString bracket(QChar(0x27E7)); // ⟧
    return bracket;
}

// Every marker of the text, left to right, brackets included. An opening
// bracket without a closing one yields nothing.
QStringList findMarkers(const QString &text);

// "check", "foreign", "fill", "caption", "schedule", "description", "block"
// or "other", told by the words right after the opening bracket.
QString markerKind(const QString &marker);

// The help text of the marker's kind, placeholders filled.
QString markerHelp(const QString &marker);

// Fills the `markers` of a block and of its children, adds one warning per
// marker ("marker-<kind>") and counts them. Comments and bad lines are
// skipped whole.
void scanMarkers(Block &block, QList<Issue> &issues, int &count);

} // namespace tp
