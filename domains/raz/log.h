#pragma once
#include <QLoggingCategory>

// Log messages of the cost distribution ("zmo.raz").
Q_DECLARE_LOGGING_CATEGORY(lcRaz)
