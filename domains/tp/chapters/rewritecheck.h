#pragma once
#include <QString>
#include <QStringList>

// Whether a new wording of a piece of a chapter is a rewrite of the old one
// or a loss of content: headings, pictures, generated lines, table rows,
// volume and numbers, and the share of meaning words kept.
namespace tp {

struct RewriteFindings
{
    QStringList errors;   // forbid the write
    QStringList warnings; // reported after the write
};

// `level` is the level of the replaced section's heading; 0 or less when no
// section level applies. `whole` is true when the section is replaced with
// its subsections.
[[nodiscard]] RewriteFindings proveriPrenapisvane(const QString &oldText, const QString &newText,
                                                  bool whole, int level);

// The share in per cent (0–100) of the old text's word stems found in the new text.
[[nodiscard]] int obshtiDumi(const QString &oldText, const QString &newText);

} // namespace tp
