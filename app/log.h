#pragma once
#include <QLoggingCategory>

// Log messages of start-up, fitting and the screenshot automation ("zmo.app").
Q_DECLARE_LOGGING_CATEGORY(lcApp)
