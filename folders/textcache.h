#pragma once
#include "folders/delo.h"
#include "formats/docreader.h"
#include "formats/isolatedread.h"

#include <QString>
#include <functional>

namespace delo {

// The text of one folder document as the agent reads it.
struct CachedText
{
    bool ok = false;
    QString text;   // the agent text, possibly cut; empty for a PDF without a text layer
    QString error;  // a Bulgarian phrase when !ok
    int pages = 0;      // page count of a PDF, else 0
    int emptyPages = 0; // PDF pages without text (scanned), else 0
};

// Keeps the extracted text of every folder document on disk, compressed, one
// file per version of a source file (its path, size and modification time),
// so that a document read once is not extracted again. Entries not used for
// a while are removed by prune. Used from the background folder jobs on pool
// threads; every entry is one file written whole, so no lock is needed.
class TextCache
{
public:
    // How a document is turned into text; in the program DocReader::read in
    // the reader child process.
    using Reader = std::function<DocContent(const QString &path)>;

    // Source files larger than this are not extracted.
    static constexpr qint64 kMaxSourceBytes = 83886080;
    // Extracted texts are cut to this many UTF-16 code units.
    static constexpr int kMaxTextUnits = 4000000;

    // A cache in dir (made at the first store; an empty dir stores nothing).
    explicit TextCache(const QString &dir, Reader reader = &formats::readIsolated);

    // The process-wide cache in the application-data folder's "papki-tekst".
    static TextCache *instance();

    QString dir() const { return m_dir; }
    // The path of the entry's cache file (also when dir is empty).
    QString file(const Entry &entry) const;
    // Whether the entry's text is stored.
    bool has(const Entry &entry) const;
    // The entry's text: from the cache, or extracted and stored.
    CachedText get(const Entry &entry) const;
    // Deletes cache files (and left-over temporary files) not used for days.
    void prune(int days) const;

private:
    CachedText extract(const QString &absPath) const;
    void store(const QString &path, const CachedText &text) const;

    QString m_dir;
    Reader m_reader;
};

} // namespace delo
