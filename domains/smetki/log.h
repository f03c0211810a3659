#pragma once
#include <QLoggingCategory>

// Log messages of the price library ("zmo.smetki").
Q_DECLARE_LOGGING_CATEGORY(lcSmetki)
