#pragma once
#include <QLoggingCategory>

// Log messages of the QML module's native side ("zmo.ui").
Q_DECLARE_LOGGING_CATEGORY(lcUi)
