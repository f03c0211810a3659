#pragma once
#include "agent/tools/tool.h"

// update_plan: records the model's step plan for the current task and shows
// it as a checklist card in the chat.
class UpdatePlanTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// ask_user: puts a question to the user in the chat (answer buttons or a
// small form) and makes the chat wait for the answer.
class AskUserTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
