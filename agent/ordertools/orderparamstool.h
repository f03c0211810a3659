#pragma once
#include "agent/tools/tool.h"

// update_order_params: writes changed fields of the order parameters
// document as a new version, after checking every value. The bill of
// quantities must name a readable table input, and three choices about the
// technical proposal stay with the user.
class UpdateOrderParamsTool : public Tool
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
