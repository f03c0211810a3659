#pragma once
#include <QLoggingCategory>

// Log messages of the technical-solutions library ("zmo.base").
Q_DECLARE_LOGGING_CATEGORY(lcBase)
