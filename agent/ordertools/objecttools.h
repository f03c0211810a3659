#pragma once
#include "agent/tools/tool.h"

// set_object_name: gives the order's object a short name, which becomes the
// title of the order's chats.
class SetObjectNameTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// get_order: the overview of the order the model works from: parameters,
// inputs, attached folders, documents and stale-dependency warnings.
class GetOrderTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

    // Size of an input as the overview prints it ("1 KB", "2.5 MB").
    static QString sizeText(double bytes);
};
