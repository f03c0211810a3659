#pragma once
#include "domains/tp/knowledge/wordroots.h"
#include "domains/tp/knowledge/corpus.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// Scoring of the ready variants against the requirements of a tender and the
// selection report that lists the best of them.
namespace tp::varianti {

// (root folder, file path relative to it, variant number) → the variant's
// label in the technical-solutions index; empty for none.
using VariantLabel = std::function<QString(const QString &, const QString &, int)>;

struct IzberiOptions
{
    QList<QString> kindWords; // the order's kind of object, e.g. "сграда енергийна"
    QString kssText;          // group headings and position names, one a line
    QString kssSource;        // where the bill was read from
    QList<QString> fileMasks; // limit the corpus to these base files
    int top = 3;              // rows for a whole requirement
    int topPod = 2;           // rows for a sub-point
    VariantLabel variantLabel;
};

struct VariantScore
{
    double total = 0;
    double wordScore = 0;
    double subPointScore = 0;
    double kindScore = 0;
    double completeness = 0;
    double cleanliness = 0;
    double kssScore = 0;
    double titleScore = 0;
    const CorpusEntry *entry = nullptr; // valid while its corpus is held
};

// The parts of an entry's score that depend on the entry alone.
double completenessOf(const CorpusEntry &entry);
double cleanlinessOf(const CorpusEntry &entry);
double volumeFactorOf(const CorpusEntry &entry);

// The order's side of one selection: the corpus with N, and per entry the
// fixed components (kind, completeness, cleanliness, KSS, volume factor).
struct ScoringBase
{
    struct Fixed
    {
        double kind = 0;
        double completeness = 0;
        double cleanliness = 0;
        double kss = 0;
        double volume = 1;
    };
    CorpusPtr corpus;
    QList<Fixed> fixed; // parallel to corpus->variants
};

// The fixed components of every entry for an order's kind words and bill.
ScoringBase scoringBase(CorpusPtr corpus, const QList<QString> &kindWords, const QString &kssText);

// The entries that pass the theme/heading test for the whole root set P, the
// title roots Q and the sub-point root sets L, best first.
QList<VariantScore> scoreVariants(const ScoringBase &base, const QSet<QString> &whole,
                                  const QSet<QString> &title, const QList<QSet<QString>> &subPoints);

// One table line of the report.
QString selectionRow(const VariantLabel &label, int rank, const VariantScore &score);

// The selection report of the requirements over the corpus of the roots; an
// empty text and the reason in *error when there is no requirement or no
// variant.
QString izberi(const QList<QString> &roots, const QList<Iziskvane> &requirements,
               const IzberiOptions &options, QString *error = nullptr);

} // namespace tp::varianti
