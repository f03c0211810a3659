#pragma once
#include "domains/dg/meta.h"
#include "domains/lkg/plan.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class OrderStore;
namespace an {
struct Book;
class BookIndex;
}
namespace kc {
struct Priced;
}

// The resource diagrams of a linear schedule, computed on demand from the
// schedule, the analyses, the priced bill and the diagram settings: the
// workforce by trade, the machinery by group, the material flows and the
// payments by month. Pure functions; nothing is stored.
//
// Every per-day list has horizon + 1 entries; entry 0 is not used.
namespace dg {

// One trade of one row: workers of that trade on each day of the row.
struct Crew
{
    QString trade;
    int count = 0;

    friend bool operator==(const Crew &, const Crew &) = default;
};

// One machine of one row.
struct Machine
{
    QString name;
    double machineShifts = 0; // from the analyses; 0 when they give none
    int count = 0;            // machines a day written in the row; 0 from an analysis

    friend bool operator==(const Machine &, const Machine &) = default;
};

struct MachineTotal
{
    QString name;
    double machineShifts = 0;
};

struct GroupSeries
{
    QString name;
    QStringList names;
    QList<int> perDay;
    int peak = 0;
    double machineShifts = 0;
    int machineDays = 0;
    QList<QPair<int, int>> periods; // first and last day of each working period
};

struct MaterialFlow
{
    QString name;
    QString unit;
    double quantity = 0;
    bool hasQuantity = false;
    QString supplier;
    int leadDays = 0;
    Delivery delivery = Delivery::Weekly; // never Auto after the computation
    QList<int> deliveries;
    QList<double> perDay; // quantity a day, or a tiny mark of use
    QStringList positions;
    int firstDay = 0;
    int lastDay = 0;
};

struct StagePayments
{
    QString name;
    QList<double> perMonth;
    double total = 0;
};

struct Diagrams
{
    int horizon = 1;
    bool hasAnalyses = false;
    QStringList trades;
    QList<QList<int>> tradePerDay;
    QList<int> totalPerDay;
    QList<int> tradePeak;
    lkg::Stats stats;
    QList<GroupSeries> groups;
    QList<MaterialFlow> materials;
    QString paymentsBasis;
    int monthDays = 30;
    int months = 0;
    QList<StagePayments> stages;
    QList<double> monthly;
    QList<double> cumulative;
    double total = 0;
    double vatPercent = 20;
    QStringList unpriced;
    QStringList notes;
    QStringList missingNames;
};

// Whether a resource name denotes a worker trade (not a machine).
[[nodiscard]] bool isWorker(const QString &name);
// The workers of one activity row split by trade; book may be null. A pass
// over many rows gives the book's index, made once for it.
[[nodiscard]] QList<Crew> crews(const lkg::Row &row, const an::BookIndex *book);
[[nodiscard]] QList<Crew> crews(const lkg::Row &row, const an::Book *book);
// The machines of one activity row; book may be null.
[[nodiscard]] QList<Machine> rowMachines(const lkg::Row &row, const an::BookIndex *book);
[[nodiscard]] QList<Machine> rowMachines(const lkg::Row &row, const an::Book *book);
// The distinct machine names of the schedule with their machine-shifts summed.
[[nodiscard]] QList<MachineTotal> machineNames(const lkg::Plan &plan, const an::Book *book);

// The whole computation. Pass null for a book without analyses and for an
// order without a priced bill.
[[nodiscard]] Diagrams compute(const lkg::Plan &plan, const an::Book *book, const kc::Priced *priced,
                               const Meta &meta);

// Loads the schedule, the settings ("lkd", *version its version, 0 for
// none), the analyses and the priced bill of one order and computes.
[[nodiscard]] Diagrams load(const OrderStore *store, const QString &orderId, int *version = nullptr,
                            Meta *meta = nullptr);

// A short plain-text summary of computed diagrams for the agent.
[[nodiscard]] QString reportText(const Diagrams &d);

} // namespace dg
