#pragma once
#include <QLoggingCategory>

// Log messages of the detail drawings ("zmo.det").
Q_DECLARE_LOGGING_CATEGORY(lcDet)
