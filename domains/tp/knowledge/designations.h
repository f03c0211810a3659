#pragma once
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Designations that base texts carry in place of the names of their own
// order ([УЧАСТНИК], [ОБЕКТ], [НАСЕЛЕНО МЯСТО 2] …), and their substitution
// with this order's participant and object where the wording is unambiguous.
namespace tp {

// One substitution's account.
struct Zamestvane
{
    int zameneniUchastnik = 0;
    int zameneniObekt = 0;
    int padnaliProveri = 0;     // lines whose ⟦ПРОВЕРИ⟧ fell away
    QMap<QString, int> ostavat; // designations left, in normal form, with counts
};

// A designation: one of the twenty names in square brackets, optionally a
// blank and a number; group 1 is the name. Case-sensitive.
const QRegularExpression &oboznachenieShablon();

// The designations of one line in normal form ("[ЛИЦЕ 3]" → "[ЛИЦЕ]"), in
// order, repeated as they occur; those in a link or picture target are not.
QStringList oboznacheniaVRed(const QString &red);

// The designations of a text with their counts; source lines ("**ИЗТОЧНИК")
// and lines starting "<!--" are not counted.
QMap<QString, int> oboznachenia(const QString &tekst);

// Replaces the participant and object designations whose wording leaves no
// doubt with the given names (an empty name switches its part off); the
// account goes to *zamestvane when given.
QString zamestiEdnoznachnoto(const QString &tekst, const QString &uchastnik, const QString &obekt,
                             Zamestvane *zamestvane = nullptr);

// The report of a substitution: what was replaced, a request to fill
// "Участник" when it was not given and [УЧАСТНИК] is left, and what is left;
// empty when there is nothing to report.
QString zamestvaneOtchet(const Zamestvane &zamestvane, bool imaUchastnik);

// "[ЛИЦЕ] × 3, [ОБЕКТ] × 2, …": highest count first, equal counts by text.
QString oboznacheniaPoBroi(const QMap<QString, int> &oboznachenia);

} // namespace tp
