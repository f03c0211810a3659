#pragma once
#include <QLoggingCategory>

// Log messages of the QML-facing models ("zmo.models").
Q_DECLARE_LOGGING_CATEGORY(lcModels)
