#pragma once
#include "domains/smetki/priceline.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct DocSheet;

// The steps by which an estimate file is read (estimatefile.h), each on its
// own so that it can be tried alone.
namespace smetki {

using SheetRows = QList<QStringList>;

// Currency codes of currencyOf.
enum Currency : int { NoCurrency = 0, Euro = 1, Leva = 2, BothCurrencies = 3 };

// The label of a column: its header cell, with the cell below when that is
// a sub-header ("Ед. цена" over "труд" gives "Ед. цена труд"); a sub-header
// under a header merged over several columns takes the header from the
// left. *headerCellOut, when given, receives the header part alone.
[[nodiscard]] QString headerLabel(const SheetRows &rows, int headerRow, int column,
                                  QString *headerCellOut = nullptr);

struct PriceColumns
{
    int column = -1;         // the chosen unit-price column
    QList<int> kindColumns;  // unit-price columns whose labels name a kind
};

// The unit-price column of a header row: a plain euro price without VAT
// wins over a kind's price, a price with VAT and a price in leva; the
// fallback when the row has none.
[[nodiscard]] PriceColumns priceColumns(const SheetRows &rows, int headerRow, int fallback);

// A row that can carry a price: a name with two letters in a row that is
// no total, overhead or profit row, and a unit other than "%".
[[nodiscard]] bool isPriceLine(const QString &name, const QString &unit);
// Which currencies the text names (Currency).
[[nodiscard]] int currencyOf(const QString &text);
// "с ДДС", "със ДДС", "вкл. ДДС", "включено ДДС".
[[nodiscard]] bool mentionsVat(const QString &text);
// Whether the text names labour, materials or machinery ("ме- ханизация" too).
[[nodiscard]] bool namesKind(const QString &text);
// The kind a section title names ("Материали", "Механизация", "Труд"), the
// last level of a group path counting; false for work sections.
[[nodiscard]] bool sectionKind(const QString &text, Kind *kind);
// The kind of a line by its unit, else by its group, its name column's
// header or its sheet; a line with a unit is never labour by its section.
[[nodiscard]] Kind kindOfRow(const QString &sheetName, const QString &nameHeader,
                             const QString &group, const QString &unit);
// Gives lines without a known currency the one currency that the sheet's
// cells name, if they name exactly one.
void sheetCurrency(QList<Entry> &lines, const DocSheet &sheet);

// The lines of a sheet of unit-price analyses: the priced positions (kind
// СМР, with their analyses) and the priced resources. Empty when the sheet
// is no analysis sheet.
[[nodiscard]] QList<Entry> analysisSheetLines(const DocSheet &sheet);
// Appends the analysis lines to the other lines of the file: a position
// whose name matches other lines gives them its analysis and goes.
void joinAnalyses(QList<Entry> &lines, QList<Entry> analysisLines);
// Drops a resource line that repeats an earlier one's kind, name, unit and
// price; work items all stay.
void dropRepeatedResources(QList<Entry> &lines);

// The lines of a Zamrik estimate: its analysed positions, its priced rows
// and its priced resources.
[[nodiscard]] QList<Entry> zm7Lines(const QByteArray &xml);
// Why a Zamrik file is not handed to the estimate readers, whose element
// texts are read recursively: a DOCTYPE, or elements nested deeper than the
// package readers allow. Empty for a file they may read (plain damage
// included: they keep what comes before it).
[[nodiscard]] QString zm7Refusal(const QByteArray &xml);

// The date of the prices of the file at `path` (its path inside the
// folder): from a file or folder name, else (when mayOpen and the file is
// an XLSX or XLSM) from the "modified" property of the package at fullPath,
// else the local date of mtime. Dates past `today` + 1 day do not count.
struct PriceDate
{
    QDate date;
    QString from; // "името", "свойствата" or "файла"
};
[[nodiscard]] PriceDate priceDate(const QString &path, const QString &fullPath, qint64 mtime,
                                  const QDate &today, bool mayOpen);
// The date a name gives, or a null date.
[[nodiscard]] QDate dateInName(const QString &name, const QDate &today);

} // namespace smetki
