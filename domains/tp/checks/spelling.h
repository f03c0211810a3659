#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Misspelt words without a dictionary: the words of a corpus of Markdown
// texts are counted, and a word of a chapter is suspicious when it is rare
// there while a word one edit away is frequent.
namespace tp {

// The word counts of the .md files of the folders (not recursive), built on
// the first request for that folder list and kept for the process.
QHash<QString, int> pravopisKorpus(const QStringList &folders);
// Builds the corpus ahead of use, so that a later check finds it ready.
void setPravopisKorpus(const QStringList &folders);
// (word, suggestion) pairs in the order the words first occur, at most `limit`.
QList<QPair<QString, QString>> podozritelniDumi(const QString &text, const QStringList &folders,
                                                int limit);

} // namespace tp
