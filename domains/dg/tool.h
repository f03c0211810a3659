#pragma once
#include "agent/tools/tool.h"

class ToolTable;

// lkg_diagrams: merges the agent's machine groups, material supply data and
// payment choices into the diagram settings, stores them when they changed
// (or do not exist yet) and answers with the diagrams report.
class LkgDiagramsTool : public Tool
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

namespace dg {

// Adds lkg_diagrams to the program's tool table at its place.
void addToolRows(ToolTable &table);

} // namespace dg
