#pragma once
// The state of one estimate calculation: an entry per template row with its
// parsed query and result, the code index, the evaluation context; and the
// settings a row takes from its query and template row before anything is
// evaluated (rounding, РЪЧНО, ПО ВП).
#include "domains/kol/ks/query.h"
#include "domains/kol/ks/results.h"
#include "domains/kol/ks/tables.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace kol::ks {

// What the evaluation of a query reads and sets; one per calculation.
struct EvalContext
{
    // The quantity of another template row by its code.
    std::function<bool(const QString &code, double *value, QString *error)> rowValue;
    // Every row an aggregate or НЕТО takes must pass it; empty: no filter.
    std::function<bool(const Row &)> rowFilter;
    QList<const Row *> *matched = nullptr;  // rows caught by the query being evaluated
    QSet<const Row *> *matchedSet = nullptr; // those already in matched
    const Row *currentRow = nullptr;         // null outside an aggregate
    const Table *currentTable = nullptr;     // of currentRow, for name suggestions
    bool inWhere = false;                    // while a КЪДЕТО condition is evaluated
    const Tables *tables = nullptr;
    qint64 steps = 0;                        // over the whole calculation
    int depth = 0;                           // nested evaluations, row references included
};

struct Calculator
{
    // The row-reference resolver is installed as context.rowValue; it points
    // back at this calculator, which therefore stays where it is made.
    Calculator();
    Calculator(const Calculator &) = delete;
    Calculator &operator=(const Calculator &) = delete;

    struct Entry
    {
        const TemplateRow *row = nullptr; // in the caller's estimate
        QString code;                     // trimmed
        QString query;                    // trimmed
        ParsedQuery parsed;
        bool parsedOk = false;
        QString parseError;
        int parseErrorPos = -1; // into the trimmed query
        bool done = false;
        bool inProgress = false;
        QString cycleError;
        RowResult result;
    };
    struct SectionEntries
    {
        QString title;
        QList<int> entries;
    };

    const Tables *tables = nullptr;
    EvalContext context;
    QList<Entry> entries;
    QList<SectionEntries> sections;
    QHash<QString, QList<int>> codeIndex; // code with "," as "." → entries
    QList<int> stack;                     // entries being evaluated, innermost last
    QList<QString> subjectsSeen;

    // The entry of one template row, its trimmed query parsed (an empty
    // query is not parsed and has no parse error).
    static Entry entryFor(const TemplateRow *row);
    // The entry's result before evaluation: code, name, unit, query and note.
    static RowResult startResult(const Entry &entry);
    // The settings of a row: its rounding (ЗАКРЪГЛИ of the query, else the
    // template row's decimals, else the unit's), and the whole result of a
    // РЪЧНО or ПО ВП row. A query that did not parse leaves the row without
    // a kind and with the parser's message. True when an expression is left
    // to evaluate.
    [[nodiscard]] static bool applyRowSettings(const Entry &entry, RowResult *result);
    // A computed number rounded as the row asks.
    static double roundQuantity(double value, int decimals, bool up);

    // The whole calculation, step by step: entries, codes and subjects over
    // the estimate and the tables; every row evaluated; the result with its
    // totals and messages.
    void prepare(const Estimate &estimate, const Tables &tables);
    void evaluateAll();
    [[nodiscard]] Result assemble();

    // The number of a query: true with *out, or false with *error. rows
    // receives the table rows caught by its aggregates and НЕТО, each once.
    [[nodiscard]] bool evalNumber(const NodePtr &node, const std::function<bool(const Row &)> &filter,
                                  QList<const Row *> *rows, double *out, QString *error);
    // Appends one explanatory line per caught row to result.breakdown.
    void explain(RowResult *result, const NodePtr &query, const QList<const Row *> &rows);

    // Computes entry i once (rows it refers to first); afterwards it is done.
    void evaluate(int i);
    void compute(Entry &entry, RowResult &result);
    // The quantity of the row with this code, for РЕД.
    [[nodiscard]] bool rowValue(const QString &code, double *value, QString *error);
    // The message of a reference cycle closed at entry e; marks its entries.
    QString cycleMessage(int e);
    // Expands a ПО row into its groups.
    void grouped(Entry &entry, RowResult &result);

    // Appends the estimate's errors and then its warnings to the result.
    void diagnose(Result *result) const;
};

} // namespace kol::ks
