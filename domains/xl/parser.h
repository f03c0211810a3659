#pragma once
// The formula parser, which evaluates formula text as it reads it, and the
// frame of the worksheet functions. Internal to the library.
#include "domains/xl/calc.h"
#include "domains/xl/refs.h"

#include <QList>

#include <functional>

namespace xl {

// A parser level's result: a value, or a reference not yet read.
struct Operand
{
    bool isRef = false;
    Value value;
    int sheet = 0;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;

    static Operand of(const Value &v)
    {
        Operand o;
        o.value = v;
        return o;
    }
};

struct Rect
{
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

// Cuts a reference's rectangle to the used area of its sheet; never empty.
[[nodiscard]] Rect clipToExtent(const Operand &ref, const Source *source);

class Parser
{
public:
    Parser(Calc *calc, const QString &formula, int sheet, bool checkOnly);

    Calc *calc;
    QList<Token> tokens;
    int position = 0;
    int sheet = 0;
    QString error;
    bool checkOnly = false;
    int depth = 0;

    static constexpr int kMaxNesting = 200;
    static constexpr qint64 kMaxVisited = 2000000;

    // Runs the whole formula: its value, or "#SYNTAX!".
    Value run();

    Operand comparison();
    const Token &current() const { return tokens.at(position); }
    const Token &next();
    void fail(const QString &message);
    Value scalar(const Operand &o);
    static QString textOf(const Value &v);
    static QString nestingMessage() { return QStringLiteral("формулата е твърде дълбоко вложена"); }

    // The function table (functions.cpp).
    Value call(const QString &name, const QList<Operand> &args);

    // The test of a conditional aggregate's criterion (conditionals.cpp).
    using Criterion = std::function<bool(const Value &)>;
    [[nodiscard]] static Criterion criterion(const Value &c);

    // Frame of the functions, over the arguments of the call being made.
    const QList<Operand> *args = nullptr;
    int argCount() const { return int(args->size()); }
    Value argValue(int i);
    bool argNumber(int i, double *out);
    Value firstError(std::initializer_list<int> indices);
    Value cellValue(int sheet, int row, int col);
    // Collects the numbers of the arguments from `from` on; false with the
    // failure set.
    bool numbers(int from, QList<double> *out, Value *failure, bool skipSubtotals);

    // Hands each visited cell of a reference (row by row within the used
    // area), or a plain value once, to visit(value, row, col, sheet).
    // Returns a failure when the reference is too large to visit.
    template<typename F>
    Value forEachCell(const Operand &o, F &&visit)
    {
        if (!o.isRef) {
            visit(o.value, 0, 0, -1);
            return {};
        }
        const Rect r = clipToExtent(o, calc->source);
        const qint64 cells = qint64(r.row2 - r.row1 + 1) * qint64(r.col2 - r.col1 + 1);
        if (cells > kMaxVisited)
            return Value::notComputed(QStringLiteral("много голям обхват"));
        for (int row = r.row1; row <= r.row2; ++row) {
            for (int col = r.col1; col <= r.col2; ++col)
                visit(cellValue(o.sheet, row, col), row, col, o.sheet);
        }
        return {};
    }

private:
    Operand concatenation();
    Operand additive();
    Operand multiplicative();
    Operand power();
    Operand unary();
    Operand postfix();
    Operand primary();
    Operand reference(const Token &first);
    Operand functionCall(const QString &name);
    Value arithmetic(QChar op, const Value &a, const Value &b);
    // Counts one level of nesting; false (with the error recorded) past the limit.
    bool enter();
    void leave();
};

} // namespace xl
