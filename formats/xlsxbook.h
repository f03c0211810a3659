#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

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

// The cells of one sheet, kept compactly: rows in row order, the cells of a
// row in column order, every text in one UTF-8 buffer. Texts of text cells
// and cached texts are kept XML-escaped, as the sheet gets them; formulas as
// given, so that the writer can move their rows while it writes them.
class XlsxCells
{
public:
    struct Slot
    {
        double number = 0;
        quint32 text = 0; // where the cell's texts start in the buffer
        qint32 column = 0;
        qint32 style = 0;
        quint8 kind = 0; // as XlsxBook::Cell::kind
    };
    using Row = std::vector<Slot>;

    // The cell, made (style only, style 0) when missing.
    Slot &at(int row, int column);
    [[nodiscard]] const Slot *find(int row, int column) const;
    // Store the texts of a cell and return where they start: a text escaped
    // for XML, a formula as it is, or a formula and its escaped cached text.
    [[nodiscard]] quint32 storeText(QStringView text);
    [[nodiscard]] quint32 storeFormula(QStringView formula);
    [[nodiscard]] quint32 storeFormulaText(QStringView formula, QStringView cached);
    // The first or second text stored at `at`.
    [[nodiscard]] QByteArrayView text(quint32 at, int index = 0) const;
    [[nodiscard]] const std::map<int, Row> &rows() const { return m_rows; }
    // The texts outgrew what a plain ZIP can hold; the sheet cannot be written.
    [[nodiscard]] bool overflowed() const { return m_overflow; }

private:
    // Appends one text behind its length.
    void append(QStringView text, bool escaped);

    std::map<int, Row> m_rows;
    QByteArray m_texts;
    bool m_overflow = false;
};

// A workbook built in memory for an export and written as an XLSX package.
// Rows and columns are 1-based; sheets are addressed by their 0-based index.
class XlsxBook
{
public:
    // What a cell holds, as cellAt() reads it back.
    struct Cell
    {
        // 0 style only, 1 text, 2 number, 3 formula with a cached number,
        // 4 formula with a cached text.
        int kind = 0;
        // 1: the text as the sheet gets it (XML-escaped); 3: the formula;
        // 4: the formula, U+0000 and the cached text as the sheet gets it.
        QString text;
        double number = 0;
        int style = 0;
    };
    struct Sheet
    {
        QString name;
        XlsxCells cells;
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
    // The style of the notice on machine-generated content.
    static XlsxStyle noticeStyle();

    int addSheet(const QString &name);
    void setWidth(int sheet, int column, double width);
    int styleIndex(const XlsxStyle &style);
    [[nodiscard]] Cell cellAt(int sheet, int row, int column) const;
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

    // Writes the book as it stands; false (and *error) when it failed.
    [[nodiscard]] bool write(const QString &path, QString *error = nullptr) const;
    // Writes the book with the notice on machine-generated content in row 1
    // of every sheet and everything else one row lower when `notice` is set
    // (the rows move as they are written: references in formulas, merges,
    // panes and charts with them), else the book itself.
    [[nodiscard]] bool save(const QString &path, QString *error = nullptr) const;
    // The package bytes that write() puts into the file; false when the
    // archive could not be built.
    [[nodiscard]] bool package(QByteArray *out) const;

private:
    // The package, with the notice on top of every sheet when asked.
    [[nodiscard]] bool build(QByteArray *out, bool withNotice) const;

    int m_lastStyle = 0;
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
// The UTF-8 of a text appended to `out` in one pass, escaped as escape()
// escapes when `escaped` is set; a lone surrogate is written as "?", as
// QString::toUtf8 writes it.
void appendUtf8(QByteArray &out, QStringView text, bool escaped);
// Qt's shortest round-trip form; infinite and NaN give "0".
QString number(double value);
// number() as Latin-1 at `out`, which has room for 32 characters; returns
// the end.
char *writeNumber(char *out, double value);
} // namespace xlsxtext
