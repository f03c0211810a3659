#include "formats/xlsxbook.h"

#include "formats/ainotice.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace xlsxtext {

QString escape(const QString &text)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F]"));
    QString s = text;
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.remove(control);
    return s;
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace xlsxtext

QString XlsxBook::colName(int column)
{
    QString s;
    int n = column;
    while (n > 0) {
        const int d = n - 1;
        s.prepend(QChar(u'A' + d % 26));
        n = d / 26;
    }
    return s;
}

QString XlsxBook::cleanSheetName(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString s = name;
    s.replace(bad, QStringLiteral(" "));
    if (s.size() > 31)
        s.truncate(31);
    return s.isEmpty() ? QStringLiteral("Лист") : s;
}

QString XlsxBook::quoteSheet(const QString &name)
{
    QString s = cleanSheetName(name);
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

namespace {

// Shifts the A1 references of one unquoted run. Whole-row ranges ("2:2",
// "$3:$5") move too, so that a copy with one row on top still points at the
// same rows; whole-column ranges have no row and stay.
QString shiftRun(const QString &run, int n)
{
    static const QRegularExpression ref(QStringLiteral(
        "(?<![A-Za-z0-9_.$])(\\$?[A-Z]{1,3}\\$?)([0-9]+)(?![0-9A-Za-z_(])"
        "|(?<![A-Za-z0-9_.$:])(\\$?)([0-9]+):(\\$?)([0-9]+)(?![0-9A-Za-z_(.:])"));
    QString out;
    qsizetype last = 0;
    auto row = [n](QStringView digits) { return QString::number(digits.toLongLong() + n); };
    for (auto it = ref.globalMatch(run); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(run).mid(last, m.capturedStart() - last);
        if (m.capturedLength(2) > 0)
            out += m.captured(1) + row(m.capturedView(2));
        else
            out += m.captured(3) + row(m.capturedView(4)) + QLatin1Char(':') + m.captured(5)
                + row(m.capturedView(6));
        last = m.capturedEnd();
    }
    out += QStringView(run).mid(last);
    return out;
}

// The end of a quoted run that starts at `start` (one past its closing quote).
qsizetype quotedEnd(const QString &s, qsizetype start)
{
    const QChar q = s.at(start);
    qsizetype i = start + 1;
    while (i < s.size()) {
        if (s.at(i) == q) {
            if (i + 1 < s.size() && s.at(i + 1) == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

} // namespace

QString XlsxBook::shiftRows(const QString &formula, int n)
{
    if (n == 0)
        return formula;
    QString out;
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar c = formula.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = quotedEnd(formula, i);
            out += QStringView(formula).mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype end = i;
        while (end < formula.size() && formula.at(end) != u'"' && formula.at(end) != u'\'')
            ++end;
        out += shiftRun(formula.mid(i, end - i), n);
        i = end;
    }
    return out;
}

int XlsxBook::addSheet(const QString &name)
{
    Sheet s;
    s.name = cleanSheetName(name);
    sheets.append(s);
    return int(sheets.size() - 1);
}

void XlsxBook::setWidth(int sheet, int column, double width)
{
    sheets[sheet].widths.insert(column, width);
}

int XlsxBook::styleIndex(const XlsxStyle &style)
{
    const qsizetype i = styles.indexOf(style);
    if (i >= 0)
        return int(i);
    styles.append(style);
    return int(styles.size() - 1);
}

XlsxBook::Cell &XlsxBook::cell(int sheet, int row, int column)
{
    return sheets[sheet].cells[row][column];
}

void XlsxBook::setString(int sheet, int row, int column, const QString &text, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    Cell &c = cell(sheet, row, column);
    c.kind = 1;
    c.text = text;
    c.style = s;
}

void XlsxBook::setNumber(int sheet, int row, int column, double value, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    Cell &c = cell(sheet, row, column);
    c.kind = 2;
    c.number = value;
    c.style = s;
}

static QString withoutEquals(const QString &formula)
{
    return formula.startsWith(QLatin1Char('=')) ? formula.mid(1) : formula;
}

void XlsxBook::setFormula(int sheet, int row, int column, const QString &formula, double cached,
                          const XlsxStyle &style)
{
    const int s = styleIndex(style);
    Cell &c = cell(sheet, row, column);
    c.kind = 3;
    c.text = withoutEquals(formula);
    c.number = cached;
    c.style = s;
}

void XlsxBook::setFormulaText(int sheet, int row, int column, const QString &formula,
                              const QString &cached, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    Cell &c = cell(sheet, row, column);
    c.kind = 4;
    c.text = withoutEquals(formula) + QChar(0) + cached;
    c.style = s;
}

void XlsxBook::setStyle(int sheet, int row, int column, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    cell(sheet, row, column).style = s;
}

void XlsxBook::merge(int sheet, int row1, int column1, int row2, int column2)
{
    sheets[sheet].merges.append(colName(column1) + QString::number(row1) + QLatin1Char(':')
                                + colName(column2) + QString::number(row2));
}

void XlsxBook::freeze(int sheet, int row, int column)
{
    sheets[sheet].freezeRow = row;
    sheets[sheet].freezeCol = column;
}

void XlsxBook::addChart(int sheet, const XlsxChart &chart)
{
    if (sheet < 0 || sheet >= sheets.size())
        return;
    sheets[sheet].charts.append(chart);
}

namespace {

void shiftCell(XlsxBook::Cell &c)
{
    if (c.kind == 3) {
        c.text = XlsxBook::shiftRows(c.text, 1);
    } else if (c.kind == 4) {
        const qsizetype zero = c.text.indexOf(QChar(0));
        if (zero < 0)
            c.text = XlsxBook::shiftRows(c.text, 1);
        else
            c.text = XlsxBook::shiftRows(c.text.left(zero), 1) + c.text.mid(zero);
    }
}

void shiftSheet(XlsxBook::Sheet &s)
{
    QMap<int, QMap<int, XlsxBook::Cell>> moved;
    for (auto r = s.cells.cbegin(); r != s.cells.cend(); ++r) {
        QMap<int, XlsxBook::Cell> row = r.value();
        for (XlsxBook::Cell &c : row)
            shiftCell(c);
        moved.insert(r.key() + 1, row);
    }
    s.cells = moved;
    for (QString &m : s.merges)
        m = XlsxBook::shiftRows(m, 1);
    if (s.freezeRow > 1)
        ++s.freezeRow;
    for (XlsxChart &ch : s.charts) {
        ch.categories = XlsxBook::shiftRows(ch.categories, 1);
        for (XlsxChart::Series &se : ch.series)
            se.values = XlsxBook::shiftRows(se.values, 1);
        ++ch.fromRow;
        ++ch.toRow;
    }
}

} // namespace

XlsxBook XlsxBook::withNotice() const
{
    XlsxBook copy = *this;
    XlsxStyle style;
    style.bold = true;
    style.size = 11;
    style.color = QStringLiteral("C00000");
    for (int i = 0; i < copy.sheets.size(); ++i) {
        shiftSheet(copy.sheets[i]);
        copy.setString(i, 1, 1, ainotice::text(), style);
    }
    return copy;
}
