#pragma once
#include <QLoggingCategory>

// Log messages of the office-format readers ("zmo.formats").
Q_DECLARE_LOGGING_CATEGORY(lcFormats)
