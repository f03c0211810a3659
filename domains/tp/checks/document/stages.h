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

// The checks of the stage check, in the order it runs them.
void proveriChernova(Kontekst &k);
void proveriPozicii(Kontekst &k, const Struktura &s);
void proveriVidoveBezBlok(Kontekst &k, const Struktura &s);
void proveriBiblioteka(Kontekst &k);
void proveriOsnova(Kontekst &k, const Struktura &s);
void proveriPrepratki(Kontekst &k, const Struktura &s);
void proveriZaglaviaIGrafik(Kontekst &k, const Struktura &s);
void proveriTablici(Kontekst &k);

} // namespace tp::p5
