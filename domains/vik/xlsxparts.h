#pragma once
// The pieces of the water and sewer workbook shared by its sheets: sheet
// names, styles, the counted-place rows, formula texts and criteria, and the
// bill's row formulas. The workbook is built in memory first (buildXlsx), so
// that tests and the benchmark can look at the cells before they are saved.
#include "domains/vik/book.h"
#include "domains/vik/compute.h"
#include "formats/xlsxbook.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vik {

// The detail sheets the bill's formulas refer to.
QString earthworksSheet(); // "Земни работи"
QString pipesSheet(); // "Тръби"
QString manholesSheet(); // "Шахти"
QString itemsSheet(); // "Съоръжения и арматура"
QString placesSheet(); // "Места на броеното"

struct WorkbookStyles
{
    XlsxStyle title, header, group, text, number, three, one, alert, note, heading, plain;
};
// Built once.
const WorkbookStyles &workbookStyles();

// One marked place of a counted item, or one derived count, as the places
// sheet lists it.
struct PlaceRow
{
    int itemNo = 0;
    QString itemName;
    QString sheet;
    QString stage;
    QString basis;
    QString labels;
    double quantity = 0;
};
// The last item of that number (numbers may repeat in a book with errors);
// null when none.
const Item *lastItem(const Book &book, int no);
// Some point of some route has excavation depths written from its profile.
bool hasProfileDepths(const Book &book);

// The marked places of the items in book order, then the derived counts.
QList<PlaceRow> placeRows(const Book &book, const Result &result);

// "'Sheet'!C:C".
QString columnRef(const QString &sheet, const QString &column);
// The text as a formula string: quotes doubled, the whole in quotes.
QString formulaText(const QString &text);
// A criterion that matches exactly the text: "=" and the text with "~"
// before "~", "*" and "?", as a formula string. None when it would exceed
// the 255 characters a criterion may have.
std::optional<QString> criterion(const QString &text);
// Empty without a share; else ",'Sheet'!C:C,\"=stage\"". None when the
// stage makes too long a criterion.
std::optional<QString> stageCriterion(const StagePart *share, const QString &sheet,
                                      const QString &column);
// "SUMIFS('Земни работи'!C:C,'Земни работи'!D:D,\"=T\"[,stage])".
std::optional<QString> earthSum(const QString &column, const QString &trench,
                                const StagePart *share);
// That many decimals with a point, trailing zeros and point dropped.
QString trimmedNumber(double value, int decimals);

// Where the bill's rows and the items stand while the bill is written:
// lower-case bill key → row of the bill; item number → row of the items
// sheet.
using BillRows = QHash<QString, int>;
using ItemRows = QHash<int, int>;
// The formula of a bill row, or of one stage share of it; empty when the row
// keeps its plain number.
QString rowFormula(const Row &row, const Book &book, const BillRows &billRows,
                   const ItemRows &itemRows, const StagePart *share = nullptr);

// The whole workbook as it will be saved (before the notice row).
XlsxBook buildXlsx(const Book &book, const Result &result, const QString &objectName);

// Writers of the sheets, in the order buildXlsx calls them.
void writeEarthworks(XlsxBook &xlsx, int sheet, const Book &book, const Result &result);
void writePipes(XlsxBook &xlsx, int sheet, const Book &book, const Result &result);
void writeManholes(XlsxBook &xlsx, int sheet, const Result &result);
// Fills `rows` with the items' rows.
void writeItems(XlsxBook &xlsx, int sheet, const Book &book, const Result &result,
                const QList<PlaceRow> &places, ItemRows *rows);
void writePlaces(XlsxBook &xlsx, int sheet, const QList<PlaceRow> &places);
void writeProfiles(XlsxBook &xlsx, int sheet, const Book &book, const Result &result);
void writeTrenches(XlsxBook &xlsx, int sheet, const Book &book);
// The bill; may point item quantities of the items sheet at its own cells.
void writeBill(XlsxBook &xlsx, int sheet, int itemsSheetIndex, const Book &book,
               const Result &result, const QString &objectName, bool hasPlaces,
               const ItemRows &itemRows);

// The header row: titles with the header style, the widths, the pane frozen
// below it; staged adds the last column, "Етап".
void writeHeader(XlsxBook &xlsx, int sheet, QStringList titles, QList<double> widths,
                 bool staged = false);
// A text, or a styled empty cell for an empty text.
void writeText(XlsxBook &xlsx, int sheet, int row, int column, const QString &text,
               const XlsxStyle &style);

} // namespace vik
