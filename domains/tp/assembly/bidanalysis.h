#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The analysis of a finished bid ("tp/analiz"): the uploaded files with their
// recognised kind and up to three analyses (1 inside the offer, 2 against the
// tender documentation, 3 against the road agency's technical
// conditions, "ТС на АПИ"), each with numbered findings. Pure functions of their
// arguments: the text form is read and written here, the order store is not
// touched.
namespace tp::analiz {

// One uploaded file as classified.
struct Dokument
{
    QString fayl;  // the input's name
    QString vid;   // one of vidove(), canonical
    QString citat; // an excerpt of the file's text that shows its kind
};

// One finding of an analysis.
struct Nahodka
{
    QString id;        // "В-01" as read from its heading
    QString zaglavie;  // the finding in one sentence
    QString tezhest;   // a canonical severity, or empty
    QString kade;      // where in the bid and in the reference
    QString sashtnost; // the contradiction, with quotes
    QString risk;      // optional
    QString preporaka; // what to change
};

// A check that found no contradiction: what was checked, its result.
using Proverka = QPair<QString, QString>;

// One analysis.
struct Chast
{
    int nomer = 0;
    QString obhvat;
    QString etalon;
    QList<Nahodka> nahodki;
    QList<Proverka> chisti;
};

// One recorded review.
struct Analiz
{
    QList<Dokument> dokumenti;
    QList<Chast> chasti;

    // The first part numbered n, or null.
    const Chast *chast(int n) const;
};

QString docId();
// The name of analysis n (1 to 3), or empty.
QString imeNaChast(int n);
// The finding prefix: "В" for 1, "Д" for 2, "С" for any other number.
QString prefiks(int n);
// "висока", "средна", "ниска", "информативна".
const QStringList &tezhesti();
// The canonical severity named by s, or empty.
QString normTezhest(const QString &s);
// The seven kinds of uploaded document.
const QStringList &vidove();
QString vidTsApi();
// The canonical kind named by s (case ignored), or empty.
QString normVid(const QString &s);

// Whether the quote occurs in the text once both are reduced to their
// letters and digits in lower case; a quote of fewer than 12 letters and
// digits never does.
bool citatVTeksta(const QString &citat, const QString &tekst);

// Reads the document; lines it does not recognise are skipped.
Analiz parse(const QString &text);
// Writes the document; the object's name goes on its own line when given.
QString render(const Analiz &a, const QString &obekt);
// "3 констатации в 2 анализа: 1 с висока тежест, 2 с ниска тежест".
QString obobshtenieRed(const Analiz &a);
// The "## Обобщение" block with its tables and verdict; ends with a newline.
QString obobshtenie(const Analiz &a);

} // namespace tp::analiz
