#include "domains/xl/calc.h"

#include "domains/xl/log.h"
#include "domains/xl/parser.h"
#include "domains/xl/refs.h"

#include <QThread>

namespace xl {

Source::~Source() = default;

bool toNumber(const Value &v, double *out)
{
    switch (v.kind) {
    case Value::Empty:
        *out = 0;
        return true;
    case Value::Number:
    case Value::Bool:
        *out = v.number;
        return true;
    case Value::Text: {
        QString t = v.text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        *out = ok ? d : 0;
        return ok;
    }
    case Value::Error:
    case Value::NotComputed:
        break;
    }
    return false;
}

namespace {

// Evaluation recurses through the parser levels and Calc::value once per
// dependent formula cell and once per nesting level of a formula. The units
// count that recursion: a cell level costs kCellUnits, a nesting level one
// (measured in the release build: about 2 KB of stack for a cell level and
// 3 KB for a nesting level). Past kStackBudget units on one thread the next
// cell is evaluated on a new thread with a stack of kThreadStack bytes,
// which leaves room for sanitizer builds; past kMaxChainUnits in all the
// chain is too long, as past kMaxChain cells.
constexpr int kCellUnits = 2;
constexpr int kStackBudget = 256;
constexpr int kMaxChainUnits = 32768;
constexpr uint kThreadStack = 16u * 1024 * 1024;

} // namespace

Calc::Calc(Source *source)
    : source(source)
{
}

Value Calc::value(int sheet, int row, int col)
{
    if (sheet < 0)
        return {};
    CellView view;
    if (!source->cell(sheet, row, col, &view))
        return {};
    if (view.formula.isEmpty())
        return view.value;
    const quint64 k = key(sheet, row, col);
    const auto hit = memo.constFind(k);
    if (hit != memo.constEnd())
        return *hit;
    if (inProgress.contains(k))
        return Value::error(QStringLiteral("#CIRC!"));
    if (inProgress.size() > kMaxChain || chainUnits + kCellUnits > kMaxChainUnits) {
        if (view.hasCachedResult)
            return view.value;
        return Value::notComputed(QStringLiteral("много дълга верига от формули"));
    }
    inProgress.insert(k);
    Value result;
    if (stackUnits >= kStackBudget) {
        result = runOnFreshStack(view.formula, sheet);
    } else {
        stackUnits += kCellUnits;
        chainUnits += kCellUnits;
        result = evaluate(view.formula, sheet);
        stackUnits -= kCellUnits;
        chainUnits -= kCellUnits;
    }
    inProgress.remove(k);
    if (result.kind == Value::NotComputed && view.hasCachedResult)
        result = view.value;
    memo.insert(k, result);
    return result;
}

Value Calc::runOnFreshStack(const QString &formula, int sheet)
{
    // The calling thread waits, so the evaluator is still used by one thread
    // at a time.
    const int saved = stackUnits;
    stackUnits = 0;
    chainUnits += kCellUnits;
    Value result;
    bool ran = false;
    QThread *thread = QThread::create([&] {
        result = evaluate(formula, sheet);
        ran = true;
    });
    thread->setStackSize(kThreadStack);
    thread->start();
    thread->wait();
    delete thread;
    stackUnits = saved;
    chainUnits -= kCellUnits;
    if (!ran) {
        qCWarning(lcXl) << "no thread for a long chain of formulas";
        return Value::notComputed(QStringLiteral("много дълга верига от формули"));
    }
    return result;
}

Value Calc::evaluate(const QString &formula, int sheet)
{
    if (formula.size() > kMaxFormulaLength)
        return Value::error(QStringLiteral("#SYNTAX!"));
    Parser p(this, formula, sheet, false);
    return p.run();
}

QString Calc::syntaxError(const QString &formula)
{
    NoSource none;
    Calc calc(&none);
    Parser p(&calc, formula, 0, true);
    p.comparison();
    // Too deep a nesting is named first: it is the likelier fault of a
    // formula that is also too long.
    if (p.error == Parser::nestingMessage())
        return p.error;
    if (formula.size() > kMaxFormulaLength)
        return QStringLiteral("формулата е над %1 знака").arg(kMaxFormulaLength);
    if (!p.error.isEmpty())
        return p.error;
    const Token &t = p.current();
    if (t.kind == Token::End)
        return {};
    if (t.kind == Token::Bad)
        return QStringLiteral("неочакван знак „%1“").arg(t.text);
    return QStringLiteral("излишно „%1“").arg(t.text.isEmpty() ? QStringLiteral(")") : t.text);
}

void Calc::noteSkipped(int sheet, int row, int col)
{
    const quint64 k = key(sheet, row, col);
    if (skippedCells.contains(k) || skipped.size() >= kMaxSkipped)
        return;
    skippedCells.insert(k);
    skipped.append(cellName(row, col));
}

void Calc::noteUnsupported(const QString &name)
{
    unknownFunctions.insert(name);
}

} // namespace xl
