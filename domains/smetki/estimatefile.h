#pragma once
#include "domains/kss/bill.h"
#include "domains/smetki/priceline.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct DocSheet;

// Reading one earlier estimate or offer of the contractor (XLSX, XLSM, XLS,
// CSV or a Zamrik ".zm7" file) into price lines, with the date of its
// prices and the currency and VAT of every price. Nothing here keeps state
// between calls or writes files; every function is safe to call from any
// thread.
namespace smetki {

// One file as read.
struct Parsed
{
    QString path;     // inside its attached folder, "/" separators
    QString relPath;  // filled by the store
    QString folder;   // filled by the store
    qint64 size = 0;  // bytes
    qint64 mtime = 0; // ms since the epoch
    QDate date;       // of the prices; null when none was found
    QString dateFrom; // "името", "свойствата" or "файла"
    QString error;    // why no line was read; empty when lines were read
    std::array<int, 4> kindCounts = {}; // set by the library
    int currencyByDate = 0;             // set by the library
    bool mostlyEur = false;             // set by the library
    QString currency; // the user's correction, set by the store
    int vat = -1;     // the user's correction, set by the store
    bool excluded = false; // the user's correction, set by the store
    QStringList unread; // sheets that look like price lists but gave no line
    QStringList ai;     // sheets read with a column mapping given for them
    int object = -1;    // set by the library
    QString mapping;    // fingerprint of the column mappings it was read with (the store's)
    QList<Entry> entries;
};

// Files larger than this are not opened.
inline constexpr qint64 kMaxEstimateBytes = 60LL * 1024 * 1024;

// Reads the file at folder + "/" + path with the column mappings given for
// its sheets (by exact sheet name). Never fails: a file that cannot be read
// gives a record with `error` set and no lines.
[[nodiscard]] Parsed parseFile(const QString &folder, const QString &path,
                               const QHash<QString, tp::KssColumns> &columns);
// The price lines of one sheet; fileName (with its extension) only tells a
// labour sheet. Without columns the headers decide.
[[nodiscard]] QList<Entry> parseSheet(const DocSheet &sheet, const QString &fileName,
                                      const tp::KssColumns *columns);
// Whether the sheet looks like a price list or an estimate.
[[nodiscard]] bool looksLikePrices(const DocSheet &sheet);

} // namespace smetki
