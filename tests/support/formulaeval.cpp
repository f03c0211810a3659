/*
 * Recomputes the formulas of a spreadsheet from its XML and compares the results with the values
 * stored beside them. fromGolden() splits a text dump into parts and reads them into a Workbook;
 * evaluate() and mismatches() then make an Evaluator, whose Parser computes a formula while
 * reading it and calls back for cells, ranges and functions. Cells with a formula are computed
 * anew, following references from cell to cell, and their stored values serve just for the
 * comparison. Errors travel as ordinary values, so each operation has to check for them before
 * using a number or text.
 */
#include "support/formulaeval.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <vector>

namespace formulaeval {

const Sheet *Workbook::sheet(const QString &name) const
{
    // Case is ignored, as spreadsheets do for sheet names. The pointer goes into the list of
    // sheets and holds while that list is unchanged.
    for (const Sheet &s : sheets) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

namespace {

// The parts of a golden text, by part name.
QList<std::pair<QString, QByteArray>> splitParts(const QByteArray &text)
{
    QList<std::pair<QString, QByteArray>> parts;
    for (const QByteArray &line : text.split('\n')) {
        // A line such as "=== xl/workbook.xml" opens a part, and lines before the first such line
        // are dropped.
        if (line.startsWith("=== ")) {
            parts.append({QString::fromUtf8(line.mid(4)).trimmed(), QByteArray()});
        } else if (!parts.isEmpty()) {
            // split() took the newline away, so it is put back. A blank line too many at the end
            // does no harm after an XML root.
            parts.last().second += line + '\n';
        }
    }
    return parts;
}

// Cells refer to these strings by position, so each si must give exactly one entry, even an empty
// one. Formatted text is spread over several t elements, which are joined here.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si"))
            current.clear();
        else if (r.isStartElement() && r.name() == QLatin1String("t"))
            current += r.readElementText();
        else if (r.isEndElement() && r.name() == QLatin1String("si"))
            out << current;
    }
    return out;
}

Sheet readSheet(const QString &name, const QByteArray &xml, const QStringList &strings)
{
    Sheet sheet;
    sheet.name = name;
    QXmlStreamReader r(xml);
    QString ref;
    QString type;
    Cell cell;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto n = r.name();
            if (n == QLatin1String("c")) {
                // Keys of the cell table are plain references such as B7, without dollar signs,
                // since lookups build them from column letters and a row number.
                ref = r.attributes().value(QLatin1String("r")).toString().remove(QLatin1Char('$'));
                type = r.attributes().value(QLatin1String("t")).toString();
                cell = Cell();
                // Marks stored text: "str" is a formula's text result, "inlineStr" text within the
                // cell and "s" a shared string. Numbers, booleans and error codes stay unmarked.
                cell.isText = type == QLatin1String("str") || type == QLatin1String("inlineStr")
                              || type == QLatin1String("s");
            } else if (n == QLatin1String("f")) {
                cell.formula = r.readElementText().trimmed();
            } else if (n == QLatin1String("v")) {
                QString v = r.readElementText();
                // For type "s" the element holds an index: 3 stands for the fourth shared string.
                // An index outside the list gives an empty string.
                if (type == QLatin1String("s"))
                    v = strings.value(v.toInt());
                cell.cached = v;
                cell.hasCached = true;
            } else if (n == QLatin1String("t") && type == QLatin1String("inlineStr")) {
                // Inline text may come in several t elements, so it is added to what is there, not
                // assigned.
                cell.cached += r.readElementText();
                cell.hasCached = true;
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            // The cell is stored at its end tag, when both formula and value have been read. One
            // without a reference has no key and is dropped.
            if (!ref.isEmpty())
                sheet.cells.insert(ref, cell);
        }
    }
    return sheet;
}

// ---- values ---------------------------------------------------------------

struct Range
{
    QString sheet;
    // Columns and rows count from 1, so D7:E9 is held as 4, 7, 5, 9.
    int col1 = 0, row1 = 0, col2 = 0, row2 = 0; // row 0…: a whole column range
};

// One record for all kinds of result: number serves Number, text serves both Text and the code of
// an Error, range serves Area, and items with rows and cols serve Array. An Area is just an
// address; its cells are read when a function or operator needs them.
struct Value
{
    // Array: the values of a range or of an operation over ranges, row by row.
    enum Type { Number, Text, Error, Area, Array } type = Number;
    double number = 0;
    QString text;
    Range range;
    // Row by row: the item in row i and column j, both from 0, is at i * cols + j.
    std::vector<Value> items;
    int rows = 0;
    int cols = 0;

    static Value num(double d)
    {
        Value v;
        v.number = d;
        return v;
    }
    static Value str(const QString &s)
    {
        Value v;
        v.type = Text;
        v.text = s;
        return v;
    }
    static Value err(const QString &e)
    {
        Value v;
        v.type = Error;
        v.text = e;
        return v;
    }
};

bool truthy(const Value &v)
{
    // Any text that isn't empty is true, also "0". Errors must be sorted out before this call,
    // because their code is text too and would count as true.
    return v.type == Value::Number ? v.number != 0 : !v.text.isEmpty();
}

