#pragma once
#include "domains/kss/bill.h"

#include <QList>
#include <QSet>
#include <QString>

// Empty "Позиция N" cards for chosen positions of the bill, and the position
// references that chapter headings name.
namespace tp {

// The cards of the positions at `indices` of kss.positions, in the order
// given, each with its seven method blocks and their markers; indices out of
// range and positions whose number is in `skip` are left out. The text
// begins with a comment on how the cards are filled and ends in "\n".
[[nodiscard]] QString kssPositionsText(const Kss &kss, const QList<int> &indices,
                                       const QSet<int> &skip);

// Every position reference in the "(поз. …)" of a Markdown heading (only the
// last such parenthesis of a heading): dotted numbers and whole numbers with
// an optional lower-case Cyrillic letter.
[[nodiscard]] QSet<QString> kssIdsInText(const QString &text);

// The text cut to about `length` characters with "…": at the last space up to
// that index when it stands in the second half, else at the length itself.
[[nodiscard]] QString shortenText(const QString &text, int length);

} // namespace tp
