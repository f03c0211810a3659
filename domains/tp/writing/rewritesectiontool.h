#pragma once
#include "agent/tools/tool.h"

// rewrite_section: the body of one section of a proposal chapter (or the text
// before its first heading) replaced by the same content retold in the
// proposal's style; accepted only when nothing of the old content is lost
// and no foreign line comes in, then written through the guarded write.
class RewriteSectionTool : public Tool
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
