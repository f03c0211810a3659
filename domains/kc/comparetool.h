#pragma once
#include "agent/tools/tool.h"

class ToolTable;

// compare_tables: reads the priced sources the model names, matches them
// into the order's comparison table and writes "srv".
class CompareTablesTool : public Tool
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

namespace cmp {

// Adds the comparison tool to the program's tool table at its place.
void addToolRows(ToolTable &table);

} // namespace cmp
