/*
 * Evaluates a parsed quantity query by walking its node tree, and turns the result into the number
 * of an estimate row. Calculator::evalNumber prepares the shared EvalContext and enters the
 * recursive eval, which picks a helper by node kind; the helpers call eval again for their
 * children. Aggregates loop over a table, place the current row in the context for field and
 * column nodes to read, and record the rows they use through markMatched. Errors travel as
 * EvalError exceptions, which evalNumber turns into a false return with a message.
 * Calculator::explain takes recorded rows and writes a breakdown line for each, so the tables they
 * point into must still be alive.
 */
#include "domains/kol/ks/evaluate.h"

#include "domains/kol/ks/numbers.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kol::ks {

namespace {

QString evalText(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Being noreturn, it lets a function with a result end in fail without a return statement. The
// exception unwinds through DepthGuard and RowScope, whose destructors bring the context back into
// order.
[[noreturn]] void fail(const QString &message)
{
    throw EvalError{message};
}

const QString &stepsMessage()
{
    static const QString m = evalText(u"изчислението спря — повече от 5 000 000 стъпки");
    return m;
}

// The check comes before the count, so exactly MaxEvalSteps steps pass and the next one throws.
// Nothing here resets the counter, evalNumber included: queries run on one context share the
// budget until the caller sets it back.
void takeStep(EvalContext &c)
{
    if (c.steps >= MaxEvalSteps)
        fail(stepsMessage());
    ++c.steps;
}

// Counts one nested evaluation for as long as it lives.
struct DepthGuard
{
    EvalContext &c;
    explicit DepthGuard(EvalContext &context)
        : c(context)
    {
        // Throwing before the increment keeps the count balanced, since a constructor that throws
        // gets no destructor call.
        if (c.depth >= MaxEvalDepth)
            fail(evalText(u"заявката е твърде дълбока"));
        ++c.depth;
    }
    ~DepthGuard() { --c.depth; }
};

// Puts the current row, table and КЪДЕТО flag back when it goes.
struct RowScope
{
    EvalContext &c;
    const Row *row;
    const Table *table;
    bool inWhere;
    explicit RowScope(EvalContext &context)
        : c(context), row(context.currentRow), table(context.currentTable), inWhere(context.inWhere)
    {
    }
    // Runs on a normal exit and on an exception alike, so an enclosing query finds its own row
    // again after a nested one.
    ~RowScope()
    {
        c.currentRow = row;
        c.currentTable = table;
        c.inWhere = inWhere;
    }
};

const QCollator &textCollator()
{
    // Built once on first use, as setting up a collator for each comparison would be costly.
    // Numeric mode is off, so digits sort as characters and "10" comes before "9".
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

// The tolerance is relative, one part in 10^9, but is never taken from less than 1.0. At 1 000 000
// a difference of up to 0.001 is equal; near zero the limit stays at 0.000000001.
bool numbersEqual(double a, double b)
{
    return std::abs(a - b) <= std::max({std::abs(a), std::abs(b), 1.0}) * 0.000000001;
}

// Uses the same tolerance as equality, so the two agree: 0.1 + 0.2 against 0.3 gives 0, which
// makes "<=" true and "<" false.
int numberOrder(double a, double b)
{
    if (numbersEqual(a, b))
        return 0;
    return a < b ? -1 : 1;
}

// A star or question mark counts unless the character right before it is a backslash: "M*" is a
// pattern, "M\*" is plain text.
bool hasWildcard(const QString &s)
{
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if ((c == QLatin1Char('*') || c == QLatin1Char('?')) && (i == 0 || s.at(i - 1) != QLatin1Char('\\')))
            return true;
    }
    return false;
}

// Drops the backslash before a star or question mark, so "M\*" is compared as the literal "M*".
// Other backslashes stay.
QString unescapePattern(QString s)
{
    if (!s.contains(QLatin1Char('\\')))
        return s;
    s.replace(QLatin1String("\\*"), QLatin1String("*"));
    s.replace(QLatin1String("\\?"), QLatin1String("?"));
    return s;
}

// A number, or a text that reads as one.
bool numberOf(const Value &v, double *out)
{
    if (v.kind == Value::Kind::Number) {
        *out = v.number;
        return true;
    }
    // Logical values, lists and Nothing are refused, so a truth value cannot slip into arithmetic
    // as 0 or 1.
    return v.kind == Value::Kind::Text && parseNumber(v.text, out);
}

// Converts unit by unit, so the length stays the same; QString::toUpper may lengthen a text, as
// with "ß" to "SS", which would shift the edit distance.
QString upperUnits(const QString &s)
{
    QString u = s;
    for (QChar &c : u)
        c = c.toUpper();
    return u;
}

// The edit distance of a and b when it is at most k, else k + 1; only the
// band of width k around the diagonal is computed.
int boundedDistance(const QString &a, const QString &b, int k)
{
    const int n = int(a.size());
    const int m = int(b.size());
    // Each missing character costs at least one edit, so the length difference alone can rule the
    // pair out.
    if (std::abs(n - m) > k)
        return k + 1;
    const int inf = k + 1;
    // Two rows of the distance table are enough, as a cell needs just its left, upper and
    // upper-left neighbours. For "АБВ" and "АГВ" with k = 1 the rows end with 1 in the last cell,
    // for the one replaced letter.
    QList<int> prev(m + 1, inf);
    QList<int> cur(m + 1, inf);
    for (int j = 0; j <= std::min(m, k); ++j)
        prev[j] = j;
    for (int i = 1; i <= n; ++i) {
        const int lo = std::max(1, i - k);
        const int hi = std::min(m, i + k);
        // After the swap this row still holds old values. Filling it with k + 1 makes cells
        // outside the band read as too far instead of as stale distances.
        std::fill(cur.begin(), cur.end(), inf);
        if (i <= k)
            cur[0] = i;
        int rowMin = cur[0];
        for (int j = lo; j <= hi; ++j) {
            int d = prev[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            d = std::min(d, prev[j] + 1);
            d = std::min(d, cur[j - 1] + 1);
            cur[j] = std::min(d, inf);
            rowMin = std::min(rowMin, cur[j]);
        }
        // Distances along a path never shrink, so once a whole row is beyond k no later row can
        // come back within it.
        if (rowMin > k)
            return k + 1;
        std::swap(prev, cur);
    }
    return std::min(prev[m], inf);
}

QString kindWord(const Value &v)
{
    return v.kind == Value::Kind::Number ? evalText(u"число") : evalText(u"текст");
}

// Declared ahead because eval and the helpers below call each other.
Value eval(EvalContext &c, const Node *n);

Value evalChild(EvalContext &c, const NodePtr &n)
{
    return eval(c, n.get());
}

// The name must match exactly. The reference points into c.tables, and the row pointers kept by
// markMatched come from the same storage.
const Table &tableOf(const EvalContext &c, const QString &name)
{
    if (c.tables) {
        if (name == c.tables->markups.name)
            return c.tables->markups;
        if (name == c.tables->rebar.name)
            return c.tables->rebar;
    }
    fail(evalText(u"таблицата %1 не е достъпна в количествената сметка (има МАРКИРОВКИ и АРМИРОВКА)").arg(name));
}

// Kept out of line, like the other helpers of eval, so that their local strings and lists do not
// enlarge the stack frame that eval repeats at each level of nesting.
Q_NEVER_INLINE Value field(EvalContext &c, const Node *n)
{
    if (!c.currentRow)
        fail(evalText(u"%1 се чете само в заявка (СУМА %1 ОТ …)").arg(n->text));
    const auto found = c.currentRow->values.constFind(n->text);
    if (found != c.currentRow->values.constEnd())
        return *found;
    // explain evaluates with no current table; the error then comes without a suggested name.
    const QString near = c.currentTable ? closestName(n->text, c.currentTable->fields) : QString();
    if (!near.isEmpty())
        fail(evalText(u"%1 — няма такова поле; има %2").arg(n->text, near));
    fail(evalText(u"%1 — няма такова поле").arg(n->text));
}

// Finds a column by its heading, ignoring case and outer spaces. When several headings match, the
// first in the row's order wins. The list of names for a suggestion is built only once the search
// has failed.
Q_NEVER_INLINE Value column(EvalContext &c, const Node *n)
{
    if (!c.currentRow)
        fail(evalText(u"[%1] се чете само в заявка").arg(n->text));
    // Compared as trimmed views, no copy of the names for every row. Case
    // folding keeps the length and trimming only shortens: a name shorter
    // than the wanted one never matches, one of its length only untrimmed.
    const QStringView name = QStringView(n->text).trimmed();
    for (const auto &col : c.currentRow->columns) {
        if (col.first.size() < name.size())
            continue;
        const QStringView candidate =
            col.first.size() == name.size() ? QStringView(col.first) : QStringView(col.first).trimmed();
        if (candidate.size() == name.size() && candidate.compare(name, Qt::CaseInsensitive) == 0)
            return col.second;
    }
    QList<QString> names;
    for (const auto &col : c.currentRow->columns)
        names.append(col.first);
    const QString near = closestName(n->text, names);
    if (!near.isEmpty())
        fail(evalText(u"няма колона [%1]; има [%2]").arg(n->text, near));
    fail(evalText(u"няма колона [%1]").arg(n->text));
}

Q_NEVER_INLINE Value ordering(EvalContext &c, InfixOp op, const Value &a, const Value &b)
{
    // In a filter a missing value makes the comparison false, so the row drops out instead of
    // stopping the query. Negation turns this round: NOT (x < 5) keeps a row with no x. Outside a
    // filter compareValues reports an error.
    if (c.inWhere && (a.kind == Value::Kind::Nothing || b.kind == Value::Kind::Nothing))
        return Value::ofLogical(false);
    int o = 0;
    QString error;
    if (!compareValues(a, b, &o, &error))
        fail(error);
    switch (op) {
    case InfixOp::Less: return Value::ofLogical(o < 0);
    case InfixOp::LessEqual: return Value::ofLogical(o <= 0);
    case InfixOp::Greater: return Value::ofLogical(o > 0);
    // infix passes just the four ordering operators, so what is left here is GreaterEqual.
    default: return Value::ofLogical(o >= 0);
    }
}

Q_NEVER_INLINE Value infix(EvalContext &c, const Node *n)
{
    const Node *ln = n->children.at(0).get();
    const Node *rn = n->children.at(1).get();
    if (n->op == InfixOp::And || n->op == InfixOp::Or) {
        // The result is the deciding operand itself, not a logical value: 0 OR 7 gives 7, 0 AND 7
        // gives 0. When the left side decides, the right one is not evaluated, so its errors do
        // not arise.
        Value l = eval(c, ln);
        if (truthy(l) == (n->op == InfixOp::Or))
            return l;
        return eval(c, rn);
    }
    const Value l = eval(c, ln);
    const Value r = eval(c, rn);
    switch (n->op) {
    case InfixOp::Add:
        if (l.kind == Value::Kind::List && r.kind == Value::Kind::List)
            return Value::ofList(l.list + r.list);
        // One text operand is enough to make plus join instead of add, even if the text reads as a
        // number: text "2" plus the number 3 is joined, not summed to 5. Nothing is left to
        // toNumber below, which raises an error.
        if (l.kind != Value::Kind::Nothing && r.kind != Value::Kind::Nothing
            && (l.kind == Value::Kind::Text || r.kind == Value::Kind::Text))
            return Value::ofText(toText(l) + toText(r));
        {
            // Converted in a statement of its own because C++ does not fix the order of operands;
            // this way the left operand's error is reported first.
            const double a = toNumber(l, ln);
            return Value::ofNumber(a + toNumber(r, rn));
        }
    case InfixOp::Subtract: {
        const double a = toNumber(l, ln);
        return Value::ofNumber(a - toNumber(r, rn));
    }
    case InfixOp::Multiply: {
        const double a = toNumber(l, ln);
        return Value::ofNumber(a * toNumber(r, rn));
    }
    case InfixOp::Divide: {
        const double b = toNumber(r, rn);
        if (b == 0)
            fail(evalText(u"делене на 0"));
        return Value::ofNumber(toNumber(l, ln) / b);
    }
    case InfixOp::Modulo: {
        const double a = toNumber(l, ln);
        const double b = toNumber(r, rn);
        if (b == 0)
            fail(evalText(u"делене на 0"));
        // The floor gives the remainder the sign of the divisor: for -7 and 3 it is -7 - 3 * (-3)
        // = 2, where std::fmod would give -1.
        return Value::ofNumber(a - b * std::floor(a / b));
    }
    case InfixOp::Power: {
        const double a = toNumber(l, ln);
        // May yield infinity or NaN, for instance with a fractional power of a negative number.
        // evalNumber rejects such a value if it reaches the end.
        return Value::ofNumber(std::pow(a, toNumber(r, rn)));
    }
    case InfixOp::Concat:
        return Value::ofText(toText(l) + toText(r));
    case InfixOp::Equal:
        // Only the right operand is read as a pattern; a star in the left one is an ordinary
        // character.
        return Value::ofLogical(valuesEqual(l, r, true));
    case InfixOp::NotEqual:
        return Value::ofLogical(!valuesEqual(l, r, true));
    case InfixOp::Less:
    case InfixOp::LessEqual:
    case InfixOp::Greater:
    case InfixOp::GreaterEqual:
        return ordering(c, n->op, l, r);
    case InfixOp::In:
        // With a list on the right this is membership, and each item may be a wildcard pattern.
        // With anything else it is a substring test on the keys. Contains below mirrors it with
        // the operands exchanged.
        if (r.kind == Value::Kind::List) {
            for (const Value &e : r.list)
                if (valuesEqual(l, e, true))
                    return Value::ofLogical(true);
            return Value::ofLogical(false);
        }
        return Value::ofLogical(key(toText(r)).contains(key(toText(l))));
    case InfixOp::Contains:
        if (l.kind == Value::Kind::List) {
            for (const Value &e : l.list)
                if (valuesEqual(r, e, true))
                    return Value::ofLogical(true);
            return Value::ofLogical(false);
        }
        return Value::ofLogical(key(toText(l)).contains(key(toText(r))));
    case InfixOp::StartsWith:
        return Value::ofLogical(key(toText(l)).startsWith(key(toText(r))));
    case InfixOp::And:
    case InfixOp::Or:
        break;
    }
    return Value();
}

// Both ends are included, within the tolerance of numberOrder. Bounds given in reverse match
// nothing: 4 between 5 and 3 already fails at the lower bound. Missing values behave as in
// ordering.
Q_NEVER_INLINE Value between(EvalContext &c, const Node *n)
{
    const Value x = evalChild(c, n->children.at(0));
    const Value lo = evalChild(c, n->children.at(1));
    const Value hi = evalChild(c, n->children.at(2));
    if (c.inWhere
        && (x.kind == Value::Kind::Nothing || lo.kind == Value::Kind::Nothing || hi.kind == Value::Kind::Nothing))
        return Value::ofLogical(false);
    int a = 0;
    int b = 0;
    QString error;
    if (!compareValues(x, lo, &a, &error) || !compareValues(x, hi, &b, &error))
        fail(error);
    return Value::ofLogical(a >= 0 && b <= 0);
}

void needArgs(const QList<Value> &args, const QString &name, int count, const QString &usage)
{
    if (args.size() != count)
        fail(evalText(u"%1 иска %2 аргумента (%3)").arg(name).arg(count).arg(usage));
}

QList<double> numberArgs(const QList<Value> &args, const QString &name)
{
    // A single list argument stands for its items; a list among several arguments fails as not a
    // number. Nothing is skipped and does not count, so the average of 2, Nothing and 4 is 3.
    const QList<Value> &items = args.size() == 1 && args.at(0).kind == Value::Kind::List ? args.at(0).list : args;
    QList<double> numbers;
    numbers.reserve(items.size());
    for (const Value &v : items) {
        if (v.kind == Value::Kind::Nothing)
            continue;
        double x = 0;
        if (!numberOf(v, &x))
            fail(evalText(u"%1: „%2“ не е число").arg(name, toText(v)));
        numbers.append(x);
    }
    return numbers;
}

// The decimals argument of a rounding, as an int of sensible size.
int digitsArg(double x)
{
    if (!std::isfinite(x))
        return 0;
    // The clamp must precede the cast, since converting a double outside the range of int is
    // undefined. The fraction is cut off: 2.9 becomes 2 and -1.7 becomes -1.
    return int(std::clamp(std::trunc(x), -400.0, 400.0));
}

Q_NEVER_INLINE Value call(EvalContext &c, const Node *n)
{
    QList<Value> args;
    args.reserve(n->children.size());
    for (const NodePtr &a : n->children)
        args.append(evalChild(c, a));
    const QString &name = n->text;
    // Check the argument count with needArgs or args.size() before using this, as at() does not
    // tolerate a bad index. The node goes along so that toNumber can name an empty field in its
    // message.
    auto arg = [&](int i) { return toNumber(args.at(i), n->children.at(i).get()); };
    if (name == u"ЗАКРЪГЛИ_НАГОРЕ" || name == u"ЗАКРЪГЛИ_НАДОЛУ") {
        needArgs(args, name, 2, evalText(u"x; знаци"));
        const double x = arg(0);
        const int d = digitsArg(arg(1));
        return Value::ofNumber(name == u"ЗАКРЪГЛИ_НАГОРЕ" ? excelRoundUp(x, d) : excelRoundDown(x, d));
    }
    if (name == u"АБС") {
        needArgs(args, name, 1, evalText(u"x"));
        return Value::ofNumber(std::abs(arg(0)));
    }
    if (name == u"КОРЕН") {
        needArgs(args, name, 1, evalText(u"x"));
        const double x = arg(0);
        if (x < 0)
            fail(evalText(u"КОРЕН от отрицателно число"));
        return Value::ofNumber(std::sqrt(x));
    }
    if (name == u"МИН" || name == u"МАКС" || name == u"СРЕДНО" || name == u"СУМА") {
        const QList<double> xs = numberArgs(args, name);
        if (name == u"СУМА") {
            double s = 0;
            for (double x : xs)
                s += x;
            return Value::ofNumber(s);
        }
        // Past this point the list must have items: min_element and max_element would return the
        // end, and the average would divide by zero. СУМА has returned already, with 0 for no
        // numbers.
        if (xs.isEmpty())
            return Value();
        if (name == u"МИН")
            return Value::ofNumber(*std::min_element(xs.begin(), xs.end()));
        if (name == u"МАКС")
            return Value::ofNumber(*std::max_element(xs.begin(), xs.end()));
        double s = 0;
        for (double x : xs)
            s += x;
        return Value::ofNumber(s / double(xs.size()));
    }
    if (name == u"ЧИСЛО") {
        needArgs(args, name, 1, evalText(u"текст"));
        double x = 0;
        // A text that does not read as a number gives an empty Value rather than an error, unlike
        // an ordinary use in arithmetic.
        return numberOf(args.at(0), &x) ? Value::ofNumber(x) : Value();
    }
    if (name == u"ТЕКСТ") {
        if (args.size() == 2) {
            const double x = arg(0);
            const double nd = arg(1);
            // More decimals than a double holds only cost memory.
            if (!std::isfinite(nd) || std::trunc(nd) < 0 || std::trunc(nd) > 15)
                fail(evalText(u"ТЕКСТ: знаците са от 0 до 15"));
            const int d = int(std::trunc(nd));
            // Rounds first, so that the printing has only to pad with zeros, then swaps the point
            // for a decimal comma: 2.5 with 2 decimals becomes "2,50".
            return Value::ofText(QString::number(excelRound(x, d), 'f', d).replace(QLatin1Char('.'), QLatin1Char(',')));
        }
        needArgs(args, name, 1, evalText(u"x"));
        return Value::ofText(toText(args.at(0)));
    }
    if (name == u"ДЪЛЖИНА") {
        needArgs(args, name, 1, evalText(u"x"));
        const Value &v = args.at(0);
        // A list gives its item count, anything else the length of its text form.
        return Value::ofNumber(v.kind == Value::Kind::List ? double(v.list.size()) : double(toText(v).size()));
    }
    if (name == u"ГОРНИ" || name == u"ДОЛНИ") {
        needArgs(args, name, 1, evalText(u"текст"));
        const QString t = toText(args.at(0));
        return Value::ofText(name == u"ГОРНИ" ? t.toUpper() : t.toLower());
    }
    fail(evalText(u"непозната функция %1").arg(name));
}

// valuesEqual(subject, s, true) for one subject value s, with the key of a
// plain text pattern taken once.
struct SubjectMatcher
{
    Value value;
    bool plainText = false;
    QString patternKey;

    explicit SubjectMatcher(const Value &v)
        : value(v)
    {
        if (v.kind == Value::Kind::Text && !hasWildcard(v.text)) {
            plainText = true;
            // Unescaped the way valuesEqual does it, so both paths give the same answer.
            // Wildcards, numbers and other kinds take the general path in matches.
            patternKey = key(unescapePattern(v.text));
        }
    }
    bool matches(const Value &subject) const
    {
        // The key is folded already, so comparing it folded again is the same.
        if (plainText && subject.kind == Value::Kind::Text)
            return keysEqual(subject.text, patternKey);
        return valuesEqual(subject, value, true);
    }
};

// Makes one pass over the table, testing the subject, the outer row filter and the query's own
// condition in that order, and gathers sum, least, most and both counts together. The aggregate
// kind matters only at the end, except that Count does not touch the expression.
Q_NEVER_INLINE Value aggregate(EvalContext &c, const Node *n)
{
    const Table &table = tableOf(c, n->text);
    QList<SubjectMatcher> subjects;
    // Evaluated once, before the loop changes the current row. In a nested query a subject
    // therefore reads the row of the enclosing query.
    for (const NodePtr &s : n->subjects)
        subjects.append(SubjectMatcher(evalChild(c, s)));
    const QString subjectField = QStringLiteral("ПРЕДМЕТ");
    const bool count = n->aggregate == Aggregate::Count;
    double sum = 0;
    double least = 0;
    double most = 0;
    qint64 numbers = 0;
    qint64 rows = 0;
    RowScope scope(c);
    for (const Row &row : table.rows) {
        if (n->bySubject) {
            const Value subject = row.values.value(subjectField);
            bool any = false;
            for (const SubjectMatcher &s : subjects)
                if (s.matches(subject)) {
                    any = true;
                    break;
                }
            if (!any)
                continue;
        }
        // The filter first: a ПО group spends no steps on rows of other groups.
        if (c.rowFilter && !c.rowFilter(row))
            continue;
        if (n->where) {
            c.currentRow = &row;
            c.currentTable = &table;
            c.inWhere = true;
            const bool keep = truthy(eval(c, n->where.get()));
            // Restored before the expression is evaluated, so a missing value in a comparison
            // there is an error again, unless this whole query sits inside an outer filter.
            c.inWhere = scope.inWhere;
            if (!keep)
                continue;
        }
        // Recorded before the value is known: a row whose expression gives Nothing still appears
        // among the matched ones.
        markMatched(c, &row);
        ++rows;
        if (count)
            continue;
        c.currentRow = &row;
        c.currentTable = &table;
        const Value v = eval(c, n->expr.get());
        double x = 0;
        // Such a row adds nothing to the sum and does not enlarge the divisor of the average. For
        // 2, Nothing and 4 the sum is 6 and the average 3, not 2.
        if (v.kind == Value::Kind::Nothing)
            continue;
        if (!numberOf(v, &x))
            fail(evalText(u"%1: стойността „%2“ е текст, а трябва число (%3)")
                     .arg(n->aggregate == Aggregate::Sum ? evalText(u"СУМА") : evalText(u"заявката"), toText(v), row.label));
        sum += x;
        // The first number seeds both extremes. Starting from the initial 0 would give a minimum
        // of 0 for the values 5 and 8.
        least = numbers == 0 ? x : std::min(least, x);
        most = numbers == 0 ? x : std::max(most, x);
        ++numbers;
    }
    switch (n->aggregate) {
    // With no numbers Sum gives 0, while Average, Min and Max give an empty Value, as there is
    // nothing to choose from or divide by.
    case Aggregate::Sum: return Value::ofNumber(sum);
    case Aggregate::Count: return Value::ofNumber(double(rows));
    case Aggregate::Average: return numbers ? Value::ofNumber(sum / double(numbers)) : Value();
    case Aggregate::Min: return numbers ? Value::ofNumber(least) : Value();
    case Aggregate::Max: return numbers ? Value::ofNumber(most) : Value();
    }
    return Value();
}

// Looks only at the ending, so it recognises an opening whatever dash or spacing stands before the
// word.
bool isOpeningSubject(const Value &subject)
{
    return key(toText(subject)).endsWith(evalText(u"ОТВОРИ"));
}

// Adds the quantities of the subject in the markup table and subtracts those of its openings: 50
// of a wall with 8 of openings gives 42. Without tables the answer is 0, where aggregate raises an
// error.
Q_NEVER_INLINE Value net(EvalContext &c, const Node *n)
{
    if (!c.tables)
        return Value::ofNumber(0);
    const QString s = n->text.trimmed();
    // The subject may be joined to its suffix by a long dash, a hyphen or a short dash, so all
    // three spellings are tried.
    const Value openings[] = {Value::ofText(s + evalText(u" — отвори")), Value::ofText(s + evalText(u" - отвори")),
                              Value::ofText(s + evalText(u" – отвори"))};
    const Value whole = Value::ofText(s);
    const QString subjectField = QStringLiteral("ПРЕДМЕТ");
    const QString quantityField = QStringLiteral("КОЛИЧЕСТВО");
    double total = 0;
    for (const Row &row : c.tables->markups.rows) {
        const Value v = row.values.value(subjectField);
        bool opening = false;
        for (const Value &o : openings)
            opening = opening || valuesEqual(v, o, true);
        double sign = 0;
        if (opening)
            sign = -1;
        else if (!isOpeningSubject(v) && valuesEqual(v, whole, true))
            sign = 1;
        if (sign == 0)
            continue;
        if (c.rowFilter && !c.rowFilter(row))
            continue;
        markMatched(c, &row);
        double q = 0;
        // A missing or unreadable quantity counts as 0, yet the row stays among the matched ones.
        if (!numberOf(row.values.value(quantityField), &q))
            q = 0;
        total += sign * q;
    }
    return Value::ofNumber(total);
}

// The single entry for evaluating a node. Every call takes one level of depth and at least one
// step, which bounds both the stack and the running time of a query.
Value eval(EvalContext &c, const Node *n)
{
    DepthGuard depth(c);
    takeStep(c);
    // Brackets are peeled in a loop, so nested ones cost steps but no further depth.
    while (n->kind == NodeKind::Group) {
        takeStep(c);
        n = n->children.at(0).get();
    }
    switch (n->kind) {
    case NodeKind::Literal: return n->value;
    case NodeKind::Field: return field(c, n);
    case NodeKind::Column: return column(c, n);
    case NodeKind::Variable:
        fail(evalText(u"„%1“ — в сметката няма променливи (имената с малки букви са променливи; полетата са с "
                  u"ГЛАВНИ, колоните — в [скоби])")
                 .arg(n->text));
    case NodeKind::Negate: return Value::ofNumber(-toNumber(eval(c, n->children.at(0).get()), n->children.at(0).get()));
    case NodeKind::Not: return Value::ofLogical(!truthy(eval(c, n->children.at(0).get())));
    case NodeKind::Infix: return infix(c, n);
    case NodeKind::Call: return call(c, n);
    case NodeKind::ListLiteral: {
        QList<Value> items;
        items.reserve(n->children.size());
        for (const NodePtr &ch : n->children)
            items.append(evalChild(c, ch));
        return Value::ofList(items);
    }
    case NodeKind::From: return aggregate(c, n);
    case NodeKind::Net: return net(c, n);
    case NodeKind::RowRef: {
        double v = 0;
        QString error;
        // The value comes from the rowValue callback. Since evalNumber saves and restores the
        // filter, matches and current row, the callback may run another query on the same context;
        // depth and steps go on counting across it.
        if (!c.rowValue || !c.rowValue(n->text, &v, &error))
            fail(error);
        return Value::ofNumber(v);
    }
    case NodeKind::Between: return between(c, n);
    // Not reached, as the loop above has removed the groups; the case keeps the switch complete.
    case NodeKind::Group: break;
    }
    return Value();
}

} // namespace

Value evalNode(EvalContext &context, const NodePtr &node)
{
    return eval(context, node.get());
}

// A number is false only at exactly 0, without the tolerance of numbersEqual. A text is judged by
// being empty or not, so the text "0" is true.
bool truthy(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Number: return v.number != 0;
    case Value::Kind::Text: return !v.text.isEmpty();
    case Value::Kind::Logical: return v.logical;
    case Value::Kind::List: return !v.list.isEmpty();
    case Value::Kind::Nothing: break;
    }
    return false;
}

double toNumber(const Value &v, const Node *node)
{
    double x = 0;
    if (numberOf(v, &x))
        return x;
    // A missing value is an error here rather than 0, so a gap in the data cannot quietly lower a
    // quantity. The node serves only the message and may be null.
    if (v.kind == Value::Kind::Nothing) {
        const bool named = node && (node->kind == NodeKind::Field || node->kind == NodeKind::Column);
        fail(evalText(u"„%1“ няма стойност").arg(named ? node->text : evalText(u"стойността")));
    }
    fail(evalText(u"„%1“ не е число").arg(toText(v)));
}

// On success order is -1, 0 or 1. On failure it is left unset and error holds the reason; logical
// values and lists have no order. A number and a text compare as numbers if the text reads as one.
bool compareValues(const Value &a, const Value &b, int *order, QString *error)
{
    using K = Value::Kind;
    if (a.kind == K::Nothing || b.kind == K::Nothing) {
        *error = evalText(u"НИЩО не може да се сравнява с „<“ или „>“");
        return false;
    }
    double x = 0;
    double y = 0;
    if (a.kind == K::Number && b.kind == K::Number) {
        *order = numberOrder(a.number, b.number);
        return true;
    }
    if ((a.kind == K::Number && b.kind == K::Text) || (a.kind == K::Text && b.kind == K::Number)) {
        if (numberOf(a, &x) && numberOf(b, &y)) {
            *order = numberOrder(x, y);
            return true;
        }
    } else if (a.kind == K::Text && b.kind == K::Text) {
        // Two texts compare as texts even when both read as numbers: "10" against "9" gives -1,
        // while the number 10 against the text "9" gives 1.
        const int o = textCollator().compare(a.text.trimmed(), b.text.trimmed());
        *order = o < 0 ? -1 : (o > 0 ? 1 : 0);
        return true;
    }
    *error = evalText(u"не може да се сравнява %1 с %2").arg(kindWord(a), kindWord(b));
    return false;
}

// Not symmetric when patterns is true: only b may hold wildcards or escapes, so callers must pass
// the tested value as a. Nothing equals only Nothing.
bool valuesEqual(const Value &a, const Value &b, bool patterns)
{
    using K = Value::Kind;
    if (a.kind == K::Nothing || b.kind == K::Nothing)
        return a.kind == b.kind;
    double x = 0;
    double y = 0;
    switch (a.kind) {
    case K::Number:
        if (b.kind == K::Number)
            return numbersEqual(a.number, b.number);
        return b.kind == K::Text && parseNumber(b.text, &y) && numbersEqual(a.number, y);
    case K::Text:
        if (b.kind == K::Text) {
            if (patterns && hasWildcard(b.text))
                return matchesPattern(a.text, b.text);
            return keysEqual(a.text, patterns ? unescapePattern(b.text) : b.text);
        }
        return b.kind == K::Number && parseNumber(a.text, &x) && numbersEqual(x, b.number);
    case K::Logical:
        return b.kind == K::Logical && a.logical == b.logical;
    case K::List:
        if (b.kind != K::List || a.list.size() != b.list.size())
            return false;
        // Items must agree in order, and they are compared without patterns, so a star inside a
        // list is literal.
        for (qsizetype i = 0; i < a.list.size(); ++i)
            if (!valuesEqual(a.list.at(i), b.list.at(i), false))
                return false;
        return true;
    case K::Nothing:
        break;
    }
    return false;
}

QString closestName(const QString &word, const QList<QString> &candidates)
{
    if (word.isEmpty() || word.size() > MaxSuggestLength)
        return QString();
    // Allows one edit for every three letters and at least one: a word of 2 letters allows 1 edit,
    // one of 7 allows 2. Longer distances would suggest unrelated names.
    const int limit = std::max(1, int(word.size()) / 3);
    const QString w = upperUnits(word);
    int best = limit + 1;
    QString found;
    for (const QString &cand : candidates) {
        // Only a strictly nearer candidate replaces the one found.
        const int d = boundedDistance(w, upperUnits(cand), best - 1);
        if (d < best) {
            best = d;
            found = cand;
            if (best == 0)
                break;
        }
    }
    return found;
}

// The set makes the duplicate test quick, while the list keeps the order of first use. A row read
// by two aggregates of one query is thus recorded once. Without both containers nothing is
// recorded.
void markMatched(EvalContext &context, const Row *row)
{
    if (!context.matched || !context.matchedSet || context.matchedSet->contains(row))
        return;
    context.matchedSet->insert(row);
    context.matched->append(row);
}

// Rows without an id are left out, and different rows sharing an id give one name, at the place of
// the first.
QList<QString> matchedNames(const QList<const Row *> &rows)
{
    QList<QString> names;
    QSet<QString> seen;
    for (const Row *r : rows) {
        if (r->id.isEmpty() || seen.contains(r->id))
            continue;
        seen.insert(r->id);
        names.append(r->id);
    }
    return names;
}

// Runs a query under its own filter and matched list, then puts the previous context state back.
// Matches are appended to rows without clearing it, and the duplicate test covers this run only,
// so pass an empty list.
bool Calculator::evalNumber(const NodePtr &node, const std::function<bool(const Row &)> &filter,
                            QList<const Row *> *rows, double *out, QString *error)
{
    const auto savedFilter = context.rowFilter;
    QList<const Row *> *savedMatched = context.matched;
    QSet<const Row *> *savedSet = context.matchedSet;
    const Row *savedRow = context.currentRow;
    const Table *savedTable = context.currentTable;
    QSet<const Row *> set;
    context.rowFilter = filter;
    context.matched = rows;
    context.matchedSet = &set;
    // A query starts outside of any row. Otherwise a nested evaluation could read fields of the
    // row its caller happens to stand on.
    context.currentRow = nullptr;
    context.currentTable = nullptr;
    bool ok = false;
    *out = 0;
    try {
        const Value v = evalNode(context, node);
        double x = 0;
        switch (v.kind) {
        // No value is a success with 0, so an average over no matching rows leaves the estimate
        // row at 0 instead of in error.
        case Value::Kind::Nothing:
            ok = true;
            break;
        case Value::Kind::Number:
        case Value::Kind::Text:
            if (v.kind == Value::Kind::Text && !parseNumber(v.text, &x)) {
                *error = evalText(u"заявката дава %1, а трябва число").arg(evalText(u"текст"));
                break;
            }
            if (v.kind == Value::Kind::Number)
                x = v.number;
            // Infinity and NaN stop here, such as 10 to the power 400; out then keeps its 0.
            if (std::isfinite(x)) {
                *out = x;
                ok = true;
            } else {
                *error = evalText(u"заявката не дава число");
            }
            break;
        case Value::Kind::Logical:
            *error = evalText(u"заявката дава %1, а трябва число").arg(evalText(u"логическа стойност"));
            break;
        case Value::Kind::List:
            *error = evalText(u"заявката дава %1, а трябва число").arg(evalText(u"списък"));
            break;
        }
    } catch (const EvalError &e) {
        *error = e.message;
        ok = false;
    }
    // Success and a caught error both arrive here. The restore also removes the pointer to the
    // local set before it goes out of scope.
    context.rowFilter = savedFilter;
    context.matched = savedMatched;
    context.matchedSet = savedSet;
    context.currentRow = savedRow;
    context.currentTable = savedTable;
    return ok;
}

// Peels signs, brackets and constant factors off the query until it reaches the sum, count or net
// inside, then shows what each row contributes after the same scaling. With a sum divided by 1000,
// a row of 2500 is shown as 2.5.
void Calculator::explain(RowResult *result, const NodePtr &query, const QList<const Row *> &rows)
{
    if (rows.isEmpty())
        return;
    double factor = 1;
    const Node *n = query.get();
    while (n) {
        if (n->kind == NodeKind::Group) {
            n = n->children.at(0).get();
        } else if (n->kind == NodeKind::Negate) {
            factor = -factor;
            n = n->children.at(0).get();
        } else if (n->kind == NodeKind::Infix && (n->op == InfixOp::Divide || n->op == InfixOp::Multiply)) {
            const Node *l = n->children.at(0).get();
            const Node *r = n->children.at(1).get();
            auto literalNumber = [](const Node *x) {
                return x->kind == NodeKind::Literal && x->value.kind == Value::Kind::Number;
            };
            if (n->op == InfixOp::Divide && literalNumber(r) && r->value.number != 0) {
                factor /= r->value.number;
                n = l;
            } else if (n->op == InfixOp::Multiply && literalNumber(r)) {
                factor *= r->value.number;
                n = l;
            } else if (n->op == InfixOp::Multiply && literalNumber(l)) {
                factor *= l->value.number;
                n = r;
            } else {
                // With any other product or quotient no single factor applies to the rows, so they
                // are listed by label without a figure.
                n = nullptr;
            }
        } else {
            break;
        }
    }
    const bool sum = n && n->kind == NodeKind::From && n->aggregate == Aggregate::Sum;
    const bool count = n && n->kind == NodeKind::From && n->aggregate == Aggregate::Count;
    const bool isNet = n && n->kind == NodeKind::Net;
    const QString eq = QStringLiteral(" = ");
    for (const Row *row : rows) {
        QString line = row->label;
        // Each row adds one to the count, so its share is the factor itself: a count times 2 shows
        // 2 on every line.
        if (count) {
            line += eq + formatNumber(factor);
        } else if (sum) {
            const Row *savedRow = context.currentRow;
            const Table *savedTable = context.currentTable;
            // The expression is evaluated again for this row alone, which also takes steps from
            // the shared budget. If it fails, the line keeps just the label and the other rows go
            // on.
            context.currentRow = row;
            context.currentTable = nullptr;
            try {
                double x = 0;
                if (numberOf(evalNode(context, n->expr), &x))
                    line += eq + formatNumber(factor * x);
            } catch (const EvalError &) {
            }
            context.currentRow = savedRow;
            context.currentTable = savedTable;
        } else if (isNet) {
            double q = 0;
            if (numberOf(row->values.value(QStringLiteral("КОЛИЧЕСТВО")), &q)) {
                // The ending test gives the same sign as net, since the openings net subtracts all
                // end in that word and the rows it adds do not.
                const double sign = isOpeningSubject(row->values.value(QStringLiteral("ПРЕДМЕТ"))) ? -1 : 1;
                line += eq + formatNumber(factor * sign * q);
            }
        }
        result->breakdown.append(line);
    }
}

} // namespace kol::ks
