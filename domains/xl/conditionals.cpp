// The conditional aggregates (SUMIF, COUNTIF, AVERAGEIF, SUMIFS, COUNTIFS,
// SUMPRODUCT), the lookups (VLOOKUP, HLOOKUP, MATCH, INDEX) and the criteria
// the aggregates test cells with. Every rectangle walked is first cut to the
// used area of its sheet, and every cell is read through the evaluator.
#include "domains/xl/conditionals.h"

#include <QRegularExpression>

#include <cmath>

namespace xl {

namespace {

// An absolute tolerance for equality, so that a computed 0.1+0.2 still matches 0.3 although the
// two doubles differ slightly.
constexpr double kCriteriaTolerance = 1e-9;

const QString kCriteriaValueError = QStringLiteral("#VALUE!");

bool near(double a, double b)
{
    return std::fabs(a - b) < kCriteriaTolerance;
}

// The text a text criterion matches a cell by.
QString criterionText(const Value &v)
{
    switch (v.kind) {
    case Value::Bool:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Text:
        return v.text;
    case Value::Number:
        return v.display(QString(), false);
    // The remaining kinds, Empty among them, give no text, so a text criterion sees them as blank.
    default:
        return {};
    }
}

// A number cut toward zero, stopping at the ends of int.
int cutIndex(double x)
{
    // The limits are tested before the cast because converting a NaN or a double outside the range
    // of int is undefined in C++. For example, 2.9 gives 2 and 1e12 gives 2147483647.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return int(std::trunc(x));
}

// The corner of a further range: its sheet, its first row (at least 1) and
// first column.
struct Corner
{
    int sheet = 0;
    int row = 1;
    int col = 0;
};

Corner cornerOf(const Operand &o)
{
    // A range of whole columns may have 0 as its first row; raising it to 1 gives a real cell to
    // count offsets from.
    return {o.sheet, std::max(o.row1, 1), o.col1};
}

// ---- SUMIF, COUNTIF, AVERAGEIF

enum class IfKind { Sum, Count, Average };

// Walks the tested range and, for each cell the criterion accepts, reads the cell at the same
// offset from the corner of the range to sum. The first argument must be a reference.
Value aggregateIf(Parser &p, IfKind kind)
{
    if (p.argCount() < 2 || !p.args->at(0).isRef)
        return Value::error(kCriteriaValueError);
    const Parser::Criterion accepts = Parser::criterion(p.argValue(1));
    const Operand &range = p.args->at(0);
    const Rect r = clipToExtent(range, p.calc->source);
    // Without a third argument the tested cells themselves are summed. With one, only its top left
    // corner counts: testing A2:A10 with C2 as the corner, a match in A5 adds C5.
    Corner sum{range.sheet, r.row1, r.col1};
    if (kind != IfKind::Count && p.argCount() >= 3 && p.args->at(2).isRef)
        sum = cornerOf(p.args->at(2));
    double total = 0;
    double count = 0;
    for (int row = r.row1; row <= r.row2; ++row) {
        for (int col = r.col1; col <= r.col2; ++col) {
            if (!accepts(p.cellValue(range.sheet, row, col)))
                continue;
            ++count;
            if (kind == IfKind::Count)
                continue;
            // The offset may lead past the edge of the sheet, so the sum is made in 64 bits and a
            // position beyond the limits adds nothing.
            const qint64 sumRow = qint64(sum.row) + (row - r.row1);
            const qint64 sumCol = qint64(sum.col) + (col - r.col1);
            if (sumRow > kMaxRow || sumCol > kMaxCol)
                continue;
            const Value v = p.cellValue(sum.sheet, int(sumRow), int(sumCol));
            // A failure in a cell to be summed becomes the whole result at once. A failure in a
            // cell that did not match is never reached this way.
            if (v.isFailure())
                return v;
            if (v.kind == Value::Number)
                total += v.number;
        }
    }
    switch (kind) {
    case IfKind::Count:
        return Value::num(count);
    case IfKind::Sum:
        return Value::num(total);
    case IfKind::Average:
        break;
    }
    // No cell met the criterion, so there is nothing to divide by.
    if (count == 0)
        return Value::error(QStringLiteral("#DIV/0!"));
    return Value::num(total / count);
}

// ---- SUMIFS, COUNTIFS

Value aggregateIfs(Parser &p, bool sum)
{
    // With a sum range in front the arguments number 1 plus pairs, so the count is odd and at
    // least 3. Without it there are only pairs, so the count is even and at least 2.
    const int n = p.argCount();
    const int first = sum ? 1 : 0;
    if (sum ? (n < 3 || n % 2 == 0 || !p.args->at(0).isRef) : (n < 2 || n % 2 != 0))
        return Value::error(kCriteriaValueError);
    if (!p.args->at(first).isRef)
        return Value::error(kCriteriaValueError);
    // The first criteria range, cut to the used area, sets the size of the walk. The other ranges
    // give only their corners.
    const Operand &range = p.args->at(first);
    const Rect r = clipToExtent(range, p.calc->source);
    struct Pair
    {
        Corner corner;
        Parser::Criterion accepts;
    };
    QList<Pair> pairs;
    for (int i = first; i + 1 < n; i += 2) {
        const Operand &o = p.args->at(i);
        if (!o.isRef)
            return Value::error(kCriteriaValueError);
        Corner c = cornerOf(o);
        // The walk starts at the cut rectangle of the first range, so its corner must come from
        // there too, or the offsets would not fit.
        if (i == first)
            c = {range.sheet, r.row1, r.col1};
        pairs.append({c, Parser::criterion(p.argValue(i + 1))});
    }
    // The default corner is never read when only counting.
    const Corner sumCorner = sum ? cornerOf(p.args->at(0)) : Corner{};
    double total = 0;
    double count = 0;
    for (int dr = 0; dr <= r.row2 - r.row1; ++dr) {
        for (int dc = 0; dc <= r.col2 - r.col1; ++dc) {
            bool all = true;
            for (const Pair &pair : pairs) {
                const qint64 row = qint64(pair.corner.row) + dr;
                const qint64 col = qint64(pair.corner.col) + dc;
                // A position past the limits of the sheet is tested as an empty cell, so a
                // criterion for blanks can still accept it.
                const Value v = row > kMaxRow || col > kMaxCol ? Value() : p.cellValue(pair.corner.sheet, int(row), int(col));
                if (!pair.accepts(v)) {
                    all = false;
                    // The first criterion that fails ends the test, and the cells of the later
                    // pairs are not evaluated for this position.
                    break;
                }
            }
            if (!all)
                continue;
            ++count;
            if (!sum)
                continue;
            const qint64 row = qint64(sumCorner.row) + dr;
            const qint64 col = qint64(sumCorner.col) + dc;
            if (row > kMaxRow || col > kMaxCol)
                continue;
            const Value v = p.cellValue(sumCorner.sheet, int(row), int(col));
            if (v.isFailure())
                return v;
            if (v.kind == Value::Number)
                total += v.number;
        }
    }
    return Value::num(sum ? total : count);
}

// ---- lookups

// The approximate mode of VLOOKUP and HLOOKUP, or the match type of MATCH:
// a failure keeps `whenFailed`, a text that does not convert and an omitted
// argument give 0.
// The mode of a lookup (approximate or exact, the match type): a text that
// does not convert counts as 0. A failure there is the lookup's result: a
// value the program does not compute must not choose a mode of its own (the
// cell then keeps the result its file stored), and an error is what the
// spreadsheet programs show.
bool lookupMode(Parser &p, int i, double *mode, Value *failure)
{
    const Value v = p.argValue(i);
    if (v.isFailure()) {
        *failure = v;
        return false;
    }
    // The mode is reset explicitly, so the result does not depend on what a failed conversion left
    // in it. Zero selects the exact search.
    if (!toNumber(v, mode))
        *mode = 0;
    return true;
}

// Searches the first column of the table, or its first row when not vertical, and returns the cell
// from the asked column or row of the hit. The result is read through the evaluator, so a failure
// there passes on as it is.
Value lookup(Parser &p, bool vertical)
{
    if (p.argCount() < 3 || !p.args->at(1).isRef)
        return Value::error(kCriteriaValueError);
    const Value wanted = p.argValue(0);
    if (wanted.isFailure())
        return wanted;
    double index = 0;
    if (!p.argNumber(2, &index))
        return Value::error(kCriteriaValueError);
    // An omitted mode means the approximate search, which relies on keys in ascending order.
    double mode = 1;
    Value failure;
    if (p.argCount() > 3 && !lookupMode(p, 3, &mode, &failure))
        return failure;
    const bool approximate = mode != 0;
    const Operand &table = p.args->at(1);
    const Rect r = clipToExtent(table, p.calc->source);
    // The width is measured across the direction of the search: it is the number of columns or
    // rows the index can choose from.
    const int width = vertical ? r.col2 - r.col1 + 1 : r.row2 - r.row1 + 1;
    if (index < 1 || index > width)
        return Value::error(QStringLiteral("#REF!"));
    const int length = vertical ? r.row2 - r.row1 + 1 : r.col2 - r.col1 + 1;
    const bool textual = wanted.kind == Value::Text;
    double number = 0;
    if (!textual)
        (void)toNumber(wanted, &number);
    // Found is an equal key; candidate is the last smaller key, kept only in the approximate
    // search.
    int found = -1;
    int candidate = -1;
    for (int i = 0; i < length; ++i) {
        const Value v = vertical ? p.cellValue(table.sheet, r.row1 + i, r.col1) : p.cellValue(table.sheet, r.row1, r.col1 + i);
        if (v.kind == Value::Empty)
            continue;
        if (textual ? v.kind != Value::Text : v.kind != Value::Number) {
            if (approximate)
                break;
            continue;
        }
        // Gives a negative, zero or positive order of the key against the wanted value. Near
        // equality is tested first, so a rounding difference does not turn an equal number into a
        // smaller or larger one.
        const int order = textual ? v.text.compare(wanted.text, Qt::CaseInsensitive) : (near(v.number, number) ? 0 : (v.number < number ? -1 : 1));
        if (order == 0) {
            found = i;
            break;
        }
        if (order < 0) {
            if (approximate)
                candidate = i;
            continue;
        }
        // Keys only grow from here on, so the candidate is final. With keys 10, 20, 30 and 25
        // wanted, 10 and then 20 become the candidate and 30 ends the search, leaving the second
        // row.
        if (approximate)
            break;
    }
    const int at = found >= 0 ? found : candidate;
    if (at < 0)
        return Value::error(QStringLiteral("#N/A"));
    // The index counts from 1 and is cut to a whole number: 2.9 becomes 2, hence offset 1.
    const int offset = cutIndex(index) - 1;
    if (vertical)
        return p.cellValue(table.sheet, r.row1 + at, r.col1 + offset);
    return p.cellValue(table.sheet, r.row1 + offset, r.col1 + at);
}

} // namespace

// Turns a criterion value into a test that owns copies of what it needs, so it can outlive the
// value. The form is chosen once, here, and not for each cell.
Parser::Criterion Parser::criterion(const Value &c)
{
    if (c.kind == Value::Number || c.kind == Value::Bool) {
        const double n = c.number;
        return [n](const Value &v) { return v.kind == Value::Number && near(v.number, n); };
    }
    const QString text = c.text; // Empty has none; a failure gives its code or reason
    // The two-character operators must come before their first characters: otherwise ">=5" would
    // be read as ">" followed by "=5".
    static const char *const kOperators[] = {"<>", "<=", ">=", "<", ">", "="};
    QString op = QStringLiteral("=");
    QString rest = text;
    for (const char *candidate : kOperators) {
        if (text.startsWith(QLatin1String(candidate))) {
            op = QLatin1String(candidate);
            rest = text.mid(op.size());
            break;
        }
    }
    QString numeric = rest.trimmed();
    // A decimal comma is accepted, so ">1,5" compares with 1.5.
    numeric.replace(QLatin1Char(','), QLatin1Char('.'));
    bool isNumber = false;
    const double n = numeric.isEmpty() ? 0 : numeric.toDouble(&isNumber);
    // The conversion also accepts words such as "inf" and "nan"; the finite test leaves those as
    // text.
    if (isNumber && std::isfinite(n)) {
        // Cells that are not numbers differ from any number, so texts and blanks are accepted too.
        if (op == QLatin1String("<>"))
            return [n](const Value &v) { return v.kind != Value::Number || !near(v.number, n); };
        if (op == QLatin1String("<"))
            return [n](const Value &v) { return v.kind == Value::Number && v.number < n; };
        if (op == QLatin1String(">"))
            return [n](const Value &v) { return v.kind == Value::Number && v.number > n; };
        if (op == QLatin1String("<="))
            return [n](const Value &v) { return v.kind == Value::Number && v.number <= n; };
        if (op == QLatin1String(">="))
            return [n](const Value &v) { return v.kind == Value::Number && v.number >= n; };
        return [n](const Value &v) { return v.kind == Value::Number && near(v.number, n); };
    }
    const bool invert = op == QLatin1String("<>");
    // With nothing after the operator the test is about blankness: "=" accepts cells without text,
    // and "<>" turns that round and accepts cells with some.
    if (rest.isEmpty())
        return [invert](const Value &v) { return criterionText(v).isEmpty() != invert; };
    // "*" and "?" never stand for "/" here: the wildcard conversion is that
    // of file names.
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QRegularExpression::wildcardToRegularExpression(rest, QRegularExpression::UnanchoredWildcardConversion)),
        QRegularExpression::CaseInsensitiveOption);
    // A text that gives no valid pattern matches nothing, so "<>" with it accepts each cell.
    if (!pattern.isValid())
        return [invert](const Value &) { return invert; };
    // The pattern must cover the whole text, in any case of letters: "ab*" accepts "ABC" but not
    // "cab". Comparing with invert flips the answer for "<>".
    return [pattern, invert](const Value &v) { return pattern.match(criterionText(v)).hasMatch() != invert; };
}

