#pragma once
#include "agent/tools/tool.h"

#include <functional>

// The tools by which the agent records the requirements of the evaluation
// method and the proposal map, and asks the user to approve the map or the
// sample chapter.

namespace tp {
// The input of a tool that writes one whole Markdown document: its text and
// the version it was read at ("base_version", 0 for a new document).
QJsonObject textDocumentSchema(const QString &description);
} // namespace tp

// write_requirements: writes "tp/iziskvania" and reports how much of it is
// word for word in the order's inputs.
class WriteRequirementsTool : public Tool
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

// write_map: writes "tp/karta" once it has no errors in itself or against
// the order; a written chapter keeps the base variants the map gave it.
class WriteMapTool : public Tool
{
public:
    // Whether the technical-solutions index holds a variant; may be empty.
    using VariantExists = std::function<bool(qint64)>;
    explicit WriteMapTool(VariantExists variantExists = {});

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    VariantExists m_variantExists;
};

// request_approval: asks the user to approve one version of the map or of
// the sample chapter; the approving answer records it. With approvals
// without stopping the program approves at once.
class RequestApprovalTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    QString onAnswer(const QJsonObject &input, const QString &answer,
                     const ToolContext &context) override;
};
