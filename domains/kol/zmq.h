#pragma once
// Zamrik's quantities file (.zmq) of every quantity book: one XML document
// with the book's pages, a calibration line per calibrated page, one markup
// per element, note or item with its measured quantities, the custom
// columns, the estimate template and the PDF drawings embedded in Base64.
//
// `files` maps the name of an order input (as a sheet names its drawing) to
// the stored file; a drawing is found only there. The file is streamed into
// a save file: each drawing is opened once for its page sizes and later
// encoded from disk in chunks, so memory stays near the largest drawing, and
// a failed write leaves an existing file as it was.
#include "domains/kol/books.h"
#include "domains/kol/plainbook.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kol {

// A point as decimal separator, no grouping, no exponent, at most 10
// decimals without trailing zeros; "0" for non-finite values and minus
// zero; a value within 1e-12 of a whole number is that number. Magnitudes of
// 2^53 and more are whole already and are written in full.
QString zmqNumber(double x);
// The text with every character that XML 1.0 does not allow (controls other
// than tab and line breaks, U+FFFE, U+FFFF, lone surrogates) made a space.
QString zmqText(const QString &text);

// The structural book: refused with "Количествата имат грешки: …" (the
// first error of its check) and "Още няма очертани елементи и армировка."
// (no element, rebar note or estimate section).
[[nodiscard]] bool writeZmq(const Book &book, const QHash<QString, QString> &files, const QString &title,
                            const QString &path, QString *error);
// The architecture, timber, steel and plain books: refused on check errors
// and, each with its own sentence, when there is no markup.
[[nodiscard]] bool writeZmqArh(const ArhBook &book, const QHash<QString, QString> &files,
                               const QString &title, const QString &path, QString *error);
[[nodiscard]] bool writeZmqWood(const WoodBook &book, const QHash<QString, QString> &files,
                                const QString &title, const QString &path, QString *error);
[[nodiscard]] bool writeZmqSteel(const SteelBook &book, const QHash<QString, QString> &files,
                                 const QString &title, const QString &path, QString *error);
[[nodiscard]] bool writeZmqPlain(const PlainBook &book, const QHash<QString, QString> &files,
                                 const QString &title, const QString &path, QString *error);

// The whole file in memory, byte-order mark included; empty on failure with
// the reason in *error. The checks of the writes above are not made here.
[[nodiscard]] QByteArray zmqXml(const Book &book, const QHash<QString, QString> &files, const QString &title,
                                QString *error);
[[nodiscard]] QByteArray zmqXmlArh(const ArhBook &book, const QHash<QString, QString> &files,
                                   const QString &title, QString *error);
[[nodiscard]] QByteArray zmqXmlWood(const WoodBook &book, const QHash<QString, QString> &files,
                                    const QString &title, QString *error);
[[nodiscard]] QByteArray zmqXmlSteel(const SteelBook &book, const QHash<QString, QString> &files,
                                     const QString &title, QString *error);
[[nodiscard]] QByteArray zmqXmlPlain(const PlainBook &book, const QHash<QString, QString> &files,
                                     const QString &title, QString *error);

} // namespace kol
