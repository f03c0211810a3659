#pragma once
// The generated tables of the technical proposal ("{{tablica: име.json}}")
// read into the table map that the document view's table component draws,
// and the minimum column widths shared with the pipe tables of a chapter.
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tptables {

// The table map of a table file: title, header, rows ({cells, bold}), cols,
// widths (normalised, one per column) and minChars. Accepts the Bulgarian
// keys, their English aliases and a bare array (header first). On failure an
// empty map and *error: "не може да се прочете" or "невалиден JSON (…)".
QVariantMap readTableFile(const QString &path, QString *error);

// One cell as text: a number with at most 12 significant digits and a
// decimal comma, true "да", false "не", a string as it is, anything else
// empty.
QString jsonCellText(const QJsonValue &value);

// Per column the length of the longest word of its cells (words split at
// white space and "/"), capped at 16 and at least 1; `rows` unescaped.
QVariantList columnMinChars(const QList<QStringList> &rows, int cols);

} // namespace tptables
