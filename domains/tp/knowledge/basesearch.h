#pragma once
#include "domains/tp/knowledge/baseaccess.h"

#include <QList>
#include <QString>

namespace base {
class BaseIndex;
struct Record;
} // namespace base

// The searches that installBaseAccess binds to the technical-solutions index.
// Each uses the calling thread's connection and keeps variants only.
namespace tp::basesearch {

// Up to three labels of technology variants (theme files 05-…08-, 21-, 28-,
// 30-…33- or paths with "tehnolog").
QList<QString> technologySearch(const base::BaseIndex &index, const QString &text);
// Labels with sizes of variants of at least 400 characters whose file
// matches `filePattern` (case-insensitive), at most `limit`.
QList<QString> partSearch(
    const base::BaseIndex &index, const QString &query, const QString &filePattern, int limit);
// The variants of the theme file's family, closest object kinds first.
QList<BaseSuggestion> suggestions(const base::BaseIndex &index, const QString &query,
    const QString &themeFile, const QList<QString> &orderKinds);
// Pictures whose captions fit "subject | context", best first.
QList<BaseImageHit> imageSearch(const base::BaseIndex &index, const QString &query, int limit);

// The record's text with its label, folder, root, file, order and source.
BaseSection sectionOf(
    const base::BaseIndex &index, const base::Record &record, const QString &text);

// Word keys of a text: the first six letters of each run of four or more
// letters, lower-cased, without generic stems, each once.
QList<QString> wordKeys(const QString &text);

} // namespace tp::basesearch
