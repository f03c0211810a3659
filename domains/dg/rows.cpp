// Crews and machines of one schedule row, and the machine names of a plan.
#include "domains/an/book.h"
#include "domains/dg/internal.h"
#include "domains/resources/resourceclasses.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace dg {

namespace detail {

// Splits a cell at semicolons and drops blank parts. "Самосвал [2]; Валяк" gives the name
// "Самосвал" with count 2 and the name "Валяк" with the count an `Item` starts with. `text` keeps
// the trimmed part with its brackets, which `weightsFromCells` needs for comparing cells.
QList<Item> items(const QString &cell)
{
    // The end anchor accepts a bracketed number as a count where it closes the part, so other
    // brackets inside a name stay in the name.
    static const QRegularExpression counted(QStringLiteral("^(.*?)\\s*\\[(\\d+)\\]\\s*$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QList<Item> out;
    for (const QString &part : cell.split(QLatin1Char(';'))) {
        Item it;
        it.text = part.trimmed();
        if (it.text.isEmpty())
            continue;
        const QRegularExpressionMatch m = counted.match(it.text);
        if (m.hasMatch()) {
            it.name = m.captured(1).trimmed();
            bool ok = false;
            const int c = m.captured(2).toInt(&ok);
            // A number too large for an int fails to convert and is kept as 0, that is, a count
            // was written but is of no use.
            it.count = ok ? c : 0;
        } else {
            it.name = it.text;
        }
        out << it;
    }
    return out;
}

// Null means the row has no analysis to draw on, and both `crews` and `rowMachines` then turn to
// the cells of the row.
const an::Analysis *rowAnalysis(const lkg::Row &row, const an::BookIndex *book)
{
    if (!book || row.kssPosition.isEmpty())
        return nullptr;
    return book->analysis(row.kssPosition);
}

QString twoDecimals(double value)
{
    // A small negative such as -0.004 rounds to negative zero, and the test on the next line
    // replaces that with 0 so that no minus sign can be printed.
    const double r = std::round(value * 100) / 100;
    return lkg::num(r == 0 ? 0.0 : r, -1);
}

} // namespace detail

using detail::Item;

namespace {

// `weight` is the share a trade claims, from norms or from written counts; `count` is the number
// of workers it finally gets.
struct Weighted
{
    QString trade;
    double weight = 0;
    int count = 0;
};

void addWeight(QList<Weighted> &trades, const QString &trade, double weight)
{
    // Trades merge on the exact name and stay in the order of first appearance, which also settles
    // ties in `split`.
    for (Weighted &t : trades) {
        if (t.trade == trade) {
            t.weight += weight;
            return;
        }
    }
    trades << Weighted{trade, weight, 0};
}

void weightsFromAnalysis(const an::Analysis &a, QList<Weighted> &trades)
{
    for (const an::Line &line : a.lines) {
        const QString name = line.resource.trimmed();
        if (line.kind == an::Kind::Labour && !name.isEmpty() && !tp::g5::eTehPersonal(name, false))
            addWeight(trades, name, line.norm * line.coefficient);
    }
}

// The trades of the row's cells; *counted whether any count is above 0,
// *sum the sum of the counts written.
void weightsFromCells(const lkg::Row &row, QList<Weighted> &trades, bool *counted, int *sum)
{
    // A framework row ignores its specialists cell, so its trades come from the resources alone
    // and each must pass `isWorker`.
    const QList<Item> specialists = row.framework ? QList<Item>() : detail::items(row.specialists);
    QStringList keyTexts;
    for (const Item &it : specialists)
        keyTexts << it.text;
    for (const Item &it : specialists + detail::items(row.resources)) {
        // A text listed among the specialists counts as a trade even if `isWorker` does not know
        // the word.
        const bool key = !row.framework && keyTexts.contains(it.text);
        if (tp::g5::eTehPersonal(it.name, !key) || !(key || isWorker(it.name)) || tp::g5::eOfisTehnika(it.name))
            continue;
        // A name without a count, or with count 0, still weighs 1 so that it takes part in the
        // split.
        addWeight(trades, it.name, it.count >= 2 ? it.count : 1);
        *counted = *counted || it.count > 0;
        if (it.count >= 0)
            *sum += it.count;
    }
}

// Splits w workers over the trades by weight (largest remainders first).
void split(QList<Weighted> &trades, int w)
{
    // The list must not be empty, since `k % n` below would divide by zero. `crews` sees to that
    // by adding a general worker when no trade was found.
    const int n = int(trades.size());
    double s = 0;
    for (const Weighted &t : trades)
        s += std::max(t.weight, 0.0);
    // Without a positive weight the workers are dealt out in turn: 5 over 3 trades gives 2, 2 and
    // 1.
    if (s <= 0) {
        for (int k = 0; k < w; ++k)
            ++trades[k % n].count;
        return;
    }
    QList<QPair<double, int>> rest;
    int given = 0;
    for (int i = 0; i < n; ++i) {
        // Weights 3 and 1 with 5 workers give shares of 3.75 and 1.25, so 3 and 1 are handed out
        // first. The worker left over goes to the larger remainder, which makes 4 and 1.
        const double share = std::max(trades.at(i).weight, 0.0) * w / s;
        trades[i].count = int(std::floor(share));
        given += trades.at(i).count;
        rest << qMakePair(share - std::floor(share), i);
    }
    // The stable sort leaves equal remainders in list order, so the same row gives the same crews
    // on each run.
    std::stable_sort(rest.begin(), rest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (int k = 0; k < w - given && k < n; ++k)
        ++trades[rest.at(k).second].count;
    // With fewer workers than trades some trades must stay at 0. Otherwise the loop below moves
    // one worker from the largest crew to a trade that has weight but got nobody: weights 10 and
    // 0.1 with 3 workers first give 3 and 0, then 2 and 1. The sum stays w.
    if (w < n)
        return;
    for (Weighted &t : trades) {
        if (t.count > 0 || t.weight <= 0)
            continue;
        auto most = std::max_element(trades.begin(), trades.end(),
                                     [](const Weighted &a, const Weighted &b) { return a.count < b.count; });
        if (most->count >= 2) {
            --most->count;
            t.count = 1;
        }
    }
}

} // namespace

bool isWorker(const QString &name)
{
    static const QRegularExpression machine = detail::pattern(
        "с машинист|с оператор|с шофьор|с кранист|машина|багер|кран|автомобил|камион|валяк|товарач");
    static const QRegularExpression worker = detail::pattern(
        "работни|монтажник|монтьор|бояджи|зидар|мазач|плочкаджи|кофражист|бетонджи|арматурист|заварчик|"
        "електротехник|водопроводчик|дърводел|изолатор|сигналист|охран|геодезист|техник|майстор|шлосер|ковач|"
        "тенекеджи|покривджи|асфалтаджи|паркетист|стъклар|озеленител|машинист|шофьор");
    const QString lower = name.toLower();
    // The machine words have the last say, because a machine named with its operator also contains
    // a worker word: "багер с машинист" is a machine, "машинист" alone is a worker.
    return !machine.match(lower).hasMatch() && worker.match(lower).hasMatch();
}

QList<Crew> crews(const lkg::Row &row, const an::Book *book)
{
    // The index is built anew for this one call. For many rows, build it once and use the overload
    // that takes an index, as `machineNames` does.
    const std::optional<an::BookIndex> index =
        book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    return crews(row, index ? &*index : nullptr);
}

QList<Crew> crews(const lkg::Row &row, const an::BookIndex *book)
{
    const int w = row.workers;
    if (row.kind != lkg::RowKind::Activity || row.itr || w <= 0)
        return {};
    QList<Weighted> trades;
    if (const an::Analysis *a = detail::rowAnalysis(row, book))
        weightsFromAnalysis(*a, trades);
    bool counted = false;
    int sum = 0;
    // The cells are read when the analysis is absent or names no usable labour, so the two sources
    // do not mix.
    if (trades.isEmpty())
        weightsFromCells(row, trades, &counted, &sum);
    if (trades.isEmpty())
        addWeight(trades, QStringLiteral("Общ работник"), 1);
    // Written counts stand if they add up to the workers of the row. Counts 2 and 3 are kept for 5
    // workers; for 6 they serve as weights, and `split` makes them 2 and 4.
    if (counted && sum == w) {
        for (Weighted &t : trades)
            t.count = int(t.weight);
    } else {
        split(trades, w);
    }
    QList<Crew> out;
    for (const Weighted &t : trades) {
        if (t.count > 0)
            out << Crew{t.trade, t.count};
    }
    return out;
}

QList<Machine> rowMachines(const lkg::Row &row, const an::Book *book)
{
    const std::optional<an::BookIndex> index =
        book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    return rowMachines(row, index ? &*index : nullptr);
}

// The source decides which figure is filled: an analysis gives machine shifts and count 0, the
// cells give a count and 0 shifts. An analysis without machinery lines yields an empty list, and
// the resources cell is not consulted.
QList<Machine> rowMachines(const lkg::Row &row, const an::BookIndex *book)
{
    if (row.kind != lkg::RowKind::Activity)
        return {};
    QList<Machine> out;
    if (const an::Analysis *a = detail::rowAnalysis(row, book)) {
        for (const an::Line &line : a->lines) {
            const QString name = line.resource.trimmed();
            if (line.kind != an::Kind::Machinery || name.isEmpty())
                continue;
            // A quantity of 200 with norm 0.05 and coefficient 1.2 makes 12 machine shifts.
            // Without a quantity the machine is still listed, with 0.
            const double shifts = row.hasQuantity ? row.quantity * line.norm * line.coefficient : 0.0;
            out << Machine{name, shifts, 0};
        }
        return out;
    }
    for (const Item &it : detail::items(row.resources)) {
        if (it.name.isEmpty() || isWorker(it.name) || tp::g5::eOfisTehnika(it.name)
            || tp::g5::eTehPersonal(it.name, true))
            continue;
        out << Machine{it.name, 0, it.count >= 2 ? it.count : 1};
    }
    return out;
}

QList<MachineTotal> machineNames(const lkg::Plan &plan, const an::Book *book)
{
    QList<MachineTotal> out;
    // Maps the key of a name to its position in `out`. Spellings with the same key fall into one
    // total, shown under the first spelling met, and totals keep the order of the plan.
    QHash<QString, int> index;
    const std::optional<an::BookIndex> analyses =
        book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    for (const lkg::Row &row : plan.rows) {
        for (const Machine &m : rowMachines(row, analyses ? &*analyses : nullptr)) {
            const QString key = nameKey(m.name);
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                it = index.insert(key, int(out.size()));
                out << MachineTotal{m.name, 0};
            }
            out[*it].machineShifts += m.machineShifts;
        }
    }
    return out;
}

} // namespace dg
