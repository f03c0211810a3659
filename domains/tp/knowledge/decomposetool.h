#pragma once
#include "agent/tools/tool.h"

#include <functional>

// decompose_base: splits an own earlier proposal (.docx attached to the order
// or kept in the technical-solutions library) into base chapters and stores
// them as the order's base, replacing the previous one.
class DecomposeBaseTool : public Tool
{
public:
    // The technical-solutions root; may be empty, and may return an empty path.
    using RootSource = std::function<QString()>;
    explicit DecomposeBaseTool(RootSource root);

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    QString root() const;

    RootSource m_root;
};
