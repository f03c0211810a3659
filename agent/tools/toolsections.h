#pragma once
#include <QString>

#include <optional>

// The skill sections of the tools that do not name their own: the one table
// in which every such tool is placed deliberately, either in the sections of
// the skills it serves (codes joined by "|") or among the general tools ("",
// offered in every chat). A tool's own Tool::sections() answers from here
// unless the tool gives its codes itself.
namespace toolsections {

// The tool's sections from the table, or nothing when the table does not
// place it.
[[nodiscard]] std::optional<QString> of(const QString &toolName);

} // namespace toolsections
