#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "agent/skills/skills.h"

// The texts of the skill loading tool, apart from the tool object itself.
namespace skills {

// The orientation handed to the model when a skill is loaded: the skill with
// its section and description, outputs, tools, the work order from its flow
// chart and its standing rules. *steps (if given) receives the step lines of
// the work order, in order.
QString useSkillOrientation(const Skill &skill, QStringList *steps = nullptr);

// The failure text for a "skill" that names no allowed skill.
QString useSkillUnknown(const QString &given, const QList<Skill> &allowed);

} // namespace skills
