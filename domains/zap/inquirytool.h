#pragma once
#include "agent/tools/tool.h"

class ToolTable;

// write_inquiry: writes one inquiry to a subcontractor whole, as the order
// document "zapitvane/NAME", after checking it against the order: the
// positions against the bill of quantities, every obligation and requirement
// against the text of the file it quotes, the figures against the montages
// and drawings. With any problem nothing is written and all problems are
// returned together.
class WriteInquiryTool : public Tool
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

namespace zap {

// Adds the inquiry tool to the program's tool table at its place.
void addToolRows(ToolTable &table);

} // namespace zap
