#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The look of one cell; two styles are the same style when every field is
// equal.
struct XlsxStyle
{
    bool bold = false;
    bool italic = false;
    double size = 10;
    QString color;     // font colour RRGGBB; empty: automatic
    QString fill;      // solid background RRGGBB; empty: none
    QString numFmt;    // number format code; empty: General
    int align = 0;     // 0 general, 1 left, 2 center, 3 right
    bool wrap = false;
    bool border = false; // thin grey border on all sides
    int rotation = 0;
    QString topBorder; // colour RRGGBB of a thick top border; empty: none

    bool operator==(const XlsxStyle &) const = default;
};

// One bar or line chart drawn over a sheet.
struct XlsxChart
{
    struct Series
    {
        QString name;
        QString values;
        QString color; // empty: "4472C4" for bars, "C00000" for lines
        bool line = false;
    };
    QString title;
    QString categories;
    QList<Series> series;
    bool stacked = false;
    int fromCol = 1;
    int fromRow = 1;
    int toCol = 1;
    int toRow = 1;
    QString xTitle;
    QString yTitle;
};

// A workbook built in memory for an export and written as an XLSX package.
// Rows and columns are 1-based; sheets are addressed by their 0-based index.
class XlsxBook
{
public:
    struct Cell
    {
        // 0 style only, 1 text, 2 number, 3 formula with a cached number,
        // 4 formula with a cached text (formula, U+0000, text in `text`).
        int kind = 0;
        QString text;
        double number = 0;
        int style = 0;
    };
    struct Sheet
    {
        QString name;
        QMap<int, QMap<int, Cell>> cells;
        QMap<int, double> widths;
        QStringList merges;
        int freezeRow = 0;
        int freezeCol = 0;
        QList<XlsxChart> charts;
    };

    QList<Sheet> sheets;
    bool notice = true;
    QList<XlsxStyle> styles { XlsxStyle() };

    static QString colName(int column);
    static QString quoteSheet(const QString &name);
    static QString cleanSheetName(const QString &name);
    static QString shiftRows(const QString &formula, int n);

    int addSheet(const QString &name);
    void setWidth(int sheet, int column, double width);
    int styleIndex(const XlsxStyle &style);
    Cell &cell(int sheet, int row, int column);
    void setString(int sheet, int row, int column, const QString &text, const XlsxStyle &style = {});
    void setNumber(int sheet, int row, int column, double value, const XlsxStyle &style = {});
    void setFormula(int sheet, int row, int column, const QString &formula, double cached,
                    const XlsxStyle &style = {});
    void setFormulaText(int sheet, int row, int column, const QString &formula,
                        const QString &cached, const XlsxStyle &style = {});
    void setStyle(int sheet, int row, int column, const XlsxStyle &style);
    void merge(int sheet, int row1, int column1, int row2, int column2);
    void freeze(int sheet, int row, int column);
    void addChart(int sheet, const XlsxChart &chart);

    // A copy with the notice on machine-generated content in row 1 of every
    // sheet and everything else one row lower.
    [[nodiscard]] XlsxBook withNotice() const;
    // Writes the book as it stands; false (and *error) when it failed.
    [[nodiscard]] bool write(const QString &path, QString *error = nullptr) const;
    // Writes withNotice() when `notice` is set, else the book itself.
    [[nodiscard]] bool save(const QString &path, QString *error = nullptr) const;
    // The package bytes that write() puts into the file; false when the
    // archive could not be built.
    [[nodiscard]] bool package(QByteArray *out) const;
};

// The one-sheet export of check findings: notice row, header row with an
// autofilter, data rows.
struct XlsxSheet
{
    QString name;
    QStringList headers;
    QList<QStringList> rows;
    QList<int> widths;
};

[[nodiscard]] bool writeXlsx(const QString &path, const XlsxSheet &sheet, QString *error = nullptr);

namespace xlsxtext {
// "&", "<", ">" and '"' escaped, control characters but tab, LF and CR removed.
QString escape(const QString &text);
// Qt's shortest round-trip form; infinite and NaN give "0".
QString number(double value);
} // namespace xlsxtext