Value fnSumIf(Parser &p)
{
    return aggregateIf(p, IfKind::Sum);
}

Value fnCountIf(Parser &p)
{
    return aggregateIf(p, IfKind::Count);
}

Value fnAverageIf(Parser &p)
{
    return aggregateIf(p, IfKind::Average);
}

// The sum range comes first here, while in SUMIF it is the last argument.
Value fnSumIfs(Parser &p)
{
    return aggregateIfs(p, true);
}

Value fnCountIfs(Parser &p)
{
    return aggregateIfs(p, false);
}

// Reads each argument into a flat list, in the order of the walk, and then multiplies the lists
// position by position.
Value fnSumProduct(Parser &p)
{
    if (p.argCount() == 0)
        return Value::error(kCriteriaValueError);
    QList<QList<double>> lists;
    for (const Operand &o : *p.args) {
        QList<double> list;
        Value failure;
        const Value big = p.forEachCell(o, [&](const Value &v, int, int, int) {
            if (v.isFailure())
                failure = v;
            // Cells without a number still take a place as 0; leaving them out would shift the
            // later cells against the other lists.
            list.append(v.kind == Value::Number || v.kind == Value::Bool ? v.number : 0.0);
        });
        // A failure of the walk itself is returned before one found in a cell.
        if (big.isFailure())
            return big;
        if (failure.isFailure())
            return failure;
        // The lists must be equally long, since the loop below takes its length from the first and
        // indexes the others with it.
        if (!lists.isEmpty() && list.size() != lists.first().size())
            return Value::error(kCriteriaValueError);
        lists.append(list);
    }
    // For 2, 3 and 10, 20 the products are 20 and 60, and the total is 80.
    double total = 0;
    for (qsizetype i = 0; i < lists.first().size(); ++i) {
        double product = 1;
        for (const QList<double> &list : lists)
            product *= list.at(i);
        total += product;
    }
    return Value::num(total);
}

