#pragma once
#include "agent/tools/tool.h"

// read_analyses: the technology that the order's unit-price analyses imply,
// position by position, wherever the analyses are (the document "ksa", an
// attached Zamrik estimate or a workbook with an analyses sheet).
class ReadAnalysesTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
