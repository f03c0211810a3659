#pragma once
#include "agent/tools/tool.h"

class ToolTable;

// price_kss: builds the priced bill from the order's bill of quantities,
// applies the model's prices and total, checks it and writes "ksc".
class PriceKssTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// check_prices: the report of the current priced bill.
class CheckPricesTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

namespace kc {

// Adds the pricing tools to the program's tool table at their places.
void addToolRows(ToolTable &table);

} // namespace kc