// A number as the spreadsheet turns it into text: up to 15 significant digits.
QString numberText(double d)
{
    return QString::number(d, 'g', 15);
}

// A comparison of two single values: 1 or 0.
Value compare(const QString &op, const Value &l, const Value &r)
{
    if (l.type == Value::Error)
        return l;
    if (r.type == Value::Error)
        return r;
    // With a number on one side and text on the other, the number's text field is empty, so the
    // number sorts before any non-empty text.
    int c = 0;
    if (l.type == Value::Text || r.type == Value::Text)
        c = l.text.compare(r.text, Qt::CaseInsensitive);
    else
        c = l.number < r.number ? -1 : (l.number > r.number ? 1 : 0);
    bool result = false;
    if (op == QLatin1String("=")) result = c == 0;
    else if (op == QLatin1String("<>")) result = c != 0;
    else if (op == QLatin1String("<")) result = c < 0;
    else if (op == QLatin1String(">")) result = c > 0;
    else if (op == QLatin1String("<=")) result = c <= 0;
    else result = c >= 0;
    return Value::num(result ? 1 : 0);
}

int columnNumber(const QString &letters)
{
    int n = 0;
    // Letters are digits from 1 to 26 with no zero: AB is 1 * 26 + 2 = 28.
    for (QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

QString columnLetters(int n)
{
    QString s;
    while (n > 0) {
        // The reverse of columnNumber(). Taking 1 off first makes up for the missing zero: 28
        // gives 27 % 26 = 1, B, then 27 / 26 = 1, A, so AB; 26 gives 25, Z, and stops.
        const int d = (n - 1) % 26;
        s.prepend(QChar('A' + d));
        n = (n - 1) / 26;
    }
    return s;
}

// The spreadsheet's ROUND: the value at 15 significant digits, halves away
// from zero.
double roundLikeSheet(double x, int digits)
{
    if (!std::isfinite(x))
        return x;
    // Settling removes binary tails that would tip a half the wrong way. 1.005 times 100 comes out
    // just below 100.5 and would round to 100; at 15 digits it is 100.5, which rounds to 101 and
    // gives 1.01.
    const double settled = QString::number(x, 'g', 15).toDouble();
    // Negative digits round to tens and hundreds: with -2, 1250 becomes 12.5, then 13, then 1300.
    const double f = std::pow(10.0, digits);
    const double scaled = QString::number(settled * f, 'g', 15).toDouble();
    const double r = std::round(scaled) / f;
    // Turns a negative zero, as from rounding -0.4, into a plain 0, which otherwise would show as
    // "-0".
    return r == 0.0 ? 0.0 : r;
}

// The spreadsheet's ROUNDUP: away from zero, from the value at 15
// significant digits.
double roundUpLikeSheet(double x, int digits)
{
    if (!std::isfinite(x))
        return x;
    const double f = std::pow(10.0, digits);
    // Without settling, 0.07 times 100 is a hair above 7 and would go up to 8; at 15 digits it is
    // 7, and 0.07 stays 0.07.
    const double scaled = QString::number(QString::number(x, 'g', 15).toDouble() * f, 'g', 15).toDouble();
    // ceil() goes towards positive infinity, so a negative number is turned round first: -2.1 with
    // 0 digits gives -3, not -2.
    const double r = (scaled < 0 ? -std::ceil(-scaled) : std::ceil(scaled)) / f;
    return r == 0.0 ? 0.0 : r;
}

// Computes formulas against one workbook, held by reference: the book must outlive the evaluator
// and stay unchanged, because results once computed are kept.
class Evaluator
{
public:
    explicit Evaluator(const Workbook &book) : m_book(book) {}

    Value cellValue(const QString &sheet, const QString &ref)
    {
        const Sheet *s = m_book.sheet(sheet);
        if (!s)
            return Value::err(QStringLiteral("#REF!"));
        const auto it = s->cells.constFind(ref);
        if (it == s->cells.cend() || (it->formula.isEmpty() && !it->hasCached))
            return Value::num(0); // a blank cell
        if (it->formula.isEmpty()) {
            if (it->isText)
                return Value::str(it->cached);
            bool ok = false;
            // An unmarked cell can hold something that is no number, such as an error code. It
            // then comes back as Text, not as Error.
            const double d = it->cached.toDouble(&ok);
            return ok ? Value::num(d) : Value::str(it->cached);
        }
        // The key uses the sheet's own spelling of its name, so references that differ in case
        // share one result.
        const QString key = s->name + QLatin1Char('!') + ref;
        const auto memo = m_memo.constFind(key);
        if (memo != m_memo.cend())
            return *memo;
        // The cell's formula is still running further up the call stack. With A1 = B1 + 1 and B1 =
        // A1, asking for A1 comes back to A1 here and gets an error instead of recursing without
        // end.
        if (m_busy.contains(key))
            return Value::err(QStringLiteral("#CIRC!"));
        m_busy.insert(key);
        const Value v = formula(s->name, it->formula);
        m_busy.remove(key);
        m_memo.insert(key, v);
        return v;
    }

    Value formula(const QString &sheet, const QString &text)
    {
        // The text has no leading equals sign, as in the f element; with one, the result is
        // #PARSE!.
        Parser p{this, sheet, text, 0};
        Value v = p.expression();
        p.skipSpace();
        // The parser stops at the first thing it can't continue with, so leftover text means a
        // formula it didn't understand. For "1 2" it stops at the 2.
        if (p.pos != text.size())
            return Value::err(QStringLiteral("#PARSE!"));
        return scalar(v);
    }

    // SUBTOTAL leaves out cells that are subtotals themselves, so amounts aren't counted twice:
    // over 10, 20 and their subtotal 30 it gives 30, not 60. The formula has to begin with the
    // call; one wrapped in ROUND doesn't count.
    bool isSubtotal(const QString &sheet, const QString &ref) const
    {
        const Sheet *s = m_book.sheet(sheet);
        // The empty iterator merely fills the type of the expression; s is tested first below, so
        // it is not compared.
        const auto it = s ? s->cells.constFind(ref) : QHash<QString, Cell>::const_iterator();
        return s && it != s->cells.cend() && it->formula.startsWith(QLatin1String("SUBTOTAL("), Qt::CaseInsensitive);
    }

    // The references of a range that hold a cell, row by row.
    QStringList refs(const Range &r) const
    {
        QStringList out;
        const Sheet *s = m_book.sheet(r.sheet);
        if (!s)
            return out;
        int row1 = r.row1, row2 = r.row2;
        if (row1 == 0) { // whole columns: the rows the sheet has
            row2 = 0;
            static const QRegularExpression rowRe(QStringLiteral("\\d+$"));
            for (auto it = s->cells.cbegin(); it != s->cells.cend(); ++it)
                row2 = std::max(row2, rowRe.match(it.key()).captured().toInt());
            row1 = 1;
        }
        // The order matters to vlookup(), which takes the first match and so the topmost row.
        // Cells the sheet doesn't hold are left out, which keeps whole columns cheap for sum() and
        // maximum().
        for (int row = row1; row <= row2; ++row) {
            for (int col = r.col1; col <= r.col2; ++col) {
                const QString ref = columnLetters(col) + QString::number(row);
                if (s->cells.contains(ref))
                    out << ref;
            }
        }
        return out;
    }

    // Whether a value stands for more than one cell.
    static bool multi(const Value &v)
    {
        if (v.type == Value::Array)
            return v.items.size() != 1;
        // A whole column counts as several cells even when the sheet has a single row, while a
        // lone reference such as A1 doesn't and is read by scalar().
        return v.type == Value::Area
               && (v.range.row1 == 0 || v.range.col1 != v.range.col2 || v.range.row1 != v.range.row2);
    }

    // The values of a range (blank cells as 0), an array, or one value as a
    // one-cell array.
    Value toArray(const Value &v)
    {
        if (v.type == Value::Array)
            return v;
        Value out;
        out.type = Value::Array;
        if (v.type != Value::Area) {
            out.items.push_back(v);
            out.rows = out.cols = 1;
            return out;
        }
        int row1 = v.range.row1, row2 = v.range.row2;
        if (row1 == 0) {
            row1 = 1;
            row2 = lastRow(v.range.sheet);
        }
        // An empty sheet has last row 0, which gives an array of no rows instead of a negative
        // count.
        out.rows = std::max(row2 - row1 + 1, 0);
        out.cols = v.range.col2 - v.range.col1 + 1;
        // Blank cells keep their place here, unlike in refs(), because items of two ranges are
        // paired by position. Leaving one out would shift all the pairs after it.
        for (int row = row1; row <= row2; ++row) {
            for (int col = v.range.col1; col <= v.range.col2; ++col)
                out.items.push_back(cellValue(v.range.sheet, columnLetters(col) + QString::number(row)));
        }
        return out;
    }

    // An operation applied item by item; a one-item side goes with every
    // item of the other.
    template<typename F>
    Value elementwise(const Value &a, const Value &b, F op)
    {
        const Value l = toArray(a);
        const Value r = toArray(b);
        const bool lOne = l.items.size() == 1, rOne = r.items.size() == 1;
        // A1:A3*B1:B3 pairs row with row and A1:A3*2 uses the 2 three times, but A1:A3*B1:B2 has
        // no fitting pairs and gives #VALUE!.
        if (!lOne && !rOne && (l.rows != r.rows || l.cols != r.cols))
            return Value::err(QStringLiteral("#VALUE!"));
        Value out;
        out.type = Value::Array;
        out.rows = lOne ? r.rows : l.rows;
        out.cols = lOne ? r.cols : l.cols;
        const size_t n = std::max(l.items.size(), r.items.size());
        for (size_t i = 0; i < n; ++i)
            out.items.push_back(op(l.items.at(lOne ? 0 : i), r.items.at(rOne ? 0 : i)));
        return out;
    }

    int lastRow(const QString &sheet) const
    {
        const Sheet *s = m_book.sheet(sheet);
        int last = 0;
        // Takes the digits at the end of a key, so BC12 gives 12. A missing or empty sheet leaves
        // the result at 0.
        static const QRegularExpression rowRe(QStringLiteral("\\d+$"));
        if (s) {
            for (auto it = s->cells.cbegin(); it != s->cells.cend(); ++it)
                last = std::max(last, rowRe.match(it.key()).captured().toInt());
        }
        return last;
    }

    // Whether a cell holds nothing: missing, or a style without a value.
    bool isBlank(const QString &sheet, const QString &ref) const
    {
        const Sheet *s = m_book.sheet(sheet);
        const auto it = s ? s->cells.constFind(ref) : QHash<QString, Cell>::const_iterator();
        return !s || it == s->cells.cend() || (it->formula.isEmpty() && !it->hasCached);
    }

    // Narrows a result to one value, reading the cell when it is a one-cell range. Several cells
    // give #VALUE!: no cell is picked by the position of the formula.
    Value scalar(const Value &v)
    {
        if (v.type == Value::Array)
            return v.items.size() == 1 ? v.items.front() : Value::err(QStringLiteral("#VALUE!"));
        if (v.type != Value::Area)
            return v;
        if (v.range.col1 == v.range.col2 && v.range.row1 == v.range.row2 && v.range.row1 > 0)
            return cellValue(v.range.sheet, columnLetters(v.range.col1) + QString::number(v.range.row1));
        return Value::err(QStringLiteral("#VALUE!"));
    }

private:
    // A recursive descent parser with one method for each level of precedence: expression()
    // handles comparisons and calls concatenation(), then additive(), term(), unary() and
    // primary(), each binding tighter than the one before. In 1+2*3, additive() takes the 1,
    // term() returns 6 and the sum is 7. There is no level for powers or percent signs, so 2^3
    // stops at the sign and ends as #PARSE!.
    struct Parser
    {
        Evaluator *ev;
        QString sheet;
        QString s;
        qsizetype pos;

        void skipSpace()
        {
            while (pos < s.size() && s.at(pos).isSpace())
                ++pos;
        }
        bool eat(const QString &token)
        {
            // Blanks are skipped even when the token doesn't follow. Near the end of the text
            // mid() returns fewer characters, so the comparison fails without a check of the
            // length.
            skipSpace();
            if (s.mid(pos, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
                pos += token.size();
                return true;
            }
            return false;
        }

        Value expression()
        {
            Value a = concatenation();
            static const QStringList ops = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                            QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">")};
            // Signs of two characters are tried first; otherwise "<" would match in 1<=2 and leave
            // "=2" behind. One comparison is read, so 1<2<3 leaves a rest that formula() reports.
            for (const QString &op : ops) {
                if (!eat(op))
                    continue;
                const Value b = concatenation();
                // Over a range the result is an array of 1 and 0, which is what
                // SUMPRODUCT((A1:A3="x")*B1:B3) multiplies by.
                if (Evaluator::multi(a) || Evaluator::multi(b))
                    return ev->elementwise(a, b, [&](const Value &l, const Value &r) { return compare(op, l, r); });
                return compare(op, ev->scalar(a), ev->scalar(b));
            }
            return a;
        }

        // a & b: both as text.
        Value concatenation()
        {
            Value a = additive();
            while (eat(QStringLiteral("&"))) {
                // Joining works on single values, so a range of several cells becomes #VALUE!.
                // Numbers are joined at 15 digits: 0.1+0.2 gives the text 0.3.
                const Value l = ev->scalar(a);
                const Value r = ev->scalar(additive());
                if (l.type == Value::Error)
                    return l;
                if (r.type == Value::Error)
                    return r;
                const auto text = [](const Value &v) {
                    return v.type == Value::Number ? numberText(v.number) : v.text;
                };
                a = Value::str(text(l) + text(r));
            }
            return a;
        }

        // An arithmetic operation, item by item over ranges.
        Value combine(QChar op, const Value &a, const Value &b)
        {
            if (Evaluator::multi(a) || Evaluator::multi(b))
                return ev->elementwise(a, b, [op](const Value &l, const Value &r) { return arithmetic(op, l, r); });
            return arithmetic(op, ev->scalar(a), ev->scalar(b));
        }

        static Value arithmetic(QChar op, const Value &l, const Value &r)
        {
            if (l.type == Value::Error)
                return l;
            if (r.type == Value::Error)
                return r;
            // Text isn't converted, even if it looks like a number: "5"+1 is #VALUE!. Blank cells
            // come as the number 0 and pass.
            if (l.type == Value::Text || r.type == Value::Text)
                return Value::err(QStringLiteral("#VALUE!"));
            switch (op.unicode()) {
            case '+': return Value::num(l.number + r.number);
            case '-': return Value::num(l.number - r.number);
            case '*': return Value::num(l.number * r.number);
            default:
                return r.number == 0 ? Value::err(QStringLiteral("#DIV/0!")) : Value::num(l.number / r.number);
            }
        }

        Value additive()
        {
            Value a = term();
            for (;;) {
                skipSpace();
                if (pos < s.size() && (s.at(pos) == QLatin1Char('+') || s.at(pos) == QLatin1Char('-'))) {
                    const QChar op = s.at(pos++);
                    // The result so far becomes the left side, so 10-4-3 is (10-4)-3 = 3 and not
                    // 10-(4-3) = 9.
                    a = combine(op, a, term());
                } else {
                    return a;
                }
            }
        }

        Value term()
        {
            Value a = unary();
            for (;;) {
                skipSpace();
                if (pos < s.size() && (s.at(pos) == QLatin1Char('*') || s.at(pos) == QLatin1Char('/'))) {
                    const QChar op = s.at(pos++);
                    a = combine(op, a, unary());
                } else {
                    return a;
                }
            }
        }

        Value unary()
        {
            // The operand is again unary(), so --5 works, and the sign binds tighter than any
            // operator between two values. It takes one value: a range of several cells ends as
            // #VALUE!.
            if (eat(QStringLiteral("-")))
                return arithmetic(QLatin1Char('-'), Value::num(0), ev->scalar(unary()));
            if (eat(QStringLiteral("+")))
                return ev->scalar(unary());
            return primary();
        }

        Value primary()
        {
            skipSpace();
            if (pos >= s.size())
                return Value::err(QStringLiteral("#PARSE!"));
            const QChar c = s.at(pos);
            if (c == QLatin1Char('(')) {
                ++pos;
                Value v = expression();
                if (!eat(QStringLiteral(")")))
                    return Value::err(QStringLiteral("#PARSE!"));
                return v;
            }
            if (c == QLatin1Char('"')) {
                QString text;
                ++pos;
                while (pos < s.size()) {
                    // Two quotes in a row stand for one quote inside the text, so "a""b" gives
                    // a"b; a single quote ends it.
                    if (s.at(pos) == QLatin1Char('"')) {
                        if (pos + 1 < s.size() && s.at(pos + 1) == QLatin1Char('"')) {
                            text += QLatin1Char('"');
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        return Value::str(text);
                    }
                    text += s.at(pos++);
                }
                return Value::err(QStringLiteral("#PARSE!"));
            }
            // \G ties the match to pos. Without it the pattern would search ahead and skip over
            // text the parser hasn't read.
            static const QRegularExpression numberRe(QStringLiteral("\\G\\d+(\\.\\d*)?([eE][+-]?\\d+)?"));
            const QRegularExpressionMatch nm = numberRe.match(s, pos);
            if (nm.hasMatch()) {
                pos = nm.capturedEnd();
                return Value::num(nm.captured().toDouble());
            }
            QString onSheet = sheet;
            static const QRegularExpression quotedSheetRe(QStringLiteral("\\G'((?:[^']|'')*)'!"));
            static const QRegularExpression bareSheetRe(QStringLiteral("\\G([^\\W\\d][\\w.]*)!"));
            // An optional sheet name before the reference; without one the formula's own sheet
            // applies. A quoted name writes its quotes double, so 'It''s'!A1 is read from the
            // sheet It's.
            QRegularExpressionMatch sm = quotedSheetRe.match(s, pos);
            if (sm.hasMatch()) {
                onSheet = sm.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
                pos = sm.capturedEnd();
            } else if ((sm = bareSheetRe.match(s, pos)).hasMatch()) {
                onSheet = sm.captured(1);
                pos = sm.capturedEnd();
            }
            // Matches B2, $B$2:C10 and D:D. The condition at the end rejects a match followed by a
            // letter, digit or bracket, so LOG10( is left to be read as a function and not as the
            // cell LOG10.
            static const QRegularExpression areaRe(QStringLiteral(
                "\\G\\$?([A-Z]{1,3})(?:\\$?(\\d+))?(?::\\$?([A-Z]{1,3})(?:\\$?(\\d+))?)?(?![\\w(])"));
            const QRegularExpressionMatch am = areaRe.match(s, pos);
            // Letters alone, without a row or a second column, are no reference and go on to the
            // name pattern.
            if (am.hasMatch() && (!am.captured(2).isEmpty() || !am.captured(3).isEmpty())) {
                pos = am.capturedEnd();
                Value v;
                v.type = Value::Area;
                v.range.sheet = onSheet;
                v.range.col1 = columnNumber(am.captured(1));
                // A missing row is an empty capture and becomes 0, the mark of a whole column: D:D
                // gives columns 4 to 4 and rows 0 to 0.
                v.range.row1 = am.captured(2).toInt();
                v.range.col2 = am.captured(3).isEmpty() ? v.range.col1 : columnNumber(am.captured(3));
                v.range.row2 = am.captured(3).isEmpty() ? v.range.row1 : am.captured(4).toInt();
                // A row on just one end, as in D:D9, fits neither a block of cells nor whole
                // columns.
                if ((v.range.row1 == 0) != (v.range.row2 == 0))
                    return Value::err(QStringLiteral("#PARSE!"));
                return v;
            }
            static const QRegularExpression nameRe(QStringLiteral("\\G([A-Za-z][A-Za-z0-9.]*)"));
            const QRegularExpressionMatch fm = nameRe.match(s, pos);
            if (!fm.hasMatch())
                return Value::err(QStringLiteral("#PARSE!"));
            pos = fm.capturedEnd();
            const QString name = fm.captured(1).toUpper();
            if (!eat(QStringLiteral("("))) {
                // There is no boolean type, so the two constants are 1 and 0, like the results of
                // comparisons.
                if (name == QLatin1String("TRUE"))
                    return Value::num(1);
                if (name == QLatin1String("FALSE"))
                    return Value::num(0);
                return Value::err(QStringLiteral("#NAME?"));
            }
            QList<Value> args;
            if (!eat(QStringLiteral(")"))) {
                do {
                    // All arguments are computed before the call, also the branch an IF won't
                    // take, because parsing is what moves pos forward. An error in the unused
                    // branch is a value like any other and is simply dropped.
                    args << expression();
                } while (eat(QStringLiteral(",")) || eat(QStringLiteral(";")));
                if (!eat(QStringLiteral(")")))
                    return Value::err(QStringLiteral("#PARSE!"));
            }
            return ev->call(name, args);
        }
    };

    Value sum(const QList<Value> &args, bool skipSubtotals)
    {
        double total = 0;
        for (const Value &a : args) {
            if (a.type == Value::Error)
                return a;
            if (a.type == Value::Number) {
                total += a.number;
                continue;
            }
            // Text or an array of results given directly is #VALUE!, so SUM(A1:A3*2) isn't
            // computed; SUMPRODUCT takes such arrays.
            if (a.type != Value::Area)
                return Value::err(QStringLiteral("#VALUE!"));
            for (const QString &ref : refs(a.range)) {
                if (skipSubtotals && isSubtotal(a.range.sheet, ref))
                    continue;
                const Value v = cellValue(a.range.sheet, ref);
                if (v.type == Value::Error)
                    return v;
                // Text in the cells of a range is passed over, unlike text given as an argument.
                if (v.type == Value::Number)
                    total += v.number;
            }
        }
        return Value::num(total);
    }

    Value call(const QString &name, QList<Value> args)
    {
        if (name == QLatin1String("SUM"))
            return sum(args, false);
        if (name == QLatin1String("SUBTOTAL")) {
            // Without arguments value(0) gives a default Value, the number 0, which fails the test
            // below. 9 and 109 both mean a sum; they differ in hidden rows, which aren't read
            // here, so they give the same result.
            const Value kind = scalar(args.value(0));
            if (kind.type != Value::Number || (kind.number != 9 && kind.number != 109))
                return Value::err(QStringLiteral("#UNSUPPORTED!"));
            return sum(args.mid(1), true);
        }
        if (name == QLatin1String("ROUND") && args.size() == 2) {
            const Value x = scalar(args.at(0));
            const Value d = scalar(args.at(1));
            // Errors are checked before types, and the first argument's error wins, so the
            // original cause reaches the caller instead of a #VALUE!.
            if (x.type == Value::Error || d.type == Value::Error)
                return x.type == Value::Error ? x : d;
            if (x.type != Value::Number || d.type != Value::Number)
                return Value::err(QStringLiteral("#VALUE!"));
            return Value::num(roundLikeSheet(x.number, int(d.number)));
        }
        if (name == QLatin1String("IF") && (args.size() == 2 || args.size() == 3)) {
            const Value c = scalar(args.at(0));
            if (c.type == Value::Error)
                return c;
            // A false condition without a third argument gives 0, standing for FALSE.
            return truthy(c) ? scalar(args.at(1)) : (args.size() == 3 ? scalar(args.at(2)) : Value::num(0));
        }
        if (name == QLatin1String("AND") && !args.isEmpty()) {
            bool all = true;
            for (const Value &a : args) {
                // A blank cell in a range arrives as 0 and makes the result 0. The loop doesn't
                // stop at the first false item, so an error further on is still returned.
                for (const Value &v : toArray(a).items) {
                    if (v.type == Value::Error)
                        return v;
                    all = all && truthy(v);
                }
            }
            return Value::num(all ? 1 : 0);
        }
        if (name == QLatin1String("MAX") && !args.isEmpty())
            return maximum(args);
        if (name == QLatin1String("ROUNDUP") && args.size() == 2) {
            const Value x = scalar(args.at(0));
            const Value d = scalar(args.at(1));
            if (x.type == Value::Error || d.type == Value::Error)
                return x.type == Value::Error ? x : d;
            if (x.type != Value::Number || d.type != Value::Number)
                return Value::err(QStringLiteral("#VALUE!"));
            return Value::num(roundUpLikeSheet(x.number, int(d.number)));
        }
        if (name == QLatin1String("SUMPRODUCT") && !args.isEmpty())
            return sumProduct(args);
        if (name == QLatin1String("COUNTIF") && args.size() == 2)
            return countIf(args.at(0), scalar(args.at(1)));
        if (name == QLatin1String("IFERROR") && args.size() == 2) {
            const Value v = scalar(args.at(0));
            // Any error takes the second argument, including the evaluator's own #UNSUPPORTED! and
            // #CIRC!.
            return v.type == Value::Error ? scalar(args.at(1)) : v;
        }
        if (name == QLatin1String("VLOOKUP") && (args.size() == 3 || args.size() == 4))
            return vlookup(args);
        // Reached for unknown functions and also for known ones with another number of arguments,
        // such as ROUND(1).
        return Value::err(QStringLiteral("#UNSUPPORTED!"));
    }

    // The largest number of the arguments; text and blank cells of ranges
    // are left out, no number at all gives 0.
    Value maximum(const QList<Value> &args)
    {
        bool any = false;
        double best = 0;
        const auto take = [&](double d) {
            // The first number replaces the starting 0; otherwise the maximum of -5 and -3 would
            // come out as 0 instead of -3.
            best = any ? std::max(best, d) : d;
            any = true;
        };
        for (const Value &a : args) {
            if (a.type == Value::Area) {
                for (const QString &ref : refs(a.range)) {
                    const Value v = cellValue(a.range.sheet, ref);
                    if (v.type == Value::Error)
                        return v;
                    // cellValue() gives 0 for a blank, so isBlank() is needed to tell it from a
                    // real zero. Without it, -5 next to a styled empty cell would give 0.
                    if (v.type == Value::Number && !isBlank(a.range.sheet, ref))
                        take(v.number);
                }
                continue;
            }
            const Value v = scalar(a);
            if (v.type == Value::Error)
                return v;
            if (v.type != Value::Number)
                return Value::err(QStringLiteral("#VALUE!"));
            take(v.number);
        }
        return Value::num(any ? best : 0);
    }

    // Σ of the products of the arrays' items; items that are not numbers count 0.
    Value sumProduct(const QList<Value> &args)
    {
        std::vector<Value> arrays;
        for (const Value &a : args)
            arrays.push_back(toArray(a));
        const Value &first = arrays.front();
        double total = 0;
        // All shapes are checked before any product is made. A single value is an array of one
        // item and isn't repeated, so SUMPRODUCT(A1:A3,2) is #VALUE!.
        for (const Value &a : arrays) {
            if (a.rows != first.rows || a.cols != first.cols)
                return Value::err(QStringLiteral("#VALUE!"));
        }
        // A condition multiplied by a range arrives as one finished array: flags 1, 0, 1 times 5,
        // 6, 7 are the items 5, 0, 7, and the sum is 12.
        for (size_t i = 0; i < first.items.size(); ++i) {
            double product = 1;
            for (const Value &a : arrays) {
                const Value &v = a.items.at(i);
                if (v.type == Value::Error)
                    return v;
                product *= v.type == Value::Number ? v.number : 0.0;
            }
            total += product;
        }
        return Value::num(total);
    }

    // The cells of a range that meet a criterion: a number or text, or one
    // of = <> < > <= >= followed by one. Blank cells never count.
    Value countIf(const Value &range, const Value &criterion)
    {
        if (range.type != Value::Area)
            return Value::err(QStringLiteral("#VALUE!"));
        if (criterion.type == Value::Error)
            return criterion;
        QString op = QStringLiteral("=");
        QString operand = criterion.type == Value::Number ? numberText(criterion.number) : criterion.text;
        // The longer signs come first, so ">=5" splits into ">=" and "5" and not into ">" and
        // "=5". A criterion without a sign keeps "=".
        for (const char *o : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (operand.startsWith(QLatin1String(o))) {
                op = QLatin1String(o);
                operand = operand.mid(op.size());
                break;
            }
        }
        // Decides which cells can count: an operand that reads as a number is compared with
        // numbers alone, any other with text alone. The stored text "5" therefore doesn't meet the
        // criterion 5.
        bool isNumber = false;
        const double target = operand.toDouble(&isNumber);
        int count = 0;
        Range r = range.range;
        if (r.row1 == 0) {
            r.row1 = 1;
            r.row2 = lastRow(r.sheet);
        }
        for (int row = r.row1; row <= r.row2; ++row) {
            for (int col = r.col1; col <= r.col2; ++col) {
                const QString ref = columnLetters(col) + QString::number(row);
                if (isBlank(r.sheet, ref))
                    continue;
                const Value v = cellValue(r.sheet, ref);
                // An error in the range is passed over, where sum() and maximum() would return it.
                if (v.type == Value::Error)
                    continue;
                if (isNumber ? v.type != Value::Number : v.type != Value::Text)
                    continue;
                // Text is compared whole and without regard to case; * and ? in a criterion are
                // plain characters.
                const Value c = compare(op, v, isNumber ? Value::num(target) : Value::str(operand));
                count += c.number != 0 ? 1 : 0;
            }
        }
        return Value::num(count);
    }

    Value vlookup(const QList<Value> &args)
    {
        const Value key = scalar(args.at(0));
        const Value column = scalar(args.at(2));
        if (key.type == Value::Error)
            return key;
        if (args.at(1).type != Value::Area || column.type != Value::Number)
            return Value::err(QStringLiteral("#VALUE!"));
        if (args.size() == 4) {
            const Value exact = scalar(args.at(3));
            // The search below tests for equality, so a fourth argument that asks for anything but
            // an exact match is refused.
            if (exact.type != Value::Number || exact.number != 0)
                return Value::err(QStringLiteral("#UNSUPPORTED!"));
        }
        const Range &r = args.at(1).range;
        // The column counts from 1 within the table: for B2:D9 and 3 it is 2 + 3 - 1 = 4, column
        // D. A 4 would lie outside the table and gives #REF!.
        const int col = r.col1 + int(column.number) - 1;
        if (col < r.col1 || col > r.col2)
            return Value::err(QStringLiteral("#REF!"));
        // Keys are searched in the table's first column alone; the copy keeps the rows.
        Range first = r;
        first.col2 = r.col1;
        static const QRegularExpression rowRe(QStringLiteral("\\d+$"));
        for (const QString &ref : refs(first)) {
            const Value v = cellValue(r.sheet, ref);
            // The types must agree, so the number 5 doesn't find the text "5". An error among the
            // keys matches nothing and is passed over.
            const bool same = v.type == key.type
                              && (v.type == Value::Number ? v.number == key.number
                                                          : v.text.compare(key.text, Qt::CaseInsensitive) == 0);
            // The row comes from the reference that matched, which works for whole-column tables
            // too.
            if (same)
                return cellValue(r.sheet, columnLetters(col) + rowRe.match(ref).captured());
        }
        return Value::err(QStringLiteral("#N/A"));
    }

    const Workbook &m_book;
    // Results of cells with a formula, by sheet and reference. A cell that many formulas use is
    // computed once, where long chains of totals would otherwise be worked out again and again.
    QHash<QString, Value> m_memo;
    // The cells whose formulas are running at the moment; cellValue() finds circular references by
    // it, so a key must be taken out when its formula is done.
    QSet<QString> m_busy;
};

QString show(const Value &v)
{
    if (v.type == Value::Number)
        return QString::number(v.number, 'g', 15);
    return v.text;
}

bool sameNumber(double a, double b)
{
    // The tolerance grows with the size of a number above 1 and stays fixed below: 1000000 may
    // differ by 0.001, and 0.5 by 0.000000001. The plain comparison comes first because the
    // difference of two equal infinities is not a number.
    return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

} // namespace

Workbook fromGolden(const QByteArray &text)
{
    const auto parts = splitParts(text);
    QHash<QString, QByteArray> byName;
    for (const auto &[name, xml] : parts)
        byName.insert(name, xml);
    // Read before any sheet, because readSheet() replaces the indexes with their strings as it
    // goes.
    const QStringList strings = sharedStrings(byName.value(QStringLiteral("xl/sharedStrings.xml")));

    Workbook book;
    const QByteArray workbook = byName.value(QStringLiteral("xl/workbook.xml"));
    // Without a workbook part there are no titles, so each sheet goes by its part name and keeps
    // its place in the text.
    if (workbook.isEmpty()) {
        for (const auto &[name, xml] : parts) {
            if (name.startsWith(QLatin1String("xl/worksheets/")))
                book.sheets << readSheet(name, xml, strings);
        }
        return book;
    }
    QHash<QString, QString> targets; // relationship id → part
    QXmlStreamReader rels(byName.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // Targets are relative to xl/ unless they start with a slash: "worksheets/sheet1.xml"
            // and "/xl/worksheets/sheet1.xml" lead to the same part name.
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    QXmlStreamReader r(workbook);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("sheet"))
            continue;
        QString id;
        for (const QXmlStreamAttribute &a : r.attributes()) {
            // name() leaves the prefix off, so r:id is found whatever its prefix, and sheetId
            // doesn't match.
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        }
        const QString name = r.attributes().value(QLatin1String("name")).toString();
        // A sheet whose part can't be found is still added, with no cells, so references to it
        // give 0 and not #REF!.
        book.sheets << readSheet(name, byName.value(targets.value(id)), strings);
    }
    return book;
}

int formulaCount(const Workbook &book)
{
    int n = 0;
    for (const Sheet &s : book.sheets) {
        for (const Cell &c : s.cells)
            n += c.formula.isEmpty() ? 0 : 1;
    }
    return n;
}

QString evaluate(const Workbook &book, const QString &sheet, const QString &formula)
{
    // A fresh evaluator for each call, so no result is carried over. References without a sheet
    // name are read from the given sheet, and an error comes back as its code.
    Evaluator ev(book);
    return show(ev.formula(sheet, formula));
}

QStringList mismatches(const Workbook &book)
{
    QStringList out;
    // One evaluator serves all sheets, so cells shared between formulas are computed once for the
    // whole report.
    Evaluator ev(book);
    for (const Sheet &s : book.sheets) {
        QStringList refs = s.cells.keys();
        // The keys of a hash come in no fixed order; sorting keeps the report stable. The order is
        // that of text, so A10 comes before A2.
        std::sort(refs.begin(), refs.end());
        for (const QString &ref : refs) {
            const Cell &c = s.cells.value(ref);
            if (c.formula.isEmpty())
                continue;
            const Value v = ev.cellValue(s.name, ref);
            // Stays false for an error result, so a formula that can't be computed here is listed
            // even when the stored value is the same error code. A formula with no stored value is
            // listed as well.
            bool same = false;
            if (!c.hasCached) {
                same = false;
            } else if (v.type == Value::Number) {
                bool ok = false;
                const double cached = c.cached.toDouble(&ok);
                // A number has to be stored as a number: the same digits marked as text are a
                // mismatch.
                same = ok && !c.isText && sameNumber(v.number, cached);
            } else if (v.type == Value::Text) {
                same = c.isText && v.text == c.cached;
            }
            if (!same)
                out << QStringLiteral("%1!%2: %3 = %4, cached %5")
                           .arg(s.name, ref, c.formula, show(v),
                                c.hasCached ? c.cached : QStringLiteral("(none)"));
        }
    }
    return out;
}

} // namespace formulaeval
