#pragma once
#include "agent/skills/skills.h"
#include "agent/tools/tool.h"

#include <functional>

// use_skill: the model names one of its allowed skills; from its next step
// the method of the skill's section is in its instructions and the section's
// tools are offered. The tool keeps no state: the agent loop reads what is
// loaded back from the conversation.
class UseSkillTool : public Tool
{
public:
    using AllowedSkills = std::function<QList<skills::Skill>()>;

    // allowedSkills returns the skills the agent may use, in table order;
    // an empty callable allows the whole table.
    explicit UseSkillTool(AllowedSkills allowedSkills = {});

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    QList<skills::Skill> allowed() const;

    AllowedSkills m_allowedSkills;
};
