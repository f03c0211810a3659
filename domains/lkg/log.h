#pragma once
#include <QLoggingCategory>

// Log messages of the linear schedule ("zmo.lkg").
Q_DECLARE_LOGGING_CATEGORY(lcLkg)
