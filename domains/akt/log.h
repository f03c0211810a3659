#pragma once
#include <QLoggingCategory>

// Log messages of the acts and their forms ("zmo.akt").
Q_DECLARE_LOGGING_CATEGORY(lcAkt)
