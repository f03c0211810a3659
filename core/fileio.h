#pragma once
#include <QByteArray>
#include <QString>

// Writes a file as a whole: the bytes go to a uniquely named temporary file
// beside the target, are flushed to disk and the temporary file then replaces
// the target. A failed write leaves the old file whole and returns false with
// the reason in *error (when given). The containing folder must exist.
bool writeFileViaTemp(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Appends one line (a line feed is added) to a file, creating it when missing.
bool appendLine(const QString &path, const QByteArray &line, QString *error = nullptr);

// Reads a whole file as UTF-8; an empty text when it cannot be opened.
QString readTextFile(const QString &path, bool *ok = nullptr);
