#pragma once
#include "agent/tools/tool.h"

#include <QJsonValue>
#include <QStringList>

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

// set_engineering_scope: the scope conditions of the estimate, quotes and
// numbers verified against the order's inputs; the VAT rate goes to the
// priced bill.
class SetEngineeringScopeTool : public IngTool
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

// set_engineering_items: the estimate's positions, their priced side in the
// priced bill and their engineering side in the estimate, all or nothing.
class SetEngineeringItemsTool : public IngTool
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

// check_engineering: both checks, the report, the coverage card and, without
// errors, the save buttons. Writes nothing.
class CheckEngineeringTool : public IngTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// The line that ends every engineering tool's answer: the counts of the
// points and, with priced positions, the total without VAT and its share of
// the estimated value.
[[nodiscard]] QString engineeringSummary(const ing::Plan &plan, const kc::Priced &priced);

// A number given as a JSON number or as a Bulgarian number text.
[[nodiscard]] bool jsonNumber(const QJsonValue &value, double *out);
// A group path as the model writes it ("Дейност 1 > Проектиране") in the
// bill's form ("Дейност 1 › Проектиране").
[[nodiscard]] QString groupPath(const QString &text);
// Point ids from a list or a text ("T12, Т13"), Latin "T" read as "Т".
[[nodiscard]] QStringList pointIds(const QJsonValue &value);

namespace ing {

// One document a tool call writes, with the version it read.
struct DocWrite
{
    QString docId;
    QString text;
    QString summary;
    int version = 0;
};

// Writes the documents in order as one change: every text passes its kind's
// validation before the first is written, and when a later write is still
// refused the earlier documents get their previous texts back. False with
// the store's message.
[[nodiscard]] bool writeDocuments(const ToolContext &context, const QList<DocWrite> &writes, QString *error);

// Adds the engineering-estimate tools to the program's tool table at their
// places.
void addToolRows(ToolTable &table);

} // namespace ing
