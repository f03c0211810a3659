/*
 * Serves cells to code that reads through xl::Source, from hashes a test fills beforehand. Every
 * helper that sets a cell ends in the put() taking row and column, which stores it and widens the
 * sheet's extent; cell() finds it again by the same key. sameValue() then checks a result and
 * words the difference for the failure message.
 */
#pragma once
// An in-memory cell source: sheets of cells set in code, each with or without
// a stored result.
#include "domains/xl/calc.h"
#include "domains/xl/refs.h"

#include <QList>
#include <QTest>

namespace xltest {

class MemSource : public xl::Source
{
public:
    struct Sheet
    {
        QString name;
        // Each sheet has its own hash, so the sheet part of the key is 0 in put() and cell()
        // alike, whatever the sheet's index.
        QHash<quint64, xl::CellView> cells;
        int rows = 0;
        int cols = 0;
    };

    QList<Sheet> sheets;

    explicit MemSource(const QStringList &names = {QStringLiteral("Лист1")})
    {
        for (const QString &n : names)
            sheets.append(Sheet{n, {}, 0, 0});
    }

    int sheetCount() const override { return int(sheets.size()); }
    // Ignores case and returns the first match, or -1, which cell() and extent() accept as a sheet
    // without cells.
    int sheetIndex(const QString &name) const override
    {
        for (int i = 0; i < sheets.size(); ++i) {
            if (sheets.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    // Leaves *out untouched when it returns false.
    bool cell(int sheet, int row, int col, xl::CellView *out) const override
    {
        if (sheet < 0 || sheet >= sheets.size())
            return false;
        const auto it = sheets.at(sheet).cells.constFind(xl::Calc::key(0, row, col));
        if (it == sheets.at(sheet).cells.constEnd())
            return false;
        *out = *it;
        return true;
    }
    void extent(int sheet, int *rows, int *cols) const override
    {
        *rows = sheet >= 0 && sheet < sheets.size() ? sheets.at(sheet).rows : 0;
        *cols = sheet >= 0 && sheet < sheets.size() ? sheets.at(sheet).cols : 0;
    }

    // The sheet must already exist in the list. A second put() on the same address replaces the
    // cell, but the extent never shrinks.
    void put(int sheet, int row, int col, const xl::CellView &v)
    {
        Sheet &s = sheets[sheet];
        s.cells.insert(xl::Calc::key(0, row, col), v);
        // Rows count from 1 and columns from 0: C5 arrives as row 5, column 2 and makes the extent
        // at least 5 rows by 3 columns.
        s.rows = std::max(s.rows, row);
        s.cols = std::max(s.cols, col + 1);
    }
    void put(int sheet, const QString &ref, const xl::CellView &v)
    {
        int row = 0;
        int col = 0;
        // Aborts the whole run, so a mistyped reference can't end up as a cell at 0, 0.
        if (!xl::parseCellRef(ref, &row, &col))
            qFatal("bad reference in a test: %s", qPrintable(ref));
        put(sheet, row, col, v);
    }
    void formula(const QString &ref, const QString &f, int sheet = 0) { put(sheet, ref, {{}, f, false}); }
    void stored(const QString &ref, const QString &f, const xl::Value &result, int sheet = 0)
    {
        put(sheet, ref, {result, f, true});
    }
    void plain(const QString &ref, const xl::Value &v, int sheet = 0) { put(sheet, ref, {v, {}, false}); }

    // Cells written as "A1:5" (a number), "A1:'5" (a text), "A1:TRUE",
    // "A1:=B1" (a formula), "A1:#DIV/0!" (an error).
    void fill(const QStringList &cells)
    {
        for (const QString &c : cells) {
            const int colon = c.indexOf(QLatin1Char(':'));
            const QString ref = c.left(colon);
            const QString content = c.mid(colon + 1);
            if (content.startsWith(QLatin1Char('=')))
                formula(ref, content.mid(1));
            else if (content.startsWith(QLatin1Char('\'')))
                plain(ref, xl::Value::str(content.mid(1)));
            else if (content == QLatin1String("TRUE") || content == QLatin1String("FALSE"))
                plain(ref, xl::Value::boolean(content == QLatin1String("TRUE")));
            else if (content.startsWith(QLatin1Char('#')))
                plain(ref, xl::Value::error(content));
            else
                plain(ref, xl::Value::num(content.toDouble()));
        }
    }
};

// Compares a value with its expected kind and number or text.
inline bool sameValue(const xl::Value &got, int kind, double number, const QString &text, QString *why)
{
    bool same = int(got.kind) == kind;
    // The plain comparison lets equal infinities pass, which the fuzzy one rejects. An expected 0
    // is matched by 0 alone, as the fuzzy tolerance is relative.
    if (same && (kind == xl::Value::Number || kind == xl::Value::Bool))
        same = got.number == number || qFuzzyCompare(got.number, number);
    if (same && kind != xl::Value::Number && kind != xl::Value::Bool)
        same = got.text == text;
    // Written only on a mismatch; 17 significant digits tell any two doubles apart.
    if (!same)
        *why = QStringLiteral("got kind %1, number %2, text \"%3\"")
                   .arg(int(got.kind))
                   .arg(got.number, 0, 'g', 17)
                   .arg(got.text);
    return same;
}

} // namespace xltest
