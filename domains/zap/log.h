#pragma once
#include <QLoggingCategory>

// Log messages of the inquiries ("zmo.zap").
Q_DECLARE_LOGGING_CATEGORY(lcZap)
