#pragma once
#include "domains/tp/checks/document/outline.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QImage;

// The stage check: the proposal's structure against the order's schedule,
// the base proposal, the picture library and the methodology. What its
// checks share is prepared once per run.
namespace tp::p5 {

struct Kontekst;

struct Struktura
{
    QList<int> tyalo;              // the body paragraph list
    QList<Zaglavie> zaglavia;      // its headings
    int kray = 0;                  // the end of the body
    QList<QPair<int, int>> tehnologia; // technology sections [start, end), in heading order
    QStringList tehnologichenTekst; // paragraph texts of the technology (outside tables)
    QList<QJsonObject> redove;     // the schedule's rows in order
    QStringList etapi;             // the stage name of each row
    QList<int> listni;             // leaf rows: no summary row, no row without a number
    QList<int> rabotni;            // leaf rows that are neither organisational nor in an excluded stage

    // Whether a record lies in some technology section.
    [[nodiscard]] bool vTehnologia(int abzac) const;
};

// Prepares the shared data of the stage check.
[[nodiscard]] Struktura pripraviStruktura(const Kontekst &k);

// A schedule row's name ("ime"); empty when it is not a string.
[[nodiscard]] QString imeNaRed(const QJsonObject &red);
// A schedule row's number ("id") cut toward zero; 0 when missing or not a
// number.
[[nodiscard]] qint64 nomerNaRed(const QJsonObject &red);

// The name without a leading position number ("поз. 12." or "поз.7:").
[[nodiscard]] QString bezPozNomer(const QString &ime);

struct Vazel;
// The rows of a table: one per w:tr child, one cell text per w:tc child with
// white space runs made one space, trimmed.
[[nodiscard]] QList<QStringList> redoveNaTablica(const Vazel *tablica);

// The 64-bit difference hash of a picture: greyscale without colour
// management, 9 × 8, a bit set where a pixel is brighter than its right
// neighbour (row 0, column 0 the highest bit).
[[nodiscard]] quint64 heshSnimka(const QImage &image);

// A count in digits with a blank before every group of three from the
// right ("1 234 567").
[[nodiscard]] QString hilyadi(qint64 n);

// The methodology's requirements as the requirements file states them.
struct Iziskvania
{
    QStringList elementi;        // requirement titles in file order
    QStringList podtochki;       // sub-point titles of all requirements
    QStringList vsichkiAtributi; // every attribute item in order
    // Attribute items by the requirement they follow, in order of the first
    // such line; items before the first requirement under kKluchPrediZaglavie.
    QList<QPair<QString, QStringList>> atributiPo;
    QStringList riskove;
    QStringList aspekti;
};

// Reads the requirements file; a file that cannot be read gives an empty
// record.
[[nodiscard]] Iziskvania chetiIziskvania(const QString &path);

struct Kandidat;
// The attributes demanded of a measure at record `a`: the general ones and
// those of the requirement whose level-1 heading (`razdeli`: its record)
// governs the place; when none, nothing under a placed requirement, or
// every attribute when no requirement could be placed.
[[nodiscard]] QStringList iziskuemiAtributi(const QStringList &obshti,
    const QList<QPair<int, QStringList>> &razdeli, const QStringList &vsichki,
    const QList<Kandidat> &nivo1, int a);

// The bold text a paragraph begins with, trimmed; empty runs are passed over.
[[nodiscard]] QString udebelenoNachalo(const Vazel *p);

// The 25 materials that a base text may have left behind: (pattern, name).
[[nodiscard]] const QList<QPair<QString, QString>> &materiali();

// The checks of the stage check, in the order it runs them.
void proveriChernova(Kontekst &k);
void proveriPozicii(Kontekst &k, const Struktura &s);
void proveriVidoveBezBlok(Kontekst &k, const Struktura &s);
void proveriBiblioteka(Kontekst &k);
void proveriOsnova(Kontekst &k, const Struktura &s);
void proveriPrepratki(Kontekst &k, const Struktura &s);
void proveriZaglaviaIGrafik(Kontekst &k, const Struktura &s);
void proveriTablici(Kontekst &k);
void proveriIziskvania(Kontekst &k, const Struktura &s); // ends with proveriMerki
void proveriMerki(Kontekst &k, const Struktura &s, const Iziskvania &iz);
void proveriMateriali(Kontekst &k, const Struktura &s);
void proveriPovtorenia(Kontekst &k, const Struktura &s);

} // namespace tp::p5
