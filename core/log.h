#pragma once
#include <QLoggingCategory>

// Log messages of the shared helpers ("zmo.core").
Q_DECLARE_LOGGING_CATEGORY(lcCore)
