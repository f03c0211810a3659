#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// What the technical proposal of an order still lacks, for the goal guard.
namespace tp {

struct TpProgress
{
    bool done = false;        // no step, no error, no warning in fix-everything mode
    int errors = 0;
    int warnings = 0;         // without those that ask the user for data
    int userDataWarnings = 0;
    int score = 0;            // errors (+ warnings in fix-everything mode) + 1000 per step
    int persistentErrors = 0; // errors that survived more than one attempt (variant B)
    QStringList steps;
    QString message;          // for the model; empty when done
};

// Walks the proposal's workflow in its order and runs the whole-proposal
// check when chapters exist (recording it; a recorded check of the same
// order state is taken as it is). `wordTemplate` goes to the check only when
// no step is outstanding. An empty result for a null store or an order the
// store does not hold.
[[nodiscard]] TpProgress tpProgress(const OrderStore *store, const QString &orderId,
                                    const QList<QString> &imageRoots, const QByteArray &wordTemplate,
                                    bool fixAll);

} // namespace tp
