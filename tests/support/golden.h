#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

// Golden-file tests of exporters: a written document is brought into a
// canonical text and compared with a checked-in file. The canonical form
// ignores what carries no meaning: attribute order, white space between
// elements, ZIP dates and compression, and the values of GUIDs (renamed
// GUID-1, GUID-2 … in order of first appearance).
//
// Regenerate the checked-in files by running the test with the environment
// variable ZMO_UPDATE_GOLDEN=1: compare() then writes them instead.
namespace golden {

// One element a line, indented; attributes sorted by name. `guids` carries
// the renaming across several documents of one package.
[[nodiscard]] QByteArray canonicalXml(const QByteArray &xml, QHash<QString, QString> *guids = nullptr);
// Every part of a ZIP package in package order, each under a line
// "=== NAME"; XML parts in their canonical form, others by size.
[[nodiscard]] QByteArray canonicalPackage(const QByteArray &zip);
// Empty when `actual` equals the file `dir`/`name`; otherwise a message
// with the first line that differs. With ZMO_UPDATE_GOLDEN set the file is
// written and the result is empty.
[[nodiscard]] QString compare(const QString &dir, const QString &name, const QByteArray &actual);

} // namespace golden
