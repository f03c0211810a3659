#pragma once
#include <QLoggingCategory>

// Log messages of the invoice register ("zmo.fak").
Q_DECLARE_LOGGING_CATEGORY(lcFak)
