#pragma once
#include "folders/delo.h"
#include "folders/registry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// The content search over the documents of a folder walk and the beginnings
// of many named folder files, both read through the folder text cache and
// written as Bulgarian reports for the agent. They run in background folder
// jobs on pool threads.
namespace delo {

class TextCache;

struct SearchOptions
{
    QString query;
    bool any = false;      // a file matches with any one term (else with all)
    int page = 1;          // report page, 25 files to a page
    int budgetMs = 15000;  // reading time after which only cached documents are read
};

// One matching file.
struct SearchRow
{
    int entry = 0; // index in the walk's entries
    int hits = 0;
    int terms = 0; // number of terms found in it
    QStringList lines;
};

using Progress = std::function<void(int done, int total)>;
// Milliseconds since the search began; a monotonic timer when empty.
using ElapsedMs = std::function<qint64()>;

// Searches the readable documents of the walk for the query's terms and
// writes the ranked, paged report with passages. A query without a usable
// term sets *error and returns an empty text. Progress is called with
// (documents done, documents to do); a set cancel flag stops before the next
// document and the report says so.
QString searchText(const Walk &walk, TextCache *cache, const SearchOptions &options,
                   QString *error, const Progress &progress = {},
                   const std::atomic<bool> *cancel = nullptr, const ElapsedMs &elapsed = {});

// The beginning of each named file (chars code units, 1500 when 0 or less,
// else 200 to 8000) and, with a query, passages further on where its words
// stand. Paths past 90 000 units of output are named for another call.
// Progress is called with (index of the path, number of paths).
QString excerptsText(const QList<folders::Folder> &folders, const QStringList &paths, int chars,
                     const QString &query, TextCache *cache, const Progress &progress = {},
                     const std::atomic<bool> *cancel = nullptr);

} // namespace delo
