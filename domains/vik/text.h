#pragma once
// The water and sewer document text (document "vik", "количества/vik.md"):
// the stored form of the book and what the user reads. render writes the
// whole text, with the computed tables beside the input; parse reads the
// input sections back and skips the computed ones.
#include "domains/vik/book.h"
#include "domains/vik/compute.h"

#include <QString>
#include <QStringList>

namespace vik {

// The whole text of the book, computed tables included. Pure; never fails.
// Always ends with exactly one line feed.
QString render(const Book &book);

// The text of a new document: "# Количества — външни ВиК мрежи", an empty
// line, "Още няма количества." and a line feed; equal to render(Book()).
QString initialText();

// Reads a text in the form render writes, tolerant of column order and
// missing columns. Never fails: the book holds what could be read, and each
// problem is one message "ред N: …" in *errors (replaced, in line order;
// empty when the text read cleanly). Pure and thread-safe.
[[nodiscard]] Book parse(const QString &text, QStringList *errors = nullptr);

// The header line and the separator line of a table, joined by a line feed.
QString tableHead(const QStringList &titles);
// One table line: each cell on one line, "|" written "\|", simplified.
QString tableRow(const QStringList &cells);
// The "Дълбочина в краищата, m" cell of a computed span.
QString segmentDepthText(const Span &span);

} // namespace vik
