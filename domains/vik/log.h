#pragma once
#include <QLoggingCategory>

// Log messages of the water and sewer networks ("zmo.vik").
Q_DECLARE_LOGGING_CATEGORY(lcVik)
