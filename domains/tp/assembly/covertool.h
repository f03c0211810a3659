#pragma once
#include "agent/tools/tool.h"

// set_cover: merges the given cover fields into the order's korica.json
// (the introduction can be built from the client's form) and reports the
// cover and what of the form the introduction lacks.
class SetCoverTool : public Tool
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
