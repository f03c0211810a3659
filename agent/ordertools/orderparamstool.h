#pragma once
#include "agent/ordertools/ordertools.h"
#include "agent/tools/tool.h"

// update_order_params: writes changed fields of the order parameters
// document as a new version, after checking every value. The bill of
// quantities must name a readable table input, and three choices about the
// technical proposal stay with the user.
class UpdateOrderParamsTool : public Tool
{
public:
    UpdateOrderParamsTool(decltype(ordertools::ProposalReading::kind) kind,
                          decltype(ordertools::ProposalReading::style) style);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    decltype(ordertools::ProposalReading::kind) m_kind;
    decltype(ordertools::ProposalReading::style) m_style;
};
