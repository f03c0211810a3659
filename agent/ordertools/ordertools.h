#pragma once
#include <QString>

class ToolTable;
struct ToolContext;
struct ToolResult;

namespace ordertools {

// Adds the order tools to the program's tool table at their places.
void addRows(ToolTable &table);

// Whether the call's order is one of the store's loaded orders.
bool hasOrder(const ToolContext &context);
// The failure of a call made outside an order.
ToolResult noOrder();

// Path of an input's copy from its record's "file", kept inside the order
// folder; empty when the recorded path is not a safe one.
QString inputPath(const ToolContext &context, const QString &file);

} // namespace ordertools
