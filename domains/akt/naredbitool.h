#pragma once
#include "agent/tools/tool.h"

// The base of the act, ordinance and rule-book tools.
class NaredbiTool : public Tool
{
};
