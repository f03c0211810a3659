#pragma once
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Reading the order's own files (bill of quantities, technical conditions,
// contract …) as plain text for the whole-proposal check.
namespace tp::p5 {

// The reader of one check run: each file is read once and kept.
struct Chetec
{
    // Outside reader for .pdf, .xls and .doc; its non-empty answer wins.
    std::function<QString(const QString &)> vanshenChetec;
    QStringList *preduprezhdenia = nullptr; // the run's notes; reading problems go here
    QHash<QString, QString> kesh;           // texts by path as written
    // The PDF-to-text program and how long it may run.
    QString pdfProgram = QStringLiteral("/usr/bin/pdftotext");
    int pdfSrokMs = 60'000;
};

// No more of the PDF-to-text program's output is taken.
inline constexpr qint64 kMaxPdfTekst = 32LL * 1024 * 1024;

// The file's text, read once per run; empty for an empty path or no file.
[[nodiscard]] QString chetiFail(const QString &path, Chetec &chetec);

// The file's text by its ending, without the cache.
[[nodiscard]] QString izvlechiTekst(const QString &path, Chetec &chetec);

// A workbook cell as the reader writes it: "True", "3" for a whole number,
// "3.0" for an integral double, the shortest form otherwise ("1e+16").
[[nodiscard]] QString tekstNaKletka(const QVariant &cell);

// The number a text holds: ASCII digits, a decimal point and an exponent,
// with blanks around; none for anything else ("2,5").
[[nodiscard]] std::optional<double> chisloOtTekst(const QString &text);

// The number of a JSON value: a number, true/false as 1/0, a string as
// chisloOtTekst; none for anything else.
[[nodiscard]] std::optional<double> chisloOtJson(const QJsonValue &value);

} // namespace tp::p5
