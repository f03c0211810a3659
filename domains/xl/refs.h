#pragma once
#include <QList>
#include <QString>

// Cell references in the A1 style and the text side of formulas. Rows count
// from 1 (to 1048576), columns from 0 (A) to 16383 (XFD).
namespace xl {

inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxCol = 16383;

// One reference as read; row -1 for whole columns; row and col both -1 when
// the text is no reference.
struct RefParts
{
    int row = -1;
    int col = -1;
    bool rowAbsolute = false;
    bool colAbsolute = false;

    bool valid() const { return col >= 0; }
};

// One lexical unit of a formula.
struct Token
{
    enum Kind {
        Number = 0,
        String = 1,
        Name = 2,
        Ref = 3,
        SheetPrefix = 4,
        Operator = 5,
        LeftParen = 6,
        RightParen = 7,
        Separator = 8,
        Colon = 9,
        Bad = 10,
        End = 11,
    };

    Kind kind = End;
    QString text;
    double number = 0;
    int pos = 0; // index of the first character in the formula
    int len = 0; // characters covered, quotes and a trailing "!" included
};

[[nodiscard]] RefParts readRef(const QString &text);
// A single cell, the text trimmed; the outputs are untouched on failure.
[[nodiscard]] bool parseCellRef(const QString &text, int *row, int *col);
// One reference or two joined by ":", ordered; whole columns give rows 0 and 0.
[[nodiscard]] bool parseRange(const QString &text, int *row1, int *col1, int *row2, int *col2);
[[nodiscard]] QString colLetters(int col);
[[nodiscard]] QString cellName(int row, int col);

// The tokens of a formula without its leading "="; always ends with one End.
[[nodiscard]] QList<Token> tokenize(const QString &formula);
// The stored form of a formula: no leading "=", commas between arguments and
// a decimal point.
[[nodiscard]] QString normalizeFormula(const QString &text);
// The formula as it reads when copied dRow rows down and dCol columns right.
[[nodiscard]] QString shiftFormula(const QString &formula, int dRow, int dCol);
// The formula as a workbook file holds it: every call of a function that
// came after the file format's first version carries the prefix "_xlfn."
// ("_xlfn._xlws." for SORT and FILTER), without which spreadsheet programs
// show #NAME?. A prefix already written is kept; nothing else changes.
[[nodiscard]] QString withFilePrefixes(const QString &formula);
// A function name without the file format's "_xlfn." and "_xlws." prefixes.
[[nodiscard]] QString withoutFilePrefixes(const QString &name);

} // namespace xl
