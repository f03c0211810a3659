#pragma once
#include "domains/base/library.h"

#include <QString>
#include <QStringList>

// Search terms of Bulgarian text and the kinds of construction object.
// Free functions over constant tables; callable from any thread.
namespace base {

QString stem(const QString &word, int minLen);
// Distinct stemmed terms in order of first appearance, stop words and
// one-letter words dropped.
QStringList queryTerms(const QString &text, int minLen);
// The FTS5 match expression of the terms (callers pass at least one).
QString ftsQuery(const QStringList &terms, bool all, const QStringList &sourceTerms = {});
QStringList objectKinds(const QString &text);
QStringList recordKinds(const Record &record);
// -1 another kind, 0 unknown, 1 partly the same, 2 the same kind.
int kindMatch(const QStringList &recordKinds, const QStringList &orderKinds);
int kindRank(const QStringList &recordKinds, const QStringList &orderKinds);
QString kindNote(const QStringList &recordKinds, const QStringList &orderKinds);

} // namespace base
