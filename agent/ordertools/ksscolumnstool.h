#pragma once
#include "agent/tools/tool.h"

// kss_columns: shows how a spreadsheet input is read as a bill of quantities
// and stores the model's own column mappings for its sheets.
class KssColumnsTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