Value fnVLookup(Parser &p)
{
    return lookup(p, true);
}

Value fnHLookup(Parser &p)
{
    return lookup(p, false);
}

Value fnMatch(Parser &p)
{
    if (p.argCount() < 2 || !p.args->at(1).isRef)
        return Value::error(kCriteriaValueError);
    const Value wanted = p.argValue(0);
    if (wanted.isFailure())
        return wanted;
    double type = 1;
    Value failure;
    if (p.argCount() >= 3 && !lookupMode(p, 2, &type, &failure))
        return failure;
    const Operand &range = p.args->at(1);
    const Rect r = clipToExtent(range, p.calc->source);
    // A range one column wide is searched downwards; otherwise its first row is searched from left
    // to right.
    const bool down = r.col1 == r.col2;
    const int length = down ? r.row2 - r.row1 + 1 : r.col2 - r.col1 + 1;
    const bool textual = wanted.kind == Value::Text;
    double number = 0;
    if (!textual)
        (void)toNumber(wanted, &number);
    int candidate = -1;
    for (int i = 0; i < length; ++i) {
        const Value v = down ? p.cellValue(range.sheet, r.row1 + i, r.col1) : p.cellValue(range.sheet, r.row1, r.col1 + i);
        if (textual) {
            if (v.kind == Value::Text && v.text.compare(wanted.text, Qt::CaseInsensitive) == 0)
                return Value::num(i + 1);
            continue;
        }
        if (v.kind != Value::Number)
            continue;
        // The position counts from the first cell of the range, and skipped cells count as well.
        if (near(v.number, number))
            return Value::num(i + 1);
        // Each fitting cell replaces the candidate, so the last one wins. For type 1 with 10, 20,
        // 30 and 25 wanted the result is 2; for type -1 with 30, 20, 10 and 15 wanted it is also
        // 2. Type 0 leaves no candidate, so a missing value gives #N/A.
        if ((type > 0 && v.number < number) || (type < 0 && v.number > number))
            candidate = i;
    }
    if (candidate < 0)
        return Value::error(QStringLiteral("#N/A"));
    return Value::num(candidate + 1);
}

