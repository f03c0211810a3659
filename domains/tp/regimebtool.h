#pragma once
#include "agent/tools/tool.h"

#include <QList>
#include <QString>

#include <functional>

// rezhim_b: the last review of a finished proposal before submission, lesson
// by lesson. Without "redove" it lists the proposal's lessons with the
// program's automatic results; with "redove" it records the review in
// "документи/тп/rezhim-b.md" and "rezhim-b.json", refusing an incomplete one
// and any "ok" that an automatic check contradicts.
class RezhimBTool : public Tool
{
public:
    using Roots = std::function<QList<QString>()>;
    // `roots` gives the library folders in which the lessons register is
    // looked for; without it there is none.
    explicit RezhimBTool(Roots roots = {});

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    Roots m_roots;
};
