#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The number check's reference numbers: what the order's own documents say.
namespace tp::p5 {

struct Kontekst;

// No more of one earlier text is read.
inline constexpr qint64 kMaxStarTekst = 8LL * 1024 * 1024;

// A known quantity: canonical unit and amount.
using Poznato = QPair<QString, double>;

struct OporniChisla
{
    QSet<double> chisla;                   // every number of the order's documents and schedule
    QSet<double> dni;                      // the schedule's day numbers and the deadlines
    QHash<QString, QSet<double>> poEdinica; // per unit: the known quantities, their total, runs of up to 40
    QSet<QPair<double, QString>> obekti;   // object counts the documents and own names state
    bool imaTs = false;                    // a technical brief, contract or other file gave text
    QList<Poznato> poznati;                // the known quantities: the bill's, then the schedule's
};

// The first phase: the order's reference numbers, with the bill's finding
// when it cannot be read; none when the check has nothing to compare with.
[[nodiscard]] std::optional<OporniChisla> oporniChisla(Kontekst &k, std::optional<int> srok);

// The earlier texts joined: every Markdown file of a folder, the files of a
// wildcard, or a file; contents and sources lists left out, markers removed.
[[nodiscard]] QString stariTekstove(const QStringList &stari);

// A number as a finding shows it: whole numbers plain ("1500"), others with
// grouped digits, a decimal comma and no trailing zeros ("1 250,5").
[[nodiscard]] QString tekstNaChislo(double v);

} // namespace tp::p5
