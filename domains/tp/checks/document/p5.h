#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The check of a finished proposal DOCX against the order's own data. The
// proposal checks fill the input from the order, run the check on the
// assembled or imported document, store its report and take its findings
// over as issues of their own.
namespace tp::p5 {

// Severity words of a finding.
inline constexpr char16_t kGreshka[] = u"ГРЕШКА";
inline constexpr char16_t kVnimanie[] = u"ВНИМАНИЕ";

// One finding.
struct Nahodka
{
    QString vid;     // kind: a short fixed label per check ("Чуждо име")
    QString tezhest; // "ГРЕШКА" or "ВНИМАНИЕ"
    QString kade;    // where: the paragraph's place label or a fixed place
    QString tekst;   // the message

    // An error; every other severity is for review.
    [[nodiscard]] bool greshka() const { return tezhest == QStringView(kGreshka); }
};

// The result of one run.
struct Rezultat
{
    QList<Nahodka> nahodki; // in the order the checks made them
    QStringList akti;       // normative acts cited, each once, in order of first citation
    QStringList aktiMesta;  // the place of each act's first citation
    QStringList belezhki;   // notes about the run itself (files that could not be read …)
    QString greshkaDocx;    // why the proposal could not be read; empty when it was

    [[nodiscard]] int greshki() const;
    [[nodiscard]] int vnimanie() const;
};

// The input of one run. Empty strings, lists, objects and absent optional
// values switch off the parts of the check that need them.
struct Vhod
{
    QString docx;                 // the proposal DOCX to check
    QJsonObject grafik;           // the schedule in the reader's JSON form
    QString kategoria;            // category of the construction
    QStringList chuzhdi;          // names of other orders and objects
    QStringList svoi;             // the order's own names
    std::optional<int> srokDni;   // execution deadline in days
    QString vazlagane;            // "nov", "remont", "vazlagatelno", "dostavka" or other text
    int ogranichenieStranici = 0; // page limit; 0 for none
    QString protokol;             // opening protocol form: "2", "2а", "2a" or empty
    QString osnova;               // folder of the base proposal
    QStringList bezSnimki;        // base pictures that may be missing (names without extension)
    double osnovaMin = 0.8;       // least share of the base's volume the proposal keeps
    QString iziskvania;           // path of the requirements text
    QString kss;                  // path of the bill of quantities
    QString ts;                   // path of the technical terms (ТС)
    QStringList drugi;            // paths of the order's other input files
    QStringList stari;            // folders or files of earlier texts
    QStringList kssImena;         // names of the bill's positions
    QString karti;                // library folder that holds "karti/ne-polzvai.txt"
    std::optional<qint64> osnovaZnaci;        // volume of the base in characters
    std::optional<QStringList> osnovaSnimki;  // the base's picture files
    std::function<QString(const QString &)> chetec;                   // text of an order file
    std::function<std::optional<int>(const QString &)> broiStranici;  // pages of the DOCX
};

// Runs the check. Never fails as a whole: an unreadable proposal gives a
// result whose only content is greshkaDocx.
[[nodiscard]] Rezultat proveri(const Vhod &vhod);

// The Markdown report of a result for the checked file `docxPath`.
[[nodiscard]] QString otchet(const Rezultat &rezultat, const QString &docxPath);

// The entries of a word-list file: lines trimmed, without empty lines and
// without lines that begin with "#"; empty for an empty path or a file that
// cannot be read.
[[nodiscard]] QStringList chetiSpisak(const QString &path);

} // namespace tp::p5
