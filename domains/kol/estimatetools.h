#pragma once
// The estimate tools of every quantity part (structures, architecture,
// timber, steel): a draft of a first template calculated over the book
// (draft_estimate), the template written by the agent stored in the book
// when every row's query is sound (set_estimate), and the stored template
// calculated with its sums and checks, offering the downloads when it has no
// errors (check_estimate).
#include "domains/kol/toolfamily.h"

#include <QJsonObject>
#include <QString>

namespace kol {

// The six-line example of a template that the refusals of set_estimate end
// with.
QString estimateTemplateHint();

} // namespace kol

#define ZMO_ESTIMATE_TOOL(Class)                                                                 \
    class Class : public KolSharedTool                                                           \
    {                                                                                            \
    public:                                                                                      \
        QString name() const override;                                                           \
        QString description() const override;                                                    \
        QJsonObject schema() const override;                                                     \
        QString icon() const override;                                                           \
        QString title(const QJsonObject &input) const override;                                  \
        ToolResult run(const QJsonObject &input, const ToolContext &context) override;           \
    };

ZMO_ESTIMATE_TOOL(DraftEstimateTool)
ZMO_ESTIMATE_TOOL(CheckEstimateTool)

#undef ZMO_ESTIMATE_TOOL

class SetEstimateTool : public KolSharedTool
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
