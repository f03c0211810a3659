// The worksheet functions: one table of names and handlers over the frame
// of Parser (argument reading, visiting cells, collecting numbers).
#include "core/bgnum.h"
#include "domains/xl/conditionals.h"
#include "domains/xl/parser.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace xl {

namespace {

constexpr double kPi = 3.141592653589793;

const QString kValueError = QStringLiteral("#VALUE!");
const QString kDivError = QStringLiteral("#DIV/0!");
const QString kNumError = QStringLiteral("#NUM!");

// A number cut toward zero to an int; out-of-range values stop at the ends.
int cutInt(double x)
{
    // NaN fails both comparisons below, and converting it to int is undefined behaviour, so it is
    // caught first.
    if (std::isnan(x))
        return 0;
    if (x >= double(INT_MAX))
        return INT_MAX;
    if (x <= double(INT_MIN))
        return INT_MIN;
    return int(std::trunc(x));
}

// A text that looks like a number written into a cell as text.
const QRegularExpression &numericText()
{
    // An optional minus, digits that may be grouped by plain or no-break spaces, and at most one
    // decimal part after a point or a comma. "1 234,50" matches; "12 m" and "1,234.5" do not.
    static const QRegularExpression re(QStringLiteral("^\\s*-?\\d[\\d \\x{00A0}]*(?:[.,]\\d+)?\\s*$"));
    return re;
}

// Day 0 of the date serials. With this origin 1 March 1900 is serial 61 and 1 January 2024 is
// 45292, the same as in Excel; for days before March 1900 Excel's serials are one lower.
const QDate &dateOrigin()
{
    static const QDate origin(1899, 12, 30);
    return origin;
}

using Handler = Value (*)(Parser &);

// ---- aggregates

bool collect(Parser &p, QList<double> *nums, Value *result)
{
    // Reads every argument from the first on, without leaving out cells that hold a SUBTOTAL. When
    // it returns false, the handler passes the result on instead of calculating.
    Value failure;
    if (!p.numbers(0, nums, &failure, false)) {
        *result = failure;
        return false;
    }
    return true;
}

double sumOf(const QList<double> &v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

Value fnSum(Parser &p)
{
    QList<double> v;
    Value r;
    if (!collect(p, &v, &r))
        return r;
    return Value::num(sumOf(v));
}

// With no numbers the average is a division by zero, while minOf and maxOf below give 0 for the
// same empty list.
Value averageOf(const QList<double> &v)
{
    if (v.isEmpty())
        return Value::error(kDivError);
    return Value::num(sumOf(v) / double(v.size()));
}

Value fnAverage(Parser &p)
{
    QList<double> v;
    Value r;
    if (!collect(p, &v, &r))
        return r;
    return averageOf(v);
}

double minOf(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::min_element(v.begin(), v.end());
}

double maxOf(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

Value fnMin(Parser &p)
{
    QList<double> v;
    Value r;
    if (!collect(p, &v, &r))
        return r;
    return Value::num(minOf(v));
}

Value fnMax(Parser &p)
{
    QList<double> v;
    Value r;
    if (!collect(p, &v, &r))
        return r;
    return Value::num(maxOf(v));
}

Value fnCount(Parser &p)
{
    QList<double> v;
    Value r;
    if (!collect(p, &v, &r))
        return r.kind == Value::Error ? Value::num(0) : r;
    return Value::num(double(v.size()));
}

Value fnProduct(Parser &p)
{
    QList<double> v;
    Value r;
    if (!collect(p, &v, &r))
        return r;
    // Without this check an empty list would give 1, the starting value of the product.
    if (v.isEmpty())
        return Value::num(0);
    double x = 1;
    for (double d : v)
        x *= d;
    return Value::num(x);
}

Value fnMedian(Parser &p)
{
    QList<double> v;
    Value r;
    if (!collect(p, &v, &r))
        return r;
    if (v.isEmpty())
        return Value::num(0);
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    if (n % 2 == 1)
        return Value::num(v.at(n / 2));
    // For an even count the median is the mean of the two middle values: 1, 2, 3, 10 has n = 4 and
    // gives (2 + 3) * 0.5 = 2.5.
    return Value::num((v.at(n / 2 - 1) + v.at(n / 2)) * 0.5);
}

// An empty text is blank as well as an empty cell, so a visited value is counted by exactly one of
// COUNTA and COUNTBLANK.
bool isBlank(const Value &v)
{
    return v.kind == Value::Empty || (v.kind == Value::Text && v.text.isEmpty());
}

// Counts the blank and the other values visited in every argument.
Value countValues(Parser &p, bool blanks)
{
    double count = 0;
    for (const Operand &o : *p.args) {
        const Value big = p.forEachCell(o, [&](const Value &v, int, int, int) {
            if (isBlank(v) == blanks)
                ++count;
        });
        if (big.isFailure())
            return big;
    }
    return Value::num(count);
}

Value fnCountA(Parser &p)
{
    return countValues(p, false);
}

Value fnCountBlank(Parser &p)
{
    return countValues(p, true);
}

Value fnSubtotal(Parser &p)
{
    double c = 0;
    if (!p.argNumber(0, &c))
        return Value::error(kValueError);
    // Codes from 101 up fold onto the plain ones: 109 % 100 is 9, so both sum.
    const int code = cutInt(c) % 100;
    QList<double> v;
    Value failure;
    // Reading starts at argument 1, after the code. Cells that are themselves subtotals are
    // skipped, so a grand total over a column does not count their rows twice.
    if (!p.numbers(1, &v, &failure, true))
        return failure;
    switch (code) {
    case 1:
        return averageOf(v);
    case 2:
        return Value::num(double(v.size()));
    case 3: {
        double count = 0;
        for (int i = 1; i < p.argCount(); ++i) {
            const Value big = p.forEachCell(p.args->at(i), [&](const Value &x, int, int, int) {
                if (x.kind != Value::Empty)
                    ++count;
            });
            if (big.isFailure())
                return big;
        }
        return Value::num(count);
    }
    case 4:
        return Value::num(maxOf(v));
    case 5:
        return Value::num(minOf(v));
    case 9:
        return Value::num(sumOf(v));
    default:
        // A code without a case here, such as 7, is reported as not computed, which keeps it apart
        // from an error in the sheet's data.
        return Value::notComputed(QStringLiteral("SUBTOTAL(%1)").arg(code));
    }
}

// ---- rounding and mathematics

// x and the digits of ROUND and its kin; false with the result set.
bool roundArgs(Parser &p, double *x, int *digits, Value *result)
{
    *result = p.firstError({0, 1});
    // A failure in either argument is returned as it is. Checking it before the conversion keeps a
    // #DIV/0! from turning into #VALUE!.
    if (result->isFailure())
        return false;
    if (!p.argNumber(0, x)) {
        *result = Value::error(kValueError);
        return false;
    }
    *digits = 0;
    // The digits are optional: TRUNC(2.7) works like TRUNC(2.7, 0).
    if (p.argCount() >= 2) {
        double d = 0;
        if (!p.argNumber(1, &d)) {
            *result = Value::error(kValueError);
            return false;
        }
        *digits = cutInt(d);
    }
    return true;
}

Value fnRound(Parser &p)
{
    double x = 0;
    int d = 0;
    Value r;
    if (!roundArgs(p, &x, &d, &r))
        return r;
    // roundHalfAway takes the digits first, whereas the bgnum functions below take them second.
    return Value::num(roundHalfAway(d, x));
}

Value fnRoundUp(Parser &p)
{
    double x = 0;
    int d = 0;
    Value r;
    if (!roundArgs(p, &x, &d, &r))
        return r;
    return Value::num(bgnum::roundUp(x, d));
}

Value fnRoundDown(Parser &p)
{
    double x = 0;
    int d = 0;
    Value r;
    if (!roundArgs(p, &x, &d, &r))
        return r;
    return Value::num(bgnum::roundDown(x, d));
}

// The one argument of INT and its kin; false with the result set.
bool oneArg(Parser &p, double *x, Value *result)
{
    *result = p.firstError({0});
    if (result->isFailure())
        return false;
    if (!p.argNumber(0, x)) {
        *result = Value::error(kValueError);
        return false;
    }
    return true;
}

// Makes a handler out of a plain function of one number. F is a template parameter because Handler
// is a bare function pointer, which has no room for a captured function.
template<double (*F)(double)>
Value unaryMath(Parser &p)
{
    double x = 0;
    Value r;
    if (!oneArg(p, &x, &r))
        return r;
    return Value::num(F(x));
}

double intOf(double x)
{
    // The small addition makes up for binary rounding: (0.1 + 0.7) * 10 is stored as
    // 7.999999999999999 and still gives 8. Negative numbers go down, so -2.5 gives -3.
    return std::floor(x + 1e-12);
}
double absOf(double x)
{
    return std::fabs(x);
}
double expOf(double x)
{
    return std::exp(x);
}
double sinOf(double x)
{
    return std::sin(x);
}
double cosOf(double x)
{
    return std::cos(x);
}
double tanOf(double x)
{
    return std::tan(x);
}
double radiansOf(double x)
{
    return x * kPi / 180;
}
double degreesOf(double x)
{
    return x * 180 / kPi;
}
double signOf(double x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

Value fnSqrt(Parser &p)
{
    double x = 0;
    Value r;
    if (!oneArg(p, &x, &r))
        return r;
    if (x < 0)
        return Value::error(kNumError);
    return Value::num(std::sqrt(x));
}

Value fnLn(Parser &p)
{
    double x = 0;
    Value r;
    if (!oneArg(p, &x, &r))
        return r;
    if (x <= 0)
        return Value::error(kNumError);
    return Value::num(std::log(x));
}

Value fnLog10(Parser &p)
{
    double x = 0;
    Value r;
    if (!oneArg(p, &x, &r))
        return r;
    if (x <= 0)
        return Value::error(kNumError);
    return Value::num(std::log10(x));
}

Value fnPi(Parser &)
{
    return Value::num(kPi);
}

// The two arguments of POWER and its kin; false with the result set.
bool twoArgs(Parser &p, double *a, double *b, Value *result)
{
    *result = p.firstError({0, 1});
    if (result->isFailure())
        return false;
    if (!p.argNumber(0, a) || !p.argNumber(1, b)) {
        *result = Value::error(kValueError);
        return false;
    }
    return true;
}

Value fnPower(Parser &p)
{
    double a = 0, b = 0;
    Value r;
    if (!twoArgs(p, &a, &b, &r))
        return r;
    // No check is needed here: a negative base with a fractional exponent gives NaN and a huge
    // power gives infinity, and Parser::call turns both into #NUM!.
    return Value::num(std::pow(a, b));
}

Value fnMod(Parser &p)
{
    double a = 0, b = 0;
    Value r;
    if (!twoArgs(p, &a, &b, &r))
        return r;
    if (b == 0)
        return Value::error(kDivError);
    // Flooring the quotient gives the result the sign of the divisor: for MOD(-7, 3) the floor is
    // -3 and -7 + 9 is 2; for MOD(7, -3) it is also -3 and 7 - 9 is -2. fma rounds once, so the
    // product loses no digits before the subtraction.
    return Value::num(std::fma(-b, std::floor(a / b), a));
}

Value fnCeiling(Parser &p)
{
    double a = 0, b = 0;
    Value r;
    if (!twoArgs(p, &a, &b, &r))
        return r;
    if (b == 0)
        return Value::num(0);
    // The tolerance keeps a quotient a hair above a whole number from costing an extra step: (0.1
    // + 0.2) / 0.1 is 3.0000000000000004 and must give 3 steps, not 4.
    return Value::num(b * std::ceil(a / b - 1e-9));
}

Value fnFloor(Parser &p)
{
    double a = 0, b = 0;
    Value r;
    if (!twoArgs(p, &a, &b, &r))
        return r;
    if (b == 0)
        return Value::num(0);
    // The same tolerance in the other direction: 0.3 / 0.1 is 2.9999999999999996 and must give 3
    // steps, not 2.
    return Value::num(b * std::floor(a / b + 1e-9));
}

Value fnMround(Parser &p)
{
    double a = 0, b = 0;
    Value r;
    if (!twoArgs(p, &a, &b, &r))
        return r;
    if (b == 0)
        return Value::num(0);
    // The multiple nearest to a, halves away from zero, decided as ROUND
    // decides them; the product is taken at 15 significant digits, so that
    // MROUND(1.12, 0.1) is 1.1 and not 1.1000000000000001.
    return Value::num(bgnum::significant15(b * bgnum::round(a / b, 0)));
}

// ---- logical and information

bool truthOf(const Value &c)
{
    // A text is judged only by being empty or not, so "0" as text is true while the number 0 is
    // false.
    if (c.kind == Value::Text)
        return !c.text.isEmpty();
    double x = 0;
    return toNumber(c, &x) && x != 0;
}

// A failed condition is the result itself. Otherwise only the chosen branch is read, so an error
// in the other one does not show. A missing branch gives the truth value of the condition.
Value fnIf(Parser &p)
{
    const Value c = p.argValue(0);
    if (c.isFailure())
        return c;
    if (truthOf(c))
        return p.argCount() < 2 ? Value::boolean(true) : p.argValue(1);
    return p.argCount() < 3 ? Value::boolean(false) : p.argValue(2);
}

Value fnIfError(Parser &p)
{
    const Value v = p.argValue(0);
    // Only an error value is replaced. A value that was not computed passes through, since the
    // fallback would hide that the real result is unknown.
    if (v.kind == Value::Error)
        return p.argValue(1);
    return v;
}

// Both answers are gathered in one walk. Texts and empty cells have no say, so without any number
// or truth value AND is true and OR is false. There is no early exit: AND(FALSE, x) still fails
// when x is an error.
Value andOr(Parser &p, bool isAnd)
{
    bool all = true;
    bool any = false;
    for (const Operand &o : *p.args) {
        Value failure;
        const Value big = p.forEachCell(o, [&](const Value &v, int, int, int) {
            if (v.isFailure()) {
                failure = v;
                return;
            }
            if (v.kind == Value::Number || v.kind == Value::Bool) {
                if (v.number != 0)
                    any = true;
                else
                    all = false;
            }
        });
        if (big.isFailure())
            return big;
        if (failure.isFailure())
            return failure;
    }
    return Value::boolean(isAnd ? all : any);
}

Value fnAnd(Parser &p)
{
    return andOr(p, true);
}

Value fnOr(Parser &p)
{
    return andOr(p, false);
}

Value fnNot(Parser &p)
{
    const Value f = p.firstError({0});
    if (f.isFailure())
        return f;
    double x = 0;
    (void)p.argNumber(0, &x); // a text that does not convert counts as 0
    return Value::boolean(x == 0);
}

// A failure is just another kind here, so ISNUMBER of an error is FALSE and not the error.
template<Value::Kind K>
Value isKind(Parser &p)
{
    return Value::boolean(p.argValue(0).kind == K);
}

Value fnIsError(Parser &p)
{
    const Value v = p.argValue(0);
    // Whether a value that was not computed would be an error is unknown, so neither TRUE nor
    // FALSE would be right.
    if (v.kind == Value::NotComputed)
        return v;
    return Value::boolean(v.kind == Value::Error);
}

Value fnTrue(Parser &)
{
    return Value::boolean(true);
}

Value fnFalse(Parser &)
{
    return Value::boolean(false);
}

// ---- text

Value fnConcatenate(Parser &p)
{
    // A range is joined cell by cell in the order of the walk. The walk runs on after a failure,
    // but the text joined so far is then dropped.
    QString joined;
    for (const Operand &o : *p.args) {
        Value failure;
        const Value big = p.forEachCell(o, [&](const Value &v, int, int, int) {
            if (v.isFailure())
                failure = v;
            else
                joined += Parser::textOf(v);
        });
        if (big.isFailure())
            return big;
        if (failure.isFailure())
            return failure;
    }
    return Value::str(joined);
}

// The first argument and its text form; false with the result set.
bool firstText(Parser &p, Value *v, QString *t)
{
    *v = p.argValue(0);
    if (v->isFailure())
        return false;
    *t = Parser::textOf(*v);
    return true;
}

// A function of the first argument's text; a failure passes through.
template <typename F>
Value ofText(Parser &p, F f)
{
    Value v;
    QString t;
    if (!firstText(p, &v, &t))
        return v;
    return f(t);
}

Value fnLen(Parser &p)
{
    // The length is in UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as 2.
    return ofText(p, [](const QString &t) { return Value::num(double(t.size())); });
}

Value fnTrim(Parser &p)
{
    // simplified() also shortens inner runs of white space, tabs and line breaks included, to one
    // space: "  a   b " becomes "a b".
    return ofText(p, [](const QString &t) { return Value::str(t.simplified()); });
}

Value fnUpper(Parser &p)
{
    return ofText(p, [](const QString &t) { return Value::str(t.toUpper()); });
}

Value fnLower(Parser &p)
{
    return ofText(p, [](const QString &t) { return Value::str(t.toLower()); });
}

Value fnValue(Parser &p)
{
    Value v;
    QString t;
    if (!firstText(p, &v, &t))
        return v;
    double x = 0;
    // The conversion works on the value and not on its text form, so a number does not take a
    // detour through text.
    if (!toNumber(v, &x))
        return Value::error(kValueError);
    return Value::num(x);
}

Value fnText(Parser &p)
{
    Value v;
    QString t;
    if (!firstText(p, &v, &t))
        return v;
    double x = 0;
    // A text that is no number comes back unchanged, and the format is not even read.
    if (!toNumber(v, &x))
        return Value::str(t);
    const QString format = Parser::textOf(p.argValue(1));
    return Value::str(Value::num(x).display(format, false));
}

// A count argument cut to an integer, `fallback` when absent.
bool countArg(Parser &p, int i, int fallback, qint64 *out)
{
    if (p.argCount() <= i) {
        *out = fallback;
        return true;
    }
    // The value is limited to the int range but stored in 64 bits, so sums such as pos + n in
    // fnMid cannot overflow.
    double x = 0;
    if (!p.argNumber(i, &x))
        return false;
    *out = cutInt(x);
    return true;
}

Value leftRight(Parser &p, bool left)
{
    Value v;
    QString t;
    if (!firstText(p, &v, &t))
        return v;
    qint64 k = 0;
    if (!countArg(p, 1, 1, &k))
        return Value::error(kValueError);
    // A count that reaches the length returns the whole text: LEFT("abc", 5) is "abc", while
    // LEFT("abc") takes the default of 1 and gives "a".
    if (k < 0 || k >= t.size())
        return Value::str(t);
    return Value::str(left ? t.left(k) : t.right(k));
}

Value fnLeft(Parser &p)
{
    return leftRight(p, true);
}

Value fnRight(Parser &p)
{
    return leftRight(p, false);
}

Value fnMid(Parser &p)
{
    Value v;
    QString t;
    if (!firstText(p, &v, &t))
        return v;
    qint64 s = 0;
    qint64 n = 0;
    if (!countArg(p, 1, 1, &s) || !countArg(p, 2, 0, &n))
        return Value::error(kValueError);
    // The start counts from 1 and pos from 0: MID("abcdef", 3, 2) has pos 2 and gives "cd".
    const qint64 pos = s - 1;
    const qint64 len = t.size();
    if (pos > len)
        return Value::str(QString());
    // With a start before the text, the places before it use up part of the length: MID("abcdef",
    // 0, 3) has pos -1, so pos + n is 2 and the result is "ab".
    if (pos < 0) {
        if (n < 0 || pos + n >= len)
            return Value::str(t);
        if (pos + n <= 0)
            return Value::str(QString());
        return Value::str(t.left(pos + n));
    }
    if (n < 0 || n > len - pos)
        return Value::str(t.mid(pos));
    return Value::str(t.mid(pos, n));
}

// ---- dates

Value fnToday(Parser &)
{
    return Value::num(double(dateOrigin().daysTo(QDate::currentDate())));
}

Value fnDate(Parser &p)
{
    double y = 0, m = 0, d = 0;
    if (!p.argNumber(0, &y) || !p.argNumber(1, &m) || !p.argNumber(2, &d))
        return Value::error(kValueError);
    const int year = cutInt(y);
    const int month = cutInt(m);
    const int day = cutInt(d);
    // Far years are refused before the month arithmetic could overflow.
    if (year == 0 || std::abs(qint64(year)) > 1000000000)
        return Value::error(kNumError);
    // Months and days outside their usual range carry over: DATE(2024, 14, 1) is 1 February 2025
    // and DATE(2024, 3, 0) is 29 February 2024. The months are added to 1 January, so addMonths
    // never has to shorten the day to fit a month.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(qint64(day) - 1);
    if (!date.isValid())
        return Value::error(kNumError);
    return Value::num(double(dateOrigin().daysTo(date)));
}

// The date of a serial, invalid outside the range of the date type.
bool dateArg(Parser &p, QDate *date, Value *result)
{
    *result = p.firstError({0});
    if (result->isFailure())
        return false;
    // Cutting the serial drops the time of day: 45292.75 and 45292 are both 1 January 2024.
    double x = 0;
    if (!p.argNumber(0, &x)) {
        *result = Value::error(kValueError);
        return false;
    }
    *date = dateOrigin().addDays(cutInt(x));
    return true;
}

Value fnYear(Parser &p)
{
    QDate date;
    Value r;
    if (!dateArg(p, &date, &r))
        return r;
    return Value::num(date.isValid() ? date.year() : 0);
}

Value fnMonth(Parser &p)
{
    QDate date;
    Value r;
    if (!dateArg(p, &date, &r))
        return r;
    return Value::num(date.isValid() ? date.month() : 0);
}

Value fnDay(Parser &p)
{
    QDate date;
    Value r;
    if (!dateArg(p, &date, &r))
        return r;
    return Value::num(date.isValid() ? date.day() : 0);
}

// One row of the table. Both members are plain pointers, which lets the array be constexpr.
struct Function
{
    const char *name;
    Handler handler;
};

// Every function the program computes, by its upper-case name.
constexpr Function kFunctions[] = {
    {"SUM", fnSum},
    {"AVERAGE", fnAverage},
    {"MIN", fnMin},
    {"MAX", fnMax},
    {"COUNT", fnCount},
    {"PRODUCT", fnProduct},
    {"MEDIAN", fnMedian},
    {"COUNTA", fnCountA},
    {"COUNTBLANK", fnCountBlank},
    {"SUBTOTAL", fnSubtotal},

    {"ROUND", fnRound},
    {"ROUNDUP", fnRoundUp},
    {"ROUNDDOWN", fnRoundDown},
    {"TRUNC", fnRoundDown},
    {"INT", unaryMath<intOf>},
    {"ABS", unaryMath<absOf>},
    {"SQRT", fnSqrt},
    {"EXP", unaryMath<expOf>},
    {"LN", fnLn},
    {"LOG10", fnLog10},
    {"SIN", unaryMath<sinOf>},
    {"COS", unaryMath<cosOf>},
    {"TAN", unaryMath<tanOf>},
    {"RADIANS", unaryMath<radiansOf>},
    {"DEGREES", unaryMath<degreesOf>},
    {"SIGN", unaryMath<signOf>},
    {"PI", fnPi},
    {"POWER", fnPower},
    {"MOD", fnMod},
    {"CEILING", fnCeiling},
    {"FLOOR", fnFloor},
    {"MROUND", fnMround},

    {"IF", fnIf},
    {"IFERROR", fnIfError},
    {"IFNA", fnIfError},
    {"AND", fnAnd},
    {"OR", fnOr},
    {"NOT", fnNot},
    {"ISBLANK", isKind<Value::Empty>},
    {"ISNUMBER", isKind<Value::Number>},
    {"ISTEXT", isKind<Value::Text>},
    {"ISERROR", fnIsError},
    {"ISERR", fnIsError},
    {"ISNA", fnIsError},
    {"TRUE", fnTrue},
    {"FALSE", fnFalse},

    {"CONCATENATE", fnConcatenate},
    {"CONCAT", fnConcatenate},
    {"LEFT", fnLeft},
    {"RIGHT", fnRight},
    {"MID", fnMid},
    {"LEN", fnLen},
    {"TRIM", fnTrim},
    {"UPPER", fnUpper},
    {"LOWER", fnLower},
    {"VALUE", fnValue},
    {"TEXT", fnText},

    {"TODAY", fnToday},
    {"DATE", fnDate},
    {"YEAR", fnYear},
    {"MONTH", fnMonth},
    {"DAY", fnDay},

    {"SUMIF", fnSumIf},
    {"COUNTIF", fnCountIf},
    {"AVERAGEIF", fnAverageIf},
    {"SUMIFS", fnSumIfs},
    {"COUNTIFS", fnCountIfs},
    {"SUMPRODUCT", fnSumProduct},
    {"VLOOKUP", fnVLookup},
    {"HLOOKUP", fnHLookup},
    {"MATCH", fnMatch},
    {"INDEX", fnIndex},
};

// The hash is built on the first call and shared afterwards. Names are matched exactly, case
// included, and if a name were listed twice, the later row would silently replace the earlier one.
const QHash<QString, Handler> &functionTable()
{
    static const QHash<QString, Handler> table = [] {
        QHash<QString, Handler> t;
        for (const Function &f : kFunctions)
            t.insert(QString::fromLatin1(f.name), f.handler);
        return t;
    }();
    return table;
}

} // namespace

// Reduces an argument to a single value. A missing one gives a default Value and no error, which
// is how handlers can read optional arguments.
Value Parser::argValue(int i)
{
    if (i < 0 || i >= argCount())
        return {};
    return scalar(args->at(i));
}

// A missing argument is 0 and counts as success. Handlers that need another default, such as
// countArg, have to look at argCount() first.
bool Parser::argNumber(int i, double *out)
{
    if (i < 0 || i >= argCount()) {
        *out = 0;
        return true;
    }
    return toNumber(argValue(i), out);
}

// Returns the first failure among the listed arguments, in the order given. Missing arguments are
// passed over, and a default Value means that none failed.
Value Parser::firstError(std::initializer_list<int> indices)
{
    for (int i : indices) {
        if (i >= argCount())
            continue;
        const Value v = argValue(i);
        if (v.isFailure())
            return v;
    }
    return {};
}

// Cells and values written in the formula follow different rules. In a referenced cell only a real
// number counts and a text is skipped; a text given directly must convert, or the call fails with
// #VALUE!. After a false return, out may already hold some numbers.
bool Parser::numbers(int from, QList<double> *out, Value *failure, bool skipSubtotals)
{
    for (int i = from; i < argCount(); ++i) {
        const Operand &o = args->at(i);
        if (o.isRef) {
            Value met;
            const Value big = forEachCell(o, [&](const Value &v, int row, int col, int s) {
                // The callback cannot stop the walk, so the first failure is kept and the
                // remaining cells are ignored.
                if (met.isFailure())
                    return;
                // This comes before the failure test, so an error inside a skipped subtotal does
                // not fail the outer one. The cell is recognised by its formula text, wherever
                // SUBTOTAL( stands in it.
                if (skipSubtotals) {
                    CellView cell;
                    if (calc->source->cell(s, row, col, &cell)
                        && cell.formula.contains(QLatin1String("SUBTOTAL("), Qt::CaseInsensitive))
                        return;
                }
                if (v.isFailure()) {
                    met = v;
                } else if (v.kind == Value::Number) {
                    out->append(v.number);
                } else if (v.kind == Value::Text) {
                    double x = 0;
                    // A text that reads as a number was probably meant to be counted, so its place
                    // is noted; headings and other words are skipped without a note.
                    if (numericText().match(v.text).hasMatch() && toNumber(v, &x))
                        calc->noteSkipped(s, row, col);
                }
            });
            if (big.isFailure()) {
                *failure = big;
                return false;
            }
            if (met.isFailure()) {
                *failure = met;
                return false;
            }
            continue;
        }
        const Value &v = o.value;
        if (v.isFailure()) {
            *failure = v;
            return false;
        }
        // An empty value adds nothing to the list, not even a 0, so it does not pull an average
        // down.
        if (v.kind == Value::Empty)
            continue;
        double x = 0;
        if (!toNumber(v, &x)) {
            *failure = Value::error(kValueError);
            return false;
        }
        out->append(x);
    }
    return true;
}

Value Parser::call(const QString &written, const QList<Operand> &list)
{
    // A file names the newer functions with the format's prefixes
    // (_xlfn.CONCAT); they are the same functions.
    const QString name = withoutFilePrefixes(written);
    const Handler handler = functionTable().value(name);
    // An unknown name is noted with the calculation and gives a value that is not computed, so it
    // is not mistaken for an error of the sheet.
    if (!handler) {
        calc->noteUnsupported(name);
        return Value::notComputed(QStringLiteral("функцията %1").arg(name));
    }
    // Handlers read their arguments through args, which points at the caller's list only while the
    // handler runs. Restoring the old pointer gives an enclosing call its own arguments back.
    const QList<Operand> *saved = args;
    args = &list;
    Value r = handler(*this);
    args = saved;
    // An infinite or not-a-number result is an error, as for the operators.
    if (r.kind == Value::Number && !std::isfinite(r.number))
        return Value::error(kNumError);
    return r;
}

} // namespace xl
