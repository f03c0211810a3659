#pragma once
#include "agent/tools/tool.h"

#include <QSet>
#include <QString>

// The one write through which every chapter tool changes a chapter: the
// sub-agent's scope, the unified style and the mandatory base guard it,
// and its report tells the model what the chapter now holds.
namespace tp {

// Writes `text` as the new version of `chapterId` read at
// `expectedVersion`; `baseChars` and `sources` record copied material.
[[nodiscard]] ToolResult writeChapterChecked(const ToolContext &context, const QString &chapterId,
                                             const QString &text, const QString &summary,
                                             int expectedVersion, const QString &headline,
                                             int baseChars, const QString &sources);
// The same against the chapter's current version, without base material.
[[nodiscard]] ToolResult zapishiGlava(const ToolContext &context, const QString &chapterId,
                                      const QString &text, const QString &summary,
                                      const QString &headline);
// The characters of the text found verbatim in the source sentences.
int baseCharsInText(const QString &chapterId, const QSet<unsigned long> &sources,
                    const QString &text);

} // namespace tp
