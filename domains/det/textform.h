#pragma once
// The drawing text form: Bulgarian keywords, one line a header field, a
// material, a layer, a section heading or an element. The parser never gives
// up: every problem becomes a message "Ред N: …" and the rest is still read.
// The renderer writes the one canonical layout that is stored.
#include "domains/det/document.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace det {

// The drawing read from its text; messages are appended to `errors` (null:
// none reported).
Document parseDocument(const QString &text, QList<QString> *errors);

// The canonical text of the drawing, one "\n" after every line.
QString renderDocument(const Document &document);

// Readers shared by the header, section and element lines.

// Splits at every ";" not preceded by a backslash ("\;" is a literal ";"),
// each piece trimmed; the last piece is always added.
QStringList splitOptions(const QString &text);
// A number, "," read as the decimal point, taken to 0.001 as the writer
// writes it; false unless the whole text is one finite number up to 1e12.
[[nodiscard]] bool parseNumber(const QString &text, double *value);
// Points "x,y x,y …" with the decimal point, taken to 0.001 like numbers;
// false when any part is bad. An empty text gives no points.
[[nodiscard]] bool parsePoints(const QString &text, QList<QPointF> *points);
bool isColor(const QString &text);
bool isDrawingId(const QString &text);
// "\n" (backslash, n) becomes a line break.
QString unescapeText(const QString &text);
// A line break becomes "\n" (backslash, n), then ";" becomes "\;".
QString escapeText(const QString &text);

// One element line of a view or block section; nothing when the line is
// dropped. Of the document only the materials are consulted.
std::optional<Shape> parseElementLine(const Document &document, const QString &line, int lineNo,
                                      QList<QString> *errors);

// "x,y" per point through num(), separated by single spaces.
QString pointsText(const QList<QPointF> &points);
// The element line of a shape; a block's shapes never name a drawing layer.
QString renderShape(const Shape &shape, const Document &document, bool blockMode);

} // namespace det