Value fnIndex(Parser &p)
{
    if (p.argCount() < 2 || !p.args->at(0).isRef)
        return Value::error(kCriteriaValueError);
    double row = 0;
    double col = 1;
    if (!p.argNumber(1, &row))
        return Value::error(kCriteriaValueError);
    if (p.argCount() >= 3 && !p.argNumber(2, &col))
        return Value::error(kCriteriaValueError);
    const Operand &range = p.args->at(0);
    const Rect r = clipToExtent(range, p.calc->source);
    // In a single row the only index counts columns: INDEX(B1:F1, 3) becomes row 1, column 3,
    // which is D1.
    if (p.argCount() == 2 && r.row1 == r.row2) {
        col = row;
        row = 1;
    }
    if (row < 1 || col < 1)
        return Value::error(QStringLiteral("#REF!"));
    // Both indexes become offsets from the corner. INDEX(A2:C5, 3, 2) gives offsets 2 and 1, hence
    // B4. As both are at least 1 here, subtracting 1 cannot overflow.
    const int dr = cutIndex(row) - 1;
    const int dc = cutIndex(col) - 1;
    if (dr > r.row2 - r.row1 || dc > r.col2 - r.col1)
        return Value::error(QStringLiteral("#REF!"));
    return p.cellValue(range.sheet, r.row1 + dr, r.col1 + dc);
}

} // namespace xl
