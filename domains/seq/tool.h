#pragma once
#include "agent/tools/tool.h"

class ToolTable;

namespace tp {
struct Schedule;
}

// check_sequence: runs the sequence check on the order's own schedule or an
// attached schedule file, keeps the judgements of the previous run of the
// same source (accepted findings, the model's own findings), takes the
// model's acceptances and findings, stores the report as "ptg" and answers
// with the report's text.
class CheckSequenceTool : public Tool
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

namespace seq {

struct Report;

// The report for the model: counts, at most 80 findings, and with a
// schedule the kinds of work recognised by the activities' names.
[[nodiscard]] QString reportText(const Report &report, const tp::Schedule *schedule);

// Adds check_sequence to the program's tool table at its place.
void addToolRows(ToolTable &table);

} // namespace seq
