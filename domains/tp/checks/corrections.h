#pragma once
#include "domains/tp/checks/checkreport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The corrections list of a check: its errors grouped per document, each
// with the text of its line, the other places of a repeated phrase and the
// corrections of it that already failed; and the list as Markdown, as it
// goes into "документи/тп/popravki.md" and to the sub-agents.
namespace tp {

struct Popravka
{
    bool error = true;
    QString doc;     // empty for the whole proposal
    int line = 0;    // 1-based; 0 for none
    QString code;
    QString message;
    QString tekstNaReda;             // the line's text, shortened; empty when unknown
    QStringList drugiSreshtaniya;    // "%1, ред %2: %3", at most 60
    int opiti = 0;                   // corrections that failed so far
};

struct PopravkiGlava
{
    QString doc; // empty: the whole proposal
    QList<Popravka> popravki; // by line
};

// The errors of `issues` per document (document ids in string order, the
// whole proposal last), their entries by line. `attempts` maps error keys
// (greshkaKluch) to failed corrections. Reads the chapters; writes nothing.
[[nodiscard]] QList<PopravkiGlava> popravkiPoGlavi(const OrderStore *store, const QString &orderId,
                                                   const QList<CheckIssue> &issues,
                                                   const QHash<QString, int> &attempts);

// The Markdown of the list: only the group `doc` when it is not empty, at
// most `maxItems` entries, and only lines fromLine..toLine when fromLine is
// 1 or more. Empty when nothing is counted.
[[nodiscard]] QString popravkiTekst(const QList<PopravkiGlava> &glavi, const QString &doc,
                                    int maxItems, int fromLine = 0, int toLine = 0);

} // namespace tp
