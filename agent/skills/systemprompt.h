#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The agent's system prompt, assembled for every request from a fixed table
// of parts: general parts that every conversation receives and the methods of
// the skill sections, each tagged with the sections it belongs to.

struct PromptPart
{
    QString sections;     // empty for a general part, else codes joined by "|"
    QString text;         // ends with a line break, except the last part's
    QString onDemandText; // empty, or the form used when skills load on demand
};

// The nineteen parts in their fixed order.
const QList<PromptPart> &promptParts();

// Every part's plain text in table order: the method of every section.
QString harnessSystemPrompt();

// The general parts and the parts tagged with any of the given section codes,
// in table order; onDemand picks the on-demand form where a part has one.
QString harnessSystemPrompt(const QStringList &sections, bool onDemand);

// The skills the agent may use, one line per section, with the rules that
// bind the agent to them.
QString allowedSkillsPrompt();

// One line naming the sections loaded in the chat.
QString loadedSkillsPrompt(const QStringList &sections);
