#pragma once
// A workbook read from a file: every sheet's cells with their values,
// formulas, number formats and date marks, merged ranges, column widths and
// shared-formula groups.
#include "domains/xl/value.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ZipReader;

namespace xl {

// One read cell.
struct Cell
{
    Value value;     // Empty, Number, Text, Bool or Error
    QString formula; // as the file stores it (no "="), shared formulas expanded
    QString format;  // the number format of its style; empty for general and dates
    bool date = false; // a number in a date or time style
};

struct BookSheet
{
    QString name; // exactly as the workbook lists it
    QHash<quint64, Cell> cells; // by cell key (row << 20 | column)
    QStringList merges;
    QHash<quint64, QString> sharedGroup;  // cell key → shared-formula group (si)
    QHash<QString, quint64> sharedAnchor; // group → the anchor's cell key
    QMap<int, double> widths; // 0-based column → width as the file gives it
    qint32 rows = 0;     // the largest row of a stored cell
    qint32 cols = 0;     // the largest column of a stored cell plus one
    qint32 formulas = 0; // stored cells with a formula
    bool hidden = false;
};

struct BookData
{
    bool ok = false;
    QString error; // why the file was not read
    QString note;  // a remark on a successful read (values only, cut)
    QList<BookSheet> sheets;

    // The first sheet named as the trimmed argument, ignoring case; -1 if none.
    [[nodiscard]] int sheetIndex(const QString &name) const;
};

// Reads a spreadsheet file: .xlsx and .xlsm in full, every other format as
// values through the document reader. The last six books read stay cached
// while their files keep their time and size. Safe from any thread.
[[nodiscard]] BookData readBook(const QString &path);

// The text shown for a read cell: dates and times in the program's forms,
// everything else under the cell's number format.
[[nodiscard]] QString cellText(const Cell &cell, bool decimalComma);

// The full read of a workbook package, without the cache.
[[nodiscard]] BookData readPackage(const ZipReader &zip);

// One sheet part's XML on its own (no shared strings, no styles), as the
// full read walks it; *note gets what the bounds cut.
[[nodiscard]] BookSheet readSheetXml(const QByteArray &xml, QString *note);

// How many books readBook has read from disk in this process.
[[nodiscard]] qint64 bookDiskReads();

// Bounds of the full read against hostile or generated files.
inline constexpr int kMaxBookCells = 3000000;
inline constexpr int kMaxBookSheets = 1000;
inline constexpr int kMaxSheetMerges = 100000;
inline constexpr qint64 kMaxSharedChars = 64LL * 1024 * 1024;
inline constexpr int kMaxSharedStrings = 4 * 1024 * 1024;
inline constexpr int kMaxCachedBooks = 6;

} // namespace xl
