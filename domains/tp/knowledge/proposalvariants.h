#pragma once
#include "domains/tp/knowledge/variantselection.h"
#include "domains/tp/knowledge/corpus.h"

#include <QHash>
#include <QList>
#include <QString>

// Every variant of one earlier proposal, found by the words of its source line.
namespace tp::varianti {

struct RazrabotkaHit
{
    BaseFile file;
    Variant variant;
};

// Group key (the source document, else the whole source line) → its hits.
using SourceGroups = QHash<QString, QList<RazrabotkaHit>>;

// The characters of all variants of one group; 0 for a key without a group.
qint64 sourceChars(const SourceGroups &groups, const QString &key);

// The variants whose source line holds every word (white space and letter
// case aside), grouped by source document, largest first; or the message
// that names the words when there is none. Reads the files afresh.
QString razrabotka(const QList<QString> &roots, const QList<QString> &words,
                   const QList<QString> &masks, const VariantLabel &label);

} // namespace tp::varianti
