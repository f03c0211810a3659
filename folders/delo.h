#pragma once
#include "folders/registry.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

// The background folder tools' view of the files in an order's attached
// folders: file kinds, the filter of a tool call, the walk that collects the
// matching files, and the text helpers every report shares.
namespace delo {

// At most this many files are visited by one walk.
inline constexpr int kMaxWalkFiles = 50000;

// The ten kind ids in their fixed order.
QStringList kinds();
// The kind id of a file suffix ("other" when unknown).
QString kindOf(const QString &suffix);
// The Bulgarian display name of a kind id (an unknown id as it is).
QString kindName(const QString &kind);
// Whether files with the suffix are read as text.
bool readable(const QString &suffix);

struct Filter
{
    QString path;      // folder path to walk (a folder or one file); empty: all folders
    QStringList kinds; // kind ids to keep; empty: all
    QStringList words; // words that must all occur in the display path
    QDate from;        // first modification day kept; invalid: no bound
    QDate to;          // last modification day kept; invalid: no bound
    QString sort;      // "newest", "oldest", "largest"; otherwise path order

    // One line describing kinds, words and dates; empty when none is set.
    QString text() const;
};

struct Entry
{
    QString path;    // display path: folder name, "/", relative path (NFC)
    QString absPath; // absolute path on disk
    QString kind;
    qint64 size = 0;
    QDateTime modified;
    QString subfolder; // the folder name and the first subfolder level (NFC)
};

struct Walk
{
    QString scope; // what was walked, for report headers
    QList<Entry> entries;
    int scanned = 0; // files visited before any filter
    int dirs = 0;    // distinct folders holding a visited file
    bool capped = false;
    bool singleFile = false;
};

// Walks the order's folders (or the one folder or file named by the
// filter's path) and collects the matching files, sorted. On failure an
// empty walk with the Bulgarian reason in *error; a stop through cancel
// returns what was found so far.
[[nodiscard]] Walk walk(const QList<folders::Folder> &folders, const Filter &filter,
                        QString *error, const std::atomic<bool> *cancel = nullptr);

Entry makeEntry(const QString &path, const QString &subfolder, const QFileInfo &info);

// Text prepared for matching: white-space runs become one space (leading
// ones go), letters lower case, Latin look-alikes of Cyrillic letters
// Cyrillic. With map, the index in text of each unit of the result is
// appended to *map.
QString fold(const QString &text, QList<int> *map = nullptr);

// Each word as „word“, joined by spaces.
QString quotedWords(const QStringList &words);
// Decimal with a no-break space between groups of three digits.
QString groupDigits(qint64 n);
// "1 файл" or "%1 файла".
QString filesText(qint64 n);
// "%1 GB" from 1 GiB on, else folders::sizeText.
QString bytesText(qint64 bytes);
// "path (kind, size, dd.MM.yyyy)".
QString entryLine(const Entry &entry);

// The inventory of a walk: counts by kind, subfolder and year and a paged
// file list (150 to a page); summary leaves the list out.
QString inventoryText(const Walk &walk, const Filter &filter, int page, bool summary,
                      const QDate &today);

// The groups of files of a walk with equal content, the largest waste
// first. Reads the files; a stop through cancel ends it early.
QString duplicatesText(const Walk &walk, const std::atomic<bool> *cancel = nullptr);

} // namespace delo
