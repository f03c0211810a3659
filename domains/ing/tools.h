#pragma once
#include "agent/tools/tool.h"

class ToolTable;

namespace ing {
struct Plan;
}
namespace kc {
struct Priced;
}

// The common base of the engineering-estimate tools: they serve the skill
// section of the estimates.
class IngTool : public Tool
{
public:
    QString sections() const override;
};

// engineering_spec: splits an attached assignment into points, merges them
// into the estimate and writes it; without a file it lists the points.
class EngineeringSpecTool : public IngTool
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

// classify_spec_points: records for ranges of points whether they ask for
// work, a corrected place and a note, all or nothing.
class ClassifySpecPointsTool : public IngTool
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

// The line that ends every engineering tool's answer: the counts of the
// points and, with priced positions, the total without VAT and its share of
// the estimated value.
[[nodiscard]] QString engineeringSummary(const ing::Plan &plan, const kc::Priced &priced);

namespace ing {

// Adds the engineering-estimate tools to the program's tool table at their
// places.
void addToolRows(ToolTable &table);

} // namespace ing
