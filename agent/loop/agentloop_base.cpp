// Which skill sections a conversation has loaded and which tools it has
// used, and the base of every request that follows from them.
#include "agent/loop/agentloop.h"

#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"

#include <QJsonDocument>

// Reads the whole history on each call and keeps no cache, so edits and compaction show in the
// result without further bookkeeping.
AgentLoop::Loaded AgentLoop::loaded() const
{
    Loaded out;
    const ToolRegistry *registry = m_executor ? m_executor->registry() : nullptr;
    auto addSection = [&out](const QString &s) {
        if (!s.isEmpty() && !out.sections.contains(s))
            out.sections.append(s);
    };
    auto addTool = [&](const QString &name) {
        out.tools.insert(name);
        if (const Tool *tool = registry ? registry->find(name) : nullptr) {
            const QString sec = tool->sections();
            // A value such as "a|b" means the tool belongs to several sections. Its use does not
            // tell which of them was loaded, so none is added.
            if (!sec.isEmpty() && !sec.contains(QLatin1Char('|')))
                addSection(sec);
        }
    };
    for (const llm::Message &m : m_history) {
        for (const llm::ContentBlock &b : m.blocks) {
            if (b.kind == llm::ContentBlock::ToolUse) {
                addTool(b.toolName);
                if (b.toolName == QLatin1String("use_skill") && m_config.skillSection)
                    addSection(m_config.skillSection(b.input.value(QStringLiteral("skill")).toString()));
            } else if (b.kind == llm::ContentBlock::Text && b.text.startsWith(CompactionMarker)) {
                // Compaction replaces the messages that held the calls, so the names listed in its
                // note stand in for them.
                for (const QString &name : compactedNames(b.text, QStringLiteral("Използвани инструменти")))
                    addTool(name);
                for (const QString &code : compactedNames(b.text, QStringLiteral("Заредени раздели")))
                    addSection(code);
            }
        }
    }
    // Sorted so that the same sections give the same prompt, in whatever order they were loaded.
    out.sections.sort();
    return out;
}

AgentLoop::Base AgentLoop::base() const
{
    Base b;
    const QList<llm::ToolSpec> all = m_offeredTools ? m_offeredTools() : QList<llm::ToolSpec>();
    if (!m_config.promptFor) {
        b.system = m_config.systemPrompt;
        b.tools = all;
    } else {
        const Loaded l = loaded();
        b.sections = l.sections;
        b.system = m_config.promptFor(l.sections);
        const ToolRegistry *registry = m_executor ? m_executor->registry() : nullptr;
        for (const llm::ToolSpec &offer : all) {
            const Tool *tool = registry ? registry->find(offer.name) : nullptr;
            // A tool already used stays offered even if its section is not loaded, as does one
            // unknown to the registry or without sections.
            bool keep = !tool || tool->sections().isEmpty() || l.tools.contains(offer.name);
            if (!keep) {
                // One loaded section is enough: "a|b" is kept when only "b" is loaded.
                for (const QString &code : tool->sections().split(QLatin1Char('|'))) {
                    if (l.sections.contains(code)) {
                        keep = true;
                        break;
                    }
                }
            }
            if (keep)
                b.tools.append(offer);
        }
    }
    // Only the kept tools count. The size of a schema is that of its compact JSON in bytes.
    b.chars = b.system.size();
    for (const llm::ToolSpec &offer : std::as_const(b.tools))
        b.chars += offer.name.size() + offer.description.size()
                   + QJsonDocument(offer.inputSchema).toJson(QJsonDocument::Compact).size();
    return b;
}

qint64 AgentLoop::baseTokens() const
{
    // Counts half a token for each character, so 30000 characters give 15000 tokens.
    return qint64(double(base().chars) * 0.5);
}
