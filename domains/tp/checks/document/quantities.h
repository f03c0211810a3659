#pragma once
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

// Readers of the numbers and quantities that a text states: numbers in
// digits or words, units of measure, amounts with a unit, object counts and
// day counts, each with its position.
namespace tp::p5 {

// One quantity stated in a text.
struct Kolichestvo
{
    double stoinost = 0;
    QString vid;    // "kol" (amount with a unit), "obekt" (object count) or "dni" (days)
    QString etiket; // canonical unit or object word ("м2", "етаж", "дни"); "обект" for an unknown object word
    qint64 nachalo = 0; // first character of the mention (UTF-16 units)
    qint64 krai = 0;    // just after its last character

    friend bool operator==(const Kolichestvo &, const Kolichestvo &) = default;
};

// One entry of the quantity-kind table.
struct VidKolichestvo
{
    QString vid;
    QString etiket;
    QString shablon;
};

// Texts longer than this are read only up to it: the alternations of the
// number words make long texts costly to match.
inline constexpr qsizetype kMaxTekstZaChisla = 20000;

// The 15 quantity kinds, in the order that decides which one wins.
[[nodiscard]] const QList<VidKolichestvo> &vidoveKolichestva();
// The 38 Bulgarian number words with their values, in lower case.
[[nodiscard]] const QList<QPair<QString, int>> &chisloviDumi();

// The alternation of all number words, longest first when asked.
[[nodiscard]] QString izrazDumi(bool naiDalgiteNapred);
// The value of a number word (any case); 0 for a word not in the table.
[[nodiscard]] int stoinostNaDuma(const QString &word);

// The number made of an integer part (digit groups may be separated) and
// decimal digits, rounded to two decimals; none when it cannot be read.
[[nodiscard]] std::optional<double> chisloOtChasti(QString cyalaChast, const QString &desetichni,
                                                   bool imaDesetichna);
// Every number written in the text, in digits or as a number word.
[[nodiscard]] QSet<double> chislaVTekst(const QString &text);
// The canonical unit of a cell or field text; empty when it is no known unit.
[[nodiscard]] QString normalnaEdinica(const QString &text);
// Every quantity the text states: amounts and counts after digits, object
// counts after number words, then days written before the number.
[[nodiscard]] QList<Kolichestvo> kolichestva(const QString &text);

} // namespace tp::p5
