#pragma once
#include "agent/tools/tool.h"

// import_tp: brings a finished proposal attached to the order under the
// program's checks. A first call reads and stores it and shows the parts and
// the requirements of the method; a second call with the assignment of parts
// to requirements writes the chapters and finds a schedule to compare with.
class ImportTpTool : public Tool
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
