#pragma once
#include <QLoggingCategory>

// Log messages of the workbook engine ("zmo.xl").
Q_DECLARE_LOGGING_CATEGORY(lcXl)
