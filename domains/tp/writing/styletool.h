#pragma once
#include "agent/tools/tool.h"

// write_style: the main agent stores the style of the order's technical
// proposal (rules by points and one model paragraph) in the order's style
// file, which every later writer of the proposal follows.
class WriteStyleTool : public Tool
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
