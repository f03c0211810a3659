#pragma once
// The base of the drawing tools: the skill section they serve and the guard
// of the tools that need the chat's order.
#include "agent/tools/tool.h"

class ChertezhTool : public Tool
{
public:
    QString sections() const override { return QStringLiteral("08"); }

protected:
    // The chat's order is one the store holds.
    static bool hasOrder(const ToolContext &context);
    // "Чатът не е към поръчка."
    static QString noOrderMessage();
};
