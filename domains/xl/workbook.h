#pragma once
// An own workbook: sheets of cells written by the agent, kept as a plain
// text form (xl::parse, xl::render), and the small operations the writing
// tool edits it with.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace xl {

// The key of a cell within a sheet: ordering by key orders row by row.
inline quint64 cellKey(int row, int col)
{
    return (quint64(row) << 20) | quint64(col);
}
inline int keyRow(quint64 key)
{
    return int(key >> 20);
}
inline int keyCol(quint64 key)
{
    return int(key & 0xFFFFF);
}

// One cell value of an own workbook.
struct TCell
{
    enum Kind : qint32 { Number = 0, Text = 1, Formula = 2 };

    Kind kind = Number;
    double number = 0; // a Number's value
    QString text;      // a Text's text, or a Formula without its "="

    bool operator==(const TCell &o) const { return kind == o.kind && number == o.number && text == o.text; }
};

// One style line of a sheet.
struct Style
{
    QString range; // trimmed and upper-cased
    bool bold = false;
    bool italic = false;
    bool border = false;
    bool wrap = false;
    QString fill;   // RRGGBB upper case, empty when not set
    QString color;  // the font colour, the same form
    QString format; // the number format as written
    QString align;  // "ляво", "център", "дясно" or empty
    double size = 0; // points, 6 to 72; 0 when not set

    bool operator==(const Style &o) const
    {
        return range == o.range && bold == o.bold && italic == o.italic && border == o.border && wrap == o.wrap
            && fill == o.fill && color == o.color && format == o.format && align == o.align && size == o.size;
    }
};

struct Sheet
{
    QString name;
    QMap<quint64, TCell> cells; // by cellKey
    QMap<int, double> widths;   // column → width, 0 < width ≤ 255
    QStringList merges;
    QString freeze;
    QList<Style> styles;
    QStringList cleared;

    // Removes the cells of the rectangle; a first row of 0 means every row.
    void clear(int row1, int col1, int row2, int col2);
    // The largest used row; 0 for an empty sheet.
    [[nodiscard]] int lastRow() const;
    // The largest used column plus one; 0 for an empty sheet.
    [[nodiscard]] int colCount() const;

    bool operator==(const Sheet &o) const
    {
        return name == o.name && cells == o.cells && widths == o.widths && merges == o.merges && freeze == o.freeze
            && styles == o.styles && cleared == o.cleared;
    }
};

struct Workbook
{
    QString title;
    QString base; // the base workbook's input name; empty for a new book
    QList<Sheet> sheets;
    QStringList errors; // messages of xl::parse, each "ред N: …"

    // The first sheet named as the trimmed argument, ignoring case; -1 if none.
    [[nodiscard]] int sheetIndex(const QString &name) const;
    [[nodiscard]] int cellCount() const;

    bool operator==(const Workbook &o) const
    {
        return title == o.title && base == o.base && sheets == o.sheets && errors == o.errors;
    }
};

// One cell value of the text form: "=…" a formula, "'…" a text, a number
// with a decimal comma and grouped digits, else a text.
[[nodiscard]] TCell cellFromText(const QString &text);
// The value as a cell line writes it.
[[nodiscard]] QString cellToText(const TCell &cell);
// A number as the text form writes it: up to 15 significant digits, a
// decimal comma, never an exponent.
[[nodiscard]] QString numberText(double value);
// A value escaped for a cell line (line feeds, backslashes and bars).
[[nodiscard]] QString escapeCellText(const QString &text);

[[nodiscard]] bool validSheetName(const QString &name, QString *reason = nullptr);
[[nodiscard]] bool validBookName(const QString &name);

// The attribute text of a style line.
[[nodiscard]] QString styleText(const Style &style);
// Reads a style line's range and attributes; on failure *out is untouched
// and *reason says why.
[[nodiscard]] bool parseStyle(const QString &range, const QString &attributes, Style *out, QString *reason);

// Reads the text form; never fails, every problem is a message in errors.
[[nodiscard]] Workbook parse(const QString &text);
// Writes the text form.
[[nodiscard]] QString render(const Workbook &book);

} // namespace xl
