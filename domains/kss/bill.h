#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct DocSheet;

// The bill of quantities (КСС) as read from a workbook or CSV table, and the
// column mappings of its sheets.
namespace tp {

// Which row holds the headings and which column holds each kind of cell, for
// one sheet. Columns are 0-based indexes, -1 when the sheet has none.
struct KssColumns
{
    int headerRow = 0; // sheet row number (1-based) of the heading row; <= 0: not given
    int number = -1;
    int code = -1;
    int name = -1;
    int unit = -1;
    int qty = -1;
    int price = -1;
    int value = -1;

    bool operator==(const KssColumns &o) const = default;
};

struct KssPosition
{
    int n = 0;          // the number as an integer (or its ordinal after renumbering), else 0
    QString number;     // the number cell as written
    QString code;       // code or basis
    QString name;
    QString unit;
    double qty = 0;
    bool hasQty = false;   // a number other than 0
    double price = 0;
    bool hasPrice = false; // a number above 0
    QString group;      // title of the group the position stands in
    QString section;    // number of the section heading it stands under ("II"), else empty
    QString id;         // the reference by which selections name it (parts: "2.1.1")
    QString key;        // the name of the position in every tool and document, unique in the bill
    int row = -1;       // index of the position's row within the sheet's rows
    QString sheet;

    // The key; the number as written for a position made without one.
    [[nodiscard]] const QString &ref() const { return key.isEmpty() ? number : key; }
};

// A row that is not a position: a group heading or a total/remark row.
struct KssGroupRow
{
    int row = -1;
    QString title;
    QString kind; // "group" or "total"
    QString sheet;
};

struct KssSheetColumns
{
    QString sheet;
    int headerRow = -1;
    int numberCol = -1;
    int nameCol = -1;
    int unitCol = -1;
    int qtyCol = -1;
    int priceCol = -1;
    int valueCol = -1;
};

// The account of one examined sheet of a workbook.
struct KssSheetReport
{
    QString sheet;
    int positions = 0;
    int rows = 0;
    int withoutQty = 0;
    QString note;
};

struct Kss
{
    QString file;
    QString sheet;
    QStringList sheets;
    QList<KssSheetColumns> sheetColumns;
    QList<KssSheetReport> sheetReports;
    bool chosen = false;
    QList<KssPosition> positions; // empty: nothing usable was read
    QStringList groups;
    int headerRow = -1; // index of the heading row within the sheet's rows
    int numberCol = -1;
    int nameCol = -1;
    int unitCol = -1;
    int qtyCol = -1;
    int priceCol = -1;
    int valueCol = -1;
    QList<KssGroupRow> groupRows;

    // Indexes of the positions a short text names, ascending, each once:
    // "всички", an id, a dotted range ("1.2–1.5") or the positions under a
    // dotted number ("1.2"), a range of numbers ("3-7"), a list of numbers
    // ("2, 5, 9"), or else a part of a group's title ("земни").
    [[nodiscard]] QList<int> select(const QString &selection) const;

    // The position a tool names: its key, or a number as written that only
    // one position carries. -1 when none; a number that several positions
    // carry is refused with a Bulgarian message naming their keys.
    [[nodiscard]] int positionOf(const QString &reference, QString *error = nullptr) const;
};

// One Bulgarian line telling that the bill repeats its numbers and in which
// sections, and how its positions are named; empty when every number is unique.
[[nodiscard]] QString kssRepeatedNumbersNote(const Kss &kss);

// The refusal of a number that several positions carry: "„2“ е в няколко
// раздела на КСС — посочете позицията с ключа ѝ: I.2, II.2".
[[nodiscard]] QString kssAmbiguousMessage(const QString &reference, const QStringList &keys);

// The stored choice of the bill: its input file and sheets ("КСС" parameter).
struct KssChoice
{
    QString file;
    QStringList sheets;
};

// Column letters of a 0-based index (0 → A, 26 → AA, 702 → AAA).
QString columnLetters(int index);

// Reads a cell as a number: spaces and apostrophes dropped, the thousands
// separator recognised, a decimal comma or point. 0 and *ok false otherwise.
double cellNumber(QString text, bool *ok);

// The JSON-schema properties of one sheet's mapping as the model gives it.
QJsonObject columnsSchema();
// Reads and checks one mapping written by the model; on failure a Bulgarian
// message in *error (the fields set before the failure stay in *out).
bool readColumns(const QJsonObject &json, KssColumns *out, QString *error);
// Mappings per sheet name as stored in an input record's "columns".
QJsonObject columnsToJson(const QHash<QString, KssColumns> &columns);
QHash<QString, KssColumns> columnsFromJson(const QJsonObject &json);

// The first rows of a sheet with row numbers and column letters, for choosing
// columns. headerRow is a sheet row number, or < 1 to find the headings.
QString sheetPreview(const DocSheet &sheet, int headerRow, int maxRows);
// The account of the recognised columns, the counts and the first positions.
QString columnsText(const Kss &kss, bool mapped);

// Role of a heading cell: 0 number, 1 code, 2 name, 3 unit, 4 qty, 5 price,
// 6 value, -1 none.
int headerRole(const QString &cell);
// The number of a part title ("2", "II"), 0 when it cannot be read.
int kssPartNumber(const QString &text);
// Reads the rows of one sheet as a bill-of-quantities table; with a usable
// mapping its heading row and columns, else found from the heading words.
Kss parseKssTable(const QList<QStringList> &rows, const KssColumns *columns, int firstRow);
// Reads every sheet of a workbook and merges the chosen ones (or, with none
// chosen, those with at least minPositions positions).
Kss kssFromBook(const QList<DocSheet> &sheets, const QString &file, const QStringList &chosen,
                int minPositions, const QHash<QString, KssColumns> &columns);
Kss mergeKss(const QList<Kss> &parts);

KssChoice parseKssChoice(const QString &text);
QString formatKssChoice(const KssChoice &choice);

// The bill position named in a basis text: the number after "поз", "поз.",
// "позиция" or after "КСС" and up to twelve non-digits ("КСС № 12" → "12"),
// with the Roman number of its section when it has one ("КСС поз. II.2"),
// else the whole text when it is a dotted number of two parts or more
// (" 1.2. " → "1.2"); empty otherwise.
[[nodiscard]] QString kssIdFromBasis(const QString &basis);

} // namespace tp
