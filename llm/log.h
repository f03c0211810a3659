#pragma once
#include <QLoggingCategory>

// Log messages of the model providers ("zmo.llm").
Q_DECLARE_LOGGING_CATEGORY(lcLlm)
