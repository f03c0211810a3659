/*
 * Evaluates a formula by recursive descent while reading its tokens, without building a tree.
 * Control goes from run() through one method per precedence level, loosest first: comparison, &, +
 * and -, * and /, ^, sign, percent, then literals, references, brackets and calls. The levels hand
 * up an Operand, so a reference stays unread until an operator calls scalar() or a function visits
 * it. Once error is set, operators stop computing while the levels unwind. In check-only mode the
 * same walk happens, but no cell is read and no function is called.
 */
#include "domains/xl/parser.h"

#include <cmath>

namespace xl {

namespace {


// The kind is tested too, so that a quoted "+", which is a String token, is not taken for an
// operator.
bool isOp(const Token &t, const char *op)
{
    return t.kind == Token::Operator && t.text == QLatin1String(op);
}

} // namespace

// Rows count from 1 and columns from 0. Row 0 stands for whole columns and becomes row 1 to the
// last used row. Otherwise the end is pulled in, but never above the start: with 20 used rows, 5
// to 100 becomes 5 to 20, and 50 to 100 becomes just 50.
Rect clipToExtent(const Operand &ref, const Source *source)
{
    int rows = 0;
    int cols = 0;
    source->extent(ref.sheet, &rows, &cols);
    Rect r{ref.row1, ref.col1, ref.row2, ref.col2};
    if (r.row1 < 1) {
        r.row1 = 1;
        r.row2 = std::max(rows, 1);
    } else {
        r.row2 = std::min(r.row2, std::max(rows, r.row1));
    }
    // cols is a count, so the last used column is cols - 1; a start beyond it leaves a single
    // column.
    if (cols > r.col1)
        r.col2 = std::min(r.col2, cols - 1);
    else
        r.col2 = r.col1;
    return r;
}

// calc must not be null even with checkOnly, since the nesting counters and the sheet lookup go
// through it.
Parser::Parser(Calc *calc, const QString &formula, int sheet, bool checkOnly)
    : calc(calc)
    , tokens(tokenize(formula))
    , sheet(sheet)
    , checkOnly(checkOnly)
{
}

// The position never moves past the last token, so reading on at the end keeps returning it and
// current() stays in range. The reference points into tokens, which must not change while it is
// held.
const Token &Parser::next()
{
    const Token &t = tokens.at(position);
    if (position + 1 < tokens.size())
        ++position;
    return t;
}

// Only the first failure is kept, so errors that follow from it while the levels unwind do not
// replace it. The detailed message is for checkOnly.
void Parser::fail(const QString &message)
{
    if (error.isEmpty())
        error = checkOnly ? message : QStringLiteral("#SYNTAX!");
}

// On false nothing has been counted, so leave() belongs only after a true result. depth is this
// parser's own count, while the two units live on calc and outlast the parser.
bool Parser::enter()
{
    if (depth >= kMaxNesting) {
        fail(nestingMessage());
        return false;
    }
    ++depth;
    ++calc->stackUnits;
    ++calc->chainUnits;
    return true;
}

void Parser::leave()
{
    --depth;
    --calc->stackUnits;
    --calc->chainUnits;
}

Value Parser::run()
{
    const Operand o = comparison();
    if (!error.isEmpty())
        return Value::error(error);
    // Leftover tokens are an error: in "1 2" comparison() stops after the 1 and the 2 ends up
    // here.
    if (current().kind != Token::End)
        return Value::error(QStringLiteral("#SYNTAX!"));
    return scalar(o);
}

Value Parser::cellValue(int s, int row, int col)
{
    if (checkOnly)
        return {};
    return calc->value(s, row, col);
}

// A range used as a single value gives its top left cell: A1:B3+1 reads only A1.
Value Parser::scalar(const Operand &o)
{
    if (!o.isRef)
        return o.value;
    return cellValue(o.sheet, o.row1, o.col1);
}

// A failure would come out as empty text here, so callers test for it first, as concatenation()
// does.
QString Parser::textOf(const Value &v)
{
    switch (v.kind) {
    case Value::Bool:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Text:
        return v.text;
    case Value::Number:
        return generalNumber(v.number);
    default:
        return {};
    }
}

// Works from left to right, each result becoming the next left side: 1<2=TRUE compares TRUE with
// TRUE.
Operand Parser::comparison()
{
    Operand left = concatenation();
    while (true) {
        const Token &t = current();
        if (!(isOp(t, "=") || isOp(t, "<>") || isOp(t, "<") || isOp(t, ">") || isOp(t, "<=") || isOp(t, ">=")))
            return left;
        const QString op = next().text;
        const Operand right = concatenation();
        // The right side has already been read, so only the computing is skipped and the position
        // stays correct.
        if (checkOnly || !error.isEmpty())
            continue;
        const Value a = scalar(left);
        const Value b = scalar(right);
        if (a.isFailure()) {
            left = Operand::of(a);
            continue;
        }
        if (b.isFailure()) {
            left = Operand::of(b);
            continue;
        }
        int cmp = 0;
        const bool at = a.kind == Value::Text;
        const bool bt = b.kind == Value::Text;
        if (!at && !bt) {
            cmp = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        } else if (at && bt) {
            const int c = a.text.compare(b.text, Qt::CaseInsensitive);
            cmp = c < 0 ? -1 : (c > 0 ? 1 : 0);
        } else if (at) {
            // Text ranks above numbers and booleans, so "10">99 is true; only an empty text equals
            // an empty cell.
            cmp = b.kind == Value::Empty && a.text.isEmpty() ? 0 : 1;
        } else {
            cmp = a.kind == Value::Empty && b.text.isEmpty() ? 0 : -1;
        }
        bool r = false;
        if (op == QLatin1String("="))
            r = cmp == 0;
        else if (op == QLatin1String("<>"))
            r = cmp != 0;
        else if (op == QLatin1String("<"))
            r = cmp < 0;
        else if (op == QLatin1String(">"))
            r = cmp > 0;
        else if (op == QLatin1String("<="))
            r = cmp <= 0;
        else
            r = cmp >= 0;
        left = Operand::of(Value::boolean(r));
    }
}

// Binds looser than + and -, so 1+2&"x" joins 3 and "x".
Operand Parser::concatenation()
{
    Operand left = additive();
    while (isOp(current(), "&")) {
        next();
        const Operand right = additive();
        if (checkOnly || !error.isEmpty())
            continue;
        const Value a = scalar(left);
        const Value b = scalar(right);
        if (a.isFailure())
            left = Operand::of(a);
        else if (b.isFailure())
            left = Operand::of(b);
        else
            left = Operand::of(Value::str(textOf(a) + textOf(b)));
    }
    return left;
}

// When both sides have failed, the left failure is the one passed on.
Value Parser::arithmetic(QChar op, const Value &a, const Value &b)
{
    if (a.isFailure())
        return a;
    if (b.isFailure())
        return b;
    double x = 0;
    double y = 0;
    if (!toNumber(a, &x) || !toNumber(b, &y))
        return Value::error(QStringLiteral("#VALUE!"));
    double r = 0;
    switch (op.unicode()) {
    case '+':
        r = x + y;
        break;
    case '-':
        r = x - y;
        break;
    case '*':
        r = x * y;
        break;
    case '/':
        if (y == 0)
            return Value::error(QStringLiteral("#DIV/0!"));
        r = x / y;
        break;
    default:
        r = std::pow(x, y);
        break;
    }
    // Keeps infinity and NaN out of later steps: 10^400 becomes #NUM!.
    if (!std::isfinite(r))
        return Value::error(QStringLiteral("#NUM!"));
    return Value::num(r);
}

Operand Parser::additive()
{
    Operand left = multiplicative();
    while (isOp(current(), "+") || isOp(current(), "-")) {
        const QChar op = next().text.at(0);
        const Operand right = multiplicative();
        if (!checkOnly && error.isEmpty())
            left = Operand::of(arithmetic(op, scalar(left), scalar(right)));
    }
    return left;
}

Operand Parser::multiplicative()
{
    Operand left = power();
    while (isOp(current(), "*") || isOp(current(), "/")) {
        const QChar op = next().text.at(0);
        const Operand right = power();
        if (!checkOnly && error.isEmpty())
            left = Operand::of(arithmetic(op, scalar(left), scalar(right)));
    }
    return left;
}

// Groups from the left, so 2^3^2 is 64. The sign binds tighter than the power, so -2^2 is 4.
Operand Parser::power()
{
    Operand left = unary();
    while (isOp(current(), "^")) {
        next();
        const Operand right = unary();
        if (!checkOnly && error.isEmpty())
            left = Operand::of(arithmetic(QLatin1Char('^'), scalar(left), scalar(right)));
    }
    return left;
}

// A plus is dropped without converting anything, so +A1 stays a reference. A minus recurses and
// therefore counts as a nesting level, which bounds a long run of them.
Operand Parser::unary()
{
    while (isOp(current(), "+"))
        next();
    if (!isOp(current(), "-"))
        return postfix();
    next();
    if (!enter())
        return {};
    const Operand inner = unary();
    leave();
    if (checkOnly || !error.isEmpty())
        return {};
    return Operand::of(arithmetic(QLatin1Char('-'), Value::num(0), scalar(inner)));
}

Operand Parser::postfix()
{
    Operand o = primary();
    // The sign may repeat: 50%% is 0.005.
    while (isOp(current(), "%")) {
        next();
        if (!checkOnly && error.isEmpty())
            o = Operand::of(arithmetic(QLatin1Char('/'), scalar(o), Value::num(100)));
    }
    return o;
}

Operand Parser::primary()
{
    const Token t = next();
    switch (t.kind) {
    case Token::Number:
        return Operand::of(Value::num(t.number));
    case Token::String:
        return Operand::of(Value::str(t.text));
    case Token::Name: {
        const QString name = t.text.toUpper();
        if (current().kind == Token::LeftParen)
            return functionCall(name);
        if (name == QLatin1String("TRUE"))
            return Operand::of(Value::boolean(true));
        if (name == QLatin1String("FALSE"))
            return Operand::of(Value::boolean(false));
        // An unknown name passes the check and is reported only when the formula is computed.
        if (checkOnly)
            return {};
        return Operand::of(Value::notComputed(QStringLiteral("името „%1“").arg(t.text)));
    }
    case Token::Ref:
    case Token::SheetPrefix:
        return reference(t);
    case Token::LeftParen: {
        if (!enter())
            return {};
        const Operand inner = comparison();
        // Released before the bracket is tested, so the counters balance on failure too.
        leave();
        if (next().kind != Token::RightParen)
            fail(QStringLiteral("липсва затваряща скоба"));
        return inner;
    }
    case Token::Bad:
        fail(QStringLiteral("неочакван знак „%1“").arg(t.text));
        return {};
    case Token::End:
        fail(QStringLiteral("формулата е непълна"));
        return {};
    default:
        fail(QStringLiteral("неочаквано „%1“").arg(t.text));
        return {};
    }
}

Operand Parser::reference(const Token &first)
{
    int s = sheet;
    Token ref = first;
    if (first.kind == Token::SheetPrefix) {
        s = calc->source->sheetIndex(first.text);
        ref = next();
        if (ref.kind != Token::Ref) {
            fail(QStringLiteral("след името на листа „%1“ се очаква адрес").arg(first.text));
            return {};
        }
        if (s < 0) {
            // A missing sheet is an error value, not a syntax error, so the rest of a range such
            // as X!A1:B2 is consumed to let parsing continue after it.
            if (current().kind == Token::Colon) {
                next();
                next();
            }
            return Operand::of(Value::error(QStringLiteral("#REF!")));
        }
    }
    const RefParts a = readRef(ref.text);
    if (!a.valid()) {
        fail(QStringLiteral("грешен адрес „%1“").arg(ref.text));
        return {};
    }
    RefParts b = a;
    if (current().kind == Token::Colon) {
        next();
        const Token &end = next();
        b = end.kind == Token::Ref ? readRef(end.text) : RefParts{};
        if (!b.valid()) {
            fail(QStringLiteral("непълен обхват след „%1:“").arg(ref.text));
            return {};
        }
    } else if (a.row < 0) {
        fail(QStringLiteral("грешен адрес „%1“").arg(ref.text));
        return {};
    }
    // A whole column, as in C:C, has a negative row; C:D5 mixes the two forms and is refused.
    if ((a.row < 0) != (b.row < 0)) {
        fail(QStringLiteral("обхватът смесва цели колони и клетки"));
        return {};
    }
    Operand o;
    o.isRef = true;
    o.sheet = s;
    // Corners may come in either order: B3:A1 gives rows 1 to 3 and columns 0 to 1. Whole columns
    // get row 0, which clipToExtent() recognises.
    o.row1 = a.row < 0 ? 0 : std::min(a.row, b.row);
    o.row2 = a.row < 0 ? 0 : std::max(a.row, b.row);
    o.col1 = std::min(a.col, b.col);
    o.col2 = std::max(a.col, b.col);
    return o;
}

// Arguments are all parsed before the call, with references left unread so that a function can
// visit a whole range.
Operand Parser::functionCall(const QString &name)
{
    next(); // (
    if (!enter())
        return {};
    QList<Operand> list;
    bool closed = false;
    if (current().kind == Token::RightParen) {
        next();
        closed = true;
    } else {
        while (true) {
            // An omitted argument still takes its place as an empty operand: F(1,,2) has three
            // arguments.
            if (current().kind == Token::RightParen || current().kind == Token::Separator)
                list.append(Operand());
            else
                list.append(comparison());
            const Token &t = next();
            if (t.kind == Token::RightParen) {
                closed = true;
                break;
            }
            if (t.kind == Token::Separator) {
                if (!error.isEmpty())
                    break;
                continue;
            }
            fail(QStringLiteral("липсва затваряща скоба на %1(").arg(name));
            break;
        }
    }
    leave();
    if (!closed || checkOnly || !error.isEmpty())
        return {};
    return Operand::of(call(name, list));
}

} // namespace xl
