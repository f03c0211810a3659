#pragma once
// The agent's cost distribution tools: the data behind the distribution, the
// materials with their lines, keys and positions, and the distribution check.
#include "domains/fak/invoicetools.h"

namespace raz {
// Registers the three tools at their places (133–135), after the invoice
// register's family whose base they share.
void addToolRows(ToolTable &table);
} // namespace raz

// cost_items: one page of the bill positions, the invoice lines or the
// materials, with what the current distribution gives them.
class CostItemsTool : public FakTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// set_cost_materials: merges one call's materials, deletions and unallocated
// lines into the stored plan; writes nothing when any part fails or the
// change brings a new computation error.
class SetCostMaterialsTool : public FakTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// check_distribution: the distribution report with the bill's source, the
// pages still without an invoice and the stale notes, and the buttons that
// open the distribution and save its workbook.
class CheckDistributionTool : public FakTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
