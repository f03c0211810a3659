/*
 * Turns the skills module's entries and flow charts into variants, keeping no copy itself.
 */
#include "skilltable.h"

#include "agent/skills/flow.h"
#include "agent/skills/skills.h"

QVariantList SkillTable::all() const
{
    return skills::toVariant(skills::all());
}

QVariantMap SkillTable::flow(const QString &id) const
{
    return skills::flowToVariant(id, skills::flow(id));
}
