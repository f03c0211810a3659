#pragma once
#include <QLoggingCategory>

// Log messages of the agent loop and its tools ("zmo.agent").
Q_DECLARE_LOGGING_CATEGORY(lcAgent)
