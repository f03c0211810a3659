// Reading analyses from a sheet laid out as the analyses workbook writes its
// "Анализи" sheet: a header row per analysis ("1.2. Name", unit "за м3" in
// G), a title row per kind, resource rows and the closing rows.
#include "domains/an/export.h"
#include "domains/an/loader.h"

#include <QRegularExpression>

namespace an {

namespace {

// Compiled once, on first use, and only read afterwards: the price library
// reads sheets on its worker thread.
const QRegularExpression &sheetHeaderPattern()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("^(\\S+?)\\.\\s+(.+)$"));
        r.optimize();
        return r;
    }();
    return re;
}

QString sheetCell(const QList<QString> &row, int column)
{
    return column < row.size() ? row.at(column).trimmed() : QString();
}

struct SheetState
{
    qsizetype current = -1; // index of the analysis being read
    Kind kind = Kind::Labour;
    bool inSection = false;
};

// A header row starts a new analysis; false when the row is none.
bool sheetHeader(Book &book, SheetState &state, const QString &a, const QString &b, const QString &g)
{
    const bool unitGiven = g.startsWith(QStringLiteral("за "));
    if (!unitGiven && !b.isEmpty())
        return false;
    const QRegularExpressionMatch m = sheetHeaderPattern().match(a);
    if (!m.hasMatch())
        return false;
    Analysis analysis;
    analysis.code = m.captured(1);
    analysis.name = m.captured(2).simplified();
    if (unitGiven)
        analysis.unit = g.mid(3).trimmed();
    book.analyses.append(analysis);
    state.current = book.analyses.size() - 1;
    state.inSection = false;
    return true;
}

bool sheetKind(const QString &b, Kind *kind)
{
    for (Kind k : kKinds) {
        if (b == kindName(k)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// A resource row of the current section; rows without a norm give nothing.
void sheetResource(Book &book, const SheetState &state, const QList<QString> &row, const QString &b)
{
    double norm = 0;
    if (!parseNumber(sheetCell(row, 3), &norm))
        return;
    double coefficient = 1;
    if (!parseNumber(sheetCell(row, 4), &coefficient))
        coefficient = 1;
    double price = 0;
    if (!parseNumber(sheetCell(row, 5), &price))
        price = 0;
    addResource(book, state.kind, b, sheetCell(row, 2), price);
    if (state.kind == Kind::Labour && price > 0)
        book.params.hourlyRate = price;
    Line line;
    line.kind = state.kind;
    line.resource = b;
    line.norm = norm;
    line.coefficient = coefficient > 0 ? coefficient : 1;
    book.analyses[state.current].lines.append(line);
}

void sheetRow(Book &book, SheetState &state, const QList<QString> &row)
{
    const QString a = sheetCell(row, 0);
    const QString b = sheetCell(row, 1);
    if (sheetHeader(book, state, a, b, sheetCell(row, 6)) || state.current < 0)
        return;
    Kind kind = Kind::Labour;
    if (a.isEmpty() && sheetKind(b, &kind)) {
        state.kind = kind;
        state.inSection = true;
    } else if (b.startsWith(QStringLiteral("Допълнителни разходи")) || b == QStringLiteral("Общо")) {
        state.inSection = false;
    } else if (state.inSection && !b.isEmpty()) {
        sheetResource(book, state, row, b);
    }
}

} // namespace

Book parseAnalysesSheet(const QList<QList<QString>> &rows)
{
    Book book;
    SheetState state;
    for (const QList<QString> &row : rows)
        sheetRow(book, state, row);
    book.analyses.removeIf([](const Analysis &a) { return a.lines.isEmpty(); });
    return book;
}

} // namespace an
